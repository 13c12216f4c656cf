/*
 * Checks the logic module's heartbeat watch, its announcement and its answers to requests by
 * calling its functions directly, with no peer on a network. A test loads one of the layouts
 * below, feeds in message texts or changes a field, and then reads the reply, the state or the
 * parsed announcement. The heartbeat tests shorten the module's time limits and sleep past them,
 * so their pauses have to stay in proportion to those limits. The last test does without the
 * fixture and runs the module's own main loop.
 */
#include "Quorvane/modules/LogicModuleTestSupport.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/transport/MessageInfo.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace {

using namespace Quorvane;

using LogicModuleTest = Quorvane::testing::LogicModuleFixture;

const char* kStandalone = R"({"main_sensor":true,"main_sensor_id":"D1","row_index":0,"column_index":0,
    "master_id":0,"accelerator":{"is_accelerator_joined":false,"accelerator_ip":"","sensor_ip":""},
    "master_info":{"existed":false,"device_id":""}})";
// The assist sensor's row 1, column 2 and master_id 3 all differ, so a mix-up between them would
// show in the announcement.
const char* kWithAssist = R"({"main_sensor":true,"main_sensor_id":"D1","row_index":0,"column_index":0,
    "master_id":3,"assist_sensor":[{"sensor_id":"A1","enable":true,"row_index":1,"column_index":2,"master_id":3}],
    "accelerator":{"is_accelerator_joined":false,"accelerator_ip":"","sensor_ip":""},
    "master_info":{"existed":false,"device_id":""}})";

TEST_F(LogicModuleTest, HeartbeatIsOnlyKeptWithSomeoneToWatch) {
    Start(kStandalone);
    EXPECT_FALSE(Logic().heartbeat_enabled_) << "a main sensor without assist sensors";
    // No heartbeat has come in, and still no restart may be ordered, since nobody is being
    // watched.
    for (int i = 0; i < 3; ++i) Logic().FixedUpdate();
    EXPECT_TRUE(commands.empty());
}

// The watch in numbers, with a limit of 500 ms: the handshake starts it at 0, a heartbeat of type
// 1 arrives at about 300, and the check at about 600 finds 300 ms of silence and does nothing.
// Without that heartbeat it would find 600 and restart. The last check comes 600 ms later, finds
// about 900 ms of silence and orders the reboot.
TEST_F(LogicModuleTest, MainSensorRestartsWhenAnAssistFallsSilent) {
    Start(kWithAssist);
    ASSERT_TRUE(Logic().heartbeat_enabled_);
    Logic().heartbeat_timeout_ms_ = 500;
    // With a period of zero, each FixedUpdate call does the heartbeat work at once instead of
    // waiting for its turn.
    Logic().heartbeat_period_ms_ = 0;
    Logic().FixedUpdate();  // nobody handshaken yet: the watch is only armed
    Logic().UpdateAssistHandShakeState("A1", true);
    EXPECT_TRUE(Logic().GetHeartbeatState()) << "the watch starts now";

    // Heartbeats of other device types do not count; type 1 does.
    std::string reply;
    for (int type : {0, 3}) {
        ASSERT_TRUE(Logic().BackendHeartbeatResponseFunc(Heartbeat(type, "A1"), reply));
        EXPECT_EQ(reply, "Success");
    }
    // A text that is no heartbeat gets the same answer and counts for nobody.
    for (const char* text : {"not json", R"({"guid":"1DDB378D-0415-4F40-815F-37E19B86FAC1"})"}) {
        // Cleared so that the "Success" of the call before cannot pass for the answer to this one.
        reply.clear();
        ASSERT_TRUE(Logic().BackendHeartbeatResponseFunc(text, reply));
        EXPECT_EQ(reply, "Success") << text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(Logic().BackendHeartbeatResponseFunc(Heartbeat(1, "A1"), reply));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Logic().FixedUpdate();
    EXPECT_TRUE(commands.empty()) << "the assist's heartbeat kept it alive";

    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Logic().FixedUpdate();
    // Compares the whole list, so a second command would fail the test as well.
    EXPECT_EQ(commands, (std::vector<std::string>{"reboot"})) << "through the platform hook, never the machine";
}

TEST_F(LogicModuleTest, AssistSensorWatchesTheMainSensorsHeartbeat) {
    Start(R"({"main_sensor":false,"main_sensor_id":"M1","row_index":0,"column_index":0,"master_id":0,
        "accelerator":{"is_accelerator_joined":false,"accelerator_ip":"","sensor_ip":""},
        "master_info":{"existed":false,"device_id":""}})");
    EXPECT_TRUE(Logic().heartbeat_enabled_) << "an assist sensor always watches";
    // Without a handshake there is no main sensor whose silence could count, so the state is good.
    EXPECT_TRUE(Logic().GetHeartbeatState()) << "no handshake with the main sensor yet";
    Logic().heartbeat_timeout_ms_ = 50;
    Logic().UpdateMainHandShakeState("M1", true);
    // Stands for a main sensor that has been handshaken and then not heard from. The state turns
    // bad because the handshake is now in place.
    Logic().master_heartbeat_alive_ = false;
    EXPECT_FALSE(Logic().GetHeartbeatState());

    const std::string main = Heartbeat(0, "M1");
    // A main sensor's heartbeat comes as a published message with data and size, not as a request,
    // so there is no reply to check.
    Logic().BackendSubsrciptHeartbeatCallback(main.data(), static_cast<std::uint32_t>(main.size()), Transport::v1::MessageInfo());
    EXPECT_TRUE(Logic().GetHeartbeatState());
    const std::string assist = Heartbeat(1, "A9");
    // 80 ms are longer than the limit of 50, so the main sensor's heartbeat is out of date. The
    // assist's message that follows must not renew it.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    Logic().BackendSubsrciptHeartbeatCallback(assist.data(), static_cast<std::uint32_t>(assist.size()), Transport::v1::MessageInfo());
    EXPECT_FALSE(Logic().GetHeartbeatState()) << "an assist's heartbeat is not the main sensor's";
}

