/*
 * Checks how commands are created from a GUID or a JSON request, and how the hand-shake commands
 * read and write their own keys. The fixture starts the factory module, registers the commands and
 * shuts the module down again, so its tests begin with a full registry. The hand-shake tests build
 * their commands directly and need no registry. Some of them share one process-wide
 * HandShakeIdentity, which they set before reading or writing and clear at their end.
 */
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/CommandTestSupport.h"
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/command/MasterCmds.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;

using command::test::kHeartbeat;
const std::string kMutual = "1DDB378D-0415-4F40-815F-37E19B86FAC1";

// The check is EXPECT because an ASSERT macro can be used only in a function that returns void;
// the text that failed is printed with it.
Json::Value Parse(const std::string& text) {
    auto [ok, value] = utility::StdStringToJson(text);
    EXPECT_TRUE(ok) << text;
    return *value;
}

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        utility::Module<CommandFactory>::StartUp();
        // Registration fills the instance that StartUp has just made; a module that is started
        // alone knows no GUID, as ShutDownEmptiesTheRegistry shows.
        CmdUtility::RegisterAllCmd();
    }
    void TearDown() override {
        utility::Module<CommandFactory>::ShutDown();
        // The identity outlives the factory module, so it is put back to its defaults here for the
        // next test.
        HandShakeIdentity::Set({});
    }
    CommandFactory& Factory() { return utility::Module<CommandFactory>::Instance(); }
};

TEST_F(FactoryTest, CreatesByExactGuid) {
    auto a = Factory().CreateCommandByGuid(kHeartbeat);
    auto b = Factory().CreateCommandByGuid(kHeartbeat);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->group, 53);
    EXPECT_EQ(a->name, "HeartbeatCmd");
    EXPECT_EQ(a->continuation_guids, (std::vector<std::string>{kHeartbeat}));
    // GUIDs are compared case for case: the same GUID in small letters finds no creator.
    std::string lower = kHeartbeat;
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(c));
    EXPECT_EQ(Factory().CreateCommandByGuid(lower), nullptr);
    // A second creator for a known GUID is turned down. This one would give null, so the non-null
    // command below proves that the first is still in use; an empty creator is turned down as
    // well.
    EXPECT_FALSE(Factory().RegisterCmd(kHeartbeat, [] { return nullptr; })) << "first creator stays";
    EXPECT_FALSE(Factory().RegisterCmd("X", {}));
    EXPECT_NE(Factory().CreateCommandByGuid(kHeartbeat), nullptr);
}

TEST_F(FactoryTest, ReadsTheEnvelopeFromOutsideSafely) {
    const std::string envelope =
        R"("guid":")" + kHeartbeat + R"(","name":"n","description":"d","run_time_guid":"r")";
    struct Case {
        std::string body;
        bool created;
        // In the refused rows there is no command to compare, so their 0 is only a filler.
        std::int32_t group;
    };
    // The group is read as a 32-bit signed integer: 53.9 is cut to 53 and true becomes 1, while
    // 4294967296 (2 to the 32nd) lies outside the range and the text "53" is of the wrong kind, so
    // both refuse the whole request.
    const Case cases[] = {
        {"{" + envelope + R"(,"group":53})", true, 53},
        // Without "group", or with null, the group is 0, not the class's.
        {"{" + envelope + "}", true, 0},
        {"{" + envelope + R"(,"group":null})", true, 0},
        {"{" + envelope + R"(,"group":0})", true, 0},
        {"{" + envelope + R"(,"group":53.9})", true, 53},
        // The sender's group replaces the class's, whichever it names.
        {"{" + envelope + R"(,"group":99})", true, 99},
        {"{" + envelope + R"(,"group":true})", true, 1},
        {"{" + envelope + R"(,"group":"53"})", false, 0},
        {"{" + envelope + R"(,"group":4294967296})", false, 0},
        {R"({"guid":")" + kHeartbeat + R"(","group":53})", false, 0},  // envelope strings missing
        {R"({"guid":"unknown","name":"n","description":"d","run_time_guid":"r"})", false, 0},
        {"[1,2]", false, 0},
    };
    for (const auto& c : cases) {
        auto command = Factory().CreateCommandFromJson(Parse(c.body));
        EXPECT_EQ(command != nullptr, c.created) << c.body;
        if (command) {
            EXPECT_EQ(command->group, c.group) << c.body;
            EXPECT_EQ(command->run_time_guid, "r");
        }
    }
}

