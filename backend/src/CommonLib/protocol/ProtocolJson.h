#pragma once

#include <json/value.h>

#include <cstdint>
#include <limits>
#include <map>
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

inline std::int64_t ReadInt(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return 0;
    }
    const Json::Value& member = object[key];
    if (member.isInt64()) {
        return member.asInt64();
    }
    if (member.isUInt64()) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return 0;
}

inline double ReadDouble(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return 0.0;
    }
    const Json::Value& member = object[key];
    return member.isNumeric() ? member.asDouble() : 0.0;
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

// Groups as {"group_type", "show_name", "group_values": [...]}, each value
// written by `entry`; nothing for no groups.
template <class Groups, class WriteEntry>
void WriteGroups(Json::Value& value, const char* key, const Groups& groups, WriteEntry entry) {
    if (groups.empty()) {
        return;
    }
    Json::Value& array = value[key];
    array = Json::Value(Json::arrayValue);
    for (const auto& [type, group] : groups) {
        Json::Value element(Json::objectValue);
        element["group_type"] = static_cast<Json::Int>(type);
        element["show_name"] = group.first;
        Json::Value& values = element["group_values"];
        values = Json::Value(Json::arrayValue);
        for (const auto& item : group.second) {
            values.append(entry(item));
        }
        array.append(std::move(element));
    }
}

// The groups written by WriteGroups replace those held; each value read by
// `entry`.
template <class Groups, class ReadEntry>
void ReadGroups(const Json::Value& value, const char* key, Groups& groups, ReadEntry entry) {
    groups.clear();
    if (!value.isObject() || !value[key].isArray()) {
        return;
    }
    for (const Json::Value& element : value[key]) {
        using Type = typename Groups::key_type;
        const auto type = static_cast<Type>(ReadUInt(element, "group_type") & 0xFF);
        auto& group = groups[type];
        group.first = ReadString(element, "show_name");
        group.second.clear();
        if (!element.isObject() || !element["group_values"].isArray()) {
            continue;
        }
        for (const Json::Value& item : element["group_values"]) {
            group.second.push_back(entry(item));
        }
    }
}

// "param_enable_send" as [{"id", "enable_send"}] in ascending id order.
inline void WriteSendSelection(Json::Value& value, const std::map<std::uint64_t, bool>& selection) {
    Json::Value& sends = value["param_enable_send"];
    sends = Json::Value(Json::arrayValue);
    for (const auto& [id, send] : selection) {
        Json::Value element(Json::objectValue);
        element["id"] = static_cast<Json::UInt64>(id);
        element["enable_send"] = send;
        sends.append(std::move(element));
    }
}

// The selection written by WriteSendSelection; a repeated id keeps the last flag.
inline std::map<std::uint64_t, bool> ReadSendSelection(const Json::Value& value) {
    std::map<std::uint64_t, bool> selection;
    if (value.isObject() && value["param_enable_send"].isArray()) {
        for (const Json::Value& element : value["param_enable_send"]) {
            selection[ReadUInt(element, "id")] = ReadBool(element, "enable_send");
        }
    }
    return selection;
}

}  // namespace Quorvane::outpro::json
