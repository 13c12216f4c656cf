#include "Quorvane/route/assist/UpgradeControlUsedInAssist.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/route/job_system/UpgradeTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

constexpr const char* kForwardedUpgradeGuid = testing::kUpgradeForAssistGuid;

// "vek_result" of an answer's "ext_str"; null when it carries none.
Json::Value AnsweredResult(const Json::Value& answer) {
    Json::Value extension;
    if (!answer["ext_str"].isString() || !utility::ParseJsonText(answer["ext_str"].asString(), extension) ||
        !extension.isObject()) {
        return Json::Value();
    }
    return extension["vek_result"];
}

bool UpgradingAnnounced() {
    return LogicModule::Instance().is_upgrading_;
}

// Assist sensor "A" of the main sensor "MAIN", running from its first install
// folder, with its logic module; the upgrade visitor is walked through it.
class AssistUpgradeTest : public testing::UpgradeSensorTest {
protected:
    AssistUpgradeTest() : UpgradeSensorTest(testing::SensorLayout(false, "A", {}), false) {
        RegisterRunTimeControls();
        driver_.Handle<UpgradeAssistVekVisitor>(
            [](UpgradeAssistVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Logic); });
    }
    ~AssistUpgradeTest() override { UnregisterRunTimeControls(); }

    // The main sensor forwards an upgrade action; this sensor's answer.
    Json::Value Forward(const Json::Value& action, const std::string& runTimeGuid,
                        const std::string& clientAddress = {}) {
        Json::Value cmd =
            testing::DesktopRequest(kForwardedUpgradeGuid, 1, "UpgradeForAssistCmd", runTimeGuid);
        cmd["action_type"] = action;
        if (!clientAddress.empty()) {
            cmd["upgrade_client_ip"] = clientAddress;
        }
        const std::size_t before = driver_.MainAnswers().size();
        driver_.Deliver(testing::PublishedOf(utility::JsonToStdString(cmd)));
        EXPECT_TRUE(driver_.RunUntil([&] { return driver_.MainAnswers().size() > before; }));
        driver_.Settle(std::chrono::milliseconds(50));
        EXPECT_EQ(driver_.MainAnswers().size(), before + 1) << "one answer per forwarded command";
        const Json::Value answer =
            driver_.MainAnswers().empty() ? Json::Value() : driver_.MainAnswers().back();
        EXPECT_EQ(answer["device_id"].asString(), "A") << answer;
        EXPECT_EQ(answer["feed_back_cmd_guid"].asString(), kForwardedUpgradeGuid) << answer;
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), runTimeGuid) << answer;
        return answer;
    }
};

TEST_F(AssistUpgradeTest, ForwardedCommandsOpenAndCloseThisSensorsOwnServer) {
    const Json::Value opened = Forward(1, "MAIN-RUN-1", "127.0.0.1");
    EXPECT_FALSE(testing::ReplyFailed(opened)) << opened;
    EXPECT_EQ(AnsweredResult(opened), Json::Value(true)) << opened;
    auto* server = upgrade_core::FileTransferServer::InstancePtr();
    ASSERT_NE(server, nullptr);
    // It serves the desktop program its main sensor named.
    EXPECT_EQ(server->GetClientAddress(), "127.0.0.1");
    // The desktop program meets this server as an assist sensor with its own id.
    EXPECT_EQ(server->GetSensorType(), upgrade_core::SensorType::Assist);
    EXPECT_EQ(server->GetDeviceId(), "A");
    const int port = testing::UpgradeServerPort();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(testing::UpgradePortAccepts(port));
    EXPECT_TRUE(UpgradingAnnounced());
    EXPECT_EQ(driver_.State().CurrentControl(), nullptr);

    // A second open finds the server running and leaves it as it is.
    EXPECT_EQ(AnsweredResult(Forward(1, "MAIN-RUN-2")), Json::Value(true));
    EXPECT_EQ(testing::UpgradeServerPort(), port);

    const Json::Value closed = Forward(2, "MAIN-RUN-3");
    EXPECT_FALSE(testing::ReplyFailed(closed)) << closed;
    EXPECT_EQ(AnsweredResult(closed), Json::Value(true)) << closed;
    EXPECT_FALSE(upgrade_core::FileTransferServer::IsStartUp());
    EXPECT_FALSE(testing::UpgradePortAccepts(port)) << "the port is free again";
    EXPECT_FALSE(UpgradingAnnounced());

    // Nothing left to close.
    const Json::Value again = Forward(2, "MAIN-RUN-4");
    EXPECT_FALSE(testing::ReplyFailed(again)) << again;
    EXPECT_EQ(AnsweredResult(again), Json::Value(false)) << again;
    EXPECT_FALSE(UpgradingAnnounced());
}

