#include "Quorvane/route/assist/ScanAllParamsControlUsedInAssist.h"

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/assist/AssistScanParamsVisitor.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace Quorvane::route {
namespace {

constexpr const char* kAllSettingsGuid = "7F86D48C-EA48-4CF7-8994-62E08AB0AB12";

// An assist sensor "A" at run time, as its main sensor "MAIN" forwards to it.
class ScanAllParamsAssistTest : public ::testing::Test {
protected:
    ScanAllParamsAssistTest() : layout_(testing::SensorLayout(false, "A", {})) {
        event::EventManager::StartUp();
        APPSettingManager::StartUp();
        {
            auto& app = APPSettingManager::Instance();
            const auto lock = app.Lock();
            app.device_id_ = "A";
        }
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
    }
    ~ScanAllParamsAssistTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        APPSettingManager::ShutDown();
        event::EventManager::ShutDown();
    }

    // The job's settings as the main sensor forwards them after a job switch.
    static std::string Forwarded(const std::string& runTimeGuid) {
        Json::Value project;
        Json::Value entry;
        entry["device_id"] = "A";
        project["devices"]["assist_sensor"].append(entry);
        Json::Value cmd;
        const auto made = command::CommandFactory::Instance().CreateCommandByGuid(kAllSettingsGuid);
        EXPECT_TRUE(made && made->ConvertToJsonValue(cmd));
        cmd["run_time_guid"] = runTimeGuid;
        cmd["ret_param_serialize_string"] = utility::JsonToStdString(project);
        return utility::JsonToStdString(cmd);
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::FakePeers peers_;
};

// The settings visitor takes the job's settings into the modules and answers
// the main sensor; without it the main sensor's job switch ends in a time-out
// and this sensor keeps the old job.
TEST_F(ScanAllParamsAssistTest, TheForwardedJobSettingsReachTheModulesAndTheControlGoesAtOnce) {
    testing::ControlDriver driver(hub_, layout_, peers_);
    std::shared_ptr<command::ScanAllParamsSyncForAssistCmd> carried;
    driver.Handle<AssistAllScanParamsVistor>(
        [&](AssistAllScanParamsVistor& visitor) { carried = visitor.command; });

    driver.Deliver(testing::PublishedOf(Forwarded("RUN-SWITCH")));

    ASSERT_TRUE(driver.RunUntil([&] { return carried != nullptr; }));
    EXPECT_EQ(carried->guid, kAllSettingsGuid);
    EXPECT_EQ(carried->run_time_guid, "RUN-SWITCH");
    EXPECT_TRUE(carried->own_entry_found);
    driver.Settle();
    EXPECT_EQ(driver.State().CurrentControl(), nullptr);
    // The visitor answers from the batch module; the control adds no answer of its own.
    EXPECT_TRUE(driver.MainAnswers().empty());
}

// The camera window of the forwarded settings: the sensor's own region, or
// its head's whole area when the job has none (the area then holds the
// model's placeholder numbers, X -50..50 and Z -54..54).
TEST(AssistAllScanParamsWindow, ARegionGivesItsWindowAndNoRegionTheWholeArea) {
    const AssistAllScanParamsVistor::Window wholeArea{-40.0, -10.0, 80.0, 100.0};
    struct Case {
        bool valid;
        std::array<double, 12> area;  // x extent, z range, x start, z start: (current, minimum, maximum)
        AssistAllScanParamsVistor::Window expected;
    };
    const Case cases[] = {
        {true, {30, 0.2, 80, 40, 0.2, 100, -15, -15, -15, 0, 0, 0}, {-15.0, 0.0, 30.0, 40.0}},
        {false, {100, 0, 100, 108, 0, 108, -50, -50, -50, -54, -54, -54}, wholeArea},
        {false, {30, 0.2, 80, 40, 0.2, 100, -15, -15, -15, 0, 0, 0}, wholeArea},
    };
    for (const Case& c : cases) {
        command::AssistSensorScanSettings settings;
        settings.active_area_valid = c.valid;
        settings.active_area = c.area;
        EXPECT_EQ(AssistAllScanParamsVistor::CameraWindowFor(settings, wholeArea), c.expected) << c.valid;
    }
}

}  // namespace
}  // namespace Quorvane::route
