#include "Quorvane/parameter/JsonMember.h"

#include <json/value.h>

namespace Quorvane::parameter {

std::pair<bool, std::string> TextMember(const Json::Value& object, const char* key) {
    if (object.isObject() && object.isMember(key) && object[key].isString()) {
        return {true, object[key].asString()};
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
