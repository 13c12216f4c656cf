// When the logic module's heartbeat watch starts, and whom it watches.

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/core/DevicePlatform.h"
#include "Quorvane/core/FileSystem.h"
#include "Quorvane/core/TestFolder.h"
#include "Quorvane/modules/LogicModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quorvane;

constexpr std::uint64_t kTimeoutMs = 100;
// Well past the time-out, however loaded the machine.
constexpr auto kPastTheTimeout = std::chrono::milliseconds(3 * kTimeoutMs);

// A main sensor with assist sensors A1 and A2, no network; restarts are
// recorded, never carried out.
class HeartbeatWatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, folder.Path(), std::filesystem::copy_options::recursive);
        std::ofstream(folder / "Data/Vek/Settings.json")
            << R"({"global_setting":{"list":[{"guid":"0B523227-910C-4B98-A736-BBC1E5E12EA4","sensor_layout":)"
            << R"({"main_sensor":true,"main_sensor_id":"D1","row_index":0,"column_index":0,"master_id":3,)"
            << R"("assist_sensor":[{"sensor_id":"A1","enable":true,"row_index":1,"column_index":0,"master_id":3},)"
            << R"({"sensor_id":"A2","enable":true,"row_index":2,"column_index":0,"master_id":3}],)"
            << R"("accelerator":{"is_accelerator_joined":false,"accelerator_ip":"","sensor_ip":""},)"
            << R"("master_info":{"existed":false,"device_id":""}}}]}})";
        utility::filesystem::SetWorkingDirectory(folder.Path());
        platform::DevicePlatform::SetSystemCommandHandler([this](const std::string& command, const std::string&) {
            commands.push_back(command);
            return 0;
        });
        utility::Module<LogicModule>::StartUp();
        utility::Module<command::CommandFactory>::StartUp();
        command::CmdUtility::RegisterAllCmd();
        ASSERT_TRUE(Logic().InitSetting());
        Logic().is_main_sensor_ = true;
        ASSERT_TRUE(Logic().heartbeat_enabled_);
        Logic().heartbeat_timeout_ms_ = kTimeoutMs;
        Logic().heartbeat_period_ms_ = 0;
    }
    void TearDown() override {
        utility::Module<command::CommandFactory>::ShutDown();
        utility::Module<LogicModule>::ShutDown();
        platform::DevicePlatform::ResetSystemCommandHandler();
        utility::filesystem::SetWorkingDirectory("");
    }
    static LogicModule& Logic() { return utility::Module<LogicModule>::Instance(); }

    // Runs the module's frame, waits past the time-out, runs it again.
    void RunPastTheTimeout(const std::function<void()>& meanwhile = [] {}) {
        Logic().FixedUpdate();
        std::this_thread::sleep_for(kPastTheTimeout);
        meanwhile();
        Logic().FixedUpdate();
        Logic().FixedUpdate();
    }
    static std::string Heartbeat(const std::string& id) {
        return R"({"guid":"8BD8CAA5-195A-4E68-8C62-F24E706E080A","name":"HeartbeatCmd","description":"",)"
               R"("run_time_guid":"","group":53,"device_type":1,"device_id":")" +
               id + R"("})";
    }

    Quorvane::testing::TestFolder folder;
    std::vector<std::string> commands;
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

}  // namespace
