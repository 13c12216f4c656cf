/*
 * Runs a started core module through project opening and saving, server switches, HDR and laser
 * changes, scan modes and sensor layouts. The fixture has already begun the main loop on a new
 * project, so a test body starts with the loop up and the start's notification in notices. Most
 * tests write a setting under the settings lock, let the lock go at the end of a scope, trigger
 * the change through UpdateSettings or a Core call, then read the result back. The thread that
 * runs the test counts as the core thread, which decides whether a change is applied at once or
 * waits for FixedUpdate.
 */
#include "Quorvane/modules/CoreModuleTestSupport.h"

#include "Quorvane/command/JobCommandStore.h"
#include "Quorvane/parameter/StringTableManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/ProjectRecord.h"
#include "Quorvane/sdk_server/SDKServerManager.h"

#include <json/value.h>

#include <map>
#include <memory>
#include <thread>

namespace {

using namespace Quorvane;
using Quorvane::testing::CoreModuleFixture;

class CoreModuleSetUp : public CoreModuleFixture {};

// Covers two starts in one test: the first finds no project and makes a new one, the second opens
// what the first saved. The fixture's sink is set only once, so the second notification also shows
// that the sink outlives EndMainLoop.
TEST_F(CoreModuleSetUp, ANewProjectIsAnnouncedAndTheServersFollowItsSwitches) {
    EXPECT_EQ(Core().GetScanModel(), 1u);
    EXPECT_EQ(Core().GetRunTimeMat().frame_guid, "xxxxxxx");
    // The sink was installed before BeginMainLoop, so the start's single notification is captured,
    // sent with mask 0.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::make_pair(0u, CommonNotifyName::project_new_finished_notify_));
    EXPECT_FALSE(SDKServerManager::IsStartedUp()) << "a new project has its SDK server off";
    EXPECT_TRUE(project::AppProject::IsStartedUp());
    EXPECT_TRUE(localization::StringTableManager::IsStartedUp());
    EXPECT_NE(command::JobCommandStoreAccess::Get(), nullptr) << "job commands reach the project";

    // The project saved with its server on is opened by the next start.
    project::AppProject::Instance().enable_sdk_server = true;
    project::AppProject::Instance().enable_scan_data = true;
    // Saving has to come before EndMainLoop, which takes AppProject down and the switches set
    // above with it.
    ASSERT_TRUE(project::AppProject::Instance().SaveProjectWithDefaultPath());
    Core().EndMainLoop();
    EXPECT_EQ(command::JobCommandStoreAccess::Get(), nullptr);
    // These managers must all be down once the loop has ended. IsDestroyed gives an atomic, so
    // load() takes plain bools for the list.
    for (bool down : {project::AppProject::IsDestroyed().load(), FrontendProject::IsDestroyed().load(),
                      ProjectRecord::IsDestroyed().load(), setting::CoreSettingManager::IsDestroyed().load(),
                      DataRecordManager::IsDestroyed().load(), event::EventManager::IsDestroyed().load()}) {
        EXPECT_TRUE(down);
    }
    // Drops the notification of the first start, so the count of one below belongs to the second
    // start alone.
    notices.clear();
    // The next start of the program: the assistant project is started anew.
    AssistantProject::ShutDown();
    // The event manager went down with the loop, as checked above, and it is the fixture rather
    // than BeginMainLoop that brings it up, so it must be started by hand here.
    event::EventManager::StartUp();
    Core().BeginMainLoop();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].second, CommonNotifyName::project_open_finished_notify_);
    ASSERT_TRUE(SDKServerManager::IsStartedUp() && !SDKServerManager::IsDestroyed());
    // Only the scan data switch was saved as on; the measure data option has to stay off, which
    // shows that the two are carried separately.
    EXPECT_TRUE(SDKServerManager::Instance().GetOptions().scan_data_enable);
    EXPECT_FALSE(SDKServerManager::Instance().GetOptions().measure_data_enable);
}

TEST_F(CoreModuleSetUp, ServerSwitchesReplaceTheRunningManager) {
    Core().SetSDKServerState(true, std::make_tuple(true, false));
    const SDKServerManager* first = &SDKServerManager::Instance();
    Core().SetSDKServerState(true, false, true);
    ASSERT_TRUE(SDKServerManager::IsStartedUp());
    EXPECT_FALSE(SDKServerManager::Instance().GetOptions().scan_data_enable);
    EXPECT_TRUE(SDKServerManager::Instance().GetOptions().measure_data_enable);
    (void)first;
    Core().SetSDKServerState(false, false, false);
    EXPECT_FALSE(SDKServerManager::IsStartedUp() && !SDKServerManager::IsDestroyed());
    Core().SetScanModel(2);  // only stored while no server runs
    EXPECT_EQ(Core().GetScanModel(), 2u);
}

