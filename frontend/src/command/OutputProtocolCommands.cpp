/*
 * Builds the requests that set the sensor's outputs and turns the answers into model updates and
 * hub signals. For an answer, UpdateUI parses the text and TakeAnswer applies it; on success the
 * matching signal goes out and the sensor parameters are marked as changed. Modbus, Profinet,
 * EtherNet/IP and the two ASCII outputs pass the whole protocol text to the models, while digital
 * and analog first decode one output into their own record. ConvertFromJsonValue is a second way
 * in, which fills the command's fields and leaves models and signals alone.
 */
#include "command/OutputProtocolCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandModels.h"
#include "command/CommandSteps.h"
#include "command/ReplyReader.h"
#include "common/desktop/TextUtility.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <limits>
#include <utility>

namespace Quorvane::command {

namespace {

void WriteParamEnableSend(const ParamEnableSend& switches, Json::Value& value) {
    // An empty map leaves the key out altogether, so the receiver sees no list rather than an
    // empty one.
    if (switches.empty()) {
        return;
    }
    Json::Value& list = value["param_enable_send"] = Json::Value(Json::arrayValue);
    for (const auto& [id, send] : switches) {
        Json::Value entry(Json::objectValue);
        entry["id"] = static_cast<Json::UInt64>(id);
        entry["enable_send"] = send;
        list.append(entry);
    }
}

// A repeated id keeps its last value.
bool ReadParamEnableSend(ReplyReader& owner, const Json::Value& output, ParamEnableSend& switches) {
    // Cleared first, so an absent list succeeds with no switches. A bad element stops the loop
    // with the earlier ones already stored, which is why the callers read into a temporary and
    // drop it on failure.
    switches.clear();
    const Json::Value* list = FindMember(output, "param_enable_send");
    if (list == nullptr) {
        return true;
    }
    if (!list->isArray()) {
        owner.Fail("param_enable_send");
        return false;
    }
    for (const Json::Value& element : *list) {
        // Each element gets its own reader without a command name; a failure is passed to the
        // owner under a joined key, for example param_enable_send.enable_send, so the owner can
        // log it.
        ReplyReader reader(element, "");
        std::uint64_t id = 0;
        bool send = false;
        if (!reader.UInt64("id", id) || !reader.Bool("enable_send", send)) {
            owner.Fail("param_enable_send." + reader.FailedKey());
            return false;
        }
        switches[id] = send;
    }
    return true;
}

// A signed 16-bit value; an unsigned reading (up to 65535) keeps its bits.
bool ReadInt16(ReplyReader& reader, const Json::Value& output, const char* key, std::int16_t& out,
               bool unsignedForm) {
    // Read with 32 bits so the range can be checked before narrowing. An absent key leaves 0 here,
    // and out then becomes 0 instead of keeping its former value.
    std::int32_t wide = 0;
    if (!reader.OptInt32(key, wide)) {
        return false;
    }
    // The accepted range is 0 to 65535 in the unsigned form and -32768 to 32767 otherwise.
    const std::int32_t lowest = unsignedForm ? 0 : std::numeric_limits<std::int16_t>::min();
    const std::int32_t highest =
        unsignedForm ? std::numeric_limits<std::uint16_t>::max() : std::numeric_limits<std::int16_t>::max();
    if (FindMember(output, key) != nullptr && (wide < lowest || wide > highest)) {
        reader.Fail(key);
        return false;
    }
    // The low 16 bits are kept as they are: 65535 is stored as -1 and 40000 as -25536, while -5
    // passes through uint16_t as 65531 and comes out as -5 again.
    out = static_cast<std::int16_t>(static_cast<std::uint16_t>(wide));
    return true;
}

// The answer form of the single-output commands: "protocol_serialize_string"
// holding an object with "enable".
bool DecodeOutput(const std::string& commandName, const Json::Value& value, Json::Value& output) {
    if (!ParseTextMember(commandName, value, "protocol_serialize_string", output)) {
        return false;
    }
    // Only the presence of enable is tested here; its type is checked later by ReadOutput. An
    // object without it is rejected as a whole, so default values cannot be mistaken for an
    // answer.
    if (FindMember(output, "enable") == nullptr) {
        LogCommandProblem(commandName, "answer has no \"enable\"; nothing of it applied");
        return false;
    }
    return true;
}

void WriteAscii(const AsciiOutputSettings& settings, Json::Value& value) {
    // With no items the key format_string is not sent, whereas the three strings further down are
    // written even when empty.
    if (!settings.format_items.empty()) {
        Json::Value& items = value["format_string"] = Json::Value(Json::arrayValue);
        // The position itself is not sent, only the order: items at positions 1 and 4 take list
        // places 0 and 1 as the loop reaches them.
        for (const auto& [position, text] : settings.format_items) {
            (void)position;
            Json::Value item(Json::objectValue);
            item["string"] = text;
            items.append(item);
        }
    }
    value["delimiter_string"] = settings.delimiter;
    value["termination_string"] = settings.termination;
    value["invalid_value_string"] = settings.invalid_value;
    WriteParamEnableSend(settings.param_enable_send, value);
}

// Envelope, then "enable"; false when it is absent or of another type.
bool ReadEnvelopeAndEnable(VekCommand& command, const Json::Value& value, bool& enable, ReplyReader& reader) {
    // The qualified name calls the base version directly. A plain call would dispatch to the
    // derived override, which calls this function again, and would never end. The envelope is
    // checked first, so enable is not read from an answer that fails it.
    return command.VekCommand::ConvertFromJsonValue(value) && reader.Bool("enable", enable);
}

}  // namespace

OutputProtocolCommand::OutputProtocolCommand(std::string guid, std::int32_t group, std::string name,
                                             std::string description, UpdateSignal signal)
    : ResultReadingCommand(std::move(guid), group, std::move(name), std::move(description)),
      signal_(signal) {}

void OutputProtocolCommand::UpdateUI() {
    // Holding the pointer in a local keeps the reply text alive until parsing is done.
    const auto reply = GetReplyText();
    Json::Value root;
    // Both steps must succeed before listeners are told, because the pages redraw from the models
    // that TakeAnswer updates; on failure neither the signal nor the changed mark is made.
    if (ParseReply(reply.get(), root) && TakeAnswer(root)) {
        EmitUpdate();
        MarkSensorParamChanged();
    }
    FinishUI();
}

// The answer holds the protocols as JSON text inside JSON, so they are parsed a second time.
// Missing models or an update they refuse give false, and no signal follows.
bool OutputProtocolCommand::TakeAnswer(const Json::Value& result) {
    Json::Value protocols;
    if (!ParseTextMember(GetName(), result, "protocol_serialize_string", protocols, false)) {
        return false;
    }
    const auto models = CommandModels::Protocols();
    return models && models->UpdateFromJson(protocols);
}

void OutputProtocolCommand::EmitUpdate() const {
    // With no hub the signal is dropped quietly, and UpdateUI still marks the sensor parameters as
    // changed.
    auto* hub = Hub();
    if (hub == nullptr) {
        return;
    }
    switch (signal_) {
        case UpdateSignal::kModbus:
            emit hub->UpdateModbusOutputProtocol();
            break;
        case UpdateSignal::kProfinet:
            emit hub->UpdateEthernetProfinetOutputProtocol();
            break;
        case UpdateSignal::kEthernetIp:
            emit hub->UpdateEthernetEthernetIpOutputProtocol();
            break;
        case UpdateSignal::kSerialAscii:
            emit hub->UpdateSerialAsciiOutputProtocol();
            break;
        case UpdateSignal::kEthernetAscii:
            emit hub->UpdateEthernetAsciiOutputProtocol();
            break;
        case UpdateSignal::kDigital:
            // The cast is unchecked and valid because DigitalControlCmd alone passes kDigital to
            // the constructor; another class using that value would be read as the wrong type. The
            // channel is the one ReadOutput took from the answer.
            emit hub->UpdateDigitalOutputProtocol(
                static_cast<const DigitalControlCmd*>(this)->GetOutput().channel);
            break;
        case UpdateSignal::kAnalog:
            emit hub->UpdateAnalogOutputProtocol();
            break;
    }
}

// Reads the answer in stages: envelope, nested text, then ReadOutput into the command's own
// record. UpdateProtocolModel has to come after that, since the digital version takes the channel
// from the record. Unlike the base version, this one succeeds without models, so the update signal
// is still sent.
bool SingleOutputCommand::TakeAnswer(const Json::Value& result) {
    Json::Value output;
    if (!VekCommand::ConvertFromJsonValue(result) || !DecodeOutput(GetName(), result, output) ||
        !ReadOutput(output)) {
        return false;
    }
    // The output pages redraw from the protocol objects: they take what the sensor holds.
    if (CommandModels::Protocols()) {
        UpdateProtocolModel(output);
    }
    return true;
}

DigitalControlCmd::DigitalControlCmd(const std::string& guid)
    : SingleOutputCommand(guid, 47, "DigitalControlCmd", "DigitalControlCmd!", UpdateSignal::kDigital) {}

void DigitalControlCmd::WriteRequestKeys(Json::Value& value) const {
    value["channel"] = output_.channel;
    value["enable"] = output_.enable;
    value["trigger_event"] = output_.trigger_event;
    value["assert_on"] = output_.assert_on;
    value["signal"] = output_.signal;
    value["pulsed_width"] = output_.pulsed_width;
    value["pulsed_width_min"] = output_.pulsed_width_min;
    value["pulsed_width_max"] = output_.pulsed_width_max;
    value["scheduled_enable"] = output_.scheduled_enable;
    value["scheduled_type"] = output_.scheduled_type;
    value["scheduled_time_value"] = static_cast<Json::UInt64>(output_.scheduled_time_value);
    value["scheduled_encoder_value"] = static_cast<Json::UInt64>(output_.scheduled_encoder_value);
    value["invert_output_signal"] = output_.invert_output_signal;
    WriteParamEnableSend(output_.param_enable_send, value);
}

// Takes the same stages as TakeAnswer but stops at the command's own record, leaving the models
// untouched.
bool DigitalControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    Json::Value output;
    return VekCommand::ConvertFromJsonValue(value) && DecodeOutput(GetName(), value, output) &&
           ReadOutput(output);
}