TEST_F(AssistUpgradeTest, AServerThatCannotStartAnswersFalseAndLeavesNoListener) {
    {
        const testing::HeldPort taken;
        ASSERT_GT(taken.Port(), 0);
        UpgradeControl::SetUpgradePort(taken.Port());
        const Json::Value busy = Forward(1, "MAIN-RUN-BUSY");
        EXPECT_EQ(AnsweredResult(busy), Json::Value(false)) << busy;
        EXPECT_FALSE(upgrade_core::FileTransferServer::IsStartUp());
        EXPECT_FALSE(UpgradingAnnounced());
    }
    // A sensor not running from an install folder cannot take a package.
    UpgradeControl::SetUpgradePort(0);
    utility::filesystem::SetWorkingDirectory(upgrade_.Root() + "/data");
    const Json::Value outside = Forward(1, "MAIN-RUN-FOLDER");
    EXPECT_EQ(AnsweredResult(outside), Json::Value(false)) << outside;
    EXPECT_FALSE(upgrade_core::FileTransferServer::IsStartUp());
    EXPECT_FALSE(UpgradingAnnounced());
}

// Only 1 and 2 are actions: any other byte is answered false, a value that
// is no number is not answered, and neither opens nor closes (the command
// keeps a value's low byte, so 257 is 1).
TEST_F(AssistUpgradeTest, ActionsOtherThanOpenAndCloseAreRefused) {
    struct Case {
        const char* what;
        Json::Value action;
    };
    const Case cases[] = {
        {"no action", 0},
        {"an unknown action", 3},
        {"the largest byte", 255},
        {"a negative action, 255 in its byte", -1},
    };
    for (const Case& c : cases) {
        const Json::Value answer = Forward(c.action, std::string("MAIN-RUN-") + c.what);
        EXPECT_FALSE(testing::ReplyFailed(answer)) << c.what << answer;
        EXPECT_EQ(AnsweredResult(answer), Json::Value(false)) << c.what << answer;
        EXPECT_FALSE(upgrade_core::FileTransferServer::IsStartUp()) << c.what;
        EXPECT_FALSE(UpgradingAnnounced()) << c.what;
    }
    {
        Json::Value cmd =
            testing::DesktopRequest(kForwardedUpgradeGuid, 1, "UpgradeForAssistCmd", "MAIN-RUN-TEXT");
        cmd["action_type"] = "1";
        const std::size_t before = driver_.MainAnswers().size();
        driver_.Deliver(testing::PublishedOf(utility::JsonToStdString(cmd)));
        driver_.Settle(std::chrono::milliseconds(50));
        EXPECT_EQ(driver_.MainAnswers().size(), before) << "an action as text";
        EXPECT_FALSE(upgrade_core::FileTransferServer::IsStartUp());
        EXPECT_FALSE(UpgradingAnnounced());
    }
    // A refused action leaves an open server open.
    ASSERT_EQ(AnsweredResult(Forward(1, "MAIN-RUN-OPEN")), Json::Value(true));
    EXPECT_EQ(AnsweredResult(Forward(3, "MAIN-RUN-3")), Json::Value(false));
    EXPECT_TRUE(upgrade_core::FileTransferServer::IsStartUp());
    EXPECT_TRUE(UpgradingAnnounced());
}

