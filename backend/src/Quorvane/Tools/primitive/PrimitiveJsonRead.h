#pragma once

#include <json/value.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace Quorvane::primitive {

// Checked readers of the few keys the backend reads back: a key of the
// wrong JSON type is refused (false, the target unchanged) instead of
// letting the JSON library throw; an absent key leaves the target as it is.
namespace json_read {

template <class T, std::size_t N>
bool Array(const Json::Value& value, const char* key, std::array<T, N>& target) {
    const Json::Value& array = value[key];
    if (!array.isArray() || array.size() != N) {
        return false;
    }
    std::array<T, N> read{};
    for (Json::ArrayIndex i = 0; i < N; ++i) {
        if (!array[i].isNumeric()) {
            return false;
        }
        read[i] = static_cast<T>(array[i].asDouble());
    }
    target = read;
    return true;
}

inline bool IsAbsent(const Json::Value& value, const char* key) { return !value.isMember(key); }

inline bool IntFits(const Json::Value& member, std::int64_t low, std::int64_t high) {
    return member.isIntegral() && (member.isInt64() ? member.asInt64() >= low && member.asInt64() <= high
                                                    : static_cast<std::uint64_t>(high) >= member.asUInt64());
}

// Checks only; the caller assigns once every key has passed.
inline bool IntOrAbsent(const Json::Value& value, const char* key, std::int64_t low, std::int64_t high) {
    return IsAbsent(value, key) || IntFits(value[key], low, high);
}
inline bool IntOrAbsent(const Json::Value& value, const char* key) {
    return IntOrAbsent(value, key, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}
inline bool NumberOrAbsent(const Json::Value& value, const char* key) {
    return IsAbsent(value, key) || value[key].isNumeric();
}
inline bool BoolOrAbsent(const Json::Value& value, const char* key) {
    return IsAbsent(value, key) || value[key].isBool();
}
inline bool StringOrAbsent(const Json::Value& value, const char* key) {
    return IsAbsent(value, key) || value[key].isString();
}

template <class T>
void AssignInt(const Json::Value& value, const char* key, T& target) {
    if (!IsAbsent(value, key)) {
        target = static_cast<T>(value[key].asInt64());
    }
}
template <class T>
void AssignNumber(const Json::Value& value, const char* key, T& target) {
    if (!IsAbsent(value, key)) {
        target = static_cast<T>(value[key].asDouble());
    }
}
inline void AssignBool(const Json::Value& value, const char* key, bool& target) {
    if (!IsAbsent(value, key)) {
        target = value[key].asBool();
    }
}
inline void AssignString(const Json::Value& value, const char* key, std::string& target) {
    if (!IsAbsent(value, key)) {
        target = value[key].asString();
    }
}

}  // namespace json_read
}  // namespace Quorvane::primitive
