#pragma once

// A display batch read straight from its text, to what parsing it whole and
// reading the tree (ReadPrimitiveBatch) gives, without a node per number of
// its point clouds: those are most of a batch's text.

#include <memory>
#include <string>
#include <string_view>

namespace Quorvane::primitive {
class PrimitiveBatch;
}

namespace Quorvane::command {

class DisplayBatchTextReader {
public:
    // False when the text is no JSON (batch untouched); otherwise true, with
    // the batch read, or empty where ReadPrimitiveBatch drops it (one log
    // line naming the command).
    static bool Read(const std::string& commandName, std::string_view text,
                     std::shared_ptr<primitive::PrimitiveBatch>& batch);
};

}  // namespace Quorvane::command