TEST_F(LogicModuleTest, AnnouncementOfAStandaloneMainSensor) {
    Start(kStandalone);
    Logic().UpdateBoardMessage();
    auto [ok, record] = utility::StdStringToJson(Logic().GetBoardMessage());
    ASSERT_TRUE(ok);
    EXPECT_EQ((*record)["identify"].asString(), "8CF9F080-3961-47EC-89E1-0D3AA9B8B67C");
    // The group takes the main sensor's id from the layout.
    EXPECT_EQ((*record)["group_id"].asString(), "D1");
    EXPECT_FALSE((*record)["is_multi_system"].asBool());
    EXPECT_FALSE(record->isMember("assist_sensor"));
    EXPECT_FALSE(record->isMember("master_sensor"));
    EXPECT_EQ(Logic().GetBoardMessage().find('\n'), std::string::npos) << "one line";
}

TEST_F(LogicModuleTest, AnnouncementListsAssistSensors) {
    Start(kWithAssist);
    {
        // The block releases the settings lock before UpdateBoardMessage is called.
        auto& settings = utility::Module<APPSettingManager>::Instance();
        auto lock = settings.Lock();
        settings.peer_channel_types_["A1"] = "x7";
    }
    Logic().UpdateBoardMessage();
    auto [ok, record] = utility::StdStringToJson(Logic().GetBoardMessage());
    ASSERT_TRUE(ok);
    ASSERT_EQ((*record)["assist_sensor"].size(), 1u);
    const Json::Value& assist = (*record)["assist_sensor"][0];
    EXPECT_EQ(assist["device_id"].asString(), "A1");
    EXPECT_EQ(assist["index_column"].asUInt(), 2u);
    // The layout lists the sensor as enabled, but no handshake with it has been reported, and the
    // announcement goes by the handshake.
    EXPECT_FALSE(assist["connected_state"].asBool());
    EXPECT_FALSE(assist.isMember("host_ip_address")) << "no handshake information yet";
    EXPECT_EQ(assist["channel_type"].asInt(), 0) << "a channel text that is not a number";
    EXPECT_TRUE((*record)["is_multi_system"].asBool());
    // Both layouts hold the same master_info, yet the standalone announcement has no
    // master_sensor, so master_info alone does not decide whether it appears.
    EXPECT_TRUE(record->isMember("master_sensor"));
}

// The transport's host address for this process while it lives; the one
// before comes back afterwards.
class TransportAddress {
public:
    explicit TransportAddress(const char* address) {
        // The value is copied, because the pointer from getenv need not stay valid once the
        // variable is changed. A variable that was not set leaves before_ empty, and the
        // destructor then removes it instead of setting it to an empty text.
        if (const char* before = std::getenv("TRANSPORT_IP")) {
            before_ = before;
        }
        Set(address);
    }
    ~TransportAddress() {
        if (before_) {
            Set(before_->c_str());
        } else {
            ::unsetenv("TRANSPORT_IP");
        }
    }
    // The last argument makes setenv replace an existing value. Being static, it can change the
    // address while an object lives, and that object still brings back the value from before its
    // construction.
    static void Set(const char* address) { ::setenv("TRANSPORT_IP", address, 1); }

private:
    std::optional<std::string> before_;
};

// The host address of the first announcement stays, whatever the address
// found later.
TEST_F(LogicModuleTest, TheAnnouncedHostAddressIsTheFirstOne) {
    Start(kStandalone);
    TransportAddress address("10.0.0.7");
    Logic().UpdateBoardMessage();
    TransportAddress::Set("10.0.0.8");
    // Shows that the module does see the new address. The old one in the announcement is therefore
    // kept on purpose and not just because the change went unnoticed.
    ASSERT_EQ(Logic().GetHostIp(), "10.0.0.8");
    Logic().UpdateBoardMessage();
    auto [ok, record] = utility::StdStringToJson(Logic().GetBoardMessage());
    ASSERT_TRUE(ok);
    EXPECT_EQ((*record)["host_ip_address"].asString(), "10.0.0.7");
}

