#include "CommonLib/protocol/AsciiOutputProtocol.h"

#include "CommonLib/protocol/ProtocolJson.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <json/value.h>

namespace Quorvane::outpro {
namespace {

std::string Text(const char* key) {
    return localization::HString(key, 0).GetValue();
}

template <class Entries>
std::pair<std::string, Entries>& Group(std::map<EMapGroupType, std::pair<std::string, Entries>>& groups,
                                       EMapGroupType type, const char* name) {
    auto found = groups.find(type);
    if (found == groups.end()) {
        found = groups.emplace(type, std::make_pair(Text(name), Entries())).first;
    }
    return found->second;
}

// Groups as {"group_type", "show_name", "group_values": [...]}, each value
// written by `entry`.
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

template <class Groups, class ReadEntry>
void ReadGroups(const Json::Value& value, const char* key, Groups& groups, ReadEntry entry) {
    groups.clear();
    if (!value.isObject() || !value[key].isArray()) {
        return;
    }
    for (const Json::Value& element : value[key]) {
        const auto type = static_cast<EMapGroupType>(json::ReadUInt(element, "group_type") & 0xFF);
        auto& group = groups[type];
        group.first = json::ReadString(element, "show_name");
        group.second.clear();
        if (!element.isObject() || !element["group_values"].isArray()) {
            continue;
        }
        for (const Json::Value& item : element["group_values"]) {
            group.second.push_back(entry(item));
        }
    }
}

}  // namespace

AsciiOutputProtocol::AsciiOutputProtocol(EProtocolType type, EThernetSubType subType,
                                         AsciiOutputSettings defaults)
    : IProtocol(type, subType),
      settings_(std::make_shared<const AsciiOutputSettings>(std::move(defaults))),
      refs_(std::make_shared<const ResultRefMap>()) {}

std::pair<std::shared_ptr<const AsciiOutputSettings>, std::shared_ptr<const ResultRefMap>>
AsciiOutputProtocol::Snapshot() const {
    std::lock_guard<std::mutex> lock(snapshot_mutex_);
    return {settings_, refs_};
}

AsciiOutputSettings AsciiOutputProtocol::GetSettings() const {
    return *Snapshot().first;
}

void AsciiOutputProtocol::SetSettings(AsciiOutputSettings settings) {
    // Keys 0 to 2 always exist: only the custom one is ever parsed.
    for (std::uint32_t key = 0; key <= 2; ++key) {
        settings.format_strings[key];
    }
    auto next = std::make_shared<const AsciiOutputSettings>(std::move(settings));
    std::lock_guard<std::mutex> lock(snapshot_mutex_);
    settings_ = std::move(next);
}

std::shared_ptr<const ResultRefMap> AsciiOutputProtocol::GetResultRefs() const {
    return Snapshot().second;
}

bool AsciiOutputProtocol::ConvertToJsonValue(Json::Value& value) const {
    if (!IProtocol::ConvertToJsonValue(value)) {
        return false;
    }
    const auto settings = Snapshot().first;
    value["enable"] = settings->enable;
    value[ModeKey()] = settings->operate_or_rate;
    value["format"] = settings->format;
    Json::Value& formats = value["format_string"];
    formats = Json::Value(Json::arrayValue);
    for (const auto& [key, text] : settings->format_strings) {
        Json::Value element(Json::objectValue);
        element["string"] = text;
        formats.append(std::move(element));
    }
    value["delimiter_string"] = settings->delimiter;
    value["termination_string"] = settings->termination;
    value["invalid_value_string"] = settings->invalid_value_string;
    Json::Value& sends = value["param_enable_send"];
    sends = Json::Value(Json::arrayValue);
    for (const auto& [id, send] : settings->send_list) {
        Json::Value element(Json::objectValue);
        element["id"] = static_cast<Json::UInt64>(id);
        element["enable_send"] = send;
        sends.append(std::move(element));
    }
    WriteExtraKeys(value);
    WriteGroups(value, "map_groups", map_groups_, [](const MapEntity& entity) {
        Json::Value entry(Json::objectValue);
        entry["show_name"] = entity.show_name;
        entry["param_id"] = static_cast<Json::UInt64>(entity.param_id);
        return entry;
    });
    WriteGroups(value, "custom_groups", custom_groups_, [](const CustomPatterns& pattern) {
        Json::Value entry(Json::objectValue);
        entry["show_name"] = pattern.show_name;
        entry["replace_pattern"] = pattern.replace_pattern;
        return entry;
    });
    return true;
}

bool AsciiOutputProtocol::ConvertFromJsonValue(const Json::Value& value) {
    if (!IProtocol::ConvertFromJsonValue(value)) {
        return false;
    }
    ReadGroups(value, "map_groups", map_groups_, [](const Json::Value& entry) {
        return MapEntity{json::ReadString(entry, "show_name"), json::ReadUInt(entry, "param_id")};
    });
    ReadGroups(value, "custom_groups", custom_groups_, [](const Json::Value& entry) {
        return CustomPatterns{json::ReadString(entry, "show_name"),
                              json::ReadString(entry, "replace_pattern")};
    });
    AsciiOutputSettings settings = GetSettings();
    settings.enable = json::ReadBool(value, "enable");
    settings.operate_or_rate = static_cast<std::uint32_t>(json::ReadUInt(value, ModeKey()));
    settings.format = static_cast<std::uint32_t>(json::ReadUInt(value, "format"));
    settings.delimiter = json::ReadString(value, "delimiter_string");
    settings.termination = json::ReadString(value, "termination_string");
    settings.invalid_value_string = json::ReadString(value, "invalid_value_string");
    if (value.isObject() && value["format_string"].isArray()) {
        std::uint32_t key = 0;
        for (const Json::Value& element : value["format_string"]) {
            settings.format_strings[key++] = json::ReadString(element, "string");
        }
    }
    settings.send_list.clear();
    if (value.isObject() && value["param_enable_send"].isArray()) {
        for (const Json::Value& element : value["param_enable_send"]) {
            settings.send_list[json::ReadUInt(element, "id")] = json::ReadBool(element, "enable_send");
        }
    }
    SetSettings(std::move(settings));
    ReadExtraKeys(value);
    return true;
}

void AsciiOutputProtocol::UpdateProtocol() {
    UpdateMeasureResultMapEntity();
    UpdateCustomMapEntity();
}

void AsciiOutputProtocol::UpdateMeasureResultMapEntity() {
    auto& measurements = Group(map_groups_, EMapGroupType_MeasureResult, "Measurements").second;
    auto& values = Group(custom_groups_, EMapGroupType_MeasureValue, "Measurements Value").second;
    auto& decisions = Group(custom_groups_, EMapGroupType_MeasureDecision, "Measurements Decisions").second;
    measurements.clear();
    values.clear();
    decisions.clear();
    const std::string prefix = Text("[Value]");
    auto refs = std::make_shared<ResultRefMap>();
    AsciiOutputSettings settings = GetSettings();
    for (const auto& tool : tools::ToolJobAccess::GetDefaultJobToolsByIndex()) {
        if (!tool) {
            continue;
        }
        for (const auto& [index, output] : tool->GetOutputParameters()) {
            auto value = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
                tools::ParameterUtility::GetOutputValueParameter(output));
            if (!output || !value || !value->IsActive()) {
                continue;
            }
            const std::uint64_t id = output->GetId();
            (*refs)[id] = ResultRef{value};
            settings.send_list.emplace(id, false);
            const std::string name = prefix + tool->GetShowName() + "/" + value->GetShowName();
            const std::string idText = std::to_string(id);
            measurements.push_back(MapEntity{name, id});
            values.push_back(CustomPatterns{name, "%value[" + idText + "]"});
            decisions.push_back(CustomPatterns{name, "%decision[" + idText + "]"});
        }
    }
    auto nextSettings = std::make_shared<const AsciiOutputSettings>(std::move(settings));
    std::lock_guard<std::mutex> lock(snapshot_mutex_);
    settings_ = std::move(nextSettings);
    refs_ = std::move(refs);
}

