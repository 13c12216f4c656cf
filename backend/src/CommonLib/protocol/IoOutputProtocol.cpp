#include "CommonLib/protocol/IoOutputProtocol.h"

#include "CommonLib/protocol/MeasureOutputs.h"
#include "CommonLib/protocol/ProtocolJson.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <json/value.h>

namespace Quorvane::outpro {

void IoOutputProtocol::UpdateMeasureResultMapEntity() {
    auto& entries = FindOrAddGroup(map_groups_, EMapGroupType_MeasureResult, "Measurements").second;
    refs_.clear();
    entries.clear();
    const std::string prefix = LocalText("[Value]");
    for (const MeasureOutput& output : CurrentMeasureOutputs()) {
        refs_[output.id] = ResultRef{output.value};
        send_selection.emplace(output.id, false);
        entries.push_back(MapEntity{prefix + output.name, output.id});
    }
}

void IoOutputProtocol::WriteSelectionAndGroups(Json::Value& value) const {
    json::WriteSendSelection(value, send_selection);
    json::WriteGroups(value, "map_groups", map_groups_, [](const MapEntity& entity) {
        Json::Value entry(Json::objectValue);
        entry["show_name"] = entity.show_name;
        entry["param_id"] = static_cast<Json::UInt64>(entity.param_id);
        return entry;
    });
}

// As the settings: missing keys read as 0, false or empty; a value of
// another JSON kind throws.
void IoOutputProtocol::ReadSelectionAndGroups(const Json::Value& value) {
    send_selection.clear();
    for (const Json::Value& element : value["param_enable_send"]) {
        send_selection[element["id"].asUInt64()] = element["enable_send"].asBool();
    }
    map_groups_.clear();
    for (const Json::Value& element : value["map_groups"]) {
        auto& group = map_groups_[static_cast<EMapGroupType>(element["group_type"].asUInt())];
        group.first = element["show_name"].asString();
        group.second.clear();
        for (const Json::Value& entry : element["group_values"]) {
            group.second.push_back(MapEntity{entry["show_name"].asString(), entry["param_id"].asUInt64()});
        }
    }
}

IoOutputProtocol::Reading IoOutputProtocol::Read(const ResultRef& ref) {
    Reading reading;
    if (ref.value) {
        reading.validity = ref.value->GetValid();
        reading.decision = ref.value->IsQualified();
        reading.value = std::get<1>(std::get<2>(ref.value->Value()));
    }
    return reading;
}

bool IoOutputProtocol::FramePosition(std::uint32_t domain, std::int64_t& position) const {
    const std::shared_ptr<FrameKey> key = frame_key_hook ? frame_key_hook() : nullptr;
    if (!key) {
        return false;
    }
    position = domain == 0 ? static_cast<std::int64_t>(std::get<1>(*key)) : std::get<2>(*key);
    return true;
}

}  // namespace Quorvane::outpro