bool DigitalControlCmd::ReadOutput(const Json::Value& output) {
    ReplyReader reader(output, GetName());
    // A fresh record: keys absent from the answer get the defaults of Output and not the values
    // held in output_, and a failed read leaves output_ as it was.
    Output read;
    // Read with 32 bits because a direct 8-bit read could not show an overflow; 257 would turn
    // into channel 1.
    std::uint32_t channel = 0;
    const bool ok = reader.OptBool("enable", read.enable) && reader.OptUInt32("channel", channel) &&
                    reader.OptUInt32("trigger_event", read.trigger_event) &&
                    reader.OptUInt32("assert_on", read.assert_on) &&
                    reader.OptUInt32("signal", read.signal) &&
                    reader.OptUInt32("pulsed_width", read.pulsed_width) &&
                    reader.OptUInt32("pulsed_width_min", read.pulsed_width_min) &&
                    reader.OptUInt32("pulsed_width_max", read.pulsed_width_max) &&
                    reader.OptUInt32("scheduled_type", read.scheduled_type) &&
                    reader.OptBool("scheduled_enable", read.scheduled_enable) &&
                    reader.OptUInt64("scheduled_time_value", read.scheduled_time_value) &&
                    reader.OptUInt64("scheduled_encoder_value", read.scheduled_encoder_value) &&
                    reader.OptBool("invert_output_signal", read.invert_output_signal) &&
                    ReadParamEnableSend(reader, output, read.param_enable_send);
    // A channel beyond 8 bits would name another output.
    if (ok && channel > std::numeric_limits<std::uint8_t>::max()) {
        reader.Fail("channel");
    }
    // ok was computed before the channel check, so the reader has to be asked again to notice that
    // failure.
    if (!ok || !reader.Ok()) {
        reader.LogProblem();
        return false;
    }
    read.channel = static_cast<std::uint8_t>(channel);
    output_ = std::move(read);
    return true;
}

