// Output-protocol control commands: request forms, the protocol-list answer
// and the single-output answers read back into the command and the models.

#include "command/OutputProtocolCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandTestSupport.h"
#include "command/RecordingCommandModels.h"
#include "common/desktop/TextUtility.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using Events = std::vector<std::string>;

std::string Answer(const Json::Value& decoded) {
    Json::Value reply(Json::objectValue);
    reply["run_time_guid"] = "r";
    reply["protocol_serialize_string"] = utility::JsonToStdString(decoded);
    return utility::JsonToStdString(reply);
}

class OutputProtocolSteps : public ::testing::Test {
protected:
    testing::CommandFamilyScope scope_;
};

TEST_F(OutputProtocolSteps, RequestsWriteDefaultsAndSwitchesInIdOrder) {
    testing::ModuleScope modules;
    modules.Start<CommandFactory>();
    const auto modbus = CommandFactory::Instance().CreateCommandByGuid(ModbusControlCmd::kGuid);
    ASSERT_NE(modbus, nullptr);
    Json::Value modbusValue(Json::objectValue);
    ASSERT_TRUE(modbus->ConvertToJsonValue(modbusValue));
    EXPECT_EQ(modbusValue["server_port"], 10051u);

    DigitalControlCmd digital;
    Json::Value empty(Json::objectValue);
    ASSERT_TRUE(digital.ConvertToJsonValue(empty));
    EXPECT_FALSE(empty.isMember("param_enable_send"));

    DigitalControlCmd::Output output;
    output.channel = 3;
    output.scheduled_time_value = 5000000000ULL;
    output.param_enable_send = {{9, true}, {2, false}};
    digital.SetOutput(output);
    Json::Value filled(Json::objectValue);
    ASSERT_TRUE(digital.ConvertToJsonValue(filled));
    EXPECT_EQ(filled["channel"], 3);
    EXPECT_EQ(filled["scheduled_time_value"].asUInt64(), 5000000000ULL);
    ASSERT_EQ(filled["param_enable_send"].size(), 2u);
    EXPECT_EQ(filled["param_enable_send"][0]["id"].asUInt64(), 2u);
    EXPECT_EQ(filled["param_enable_send"][1]["enable_send"], true);

    SerialPortAsciiControlCmd serial;
    AsciiOutputSettings ascii;
    ascii.format_items = {{5, "b"}, {1, "a"}};
    serial.SetSettings(ascii, 115200);
    Json::Value serialValue(Json::objectValue);
    ASSERT_TRUE(serial.ConvertToJsonValue(serialValue));
    ASSERT_EQ(serialValue["format_string"].size(), 2u);
    EXPECT_EQ(serialValue["format_string"][0]["string"], "a");
    EXPECT_EQ(serialValue["rate"], 115200u);
    EXPECT_FALSE(serialValue.isMember("param_enable_send"));
}

TEST_F(OutputProtocolSteps, EthernetIpReadsByteOrderWithItsSign) {
    EthernetIpControlCmd command;
    Json::Value request(Json::objectValue);
    request["guid"] = EthernetIpControlCmd::kGuid;
    request["enable"] = true;
    request["byte_order"] = -1;
    ASSERT_TRUE(command.ConvertFromJsonValue(request));
    EXPECT_EQ(command.GetByteOrder(), 18446744073709551615ULL);
    Json::Value written(Json::objectValue);
    ASSERT_TRUE(command.ConvertToJsonValue(written));
    EXPECT_EQ(written["byte_order"].asUInt64(), 18446744073709551615ULL);

    Json::Value withoutEnable(Json::objectValue);
    withoutEnable["byte_order"] = 1;
    EthernetIpControlCmd other;
    EXPECT_FALSE(other.ConvertFromJsonValue(withoutEnable));
    EXPECT_EQ(other.GetByteOrder(), 0u);
}

