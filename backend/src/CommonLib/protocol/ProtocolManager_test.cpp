/*
 * Drives the manager through its public calls and checks the export layout, lookups under the
 * current job, collection gated by the enable flag, imports, loading a stored array, and removal.
 * The fixture starts the modules anew for each test, and all steps of a test share that one
 * manager. InitProtocols, GetProtocol, CollectResult and UnitProtocols act on the key last given
 * to SetCurrentKey, so the order of those calls matters; export, import, HasProtocols and
 * RemoveProtocols take their key directly. The JSON is an array with one element per protocol
 * type, whose "list" holds the sub-types and their settings.
 */
#include "CommonLib/protocol/ProtocolManager.h"

#include "CommonLib/protocol/ModbusProtocol.h"
#include "Quorvane/parameter/StringTableManager.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Quorvane::outpro {
namespace {

class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        localization::StringTableManager::StartUp();  // the maps' display names
        ProtocolManager::StartUp();
    }
    // Reverse order of SetUp, so the string table outlives the protocols whose maps take names
    // from it.
    void TearDown() override {
        ProtocolManager::ShutDown();
        localization::StringTableManager::ShutDown();
    }

    static ProtocolManager& Manager() { return ProtocolManager::Instance(); }
    // Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failure
    // the caller still gets whatever was appended.
    static Json::Value Export(const std::string& key) {
        Json::Value array(Json::arrayValue);
        EXPECT_TRUE(Manager().ExportProtoclos(key, array));
        return array;
    }
    static Json::Value Parse(const std::string& text) {
        Json::Value value;
        Json::Reader().parse(text, value);
        return value;
    }
};

TEST_F(ManagerFixture, AFreshSetExportsTheEightProtocolsByTypeAndSubType) {
    Manager().SetCurrentKey("job-a");
    Manager().InitProtocols();
    const Json::Value exported = Export("job-a");
    // The index is the protocol type and the entries are its sub-types in ascending order, as
    // nested std::maps yield them: type 0 holds 0, 2, 6 and 7, type 2 holds 3 and 4, eight in all.
    const std::vector<std::vector<unsigned>> expected = {{0, 2, 6, 7}, {1}, {3, 4}, {5}};
    // Has to stop the test on a mismatch, since the loop uses the exported size to index expected.
    ASSERT_EQ(exported.size(), expected.size());
    for (Json::ArrayIndex type = 0; type < exported.size(); ++type) {
        EXPECT_EQ(exported[type]["protocol_type"].asUInt(), type);
        const Json::Value& list = exported[type]["list"];
        ASSERT_EQ(list.size(), expected[type].size());
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i]["protocol_sub_type"].asUInt(), expected[type][i]);
            EXPECT_FALSE(list[i]["protocol"]["protocol_enable"].asBool());
            EXPECT_EQ(list[i]["protocol"]["protocol_name"].asString(), "sensor-3d");
            // The sub-type is written twice, beside the protocol and inside it, and both must
            // agree.
            EXPECT_EQ(list[i]["protocol"]["protocol_sub_type"].asUInt(), expected[type][i]);
        }
    }
}

TEST_F(ManagerFixture, LookupsFollowTheCurrentJobAndAMissingSetThrows) {
    // Made current without InitProtocols, so the key has no set and the three calls below throw
    // instead of returning something empty.
    Manager().SetCurrentKey("none");
    EXPECT_THROW(Manager().GetProtocol(EProtocolType_Ethernet, EThernetSubType_Modbus), std::out_of_range);
    EXPECT_THROW(Manager().UpdateProtocl(), std::out_of_range);
    EXPECT_THROW(Manager().CollectResult(), std::out_of_range);
    Manager().EnsureProtocols();
    // The cast checks the concrete class as well as presence: a protocol of another class would
    // also give null here.
    EXPECT_NE(std::dynamic_pointer_cast<ModbusProtocol>(
                  Manager().GetProtocol(EProtocolType_Ethernet, EThernetSubType_Modbus)),
              nullptr);
    // Now the set exists and only the pair is missing, which gives null and no exception.
    EXPECT_EQ(Manager().GetProtocol(EProtocolType_Ethernet, EThernetSubType_SerialPortAscii), nullptr)
        << "sub-type 1 lives under type 1";
    EXPECT_NE(Manager().GetProtocol(EProtocolType_SerialPort, EThernetSubType_SerialPortAscii), nullptr);
    // A second Ensure keeps the set and its settings.
    Manager().GetProtocol(EProtocolType_Ethernet, EThernetSubType_Modbus)->protocol_enable = true;
    Manager().EnsureProtocols();
    EXPECT_TRUE(Manager().GetProtocol(EProtocolType_Ethernet, EThernetSubType_Modbus)->protocol_enable);
    Manager().UnitProtocols();
    EXPECT_FALSE(Manager().HasProtocols("none"));
}