// Needs existing protocol models; TakeAnswer tests for them before it calls this, and after
// ReadOutput has set output_.channel.
bool DigitalControlCmd::UpdateProtocolModel(const Json::Value& output) {
    return CommandModels::Protocols()->UpdateDigitalOutput(output_.channel, output);
}

AnalogControlCmd::AnalogControlCmd(const std::string& guid)
    : SingleOutputCommand(guid, 48, "AnalogControlCmd", "AnalogControlCmd!", UpdateSignal::kAnalog) {}

void AnalogControlCmd::WriteRequestKeys(Json::Value& value) const {
    value["enable"] = output_.enable;
    value["trigger_event"] = output_.trigger_event;
    value["data_scale_min"] = output_.data_scale_min;
    value["data_scale_max"] = output_.data_scale_max;
    // Widening float to double is exact, so the float's own rounding shows in the number: 0.1f
    // goes out as about 0.10000000149.
    value["current_range_min"] = static_cast<double>(output_.current_range_min);
    value["current_range_max"] = static_cast<double>(output_.current_range_max);
    value["invalid"] = output_.invalid;
    value["invalid_value"] = static_cast<double>(output_.invalid_value);
    value["scheduled_enable"] = output_.scheduled_enable;
    value["scheduled_type"] = output_.scheduled_type;
    value["scheduled_time_value"] = static_cast<Json::UInt64>(output_.scheduled_time_value);
    value["scheduled_encoder_value"] = static_cast<Json::UInt64>(output_.scheduled_encoder_value);
    value["is_none"] = output_.is_none;
    WriteParamEnableSend(output_.param_enable_send, value);
    value["ad_min"] = output_.ad_min;
    value["ad_max"] = output_.ad_max;
    value["enable_da"] = output_.enable_da;
    value["da_val"] = output_.da_val;
}