TEST_F(OutputProtocolSteps, RequestFormsNeedEnableAndKeepAbsentSettings) {
    Json::Value onlyEnable(Json::objectValue);
    onlyEnable["guid"] = ModbusControlCmd::kGuid;
    onlyEnable["enable"] = true;
    ModbusControlCmd modbus;
    ASSERT_TRUE(modbus.ConvertFromJsonValue(onlyEnable));
    EXPECT_EQ(modbus.GetServerPort(), 10051u);

    Json::Value full = onlyEnable;
    full["little_endian"] = true;
    full["server_port"] = 502;
    full["enable_cache"] = true;
    ASSERT_TRUE(modbus.ConvertFromJsonValue(full));
    EXPECT_EQ(modbus.GetServerPort(), 502u);
    Json::Value written(Json::objectValue);
    ASSERT_TRUE(modbus.ConvertToJsonValue(written));
    EXPECT_EQ(written["little_endian"], true);
    EXPECT_EQ(written["enable_cache"], true);

    Json::Value withoutEnable = full;
    withoutEnable.removeMember("enable");
    withoutEnable["server_port"] = 600;
    EXPECT_FALSE(modbus.ConvertFromJsonValue(withoutEnable));
    EXPECT_EQ(modbus.GetServerPort(), 502u);

    EthernetIpControlCmd ethernetIp;
    ethernetIp.SetSettings(false, 3);
    Json::Value noOrder(Json::objectValue);
    noOrder["guid"] = EthernetIpControlCmd::kGuid;
    noOrder["enable"] = true;
    ASSERT_TRUE(ethernetIp.ConvertFromJsonValue(noOrder));
    EXPECT_TRUE(ethernetIp.GetEnable());
    EXPECT_EQ(ethernetIp.GetByteOrder(), 3u);
}

TEST_F(OutputProtocolSteps, ProtocolListAnswersUpdateTheModelsAndAnnounceIt) {
    struct ListCase {
        const char* name;
        std::function<std::shared_ptr<VekCommand>()> make;
        const char* signal;
    };
    const std::vector<ListCase> cases{
        {"Modbus", [] { return std::make_shared<ModbusControlCmd>(); }, "UpdateModbusOutputProtocol"},
        {"Profinet", [] { return std::make_shared<ProfinetControlCmd>(); },
         "UpdateEthernetProfinetOutputProtocol"},
        {"EtherNet/IP", [] { return std::make_shared<EthernetIpControlCmd>(); },
         "UpdateEthernetEthernetIpOutputProtocol"},
        {"serial", [] { return std::make_shared<SerialPortAsciiControlCmd>(); },
         "UpdateSerialAsciiOutputProtocol"},
        {"Ethernet ASCII", [] { return std::make_shared<EthernetAsciiControlCmd>(); },
         "UpdateEthernetAsciiOutputProtocol"},
    };
    for (const ListCase& row : cases) {
        SCOPED_TRACE(row.name);
        scope_.models.trace->Clear();
        scope_.models.saved = true;
        // "[]" is a protocol list: taken.
        const auto command = row.make();
        testing::AnswerCommand(*command, Answer(Json::Value(Json::arrayValue)));
        EXPECT_EQ(scope_.Events(), (Events{"protocol list", row.signal, "unsaved", "SensorParamChanged"}));

        // No text, a text of another type, no JSON, or a list the models refuse: nothing.
        for (const std::string& reply :
             {std::string("{}"), std::string("{\"protocol_serialize_string\": []}"),
              std::string("{\"protocol_serialize_string\": \"[\"}"),
              Answer(Json::Value(Json::objectValue))}) {
            scope_.models.trace->Clear();
            scope_.models.saved = true;
            const auto again = row.make();
            testing::AnswerCommand(*again, reply);
            for (const std::string& event : scope_.Events()) {
                EXPECT_TRUE(event.rfind("LogMsg", 0) == 0 || event == "protocol list")
                    << reply << ": " << event;
            }
            EXPECT_TRUE(scope_.models.saved) << reply;
            EXPECT_EQ(again->GetLastStep(), FINISHED);
        }
        scope_.models.saved = true;
    }
}

