// The logic module's endpoints on a private network namespace.

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/MultiSensorStatisticsSyncModule.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/core/FileSystem.h"
#include "Quorvane/core/TestFolder.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/sdk_server/RealtimeHightSpeedTransport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace Quorvane;

class LogicNetworkTest : public ::testing::Test {
protected:
    void Start(const std::string& assistJson) {
        std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, folder.Path(), std::filesystem::copy_options::recursive);
        std::ofstream(folder / "Data/Vek/Settings.json")
            << R"({"global_setting":{"list":[{"guid":"0B523227-910C-4B98-A736-BBC1E5E12EA4","sensor_layout":{)"
            << R"("main_sensor":true,"main_sensor_id":"00000000","row_index":0,"column_index":0,"master_id":0,)"
            << R"("assist_sensor":)" << assistJson << R"(,"accelerator":{"is_accelerator_joined":false,)"
            << R"("accelerator_ip":"","sensor_ip":""},"master_info":{"existed":false,"device_id":""}}}]}})";
        utility::filesystem::SetWorkingDirectory(folder.Path());
        utility::Module<LogicModule>::StartUp();
        utility::Module<command::CommandFactory>::StartUp();
        command::CmdUtility::RegisterAllCmd();
        ASSERT_TRUE(Logic().InitSetting());
        Logic().is_main_sensor_ = true;
        Logic().group_id_ = "00000000";
        ASSERT_TRUE(Logic().InitNet());
    }
    void TearDown() override {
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
    }
    static LogicModule& Logic() { return utility::Module<LogicModule>::Instance(); }

    Quorvane::testing::TestFolder folder;
};

TEST_F(LogicNetworkTest, StandaloneMainSensorOpensNoSensorChannels) {
    Start("[]");
    EXPECT_TRUE(Logic().IsNetInit());
    EXPECT_FALSE(Logic().HasFrameChannels());
}

TEST_F(LogicNetworkTest, MainSensorReceivesAnAssistsTemperature) {
    Start(R"([{"sensor_id":"A1","enable":true,"row_index":1,"column_index":0,"master_id":0}])");
    ASSERT_TRUE(Logic().HasFrameChannels());
    utility::Module<MultiSensorStatisticsSyncModule>::StartUp(Logic().MakeSensorLayout());

    // An assist sensor's sending end, as its logic module would run it.
    const std::string message = R"({"A1":4567})";
    std::atomic<bool> sent{false};
    RealtimeHightSpeedTransport assist;
    assist.Init(false, Logic().GetHostIp(), 18988,
                std::make_unique<RealtimeTransportClientCB>(
                    [&]() -> std::pair<bool, std::uint32_t> {
                        if (sent.exchange(true)) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                            return {false, 0};
                        }
                        return {true, static_cast<std::uint32_t>(message.size())};
                    },
                    [&](void* buffer, std::uint32_t size) { std::memcpy(buffer, message.data(), size); }));

    auto& statistics = utility::Module<MultiSensorStatisticsSyncModule>::Instance();
    for (int i = 0; i < 200 && !statistics.GetValue("A1"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(statistics.GetValue("A1"), std::optional<std::int16_t>(4567));
}

}  // namespace
