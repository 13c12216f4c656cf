#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

// Readers of stored protocol settings: a missing key, or one of another
// kind, reads as 0, false or empty and never throws.
namespace Quorvane::outpro::json {

inline std::uint64_t ReadUInt(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return 0;
    }
    const Json::Value& member = object[key];
    if (member.isUInt64()) {
        return member.asUInt64();
    }
    if (member.isInt64()) {
        return static_cast<std::uint64_t>(member.asInt64());
    }
    return 0;
}

inline bool ReadBool(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return false;
    }
    const Json::Value& member = object[key];
    return member.isBool() ? member.asBool() : (member.isIntegral() && member.asInt64() != 0);
}

inline std::string ReadString(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return {};
    }
    const Json::Value& member = object[key];
    return member.isString() ? member.asString() : std::string();
}

}  // namespace Quorvane::outpro::json
