#include "Quorvane/command/ProtocolCmds.h"

#include "Quorvane/command/CommandJsonReader.h"

#include <json/value.h>

namespace Quorvane::command {
namespace {

using reader::ReadIfCarried;

// Repeated identifiers keep the last element's flag.
void ReadEnableSend(const Json::Value& value, EnableSendMap& map) {
    if (!reader::Carries(value, "param_enable_send")) {
        return;
    }
    for (const auto& element : reader::Array(value, "param_enable_send")) {
        std::uint64_t id = 0;
        bool enableSend = false;
        ReadIfCarried(element, "id", id);
        ReadIfCarried(element, "enable_send", enableSend);
        map[id] = enableSend;
    }
}

bool ReadEnvelopeAndRequired(Command& command, const Json::Value& value,
                             std::initializer_list<const char*> required) {
    return command.Command::ConvertFromJsonValue(value) && reader::CarriesAll(value, required);
}

}  // namespace

bool ProtocolControlCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "protocol_serialize_string", protocol_serialize_string);
}

ModbusControlCmd::ModbusControlCmd(const std::string& guid)
    : ProtocolControlCmd(guid, "ModbusControlCmd", "ModbusControlCmd!", 34) {}

bool ModbusControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!ReadEnvelopeAndRequired(*this, value, {"enable", "little_endian", "enable_cache", "server_port"})) {
        return false;
    }
    reader::Read(value["enable"], "enable", enable);
    reader::Read(value["little_endian"], "little_endian", little_endian);
    reader::Read(value["server_port"], "server_port", server_port);
    reader::Read(value["enable_cache"], "enable_cache", enable_cache);
    return true;
}

ProfinetControlCmd::ProfinetControlCmd(const std::string& guid)
    : ProtocolControlCmd(guid, "ProfinetControlCmd", "ProfinetControlCmd!", 35) {}

bool ProfinetControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!ReadEnvelopeAndRequired(*this, value, {"enable"})) {
        return false;
    }
    reader::Read(value["enable"], "enable", enable);
    return true;
}

// Carries the PROFINET command's name: receivers tell the two apart by GUID
// and group.
EthernetIpControlCmd::EthernetIpControlCmd(const std::string& guid)
    : ProtocolControlCmd(guid, "ProfinetControlCmd", "ProfinetControlCmd!", 36) {}

bool EthernetIpControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!ReadEnvelopeAndRequired(*this, value, {"enable", "byte_order"})) {
        return false;
    }
    reader::Read(value["enable"], "enable", enable);
    enable_copy = enable;
    reader::Read(value["byte_order"], "byte_order", byte_order);
    byte_order_flag = byte_order != 0;
    return true;
}

void AsciiControlCmd::ReadAsciiKeys(const Json::Value& value) {
    ReadIfCarried(value, "format", format);
    if (reader::Carries(value, "format_string")) {
        std::uint32_t position = 0;
        for (const auto& element : reader::Array(value, "format_string")) {
            std::string text;
            ReadIfCarried(element, "string", text);
            format_string[position++] = text;
        }
    }
    ReadIfCarried(value, "delimiter_string", delimiter_string);
    ReadIfCarried(value, "termination_string", termination_string);
    ReadIfCarried(value, "invalid_value_string", invalid_value_string);
    ReadEnableSend(value, param_enable_send);
}

EthernetAsciiControlCmd::EthernetAsciiControlCmd(const std::string& guid)
    : AsciiControlCmd(guid, "EthernetAsciiControlCmd", "EthernetAsciiControlCmd!", 44) {}

bool EthernetAsciiControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    // The output texts are required here: a server that frames its output
    // with texts it was never given would send garbled lines.
    if (!ReadEnvelopeAndRequired(
            *this, value, {"enable", "delimiter_string", "termination_string", "invalid_value_string"})) {
        return false;
    }
    reader::Read(value["enable"], "enable", enable);
    enable_copy = enable;
    ReadIfCarried(value, "operate", operate);
    ReadAsciiKeys(value);
    ReadIfCarried(value, "control_port", control_port);
    ReadIfCarried(value, "data_port", data_port);
    ReadIfCarried(value, "health_port", health_port);
    return true;
}

SerialPortAsciiControlCmd::SerialPortAsciiControlCmd(const std::string& guid)
    : AsciiControlCmd(guid, "SerialPortAsciiControlCmd", "SerialPortAsciiControlCmd!", 43) {}

bool SerialPortAsciiControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!ReadEnvelopeAndRequired(*this, value, {"enable"})) {
        return false;
    }
    reader::Read(value["enable"], "enable", enable);
    enable_copy = enable;
    ReadIfCarried(value, "rate", rate);
    ReadAsciiKeys(value);
    return true;
}

DigitalControlCmd::DigitalControlCmd(const std::string& guid)
    : ProtocolControlCmd(guid, "DigitalControlCmd", "DigitalControlCmd!", 47) {}

bool DigitalControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!ReadEnvelopeAndRequired(*this, value, {"enable"})) {
        return false;
    }
    reader::Read(value["enable"], "enable", enable);
    enable_copy = enable;
    reader::ReadLowBitsIfCarried(value, "channel", channel);
    ReadIfCarried(value, "trigger_event", trigger_event);
    ReadIfCarried(value, "assert_on", assert_on);
    ReadIfCarried(value, "signal", signal);
    ReadIfCarried(value, "pulsed_width", pulsed_width);
    ReadIfCarried(value, "pulsed_width_min", pulsed_width_min);
    ReadIfCarried(value, "pulsed_width_max", pulsed_width_max);
    ReadIfCarried(value, "scheduled_enable", scheduled_enable);
    ReadIfCarried(value, "scheduled_type", scheduled_type);
    ReadIfCarried(value, "scheduled_time_value", scheduled_time_value);
    ReadIfCarried(value, "scheduled_encoder_value", scheduled_encoder_value);
    ReadIfCarried(value, "invert_output_signal", invert_output_signal);
    param_enable_send.clear();
    ReadEnableSend(value, param_enable_send);
    return true;
}

AnalogControlCmd::AnalogControlCmd(const std::string& guid)
    : ProtocolControlCmd(guid, "AnalogControlCmd", "AnalogControlCmd!", 48) {}

bool AnalogControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!ReadEnvelopeAndRequired(*this, value, {"enable"})) {
        return false;
    }
    reader::Read(value["enable"], "enable", enable);
    enable_copy = enable;
    ReadIfCarried(value, "trigger_event", trigger_event);
    ReadIfCarried(value, "data_scale_min", data_scale_min);
    ReadIfCarried(value, "data_scale_max", data_scale_max);
    ReadIfCarried(value, "current_range_min", current_range_min);
    ReadIfCarried(value, "current_range_max", current_range_max);
    ReadIfCarried(value, "invalid", invalid);
    ReadIfCarried(value, "invalid_value", invalid_value);
    ReadIfCarried(value, "scheduled_enable", scheduled_enable);
    ReadIfCarried(value, "scheduled_type", scheduled_type);
    ReadIfCarried(value, "scheduled_time_value", scheduled_time_value);
    ReadIfCarried(value, "scheduled_encoder_value", scheduled_encoder_value);
    ReadIfCarried(value, "is_none", is_none);
    param_enable_send.clear();
    ReadEnableSend(value, param_enable_send);
    reader::ReadLowBitsIfCarried(value, "ad_min", ad_min);
    reader::ReadLowBitsIfCarried(value, "ad_max", ad_max);
    ReadIfCarried(value, "enable_da", enable_da);
    reader::ReadLowBitsIfCarried(value, "da_val", da_val);
    return true;
}

}  // namespace Quorvane::command
