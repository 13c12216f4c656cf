#include "Quorvane/route/job_system/InternalCmdControl.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace Quorvane::route {
namespace {

using testing::HubMessage;

const char* const kRecordExportGuid = "3574B565-0ED1-4EC8-BFBA-5EF62170257E";

// An executable command that counts its hooks.
class HookCountingCmd : public command::VekCommand {
public:
    HookCountingCmd(const std::string& guid, bool throws = false)
        : VekCommand(guid, "HookCountingCmd", "HookCountingCmd", 10, true, true, true, false, false),
          throws_(throws) {}
    void VekInLogicMoule() override { ++logic_calls; }
    void VekInCoreModulePre() override { ++pre_calls; }
    void VekInCoreModulePost() override {
        ++post_calls;
        if (throws_) {
            throw std::runtime_error("no recording module");
        }
    }

    int logic_calls = 0;
    int pre_calls = 0;
    int post_calls = 0;

private:
    bool throws_;
};

class InternalCmdControlTest : public ::testing::Test {
protected:
    // Runs one control to its end as the run-time state would: its visitor
    // through the core and logic modules, its notifications back, its
    // teardown when it asks to go. The replies it sent to the desktop
    // program: the one expected, or none within a short look.
    std::vector<Json::Value> RunControl(const std::shared_ptr<command::Command>& cmd, bool replyExpected) {
        InternalCmdControl control(testing::SensorLayout(true, "MAIN", {}), cmd);
        control.VekControl();
        bool torndown = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!torndown && std::chrono::steady_clock::now() < end) {
            if (auto visitor = hub_.Next(HubMessage::Visitor, {}, std::chrono::seconds(0))) {
                testing::WalkVisitor(*visitor->visitor, EModuleTyp_Core | EModuleTyp_Logic);
            } else if (auto notify = hub_.Next(HubMessage::Notify, {}, std::chrono::seconds(0))) {
                if (notify->notify->GetNotifyName() == CommonNotifyName::reset_state_control_ptr_) {
                    control.PreSelfDestory();
                    torndown = true;
                } else {
                    control.UpdateControl(notify->notify);
                }
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        EXPECT_TRUE(torndown) << "the control always asks to go";
        std::vector<Json::Value> replies;
        auto reply = hub_.Next(HubMessage::ToFrontend, {}, std::chrono::seconds(replyExpected ? 60 : 1));
        for (; reply; reply = hub_.Next(HubMessage::ToFrontend, {}, std::chrono::seconds(0))) {
            Json::Value value;
            utility::ParseJsonText(reply->text, value);
            replies.push_back(value);
        }
        return replies;
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
};

TEST_F(InternalCmdControlTest, AnyExecutableCommandRunsItsCoreHookOnceAndNothingIsAnswered) {
    struct Case {
        const char* what;
        std::shared_ptr<command::Command> cmd;
        int postCalls;  // of the counting command
    };
    auto recordExport = std::make_shared<HookCountingCmd>(kRecordExportGuid);
    auto other = std::make_shared<HookCountingCmd>("6CE5F38D-8A94-409E-8502-0AEF54FEDB9A");
    auto noCoreWork = std::make_shared<HookCountingCmd>(kRecordExportGuid);
    noCoreWork->core_work_pending = false;
    auto throwing = std::make_shared<HookCountingCmd>(kRecordExportGuid, true);
    auto plainData = std::make_shared<command::DataCommand>(kRecordExportGuid, "X", "X", 10);
    const Case cases[] = {
        {"the record export", recordExport, 1},
        {"any other executable command", other, 1},
        {"a command without core work", noCoreWork, 0},
        {"a hook that throws", throwing, 1},
        {"a command that is not executable", plainData, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.cmd->run_time_guid = "REQ-10";
        const std::vector<Json::Value> replies = RunControl(c.cmd, false);
        if (auto counting = std::dynamic_pointer_cast<HookCountingCmd>(c.cmd)) {
            EXPECT_EQ(counting->post_calls, c.postCalls);
            EXPECT_EQ(counting->pre_calls, 0);
            EXPECT_EQ(counting->logic_calls, 0);
        }
        EXPECT_TRUE(replies.empty()) << replies[0];
    }
    EXPECT_TRUE(recordExport->core_work_pending) << "the need-for-core flag is left as it is";
}

TEST_F(InternalCmdControlTest, AVisitorDroppedOnItsWayEndsTheControlWithoutAReply) {
    auto cmd = std::make_shared<HookCountingCmd>(kRecordExportGuid);
    InternalCmdControl control(testing::SensorLayout(true, "MAIN", {}), cmd);
    control.VekControl();
    auto visitor = hub_.Next(HubMessage::Visitor, {}, std::chrono::seconds(60));
    ASSERT_TRUE(visitor);
    testing::WalkVisitor(*visitor->visitor, EModuleTyp_Logic);  // no core module
    auto done = hub_.Next(HubMessage::Notify, {}, std::chrono::seconds(60));
    ASSERT_TRUE(done);
    control.UpdateControl(done->notify);
    auto reset = hub_.Next(HubMessage::Notify, {}, std::chrono::seconds(60));
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->notify->GetNotifyName(), CommonNotifyName::reset_state_control_ptr_);
    control.PreSelfDestory();
    EXPECT_FALSE(hub_.Next(HubMessage::ToFrontend, {}, std::chrono::seconds(1)));
    EXPECT_EQ(cmd->post_calls, 0);
}

// Through the run-time state: the group picks this control, a finished run
// leaves no control behind, and the next request is served as usual.
class InternalCmdDispatchTest : public InternalCmdControlTest {
protected:
    InternalCmdDispatchTest() {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        APPSettingManager::StartUp();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
    }
    ~InternalCmdDispatchTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        APPSettingManager::ShutDown();
        RecordPlayBackStateManager::ShutDown();
    }
};

TEST_F(InternalCmdDispatchTest, GroupTenRequestsRunWithoutReplyAndTheNextRequestIsServed) {
    testing::FakePeers peers;
    testing::ControlDriver driver(hub_, testing::SensorLayout(true, "MAIN", {}), peers);
    int walked = 0;
    driver.Handle<InternalCmdVekVisitor>([&walked](InternalCmdVekVisitor& visitor) {
        ++walked;
        testing::WalkVisitor(visitor, EModuleTyp_Core);
    });
    driver.Request(utility::JsonToStdString(
        testing::DesktopRequest(kRecordExportGuid, 10, "ExportRecordProfileCmd", "REQ-EXPORT")));
    driver.Settle();
    EXPECT_EQ(walked, 1);
    EXPECT_TRUE(driver.Replies().empty()) << driver.Replies()[0];

    // The control left standing is replaced by the next request.
    driver.Request(utility::JsonToStdString(
        testing::DesktopRequest(kRecordExportGuid, 10, "ExportRecordProfileCmd", "REQ-EXPORT-2")));
    driver.Settle();
    EXPECT_EQ(walked, 2);
    EXPECT_TRUE(driver.Replies().empty()) << driver.Replies()[0];
}

}  // namespace
}  // namespace Quorvane::route
