/*
 * Keeps a digital line's settings as JSON and decides for each frame whether the line fires.
 * CollectResult gathers the readings of the selected outputs, lets Combine reduce them to one
 * answer and passes the frame's position to the output hook. Both hooks are set from outside, and
 * nothing is evaluated until they are present. The two JSON methods share their key names, so a
 * key has to change in both.
 */
#include "CommonLib/protocol/DigitalProtocol.h"

#include "CommonLib/protocol/ProtocolJson.h"

#include <json/value.h>

#include <cmath>

namespace Quorvane::outpro {

DigitalProtocol::DigitalProtocol(std::uint8_t outputChannel)
    : IoOutputProtocol(EProtocolType_Digital, static_cast<EThernetSubType>(outputChannel)),
      channel(outputChannel) {}

bool DigitalProtocol::ConvertToJsonValue(Json::Value& value) const {
    if (!IProtocol::ConvertToJsonValue(value)) {
        return false;
    }
    value["channel"] = static_cast<Json::UInt>(channel);
    value["enable"] = settings.enable;
    value["trigger_event"] = settings.trigger_event;
    value["assert_on"] = settings.assert_on;
    value["signal"] = settings.signal;
    value["pulsed_width"] = settings.pulsed_width;
    value["pulsed_width_min"] = settings.pulsed_width_min;
    value["pulsed_width_max"] = settings.pulsed_width_max;
    value["scheduled_enable"] = settings.scheduled_enable;
    value["scheduled_type"] = settings.scheduled_type;
    // The cast selects the library's 64-bit type; 5000000000 would not fit the 32-bit one.
    value["scheduled_time_value"] = static_cast<Json::UInt64>(settings.scheduled_time_value);
    value["scheduled_encoder_value"] = static_cast<Json::UInt64>(settings.scheduled_encoder_value);
    value["invert_output_signal"] = settings.invert_output_signal;
    WriteSelectionAndGroups(value);
    return true;
}

bool DigitalProtocol::ConvertFromJsonValue(const Json::Value& value) {
    if (!IProtocol::ConvertFromJsonValue(value)) {
        return false;
    }
    // Missing keys read as 0 or false; a value of another JSON kind throws.
    channel = static_cast<std::uint8_t>(value["channel"].asUInt());
    // Fields are assigned one after another, so when a later key throws, those before it already
    // hold the new values.
    settings.enable = value["enable"].asBool();
    settings.trigger_event = value["trigger_event"].asUInt();
    settings.assert_on = value["assert_on"].asUInt();
    settings.signal = value["signal"].asUInt();
    settings.pulsed_width = value["pulsed_width"].asUInt();
    settings.pulsed_width_min = value["pulsed_width_min"].asUInt();
    settings.pulsed_width_max = value["pulsed_width_max"].asUInt();
    settings.scheduled_enable = value["scheduled_enable"].asBool();
    settings.scheduled_type = value["scheduled_type"].asUInt();
    settings.scheduled_time_value = value["scheduled_time_value"].asUInt64();
    settings.scheduled_encoder_value = value["scheduled_encoder_value"].asUInt64();
    settings.invert_output_signal = value["invert_output_signal"].asBool();
    ReadSelectionAndGroups(value);
    return true;
}

// The all-pass rule ends at the first reading that does not pass, the other three at the first one
// that satisfies them. An empty list or an unknown rule leaves the result false.
bool DigitalProtocol::Combine(std::uint32_t rule, const std::vector<Reading>& readings) {
    bool out = false;
    for (const Reading& reading : readings) {
        // An invalid reading is neither pass nor fail, whatever its decision says: validity 2 with
        // a true decision does not satisfy kAnyPass but does satisfy kAnyFailOrInvalid.
        const bool isInvalid = reading.validity == 1 || reading.validity == 2;
        const bool pass = !isInvalid && reading.decision;
        const bool fail = !isInvalid && !reading.decision;
        switch (rule) {
            case kAllPass:
                out = pass;
                if (!pass) {
                    return false;
                }
                break;
            case kAnyPass:
                if (pass) {
                    return true;
                }
                out = false;
                break;
            case kAnyFailOrInvalid:
                if (fail || isInvalid) {
                    return true;
                }
                out = false;
                break;
            case kAnyValid:
                if (!isInvalid) {
                    return true;
                }
                out = false;
                break;
            default:
                break;
        }
    }
    return out;
}

void DigitalProtocol::CollectResult() const {
    if (settings.trigger_event != 0 || !output_hook || !frame_key_hook) {
        return;
    }
    std::vector<Reading> readings;
    ForEachSelected([&](const Reading& reading) {
        readings.push_back(reading);
        return true;
    });
    std::int64_t position = 0;
    // The position is fetched only after the rule holds, and a frame without one does not fire.
    // The type selects time or encoder even while scheduled_enable is false.
    if (!Combine(settings.assert_on, readings) || !FramePosition(settings.scheduled_type, position)) {
        return;
    }
    output_hook(std::make_shared<Position>(position));
}

}  // namespace Quorvane::outpro
