#include "model/outpro/MapGroups.h"

#include "command/RecordFieldReader.h"

#include <limits>

namespace Quorvane::outpro {
namespace {

using command::RecordFieldReader;
using command::ReportRecordProblem;

void ReadEntity(RecordFieldReader& reader, RegisterMapEntity& entity) {
    reader.String("show_name", entity.show_name);
    reader.Unsigned("register_index", entity.register_index);
    reader.Signed("value_type", entity.value_type);
    reader.String("value_type_show", entity.value_type_show);
}

void ReadEntity(RecordFieldReader& reader, ParameterMapEntity& entity) {
    reader.String("show_name", entity.show_name);
    reader.Unsigned("param_id", entity.param_id);
}

void ReadEntity(RecordFieldReader& reader, CustomPatterns& entity) {
    reader.String("show_name", entity.show_name);
    reader.String("replace_pattern", entity.replace_pattern);
}

Json::Value WriteEntity(const RegisterMapEntity& entity) {
    Json::Value value(Json::objectValue);
    value["show_name"] = entity.show_name;
    value["register_index"] = entity.register_index;
    value["value_type"] = entity.value_type;
    value["value_type_show"] = entity.value_type_show;
    return value;
}

Json::Value WriteEntity(const ParameterMapEntity& entity) {
    Json::Value value(Json::objectValue);
    value["show_name"] = entity.show_name;
    value["param_id"] = static_cast<Json::UInt64>(entity.param_id);
    return value;
}

Json::Value WriteEntity(const CustomPatterns& entity) {
    Json::Value value(Json::objectValue);
    value["show_name"] = entity.show_name;
    value["replace_pattern"] = entity.replace_pattern;
    return value;
}

// The array under key; none when absent or null (the form of an empty
// group), and none after a log line when of another type.
const Json::Value* ArrayMember(const Json::Value& object, const char* key, const std::string& owner,
                               bool& refused) {
    refused = false;
    if (!object.isObject() || !object.isMember(key) || object[key].isNull()) {
        return nullptr;
    }
    const Json::Value& member = object[key];
    if (!member.isArray()) {
        ReportRecordProblem(owner + ": \"" + key + "\" refused (not an array); the value held is kept");
        refused = true;
        return nullptr;
    }
    return &member;
}

template <class Entity>
bool ReadGroup(const Json::Value& element, const std::string& where, MapGroups<Entity>& groups) {
    if (!element.isObject()) {
        ReportRecordProblem(where + " is no object; left out");
        return false;
    }
    std::uint8_t type = 0;
    if (!command::ReadKeyLowByte(element, "group_type", type)) {
        ReportRecordProblem(where + ": \"group_type\" is no whole number; left out");
        return false;
    }
    RecordFieldReader reader(element, where);
    std::pair<std::string, std::vector<Entity>> group;
    reader.String("show_name", group.first);
    bool refused = false;
    if (const Json::Value* values = ArrayMember(element, "group_values", where, refused)) {
        for (Json::ArrayIndex i = 0; i < values->size(); ++i) {
            const Json::Value& item = (*values)[i];
            const std::string itemName = where + " group_values[" + std::to_string(i) + "]";
            if (!item.isObject()) {
                ReportRecordProblem(itemName + " is no object; left out");
                continue;
            }
            RecordFieldReader itemReader(item, itemName);
            Entity entity;
            ReadEntity(itemReader, entity);
            group.second.push_back(std::move(entity));
        }
    }
    groups[static_cast<EMapGroupType>(type)] = std::move(group);
    return true;
}

}  // namespace

template <class Entity>
void ReadMapGroups(const Json::Value& object, const char* key, const std::string& owner,
                   MapGroups<Entity>& groups) {
    bool refused = false;
    const Json::Value* list = ArrayMember(object, key, owner, refused);
    if (refused) {
        return;
    }
    MapGroups<Entity> read;
    if (list != nullptr) {
        for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
            ReadGroup((*list)[i], owner + " " + key + "[" + std::to_string(i) + "]", read);
        }
    }
    groups = std::move(read);
}

template <class Entity>
void WriteMapGroups(const MapGroups<Entity>& groups, const char* key, Json::Value& object) {
    if (groups.empty()) {
        return;
    }
    Json::Value& list = object[key] = Json::Value(Json::arrayValue);
    for (const auto& [type, group] : groups) {
        Json::Value element(Json::objectValue);
        element["group_type"] = static_cast<Json::UInt>(type);
        element["show_name"] = group.first;
        Json::Value& values = element["group_values"];
        for (const Entity& entity : group.second) {
            values.append(WriteEntity(entity));
        }
        list.append(std::move(element));
    }
}

template void ReadMapGroups(const Json::Value&, const char*, const std::string&,
                            MapGroups<RegisterMapEntity>&);
template void ReadMapGroups(const Json::Value&, const char*, const std::string&,
                            MapGroups<ParameterMapEntity>&);
template void ReadMapGroups(const Json::Value&, const char*, const std::string&, MapGroups<CustomPatterns>&);
template void WriteMapGroups(const MapGroups<RegisterMapEntity>&, const char*, Json::Value&);
template void WriteMapGroups(const MapGroups<ParameterMapEntity>&, const char*, Json::Value&);
template void WriteMapGroups(const MapGroups<CustomPatterns>&, const char*, Json::Value&);

void ReadSendSwitches(const Json::Value& object, const std::string& owner, ParamEnableSend& switches) {
    bool refused = false;
    const Json::Value* list = ArrayMember(object, "param_enable_send", owner, refused);
    if (refused) {
        return;
    }
    ParamEnableSend read;
    if (list != nullptr) {
        for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
            const std::string where = owner + " param_enable_send[" + std::to_string(i) + "]";
            const Json::Value& element = (*list)[i];
            if (!element.isObject()) {
                ReportRecordProblem(where + " is no object; left out");
                continue;
            }
            std::uint64_t id = 0;
            // A switch under a wrong id would send another parameter.
            if (!command::ReadKeyNumber(element, "id", std::numeric_limits<std::uint64_t>::max(), id)) {
                ReportRecordProblem(where + ": \"id\" is no parameter id; left out");
                continue;
            }
            RecordFieldReader reader(element, where);
            bool send = false;
            reader.Bool("enable_send", send);
            read[id] = send;
        }
    }
    switches = std::move(read);
}

void WriteSendSwitches(const ParamEnableSend& switches, Json::Value& object) {
    if (switches.empty()) {
        return;
    }
    Json::Value& list = object["param_enable_send"] = Json::Value(Json::arrayValue);
    for (const auto& [id, send] : switches) {
        Json::Value element(Json::objectValue);
        element["id"] = static_cast<Json::UInt64>(id);
        element["enable_send"] = send;
        list.append(std::move(element));
    }
}

}  // namespace Quorvane::outpro
