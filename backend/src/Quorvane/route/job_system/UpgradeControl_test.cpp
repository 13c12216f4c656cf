#include "Quorvane/route/job_system/UpgradeControl.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/route/job_system/UpgradeTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::kUpgradeForAssistGuid;
using testing::kUpgradeGuid;
using testing::PeerBehaviour;

// A sensor running from its first install folder below a private device
// root, the logic module that announces the upgrade, and the upgrade visitor
// walked through the logic module; the server takes any free port.
class UpgradeControlTest : public testing::UpgradeSensorTest {
protected:
    explicit UpgradeControlTest(std::initializer_list<const char*> assists = {})
        : UpgradeSensorTest(testing::SensorLayout(true, "MAIN", assists), assists.size() > 0) {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        RegisterRunTimeControls();
        for (const char* assist : assists) {
            peers_.AddAssist(assist);
        }
        peers_.SetMaster(assists.size() > 0);
        driver_.Handle<UpgradeGlobalVekVisitor>(
            [](UpgradeGlobalVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Logic); });
        driver_.Handle<SendUpgradeResultToFrontend>(
            [](SendUpgradeResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    }
    ~UpgradeControlTest() override {
        UnregisterRunTimeControls();
        RecordPlayBackStateManager::ShutDown();
    }

    Json::Value Upgrade(const Json::Value& action, const std::string& runTimeGuid) {
        const Json::Value request = testing::DesktopUpgradeRequest(action, runTimeGuid);
        const std::size_t before = driver_.Replies().size();
        driver_.Request(utility::JsonToStdString(request));
        EXPECT_TRUE(driver_.RunUntil([&] { return driver_.Replies().size() > before; }));
        return driver_.Replies().empty() ? Json::Value() : driver_.Replies().back();
    }
    // The flag, and the sensor announcement that carries it.
    static bool Upgrading() {
        auto& logic = LogicModule::Instance();
        logic.UpdateBoardMessage();
        Json::Value announcement;
        EXPECT_TRUE(utility::ParseJsonText(logic.GetBoardMessage(), announcement));
        EXPECT_EQ(announcement["is_upgrading"].asBool(), logic.is_upgrading_);
        return logic.is_upgrading_;
    }
};

TEST_F(UpgradeControlTest, OpenListensUntilCloseOnASingleSensor) {
    const Json::Value opened = Upgrade(1, "REQ-OPEN");
    EXPECT_FALSE(testing::ReplyFailed(opened)) << opened;
    EXPECT_EQ(opened["guid"].asString(), kUpgradeGuid);
    EXPECT_EQ(opened["run_time_guid"].asString(), "REQ-OPEN");
    EXPECT_EQ(opened["action_type"].asInt(), 1);
    EXPECT_TRUE(opened["vek_result"].asBool());
    EXPECT_FALSE(opened["is_master_need_upgrade"].asBool());
    auto* server = upgrade_core::FileTransferServer::InstancePtr();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetSensorType(), upgrade_core::SensorType::Main);
    EXPECT_EQ(server->GetDeviceId(), "MAIN");
    EXPECT_EQ(server->GetClientAddress(), testing::kTestDesktopAddress)
        << "only the connected desktop program";
    const int port = testing::UpgradeServerPort();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(testing::UpgradePortAccepts(port));
    EXPECT_TRUE(Upgrading());

    // A second open leaves the running server as it is.
    EXPECT_TRUE(Upgrade(1, "REQ-AGAIN")["vek_result"].asBool());
    EXPECT_EQ(testing::UpgradeServerPort(), port);

    const Json::Value closed = Upgrade(2, "REQ-CLOSE");
    EXPECT_EQ(closed["action_type"].asInt(), 2);
    EXPECT_TRUE(closed["vek_result"].asBool());
    EXPECT_FALSE(upgrade_core::FileTransferServer::IsStartUp());
    EXPECT_FALSE(testing::UpgradePortAccepts(port));
    EXPECT_FALSE(Upgrading());
    EXPECT_TRUE(peers_.Published().empty());
}

TEST_F(UpgradeControlTest, OtherActionsOpenAndCloseNothing) {
    struct Case {
        const char* what;
        Json::Value action;
        int replied_action;
    };
    const Case cases[] = {
        {"close without a server", 2, 2},
        {"an unknown action", 3, 3},
        {"no action", 0, 0},
    };
    for (const Case& c : cases) {
        const Json::Value reply = Upgrade(c.action, "REQ");
        EXPECT_FALSE(reply["vek_result"].asBool()) << c.what;
        EXPECT_EQ(reply["action_type"].asInt(), c.replied_action) << c.what;
        EXPECT_FALSE(upgrade_core::FileTransferServer::IsStartUp()) << c.what;
        EXPECT_FALSE(Upgrading()) << c.what;
    }
}

