#include "CommonLib/protocol/ModbusProtocol.h"

#include "CommonLib/protocol/ProtocolJson.h"
#include "CommonLib/protocol/ReportedFrameKey.h"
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
namespace {

std::string Text(const char* key) {
    return localization::HString(key, 0).GetValue();
}

ModbusProtocol::MapEntity Entity(const char* name, std::uint32_t address, std::uint8_t type,
                                 const char* typeKey) {
    return ModbusProtocol::MapEntity{Text(name), address, type, Text(typeKey)};
}

}  // namespace

ModbusProtocol::ModbusProtocol()
    : IProtocol(EProtocolType_Ethernet, EThernetSubType_Modbus), resolution_source(ResolutionInUse) {}

bool ModbusProtocol::ConvertToJsonValue(Json::Value& value) const {
    if (!IProtocol::ConvertToJsonValue(value)) {
        return false;
    }
    value["enable"] = enable;
    value["little_endian"] = little_endian;
    value["server_port"] = server_port;
    value["enable_cache"] = enable_cache;
    if (!map_groups_.empty()) {
        Json::Value& groups = value["map_groups"];
        groups = Json::Value(Json::arrayValue);
        for (const auto& [type, group] : map_groups_) {
            Json::Value element(Json::objectValue);
            element["group_type"] = static_cast<Json::Int>(type);
            element["show_name"] = group.first;
            Json::Value& values = element["group_values"];
            values = Json::Value(Json::arrayValue);
            for (const MapEntity& entity : group.second) {
                Json::Value entry(Json::objectValue);
                entry["show_name"] = entity.show_name;
                entry["value_type_show"] = entity.value_type_show;
                entry["value_type"] = static_cast<Json::Int>(entity.value_type);
                entry["register_index"] = entity.register_index;
                values.append(std::move(entry));
            }
            groups.append(std::move(element));
        }
    }
    return true;
}

bool ModbusProtocol::ConvertFromJsonValue(const Json::Value& value) {
    if (!IProtocol::ConvertFromJsonValue(value)) {
        return false;
    }
    enable = json::ReadBool(value, "enable");
    little_endian = json::ReadBool(value, "little_endian");
    server_port = static_cast<std::uint32_t>(json::ReadUInt(value, "server_port"));
    enable_cache = json::ReadBool(value, "enable_cache");
    map_groups_.clear();
    if (value.isObject() && value["map_groups"].isArray()) {
        for (const Json::Value& element : value["map_groups"]) {
            const auto type = static_cast<EMapGroupType>(json::ReadUInt(element, "group_type") & 0xFF);
            auto& group = map_groups_[type];
            group = {json::ReadString(element, "show_name"), {}};
            if (!element.isObject() || !element["group_values"].isArray()) {
                continue;
            }
            for (const Json::Value& entry : element["group_values"]) {
                group.second.push_back(
                    MapEntity{json::ReadString(entry, "show_name"),
                              static_cast<std::uint32_t>(json::ReadUInt(entry, "register_index")),
                              static_cast<std::uint8_t>(json::ReadUInt(entry, "value_type") & 0xFF),
                              json::ReadString(entry, "value_type_show")});
            }
        }
    }
    return true;
}

void ModbusProtocol::UpdateProtocol() {
    UpdateControlMapEntity();
    UpdateStateMapEntity();
    UpdateMeasureResultMapEntity();
}

void ModbusProtocol::UpdateControlMapEntity() {
    if (map_groups_.count(EMapGroupType_Control) != 0) {
        return;
    }
    map_groups_[EMapGroupType_Control] = {
        Text("Control"), {Entity("Command", 0, 1, "16-bit"), Entity("Arguments", 1, 4, "var")}};
}

void ModbusProtocol::UpdateStateMapEntity() {
    auto found = map_groups_.find(EMapGroupType_State);
    if (found == map_groups_.end()) {
        found =
            map_groups_.emplace(EMapGroupType_State, std::make_pair(Text("State"), std::vector<MapEntity>()))
                .first;
    }
    const std::uint32_t base = state_base_address;
    found->second.second = {
        Entity("Finished", base, 1, "16-bit"),      Entity("Play State", base + 1, 1, "16-bit"),
        Entity("JobIndex", base + 2, 1, "16-bit"),  Entity("FrameID", base + 3, 3, "64-bit"),
        Entity("TimeStamp", base + 7, 3, "64-bit"), Entity("EncoderStamp", base + 11, 3, "64-bit")};
}

