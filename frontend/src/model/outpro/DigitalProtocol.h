#pragma once

#include "model/outpro/IProtocol.h"
#include "model/outpro/MapGroups.h"

#include <cstdint>

namespace Quorvane::outpro {

// One of the two digital outputs (type 2, sub-type 3 or 4).
class DigitalProtocol : public IProtocol {
public:
    explicit DigitalProtocol(std::uint8_t subType);

    std::uint8_t channel = 0;
    bool enable = false;
    std::uint32_t trigger_event = 0;
    std::uint32_t assert_on = 0;
    std::uint32_t signal = 0;
    std::uint32_t pulsed_width = 0;
    std::uint32_t pulsed_width_min = 0;
    std::uint32_t pulsed_width_max = 0;
    bool scheduled_enable = false;
    std::uint32_t scheduled_type = 0;
    std::uint64_t scheduled_time_value = 0;
    std::uint64_t scheduled_encoder_value = 0;
    bool invert_output_signal = false;
    ParamEnableSend param_enable_send;
    MapGroups<ParameterMapEntity> map_groups;

protected:
    void ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) override;
    void WriteOwnKeys(Json::Value& value) const override;
};

}  // namespace Quorvane::outpro