TEST_F(ManagerFixture, OnlyEnabledProtocolsCollect) {
    Manager().SetCurrentKey("job");
    Manager().InitProtocols();
    // Points at the same object the set holds, so the flag and hooks changed through it take
    // effect in CollectResult without storing anything back.
    auto modbus = std::dynamic_pointer_cast<ModbusProtocol>(
        Manager().GetProtocol(EProtocolType_Ethernet, EThernetSubType_Modbus));
    int collected = 0;
    modbus->image_source = [] { return std::make_shared<ModbusProtocol::Image>(); };
    // The count is read directly after CollectResult, so the test relies on the sink being called
    // before that call returns.
    modbus->image_sink = [&](std::shared_ptr<ModbusProtocol::ResultTuple>) { ++collected; };
    Manager().CollectResult();
    // Both hooks are already in place, so zero here comes from the disabled flag and not from a
    // missing sink.
    EXPECT_EQ(collected, 0);
    modbus->protocol_enable = true;
    Manager().CollectResult();
    EXPECT_EQ(collected, 1);
}

TEST_F(ManagerFixture, ExportAndImportRoundTripAndRefusedImportsChangeNothing) {
    Manager().SetCurrentKey("source");
    Manager().InitProtocols();
    auto modbus = std::dynamic_pointer_cast<ModbusProtocol>(
        Manager().GetProtocol(EProtocolType_Ethernet, EThernetSubType_Modbus));
    modbus->protocol_enable = true;
    modbus->server_port = 1502;
    modbus->little_endian = true;
    modbus->enable_cache = true;
    modbus->UpdateProtocol();
    const Json::Value exported = Export("source");
    // EtherNet/IP's own settings come back too.
    Json::Value withAscii = exported;
    // Position 3 under type 0 is the fourth of 0, 2, 6, 7. It is asserted first because the writes
    // below address it by position, and JsonCpp's non-const operator[] would quietly create a
    // missing element.
    ASSERT_EQ(withAscii[0]["list"][3]["protocol_sub_type"].asUInt(), 7U);
    // JsonCpp's equality compares the stored type too, so a signed 1 would not equal the unsigned
    // value that the later export holds.
    withAscii[0]["list"][3]["protocol"]["byte_order"] = Json::UInt(1);
    withAscii[0]["list"][3]["protocol"]["enable"] = true;

    struct Case {
        const char* name;
        Json::Value array;
        bool accepted;
    };
    // The refused rows show that shape and pairs are checked: sub-type 1 exists, but under type 1,
    // so naming it under type 0 fails. A single setting of the wrong type is no reason to refuse.
    const Case cases[] = {
        {"round trip", exported, true},
        {"EtherNet/IP settings", withAscii, true},
        {"empty array", Json::Value(Json::arrayValue), false},
        {"not an array", Json::Value("x"), false},
        {"empty list first", Parse(R"([{"protocol_type":0,"list":[]}])"), false},
        {"pair outside the set",
         Parse(R"([{"protocol_type":0,"list":[{"protocol_sub_type":1,"protocol":{}}]}])"), false},
        {"type outside the set",
         Parse(R"([{"protocol_type":9,"list":[{"protocol_sub_type":0,"protocol":{}}]}])"), false},
        {"protocol not an object",
         Parse(R"([{"protocol_type":0,"list":[{"protocol_sub_type":0,"protocol":3}]}])"), false},
        {"wrongly typed keys read as defaults",
         Parse(R"([{"protocol_type":0,"list":[{"protocol_sub_type":0,"protocol":{"server_port":"x"}}]}])"),
         true},
    };
    for (const Case& c : cases) {
        // Each row starts from a default set, marked by renaming its analog protocol to "before";
        // the name surviving shows that a refused import replaced nothing.
        Manager().RemoveProtocols("target");
        Manager().SetCurrentKey("target");
        Manager().InitProtocols();
        Manager().GetProtocol(EProtocolType_Analog, EThernetSubType_Analog)->protocol_name = "before";
        EXPECT_EQ(Manager().ImportProtoclos("target", c.array), c.accepted) << c.name;
        // Only the two full arrays can be compared with a new export. The row with the wrongly
        // typed port names a single protocol, so for it only the acceptance is checked.
        if (c.accepted && c.array == exported) {
            EXPECT_EQ(Export("target"), exported) << c.name;
        } else if (c.accepted && c.array == withAscii) {
            EXPECT_EQ(Export("target"), withAscii) << c.name;
        } else if (!c.accepted) {
            EXPECT_EQ(Manager().GetProtocol(EProtocolType_Analog, EThernetSubType_Analog)->protocol_name,
                      "before")
                << c.name << ": a refused import leaves the set alone";
        }
    }
}