void ModbusProtocol::UpdateMeasureResultMapEntity() {
    auto found = map_groups_.find(EMapGroupType_MeasureResult);
    if (found == map_groups_.end()) {
        found = map_groups_
                    .emplace(EMapGroupType_MeasureResult,
                             std::make_pair(Text("Measurement [V]alues and [D]ecisions"),
                                            std::vector<MapEntity>()))
                    .first;
    }
    std::vector<MapEntity>& entries = found->second.second;
    entries.clear();
    result_slots_.clear();
    const std::string valuePrefix = Text("[Value]");
    const std::string decisionPrefix = Text("[Decisions]");
    std::unordered_map<std::string, std::size_t> slotByGuid;
    std::uint32_t address = kFirstResultAddress;
    std::size_t skipped = 0;
    for (const auto& tool : tools::ToolJobAccess::GetDefaultJobToolsByIndex()) {
        for (const auto& [index, output] : tool->GetOutputParameters()) {
            auto value = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
                tools::ParameterUtility::GetOutputValueParameter(output));
            if (!value || !value->IsActive()) {
                continue;
            }
            // Only as many outputs as the frame writes; all of them lie
            // within the image (register 1599 at most).
            if (result_slots_.size() >= max_result_count) {
                ++skipped;
                continue;
            }
            const ResultSlot slot{value, address - kFirstResultAddress};
            const auto [known, added] = slotByGuid.emplace(value->GetRunTimeGuid(), result_slots_.size());
            if (added) {
                result_slots_.push_back(slot);
            } else {
                result_slots_[known->second] = slot;
            }
            const std::string name = tool->GetShowName() + "/" + value->GetShowName();
            entries.push_back(MapEntity{valuePrefix + name, address, 2, Text("32-bit")});
            entries.push_back(MapEntity{decisionPrefix + name, address + 2, 1, Text("16-bit")});
            address += 3;
        }
    }
    if (skipped != 0) {
        spdlog::warn("Modbus map: {} active outputs beyond the first {} are not mapped", skipped,
                     max_result_count);
    }
}

std::int32_t ModbusProtocol::ScaledValue(double value) {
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

std::uint16_t ModbusProtocol::DecisionCode(std::uint8_t validity, bool decision, double value) {
    if (validity == 1 || std::isnan(value)) {
        return 2;
    }
    if (validity == 2) {
        return 3;
    }
    return decision ? 1 : 0;
}

bool ModbusProtocol::WriteSlot(Image& image, std::size_t i, double value, std::uint8_t validity,
                               bool decision, bool littleEndian) {
    if (i + 2 >= image.size()) {
        return false;
    }
    const auto word = static_cast<std::uint32_t>(ScaledValue(value));
    const auto high = static_cast<std::uint16_t>(word >> 16);
    const auto low = static_cast<std::uint16_t>(word & 0xFFFF);
    image[i] = littleEndian ? low : high;
    image[i + 1] = littleEndian ? high : low;
    image[i + 2] = DecisionCode(validity, decision, value);
    return true;
}

void ModbusProtocol::CollectResult() const {
    if (!image_source || !image_sink) {
        return;
    }
    const std::shared_ptr<Image> image = image_source();
    if (!image) {
        return;
    }
    std::uint32_t written = 0;
    for (const ResultSlot& slot : result_slots_) {
        if (written >= max_result_count) {
            break;
        }
        const double value = std::get<1>(std::get<2>(slot.value->Value()));
        WriteSlot(*image, static_cast<std::size_t>(result_image_index) + slot.offset, value,
                  slot.value->GetValid(), slot.value->IsQualified(), little_endian);
        ++written;
    }
    const double resolution = resolution_source ? resolution_source() : 0.0;
    image_sink(std::make_shared<ResultTuple>(little_endian, resolution, *image, enable_cache));
}

}  // namespace Quorvane::outpro
