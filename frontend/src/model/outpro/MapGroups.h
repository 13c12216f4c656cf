#pragma once

// What several protocol kinds carry besides their settings: map groups (a
// show name and entities per group type) and the send switches of the
// job's output parameters, with their JSON form.

#include <json/value.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::outpro {

// The role of a group in a protocol's maps; the sensor numbers them, and a
// value it adds later is kept as read.
enum EMapGroupType : std::uint8_t {
    EMapGroupType_Control = 0,
    EMapGroupType_State = 1,
    EMapGroupType_MeasureResult = 2,
    EMapGroupType_MeasureValue = 3,
    EMapGroupType_MeasureDecision = 4,
    EMapGroupType_Stamp = 5,
};

// A value's place in a register or data map (Modbus TCP, PROFINET, EtherNet/IP).
struct RegisterMapEntity {
    std::string show_name;
    std::uint32_t register_index = 0;
    std::int32_t value_type = 0;
    std::string value_type_show;
};

// One output parameter of the job by its id (ASCII, digital and analog outputs).
struct ParameterMapEntity {
    std::string show_name;
    std::uint64_t param_id = 0;
};

// A display name and the text pattern the sensor puts into its ASCII output.
struct CustomPatterns {
    std::string show_name;
    std::string replace_pattern;
};

template <class Entity>
using MapGroups = std::map<EMapGroupType, std::pair<std::string, std::vector<Entity>>>;

// Output parameter id -> whether the protocol sends it.
using ParamEnableSend = std::map<std::uint64_t, bool>;

// Replaces groups by the array under key ("map_groups", "custom_groups");
// an absent key empties them. An array of another type is refused (groups
// kept), an element that cannot be read is left out; each with a log line
// naming owner. A group type given twice keeps the later element.
template <class Entity>
void ReadMapGroups(const Json::Value& object, const char* key, const std::string& owner,
                   MapGroups<Entity>& groups);
// Nothing for no groups; a group without entities writes "group_values" null.
template <class Entity>
void WriteMapGroups(const MapGroups<Entity>& groups, const char* key, Json::Value& object);

// "param_enable_send" as for the groups; a repeated id keeps the later flag.
void ReadSendSwitches(const Json::Value& object, const std::string& owner, ParamEnableSend& switches);
void WriteSendSwitches(const ParamEnableSend& switches, Json::Value& object);

}  // namespace Quorvane::outpro
