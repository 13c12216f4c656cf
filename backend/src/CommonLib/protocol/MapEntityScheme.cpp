#include "CommonLib/protocol/MapEntityScheme.h"

#include "CommonLib/protocol/ProtocolJson.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <limits>
#include <unordered_map>

namespace Quorvane::outpro {

std::string MapText(const char* key) {
    return localization::HString(key, 0).GetValue();
}

MapEntity MakeMapEntity(const char* name, std::uint32_t address, std::uint8_t type, const char* typeKey) {
    return MapEntity{MapText(name), address, type, MapText(typeKey)};
}

void WriteMapGroups(const MapGroups& groups, Json::Value& value) {
    json::WriteGroups(value, "map_groups", groups, [](const MapEntity& entity) {
        Json::Value entry(Json::objectValue);
        entry["show_name"] = entity.show_name;
        entry["value_type_show"] = entity.value_type_show;
        entry["value_type"] = static_cast<Json::Int>(entity.value_type);
        entry["register_index"] = entity.register_index;
        return entry;
    });
}

void ReadMapGroups(const Json::Value& value, MapGroups& groups) {
    json::ReadGroups(value, "map_groups", groups, [](const Json::Value& entry) {
        return MapEntity{json::ReadString(entry, "show_name"),
                         static_cast<std::uint32_t>(json::ReadUInt(entry, "register_index")),
                         static_cast<std::uint8_t>(json::ReadUInt(entry, "value_type") & 0xFF),
                         json::ReadString(entry, "value_type_show")};
    });
}

void EnsureControlGroup(MapGroups& groups, std::uint8_t commandType, const char* commandTypeShow) {
    if (groups.count(EMapGroupType_Control) != 0) {
        return;
    }
    groups[EMapGroupType_Control] = {
        MapText("Control"),
        {MakeMapEntity("Command", 0, commandType, commandTypeShow), MakeMapEntity("Arguments", 1, 4, "var")}};
}

void SetStateGroup(MapGroups& groups, std::vector<MapEntity> entries) {
    auto found = groups.find(EMapGroupType_State);
    if (found == groups.end()) {
        found =
            groups.emplace(EMapGroupType_State, std::make_pair(MapText("State"), std::vector<MapEntity>()))
                .first;
    }
    found->second.second = std::move(entries);
}

std::vector<MapEntity> ByteImageStateEntries() {
    return {MakeMapEntity("JobIndex", 0, 0, "8-bit"), MakeMapEntity("Play State", 1, 0, "8-bit"),
            MakeMapEntity("FrameID", 2, 3, "64-bit"), MakeMapEntity("TimeStamp", 10, 3, "64-bit"),
            MakeMapEntity("EncoderStamp", 18, 3, "64-bit")};
}

void BuildResultMap(MapGroups& groups, std::vector<ResultSlot>& slots, const ResultLayout& layout) {
    auto found = groups.find(EMapGroupType_MeasureResult);
    if (found == groups.end()) {
        found = groups
                    .emplace(EMapGroupType_MeasureResult,
                             std::make_pair(MapText("Measurement [V]alues and [D]ecisions"),
                                            std::vector<MapEntity>()))
                    .first;
    }
    std::vector<MapEntity>& entries = found->second.second;
    entries.clear();
    slots.clear();
    const std::string valuePrefix = MapText("[Value]");
    const std::string decisionPrefix = MapText("[Decisions]");
    std::unordered_map<std::string, std::size_t> slotByGuid;
    std::uint32_t address = layout.first_address;
    std::size_t skipped = 0;
    for (const auto& tool : tools::ToolJobAccess::GetDefaultJobToolsByIndex()) {
        for (const auto& [index, output] : tool->GetOutputParameters()) {
            auto value = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
                tools::ParameterUtility::GetOutputValueParameter(output));
            if (!value || !value->IsActive()) {
                continue;
            }
            // Only as many outputs as a frame carries, so every mapped one
            // lies within the image.
            if (slots.size() >= layout.max_results) {
                ++skipped;
                continue;
            }
            const ResultSlot slot{value, address - layout.slot_base};
            const auto [known, added] = slotByGuid.emplace(value->GetRunTimeGuid(), slots.size());
            if (added) {
                slots.push_back(slot);
            } else {
                slots[known->second] = slot;
            }
            const std::string name = tool->GetShowName() + "/" + value->GetShowName();
            entries.push_back(MapEntity{valuePrefix + name, address, 2, MapText("32-bit")});
            entries.push_back(MapEntity{decisionPrefix + name, address + layout.decision_offset,
                                        layout.decision_type, MapText(layout.decision_type_show)});
            address += layout.step;
        }
    }
    if (skipped != 0) {
        spdlog::warn("{} map: {} active outputs beyond the first {} are not mapped", layout.what, skipped,
                     layout.max_results);
    }
}

std::int32_t ScaledResultValue(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double scaled = std::trunc(value * 1000.0);
    if (scaled >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (scaled <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(scaled);
}

std::uint8_t ResultDecisionCode(std::uint8_t validity, bool decision, double value) {
    if (validity == 1 || std::isnan(value)) {
        return 2;
    }
    if (validity == 2) {
        return 3;
    }
    return decision ? 1 : 0;
}

void ReadSlot(const ResultSlot& slot, double& value, std::uint8_t& validity, bool& decision) {
    value = std::get<1>(std::get<2>(slot.value->Value()));
    validity = slot.value->GetValid();
    decision = slot.value->IsQualified();
}

bool WriteByteSlot(std::uint8_t* image, std::size_t size, std::size_t at, double value, std::uint8_t validity,
                   bool decision, bool bigEndian) {
    if (at + 5 > size) {
        return false;
    }
    const auto word = static_cast<std::uint32_t>(ScaledResultValue(value));
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t shift = bigEndian ? 8 * (3 - i) : 8 * i;
        image[at + i] = static_cast<std::uint8_t>(word >> shift);
    }
    image[at + 4] = ResultDecisionCode(validity, decision, value);
    return true;
}

}  // namespace Quorvane::outpro
