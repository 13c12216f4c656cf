#include "Quorvane/route/states/LayoutInitStates.h"
#include "Quorvane/accelerator/RpcHandleManager.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/core/WatchdogTimer.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Quorvane {
namespace {

using testing::HubMessage;

SensorLayoutInfoType Layout(bool main, bool acceleratorDevice, bool acceleratorJoined, bool withAssist) {
    SensorLayoutInfoType layout;
    std::get<0>(layout) = main;
    std::get<1>(layout) = "D1";
    if (withAssist) {
        std::get<3>(layout)["A1"] = AssistSensorEntry{true, 0, 1, 0};
    }
    std::get<4>(layout) = std::make_tuple(acceleratorDevice, acceleratorJoined);
    return layout;
}

std::shared_ptr<IStateNotify> SettingsReport(bool loaded, SensorLayoutInfoType layout, bool usable = true) {
    auto report = std::make_shared<LogicModuleInitNotify>();
    report->settings_loaded = loaded;
    report->settings_usable = usable;
    report->message = loaded ? "Logic load setting success" : "Logci module load setting failed!";
    report->sensor_layout = std::move(layout);
    return report;
}

class LayoutInitTest : public ::testing::Test {
protected:
    void SetUp() override { WatchdogTimer::StartUp(folder / "AbnormalExitRecord.dat"); }
    void TearDown() override { WatchdogTimer::ShutDown(); }

    // The atom the hub is asked for once the network is up.
    std::string NextPhase(route::ActorLayoutInitState& state) {
        state.ProcessStateNotify(std::make_shared<IStateNotify>(CommonNotifyName::init_net_success_notify_));
        auto atom = hub.Next(HubMessage::Atom);
        return atom ? atom->text : "none";
    }

    Quorvane::testing::TestFolder folder;
    testing::RouteTestHub hub;
};

TEST_F(LayoutInitTest, TheLayoutChoosesTheNextPhase) {
    struct Case {
        bool main, acceleratorDevice, acceleratorJoined, withAssist;
        const char* phase;
    };
    const Case cases[] = {
        {false, false, false, false, "switch_to_hand_shake_state"},
        {false, true, true, true, "switch_to_hand_shake_state"},
        {true, true, true, true, "switch_to_hand_shake_state"},
        {true, true, false, false, "switch_to_job_sync_state"},
        {true, false, false, true, "switch_to_hand_shake_state"},
        {true, false, false, false, "switch_to_job_sync_state"},
        {true, false, true, true, "switch_run_time_state"},
        {true, false, true, false, "switch_run_time_state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.main << c.acceleratorDevice << c.acceleratorJoined << c.withAssist);
        route::ActorLayoutInitState state;
        const SensorLayoutInfoType layout = Layout(c.main, c.acceleratorDevice, c.acceleratorJoined, c.withAssist);
        state.ProcessStateNotify(SettingsReport(true, layout));
        auto stored = hub.Next(HubMessage::Layout);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->layout, layout);
        auto network = hub.Next(HubMessage::WorkerNotify);
        ASSERT_TRUE(network);
        EXPECT_EQ(network->mask, EModuleTyp_Logic);
        EXPECT_EQ(network->notify->GetNotifyName(), CommonNotifyName::init_net_notify_);
        EXPECT_EQ(NextPhase(state), c.phase);
    }
    route::ActorLayoutInitState early;
    EXPECT_EQ(NextPhase(early), "switch_to_hand_shake_state") << "no settings yet: every flag is false";
}

TEST_F(LayoutInitTest, SettingsThatFailedStillBringTheSensorUpAndArmTheWatchdog) {
    route::ActorLayoutInitState state;
    state.VekState();
    auto logicInit = hub.Next(HubMessage::WorkerTryInit);
    ASSERT_TRUE(logicInit);
    EXPECT_EQ(logicInit->mask, EModuleTyp_Logic);
    EXPECT_EQ(WatchdogTimer::Instance().GetTimeout(), 10);

    state.ProcessStateNotify(SettingsReport(false, Layout(true, false, false, false)));
    EXPECT_EQ(WatchdogTimer::Instance().GetKeepAliveGap(), 5);
    auto network = hub.Next(HubMessage::WorkerNotify);
    ASSERT_TRUE(network) << "the network comes up on the defaults";
    EXPECT_EQ(network->notify->GetNotifyName(), CommonNotifyName::init_net_notify_);
    EXPECT_EQ(NextPhase(state), "switch_to_job_sync_state");

    // Without even defaults that describe the device there is nothing to run.
    route::ActorLayoutInitState unusable;
    unusable.ProcessStateNotify(SettingsReport(false, Layout(true, false, false, false), false));
    ASSERT_TRUE(hub.Next(HubMessage::Layout));
    EXPECT_FALSE(hub.Next(HubMessage::WorkerNotify, {}, std::chrono::seconds(1)));
}

// An assist shares its main sensor's partition; every other sensor stays in
// its own.
TEST(LayoutGroupId, AnAssistTakesItsMainSensorsId) {
    struct Case {
        const char* what;
        bool main;
        const char* device;
        const char* mainSensor;
        const char* group;
    };
    const Case cases[] = {
        {"an assist naming its main sensor", false, "A1", "MAIN", "MAIN"},
        {"an assist naming no main sensor", false, "A1", "", "A1"},
        {"a main sensor", true, "MAIN", "MAIN", "MAIN"},
        {"a main sensor naming another id", true, "D1", "X", "D1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SensorLayoutInfoType layout;
        std::get<0>(layout) = c.main;
        std::get<1>(layout) = c.device;
        std::get<0>(std::get<2>(layout)) = c.mainSensor;
        std::get<3>(layout)["A2"] = AssistSensorEntry{true, 0, 1, 0};
        EXPECT_EQ(logic::LayoutGroupId(layout), c.group);
    }
}

template <class... Modules>
void ShutDownIfStarted() {
    ((utility::Module<Modules>::IsStartedUp() && !utility::Module<Modules>::IsDestroyed()
          ? utility::Module<Modules>::ShutDown()
          : void()),
     ...);
}

// The logic actor's side: a settings file that cannot be read leaves the
// device on what was read and on defaults, with everything the settings
// carry started.
TEST_F(LayoutInitTest, TheLogicActorFallsBackToDefaultSettings) {
    std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, folder.Path(), std::filesystem::copy_options::recursive);
    std::ofstream(folder / "Data/Vek/Settings.json", std::ios::trunc) << R"({"global_setting": [)";
    utility::filesystem::SetWorkingDirectory(folder.Path());
    utility::Module<LogicModule>::StartUp();

    logic::ActorInitState state;
    state.VekState();
    auto report = std::dynamic_pointer_cast<LogicModuleInitNotify>(
        hub.NextNotify(CommonNotifyName::init_logic_setting_notify_));
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->settings_loaded);
    EXPECT_EQ(report->message, "Logci module load setting failed!");
    EXPECT_TRUE(report->settings_usable);
    EXPECT_TRUE(utility::Module<FrameMemoryManager>::IsStartedUp()) << "the settings' managers run on defaults";
    EXPECT_FALSE(std::get<1>(report->sensor_layout).empty());
    EXPECT_EQ(utility::Module<LogicModule>::Instance().group_id_, std::get<1>(report->sensor_layout));

    utility::Module<LogicModule>::ShutDown();
    // The logic module keeps these for the life of a process; a test leaves
    // nothing behind for the next one.
    ShutDownIfStarted<SeriesStrategyManager, RpcHandleManager>();
    utility::filesystem::SetWorkingDirectory("");
}

}  // namespace
}  // namespace Quorvane
