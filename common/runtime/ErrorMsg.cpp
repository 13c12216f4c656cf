/*
 * Turns an error record into three JSON keys and back; reading checks presence, type and range of
 * all three before it assigns the first field, so a refused value changes nothing.
 */
#include "common/runtime/ErrorMsg.h"

#include <json/value.h>

namespace Quorvane::error {

bool ErrorMsg::ConvertToJsonValue(Json::Value& value) const {
    value["error_level"] = static_cast<Json::UInt>(error_level);
    value["error_code"] = error_code;
    value["error_msg"] = error_msg;
    return true;
}

bool ErrorMsg::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        return false;
    }
    // A missing key yields a null value here, which fails the type checks below.
    const Json::Value& level = value["error_level"];
    const Json::Value& code = value["error_code"];
    const Json::Value& msg = value["error_msg"];
    if (!level.isInt64() || !code.isInt() || !msg.isString()) {
        return false;
    }
    const Json::Int64 levelValue = level.asInt64();
    // Without this check the cast would wrap: 256 would become level 0.
    if (levelValue < 0 || levelValue > 255) {
        return false;
    }
    error_level = static_cast<std::uint8_t>(levelValue);
    error_code = code.asInt();
    error_msg = msg.asString();
    return true;
}

}  // namespace Quorvane::error
