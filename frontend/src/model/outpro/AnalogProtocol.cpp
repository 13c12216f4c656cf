#include "model/outpro/AnalogProtocol.h"

#include "command/RecordFieldReader.h"

namespace Quorvane::outpro {

AnalogProtocol::AnalogProtocol()
    : IProtocol(EProtocolType_Analog, EThernetSubType_Analog, "AnalogProtocol") {}

void AnalogProtocol::ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) {
    reader.Bool("enable", enable);
    reader.Unsigned("trigger_event", trigger_event);
    reader.Signed("data_scale_min", data_scale_min);
    reader.Signed("data_scale_max", data_scale_max);
    reader.Float("current_range_min", current_range_min);
    reader.Float("current_range_max", current_range_max);
    reader.Bool("invalid", invalid);
    reader.Float("invalid_value", invalid_value);
    reader.Bool("scheduled_enable", scheduled_enable);
    reader.Unsigned("scheduled_type", scheduled_type);
    reader.Unsigned("scheduled_time_value", scheduled_time_value);
    reader.Unsigned("scheduled_encoder_value", scheduled_encoder_value);
    reader.Bool("is_none", is_none);
    ReadSendSwitches(value, KindName(), param_enable_send);
    reader.Signed("ad_min", ad_min);
    reader.Signed("ad_max", ad_max);
    reader.Bool("enable_da", enable_da);
    reader.Unsigned("da_val", da_val);
    ReadMapGroups(value, "map_groups", KindName(), map_groups);
}

void AnalogProtocol::WriteOwnKeys(Json::Value& value) const {
    value["enable"] = enable;
    value["trigger_event"] = trigger_event;
    value["data_scale_min"] = data_scale_min;
    value["data_scale_max"] = data_scale_max;
    value["current_range_min"] = static_cast<double>(current_range_min);
    value["current_range_max"] = static_cast<double>(current_range_max);
    value["invalid"] = invalid;
    value["invalid_value"] = static_cast<double>(invalid_value);
    value["scheduled_enable"] = scheduled_enable;
    value["scheduled_type"] = scheduled_type;
    value["scheduled_time_value"] = scheduled_time_value;
    value["scheduled_encoder_value"] = scheduled_encoder_value;
    value["is_none"] = is_none;
    WriteSendSwitches(param_enable_send, value);
    value["ad_min"] = ad_min;
    value["ad_max"] = ad_max;
    value["enable_da"] = enable_da;
    value["da_val"] = da_val;
    WriteMapGroups(map_groups, "map_groups", value);
}

}  // namespace Quorvane::outpro
