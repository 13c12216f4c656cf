#include "Quorvane/parameter/JsonMember.h"

#include <json/value.h>

#include <cstring>

namespace Quorvane::parameter {

std::pair<bool, std::string> TextMember(const Json::Value& object, const char* key) {
    // One search of the object, not one per check.
    const Json::Value* member = object.isObject() ? object.find(key, key + std::strlen(key)) : nullptr;
    if (member != nullptr && member->isString()) {
        return {true, member->asString()};
    }
    return {false, std::string()};
}

std::string RequireTextMember(const Json::Value& object, const char* key) {
    auto [found, text] = TextMember(object, key);
    if (!found) {
        Json::throwLogicError(std::string("member \"") + key + "\" is missing or not text");
    }
    return text;
}

}  // namespace Quorvane::parameter