TEST_F(ManagerFixture, TheStoredArrayLoadsWholeOrNotAtAll) {
    Manager().SetCurrentKey("a");
    Manager().InitProtocols();
    Manager().SetCurrentKey("b");
    Manager().InitProtocols();
    // Set for "b" alone, as the mark looked for after the stored array is loaded again.
    Manager().GetProtocol(EProtocolType_Ethernet, EThernetSubType_Modbus)->protocol_enable = true;
    Json::Value stored(Json::arrayValue);
    ASSERT_TRUE(Manager().ConvertToJsonValue(stored));
    ASSERT_EQ(stored.size(), 2u);

    Json::Value broken = stored;
    // The bad element comes after two good ones, so refusing it has to undo or hold back what was
    // already read.
    broken.append(Parse(R"({"run_time_guid":"c"})"));  // no "protoclos"
    struct Case {
        const char* name;
        Json::Value value;
        bool accepted;
        std::vector<std::string> keys_after;
    };
    // The rows run in order on one manager and build on each other: the three refused ones must
    // leave "a" and "b", the empty array erases both, and "stored" brings them back for the check
    // after the loop.
    const Case cases[] = {
        {"not an array", Json::Value(Json::objectValue), false, {"a", "b"}},
        {"an element without its set", broken, false, {"a", "b"}},
        {"null", Json::Value(), false, {"a", "b"}},
        {"empty", Json::Value(Json::arrayValue), true, {}},
        {"stored", stored, true, {"a", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Manager().ConvertFromJsonValue(c.value), c.accepted) << c.name;
        for (const char* key : {"a", "b"}) {
            const bool expected =
                std::find(c.keys_after.begin(), c.keys_after.end(), key) != c.keys_after.end();
            EXPECT_EQ(Manager().HasProtocols(key), expected) << c.name << " " << key;
        }
    }
    Manager().SetCurrentKey("b");
    // A default protocol is disabled, so finding the flag set proves that the settings were
    // restored and not merely the key.
    EXPECT_TRUE(Manager().GetProtocol(EProtocolType_Ethernet, EThernetSubType_Modbus)->protocol_enable);
    Json::Value empty(Json::arrayValue);
    // Accepted like the "empty" row above, which leaves the manager without sets.
    Manager().ConvertFromJsonValue(empty);
    Json::Value none;
    EXPECT_TRUE(Manager().ConvertToJsonValue(none));
    EXPECT_TRUE(none.isNull()) << "a manager without sets appends nothing";
}

TEST_F(ManagerFixture, AJobWithoutAStoredSetExportsTheDefaults) {
    const Json::Value exported = Export("never-initialised");
    // Counts the types 0 to 3, not the eight protocols inside them.
    EXPECT_EQ(exported.size(), 4u);
    // Exporting the defaults must not store them as a side effect.
    EXPECT_FALSE(Manager().HasProtocols("never-initialised"));
}

TEST_F(ManagerFixture, RemovingAJobErasesOnlyItsSet) {
    for (const char* key : {"x", "y"}) {
        Manager().SetCurrentKey(key);
        Manager().InitProtocols();
    }
    // "y" was made current last, so its set is the one erased.
    Manager().UnitProtocols();
    EXPECT_FALSE(Manager().HasProtocols("y"));
    EXPECT_TRUE(Manager().HasProtocols("x"));
    Manager().RemoveProtocols("x");
    EXPECT_FALSE(Manager().HasProtocols("x"));
}

}  // namespace
}  // namespace Quorvane::outpro
