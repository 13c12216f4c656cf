#include "Quorvane/route/job_system/JobActiveToolNotifyControl.h"

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

const char* const kActiveToolGuid = "7F52E98D-9CDF-4998-BF8A-2205D744BFC9";

class JobActiveToolNotifyControlTest : public ::testing::Test {
protected:
    JobActiveToolNotifyControlTest() : layout_(testing::SensorLayout(true, "MAIN", {})) {
        setting::CoreSettingManager::StartUp();
        APPSettingManager::StartUp();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        utility::Module<BatchCmdModule>::StartUp(SensorLayoutInfoType{true, "MAIN", {}, {}, {false, false}});
        RegisterRunTimeControls();
    }
    ~JobActiveToolNotifyControlTest() override {
        UnregisterRunTimeControls();
        utility::Module<BatchCmdModule>::ShutDown();
        command::CommandFactory::ShutDown();
        APPSettingManager::ShutDown();
        setting::CoreSettingManager::ShutDown();
        command::ActiveToolRunTimeGuid::Set("");
    }

    static std::string Request(const std::string& toolGuid, const std::string& runTimeGuid) {
        Json::Value request =
            testing::DesktopRequest(kActiveToolGuid, 13, "NotifyJobActiveToolRunTimeGuidCmd", runTimeGuid);
        request["active_tool_run_time_guid"] = toolGuid;
        return utility::JsonToStdString(request);
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    FakePeers peers_;
};

TEST_F(JobActiveToolNotifyControlTest, TheToolBecomesActiveInCoreAndBatchAndIsEchoed) {
    struct Case {
        const char* what;
        const char* tool;
        const char* runTimeGuid;
    };
    const Case cases[] = {
        {"a tool", "TOOL-RUN-TIME-1", "REQ-A"},
        {"another tool", "TOOL-RUN-TIME-2", "REQ-B"},
        {"the empty GUID clears it", "", "REQ-C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchCmdModule::Instance().UpdateRealtimeCmdGuard(42);
        ControlDriver driver(hub_, layout_, peers_);
        std::string seenInCore = "unset";
        driver.Handle<JobActiveToolGlobalVekVisitor>([&seenInCore](JobActiveToolGlobalVekVisitor& visitor) {
            // The core step alone, then the batch step.
            visitor.EntranceModule(EModuleTyp_Core);
            visitor.PreUpdate();
            {
                auto& settings = setting::CoreSettingManager::Instance();
                const auto lock = settings.Lock();
                seenInCore = settings.ActiveTool;
            }
            ASSERT_EQ(visitor.GetNexVekModule(), EModuleTyp_BatchCmd);
            visitor.EntranceModule(EModuleTyp_BatchCmd);
            visitor.PreUpdate();
            EXPECT_EQ(visitor.GetNexVekModule(), EModuleTyp_None);
        });
        driver.Request(Request(c.tool, c.runTimeGuid));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kActiveToolGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), c.runTimeGuid);
        EXPECT_EQ(reply["active_tool_run_time_guid"].asString(), c.tool);
        EXPECT_EQ(seenInCore, c.tool);
        EXPECT_EQ(BatchCmdModule::Instance().ActiveTool(), c.tool);
        EXPECT_EQ(command::ActiveToolRunTimeGuid::Get(), c.tool) << "the tool commands read the batch copy";
        EXPECT_EQ(BatchCmdModule::Instance().RealtimeCmdGuard(), 0u);
        EXPECT_EQ(driver.OpenBatches(), 0) << "scanning is never interrupted";
        EXPECT_EQ(driver.Walk().size(), 1u) << "no preparation or restoring step";
    }
}

TEST_F(JobActiveToolNotifyControlTest, ANoticeThatNeverReachesTheBatchModuleIsAnsweredWithAnError) {
    ControlDriver driver(hub_, layout_, peers_);
    driver.Handle<JobActiveToolGlobalVekVisitor>(
        [](JobActiveToolGlobalVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    driver.Request(Request("TOOL-X", "REQ-X"));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-X");
    EXPECT_NE(BatchCmdModule::Instance().ActiveTool(), "TOOL-X");
}

TEST_F(JobActiveToolNotifyControlTest, ANoticeHeldInTheModulesIsWaitedForUntilItReports) {
    ControlDriver driver(hub_, layout_, peers_);
    std::shared_ptr<JobActiveToolGlobalVekVisitor> held;
    driver.Handle<JobActiveToolGlobalVekVisitor>([&](JobActiveToolGlobalVekVisitor& visitor) {
        held = std::make_shared<JobActiveToolGlobalVekVisitor>(visitor);
    });
    driver.Request(Request("TOOL-HELD", "REQ-H"));
    ASSERT_TRUE(driver.RunUntil([&] { return held != nullptr; }));
    driver.Deliver(clock_.Expire());
    driver.Settle();
    EXPECT_TRUE(driver.Replies().empty());

    testing::WalkVisitor(*held, EModuleTyp_Core | EModuleTyp_BatchCmd);
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-H");
    EXPECT_EQ(BatchCmdModule::Instance().ActiveTool(), "TOOL-HELD");
}

}  // namespace
}  // namespace Quorvane::route
