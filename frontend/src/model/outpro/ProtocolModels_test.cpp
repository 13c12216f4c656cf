// The eight protocol kinds on JSON in the sensor's form: defaults, a fixed
// point of read-write-read, refused values that keep the field, absent keys
// that read as 0, and the collections replaced whole.

#include "model/outpro/ProtocolTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace Quorvane::outpro {
namespace {

using testing::ContractProtocols;
using testing::HubLogScope;
using testing::MakeProtocol;
using testing::Text;
using testing::Written;

// The contract's entry of one pair.
Json::Value ContractOf(std::uint8_t subType) {
    for (const auto& entry : ContractProtocols()) {
        if (entry.sub_type == subType) {
            return entry.protocol;
        }
    }
    ADD_FAILURE() << "no contract entry for sub-type " << int(subType);
    return Json::Value(Json::objectValue);
}

TEST(ProtocolKinds, NewObjectsHoldTheirKindsDefaults) {
    const ModbusProtocol modbus;
    EXPECT_EQ(modbus.server_port, 10051u);
    EXPECT_EQ(modbus.protocol_name, "Dravel-tarnel");
    EXPECT_FALSE(modbus.protocol_enable);
    const AnalogProtocol analog;
    EXPECT_EQ(analog.protocol_type, 3);
    EXPECT_EQ(analog.protocol_sub_type, 5);
    const struct {
        std::uint8_t sub_type;
        std::uint8_t type;
    } pairs[] = {{0, 0}, {1, 1}, {2, 0}, {3, 2}, {4, 2}, {5, 3}, {6, 0}, {7, 0}};
    for (const auto& pair : pairs) {
        const auto protocol = MakeProtocol(pair.type, pair.sub_type);
        EXPECT_EQ(protocol->protocol_type, pair.type);
        EXPECT_EQ(protocol->protocol_sub_type, pair.sub_type);
    }
    // The two digital outputs differ only in their sub-type until read.
    Json::Value third = Written(DigitalProtocol(3));
    Json::Value fourth = Written(DigitalProtocol(4));
    EXPECT_EQ(third["protocol_sub_type"], 3u);
    EXPECT_EQ(fourth["protocol_sub_type"], 4u);
    third.removeMember("protocol_sub_type");
    fourth.removeMember("protocol_sub_type");
    EXPECT_EQ(Text(third), Text(fourth));
}

// What the desktop writes of the sensor's form is the sensor's values: the
// keys it has the same, empty collections written as no key or null.
void ExpectSameValues(const Json::Value& sensor, const Json::Value& written, const std::string& path) {
    for (const std::string& key : written.getMemberNames()) {
        SCOPED_TRACE(path + "." + key);
        ASSERT_TRUE(sensor.isMember(key));
        if (written[key].isObject()) {
            ExpectSameValues(sensor[key], written[key], path + "." + key);
        } else if (written[key].isArray()) {
            ASSERT_EQ(written[key].size(), sensor[key].size());
            for (Json::ArrayIndex i = 0; i < written[key].size(); ++i) {
                ExpectSameValues(sensor[key][i], written[key][i], path + "." + key);
            }
        } else if (written[key].isNull()) {
            EXPECT_TRUE(sensor[key].isArray() && sensor[key].empty());
        } else {
            EXPECT_EQ(Text(written[key]), Text(sensor[key]));
        }
    }
}

TEST(ProtocolKinds, ReadWriteReadIsAFixedPointOnTheSensorsForm) {
    const auto entries = ContractProtocols();
    ASSERT_EQ(entries.size(), 8u);
    for (const auto& entry : entries) {
        SCOPED_TRACE(Text(entry.protocol["protocol_name"]));
        const auto first = MakeProtocol(entry.type, entry.sub_type);
        ASSERT_TRUE(first->ConvertFromJsonValue(entry.protocol));
        const Json::Value written = Written(*first);
        ExpectSameValues(entry.protocol, written, "protocol");

        const auto second = MakeProtocol(entry.type, entry.sub_type);
        ASSERT_TRUE(second->ConvertFromJsonValue(Json::Value(Json::objectValue)));
        ASSERT_TRUE(second->ConvertFromJsonValue(written));
        EXPECT_EQ(Text(Written(*second)), Text(written));
        // Read again into the same object: nothing it held shows through.
        ASSERT_TRUE(first->ConvertFromJsonValue(written));
        EXPECT_EQ(Text(Written(*first)), Text(written));
    }
}

TEST(ProtocolKinds, RefusedValuesKeepTheFieldWithOneLogLine) {
    HubLogScope log;
    const struct {
        std::uint8_t sub_type;
        const char* key;
        Json::Value value;
    } cases[] = {
        {0, "protocol_type", "2"},
        {0, "protocol_sub_type", 2.5},
        {0, "protocol_enable", 1},
        {0, "protocol_name", 5},
        {0, "server_port", -1},
        {0, "server_port", "10051"},
        {0, "server_port", 4294967296.0},
        {0, "little_endian", "true"},
        {3, "channel", 257},
        {3, "channel", 3.5},
        {3, "scheduled_time_value", -1},
        {5, "da_val", 70000},
        {5, "ad_min", 40000},
        {5, "ad_max", -40000},
        {5, "data_scale_min", 3000000000.0},
        {5, "scheduled_time_value", 4294967296.0},
        {5, "current_range_max", 1e39},
        {5, "current_range_min", Json::Value()},
        {7, "byte_order", 2147483648.0},
        {7, "byte_order", true},
        {1, "rate", 1.5},
        {2, "health_port", Json::Value(Json::objectValue)},
        {2, "format_string", 7},
        {2, "param_enable_send", "x"},
        {2, "map_groups", Json::Value(Json::objectValue)},
        {2, "custom_groups", true},
        {1, "delimiter_string", Json::Value(Json::arrayValue)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.key) + " = " + Text(row.value));
        const Json::Value sensor = ContractOf(row.sub_type);
        const auto protocol = MakeProtocol(sensor["protocol_type"].asUInt(), row.sub_type);
        ASSERT_TRUE(protocol->ConvertFromJsonValue(sensor));
        const Json::Value held = Written(*protocol);
        Json::Value refused = sensor;
        refused[row.key] = row.value;
        const std::size_t before = log.Lines();
        EXPECT_TRUE(protocol->ConvertFromJsonValue(refused));
        EXPECT_EQ(Text(Written(*protocol)), Text(held));
        EXPECT_EQ(log.Lines(), before + 1);
        EXPECT_NE(log.LastLine().find(row.key), std::string::npos) << log.LastLine();
    }
}

