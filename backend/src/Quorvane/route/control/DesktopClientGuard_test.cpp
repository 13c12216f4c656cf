#include "Quorvane/route/control/DesktopClientGuard.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/core/LogCaptureTestSupport.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/job_system/SystemControlTestSupport.h"
#include "Quorvane/route/states/HandShakeState.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/DesktopClientTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

const char* const kGuardOtherNode = "OTHER-DESKTOP-NODE";

// One request of each kind that only the connected desktop program may send.
struct GuardedRequest {
    const char* what;
    Json::Value request;
};

std::vector<GuardedRequest> GuardedRequests() {
    Json::Value address =
        testing::DesktopRequest("4666277B-4626-433E-AEB0-F80D5EB35001", 2, "ModifyNetWorkAddress", "REQ-ADDRESS");
    address["ip_address"] = "10.1.2.3";
    address["sub_net_mask"] = "255.255.0.0";
    address["gate_way"] = "10.1.0.1";
    Json::Value upgrade = testing::DesktopRequest("717A09BE-F503-4404-B99B-E58C79147277", 1, "UpgradeCmd", "REQ-UPGRADE");
    upgrade["action_type"] = 1;
    upgrade["is_master_need_upgrade"] = false;
    return {
        {"reboot", testing::DesktopRequest("7D4B8F02-6C7D-4C8E-A3AF-FFBD4B5A39EE", 1, "RebootCmd", "REQ-REBOOT")},
        {"accelerator recovery", testing::DesktopRequest("858024C2-7D6D-4588-86BB-AB8EDE23D6D5", 49,
                                                         "ExceptAcceleratedSensorRecoverCmd", "REQ-RECOVER")},
        {"network address", address},
        {"upgrade open", upgrade},
    };
}

struct SenderCase {
    const char* recorded;  // the connected desktop program's node; empty: none connected
    const char* sender;    // the request's node; empty: not known
    bool accepted;
};

const SenderCase kSenderCases[] = {
    {"", "", false},
    {"", testing::kTestDesktopNode, false},
    {testing::kTestDesktopNode, "", false},
    {testing::kTestDesktopNode, kGuardOtherNode, false},
    {testing::kTestDesktopNode, testing::kTestDesktopNode, true},
};

class DesktopClientGuardTest : public ::testing::Test {
protected:
    DesktopClientGuardTest() : layout_(testing::SensorLayout(true, "MAIN", {})), modules_(layout_) {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        RegisterRunTimeControls();
    }
    ~DesktopClientGuardTest() override {
        UnregisterRunTimeControls();
        RecordPlayBackStateManager::ShutDown();
    }

    testing::RecordedDeviceSteps device_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::SyncModules modules_;
};

// A refused request is answered with an error under its own GUIDs, installs
// no control and so posts nothing: no reboot, no file, no server. An
// accepted one starts its control.
TEST_F(DesktopClientGuardTest, OnlyTheConnectedDesktopProgramRestartsReaddressesOrUpgrades) {
    for (const GuardedRequest& guarded : GuardedRequests()) {
        for (const SenderCase& entry : kSenderCases) {
            SCOPED_TRACE(std::string(guarded.what) + ", recorded \"" + entry.recorded + "\", sender \"" +
                         entry.sender + "\"");
            testing::RouteTestHub hub;
            FakePeers peers;
            ControlDriver driver(hub, layout_, peers);
            testing::RecordedDesktopClient connected(entry.recorded);
            driver.RequestFrom(utility::JsonToStdString(guarded.request), entry.sender);
            if (entry.accepted) {
                EXPECT_TRUE(driver.State().CurrentControl());
                continue;
            }
            EXPECT_FALSE(driver.State().CurrentControl());
            ASSERT_TRUE(driver.RunUntilReplied());
            driver.Settle();
            ASSERT_EQ(driver.Replies().size(), 1u);
            const Json::Value& reply = driver.Replies()[0];
            EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
            EXPECT_EQ(reply["guid"].asString(), guarded.request["guid"].asString());
            EXPECT_EQ(reply["run_time_guid"].asString(), guarded.request["run_time_guid"].asString());
            EXPECT_TRUE(driver.Walk().empty());
            EXPECT_TRUE(peers.Published().empty());
            EXPECT_TRUE(device_.Steps().empty());
        }
    }
}

// The sender's name comes from the network: a refusal logs only its
// beginning, however long a name the request carried.
TEST_F(DesktopClientGuardTest, ARefusalLogsOnlyTheBeginningOfTheSendersName) {
    testing::RouteTestHub hub;
    testing::RecordedDesktopClient connected;
    const std::string longName = "NODE-" + std::string(100000, 'x') + "-END";
    std::string log;
    {
        Quorvane::testing::LogCapture capture;
        const std::string reboot = utility::JsonToStdString(GuardedRequests()[0].request);
        EXPECT_FALSE(AdmitDesktopRequest(
            FrontendRequstNotify(std::make_shared<std::string>(reboot), longName), reboot));
        log = capture.Text();
    }
    EXPECT_NE(log.find("NODE-xxx"), std::string::npos) << log.substr(0, 200);
    EXPECT_EQ(log.find("-END"), std::string::npos);
    EXPECT_LT(log.size(), 1000u);
}

// A refused request leaves the running control in place: a second program
// cannot cancel the connected program's request by sending its own.
TEST_F(DesktopClientGuardTest, ARefusedRequestDoesNotReplaceTheRunningControl) {
    testing::RouteTestHub hub;
    FakePeers peers;
    ControlDriver driver(hub, layout_, peers);
    const std::vector<GuardedRequest> requests = GuardedRequests();
    driver.Request(utility::JsonToStdString(requests[2].request));
    const std::shared_ptr<IStateControl> running = driver.State().CurrentControl();
    ASSERT_TRUE(running);
    driver.RequestFrom(utility::JsonToStdString(requests[0].request), kGuardOtherNode);
    EXPECT_EQ(driver.State().CurrentControl(), running);
}

// Before run time the recovery request is held to the same rule.
TEST_F(DesktopClientGuardTest, TheHandShakeStateRefusesARecoveryFromAnotherProgram) {
    testing::RouteTestHub hub;
    testing::RecordedDesktopClient connected;
    HandShakeState state(layout_);
    const std::string recover = utility::JsonToStdString(GuardedRequests()[1].request);
    state.ProcessStateNotify(
        std::make_shared<FrontendRequstNotify>(std::make_shared<std::string>(recover), kGuardOtherNode));
    EXPECT_FALSE(state.CurrentControl());
    const auto reply = hub.Next(testing::HubMessage::ToFrontend);
    ASSERT_TRUE(reply);
    Json::Value value;
    ASSERT_TRUE(utility::ParseJsonText(reply->text, value));
    EXPECT_TRUE(testing::ReplyFailed(value)) << value;
    EXPECT_EQ(value["run_time_guid"].asString(), "REQ-RECOVER");
}

}  // namespace
}  // namespace Quorvane::route
