#pragma once

#include <json/value.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Quorvane::primitive {

// Checked readers of primitive records: a key of the wrong JSON type is
// refused (false, the target unchanged) instead of letting the JSON library
// throw; an absent key leaves the target as it is.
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

// Whole-member readers of the kinds: a number, bool, text, fixed array or
// list of the field's own type, or false with the target unchanged. An
// integer must fit its field (no wrapping into 8 bits).
inline bool Read(const Json::Value& member, bool& target) {
    if (!member.isBool()) {
        return false;
    }
    target = member.asBool();
    return true;
}
inline bool Read(const Json::Value& member, std::string& target) {
    if (!member.isString()) {
        return false;
    }
    target = member.asString();
    return true;
}
template <class T>
std::enable_if_t<std::is_integral_v<T>, bool> Read(const Json::Value& member, T& target) {
    if (!IntFits(member, std::numeric_limits<T>::min(), std::numeric_limits<T>::max())) {
        return false;
    }
    target = static_cast<T>(member.asInt64());
    return true;
}
// The writers put NaN down as null, so null reads back as NaN.
template <class T>
std::enable_if_t<std::is_floating_point_v<T>, bool> Read(const Json::Value& member, T& target) {
    if (member.isNull()) {
        target = std::numeric_limits<T>::quiet_NaN();
        return true;
    }
    if (!member.isNumeric()) {
        return false;
    }
    target = static_cast<T>(member.asDouble());
    return true;
}
template <class T, std::size_t N>
bool Read(const Json::Value& member, std::array<T, N>& target) {
    if (!member.isArray() || member.size() != N) {
        return false;
    }
    std::array<T, N> read{};
    for (Json::ArrayIndex i = 0; i < N; ++i) {
        if (!Read(member[i], read[i])) {
            return false;
        }
    }
    target = read;
    return true;
}
// An empty list is written as null.
template <class T>
bool Read(const Json::Value& member, std::vector<T>& target) {
    if (member.isNull()) {
        target.clear();
        return true;
    }
    if (!member.isArray()) {
        return false;
    }
    std::vector<T> read;
    read.reserve(member.size());
    for (const Json::Value& element : member) {
        T one{};
        if (!Read(element, one)) {
            return false;
        }
        read.push_back(std::move(one));
    }
    target = std::move(read);
    return true;
}

// A key the kind cannot do without: present and of the field's type.
template <class T>
bool Required(const Json::Value& value, const char* key, T& target) {
    return value.isObject() && value.isMember(key) && Read(value[key], target);
}
// A key the sender may leave out: absent keeps the field's default.
template <class T>
bool Optional(const Json::Value& value, const char* key, T& target) {
    return value.isObject() && (!value.isMember(key) || Read(value[key], target));
}

}  // namespace json_read

// Reads into a copy of the kind and keeps it only when every key read, so a
// refused record leaves the kind as it was.
template <class Kind, class ReadAll>
bool ReadStaged(Kind& kind, const ReadAll& readAll) {
    Kind staged(kind);
    if (!readAll(staged)) {
        return false;
    }
    kind = std::move(staged);
    return true;
}
}  // namespace Quorvane::primitive