bool AnalogControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    Json::Value output;
    return VekCommand::ConvertFromJsonValue(value) && DecodeOutput(GetName(), value, output) &&
           ReadOutput(output);
}

bool AnalogControlCmd::ReadOutput(const Json::Value& output) {
    ReplyReader reader(output, GetName());
    Output read;
    // da_val is read in the unsigned form, so 65535 is accepted and kept as -1, while ad_min and
    // ad_max take signed values and reject anything above 32767. An absent key of these three
    // gives 0, whatever the default of Output is.
    const bool ok =
        reader.OptBool("enable", read.enable) && reader.OptUInt32("trigger_event", read.trigger_event) &&
        reader.OptInt32("data_scale_min", read.data_scale_min) &&
        reader.OptInt32("data_scale_max", read.data_scale_max) &&
        reader.OptFloat("current_range_min", read.current_range_min) &&
        reader.OptFloat("current_range_max", read.current_range_max) &&
        reader.OptBool("invalid", read.invalid) && reader.OptFloat("invalid_value", read.invalid_value) &&
        reader.OptBool("scheduled_enable", read.scheduled_enable) &&
        reader.OptUInt32("scheduled_type", read.scheduled_type) &&
        reader.OptUInt64("scheduled_time_value", read.scheduled_time_value) &&
        reader.OptUInt64("scheduled_encoder_value", read.scheduled_encoder_value) &&
        reader.OptBool("is_none", read.is_none) &&
        ReadParamEnableSend(reader, output, read.param_enable_send) &&
        ReadInt16(reader, output, "ad_min", read.ad_min, false) &&
        ReadInt16(reader, output, "ad_max", read.ad_max, false) &&
        reader.OptBool("enable_da", read.enable_da) && ReadInt16(reader, output, "da_val", read.da_val, true);
    if (!ok) {
        reader.LogProblem();
        return false;
    }
    output_ = std::move(read);
    return true;
}