TEST_F(OutputProtocolSteps, DigitalAnswersReadBackAndUpdateTheOutputModel) {
    Json::Value decoded(Json::objectValue);
    decoded["enable"] = true;
    decoded["channel"] = 2;
    decoded["scheduled_time_value"] = Json::UInt64(6000000000ULL);
    decoded["scheduled_encoder_value"] = Json::UInt64(7000000000ULL);
    Json::Value first(Json::objectValue);
    first["id"] = 7;
    first["enable_send"] = true;
    Json::Value second = first;
    second["enable_send"] = false;
    decoded["param_enable_send"].append(first);
    decoded["param_enable_send"].append(second);
    DigitalControlCmd command;
    DigitalControlCmd::Output sent;
    sent.param_enable_send = {{1, true}};
    command.SetOutput(sent);
    testing::AnswerCommand(command, Answer(decoded));
    EXPECT_EQ(scope_.Events(),
              (Events{"digital output 2", "UpdateDigitalOutputProtocol 2", "unsaved", "SensorParamChanged"}));
    const auto& output = command.GetOutput();
    EXPECT_TRUE(output.enable);
    EXPECT_EQ(output.scheduled_time_value, 6000000000ULL);
    EXPECT_EQ(output.scheduled_encoder_value, 7000000000ULL);
    EXPECT_EQ(output.param_enable_send, (ParamEnableSend{{7, false}}));
    EXPECT_EQ(scope_.models.output_protocol["channel"], 2);

    // Answers that cannot be read leave the command as it was sent.
    struct BadCase {
        const char* name;
        Json::Value decoded;
    };
    Json::Value noEnable = decoded;
    noEnable.removeMember("enable");
    Json::Value wideChannel = decoded;
    wideChannel["channel"] = 257;
    Json::Value textChannel = decoded;
    textChannel["channel"] = "2";
    Json::Value badSwitch = decoded;
    badSwitch["param_enable_send"][0]["id"] = -7;
    for (const BadCase& row : std::vector<BadCase>{{"no enable", noEnable},
                                                   {"channel beyond 8 bits", wideChannel},
                                                   {"channel as text", textChannel},
                                                   {"negative id", badSwitch}}) {
        SCOPED_TRACE(row.name);
        scope_.models.trace->Clear();
        DigitalControlCmd bad;
        bad.SetOutput(sent);
        testing::AnswerCommand(bad, Answer(row.decoded));
        const Events events = scope_.Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].rfind("LogMsg", 0), 0u);
        EXPECT_EQ(bad.GetOutput().param_enable_send, sent.param_enable_send);
    }
}

TEST_F(OutputProtocolSteps, AnalogAnswersReadAbsentKeysAsZero) {
    Json::Value decoded(Json::objectValue);
    decoded["enable"] = true;
    decoded["ad_max"] = -300;
    decoded["da_val"] = 40000;
    decoded["current_range_max"] = 20.5;
    AnalogControlCmd command;
    AnalogControlCmd::Output sent;
    sent.ad_min = 11;
    command.SetOutput(sent);
    testing::AnswerCommand(command, Answer(decoded));
    EXPECT_EQ(scope_.Events(),
              (Events{"analog output", "UpdateAnalogOutputProtocol", "unsaved", "SensorParamChanged"}));
    EXPECT_EQ(command.GetOutput().ad_min, 0);
    EXPECT_EQ(command.GetOutput().ad_max, -300);
    EXPECT_EQ(command.GetOutput().da_val, static_cast<std::int16_t>(40000 - 65536));
    EXPECT_FLOAT_EQ(command.GetOutput().current_range_max, 20.5f);

    scope_.models.trace->Clear();
    decoded["ad_min"] = 40000;
    AnalogControlCmd outOfRange;
    testing::AnswerCommand(outOfRange, Answer(decoded));
    ASSERT_EQ(scope_.Events().size(), 1u);
    EXPECT_NE(scope_.Events()[0].find("\"ad_min\""), std::string::npos);
}

}  // namespace
}  // namespace Quorvane::command
