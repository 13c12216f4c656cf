/*
 * Drives a forwarded system layout through the control and both of its visitors, with the settings
 * file in a temporary folder and the device steps recorded. One test follows layouts that are
 * saved, up to the reboot; the other blocks the settings file and expects neither an answer nor a
 * device step. The module walks are done by handlers installed on the driver, which must be in
 * place before the command is delivered.
 */
#include "Quorvane/route/assist/AssistSystemLayoutControl.h"

#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/job_system/SystemControlTestSupport.h"
#include "Quorvane/route/job_system/SystemLayoutControl.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

constexpr const char* kForwardedLayoutGuid = "4EE11157-8345-477E-A151-B8A3F190D86E";

struct ForwardedEntry {
    const char* device_id;
    std::uint32_t column;
};

// Builds the JSON as the main sensor would forward it, with the entries in the given order, since
// that order decides which duplicate counts.
Json::Value ForwardedLayout(const std::vector<ForwardedEntry>& entries, const std::string& runTimeGuid) {
    Json::Value cmd;
    cmd["guid"] = kForwardedLayoutGuid;
    cmd["group"] = 1;
    cmd["name"] = "SystemLayoutForAssistCmd";
    cmd["description"] = "SystemLayoutForAssistCmd!";
    cmd["run_time_guid"] = runTimeGuid;
    cmd["vek_result"] = false;
    for (const ForwardedEntry& entry : entries) {
        Json::Value element;
        element["device_id"] = entry.device_id;
        element["is_added"] = false;
        element["row_index"] = 0;
        element["col_index"] = entry.column;
        // The column doubles as master index, so an entry at column 2 ends up as "0/2/2" in the
        // place text.
        element["master_index"] = entry.column;
        cmd["assist_info"].append(element);
    }
    cmd["master_info"]["existed"] = false;
    cmd["master_info"]["device_id"] = "";
    return cmd;
}

// Assist sensor "A" of main sensor "MAIN", its settings and logic module.
class AssistSystemLayoutTest : public ::testing::Test {
protected:
    // The old working directory is read in the initializer list, before the body moves to the test
    // folder.
    AssistSystemLayoutTest()
        : layout_(testing::SensorLayout(false, "A", {})),
          modules_(layout_, false, true),
          previous_folder_(utility::filesystem::GetWorkingDirectory()) {
        std::get<0>(std::get<2>(layout_)) = "MAIN";
        // The settings file is looked for under Data/Vek in the working directory, so the folder
        // has to exist before a save.
        std::filesystem::create_directories(folder_.Path() + "/Data/Vek");
        utility::filesystem::SetWorkingDirectory(folder_.Path());
        RegisterRunTimeControls();
    }
    ~AssistSystemLayoutTest() override {
        UnregisterRunTimeControls();
        // Leaves the test folder before the members, the folder object among them, are destroyed.
        utility::filesystem::SetWorkingDirectory(previous_folder_);
    }

    // Puts this sensor back as assist sensor of MAIN at column 5, with a
    // stray assist sensor of its own.
    static void ResetPlace() {
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        auto& layout = settings.sensor_layout_;
        layout.main_sensor = false;
        layout.main_sensor_id = "MAIN";
        layout.main_sensor_row_index = 0;
        layout.main_sensor_column_index = 5;
        layout.main_sensor_master_id = 5;
        // Column 5 appears in no test layout and the stray sensor makes the count 1, so a place
        // that was not rewritten or a list that was not cleared shows up.
        layout.assist_sensors = {{"STRAY", {true, 0, 1, 1}}};
        LogicModule::Instance().board_enabled_ = true;
    }
    // "main|main id|row/col/master|assist count"
    static std::string Place() {
        // Reads under the same lock that the visitor holds while it edits.
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        const auto& layout = settings.sensor_layout_;
        return std::string(layout.main_sensor ? "main" : "assist") + "|" + layout.main_sensor_id + "|" +
               std::to_string(layout.main_sensor_row_index) + "/" +
               std::to_string(layout.main_sensor_column_index) + "/" +
               std::to_string(layout.main_sensor_master_id) + "|" +
               std::to_string(layout.assist_sensors.size());
    }
    // The layout visitor is walked through the logic module alone, the reboot visitor through
    // logic and reconstruction.
    static void WalkTheModules(ControlDriver& driver) {
        driver.Handle<SystemLayoutAssistVekVisitor>(
            [](SystemLayoutAssistVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Logic); });
        driver.Handle<SystemLayoutRebootVekVisitor>([](SystemLayoutRebootVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_ReConstruction);
        });
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::SyncModules modules_;
    Quorvane::testing::TestFolder folder_;
    std::string previous_folder_;
    FakePeers peers_;
};