void AsciiOutputProtocol::UpdateCustomMapEntity() {
    if (custom_groups_.count(EMapGroupType_Stamp) != 0) {
        return;
    }
    custom_groups_[EMapGroupType_Stamp] = {
        Text("Stamp"),
        {CustomPatterns{Text("Encoder Position"), "%encoder"}, CustomPatterns{Text("Time"), "%time"},
         CustomPatterns{Text("Frame Index"), "%frame"}}};
}

void AsciiOutputProtocol::CollectResult() const {
    if (!send_callback || !frame_key_source) {
        return;
    }
    const auto [settings, refs] = Snapshot();
    if (!Streams(*settings)) {
        return;
    }
    const std::shared_ptr<FrameKey> key = frame_key_source();
    if (!key) {
        return;
    }
    std::string text = CollectResultString::CollectString(*settings, *refs, ReportedKey(*key));
    if (text.empty()) {
        return;
    }
    text += CollectResultString::FormatString(settings->termination);
    send_callback(std::make_shared<std::string>(std::move(text)));
}

void AsciiOutputProtocol::CollectResultCmdString(const std::string& command, std::string& reply) const {
    const auto [settings, refs] = Snapshot();
    reply = CollectResultString::CollectResultCmdString(command, *settings, *refs);
}

}  // namespace Quorvane::outpro