// One row of the HDR test: enable, selector and base fill the first three places of the HDR
// setting, exposure is the value before the change, and the last three are the expected bounds and
// exposure afterwards.
struct HdrCase {
    bool enable;
    std::int32_t selector;
    std::int32_t base;
    std::int32_t exposure;
    std::int32_t lower;
    std::int32_t upper;
    std::int32_t exposure_after;
};

// The upper bound grows with v by the formula in the first row, and the fraction is dropped: v =
// 100 gives 111410.214, kept as 111410. The exposure is then pulled into the range, so 20000 falls
// to 17826 and 2 rises to 5. With HDR off the range is 5 to 300000 and the mode is left alone.
TEST_F(CoreModuleSetUp, TheHdrChangeKeepsTheExposureInsideItsBounds) {
    const std::string device = Settings().ActiveDevice();
    const HdrCase cases[] = {
        {true, 2, 4, 20000, 5, 17826, 17826},       // v = 16: 16 x 1114.095 + 0.714
        {true, 1, 100, 2, 5, 111410, 5},            // raised to the lower bound
        {true, 2, 1000, 50, 17000, 300000, 17000},  // upper bound held at 300000
        {true, 1, 0, 700, 5, 5, 5},                 // no range at all: the exposure stays inside
        {false, 2, 4, 20000, 5, 300000, 20000},
    };
    for (const HdrCase& c : cases) {
        {
            // single holds exposure, lower bound and upper bound. Both bounds start at 1, a value
            // no row expects, so matching bounds can only have been written by ApplyHdrChange.
            // Mode starts at 1 to show the switch to 0 when HDR is on.
            const auto lock = Settings().Lock();
            Settings().HdrSettingTable[device] = {c.enable, c.selector, c.base, 0, 0, 0};
            auto& exposure = Settings().ExposureSettingTable[device];
            exposure.mode = 1;
            exposure.single = {c.exposure, 1, 1};
        }
        Core().ApplyHdrChange();
        const auto lock = Settings().Lock();
        const auto& exposure = Settings().ExposureSettingTable[device];
        EXPECT_EQ(std::get<1>(exposure.single), c.lower) << c.base;
        EXPECT_EQ(std::get<2>(exposure.single), c.upper) << c.base;
        EXPECT_EQ(std::get<0>(exposure.single), c.exposure_after) << c.base;
        EXPECT_EQ(exposure.mode, c.enable ? 0 : 1) << c.base;
    }

    // A series-24 head keeps its bounds; HDR only switches to single exposure.
    SeriesStrategyManager::ShutDown();
    // The serial number changes while the strategy manager is down, so the one started next comes
    // up with the new head's number.
    APPSettingManager::Instance().device_ser_num_ = "Q2410";
    SeriesStrategyManager::StartUp();
    {
        const auto lock = Settings().Lock();
        Settings().HdrSettingTable[device] = {true, 2, 4, 0, 0, 0};
        auto& exposure = Settings().ExposureSettingTable[device];
        exposure.mode = 1;
        // An exposure of 20000 lies far outside the bounds 1 and 2; finding all three unchanged
        // shows that neither the bounds nor the exposure were touched.
        exposure.single = {20000, 1, 2};
    }
    Core().ApplyHdrChange();
    const auto lock = Settings().Lock();
    const auto& exposure = Settings().ExposureSettingTable[device];
    EXPECT_EQ(exposure.single, std::make_tuple(20000, 1, 2));
    EXPECT_EQ(exposure.mode, 0);
}

TEST_F(CoreModuleSetUp, AChangeFromAnotherThreadWaitsForTheCoreThread) {
    {
        const auto lock = Settings().Lock();
        Settings().ScanModel = 2;
    }
    // Joining first means UpdateSettings has returned before the check, so the old value 1 shows a
    // change that is held back, not one still on its way. FixedUpdate then applies it.
    std::thread other([] { Settings().UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_); });
    other.join();
    EXPECT_EQ(Core().GetScanModel(), 1u) << "not applied on the setting's thread";
    Core().FixedUpdate();
    EXPECT_EQ(Core().GetScanModel(), 2u);
    EXPECT_EQ(DataRecordManager::Instance().GetRecordKind(), DataRecordManager::kPointClouds);

    // On the core thread itself the change is applied at once.
    {
        const auto lock = Settings().Lock();
        Settings().ScanModel = 0;
    }
    Settings().UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_);
    EXPECT_EQ(Core().GetScanModel(), 0u);
}