bool AnalogControlCmd::UpdateProtocolModel(const Json::Value& output) {
    return CommandModels::Protocols()->UpdateAnalogOutput(output);
}

ModbusControlCmd::ModbusControlCmd(const std::string& guid)
    : OutputProtocolCommand(guid, 34, "ModbusControlCmd", "ModbusControlCmd!", UpdateSignal::kModbus) {}

void ModbusControlCmd::SetSettings(bool enable, bool littleEndian, std::uint32_t serverPort,
                                   bool enableCache) {
    enable_ = enable;
    little_endian_ = littleEndian;
    server_port_ = serverPort;
    enable_cache_ = enableCache;
}

void ModbusControlCmd::WriteRequestKeys(Json::Value& value) const {
    value["enable"] = enable_;
    value["little_endian"] = little_endian_;
    value["server_port"] = server_port_;
    value["enable_cache"] = enable_cache_;
}

bool ModbusControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    ReplyReader reader(value, GetName());
    // Beside "enable", a setting that is absent keeps its value.
    bool enable = enable_;
    bool littleEndian = little_endian_;
    std::uint32_t port = server_port_;
    bool cache = enable_cache_;
    // Works on local copies until all four keys are read: an answer with a valid enable and an
    // unreadable server_port changes nothing in the command's settings.
    if (!ReadEnvelopeAndEnable(*this, value, enable, reader) ||
        !reader.OptBool("little_endian", littleEndian) || !reader.OptUInt32("server_port", port) ||
        !reader.OptBool("enable_cache", cache)) {
        return false;
    }
    SetSettings(enable, littleEndian, port, cache);
    return true;
}

ProfinetControlCmd::ProfinetControlCmd(const std::string& guid)
    : OutputProtocolCommand(guid, 35, "ProfinetControlCmd", "ProfinetControlCmd!", UpdateSignal::kProfinet) {}

void ProfinetControlCmd::WriteRequestKeys(Json::Value& value) const {
    value["enable"] = enable_;
}

bool ProfinetControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    ReplyReader reader(value, GetName());
    // Reads straight into the member, as there is no second key that could fail afterwards.
    return ReadEnvelopeAndEnable(*this, value, enable_, reader);
}

EthernetIpControlCmd::EthernetIpControlCmd(const std::string& guid)
    : OutputProtocolCommand(guid, 36, "EthernetIpControlCmd", "EthernetIpControlCmd",
                            UpdateSignal::kEthernetIp) {}

void EthernetIpControlCmd::SetSettings(bool enable, std::uint64_t byteOrder) {
    enable_ = enable;
    byte_order_ = byteOrder;
}

void EthernetIpControlCmd::WriteRequestKeys(Json::Value& value) const {
    value["enable"] = enable_;
    value["byte_order"] = static_cast<Json::UInt64>(byte_order_);
}

bool EthernetIpControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    ReplyReader reader(value, GetName());
    bool enable = false;
    std::int32_t byteOrder = 0;
    if (!ReadEnvelopeAndEnable(*this, value, enable, reader) || !reader.OptInt32("byte_order", byteOrder)) {
        return false;
    }
    enable_ = enable;
    // An absent byte order keeps its value.
    if (reader.Has("byte_order")) {
        // Going through int64_t makes the sign extension explicit: -2 becomes
        // 18446744073709551614, and 1 stays 1.
        byte_order_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(byteOrder));
    }
    return true;
}

