#pragma once

#include "model/outpro/IProtocol.h"
#include "model/outpro/MapGroups.h"

#include <cstdint>

namespace Quorvane::outpro {

// The analog output (type 3, sub-type 5). Its delays are 32-bit, unlike the
// digital outputs' 64-bit ones.
class AnalogProtocol : public IProtocol {
public:
    AnalogProtocol();

    bool enable = false;
    std::uint32_t trigger_event = 0;
    std::int32_t data_scale_min = 0;
    std::int32_t data_scale_max = 0;
    float current_range_min = 0.0F;
    float current_range_max = 0.0F;
    bool invalid = false;
    float invalid_value = 0.0F;
    bool scheduled_enable = false;
    std::uint32_t scheduled_type = 0;
    std::uint32_t scheduled_time_value = 0;
    std::uint32_t scheduled_encoder_value = 0;
    bool is_none = false;
    ParamEnableSend param_enable_send;
    std::int16_t ad_min = 0;
    std::int16_t ad_max = 0;
    bool enable_da = false;
    std::uint16_t da_val = 0;
    MapGroups<ParameterMapEntity> map_groups;

protected:
    void ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) override;
    void WriteOwnKeys(Json::Value& value) const override;
};

}  // namespace Quorvane::outpro
