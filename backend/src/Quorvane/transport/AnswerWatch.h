#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Transport::v1 {

// Remembers the last answer of a question asked again and again (which
// interfaces the host has), so a notice about it is given once and again
// only when the answer changes. Safe to use from any thread.
class AnswerWatch {
public:
    // True for the first answer and for one that differs from the last.
    bool IsNew(const std::vector<std::string>& answer);

private:
    std::mutex mutex_;
    std::optional<std::vector<std::string>> last_;
};

}  // namespace Transport::v1
