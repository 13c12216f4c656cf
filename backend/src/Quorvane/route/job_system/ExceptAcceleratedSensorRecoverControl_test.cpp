#include "Quorvane/route/job_system/ExceptAcceleratedSensorRecoverControl.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/job_system/SystemControlTestSupport.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;

constexpr const char* kAcceleratorRecoverGuid = "858024C2-7D6D-4588-86BB-AB8EDE23D6D5";

// A sensor head "HEAD" behind an accelerator, its settings in a test folder.
class AcceleratorRecoveryTest : public ::testing::Test {
protected:
    AcceleratorRecoveryTest()
        : layout_(testing::SensorLayout(true, "HEAD", {})),
          modules_(layout_),
          previous_folder_(utility::filesystem::GetWorkingDirectory()) {
        std::filesystem::create_directories(folder_.Path() + "/Data/Vek");
        utility::filesystem::SetWorkingDirectory(folder_.Path());
        {
            auto& settings = APPSettingManager::Instance();
            const auto lock = settings.Lock();
            settings.sensor_layout_.accelerator_joined = true;
            settings.sensor_layout_.accelerator_ip = "192.168.9.9";
            settings.sensor_layout_.sensor_ip = "192.168.9.20";
            settings.sensor_layout_.accelerator_data_ports = {"5001", "5002"};
        }
        RegisterRunTimeControls();
        driver_.Handle<RemoveAcceleratorVisitor>(
            [](RemoveAcceleratorVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Logic); });
        driver_.Handle<RebootVekVisitor>(
            [](RebootVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Logic); });
    }
    ~AcceleratorRecoveryTest() override {
        UnregisterRunTimeControls();
        utility::filesystem::SetWorkingDirectory(previous_folder_);
    }

    void Request(const std::string& runTimeGuid) {
        driver_.Request(utility::JsonToStdString(testing::DesktopRequest(
            kAcceleratorRecoverGuid, 49, "ExceptAcceleratedSensorRecoverCmd", runTimeGuid)));
    }
    static APPSettingManager::SensorLayout Layout() {
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        return settings.sensor_layout_;
    }
    std::string SettingsPath() const { return folder_.Path() + "/Data/Vek/Settings.json"; }

    testing::RecordedDeviceSteps device_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::SyncModules modules_;
    Quorvane::testing::TestFolder folder_;
    std::string previous_folder_;
    testing::RouteTestHub hub_;
    testing::FakePeers peers_;
    ControlDriver driver_{hub_, layout_, peers_};
};

TEST_F(AcceleratorRecoveryTest, TheSettingIsSavedClearedTheRequestAnsweredOnceAndTheSensorRebootsOnce) {
    Request("REQ-RECOVER");
    ASSERT_TRUE(driver_.RunUntil([&] { return device_.Rebooted(); }));
    driver_.Settle();

    ASSERT_EQ(driver_.Replies().size(), 1u);
    const Json::Value& reply = driver_.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kAcceleratorRecoverGuid);
    EXPECT_EQ(reply["group"].asInt(), 49);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-RECOVER");
    // Saved and synced, then the reboot after the reply, once.
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"sync", "wait 4000", "sync", "reboot"}));
    EXPECT_EQ(driver_.State().CurrentControl(), nullptr);

    const auto layout = Layout();
    EXPECT_FALSE(layout.accelerator_joined);
    EXPECT_EQ(layout.accelerator_ip, "192.168.9.9");
    EXPECT_EQ(layout.sensor_ip, "192.168.9.20");
    EXPECT_EQ(layout.accelerator_data_ports, (std::vector<std::string>{"5001", "5002"}));
    std::ifstream file(SettingsPath(), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Json::Value settings;
    ASSERT_TRUE(utility::ParseJsonText(saved, settings)) << saved;
    Json::Value accelerator;
    for (const Json::Value& group : settings["global_setting"]["list"]) {
        if (group.isMember("sensor_layout")) {
            accelerator = group["sensor_layout"]["accelerator"];
        }
    }
    ASSERT_TRUE(accelerator["is_accelerator_joined"].isBool()) << saved;
    EXPECT_FALSE(accelerator["is_accelerator_joined"].asBool()) << saved;
    EXPECT_EQ(accelerator["accelerator_ip"].asString(), "192.168.9.9") << saved;
}

TEST_F(AcceleratorRecoveryTest, SettingsThatCannotBeSavedAreAnsweredWithAnErrorAndNothingReboots) {
    // Something that is no file stands where the settings go.
    std::filesystem::create_directories(SettingsPath() + "/held");
    Request("REQ-UNSAVED");
    ASSERT_TRUE(driver_.RunUntilReplied());
    driver_.Settle();
    ASSERT_EQ(driver_.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies()[0])) << driver_.Replies()[0];
    EXPECT_EQ(driver_.Replies()[0]["run_time_guid"].asString(), "REQ-UNSAVED");
    EXPECT_TRUE(device_.Steps().empty());
    EXPECT_TRUE(Layout().accelerator_joined);
}

// The removal's report is waited for with no time-out; its drop ends the
// request with an error and nothing reboots.
TEST_F(AcceleratorRecoveryTest, RemovalHeldInTheModulesIsWaitedForAndItsDropEndsInAnErrorWithoutAReboot) {
    ControlDriver silent(hub_, layout_, peers_);
    std::vector<std::shared_ptr<RemoveAcceleratorVisitor>> held;
    silent.Handle<RemoveAcceleratorVisitor>([&held](RemoveAcceleratorVisitor& visitor) {
        held.push_back(std::make_shared<RemoveAcceleratorVisitor>(visitor));
    });
    silent.Request(utility::JsonToStdString(testing::DesktopRequest(
        kAcceleratorRecoverGuid, 49, "ExceptAcceleratedSensorRecoverCmd", "REQ-SILENT")));
    ASSERT_TRUE(silent.RunUntil([&] { return held.size() == 1; }));
    silent.Deliver(clock_.Expire());
    silent.Settle();
    EXPECT_TRUE(silent.Replies().empty());
    held[0]->OnDropped();
    ASSERT_TRUE(silent.RunUntilReplied());
    silent.Settle();
    ASSERT_EQ(silent.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(silent.Replies()[0]));
    EXPECT_TRUE(device_.Steps().empty());
}

}  // namespace
}  // namespace Quorvane::route
