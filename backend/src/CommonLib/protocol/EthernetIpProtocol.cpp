/*
 * Builds the EtherNet/IP assembly map, stores it with the settings as JSON, and encodes each
 * frame's results into an image. UpdateMeasureResultMapEntity fills result_slots_, which
 * CollectResult then walks, so the map has to be updated before results can be encoded. The source
 * and sink callbacks gate the output: with either one unset, no image is requested.
 */
#include "CommonLib/protocol/EthernetIpProtocol.h"

#include "CommonLib/protocol/ProtocolJson.h"
#include "CommonLib/protocol/ReportedFrameKey.h"

#include <json/value.h>

namespace Quorvane::outpro {

EthernetIpProtocol::EthernetIpProtocol()
    : IProtocol(EProtocolType_Ethernet, EThernetSubType_EthernetIp), resolution_source(ResolutionInUse) {}

bool EthernetIpProtocol::ConvertToJsonValue(Json::Value& value) const {
    if (!IProtocol::ConvertToJsonValue(value)) {
        return false;
    }
    value["enable"] = enable;
    value["byte_order"] = byte_order;
    WriteMapGroups(map_groups_, value);
    return true;
}

bool EthernetIpProtocol::ConvertFromJsonValue(const Json::Value& value) {
    if (!IProtocol::ConvertFromJsonValue(value)) {
        return false;
    }
    enable = json::ReadBool(value, "enable");
    byte_order = static_cast<std::uint32_t>(json::ReadUInt(value, "byte_order"));
    ReadMapGroups(value, map_groups_);
    return true;
}

void EthernetIpProtocol::UpdateProtocol() {
    UpdateControlMapEntity();
    UpdateMeasureResultMapEntity();
    UpdateStateMapEntity();
}

void EthernetIpProtocol::UpdateControlMapEntity() {
    EnsureControlGroup(map_groups_, 0, "8-bit");
}

void EthernetIpProtocol::UpdateStateMapEntity() {
    SetStateGroup(map_groups_, ByteImageStateEntries());
}

void EthernetIpProtocol::UpdateMeasureResultMapEntity() {
    // Each result takes 5 bytes, the value first and the decision at offset 4: with the default
    // base, the second result has its value at 105 and its decision at 109.
    BuildResultMap(map_groups_, result_slots_,
                   ResultLayout{result_base, result_base, 5, 4, 0, "8-bit", max_result_count, "EtherNet/IP"});
}

void EthernetIpProtocol::CollectResult() const {
    if (!image_source || !image_sink) {
        return;
    }
    const std::shared_ptr<Image> image = image_source();
    if (!image) {
        return;
    }
    // Slot offsets count from result_base, which leaves the bytes below it for the frame key the
    // sink adds.
    ForEachSlot(result_slots_, max_result_count,
                [&](const ResultSlot& slot, double value, std::uint8_t validity, bool decision) {
                    WriteByteSlot(image->data(), image->size(), std::size_t{result_base} + slot.offset, value,
                                  validity, decision, byte_order != 0);
                });
    // Without a resolution source the sink receives 0.0.
    const double resolution = resolution_source ? resolution_source() : 0.0;
    image_sink(std::make_shared<ResultTuple>(byte_order != 0, resolution, *image));
}

}  // namespace Quorvane::outpro