TEST_F(UpgradeControlTest, AServerThatCannotListenLeavesNothingOpen) {
    {
        // Another program holds the port.
        const testing::HeldPort taken;
        ASSERT_GT(taken.Port(), 0);
        UpgradeControl::SetUpgradePort(taken.Port());
        EXPECT_FALSE(Upgrade(1, "REQ-BUSY")["vek_result"].asBool());
        EXPECT_FALSE(upgrade_core::FileTransferServer::IsStartUp());
        EXPECT_FALSE(Upgrading());
    }

    // The same folder problem: a sensor not running from an install folder.
    UpgradeControl::SetUpgradePort(0);
    utility::filesystem::SetWorkingDirectory(upgrade_.Root() + "/data");
    EXPECT_FALSE(Upgrade(1, "REQ-FOLDER")["vek_result"].asBool());
    EXPECT_FALSE(upgrade_core::FileTransferServer::IsStartUp());
    EXPECT_FALSE(Upgrading());
}

class UpgradeControlWithAssistsTest : public UpgradeControlTest {
protected:
    UpgradeControlWithAssistsTest() : UpgradeControlTest({"ASSIST-1", "ASSIST-2"}) {}
};

// Every assist sensor and the master must report success; an answer that
// does not say so counts as a failure.
TEST_F(UpgradeControlWithAssistsTest, TheOverallResultNeedsEveryAnswerToSucceed) {
    struct Case {
        const char* what;
        std::string second_assist;
        std::string master;
        bool result;
    };
    const Case cases[] = {
        {"all succeed", "{\"vek_result\":true}", "{\"vek_result\":true}", true},
        {"one assist fails", "{\"vek_result\":false}", "{\"vek_result\":true}", false},
        {"the master fails", "{\"vek_result\":true}", "{\"vek_result\":false}", false},
        {"an empty answer", "", "{\"vek_result\":true}", false},
        {"a result that is no flag", "{\"vek_result\":\"yes\"}", "{\"vek_result\":true}", false},
    };
    for (const Case& c : cases) {
        peers_.SetAssistExtension([&](const std::string& device) {
            return device == "ASSIST-2" ? c.second_assist : std::string("{\"vek_result\":true}");
        });
        peers_.SetMasterExtension(c.master);
        const Json::Value reply = Upgrade(1, "REQ");
        EXPECT_FALSE(testing::ReplyFailed(reply)) << c.what << reply;
        EXPECT_EQ(reply["vek_result"].asBool(), c.result) << c.what;
        // This sensor's own server stays open for the next round.
        EXPECT_TRUE(upgrade_core::FileTransferServer::IsStartUp()) << c.what;
    }
    // What went to the assist sensors and to the master, under the control's own GUID.
    ASSERT_GE(peers_.Published().size(), 2u);
    const Json::Value& assist = peers_.Published()[0];
    const Json::Value& master = peers_.Published()[1];
    EXPECT_EQ(assist["guid"].asString(), kUpgradeForAssistGuid);
    EXPECT_EQ(assist["action_type"].asInt(), 1);
    EXPECT_EQ(master["guid"].asString(), kUpgradeGuid);
    EXPECT_EQ(master["run_time_guid"].asString(), assist["run_time_guid"].asString());
    EXPECT_NE(assist["run_time_guid"].asString(), "REQ");
}

TEST_F(UpgradeControlWithAssistsTest, ASilentAssistEndsInAnErrorAfterTheWait) {
    peers_.SetAssistExtension([](const std::string&) { return std::string("{\"vek_result\":true}"); });
    peers_.SetMasterExtension("{\"vek_result\":true}");
    peers_.Script("ASSIST-2", PeerBehaviour::Silent);
    Json::Value request = testing::DesktopRequest(kUpgradeGuid, 1, "UpgradeCmd", "REQ-SILENT");
    request["action_type"] = 1;
    request["is_master_need_upgrade"] = true;
    driver_.Request(utility::JsonToStdString(request));
    ASSERT_TRUE(driver_.RunUntil([&] { return !peers_.Published().empty(); }));
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty());
    driver_.Deliver(clock_.Expire());
    ASSERT_TRUE(driver_.RunUntilReplied());
    const Json::Value& reply = driver_.Replies().back();
    EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-SILENT");
    EXPECT_NE(reply["error"]["error_msg"].asString().find("ASSIST-2"), std::string::npos) << reply;
}

}  // namespace
}  // namespace Quorvane::route