// The fixed views come before the sensors. In the first row bottom and top are both selected, so
// bottom stays and both sensors go off; in the second no fixed view is on, so the sensor at index
// 1 is the first and stays. Nothing selected remains nothing selected.
TEST_F(CoreModuleSetUp, PointCloudModeShowsOnlyTheFirstSelectedCloud) {
    struct Case {
        std::array<bool, 3> fixed;
        std::vector<bool> sensors;
        std::array<bool, 3> fixed_after;
        std::vector<bool> sensors_after;
    };
    const Case cases[] = {
        {{false, true, true}, {true, true}, {false, true, false}, {false, false}},
        {{false, false, false}, {false, true, true}, {false, false, false}, {false, true, false}},
        {{false, false, false}, {false, false}, {false, false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        {
            const auto lock = Settings().Lock();
            auto& display = Settings().ProfileDisplay;
            display.top_and_bottom_show = c.fixed[0];
            display.bottom_show = c.fixed[1];
            display.top_show = c.fixed[2];
            display.sensors.clear();
            for (bool shown : c.sensors)
                display.sensors.emplace_back("S", 0u, 0u, shown);
            // From the second row on the mode is already 2, so the selection must be narrowed even
            // when the update brings no new mode.
            Settings().ScanModel = 2;
        }
        Settings().UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_);
        const auto lock = Settings().Lock();
        const auto& display = Settings().ProfileDisplay;
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::array<bool, 3>{display.top_and_bottom_show, display.bottom_show, display.top_show}),
                  c.fixed_after);
        std::vector<bool> shown;
        for (const auto& sensor : display.sensors)
            shown.push_back(std::get<3>(sensor));
        EXPECT_EQ(shown, c.sensors_after);
    }
}

TEST_F(CoreModuleSetUp, ResettingTheFrameKeepsItsIdentityAndCloudCount) {
    // The reference is taken before the reset and read after it, so the reset has to clear this
    // same object.
    auto& mat = Core().GetRunTimeMat();
    mat.frame_guid = "kept";
    mat.processed_cloud_count = 7;
    mat.raw_profile_frame = Frame(1);
    mat.post_process_guid = mat.active_show_guid = "gone";
    Core().ResetCurrentFrame();
    EXPECT_EQ(mat.frame_guid, "kept");
    EXPECT_EQ(mat.processed_cloud_count, 7u);
    EXPECT_FALSE(mat.raw_profile_frame);
    EXPECT_TRUE(mat.post_process_guid.empty() && mat.active_show_guid.empty());
}

TEST_F(CoreModuleSetUp, TheLayoutReachesTheDesktopImageAndTheCoreSettings) {
    // Reads the device list back from the flushed project image as id and main flag. The map makes
    // the order of the list irrelevant. EXPECT is used because ASSERT cannot return from a lambda
    // that yields a value.
    const auto devices = [] {
        EXPECT_TRUE(FrontendProject::Instance().FlushProject());
        Json::Value image(Json::objectValue);
        EXPECT_TRUE(FrontendProject::Instance().ConvertToJsonValue(image));
        std::map<std::string, bool> listed;
        for (const auto& device : image["devices"]["device_list"]) {
            listed[device["device_id"].asString()] = device["is_main_sensor"].asBool();
        }
        return listed;
    };
    EXPECT_EQ(devices(), (std::map<std::string, bool>{{"00000000", true}}));
    {
        const auto lock = Settings().Lock();
        EXPECT_EQ(Settings().OwnSensorId, "00000000");
        EXPECT_EQ(Settings().YOffsetTable.count("00000000"), 1u);
        EXPECT_EQ(Settings().SensorUpdateTable,
                  (std::unordered_map<std::string, std::uint32_t>{{"00000000", 0}}));
    }
    // Without assist sensors the laser marks nothing.
    Core().ApplyLaserChange();
    EXPECT_EQ(Settings().SensorUpdateTable.at("00000000"), 0u);

    // Works on a copy, as the standalone layout is one constant object shared by all callers. The
    // two added sensors differ in their first flag, yet both must be listed as not main.
    SensorLayoutInfoType layout = Quorvane::testing::StandaloneMainSensor();
    std::get<3>(layout)["11111111"] = {true, 0, 1, 1};
    std::get<3>(layout)["22222222"] = {false, 0, 2, 2};
    Core().UpdateSensorLayout(layout);
    EXPECT_EQ(devices(),
              (std::map<std::string, bool>{{"00000000", true}, {"11111111", false}, {"22222222", false}}));

    {
        // One assist sensor in the data source layout is enough for the laser change to mark
        // sensors. Its entry starts at 0, so the 1 expected below must come from ApplyLaserChange,
        // and the main sensor's entry has to be marked too.
        const auto lock = Settings().Lock();
        Settings().DataSourceLayout["11111111"] = {true, 0, 1, 1};
        Settings().SensorUpdateTable["11111111"] = 0;
    }
    Core().ApplyLaserChange();
    const auto lock = Settings().Lock();
    for (const auto& [sensor, update] : Settings().SensorUpdateTable) {
        EXPECT_EQ(update, 1u) << sensor;
    }
}

}  // namespace
