#pragma once

#include <string>
#include <utility>

namespace Json {
class Value;
}

namespace Quorvane::parameter {

// (true, text) when object is an object with a text member key, else
// (false, empty).
std::pair<bool, std::string> TextMember(const Json::Value& object, const char* key);

// The text member key; raises the JSON library's error when it is missing
// or not text.
std::string RequireTextMember(const Json::Value& object, const char* key);

}  // namespace Quorvane::parameter