TEST_F(LogicModuleTest, EmulatorIdentifiesItselfOnLoopback) {
    // The layout is the standalone one again, so the other identify value and the loopback address
    // come from the device type alone.
    Start(kStandalone, "emulator");
    EXPECT_EQ(Logic().GetHostIp(), "127.0.0.1");
    Logic().UpdateBoardMessage();
    auto [ok, record] = utility::StdStringToJson(Logic().GetBoardMessage());
    ASSERT_TRUE(ok);
    EXPECT_EQ((*record)["identify"].asString(), "490DF703-F467-4CE0-AB27-5D5AA42BA37A");
    EXPECT_EQ((*record)["host_ip_address"].asString(), "127.0.0.1");
}

// A request nested far deeper than the JSON reader allows gets an error
// reply from the desktop responder and the heartbeat responder's only answer,
// and the module stays in service.
TEST_F(LogicModuleTest, DeeplyNestedRequestsGetAnErrorReply) {
    Start(kWithAssist);
    // The brackets are balanced, so the depth of 20000 is the one thing wrong with the text.
    // JsonCpp throws an exception when its nesting limit is passed, where ordinary bad input just
    // makes parsing fail, so the responders have to cope with both.
    const std::string deep = R"({"guid":"70189C4C-310C-4336-B97A-84F860D2CEA1","run_time_guid":"r","x":)" +
                             std::string(20000, '[') + std::string(20000, ']') + "}";
    {
        std::string reply;
        ASSERT_TRUE(Logic().FrontendResponseFunc(deep, reply));
        auto [ok, value] = utility::StdStringToJson(reply);
        ASSERT_TRUE(ok) << reply;
        EXPECT_NE((*value)["err_code"].asInt(), 0) << reply;
        EXPECT_FALSE((*value)["err_msg"].asString().empty());
    }
    {
        std::string reply;
        ASSERT_TRUE(Logic().BackendHeartbeatResponseFunc(deep, reply));
        EXPECT_EQ(reply, "Success");
    }
    // This text is never closed either. The callback gives no reply, so the check is that the call
    // returns and that the module still answers the heartbeat below.
    const std::string deepHeartbeat = std::string(20000, '[');
    Logic().BackendSubsrciptHeartbeatCallback(deepHeartbeat.data(), static_cast<std::uint32_t>(deepHeartbeat.size()),
                                              Transport::v1::MessageInfo());
    std::string reply;
    ASSERT_TRUE(Logic().BackendHeartbeatResponseFunc(Heartbeat(1, "A1"), reply));
    EXPECT_EQ(reply, "Success") << "still in service";
}

TEST_F(LogicModuleTest, DesktopRequestWithoutTheHubStillNeedsAGuid) {
    Start(kStandalone);
    std::string reply;
    // An unfinished object, from which no guid can be read. The reply therefore names an empty
    // guid along with its error.
    ASSERT_TRUE(Logic().FrontendResponseFunc("{", reply));
    auto [ok, value] = utility::StdStringToJson(reply);
    ASSERT_TRUE(ok);
    EXPECT_NE((*value)["err_code"].asInt(), 0) << "refused before it reaches the hub";
    EXPECT_EQ((*value)["guid"].asString(), "");
}

// The desktop program's tool edits are commands of the project store; the
// logic module's loop makes them known with the others.
TEST(LogicModuleLoop, ItsFactoryKnowsTheToolEditAndStatisticsCommands) {
    utility::Module<LogicModule>::StartUp();
    // The test neither starts the command factory nor registers commands itself; that is left to
    // the main loop.
    utility::Module<LogicModule>::Instance().BeginMainLoop();
    const auto& factory = command::CommandFactory::Instance();
    // An unknown guid gives a null pointer. The answers are kept as plain values so that the
    // factory is not used after EndMainLoop.
    const bool addTool = factory.CreateCommandByGuid("6124235B-1777-46D0-8B3C-7158A8E48926") != nullptr;
    const bool resetStatistics = factory.CreateCommandByGuid("801F3603-D655-4ED9-A141-3EFD71B75B0B") != nullptr;
    const bool projectGet = factory.CreateCommandByGuid("08AC8F2C-C128-4DB7-B152-A86993B4CCC5") != nullptr;
    utility::Module<LogicModule>::Instance().EndMainLoop();
    utility::Module<LogicModule>::ShutDown();
    EXPECT_TRUE(addTool);
    EXPECT_TRUE(resetStatistics);
    EXPECT_TRUE(projectGet);
}

}  // namespace