TEST(ProtocolKinds, TheTypeAndSubTypeKeepTheirLowEightBits) {
    HubLogScope log;
    const struct {
        Json::Value value;
        std::uint8_t read;
    } cases[] = {{258, 2}, {2, 2}, {256, 0}, {-1, 255}, {259.0, 3}};
    for (const auto& row : cases) {
        SCOPED_TRACE(Text(row.value));
        ModbusProtocol modbus;
        Json::Value value = ContractOf(0);
        value["protocol_type"] = row.value;
        value["protocol_sub_type"] = row.value;
        ASSERT_TRUE(modbus.ConvertFromJsonValue(value));
        EXPECT_EQ(modbus.protocol_type, row.read);
        EXPECT_EQ(modbus.protocol_sub_type, row.read);
        EXPECT_EQ(Written(modbus)["protocol_type"].asUInt(), row.read);
    }
    EXPECT_EQ(log.Lines(), 0u);
}

TEST(ProtocolKinds, AbsentScalarsReadAsZero) {
    for (const auto& entry : ContractProtocols()) {
        SCOPED_TRACE(Text(entry.protocol["protocol_name"]));
        const auto protocol = MakeProtocol(entry.type, entry.sub_type);
        ASSERT_TRUE(protocol->ConvertFromJsonValue(entry.protocol));
        // Only the collections are given again: every scalar then reads 0, false or "".
        Json::Value collections(Json::objectValue);
        for (const char* key : {"map_groups", "custom_groups", "param_enable_send", "format_string"}) {
            if (entry.protocol.isMember(key)) {
                collections[key] = entry.protocol[key];
            }
        }
        ASSERT_TRUE(protocol->ConvertFromJsonValue(collections));
        const Json::Value written = Written(*protocol);
        for (const std::string& key : written.getMemberNames()) {
            const Json::Value& member = written[key];
            if (member.isBool()) {
                EXPECT_FALSE(member.asBool()) << key;
            } else if (member.isNumeric()) {
                EXPECT_EQ(member.asDouble(), 0.0) << key;
            } else if (member.isString()) {
                EXPECT_EQ(member.asString(), "") << key;
            }
        }
    }
    // A Modbus JSON without "server_port" sets the port to 0; an Ethernet
    // ASCII one without the three ports sets all three to 0.
    ModbusProtocol modbus;
    EXPECT_EQ(modbus.server_port, 10051u);
    ASSERT_TRUE(modbus.ConvertFromJsonValue(Json::Value(Json::objectValue)));
    EXPECT_EQ(modbus.server_port, 0u);
    EthernetAsciiProtocol ethernet;
    ethernet.control_port = 8190;
    ethernet.data_port = 8191;
    ethernet.health_port = 8192;
    ASSERT_TRUE(ethernet.ConvertFromJsonValue(Json::Value(Json::objectValue)));
    EXPECT_EQ(ethernet.control_port, 0u);
    EXPECT_EQ(ethernet.data_port, 0u);
    EXPECT_EQ(ethernet.health_port, 0u);
}

