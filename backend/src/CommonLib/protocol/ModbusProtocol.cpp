/*
 * Lays the job's outputs out as Modbus registers and fills an image of them for each frame.
 * UpdateProtocol derives the map groups and the result slots from the current job; CollectResult
 * then walks those slots, encodes each into a new image and gives it to the sink. The slots are
 * not stored in JSON, so after loading, UpdateProtocol has to run before any result can be
 * written.
 */
#include "CommonLib/protocol/ModbusProtocol.h"

#include "CommonLib/protocol/ProtocolJson.h"
#include "CommonLib/protocol/ReportedFrameKey.h"

#include <json/value.h>

namespace Quorvane::outpro {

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
    WriteMapGroups(map_groups_, value);
    return true;
}

bool ModbusProtocol::ConvertFromJsonValue(const Json::Value& value) {
    if (!IProtocol::ConvertFromJsonValue(value)) {
        return false;
    }
    enable = json::ReadBool(value, "enable");
    little_endian = json::ReadBool(value, "little_endian");
    // A missing port reads as 0 and replaces the default of 10051.
    server_port = static_cast<std::uint32_t>(json::ReadUInt(value, "server_port"));
    enable_cache = json::ReadBool(value, "enable_cache");
    ReadMapGroups(value, map_groups_);
    return true;
}

void ModbusProtocol::UpdateProtocol() {
    UpdateControlMapEntity();
    UpdateStateMapEntity();
    UpdateMeasureResultMapEntity();
}

void ModbusProtocol::UpdateControlMapEntity() {
    EnsureControlGroup(map_groups_, 1, "16-bit");
}

void ModbusProtocol::UpdateStateMapEntity() {
    const std::uint32_t base = state_base_address;
    // A 64-bit field takes four registers: with a base of 100, FrameID covers 103 to 106, so
    // TimeStamp starts at 107 and EncoderStamp at 111.
    SetStateGroup(
        map_groups_,
        {MakeMapEntity("Finished", base, 1, "16-bit"), MakeMapEntity("Play State", base + 1, 1, "16-bit"),
         MakeMapEntity("JobIndex", base + 2, 1, "16-bit"), MakeMapEntity("FrameID", base + 3, 3, "64-bit"),
         MakeMapEntity("TimeStamp", base + 7, 3, "64-bit"),
         MakeMapEntity("EncoderStamp", base + 11, 3, "64-bit")});
}

// First address and slot base are equal, so slot offsets count from 0. The second output has its
// value at register 303, its decision at 305 and the slot offset 3.
void ModbusProtocol::UpdateMeasureResultMapEntity() {
    // Within the image: register 1599 at most.
    BuildResultMap(map_groups_, result_slots_,
                   ResultLayout{kFirstResultAddress, kFirstResultAddress, 3, 2, 1, "16-bit", max_result_count,
                                "Modbus"});
}

std::int32_t ModbusProtocol::ScaledValue(double value) {
    return ScaledResultValue(value);
}

std::uint16_t ModbusProtocol::DecisionCode(std::uint8_t validity, bool decision, double value) {
    return ResultDecisionCode(validity, decision, value);
}

bool ModbusProtocol::WriteSlot(Image& image, std::size_t i, double value, std::uint8_t validity,
                               bool decision, bool littleEndian) {
    if (i + 2 >= image.size()) {
        return false;
    }
    // The cast keeps the two's complement bits of a negative value. 70.0 becomes 70000, or
    // 0x11170, so the high word is 1 and the low word 4464; little endian swaps just these two
    // words.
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
    ForEachSlot(result_slots_, max_result_count,
                [&](const ResultSlot& slot, double value, std::uint8_t validity, bool decision) {
                    // With the default index of 200, a slot offset of 3 lands at image index 203,
                    // which is register 303.
                    WriteSlot(*image, static_cast<std::size_t>(result_image_index) + slot.offset, value,
                              validity, decision, little_endian);
                });
    const double resolution = resolution_source ? resolution_source() : 0.0;
    // Reached even when there are no slots, so a job without outputs still sends its image. The
    // tuple holds a copy of the image.
    image_sink(std::make_shared<ResultTuple>(little_endian, resolution, *image, enable_cache));
}

}  // namespace Quorvane::outpro
