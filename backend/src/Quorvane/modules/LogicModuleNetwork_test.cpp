// The logic module's endpoints on a private network namespace.

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/MultiSensorStatisticsSyncModule.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/HandOffActor.h"
#include "Quorvane/modules/DesktopClientRecord.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/sdk_server/RealtimeHightSpeedTransport.h"
#include "Quorvane/transport/Node.h"
#include "Quorvane/transport/TestPeers.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <caf/all.hpp>
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace Quorvane;

// Runs a LogicModule with its network open on a folder of its own, while nodes made by the tests
// play the other sensors and the desktop. A test calls Start first, because Logic() reaches the
// instance that Start creates, and adds StartRecordingHub where it wants to see what is handed to
// the actors. The tests set the module's fields and call its periodic functions themselves, so
// handshakes and connection checks are driven from the test body.
class LogicNetworkTest : public ::testing::Test {
protected:
    // assistJson is pasted into the settings unquoted, so it has to be a complete JSON array, "[]"
    // for no assist sensors. mainSensor goes both into the file and into the module, which keeps
    // the two in agreement. The function returns void because the ASSERT_ macros need that.
    void Start(const std::string& assistJson, bool mainSensor = true) {
        std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, folder.Path(), std::filesystem::copy_options::recursive);
        // Replaces the copied default settings. The stream is a temporary that closes at the end
        // of this statement, so the text is on disk before InitSetting runs.
        std::ofstream(folder / "Data/Vek/Settings.json")
            << R"({"global_setting":{"list":[{"guid":"0B523227-910C-4B98-A736-BBC1E5E12EA4","sensor_layout":{)"
            << R"("main_sensor":)" << (mainSensor ? "true" : "false")
            << R"(,"main_sensor_id":"00000000","row_index":0,"column_index":0,"master_id":0,)"
            << R"("assist_sensor":)" << assistJson << R"(,"accelerator":{"is_accelerator_joined":false,)"
            << R"("accelerator_ip":"","sensor_ip":""},"master_info":{"existed":false,"device_id":""}}}]}})";
        // Done before any module starts, so that relative data paths lead to the files written
        // above.
        utility::filesystem::SetWorkingDirectory(folder.Path());
        utility::Module<LogicModule>::StartUp();
        utility::Module<command::CommandFactory>::StartUp();
        command::CmdUtility::RegisterAllCmd();
        ASSERT_TRUE(Logic().InitSetting());
        // Role and group are set by hand between InitSetting and InitNet. The group has to equal
        // the partition used by Peer and DesktopProgram, or their nodes and the module would not
        // find each other.
        Logic().is_main_sensor_ = mainSensor;
        Logic().group_id_ = "00000000";
        ASSERT_TRUE(Logic().InitNet());
    }
    void TearDown() override {
        // The modules go down in the reverse of the order in which they were started. Each is
        // asked first whether it runs, since the tests start different sets of them and Start may
        // have ended early.
        if (utility::Module<ActorManagerModule>::IsStartedUp()) {
            utility::Module<ActorManagerModule>::ShutDown();
            // The factory holds this fixture's pointer, so it is emptied before the fixture goes
            // away.
            ActorManagerModule::SetRouteManagerFactory({});
        }
        if (utility::Module<MultiSensorStatisticsSyncModule>::IsStartedUp()) {
            utility::Module<MultiSensorStatisticsSyncModule>::ShutDown();
        }
        if (utility::Module<command::CommandFactory>::IsStartedUp()) {
            utility::Module<command::CommandFactory>::ShutDown();
        }
        if (utility::Module<LogicModule>::IsStartedUp()) {
            utility::Module<LogicModule>::ShutDown();
        }
        utility::filesystem::SetWorkingDirectory("");
        // The record is reached through static functions and outlives the fixture; a program
        // recorded by one test would otherwise still be the current one in the next.
        DesktopClientRecord::Set({});
    }
    static LogicModule& Logic() { return utility::Module<LogicModule>::Instance(); }

    // A hub that only records the connection notices routed to it.
    void StartRecordingHub() {
        // The actor system is built from actor_config and handed to ActorManagerModule below, so
        // it has to exist before that module starts and stay until it is shut down.
        actors = std::make_unique<caf::actor_system>(actor_config);
        ActorManagerModule::SetRouteManagerFactory([this](caf::actor_system& sys, ActorSystemConfig&) {
            return sys.spawn<FunctionHandOffActor>([this](caf::event_based_actor*) -> caf::behavior {
                return {
                    [this](std::uint32_t mask, StateNotifySharePtr notify) {
                        // Other kinds of notice give a null pointer here and are dropped. A kept
                        // one becomes the mask in decimal and the state, so mask 12 would read "12
                        // connected" or "12 gone".
                        if (auto connect = std::dynamic_pointer_cast<FrontendConnectStateNotify>(notify)) {
                            notices.Add(std::to_string(mask) + (connect->connected ? " connected" : " gone"));
                        }
                    },
                    [](std::uint32_t, try_init_state) {},
                    [this](StateNotifySharePtr notify) {
                        // Requests come without a mask and so match this handler, not the first
                        // one. Just the sender is kept, in order of arrival.
                        if (auto request = std::dynamic_pointer_cast<FrontendRequstNotify>(notify)) {
                            request_senders.Add(request->sender);
                        }
                    },
                };
            });
        });
        // Starts after the factory is set, so that the module gets the recording hub as its route
        // manager.
        utility::Module<ActorManagerModule>::StartUp(*actors, actor_config);
    }

    // A node of another program on the logic module's partition.
    static std::unique_ptr<Transport::v1::Node> Peer() {
        Transport::v1::NodeOptions options;
        options.SetPartition("00000000");
        return std::make_unique<Transport::v1::Node>(options);
    }

    // Sends handshake `step` (no pause between sends) until `listener`, on the
    // main sensor's topic, has heard it; `published` collects what it hears.
    bool HandShakeHeard(Transport::v1::Node& listener, std::uint8_t step) {
        // published has to be empty on entry, because a message already in it would end the wait
        // on the first pass. The listener must not outlive the fixture, since this callback writes
        // into it.
        const bool subscribed = listener.SubscribeRaw(
            "/Quorvane/backend/json", [this](const char* data, std::uint32_t size, const Transport::v1::MessageInfo&) {
                published.Add(std::string(data, size));
            });
        Logic().hand_shake_period_ms_ = 0;
        Logic().hand_shake_step_ = step;
        // Sending is repeated because a message published before the two nodes have found each
        // other is lost to the listener. More than one copy may therefore arrive, and tests
        // compare sizes or look at the last item instead of expecting exactly one.
        return subscribed && Transport::v1::test::Eventually([&] {
                   // Lets the clock advance between calls, so that a period of zero has run out
                   // each time.
                   std::this_thread::sleep_for(std::chrono::milliseconds(2));
                   Logic().HandShakeMsgCommunication();
                   return published.Size() > 0;
               });
    }

    // Declared first and so destroyed last, after the actors and inboxes below.
    Quorvane::testing::TestFolder folder;
    Transport::v1::test::Inbox<std::string> published;  // outlives the listeners that write it
    Transport::v1::test::Inbox<std::string> notices;    // outlives the actors that write it
    Transport::v1::test::Inbox<std::string> request_senders;
    // The actor system refers to this configuration for as long as it lives. Members are destroyed
    // in reverse order, so the configuration has to stand before actors.
    ActorSystemConfig actor_config;
    std::unique_ptr<caf::actor_system> actors;
};

