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

TEST_F(HeartbeatWatch, PeersBeatingInTimeRestartNothing) {
    Logic().UpdateAssistHandShakeState("A1", true);
    Logic().UpdateAssistHandShakeState("A2", true);
    std::string reply;
    RunPastTheTimeout([&] {
        for (const char* id : {"A1", "A2"}) {
            ASSERT_TRUE(Logic().BackendHeartbeatResponseFunc(Heartbeat(id), reply));
        }
    });
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(Logic().GetHeartbeatState());
}

// Every peer in the handshake table is watched, whatever its handshake value.
TEST_F(HeartbeatWatch, APeerOfTheHandshakeTableThatStaysSilentRestartsTheDevice) {
    Logic().UpdateAssistHandShakeState("A1", true);
    Logic().UpdateAssistHandShakeState("A2", false);
    std::string reply;
    RunPastTheTimeout([&] { ASSERT_TRUE(Logic().BackendHeartbeatResponseFunc(Heartbeat("A1"), reply)); });
    ASSERT_FALSE(commands.empty()) << "A1 beats, A2 is silent";
    EXPECT_EQ(commands.front(), "reboot") << "through the platform hook, never the machine";
}

// A lost assist stays watched and connected: each check that finds it lost
// asks for the restart again (on a PC only logged), even after another
// assist's beat.
TEST_F(HeartbeatWatch, ALostAssistRestartsTheDeviceAtEveryCheck) {
    for (const char* id : {"A1", "A2"}) {
        Logic().UpdateAssistHandShakeState(id, true);
        Logic().UpdateAssistConnectState(id, true);
    }
    std::string reply;
    const auto a2Beats = [&] { ASSERT_TRUE(Logic().BackendHeartbeatResponseFunc(Heartbeat("A2"), reply)); };
    RunPastTheTimeout(a2Beats);
    ASSERT_FALSE(commands.empty());
    const std::size_t afterTheLoss = commands.size();
    a2Beats();
    Logic().FixedUpdate();
    EXPECT_EQ(commands.size(), afterTheLoss + 1) << "A1 is still watched and still lost";
    EXPECT_EQ(commands, std::vector<std::string>(commands.size(), "reboot"));

    Logic().UpdateBoardMessage();
    Json::Value record;
    ASSERT_TRUE(utility::ParseJsonText(Logic().GetBoardMessage(), record));
    std::map<std::string, bool> connected;
    for (const Json::Value& assist : record["assist_sensor"]) {
        connected[assist["device_id"].asString()] = assist["connected_state"].asBool();
    }
    EXPECT_EQ(connected, (std::map<std::string, bool>{{"A1", true}, {"A2", true}}));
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

// The main sensor's first beat has one time-out, as every later one.
TEST_F(AssistHeartbeatWatch, TheMainSensorsBeatsKeepTheWatchQuiet) {
    Logic().heartbeat_timeout_ms_ = kTimeoutMs;
    Logic().UpdateMainHandShakeState("M1", true);
    Logic().FixedUpdate();
    for (int beat = 0; beat < 3; ++beat) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTimeoutMs / 2));
        MainBeats();
        Logic().FixedUpdate();
    }
    EXPECT_TRUE(commands.empty());
}

TEST_F(AssistHeartbeatWatch, AMainSensorThatNeverBeatsIsMissedAfterOneTimeOut) {
    Logic().heartbeat_timeout_ms_ = kTimeoutMs;
    Logic().UpdateMainHandShakeState("M1", true);
    Logic().FixedUpdate();
    EXPECT_TRUE(commands.empty());
    std::this_thread::sleep_for(kPastTheTimeout);
    Logic().FixedUpdate();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "reboot");
    EXPECT_FALSE(Logic().GetHeartbeatState()) << "the main sensor's heartbeat counts as lost";
}

// A heartbeat published by another assist sensor is no beat of the main sensor.
TEST_F(AssistHeartbeatWatch, ABeatOfAnotherAssistIsIgnored) {
    Logic().heartbeat_timeout_ms_ = kTimeoutMs;
    Logic().UpdateMainHandShakeState("M1", true);
    Logic().FixedUpdate();
    std::this_thread::sleep_for(kPastTheTimeout);
    const std::string beat = LogicModuleFixture::Heartbeat(1, "A9");
    Logic().BackendSubsrciptHeartbeatCallback(beat.data(), static_cast<std::uint32_t>(beat.size()),
                                              Transport::v1::MessageInfo());
    Logic().FixedUpdate();
    EXPECT_EQ(commands, (std::vector<std::string>{"reboot"}));
}

}  // namespace
