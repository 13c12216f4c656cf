#pragma once

#include "Quorvane/command/Command.h"

#include <cstdint>
#include <map>
#include <string>

// Output-protocol settings: the request carries the settings to apply, the
// answer (a new command of the class) the resulting protocol settings as
// JSON text in "protocol_serialize_string". A written command is always an
// answer: no setting is written.
namespace Quorvane::command {

class ProtocolControlCmd : public DataCommand {
public:
    using DataCommand::DataCommand;
    bool ConvertToJsonValue(Json::Value& value) const override;

    bool enable = false;
    std::string protocol_serialize_string;
};

class ModbusControlCmd : public ProtocolControlCmd {
public:
    explicit ModbusControlCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool enable_cache = false;
    std::uint32_t server_port = 10051;
    bool little_endian = false;
};

class ProfinetControlCmd : public ProtocolControlCmd {
public:
    explicit ProfinetControlCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;
};

class EthernetIpControlCmd : public ProtocolControlCmd {
public:
    explicit EthernetIpControlCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::int32_t byte_order = 0;
    bool enable_copy = false;
    bool byte_order_flag = false;
};

// Output identifier -> sent or not; position -> format text.
using EnableSendMap = std::map<std::uint64_t, bool>;
using FormatStringMap = std::map<std::uint32_t, std::string>;

class AsciiControlCmd : public ProtocolControlCmd {
public:
    using ProtocolControlCmd::ProtocolControlCmd;

    EnableSendMap param_enable_send;
    std::string invalid_value_string;
    std::string termination_string;
    std::string delimiter_string;
    FormatStringMap format_string;
    std::uint32_t format = 0;
    bool enable_copy = false;

protected:
    // "format_string", the three texts and "param_enable_send".
    void ReadAsciiKeys(const Json::Value& value);
};

class EthernetAsciiControlCmd : public AsciiControlCmd {
public:
    explicit EthernetAsciiControlCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint32_t health_port = 0;
    std::uint32_t data_port = 0;
    std::uint32_t control_port = 0;
    std::uint32_t operate = 0;
};

class SerialPortAsciiControlCmd : public AsciiControlCmd {
public:
    explicit SerialPortAsciiControlCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint32_t rate = 0;
};

class DigitalControlCmd : public ProtocolControlCmd {
public:
    explicit DigitalControlCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool invert_output_signal = false;
    EnableSendMap param_enable_send;
    std::uint64_t scheduled_encoder_value = 0;
    std::uint64_t scheduled_time_value = 0;
    std::uint32_t scheduled_type = 0;
    bool scheduled_enable = false;
    std::uint32_t pulsed_width_max = 0;
    std::uint32_t pulsed_width_min = 0;
    std::uint32_t pulsed_width = 0;
    std::uint32_t signal = 0;
    std::uint32_t assert_on = 0;
    std::uint32_t trigger_event = 0;
    bool enable_copy = false;
    std::uint8_t channel = 0;
};

class AnalogControlCmd : public ProtocolControlCmd {
public:
    explicit AnalogControlCmd(const std::string& guid);
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint16_t da_val = 0;
    bool enable_da = false;
    std::int16_t ad_max = 0;
    std::int16_t ad_min = 0;
    EnableSendMap param_enable_send;
    bool is_none = false;
    std::uint32_t scheduled_encoder_value = 0;
    std::uint32_t scheduled_time_value = 0;
    std::uint32_t scheduled_type = 0;
    bool scheduled_enable = false;
    float invalid_value = 0.0f;
    bool invalid = false;
    float current_range_max = 0.0f;
    float current_range_min = 0.0f;
    std::int32_t data_scale_max = 0;
    std::int32_t data_scale_min = 0;
    std::uint32_t trigger_event = 0;
    bool enable_copy = false;
};

}  // namespace Quorvane::command