// One enabled assist sensor, which is enough for a main sensor to open its frame channels; with
// "[]" it opens none.
const char* kOneAssist = R"([{"sensor_id":"A1","enable":true,"row_index":1,"column_index":0,"master_id":0}])";
// The guid of the command that handshake step 1 sends. Step 4 sends a different one, so the guid
// tells the steps apart.
const char* kMutualRecognitionGuid = "1DDB378D-0415-4F40-815F-37E19B86FAC1";

std::string Field(const std::string& text, const char* key) {
    Json::Value value;
    std::istringstream in(text);
    // The order matters: isMember may be asked of an object but not of an array or a plain value,
    // so isObject has to come before it.
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &value, nullptr) || !value.isObject() ||
        !value.isMember(key)) {
        return "<none>";
    }
    return value[key].asString();
}

// The network opens without any assist sensor, but the channels between sensors do not. The next
// test is the counterpart, with one assist sensor in the layout.
TEST_F(LogicNetworkTest, StandaloneMainSensorOpensNoSensorChannels) {
    Start("[]");
    EXPECT_TRUE(Logic().IsNetInit());
    EXPECT_FALSE(Logic().HasFrameChannels());
}

TEST_F(LogicNetworkTest, MainSensorReceivesAnAssistsTemperature) {
    Start(R"([{"sensor_id":"A1","enable":true,"row_index":1,"column_index":0,"master_id":0}])");
    ASSERT_TRUE(Logic().HasFrameChannels());
    // The layout comes from the settings that Start loaded, so this module can only be started
    // afterwards.
    utility::Module<MultiSensorStatisticsSyncModule>::StartUp(Logic().MakeSensorLayout());

    // An assist sensor's sending end, as its logic module would run it.
    const std::string message = R"({"A1":4567})";
    // message and sent are declared before assist, so they are still there for the callbacks below
    // until assist has been destroyed.
    std::atomic<bool> sent{false};
    RealtimeHightSpeedTransport assist;
    assist.Init(false, Logic().GetHostIp(), 18988,
                std::make_unique<RealtimeTransportClientCB>(
                    [&]() -> std::pair<bool, std::uint32_t> {
                        // The first call finds false, sets it to true and goes on to offer the 11
                        // bytes of the message. Later calls find true, wait 20 ms so that the
                        // polling does not spin, and report that there is nothing to send. The
                        // record is thus offered once.
                        if (sent.exchange(true)) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                            return {false, 0};
                        }
                        return {true, static_cast<std::uint32_t>(message.size())};
                    },
                    [&](void* buffer, std::uint32_t size) { std::memcpy(buffer, message.data(), size); }));

    // The result of the wait is not checked. If time runs out, the comparison below fails and
    // prints what the module holds.
    auto& statistics = utility::Module<MultiSensorStatisticsSyncModule>::Instance();
    // A loaded machine may take a while to carry the first record over.
    Transport::v1::test::Eventually([&] { return statistics.GetValue("A1").has_value(); },
                                    std::chrono::seconds(60));
    // The number comes out just as it was sent, without scaling.
    EXPECT_EQ(statistics.GetValue("A1"), std::optional<std::int16_t>(4567));
}