// The main sensor "MAIN" and its assist sensor "A" in one process, through
// the main sensor's upgrade control: the request is forwarded, the assist
// sensor answers under its own id and the forwarded GUID, and the desktop
// program gets one overall result.
TEST(AssistUpgradeInOneProcess, TheMainSensorForwardsCollectsAndAnswers) {
    testing::ManualControlClock clock;
    const SensorLayoutInfoType mainLayout = testing::SensorLayout(true, "MAIN", {"A"});
    testing::SyncModules modules(mainLayout, false, true);
    testing::UpgradeScope upgrade;
    testing::RouteTestHub hub;
    RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
    RegisterRunTimeControls();
    {
        testing::SensorsInOneProcess sensors(
            hub, mainLayout, {testing::SensorLayout(false, "A", {})}, nullptr, [](IModuleVisitor& visitor) {
                if (dynamic_cast<UpgradeGlobalVekVisitor*>(&visitor) != nullptr ||
                    dynamic_cast<UpgradeAssistVekVisitor*>(&visitor) != nullptr) {
                    testing::WalkVisitor(visitor, EModuleTyp_Logic);
                } else if (dynamic_cast<SendUpgradeResultToFrontend*>(&visitor) != nullptr) {
                    testing::WalkVisitor(visitor, EModuleTyp_Core);
                } else {
                    visitor.OnDropped();  // stopping the scan reports at once
                }
            });
        const auto upgradeRequest = [&](int action, const std::string& runTimeGuid) {
            const Json::Value request = testing::DesktopUpgradeRequest(action, runTimeGuid);
            const std::size_t before = sensors.Replies().size();
            sensors.Request(utility::JsonToStdString(request));
            EXPECT_TRUE(sensors.RunUntil([&] { return sensors.Replies().size() > before; }));
            return sensors.Replies().empty() ? Json::Value() : sensors.Replies().back();
        };

        const Json::Value opened = upgradeRequest(1, "REQ-OPEN");
        // The layout has no master: its command still goes out, and the
        // answer comes without it.
        ASSERT_EQ(sensors.Forwarded().size(), 2u);
        const Json::Value& forwarded = sensors.Forwarded()[0];
        EXPECT_EQ(forwarded["guid"].asString(), kForwardedUpgradeGuid);
        EXPECT_EQ(forwarded["action_type"].asInt(), 1);
        const Json::Value& toMaster = sensors.Forwarded()[1];
        EXPECT_EQ(toMaster["guid"].asString(), "717A09BE-F503-4404-B99B-E58C79147277");
        EXPECT_EQ(toMaster["action_type"].asInt(), 1);
        EXPECT_EQ(toMaster["run_time_guid"].asString(), forwarded["run_time_guid"].asString());
        // The assists serve the desktop program the main sensor serves.
        EXPECT_EQ(forwarded["upgrade_client_ip"].asString(), testing::kTestDesktopAddress);
        ASSERT_NE(upgrade_core::FileTransferServer::InstancePtr(), nullptr);
        EXPECT_EQ(upgrade_core::FileTransferServer::InstancePtr()->GetClientAddress(),
                  testing::kTestDesktopAddress);
        ASSERT_EQ(sensors.Acknowledgements().size(), 1u);
        const Json::Value& acknowledged = sensors.Acknowledgements()[0];
        EXPECT_FALSE(testing::ReplyFailed(acknowledged)) << acknowledged;
        EXPECT_EQ(acknowledged["device_id"].asString(), "A");
        EXPECT_EQ(acknowledged["feed_back_cmd_run_time_guid"].asString(),
                  forwarded["run_time_guid"].asString());
        EXPECT_EQ(AnsweredResult(acknowledged), Json::Value(true));
        EXPECT_FALSE(testing::ReplyFailed(opened)) << opened;
        EXPECT_EQ(opened["run_time_guid"].asString(), "REQ-OPEN");
        EXPECT_EQ(opened["action_type"].asInt(), 1);
        EXPECT_TRUE(opened["vek_result"].asBool()) << opened;
        EXPECT_TRUE(testing::UpgradePortAccepts(testing::UpgradeServerPort()));

        // The two sensors share one server here: the main sensor closes it
        // before it forwards, so the assist sensor finds none to close, says
        // so, and the main sensor's overall result follows it.
        const Json::Value closed = upgradeRequest(2, "REQ-CLOSE");
        ASSERT_EQ(sensors.Acknowledgements().size(), 2u);
        EXPECT_EQ(sensors.Forwarded().back()["action_type"].asInt(), 2);
        EXPECT_EQ(AnsweredResult(sensors.Acknowledgements()[1]), Json::Value(false));
        EXPECT_EQ(closed["run_time_guid"].asString(), "REQ-CLOSE");
        EXPECT_FALSE(closed["vek_result"].asBool()) << closed;
        EXPECT_FALSE(upgrade_core::FileTransferServer::IsStartUp());
        EXPECT_EQ(sensors.Main().CurrentControl(), nullptr);
    }
    UnregisterRunTimeControls();
    RecordPlayBackStateManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane::route