TEST_F(AssistSystemLayoutTest, TheSensorTakesItsPlaceAcknowledgesAndReboots) {
    struct Case {
        const char* what;
        std::vector<ForwardedEntry> entries;
        std::string place;
    };
    // The left out and empty layouts give the same result: the sensor becomes its own main sensor
    // at 0/0/0.
    const Case cases[] = {
        {"its entry", {{"B", 1}, {"A", 2}}, "assist|MAIN|0/2/2|0"},
        {"its first entry", {{"A", 3}, {"A", 4}}, "assist|MAIN|0/3/3|0"},
        {"left out", {{"B", 1}}, "main|A|0/0/0|0"},
        {"an empty layout", {}, "main|A|0/0/0|0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ResetPlace();
        // Removes the file of the previous case, so that the existence check below proves a new
        // save.
        std::filesystem::remove(folder_.Path() + "/Data/Vek/Settings.json");
        testing::RecordedDeviceSteps device;
        ControlDriver driver(hub_, layout_, peers_);
        WalkTheModules(driver);
        driver.Deliver(
            testing::PublishedOf(utility::JsonToStdString(ForwardedLayout(test.entries, "MAIN-RUN-1"))));
        // Waits for the reboot and not for the answer, because the reboot visitor is posted only
        // after the control is answered.
        ASSERT_TRUE(driver.RunUntil([&] { return device.Rebooted(); }));
        driver.Settle();

        ASSERT_EQ(driver.MainAnswers().size(), 1u);
        const Json::Value& answer = driver.MainAnswers()[0];
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(answer["device_id"].asString(), "A");
        EXPECT_EQ(answer["feed_back_cmd_guid"].asString(), kForwardedLayoutGuid);
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), "MAIN-RUN-1");
        EXPECT_EQ(Place(), test.place);
        EXPECT_TRUE(std::filesystem::exists(folder_.Path() + "/Data/Vek/Settings.json"));
        EXPECT_FALSE(LogicModule::Instance().board_enabled_);
        // The sync belongs to the saved layout and must come before the wait and the reboot;
        // comparing the whole list also rules out a second reboot.
        EXPECT_EQ(device.Steps(), (std::vector<std::string>{"sync", "wait 4000", "reboot"}));
    }
}

// A place that cannot be saved is not answered, and the sensor keeps its
// place and runs on.
TEST_F(AssistSystemLayoutTest, ASettingsFileThatCannotBeWrittenChangesNothing) {
    ResetPlace();
    // A directory with content stands where the settings file belongs, so it can be neither opened
    // as a file nor simply replaced by one.
    std::filesystem::create_directories(folder_.Path() + "/Data/Vek/Settings.json/held");
    testing::RecordedDeviceSteps device;
    ControlDriver driver(hub_, layout_, peers_);
    WalkTheModules(driver);
    driver.Deliver(testing::PublishedOf(utility::JsonToStdString(ForwardedLayout({{"B", 1}}, "MAIN-RUN-2"))));
    // No answer will come here, so the end of the control is the sign to wait for.
    ASSERT_TRUE(driver.RunUntil([&] { return driver.State().CurrentControl() == nullptr; }));
    driver.Settle();
    EXPECT_TRUE(driver.MainAnswers().empty());
    // If the save had gone through, this layout would give "main|A|0/0/0|0"; the restored copy
    // keeps column 5 and the stray sensor.
    EXPECT_EQ(Place(), "assist|MAIN|0/5/5|1");
    // The failed save returns before the step that turns the announcement off.
    EXPECT_TRUE(LogicModule::Instance().board_enabled_);
    EXPECT_TRUE(device.Steps().empty());
}

}  // namespace
}  // namespace Quorvane::route
