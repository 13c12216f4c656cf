#pragma once

// A quick reader for plain JSON text: the strict grammar only (no comments,
// no trailing commas, nothing after the value but white space), numbers read
// once each without a stream. What it reads it reads to the same values as
// the full reader; anything else it leaves to the full reader, which then
// reads it or gives the reason. Display batches of 100,000 points are where
// the difference shows (ParseLargeJsonText).

#include <cstddef>
#include <string_view>

namespace Json {
class Value;
}

namespace Quorvane::utility {

class JsonTextReader {
public:
    // True with the value read; false when the text is not plain JSON within
    // maxDepth levels (value is then unspecified).
    static bool Read(std::string_view text, Json::Value& value, std::size_t maxDepth);
};

}  // namespace Quorvane::utility
