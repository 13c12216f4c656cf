#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Json {
class Value;
}

namespace Quorvane::utility {

// ParseJsonText with a higher length limit, for the few texts known to run
// past kMaxJsonTextBytes (the desktop program's scene upload answer, which
// carries the recorded frames); the depth limit and the guarding stay.
bool ParseLongJsonText(std::string_view text, Json::Value& value, std::size_t maxBytes,
                       std::string* errors = nullptr);
std::pair<bool, std::shared_ptr<Json::Value>> LongStdStringToJson(const std::string& text,
                                                                  std::size_t maxBytes);

}  // namespace Quorvane::utility
