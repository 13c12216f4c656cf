#include "CommonLib/protocol/ProfinetProtocol.h"

#include <json/value.h>

namespace Quorvane::outpro {

ProfinetProtocol::ProfinetProtocol() : IProtocol(EProtocolType_Ethernet, EThernetSubType_Profinet) {}

bool ProfinetProtocol::ConvertToJsonValue(Json::Value& value) const {
    if (!IProtocol::ConvertToJsonValue(value)) {
        return false;
    }
    WriteMapGroups(map_groups_, value);
    return true;
}

bool ProfinetProtocol::ConvertFromJsonValue(const Json::Value& value) {
    if (!IProtocol::ConvertFromJsonValue(value)) {
        return false;
    }
    ReadMapGroups(value, map_groups_);
    return true;
}

void ProfinetProtocol::UpdateProtocol() {
    UpdateControlMapEntity();
    UpdateMeasureResultMapEntity();
    UpdateStateMapEntity();
}

void ProfinetProtocol::UpdateControlMapEntity() {
    EnsureControlGroup(map_groups_, 0, "8-bit");
}

void ProfinetProtocol::UpdateStateMapEntity() {
    SetStateGroup(map_groups_, ByteImageStateEntries());
}

void ProfinetProtocol::UpdateMeasureResultMapEntity() {
    BuildResultMap(map_groups_, result_slots_,
                   ResultLayout{0, 0, 5, 4, 0, "8-bit", max_result_count, "PROFINET"});
}

void ProfinetProtocol::CollectResult() const {
    if (!image_source || !image_sink) {
        return;
    }
    const std::shared_ptr<Image> image = image_source();
    if (!image) {
        return;
    }
    ForEachSlot(result_slots_, max_result_count,
                [&](const ResultSlot& slot, double value, std::uint8_t validity, bool decision) {
                    WriteByteSlot(image->data(), image->size(), slot.offset, value, validity, decision, true);
                });
    image_sink(image);
}

}  // namespace Quorvane::outpro
