#include "Quorvane/route/job_system/MainSensorToAssistControl.h"

#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/job_system/SystemControlTestSupport.h"
#include "Quorvane/route/job_system/SystemLayoutControl.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Quorvane::route {
namespace {

constexpr const char* kRoleChangeGuid = "D31A908F-5CB3-4F5F-BAD6-857C4B63E10D";
constexpr const char* kRoleReplyGuid = "178C68E0-00A2-4692-8EBA-C28870D821EC";

// Main sensor "MAIN" without assist sensors, with a project file and one
// stray assist entry that the role change must keep.
class MainSensorToAssistTest : public testing::SystemControlTest {
protected:
    MainSensorToAssistTest() : SystemControlTest({}, true) {
        {
            auto& settings = APPSettingManager::Instance();
            const auto lock = settings.Lock();
            settings.sensor_layout_.main_sensor_id = "MAIN";
            settings.sensor_layout_.assist_sensors = {{"KEPT", {true, 0, 1, 1}}};
        }
        driver_.Handle<MainSensorToAssistVekVisitor>(
            [](MainSensorToAssistVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Logic); });
        NoteReply<SendMainSensorToAssistResultToFrontend>();
        driver_.Handle<SystemLayoutRebootVekVisitor>([](SystemLayoutRebootVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_ReConstruction);
        });
    }

    void Request(const std::string& runTimeGuid, const std::string& groupId) {
        Json::Value request =
            testing::DesktopRequest(kRoleChangeGuid, 1, "MainSensorToAssistCmd", runTimeGuid);
        request["group_id"] = groupId;
        request["row_index"] = 1;
        request["col_index"] = 2;
        request["master_index"] = 3;
        driver_.Request(utility::JsonToStdString(request));
    }
    std::string ProjectPath() const { return folder_.ProjectPath(); }
    // "main|main id|row/col/master|assist count"
    static std::string Role() {
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        const auto& layout = settings.sensor_layout_;
        return std::string(layout.main_sensor ? "main" : "assist") + "|" + layout.main_sensor_id + "|" +
               std::to_string(layout.main_sensor_row_index) + "/" +
               std::to_string(layout.main_sensor_column_index) + "/" +
               std::to_string(layout.main_sensor_master_id) + "|" +
               std::to_string(layout.assist_sensors.size());
    }

    void ExpectRoleChangedWithResult(bool result) {
        Request("REQ-P", "OTHER-MAIN");
        ASSERT_TRUE(driver_.RunUntil([&] { return device_.Rebooted(); }));
        driver_.Settle();
        ASSERT_EQ(driver_.Replies().size(), 1u);
        const Json::Value& reply = driver_.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-P");
        EXPECT_EQ(reply["vek_result"].asBool(), result);
        EXPECT_EQ(Role(), "assist|OTHER-MAIN|1/2/3|1");
        EXPECT_TRUE(std::filesystem::exists(folder_.Path() + "/Data/Vek/Settings.json"));
        EXPECT_FALSE(LogicModule::Instance().board_enabled_);
        EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"sync", "reply", "wait 4000", "reboot"}));
    }

    testing::WorkingDataFolder folder_;
};

TEST_F(MainSensorToAssistTest, TheRoleIsSavedBeforeTheReplyAndTheRebootFollows) {
    Request("REQ-1", "OTHER-MAIN");
    ASSERT_TRUE(driver_.RunUntil([&] { return device_.Rebooted(); }));
    ASSERT_EQ(driver_.Replies().size(), 1u);
    const Json::Value& reply = driver_.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kRoleReplyGuid);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
    EXPECT_EQ(reply["name"].asString(), "MainSensorToAssistCmd");
    EXPECT_TRUE(reply["vek_result"].asBool());
    EXPECT_EQ(Role(), "assist|OTHER-MAIN|1/2/3|1");
    EXPECT_FALSE(std::filesystem::exists(ProjectPath()));
    EXPECT_TRUE(std::filesystem::exists(folder_.Path() + "/Data/Vek/Settings.json"));
    EXPECT_FALSE(LogicModule::Instance().board_enabled_);
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"sync", "reply", "wait 4000", "reboot"}));
}

// A project file that cannot be deleted is only reported: the role is saved
// and the sensor restarts as an assist all the same.
TEST_F(MainSensorToAssistTest, AProjectFileThatCannotGoIsReportedAndTheRoleChangesAllTheSame) {
    folder_.HoldProjectFile();
    ExpectRoleChangedWithResult(false);
}

TEST_F(MainSensorToAssistTest, WithoutAProjectFileTheResultIsTrue) {
    std::filesystem::remove(ProjectPath());
    ExpectRoleChangedWithResult(true);
}

// A refused request changes nothing and restarts nothing.
TEST_F(MainSensorToAssistTest, ARefusedRoleChangeChangesNothing) {
    struct Case {
        const char* name;
        const char* group_id;
    };
    const Case cases[] = {
        {"no main sensor id", ""},
        {"its own id", "MAIN"},
    };
    int request = 0;
    for (const Case& c : cases) {
        const std::size_t repliesBefore = driver_.Replies().size();
        Request("REQ-R" + std::to_string(++request), c.group_id);
        ASSERT_TRUE(driver_.RunUntil([&] { return driver_.Replies().size() > repliesBefore; })) << c.name;
        driver_.Settle();
        ASSERT_EQ(driver_.Replies().size(), repliesBefore + 1) << c.name;
        EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back()))
            << c.name << ": " << driver_.Replies().back();
        EXPECT_EQ(Role(), "main|MAIN|0/0/0|1") << c.name;
        EXPECT_TRUE(std::filesystem::exists(ProjectPath())) << c.name;
        EXPECT_TRUE(LogicModule::Instance().board_enabled_) << c.name;
        EXPECT_TRUE(device_.Steps().empty()) << c.name;
    }
}

}  // namespace
}  // namespace Quorvane::route
