// The protocol manager: its eight objects, protocol lists read in place,
// the contract's list read whole, and the output commands' answers through
// the command layer.

#include "model/outpro/ProtocolManager.h"

#include "command/CommandModels.h"
#include "command/OutputProtocolCommands.h"
#include "command/RecordingCommandModels.h"
#include "model/outpro/ProtocolTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Quorvane::outpro {
namespace {

using testing::HubLogScope;
using testing::ReadContract;
using testing::Text;
using testing::Written;

template <class T>
std::shared_ptr<T> Get(std::uint8_t type, std::uint8_t subType) {
    return std::dynamic_pointer_cast<T>(ProtocolManager::Instance().GetProtocol(type, subType));
}

// Every object's JSON, keyed by its pair.
std::map<std::pair<int, int>, std::string> Snapshot() {
    std::map<std::pair<int, int>, std::string> texts;
    for (const auto& [type, kinds] : ProtocolManager::Instance().GetProtocols()) {
        for (const auto& [subType, protocol] : kinds) {
            texts[{type, subType}] = Text(Written(*protocol));
        }
    }
    return texts;
}

Json::Value Entry(int subType, const Json::Value& protocol) {
    Json::Value entry(Json::objectValue);
    entry["protocol_sub_type"] = subType;
    entry["protocol"] = protocol;
    return entry;
}

Json::Value List(int type, std::vector<Json::Value> entries) {
    Json::Value element(Json::objectValue);
    element["protocol_type"] = type;
    element["list"] = Json::Value(Json::arrayValue);
    for (auto& entry : entries) {
        element["list"].append(std::move(entry));
    }
    Json::Value list(Json::arrayValue);
    list.append(element);
    return list;
}

Json::Value Port(int port) {
    Json::Value protocol(Json::objectValue);
    protocol["server_port"] = port;
    return protocol;
}

class ProtocolManagerTest : public ::testing::Test {
protected:
    ProtocolManagerTest() { ProtocolManager::StartUp(); }
    ~ProtocolManagerTest() override {
        if (ProtocolManager::IsStartedUp() && !ProtocolManager::IsDestroyed()) {
            ProtocolManager::ShutDown();
        }
    }
    HubLogScope log_;
};

TEST_F(ProtocolManagerTest, StartUpMakesTheEightObjectsAndRegistersThem) {
    const auto modbus = Get<ModbusProtocol>(0, 0);
    ASSERT_NE(modbus, nullptr);
    EXPECT_EQ(modbus->server_port, 10051u);
    EXPECT_EQ(ProtocolManager::Instance().GetProtocol(0, 1), nullptr);
    EXPECT_EQ(ProtocolManager::Instance().GetProtocol(9, 0), nullptr);
    const auto third = Get<DigitalProtocol>(2, 3);
    const auto fourth = Get<DigitalProtocol>(2, 4);
    ASSERT_NE(third, nullptr);
    ASSERT_NE(fourth, nullptr);
    EXPECT_NE(third, fourth);
    EXPECT_NE(Get<AsciiProtocol>(1, 1), nullptr);
    EXPECT_NE(Get<EthernetAsciiProtocol>(0, 2), nullptr);
    EXPECT_NE(Get<AnalogProtocol>(3, 5), nullptr);
    EXPECT_NE(Get<ProfinetProtocol>(0, 6), nullptr);
    EXPECT_NE(Get<EthernetIpProtocol>(0, 7), nullptr);
    EXPECT_EQ(Snapshot().size(), 8u);
    EXPECT_EQ(ProtocolManager::CreateProtocol(8), nullptr);
    EXPECT_NE(command::CommandModels::Protocols(), nullptr);

    // Shut down: withdrawn, and what a panel still holds stays usable.
    ProtocolManager::ShutDown();
    EXPECT_EQ(command::CommandModels::Protocols(), nullptr);
    EXPECT_EQ(modbus->server_port, 10051u);
}

TEST_F(ProtocolManagerTest, ListsUpdateTheObjectsTheyNameInPlace) {
    const auto modbus = Get<ModbusProtocol>(0, 0);
    const auto before = Snapshot();
    EXPECT_FALSE(ProtocolManager::Instance().UpdateFromJson(Json::Value(Json::objectValue)));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(ProtocolManager::Instance().UpdateFromJson(Json::Value(Json::arrayValue)));

    ASSERT_TRUE(ProtocolManager::Instance().UpdateFromJson(List(0, {Entry(0, Port(502))})));
    EXPECT_EQ(modbus->server_port, 502u) << "the pointer taken before shows the update";
    auto after = Snapshot();
    after.erase({0, 0});
    auto others = before;
    others.erase({0, 0});
    EXPECT_EQ(after, others);
}

TEST_F(ProtocolManagerTest, AnEntryThatDoesNotReadEndsTheUpdateAndTheOnesBeforeItStay) {
    const auto modbus = Get<ModbusProtocol>(0, 0);
    auto& manager = ProtocolManager::Instance();
    // An entry that names no object of the table is skipped.
    EXPECT_TRUE(manager.UpdateFromJson(List(0, {Entry(200, Port(1)), Entry(0, Port(503))})));
    EXPECT_EQ(modbus->server_port, 503u);
    // One without its protocol object makes the object read an empty one: its port is 0.
    Json::Value noProtocol(Json::objectValue);
    noProtocol["protocol_sub_type"] = 0;
    EXPECT_TRUE(manager.UpdateFromJson(List(0, {Entry(0, Port(504)), noProtocol})));
    EXPECT_EQ(modbus->server_port, 0u);
    // A protocol that does not read ends the update there.
    EXPECT_FALSE(manager.UpdateFromJson(
        List(0, {Entry(0, Port(504)), Entry(0, Json::Value(7)), Entry(0, Port(505))})));
    EXPECT_EQ(modbus->server_port, 504u);
    // So does a list element that is no object.
    EXPECT_FALSE(manager.UpdateFromJson(List(0, {Entry(0, Json::Value(7)), Entry(0, Port(506))})));
    EXPECT_EQ(modbus->server_port, 504u);
    Json::Value notAnObject = List(0, {Entry(0, Port(507))});
    notAnObject.insert(0, Json::Value("no object"));
    EXPECT_FALSE(manager.UpdateFromJson(notAnObject));
    EXPECT_EQ(modbus->server_port, 504u);
    // A type or sub-type keeps its low 8 bits: 258/259 is the digital 2/3.
    Json::Value digital(Json::objectValue);
    digital["channel"] = 4;
    Json::Value wide = List(258, {Entry(259, digital)});
    wide.append(List(0, {Entry(0, Port(508))})[0]);
    EXPECT_TRUE(manager.UpdateFromJson(wide));
    EXPECT_EQ(Get<DigitalProtocol>(2, 3)->channel, 4);
    EXPECT_EQ(modbus->server_port, 508u);
    // A type that is no whole number ends the update there.
    Json::Value text = List(0, {Entry(0, Port(509))});
    text[0]["protocol_type"] = "0";
    text.append(List(0, {Entry(0, Port(510))})[0]);
    EXPECT_FALSE(manager.UpdateFromJson(text));
    EXPECT_EQ(modbus->server_port, 508u);
}

TEST_F(ProtocolManagerTest, TheSensorsProtocolListIsReadWhole) {
    ASSERT_TRUE(ProtocolManager::Instance().UpdateFromJson(ReadContract("protocol_list.json")));
    EXPECT_EQ(log_.Lines(), 0u);

    const auto modbus = Get<ModbusProtocol>(0, 0);
    EXPECT_TRUE(modbus->protocol_enable);
    EXPECT_EQ(modbus->protocol_name, "line-3 PLC");
    EXPECT_TRUE(modbus->little_endian);
    EXPECT_EQ(modbus->server_port, 10502u);
    EXPECT_TRUE(modbus->enable_cache);
    ASSERT_EQ(modbus->map_groups.size(), 3u);
    const auto& control = modbus->map_groups.at(EMapGroupType_Control);
    EXPECT_EQ(control.first, "Control");
    ASSERT_EQ(control.second.size(), 2u);
    EXPECT_EQ(control.second[1].show_name, "Arguments");
    EXPECT_EQ(control.second[1].register_index, 1u);
    EXPECT_EQ(control.second[1].value_type, 4);
    EXPECT_EQ(control.second[1].value_type_show, "var");
    EXPECT_EQ(modbus->map_groups.at(EMapGroupType_State).second[0].register_index, 100u);
    EXPECT_TRUE(modbus->map_groups.at(EMapGroupType_MeasureResult).second.empty());

    const auto ethernet = Get<EthernetAsciiProtocol>(0, 2);
    EXPECT_TRUE(ethernet->enable);
    EXPECT_EQ(ethernet->operate, 1u);
    EXPECT_EQ(ethernet->format, 2u);
    EXPECT_EQ(ethernet->format_string,
              (std::map<std::uint32_t, std::string>{{0, "%v"}, {1, "%d"}, {2, "ok"}}));
    EXPECT_EQ(ethernet->delimiter_string, ",");
    EXPECT_EQ(ethernet->termination_string, "\r\n");
    EXPECT_EQ(ethernet->invalid_value_string, "NaN");
    EXPECT_EQ(ethernet->param_enable_send, (ParamEnableSend{{101, true}, {102, false}}));
    EXPECT_EQ(ethernet->control_port, 8190u);
    EXPECT_EQ(ethernet->data_port, 8191u);
    EXPECT_EQ(ethernet->health_port, 8192u);
    ASSERT_EQ(ethernet->map_groups.at(EMapGroupType_MeasureResult).second.size(), 2u);
    EXPECT_EQ(ethernet->map_groups.at(EMapGroupType_MeasureResult).second[1].param_id, 102u);
    EXPECT_EQ(ethernet->map_groups.at(EMapGroupType_MeasureResult).second[1].show_name, "[Value]Width");
    ASSERT_EQ(ethernet->custom_groups.size(), 2u);
    EXPECT_EQ(ethernet->custom_groups.at(EMapGroupType_MeasureValue).second[0].replace_pattern, "%value_101");
    EXPECT_EQ(ethernet->custom_groups.at(EMapGroupType_MeasureDecision).first, "Measurements Decisions");

    const auto profinet = Get<ProfinetProtocol>(0, 6);
    EXPECT_FALSE(profinet->protocol_enable);
    EXPECT_EQ(profinet->map_groups.at(EMapGroupType_MeasureResult).second[0].register_index, 64u);

    const auto ethernetIp = Get<EthernetIpProtocol>(0, 7);
    EXPECT_EQ(ethernetIp->protocol_name, "cell 2");
    EXPECT_TRUE(ethernetIp->enable);
    EXPECT_EQ(ethernetIp->byte_order, 1);
    EXPECT_EQ(ethernetIp->map_groups.at(EMapGroupType_MeasureResult).second[1].register_index, 4u);

    const auto serial = Get<AsciiProtocol>(1, 1);
    EXPECT_EQ(serial->rate, 115200u);
    EXPECT_EQ(serial->format, 1u);
    EXPECT_EQ(serial->format_string,
              (std::map<std::uint32_t, std::string>{{0, "%v"}, {1, "%d"}, {2, "T%time"}}));
    EXPECT_EQ(serial->delimiter_string, ";");
    EXPECT_EQ(serial->termination_string, "\n");
    EXPECT_EQ(serial->invalid_value_string, "---");
    EXPECT_EQ(serial->param_enable_send, (ParamEnableSend{{201, true}}));
    EXPECT_EQ(serial->custom_groups.at(EMapGroupType_MeasureValue).second[0].show_name, "Gap");

    const auto third = Get<DigitalProtocol>(2, 3);
    EXPECT_EQ(third->protocol_name, "reject gate");
    EXPECT_EQ(third->channel, 3);
    EXPECT_TRUE(third->enable);
    EXPECT_EQ(third->trigger_event, 1u);
    EXPECT_EQ(third->assert_on, 2u);
    EXPECT_EQ(third->signal, 1u);
    EXPECT_EQ(third->pulsed_width, 500u);
    EXPECT_EQ(third->pulsed_width_min, 10u);
    EXPECT_EQ(third->pulsed_width_max, 10000u);
    EXPECT_TRUE(third->scheduled_enable);
    EXPECT_EQ(third->scheduled_type, 1u);
    EXPECT_EQ(third->scheduled_time_value, 5000000000u);
    EXPECT_EQ(third->scheduled_encoder_value, 12u);
    EXPECT_TRUE(third->invert_output_signal);
    EXPECT_EQ(third->param_enable_send, (ParamEnableSend{{101, true}}));
    EXPECT_EQ(third->map_groups.at(EMapGroupType_MeasureResult).second[0].param_id, 101u);
    const auto fourth = Get<DigitalProtocol>(2, 4);
    EXPECT_EQ(fourth->channel, 4);
    EXPECT_FALSE(fourth->enable);
    EXPECT_TRUE(fourth->param_enable_send.empty());
    EXPECT_TRUE(fourth->map_groups.empty());

    const auto analog = Get<AnalogProtocol>(3, 5);
    EXPECT_TRUE(analog->enable);
    EXPECT_EQ(analog->trigger_event, 1u);
    EXPECT_EQ(analog->data_scale_min, -50);
    EXPECT_EQ(analog->data_scale_max, 150);
    EXPECT_EQ(analog->current_range_min, 4.0F);
    EXPECT_EQ(analog->current_range_max, 20.5F);
    EXPECT_TRUE(analog->invalid);
    EXPECT_EQ(analog->invalid_value, 3.5F);
    EXPECT_FALSE(analog->scheduled_enable);
    EXPECT_EQ(analog->scheduled_type, 0u);
    EXPECT_EQ(analog->scheduled_time_value, 4294967295u);
    EXPECT_EQ(analog->scheduled_encoder_value, 7u);
    EXPECT_FALSE(analog->is_none);
    EXPECT_EQ(analog->param_enable_send, (ParamEnableSend{{102, true}}));
    EXPECT_EQ(analog->ad_min, -5);
    EXPECT_EQ(analog->ad_max, 30000);
    EXPECT_TRUE(analog->enable_da);
    EXPECT_EQ(analog->da_val, 65535);
    EXPECT_EQ(analog->map_groups.at(EMapGroupType_MeasureResult).second[0].show_name, "[Value]Width");
}

// A reply of an output command as the sensor sends it.
std::string Reply(const Json::Value& decoded) {
    Json::Value reply(Json::objectValue);
    reply["run_time_guid"] = "r";
    reply["protocol_serialize_string"] = utility::JsonToStdString(decoded);
    return utility::JsonToStdString(reply);
}

TEST_F(ProtocolManagerTest, OutputCommandAnswersReachTheObjects) {
    // Recording models for the rest; the manager answers for the protocols.
    Quorvane::testing::CommandFamilyScope scope({true, true, true, true, false});
    const auto events = [&scope](const std::string& event) {
        const auto all = scope.Events();
        return std::count(all.begin(), all.end(), event);
    };

    command::ModbusControlCmd modbus;
    modbus.SetReplyText(std::make_shared<std::string>(Reply(List(0, {Entry(0, Port(1502))}))));
    modbus.UpdateUI();
    EXPECT_EQ(Get<ModbusProtocol>(0, 0)->server_port, 1502u);
    EXPECT_EQ(events("UpdateModbusOutputProtocol"), 1);

    // An entry that names nothing is skipped: the rest applies and the panels are told.
    Json::Value skipped = List(0, {Entry(0, Port(1503)), Entry(5, Port(1))});
    command::ModbusControlCmd partly;
    partly.SetReplyText(std::make_shared<std::string>(Reply(skipped)));
    partly.UpdateUI();
    EXPECT_EQ(Get<ModbusProtocol>(0, 0)->server_port, 1503u);
    EXPECT_EQ(events("UpdateModbusOutputProtocol"), 2);
    // One that does not read ends the update: what came before it stays, the panels are not told.
    command::ModbusControlCmd refused;
    refused.SetReplyText(std::make_shared<std::string>(
        Reply(List(0, {Entry(0, Port(1504)), Entry(0, Json::Value(7)), Entry(0, Port(1505))}))));
    refused.UpdateUI();
    EXPECT_EQ(Get<ModbusProtocol>(0, 0)->server_port, 1504u);
    EXPECT_EQ(events("UpdateModbusOutputProtocol"), 2);

    const auto contract = testing::ContractProtocols();
    for (const auto& entry : contract) {
        if (entry.type == EProtocolType_Digital && entry.sub_type == EThernetSubType_Digital4) {
            Json::Value fourth = entry.protocol;
            fourth["pulsed_width"] = 77;
            command::DigitalControlCmd digital;
            digital.SetReplyText(std::make_shared<std::string>(Reply(fourth)));
            digital.UpdateUI();
        }
        if (entry.type == EProtocolType_Analog) {
            command::AnalogControlCmd analog;
            analog.SetReplyText(std::make_shared<std::string>(Reply(entry.protocol)));
            analog.UpdateUI();
        }
    }
    EXPECT_EQ(Get<DigitalProtocol>(2, 4)->pulsed_width, 77u);
    EXPECT_EQ(Get<DigitalProtocol>(2, 3)->pulsed_width, 0u);
    EXPECT_EQ(events("UpdateDigitalOutputProtocol 4"), 1);
    EXPECT_EQ(Get<AnalogProtocol>(3, 5)->da_val, 65535);
    EXPECT_EQ(events("UpdateAnalogOutputProtocol"), 1);
}

}  // namespace
}  // namespace Quorvane::outpro
