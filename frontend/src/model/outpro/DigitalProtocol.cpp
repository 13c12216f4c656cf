#include "model/outpro/DigitalProtocol.h"

#include "command/RecordFieldReader.h"

namespace Quorvane::outpro {

DigitalProtocol::DigitalProtocol(std::uint8_t subType)
    : IProtocol(EProtocolType_Digital, subType, "DigitalProtocol " + std::to_string(subType)) {}

void DigitalProtocol::ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) {
    reader.Unsigned("channel", channel);
    reader.Bool("enable", enable);
    reader.Unsigned("trigger_event", trigger_event);
    reader.Unsigned("assert_on", assert_on);
    reader.Unsigned("signal", signal);
    reader.Unsigned("pulsed_width", pulsed_width);
    reader.Unsigned("pulsed_width_min", pulsed_width_min);
    reader.Unsigned("pulsed_width_max", pulsed_width_max);
    reader.Bool("scheduled_enable", scheduled_enable);
    reader.Unsigned("scheduled_type", scheduled_type);
    reader.Unsigned("scheduled_time_value", scheduled_time_value);
    reader.Unsigned("scheduled_encoder_value", scheduled_encoder_value);
    reader.Bool("invert_output_signal", invert_output_signal);
    ReadSendSwitches(value, KindName(), param_enable_send);
    ReadMapGroups(value, "map_groups", KindName(), map_groups);
}

void DigitalProtocol::WriteOwnKeys(Json::Value& value) const {
    value["channel"] = static_cast<Json::UInt>(channel);
    value["enable"] = enable;
    value["trigger_event"] = trigger_event;
    value["assert_on"] = assert_on;
    value["signal"] = signal;
    value["pulsed_width"] = pulsed_width;
    value["pulsed_width_min"] = pulsed_width_min;
    value["pulsed_width_max"] = pulsed_width_max;
    value["scheduled_enable"] = scheduled_enable;
    value["scheduled_type"] = scheduled_type;
    value["scheduled_time_value"] = static_cast<Json::UInt64>(scheduled_time_value);
    value["scheduled_encoder_value"] = static_cast<Json::UInt64>(scheduled_encoder_value);
    value["invert_output_signal"] = invert_output_signal;
    WriteSendSwitches(param_enable_send, value);
    WriteMapGroups(map_groups, "map_groups", value);
}

}  // namespace Quorvane::outpro