SerialPortAsciiControlCmd::SerialPortAsciiControlCmd(const std::string& guid)
    : OutputProtocolCommand(guid, 43, "SerialPortAsciiControlCmd", "SerialPortAsciiControlCmd!",
                            UpdateSignal::kSerialAscii) {}

void SerialPortAsciiControlCmd::SetSettings(const AsciiOutputSettings& settings, std::uint32_t rate) {
    settings_ = settings;
    rate_ = rate;
}

void SerialPortAsciiControlCmd::WriteRequestKeys(Json::Value& value) const {
    value["enable"] = settings_.enable;
    value["rate"] = rate_;
    value["format"] = settings_.format;
    WriteAscii(settings_, value);
}

bool SerialPortAsciiControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    ReplyReader reader(value, GetName());
    // Takes enable alone from the answer; rate, format and the strings keep what SetSettings gave
    // them.
    return ReadEnvelopeAndEnable(*this, value, settings_.enable, reader);
}

EthernetAsciiControlCmd::EthernetAsciiControlCmd(const std::string& guid)
    : OutputProtocolCommand(guid, 44, "EtherneteAsciiControlCmd ", "EtherneteAsciiControlCmd !",
                            UpdateSignal::kEthernetAscii) {}

void EthernetAsciiControlCmd::SetSettings(const AsciiOutputSettings& settings, std::uint32_t operate,
                                          std::uint32_t controlPort, std::uint32_t dataPort,
                                          std::uint32_t healthPort) {
    settings_ = settings;
    operate_ = operate;
    control_port_ = controlPort;
    data_port_ = dataPort;
    health_port_ = healthPort;
}

void EthernetAsciiControlCmd::WriteRequestKeys(Json::Value& value) const {
    value["enable"] = settings_.enable;
    value["operate"] = operate_;
    value["format"] = settings_.format;
    WriteAscii(settings_, value);
    value["control_port"] = control_port_;
    value["data_port"] = data_port_;
    value["health_port"] = health_port_;
}

bool EthernetAsciiControlCmd::ConvertFromJsonValue(const Json::Value& value) {
    ReplyReader reader(value, GetName());
    return ReadEnvelopeAndEnable(*this, value, settings_.enable, reader);
}

// Ties each guid to a creator that passes the same guid to the constructor, so a created command
// carries the guid it was looked up by. A command class added to this file needs its own entry
// here before the factory can make it by guid.
void RegisterOutputProtocolCommands(CommandFactory& factory) {
    factory.RegisterCmd(ModbusControlCmd::kGuid,
                        CommandFactory::MakeCreator<ModbusControlCmd>(ModbusControlCmd::kGuid));
    factory.RegisterCmd(ProfinetControlCmd::kGuid,
                        CommandFactory::MakeCreator<ProfinetControlCmd>(ProfinetControlCmd::kGuid));
    factory.RegisterCmd(EthernetIpControlCmd::kGuid,
                        CommandFactory::MakeCreator<EthernetIpControlCmd>(EthernetIpControlCmd::kGuid));
    factory.RegisterCmd(
        SerialPortAsciiControlCmd::kGuid,
        CommandFactory::MakeCreator<SerialPortAsciiControlCmd>(SerialPortAsciiControlCmd::kGuid));
    factory.RegisterCmd(EthernetAsciiControlCmd::kGuid,
                        CommandFactory::MakeCreator<EthernetAsciiControlCmd>(EthernetAsciiControlCmd::kGuid));
    factory.RegisterCmd(DigitalControlCmd::kGuid,
                        CommandFactory::MakeCreator<DigitalControlCmd>(DigitalControlCmd::kGuid));
    factory.RegisterCmd(AnalogControlCmd::kGuid,
                        CommandFactory::MakeCreator<AnalogControlCmd>(AnalogControlCmd::kGuid));
}

}  // namespace Quorvane::command