TEST_F(LogicNetworkTest, MainSensorPublishesItsHandshakeStepAsOftenAsCounted) {
    Start(kOneAssist);
    Logic().hand_shake_sending_ = true;
    auto listener = Peer();
    // Runs without a count and proves that the listener is connected. Without this, messages of
    // the counted round could be lost before the nodes have met.
    ASSERT_TRUE(HandShakeHeard(*listener, 1));
    // Then a count of two.
    Logic().hand_shake_count_enabled_ = true;
    Logic().hand_shake_count_ = 2;
    const std::size_t before = published.Size();
    // Ten calls, each with its period run out, are far more than the count allows. Two of them
    // send and bring the count from 2 to 0; the other eight must send nothing.
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Logic().HandShakeMsgCommunication();
    }
    EXPECT_EQ(Logic().hand_shake_count_, 0);
    // First waits for the two expected messages, then 300 ms more, so that a surplus one has time
    // to arrive before the size is compared again. With 1 message before, the size must reach 3
    // and stay there.
    ASSERT_TRUE(Transport::v1::test::Eventually([&] { return published.Size() >= before + 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(published.Size(), before + 2) << "no more than counted";
    const std::string text = published.Items().back();
    EXPECT_EQ(Field(text, "guid"), kMutualRecognitionGuid) << text;
    EXPECT_EQ(Field(text, "device_type"), "0") << "from a main sensor";
    // The counterpart is the assist sensor, which clears this flag once its request has been
    // answered.
    EXPECT_TRUE(Logic().hand_shake_sending_) << "a main sensor keeps offering its handshake";
}

// The recognition names the address the sensor's frame channel listens on
// (the transport's host), which its peers connect to, on a PC as well.
TEST_F(LogicNetworkTest, TheRecognitionNamesTheAddressTheChannelsUse) {
    Start(kOneAssist);
    auto listener = Peer();
    ASSERT_TRUE(HandShakeHeard(*listener, 1));
    const std::string text = published.Items().back();
    ASSERT_EQ(Field(text, "guid"), kMutualRecognitionGuid) << text;
    // Checked by itself, because two empty addresses would also pass the comparison below.
    EXPECT_FALSE(Logic().GetHostIp().empty());
    EXPECT_EQ(Field(text, "ip_address"), Logic().GetHostIp()) << text;
}

TEST_F(LogicNetworkTest, HandshakeStepsOutsideOneToFourSendNothing) {
    Start(kOneAssist);
    auto listener = Peer();
    // Step 4 is a valid step and shows that the listener hears the module. Silence after the steps
    // below then means that nothing was sent, not that nobody was listening.
    ASSERT_TRUE(HandShakeHeard(*listener, 4));
    // The values just below and just above the valid range 1 to 4.
    for (std::uint8_t step : {0, 5}) {
        Logic().hand_shake_step_ = step;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Logic().HandShakeMsgCommunication();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const auto& text : published.Items()) {
        EXPECT_EQ(Field(text, "guid"), "1566EA24-0B1F-459B-9C8D-D71E0B271C68") << "only step 4's command";
    }
}

// An assist sensor does not publish its handshake but sends it as a request to the service that
// the main sensor offers, played here by a peer. The answer "Success" ends its handshake.
TEST_F(LogicNetworkTest, AssistSensorAsksTheMainSensorOnceAndStops) {
    Start("[]", false);
    auto mainSensor = Peer();
    Transport::v1::test::Inbox<std::string> asked;
    // The extra parentheses keep the commas between the template arguments from splitting the
    // macro's argument. The service is offered before the handshake call below, since that call is
    // made only once.
    ASSERT_TRUE((mainSensor->Advertise<std::string, std::string>(
        "/Quorvane/backend/json_req_rep",
        std::function<bool(const std::string&, std::string&)>([&](const std::string& request, std::string& reply) {
            asked.Add(request);
            reply = "Success";
            return true;
        }))));
    Logic().hand_shake_period_ms_ = 0;
    Logic().hand_shake_sending_ = true;
    Logic().hand_shake_step_ = 1;
    Logic().hand_shake_count_enabled_ = true;
    // Five sends are allowed and a single call is made, so the count cannot have run out. That
    // sending stops all the same, with the step back at 0 and counting switched off, comes from
    // the answered request.
    Logic().hand_shake_count_ = 5;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Logic().HandShakeMsgCommunication();
    EXPECT_FALSE(Logic().hand_shake_sending_);
    EXPECT_EQ(Logic().hand_shake_step_, 0);
    EXPECT_FALSE(Logic().hand_shake_count_enabled_);
    ASSERT_TRUE(Transport::v1::test::Eventually([&] { return asked.Size() == 1; }));
    EXPECT_EQ(Field(asked.Items()[0], "guid"), kMutualRecognitionGuid);
    EXPECT_EQ(Field(asked.Items()[0], "device_type"), "1") << "from an assist sensor";
}

// What the main sensor forwards (one command or several at once) and its
// handshake reach the other backends named by the main sensor's device id.
TEST_F(LogicNetworkTest, EveryPublishedCommandNamesTheMainSensor) {
    Start(kOneAssist);
    std::string ownId;
    {
        // The block releases the settings lock before the module is called below, so the test does
        // not hold it while the module works.
        auto& settings = utility::Module<APPSettingManager>::Instance();
        auto lock = settings.Lock();
        ownId = settings.device_id_;
    }
    // A missing main_sensor_id reads as an empty text further down, so an empty id here would let
    // such messages pass.
    ASSERT_FALSE(ownId.empty());
    auto listener = Peer();
    ASSERT_TRUE(HandShakeHeard(*listener, 1));
    EXPECT_EQ(Field(published.Items().back(), "main_sensor_id"), ownId) << published.Items().back();

    // Carries another sensor's id, which has to be replaced and not kept. The commands in the
    // array below carry none, so there the id has to be added, to each element by itself.
    const std::string reboot = R"({"guid":"CF59481C-CC9B-4799-B36C-31C27346CF1E","run_time_guid":"R-1",)"
                               R"("main_sensor_id":"SOMEONE-ELSE"})";
    const std::string several = R"([{"guid":"3906FEF2-00E7-4E84-9719-2794652CACF8","fps":30},)"
                                R"({"guid":"CF59481C-CC9B-4799-B36C-31C27346CF1E"}])";
    // Searches the raw text, so it works for a single command and for an array alike. "R-1" marks
    // the reboot command and "3906FEF2" the array.
    const auto heard = [&](const char* part) {
        for (const std::string& text : published.Items()) {
            if (text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    // Both are published again on each pass until both have been heard, so published may hold
    // several copies, besides the handshake from above. The loop below checks them all.
    ASSERT_TRUE(Transport::v1::test::Eventually(
        [&] {
            Logic().BackendPublicMsg(reboot);
            Logic().BackendPublicMsg(several);
            return heard("R-1") && heard("3906FEF2");
        },
        std::chrono::seconds(60)));
    for (const std::string& text : published.Items()) {
        Json::Value value;
        std::istringstream in(text);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &value, nullptr)) << text;
        // The handshake and the single command are objects and carry the id at the top. An array
        // has no such member, so its elements are looked at one by one.
        if (!value.isArray()) {
            EXPECT_EQ(value["main_sensor_id"].asString(), ownId) << text;
            continue;
        }
        for (const Json::Value& command : value) {
            EXPECT_EQ(command["main_sensor_id"].asString(), ownId) << text;
        }
    }
}

TEST_F(LogicNetworkTest, DesktopConnectionIsNoticedWhenItComesAndGoes) {
    Start("[]");
    StartRecordingHub();
    Logic().CheckConnectState();
    EXPECT_FALSE(Logic().frontend_connected_);
    EXPECT_EQ(notices.Size(), 0u) << "no change, no notice";
    // The notice is routed to both module types at once by joining their bits. The hub writes the
    // mask in decimal, so the expected text is built the same way.
    const std::string noticeMask = std::to_string(EModuleTyp_BatchCmd | EModuleTyp_PointCloudGen);
    {
        // The desktop lives just as long as this block. Leaving it destroys the node and takes its
        // service away, which is the disconnection checked afterwards.
        auto desktop = Peer();
        ASSERT_TRUE((desktop->Advertise<std::string, std::string>(
            "/Quorvane/frontend/json_frontend_response_to_backend",
            std::function<bool(const std::string&, std::string&)>([](const std::string&, std::string& reply) {
                reply = "{}";
                return true;
            }))));
        // The service is discovered some time after it is offered, so the check is repeated until
        // it sees the desktop.
        ASSERT_TRUE(Transport::v1::test::Eventually([&] {
            Logic().CheckConnectState();
            return Logic().frontend_connected_;
        }));
        EXPECT_EQ(Logic().board_interval_s_, 6u) << "a connected desktop needs fewer announcements";
        // The notice passes through the actors and arrives later than the flag. One is expected
        // however often the check above ran, because a notice is sent when the state changes and
        // not at each check.
        ASSERT_TRUE(Transport::v1::test::Eventually([&] { return notices.Size() == 1; }));
        EXPECT_EQ(notices.Items()[0], noticeMask + " connected");
    }
    // Allows 20 seconds, as it may take a while until the vanished node is no longer seen.
    ASSERT_TRUE(Transport::v1::test::Eventually(
        [&] {
            Logic().CheckConnectState();
            return !Logic().frontend_connected_;
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(Logic().board_interval_s_, 3u);
    ASSERT_TRUE(Transport::v1::test::Eventually([&] { return notices.Size() == 2; }));
    EXPECT_EQ(notices.Items()[1], noticeMask + " gone");
}

// A desktop program: a node on the sensor's partition that offers the
// response service the sensor answers to.
std::unique_ptr<Transport::v1::Node> DesktopProgram() {
    Transport::v1::NodeOptions options;
    options.SetPartition("00000000");
    auto node = std::make_unique<Transport::v1::Node>(options);
    node->Advertise<std::string, std::string>(
        "/Quorvane/frontend/json_frontend_response_to_backend",
        std::function<bool(const std::string&, std::string&)>([](const std::string&, std::string& reply) {
            reply = "Success";
            return true;
        }));
    return node;
}

// A desktop request; true when the sensor acknowledged it.
bool SendDesktopRequest(Transport::v1::Node& node) {
    bool acknowledged = false;
    const std::function<void(const std::string&, bool)> done = [&](const std::string& reply, bool result) {
        acknowledged = result && Field(reply, "err_code") == "0";
    };
    const bool sent = node.Request<std::string, std::string>(
        "/Quorvane/frontend/json_req_rep", std::string(R"({"guid":"7D4B8F02-6C7D-4C8E-A3AF-FFBD4B5A39EE"})"),
        done);
    // Read as soon as Request returns, so the callback has to have run within that call.
    return sent && acknowledged;
}

// The first program that offers the response service is recorded and kept
// while it offers it; requests reach the hub with their sending node; once
// the recorded program is gone, the next one that offers the service is
// recorded at its first request, before any connection check; a node that
// offers nothing never is.
TEST_F(LogicNetworkTest, TheConnectedDesktopProgramIsRecordedAndRequestsNameTheirSender) {
    Start("[]");
    StartRecordingHub();
    auto first = DesktopProgram();
    ASSERT_TRUE(Transport::v1::test::Eventually([&] {
        Logic().CheckConnectState();
        return DesktopClientRecord::Current() == first->NodeUuid();
    }));
    // Created after the first program has been recorded, so there is no doubt which of the two the
    // record names.
    auto second = DesktopProgram();
    auto bystander = Peer();
    ASSERT_TRUE(SendDesktopRequest(*second));
    ASSERT_TRUE(SendDesktopRequest(*bystander));
    // The acknowledgement does not wait for the hub, so the notices may arrive later. The requests
    // were sent one after the other, which fixes the order of the senders.
    ASSERT_TRUE(Transport::v1::test::Eventually([&] { return request_senders.Size() == 2; }));
    EXPECT_EQ(request_senders.Items()[0], second->NodeUuid());
    EXPECT_EQ(request_senders.Items()[1], bystander->NodeUuid());
    // The second program offers the service too and has even sent a request, but the record must
    // not move while the first one is there.
    Logic().CheckConnectState();
    EXPECT_EQ(DesktopClientRecord::Current(), first->NodeUuid()) << "the recorded program still offers its service";

    first.reset();
    // The place is free now and the bystander is the first to ask. Only its own id is ruled out,
    // since the record may still name the first program or nobody.
    ASSERT_TRUE(SendDesktopRequest(*bystander));
    EXPECT_NE(DesktopClientRecord::Current(), bystander->NodeUuid()) << "it offers no response service";
    // No CheckConnectState call stands between first.reset() and this request, so it is the
    // request itself that records the second program.
    ASSERT_TRUE(SendDesktopRequest(*second));
    EXPECT_EQ(DesktopClientRecord::Current(), second->NodeUuid());

    // With the last program gone, it is the connection check that empties the record.
    second.reset();
    ASSERT_TRUE(Transport::v1::test::Eventually([&] {
        Logic().CheckConnectState();
        return DesktopClientRecord::Current().empty();
    }));
}

}  // namespace