TEST_F(FactoryTest, ShutDownEmptiesTheRegistry) {
    utility::Module<CommandFactory>::ShutDown();
    // The module is started again without registering anything; the lookup below then has an
    // instance to ask, and TearDown has one to shut down.
    utility::Module<CommandFactory>::StartUp();
    EXPECT_EQ(Factory().CreateCommandByGuid(kHeartbeat), nullptr);
}

TEST(CmdUtility, GetCmdGuid) {
    using P = std::pair<std::string, std::string>;
    // Both identifiers come back or neither: a missing run_time_guid empties the guid too. A key
    // that is present but no scalar empties only itself, so a guid of 5 with an array beside it
    // gives "5" and an empty text.
    const std::pair<std::string, P> cases[] = {
        {R"({"guid":"G","run_time_guid":"R"})", {"G", "R"}},
        {R"({"guid":"G"})", {"", ""}},
        {"{}", {"", ""}},
        {"[1]", {"", ""}},
        {"not json", {"", ""}},
        {"", {"", ""}},
        {R"({"guid":5,"run_time_guid":["x"]})", {"5", ""}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(CmdUtility::GetCmdGuid(text), expected) << text;
    }
}

TEST(HandShakeCmds, DeviceTypeKeepsItsLowByteAndMissingKeysAreEmpty) {
    HeartbeatCmd heartbeat(kHeartbeat);
    EXPECT_EQ(heartbeat.device_type, 2);
    ASSERT_TRUE(heartbeat.ConvertFromJsonValue(Parse(
        R"({"guid":"g","name":"n","description":"d","run_time_guid":"","device_type":257,"device_id":"A"})")));
    EXPECT_EQ(heartbeat.device_type, 1) << "257 reads as 1";
    EXPECT_EQ(heartbeat.device_id, "A");
    // The same object is read again, so the 1 and "A" of the first message must be overwritten and
    // not kept.
    ASSERT_TRUE(heartbeat.ConvertFromJsonValue(
        Parse(R"({"guid":"g","name":"n","description":"d","run_time_guid":""})")));
    EXPECT_EQ(heartbeat.device_type, 0) << "no type names no known device";
    EXPECT_EQ(heartbeat.device_id, "") << "a key left out reads empty";
    MasterSettingNotifyCmd notify("400C46D4-3876-4A1F-B532-A485BD47C60C");
    ASSERT_TRUE(notify.ConvertFromJsonValue(
        Parse(R"({"guid":"g","name":"n","description":"d","run_time_guid":"","device_type":258})")));
    EXPECT_EQ(notify.device_type, 2) << "258 reads as 2";

    heartbeat.device_type = 0;
    heartbeat.device_id = "S1";
    Json::Value written;
    ASSERT_TRUE(heartbeat.ConvertToJsonValue(written));
    EXPECT_EQ(written["device_type"].asInt(), 0);
    EXPECT_EQ(written["device_id"].asString(), "S1");
    EXPECT_EQ(written["guid"].asString(), "g") << "the envelope read replaces the GUID";
    EXPECT_TRUE(written["error"].isObject());
}

TEST(HandShakeCmds, MainSensorListsItsAssistsOnlyWhenThereAreAny) {
    MutualRecognitionHandShakeCmd command(kMutual);
    HandShakeIdentity identity;
    identity.main_sensor = true;
    HandShakeIdentity::Set(identity);
    Json::Value value;
    ASSERT_TRUE(command.ConvertToJsonValue(value));
    EXPECT_FALSE(value.isMember("assist_sensor"));
    EXPECT_FALSE(value.isMember("master_id"));

    identity.assist_ids = {"A1", "A2"};
    identity.master_id = 4;
    HandShakeIdentity::Set(identity);
    // A fresh value, so that a key found below was written by this call and not left from the one
    // before.
    value = Json::Value();
    ASSERT_TRUE(command.ConvertToJsonValue(value));
    ASSERT_EQ(value["assist_sensor"].size(), 2u);
    EXPECT_EQ(value["assist_sensor"][1]["assist_id"].asString(), "A2");
    EXPECT_EQ(value["master_id"].asUInt(), 4u);

    // Read on the main sensor: the list is ignored.
    MutualRecognitionHandShakeCmd read(kMutual);
    ASSERT_TRUE(read.ConvertFromJsonValue(value));
    EXPECT_TRUE(read.assist_list.empty());
    EXPECT_FALSE(read.recognised);
    HandShakeIdentity::Set({});
}

TEST(HandShakeCmds, AssistIsRecognisedOnlyWhenListedWithEqualVersions) {
    HandShakeIdentity self;
    self.main_sensor = false;
    self.device_id = "A1";
    self.version = "1.2.3";
    self.camera_sdk_version = "41915";
    HandShakeIdentity::Set(self);
    struct Case {
        std::string assistJson, version, sdk;
        bool recognised;
    };
    // Versions are compared as exact text, so a trailing space is enough to fail. The sensor's own
    // entry may stand anywhere in the list, and an entry without assist_id does not stop the
    // search.
    const Case cases[] = {
        {R"([{"assist_id":"A1"}])", "1.2.3", "41915", true},
        {R"([{"assist_id":"A2"}])", "1.2.3", "41915", false},
        {R"([{"assist_id":"A1"}])", "1.2.3 ", "41915", false},
        {R"([{"assist_id":"A1"}])", "1.2.3", "41916", false},
        {R"([{"other":"A1"},{"assist_id":"A1"}])", "1.2.3", "41915", true},
        // An identifier sent as a number is read as its text.
        {R"([{"assist_id":41}])", "1.2.3", "41915", false},
    };
    for (const auto& c : cases) {
        MutualRecognitionHandShakeCmd command(kMutual);
        const std::string text =
            R"({"guid":"g","name":"n","description":"d","run_time_guid":"","device_type":0,)"
            R"("version":")" +
            c.version + R"(","hardware_sdk_version":")" + c.sdk + R"(","assist_sensor":)" + c.assistJson +
            "}";
        ASSERT_TRUE(command.ConvertFromJsonValue(Parse(text))) << text;
        EXPECT_EQ(command.recognised, c.recognised) << text;
    }
    // With "41" as its own identifier the sensor matches the number 41 in the list, and the entry
    // without assist_id stays as an empty text in front of it.
    self.device_id = "41";
    HandShakeIdentity::Set(self);
    MutualRecognitionHandShakeCmd numeric(kMutual);
    const std::string envelope =
        R"({"guid":"g","name":"n","description":"d","run_time_guid":"","device_type":0,)"
        R"("version":"1.2.3","hardware_sdk_version":"41915","assist_sensor":)";
    ASSERT_TRUE(numeric.ConvertFromJsonValue(Parse(envelope + R"([{"other":1},{"assist_id":41}]})")));
    EXPECT_EQ(numeric.assist_list, (std::vector<std::string>{"", "41"}));
    EXPECT_TRUE(numeric.recognised);
    // An entry that is no object is a reading error, as for any key of the wrong kind.
    MutualRecognitionHandShakeCmd broken(kMutual);
    EXPECT_THROW(broken.ConvertFromJsonValue(Parse(envelope + R"([5]})")), Json::LogicError);
    HandShakeIdentity::Set({});
}

TEST(HandShakeCmds, NetworkAddressNeedsAllThreeKeys) {
    ModifyNetWorkAddress command("4666277B-4626-433E-AEB0-F80D5EB35001");
    const std::string envelope = R"("guid":"g","name":"n","description":"d","run_time_guid":"")";
    // Two of the three keys make the reader return false, not throw; a missing key and a wrong
    // kind are told apart this way.
    EXPECT_FALSE(
        command.ConvertFromJsonValue(Parse("{" + envelope + R"(,"ip_address":"1","sub_net_mask":"2"})")));
    ASSERT_TRUE(command.ConvertFromJsonValue(
        Parse("{" + envelope + R"(,"ip_address":"1","sub_net_mask":"2","gate_way":"3"})")));
    EXPECT_EQ(command.gate_way, "3");

    ResetCommandStateCmd reset("D46E584C-B3BF-4A40-808F-D5F326D4BCE3");
    Json::Value written;
    ASSERT_TRUE(reset.ConvertToJsonValue(written));
    EXPECT_TRUE(written.isMember("cmd_state_str"));
    EXPECT_EQ(written["name"].asString(), "ResetCommandState");
}

}  // namespace