TEST(ProtocolKinds, ValueThatIsNoObjectOrNullChangesNothing) {
    HubLogScope log;
    ModbusProtocol modbus;
    modbus.server_port = 502;
    for (const Json::Value& value : {Json::Value(Json::arrayValue), Json::Value(3)}) {
        EXPECT_FALSE(modbus.ConvertFromJsonValue(value));
    }
    EXPECT_EQ(modbus.server_port, 502u);
    EXPECT_EQ(log.Lines(), 2u);
    // Null holds no keys: the settings read as absent ones.
    EXPECT_TRUE(modbus.ConvertFromJsonValue(Json::Value()));
    EXPECT_EQ(modbus.server_port, 0u);
}

Json::Value Array(std::initializer_list<Json::Value> items) {
    Json::Value array(Json::arrayValue);
    for (const Json::Value& item : items) {
        array.append(item);
    }
    return array;
}

Json::Value Group(int type, const char* name, Json::Value values) {
    Json::Value group(Json::objectValue);
    group["group_type"] = type;
    group["show_name"] = name;
    group["group_values"] = std::move(values);
    return group;
}

TEST(ProtocolKinds, MapGroupsAreReplacedWholeAndWrittenInTypeOrder) {
    HubLogScope log;
    ModbusProtocol modbus;
    ASSERT_TRUE(modbus.ConvertFromJsonValue(ContractOf(0)));
    ASSERT_EQ(modbus.map_groups.size(), 3u);
    // Absent: no groups, although there were some.
    ASSERT_TRUE(modbus.ConvertFromJsonValue(Json::Value(Json::objectValue)));
    EXPECT_TRUE(modbus.map_groups.empty());
    EXPECT_FALSE(Written(modbus).isMember("map_groups"));

    Json::Value entity(Json::objectValue);
    entity["show_name"] = "Height";
    entity["register_index"] = 7;
    Json::Value twice(Json::objectValue);
    Json::Value& groups = twice["map_groups"];
    groups.append(Group(1, "first", Json::Value(Json::arrayValue)));
    groups.append(Group(1, "second", Array({entity})));
    groups.append(Group(0, "empty", Json::Value(Json::arrayValue)));
    ASSERT_TRUE(modbus.ConvertFromJsonValue(twice));
    ASSERT_EQ(modbus.map_groups.size(), 2u);
    EXPECT_EQ(modbus.map_groups[EMapGroupType_State].first, "second");
    ASSERT_EQ(modbus.map_groups[EMapGroupType_State].second.size(), 1u);
    EXPECT_EQ(modbus.map_groups[EMapGroupType_State].second[0].register_index, 7u);
    const Json::Value written = Written(modbus);
    ASSERT_EQ(written["map_groups"].size(), 2u);
    EXPECT_EQ(written["map_groups"][0]["show_name"], "empty");
    EXPECT_TRUE(written["map_groups"][0]["group_values"].isNull());
    EXPECT_EQ(written["map_groups"][1]["group_values"][0]["register_index"], 7u);

    // A group type keeps its low 8 bits: 257 is group 1. A group whose type
    // is no number, or an entity that is no object, is left out with a log
    // line; the rest is read.
    Json::Value odd(Json::objectValue);
    odd["map_groups"].append(Group(257, "wide", Json::Value(Json::arrayValue)));
    odd["map_groups"].append(Group(2, "kept", Array({5, entity})));
    Json::Value textType = Group(0, "text type", Json::Value(Json::arrayValue));
    textType["group_type"] = "0";
    odd["map_groups"].append(textType);
    odd["map_groups"].append(7);
    const std::size_t before = log.Lines();
    ASSERT_TRUE(modbus.ConvertFromJsonValue(odd));
    ASSERT_EQ(modbus.map_groups.size(), 2u);
    EXPECT_EQ(modbus.map_groups[EMapGroupType_State].first, "wide");
    EXPECT_EQ(modbus.map_groups[EMapGroupType_MeasureResult].second.size(), 1u);
    EXPECT_EQ(log.Lines(), before + 3);
}

