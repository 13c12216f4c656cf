// When the logic module's heartbeat watch starts, and whom it watches.

#include "Quorvane/modules/LogicModuleTestSupport.h"
#include "Quorvane/transport/MessageInfo.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace Quorvane;

constexpr std::uint64_t kTimeoutMs = 100;
// Well past the time-out, however loaded the machine.
constexpr auto kPastTheTimeout = std::chrono::milliseconds(3 * kTimeoutMs);

// A main sensor with assist sensors A1 and A2, no network; restarts are
// recorded, never carried out.
class HeartbeatWatch : public Quorvane::testing::LogicModuleFixture {
protected:
    void SetUp() override {
        Start(R"({"main_sensor":true,"main_sensor_id":"D1","row_index":0,"column_index":0,"master_id":3,)"
              R"("assist_sensor":[{"sensor_id":"A1","enable":true,"row_index":1,"column_index":0,"master_id":3},)"
              R"({"sensor_id":"A2","enable":true,"row_index":2,"column_index":0,"master_id":3}],)"
              R"("accelerator":{"is_accelerator_joined":false,"accelerator_ip":"","sensor_ip":""},)"
              R"("master_info":{"existed":false,"device_id":""}})");
        ASSERT_TRUE(Logic().is_main_sensor_);
        ASSERT_TRUE(Logic().heartbeat_enabled_);
        Logic().heartbeat_timeout_ms_ = kTimeoutMs;
        Logic().heartbeat_period_ms_ = 0;
    }

    // Runs the module's frame, waits past the time-out, runs it again.
    void RunPastTheTimeout(const std::function<void()>& meanwhile = [] {}) {
        Logic().FixedUpdate();
        std::this_thread::sleep_for(kPastTheTimeout);
        meanwhile();
        Logic().FixedUpdate();
        Logic().FixedUpdate();
    }
    static std::string Heartbeat(const std::string& id) { return LogicModuleFixture::Heartbeat(1, id); }
};

TEST_F(HeartbeatWatch, HandshakesBegunButNotFinishedStartNoWatch) {
    Logic().UpdateAssistHandShakeState("A1", false);
    Logic().UpdateAssistHandShakeState("A2", false);
    RunPastTheTimeout();
    EXPECT_TRUE(commands.empty()) << "nobody has finished a handshake, so nobody is missed";
    EXPECT_TRUE(Logic().GetHeartbeatState());
}

TEST_F(HeartbeatWatch, OnlyPeersWithAFinishedHandshakeAreWatched) {
    Logic().UpdateAssistHandShakeState("A1", true);
    Logic().UpdateAssistHandShakeState("A2", false);
    std::string reply;
    RunPastTheTimeout([&] { ASSERT_TRUE(Logic().BackendHeartbeatResponseFunc(Heartbeat("A1"), reply)); });
    EXPECT_TRUE(commands.empty()) << "A1 beats, A2 is still shaking hands";
}

TEST_F(HeartbeatWatch, APeerSilentAfterItsHandshakeRestartsTheDevice) {
    Logic().UpdateAssistHandShakeState("A1", true);
    Logic().UpdateAssistHandShakeState("A2", false);
    RunPastTheTimeout();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "reboot") << "through the platform hook, never the machine";
}

// A lost assist is restarted for once (on a PC only logged), announced as not
// connected and watched no longer; the one that beats stays connected.
TEST_F(HeartbeatWatch, ALostAssistIsAnnouncedAsNotConnectedAndLeftOut) {
    for (const char* id : {"A1", "A2"}) {
        Logic().UpdateAssistHandShakeState(id, true);
        Logic().UpdateAssistConnectState(id, true);
    }
    std::string reply;
    const auto a2Beats = [&] { ASSERT_TRUE(Logic().BackendHeartbeatResponseFunc(Heartbeat("A2"), reply)); };
    RunPastTheTimeout(a2Beats);
    EXPECT_EQ(commands, (std::vector<std::string>{"reboot"}));
    RunPastTheTimeout(a2Beats);
    EXPECT_EQ(commands.size(), 1u) << "A1 is no longer watched";

    Logic().UpdateBoardMessage();
    Json::Value record;
    ASSERT_TRUE(utility::ParseJsonText(Logic().GetBoardMessage(), record));
    std::map<std::string, bool> connected;
    for (const Json::Value& assist : record["assist_sensor"]) {
        connected[assist["device_id"].asString()] = assist["connected_state"].asBool();
    }
    EXPECT_EQ(connected, (std::map<std::string, bool>{{"A1", false}, {"A2", true}}));
}

// An assist sensor of main sensor M1, no network.
class AssistHeartbeatWatch : public Quorvane::testing::LogicModuleFixture {
protected:
    void SetUp() override {
        Start(R"({"main_sensor":false,"main_sensor_id":"M1","row_index":0,"column_index":1,"master_id":0,)"
              R"("accelerator":{"is_accelerator_joined":false,"accelerator_ip":"","sensor_ip":""},)"
              R"("master_info":{"existed":false,"device_id":""}})");
        ASSERT_FALSE(Logic().is_main_sensor_);
        ASSERT_TRUE(Logic().heartbeat_enabled_);
        Logic().heartbeat_period_ms_ = 0;
    }
    void MainBeats() {
        const std::string beat = LogicModuleFixture::Heartbeat(0, "M1");
        Logic().BackendSubsrciptHeartbeatCallback(beat.data(), static_cast<std::uint32_t>(beat.size()),
                                                  Transport::v1::MessageInfo());
    }
};

// The main sensor's recognition may come before the module's first frame.
TEST_F(AssistHeartbeatWatch, AHandshakeEndedBeforeTheFirstFrameRestartsNothing) {
    Logic().heartbeat_timeout_ms_ = kTimeoutMs;
    Logic().UpdateMainHandShakeState("M1", true);
    Logic().FixedUpdate();
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(Logic().GetHeartbeatState());
}

// The main sensor starts beating once its own side of the handshake is done,
// which may be later than one time-out.
TEST_F(AssistHeartbeatWatch, TheFirstBeatMayComeLaterThanOneTimeOut) {
    constexpr std::uint64_t kLongTimeoutMs = 2000;  // the first beat's allowance is three times that
    Logic().heartbeat_timeout_ms_ = kLongTimeoutMs;
    Logic().UpdateMainHandShakeState("M1", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(kLongTimeoutMs + 500));
    Logic().FixedUpdate();
    EXPECT_TRUE(commands.empty()) << "past one time-out, within the first beat's allowance";
    MainBeats();
    Logic().FixedUpdate();
    EXPECT_TRUE(commands.empty());
}

TEST_F(AssistHeartbeatWatch, AMainSensorThatNeverBeatsIsMissed) {
    Logic().heartbeat_timeout_ms_ = kTimeoutMs;
    Logic().UpdateMainHandShakeState("M1", true);
    Logic().FixedUpdate();
    std::this_thread::sleep_for(kPastTheTimeout * 2);  // past the first beat's allowance
    Logic().FixedUpdate();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "reboot");
}

}  // namespace
