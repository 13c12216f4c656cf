#pragma once

// Output-protocol control commands: the output panels send one per change
// (Modbus TCP, PROFINET, EtherNet/IP, serial and Ethernet ASCII, a digital
// or the analog output); the sensor answers with the protocol as it now
// stands, which the GUI step copies into the frontend's protocol models.

#include "command/ResultReadingCommand.h"

#include <cstdint>
#include <map>
#include <string>

namespace Quorvane::command {

class CommandFactory;

// Output parameter id -> whether the output sends it.
using ParamEnableSend = std::map<std::uint64_t, bool>;

class OutputProtocolCommand : public ResultReadingCommand {
public:
    void UpdateUI() override;

protected:
    enum class UpdateSignal {
        kModbus,
        kProfinet,
        kEthernetIp,
        kSerialAscii,
        kEthernetAscii,
        kDigital,
        kAnalog
    };
    OutputProtocolCommand(std::string guid, std::int32_t group, std::string name, std::string description,
                          UpdateSignal signal);
    void EmitUpdate() const;
    // The decoded "protocol_serialize_string" of a result handed to the protocol models.
    virtual bool TakeAnswer(const Json::Value& result);

    UpdateSignal signal_;
};

// The single-output answer form: "protocol_serialize_string" holds the
// output's object, which the command reads back into its own members.
class SingleOutputCommand : public OutputProtocolCommand {
protected:
    using OutputProtocolCommand::OutputProtocolCommand;
    bool TakeAnswer(const Json::Value& result) override;
    // Reads the decoded object into the members; false changes nothing.
    virtual bool ReadOutput(const Json::Value& output) = 0;
    virtual bool UpdateProtocolModel(const Json::Value& output) = 0;
};

class DigitalControlCmd : public SingleOutputCommand {
public:
    static constexpr const char* kGuid = "C1876429-CE69-43AC-A365-B34EDD852B19";
    explicit DigitalControlCmd(const std::string& guid = kGuid);
    struct Output {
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
    };
    void SetOutput(const Output& output) { output_ = output; }
    const Output& GetOutput() const { return output_; }
    // The sensor's answer form; true only when it was found and read.
    bool ConvertFromJsonValue(const Json::Value& value) override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadOutput(const Json::Value& output) override;
    bool UpdateProtocolModel(const Json::Value& output) override;

private:
    Output output_;
};

class AnalogControlCmd : public SingleOutputCommand {
public:
    static constexpr const char* kGuid = "C4B72140-7F4C-428E-81AE-58C480591B97";
    explicit AnalogControlCmd(const std::string& guid = kGuid);
    struct Output {
        bool enable = false;
        std::uint32_t trigger_event = 0;
        std::int32_t data_scale_min = 0;
        std::int32_t data_scale_max = 0;
        float current_range_min = 0;
        float current_range_max = 0;
        bool invalid = false;
        float invalid_value = 0;
        bool scheduled_enable = false;
        std::uint32_t scheduled_type = 0;
        std::uint64_t scheduled_time_value = 0;
        std::uint64_t scheduled_encoder_value = 0;
        bool is_none = false;
        ParamEnableSend param_enable_send;
        std::int16_t ad_min = 0;
        std::int16_t ad_max = 0;
        bool enable_da = false;
        std::int16_t da_val = 0;
    };
    void SetOutput(const Output& output) { output_ = output; }
    const Output& GetOutput() const { return output_; }
    bool ConvertFromJsonValue(const Json::Value& value) override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadOutput(const Json::Value& output) override;
    bool UpdateProtocolModel(const Json::Value& output) override;

private:
    Output output_;
};

class ModbusControlCmd : public OutputProtocolCommand {
public:
    static constexpr const char* kGuid = "7AF991F9-B004-4104-AA5A-5130E3E431ED";
    explicit ModbusControlCmd(const std::string& guid = kGuid);
    void SetSettings(bool enable, bool littleEndian, std::uint32_t serverPort, bool enableCache);
    bool ConvertFromJsonValue(const Json::Value& value) override;
    std::uint32_t GetServerPort() const { return server_port_; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    bool enable_ = false;
    bool little_endian_ = false;
    std::uint32_t server_port_ = 10051;
    bool enable_cache_ = false;
};

class ProfinetControlCmd : public OutputProtocolCommand {
public:
    static constexpr const char* kGuid = "3EB21C58-18BD-471C-861E-334B08286850";
    explicit ProfinetControlCmd(const std::string& guid = kGuid);
    void SetEnable(bool enable) { enable_ = enable; }
    bool ConvertFromJsonValue(const Json::Value& value) override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    bool enable_ = false;
};

class EthernetIpControlCmd : public OutputProtocolCommand {
public:
    static constexpr const char* kGuid = "FFBFBF12-E5A8-4224-B9C6-61339B73BF7C";
    explicit EthernetIpControlCmd(const std::string& guid = kGuid);
    void SetSettings(bool enable, std::uint64_t byteOrder);
    // "byte_order" is a signed 32-bit number widened with its sign.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    std::uint64_t GetByteOrder() const { return byte_order_; }
    bool GetEnable() const { return enable_; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    bool enable_ = false;
    std::uint64_t byte_order_ = 0;
};

// The two ASCII outputs' shared members.
struct AsciiOutputSettings {
    bool enable = false;
    std::uint32_t format = 0;
    // Position -> format item; written in ascending position.
    std::map<std::uint64_t, std::string> format_items;
    std::string delimiter;
    std::string termination;
    std::string invalid_value;
    ParamEnableSend param_enable_send;
};

class SerialPortAsciiControlCmd : public OutputProtocolCommand {
public:
    static constexpr const char* kGuid = "21E553B5-4A50-4170-8092-A195E9A43D79";
    explicit SerialPortAsciiControlCmd(const std::string& guid = kGuid);
    void SetSettings(const AsciiOutputSettings& settings, std::uint32_t rate);
    bool ConvertFromJsonValue(const Json::Value& value) override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    AsciiOutputSettings settings_;
    std::uint32_t rate_ = 0;
};

class EthernetAsciiControlCmd : public OutputProtocolCommand {
public:
    static constexpr const char* kGuid = "4E5CA6EA-0592-481C-8B74-B2CBED96BC9C";
    explicit EthernetAsciiControlCmd(const std::string& guid = kGuid);
    void SetSettings(const AsciiOutputSettings& settings, std::uint32_t operate, std::uint32_t controlPort,
                     std::uint32_t dataPort, std::uint32_t healthPort);
    bool ConvertFromJsonValue(const Json::Value& value) override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    AsciiOutputSettings settings_;
    std::uint32_t operate_ = 0;
    std::uint32_t control_port_ = 0;
    std::uint32_t data_port_ = 0;
    std::uint32_t health_port_ = 0;
};

void RegisterOutputProtocolCommands(CommandFactory& factory);

}  // namespace Quorvane::command
