/*
 * Scales the selected output's value of a frame to a DA code, hands it on with the frame's
 * position, and keeps the settings as JSON. Scaling has two steps: data range to current range,
 * then current to code, with ad_min and ad_max as the codes of 4 and 20 mA. CollectResult chooses
 * between ValueCode and InvalidCode, and remembers the code it hands on so that an invalid reading
 * can hold it.
 */
#include "CommonLib/protocol/AnalogProtocol.h"

#include "CommonLib/protocol/ProtocolJson.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::outpro {

AnalogProtocol::AnalogProtocol() : IoOutputProtocol(EProtocolType_Analog, EThernetSubType_Analog) {}

bool AnalogProtocol::ConvertToJsonValue(Json::Value& value) const {
    if (!IProtocol::ConvertToJsonValue(value)) {
        return false;
    }
    value["enable"] = settings.enable;
    value["trigger_event"] = settings.trigger_event;
    value["data_scale_min"] = settings.data_scale_min;
    value["data_scale_max"] = settings.data_scale_max;
    value["current_range_min"] = static_cast<double>(settings.current_range_min);
    value["current_range_max"] = static_cast<double>(settings.current_range_max);
    value["invalid"] = settings.invalid;
    value["invalid_value"] = static_cast<double>(settings.invalid_value);
    value["scheduled_enable"] = settings.scheduled_enable;
    value["scheduled_type"] = settings.scheduled_type;
    value["scheduled_time_value"] = settings.scheduled_time_value;
    value["scheduled_encoder_value"] = settings.scheduled_encoder_value;
    value["ad_min"] = settings.ad_min;
    value["ad_max"] = settings.ad_max;
    value["enable_da"] = settings.enable_da;
    value["da_val"] = settings.da_val;
    // What the selection says, not the stored flag.
    value["is_none"] = std::none_of(send_selection.begin(), send_selection.end(),
                                    [](const auto& entry) { return entry.second; });
    WriteSelectionAndGroups(value);
    return true;
}

// The fields are assigned one by one, so when a value throws, those read before it have already
// changed.
bool AnalogProtocol::ConvertFromJsonValue(const Json::Value& value) {
    if (!IProtocol::ConvertFromJsonValue(value)) {
        return false;
    }
    // Missing keys read as 0 or false; a value of another JSON kind throws.
    settings.enable = value["enable"].asBool();
    settings.trigger_event = value["trigger_event"].asUInt();
    settings.data_scale_min = value["data_scale_min"].asInt();
    settings.data_scale_max = value["data_scale_max"].asInt();
    settings.current_range_min = value["current_range_min"].asFloat();
    settings.current_range_max = value["current_range_max"].asFloat();
    settings.invalid = value["invalid"].asBool();
    settings.invalid_value = value["invalid_value"].asFloat();
    settings.scheduled_enable = value["scheduled_enable"].asBool();
    settings.scheduled_type = value["scheduled_type"].asUInt();
    settings.scheduled_time_value = value["scheduled_time_value"].asUInt();
    settings.scheduled_encoder_value = value["scheduled_encoder_value"].asUInt();
    settings.is_none = value["is_none"].asBool();
    settings.ad_min = static_cast<std::int16_t>(value["ad_min"].asInt());
    settings.ad_max = static_cast<std::int16_t>(value["ad_max"].asInt());
    settings.enable_da = value["enable_da"].asBool();
    settings.da_val = static_cast<std::uint16_t>(value["da_val"].asUInt());
    ReadSelectionAndGroups(value);
    return true;
}

std::optional<std::uint32_t> AnalogProtocol::ClampedCode(float code) {
    // Codes outside ad_min..ad_max stay: they are currents beyond 4 to 20 mA,
    // such as a fault current. Only what no DA code can be is held back.
    constexpr float kHighest = 2147483520.0F;  // the largest float below 2^31
    // Has to come first: std::clamp passes NaN through, and converting NaN to an integer is
    // undefined.
    if (std::isnan(code)) {
        return std::nullopt;
    }
    // The fraction is cut off, not rounded: 2.5 gives code 2.
    return static_cast<std::uint32_t>(std::trunc(std::clamp(code, 0.0F, kHighest)));
}

std::optional<std::uint32_t> AnalogProtocol::ValueCode(double value) const {
    // An empty data range has no slope.
    if (settings.data_scale_max == settings.data_scale_min || std::isnan(value)) {
        return std::nullopt;
    }
    // Converted before subtracting, as the difference of two 32-bit ends could overflow an int.
    const float lo = static_cast<float>(settings.data_scale_min);
    const float hi = static_cast<float>(settings.data_scale_max);
    // With the defaults the slope is 16 / 200 = 0.08 mA per unit, and a milliamp is 3900 / 16 =
    // 243.75 codes. Value 0 lies 100 units above the minimum, so 8 mA above 4 mA: 100 + 8 x 243.75
    // = 2050.
    const float slope = (settings.current_range_max - settings.current_range_min) / (hi - lo);
    const float codesPerMilliamp =
        static_cast<float>(settings.ad_max - settings.ad_min) / (kSpanTop - kSpanBottom);
    // A reversed range maps its minimum to the range's lower current all the same.
    const float v = std::clamp(static_cast<float>(value), std::min(lo, hi), std::max(lo, hi));
    // Measured from 4 mA, not from the range's lower current, because ad_min is the code of 4 mA.
    // A range starting at 3.6 mA gives a negative offset.
    const float offset = (settings.current_range_min - kSpanBottom) + slope * (v - lo);
    return ClampedCode(static_cast<float>(settings.ad_min) + offset * codesPerMilliamp);
}

// Takes invalid_value as a current and does not limit it to the span: 21 mA gives 100 + 243.75 x
// 17 = 4243.75, so 4243.
std::optional<std::uint32_t> AnalogProtocol::InvalidCode() const {
    const float codesPerMilliamp =
        static_cast<float>(settings.ad_max - settings.ad_min) / (kSpanTop - kSpanBottom);
    return ClampedCode(static_cast<float>(settings.ad_min) +
                       codesPerMilliamp * (settings.invalid_value - kSpanBottom));
}

void AnalogProtocol::CollectResult() const {
    if (settings.trigger_event != 0 || settings.is_none || !output_hook || !frame_key_hook) {
        return;
    }
    std::optional<std::uint32_t> code;
    // Validity 1, validity 2 and NaN all count as no value. Holding hands on last_code_ again,
    // which is 0 until a first code has gone out. A later output for which ValueCode gives none
    // also clears the code of an earlier one.
    ForEachSelected([&](const Reading& reading) {
        // A later selected output overrides an earlier one.
        if (reading.validity == 1 || reading.validity == 2 || std::isnan(reading.value)) {
            code = settings.invalid ? InvalidCode() : std::optional<std::uint32_t>(last_code_);
        } else {
            code = ValueCode(reading.value);
        }
        return true;
    });
    std::int64_t position = 0;
    if (!code || !FramePosition(settings.scheduled_type, position)) {
        return;
    }
    // Reached only by a code that is handed on, so a frame without code or position leaves the
    // held code unchanged.
    last_code_ = *code;
    output_hook(std::make_shared<CodeAndPosition>(*code, position));
}

}  // namespace Quorvane::outpro