TEST(ProtocolKinds, SendSwitchesKeepTheLaterFlagAndAreWrittenOnlyWhenThere) {
    DigitalProtocol digital(3);
    EXPECT_FALSE(Written(digital).isMember("param_enable_send"));
    Json::Value value(Json::objectValue);
    for (const auto& [id, send] : {std::pair<int, bool>{7, true}, {2, false}, {7, false}}) {
        Json::Value element(Json::objectValue);
        element["id"] = id;
        element["enable_send"] = send;
        value["param_enable_send"].append(element);
    }
    ASSERT_TRUE(digital.ConvertFromJsonValue(value));
    EXPECT_EQ(digital.param_enable_send, (ParamEnableSend{{2, false}, {7, false}}));
    const Json::Value written = Written(digital);
    ASSERT_EQ(written["param_enable_send"].size(), 2u);
    EXPECT_EQ(written["param_enable_send"][0]["id"], 2u);

    // A switch under an id that cannot be read is left out, not moved to id 0.
    HubLogScope log;
    Json::Value odd(Json::objectValue);
    odd["param_enable_send"].append(Json::Value(Json::objectValue));
    odd["param_enable_send"][0]["id"] = -4;
    odd["param_enable_send"][0]["enable_send"] = true;
    ASSERT_TRUE(digital.ConvertFromJsonValue(odd));
    EXPECT_TRUE(digital.param_enable_send.empty());
    EXPECT_EQ(log.Lines(), 1u);
}

Json::Value FormatStrings(std::initializer_list<const char*> texts) {
    Json::Value value(Json::objectValue);
    value["format_string"] = Json::Value(Json::arrayValue);
    for (const char* text : texts) {
        Json::Value element(Json::objectValue);
        if (text != nullptr) {
            element["string"] = text;
        }
        value["format_string"].append(element);
    }
    return value;
}

TEST(ProtocolKinds, AsciiFormatStringsAndCustomGroupsAreReplacedWhole) {
    AsciiProtocol serial;
    ASSERT_TRUE(serial.ConvertFromJsonValue(FormatStrings({"a", "b", "c"})));
    ASSERT_TRUE(serial.ConvertFromJsonValue(FormatStrings({"x", nullptr})));
    EXPECT_EQ(serial.format_string, (std::map<std::uint32_t, std::string>{{0, "x"}, {1, ""}}));
    ASSERT_EQ(Written(serial)["format_string"].size(), 2u);
    ASSERT_TRUE(serial.ConvertFromJsonValue(Json::Value(Json::objectValue)));
    EXPECT_TRUE(serial.format_string.empty());
    EXPECT_FALSE(Written(serial).isMember("format_string"));

    ASSERT_TRUE(serial.ConvertFromJsonValue(ContractOf(1)));
    ASSERT_EQ(serial.custom_groups.size(), 1u);
    ASSERT_TRUE(serial.ConvertFromJsonValue(Json::Value(Json::objectValue)));
    EXPECT_TRUE(serial.custom_groups.empty());
    EXPECT_FALSE(Written(serial).isMember("custom_groups"));
}

TEST(ProtocolKinds, NumbersComeBackInTheirOwnWidth) {
    EthernetIpProtocol ethernetIp;
    Json::Value value(Json::objectValue);
    value["byte_order"] = -1;
    ASSERT_TRUE(ethernetIp.ConvertFromJsonValue(value));
    EXPECT_EQ(ethernetIp.byte_order, -1);
    EXPECT_EQ(Text(Written(ethernetIp)["byte_order"]), "18446744073709551615");
    value["byte_order"] = 1;
    ASSERT_TRUE(ethernetIp.ConvertFromJsonValue(value));
    EXPECT_EQ(Text(Written(ethernetIp)["byte_order"]), "1");

    AnalogProtocol analog;
    Json::Value analogValue(Json::objectValue);
    analogValue["current_range_max"] = 20.5;
    analogValue["current_range_min"] = 0.1;
    analogValue["ad_min"] = -5;
    analogValue["scheduled_time_value"] = 4294967295u;
    ASSERT_TRUE(analog.ConvertFromJsonValue(analogValue));
    const Json::Value written = Written(analog);
    EXPECT_EQ(written["current_range_max"].asDouble(), 20.5);
    EXPECT_EQ(written["current_range_min"].asDouble(), static_cast<double>(0.1F));
    EXPECT_EQ(written["ad_min"].asInt(), -5);
    EXPECT_EQ(written["scheduled_time_value"].asUInt64(), 4294967295u);

    DigitalProtocol digital(4);
    Json::Value digitalValue(Json::objectValue);
    digitalValue["scheduled_encoder_value"] = std::numeric_limits<Json::UInt64>::max();
    digitalValue["scheduled_time_value"] = 1500.0;
    ASSERT_TRUE(digital.ConvertFromJsonValue(digitalValue));
    EXPECT_EQ(digital.scheduled_encoder_value, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(digital.scheduled_time_value, 1500u);
    EXPECT_EQ(Written(digital)["scheduled_encoder_value"].asUInt64(),
              std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace Quorvane::outpro
