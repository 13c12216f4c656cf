#include "Quorvane/route/job_system/ProjectControl.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/JobCmds.h"
#include "Quorvane/modules/VekCmdLogicAndCoreVisitor.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectJobCommandStore.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

const char* const kProjectGetGuid = "08AC8F2C-C128-4DB7-B152-A86993B4CCC5";

// Two jobs on the real store, a stand-alone main sensor.
class ProjectControlTest : public ::testing::Test {
protected:
    ProjectControlTest() : layout_(testing::SensorLayout(true, "MAIN", {})) {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        command::JobCommandStoreAccess::Set(std::make_shared<command::ProjectJobCommandStore>());
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        for (const char* name : {"Weld seam", "Edge"}) {
            auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
            job->SetName(name);
            job::JobManager::Instance().AppendJob(job);
        }
        job::JobManager::Instance().SetDefaultJobIndex(1);
        RegisterRunTimeControls();
    }
    ~ProjectControlTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        command::JobCommandStoreAccess::Clear();
        RecordPlayBackStateManager::ShutDown();
    }

    static std::string ProjectRequest(const std::string& runTimeGuid, bool withLanguage = true) {
        Json::Value request = testing::DesktopRequest(kProjectGetGuid, 2, "GetProjectInfo", runTimeGuid);
        if (withLanguage) {
            request["language_info"] = 1;
        }
        return utility::JsonToStdString(request);
    }
    // The modules as they run: the settling step in core and batch, the
    // request in logic and core; the order the two ran in is kept.
    void FakeModules(ControlDriver& driver) {
        driver.Handle<LanguageSwitchVisitor>([this](LanguageSwitchVisitor& visitor) {
            steps_.push_back("settle");
            testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_BatchCmd);
        });
        driver.Handle<VekCmdLogicAndCoreVisitor>([this](VekCmdLogicAndCoreVisitor& visitor) {
            steps_.push_back("fetch");
            testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_Core);
        });
    }
    // The project-fetched notices the batch module got: the first awaited
    // when one is expected, then any further one.
    int BatchFetchNotices(bool expected) {
        const auto isFetch = [](const testing::HubMessage& message) {
            return message.notify &&
                   message.notify->GetNotifyName() == CommonNotifyName::frontend_get_project_notify_;
        };
        int count = 0;
        auto notice =
            hub_.Next(testing::HubMessage::WorkerNotify, isFetch, std::chrono::seconds(expected ? 60 : 1));
        for (; notice;
             notice = hub_.Next(testing::HubMessage::WorkerNotify, isFetch, std::chrono::seconds(1))) {
            ++count;
        }
        return count;
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::FrontendProjectScope jobs_;
    SensorLayoutInfoType layout_;
    FakePeers peers_;
    std::vector<std::string> steps_;
};

TEST_F(ProjectControlTest, TheReplyCarriesTheWholeProjectAndTheBatchModuleIsToldOnce) {
    ControlDriver driver(hub_, layout_, peers_);
    FakeModules(driver);
    driver.Request(ProjectRequest("REQ-7"));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();

    ASSERT_EQ(driver.Replies().size(), 1u);
    const Json::Value& reply = driver.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kProjectGetGuid);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-7");
    Json::Value project;
    ASSERT_TRUE(utility::ParseJsonText(reply["project_info"].asString(), project)) << reply;
    Json::Value expected;
    ASSERT_TRUE(command::JobCommandStoreAccess::Get()->ProjectToJson(expected));
    EXPECT_EQ(utility::JsonToStdString(project), utility::JsonToStdString(expected));
    EXPECT_EQ(project["jobs"]["job_list"].size(), 2u);
    EXPECT_TRUE(project["cur_job"]["job"].isObject()) << "the whole project, not the job list alone";
    EXPECT_EQ(steps_, (std::vector<std::string>{"settle", "fetch"}));
    EXPECT_EQ(BatchFetchNotices(true), 1);
    EXPECT_EQ(driver.OpenBatches(), 0) << "scanning is never interrupted";
}

TEST_F(ProjectControlTest, FailuresAreAnsweredWithAnError) {
    struct Case {
        const char* what;
        std::string request;
        bool modulesSilent;
        int batchNotices;
    };
    const Case cases[] = {
        {"a request without its language", ProjectRequest("R", false), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps_.clear();
        ControlDriver driver(hub_, layout_, peers_);
        FakeModules(driver);
        if (c.modulesSilent) {
            driver.Handle<LanguageSwitchVisitor>([](LanguageSwitchVisitor&) {});
        }
        driver.Request(c.request);
        driver.Settle();
        driver.Deliver(clock_.Expire());
        ASSERT_TRUE(driver.RunUntil([&] { return !driver.Replies().empty(); }));
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "R");
        EXPECT_TRUE(steps_.empty() || steps_ == std::vector<std::string>{"settle"});
        EXPECT_EQ(BatchFetchNotices(c.batchNotices > 0), c.batchNotices);
    }
}

// Neither step has a time-out: the request waits, however long the modules
// hold a step, until the step reports. A dropped settling step still lets
// the fetch run; a dropped fetch fails the request.
TEST_F(ProjectControlTest, EachStepIsWaitedForUntilItReports) {
    for (const bool holdFetch : {false, true}) {
        SCOPED_TRACE(holdFetch ? "the fetch held" : "the settling step held");
        steps_.clear();
        ControlDriver driver(hub_, layout_, peers_);
        FakeModules(driver);
        std::shared_ptr<IModuleVisitor> held;
        if (holdFetch) {
            driver.Handle<VekCmdLogicAndCoreVisitor>([&](VekCmdLogicAndCoreVisitor& visitor) {
                held = std::make_shared<VekCmdLogicAndCoreVisitor>(visitor);
            });
        } else {
            driver.Handle<LanguageSwitchVisitor>([&](LanguageSwitchVisitor& visitor) {
                held = std::make_shared<LanguageSwitchVisitor>(visitor);
            });
        }
        driver.Request(ProjectRequest("R"));
        ASSERT_TRUE(driver.RunUntil([&] { return held != nullptr; }));
        driver.Deliver(clock_.Expire());
        driver.Settle();
        EXPECT_TRUE(driver.Replies().empty());
        held->OnDropped();
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(testing::ReplyFailed(driver.Replies()[0]), holdFetch) << driver.Replies()[0];
        EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "R");
        EXPECT_EQ(steps_, holdFetch ? std::vector<std::string>{"settle"} : std::vector<std::string>{"fetch"});
        clock_.Expire();
        BatchFetchNotices(false);
    }
}

// Two programs ask at once: the first request is replaced while its fetch
// runs, and its fetch ends only once the second's has started. The second is
// answered with its own project text, not on the first one's finish.
TEST_F(ProjectControlTest, AReplacedRequestsFetchDoesNotAnswerItsSuccessor) {
    ControlDriver driver(hub_, layout_, peers_);
    FakeModules(driver);
    std::string firstTag;
    int fetches = 0;
    driver.Handle<VekCmdLogicAndCoreVisitor>([&](VekCmdLogicAndCoreVisitor& visitor) {
        if (fetches++ == 0) {
            firstTag = visitor.FinishTag();
            driver.Request(ProjectRequest("REQ-B"));
            return;
        }
        driver.Deliver(std::make_shared<VekCmdFinishedNotify>(firstTag));
        driver.Settle();
        testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_Core);
    });
    driver.Request(ProjectRequest("REQ-A"));
    ASSERT_TRUE(driver.RunUntil([&] { return driver.Replies().size() >= 2; }));
    driver.Settle();

    ASSERT_EQ(fetches, 2);
    ASSERT_EQ(driver.Replies().size(), 2u);
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-A");
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    const Json::Value& reply = driver.Replies()[1];
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-B");
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    Json::Value project;
    EXPECT_TRUE(utility::ParseJsonText(reply["project_info"].asString(), project)) << reply;
    EXPECT_TRUE(project["cur_job"]["job"].isObject());
}

TEST_F(ProjectControlTest, ACommandOfAnotherClassIsAnsweredWithAnErrorAndFetchesNothing) {
    auto other = std::make_shared<command::JobStateCmd>("9E9865B5-3303-4B69-AD0D-22645655231D");
    other->run_time_guid = "R-OTHER";
    ProjectControl control(layout_, other);
    control.VekControl();
    ControlDriver driver(hub_, layout_, peers_);
    FakeModules(driver);
    // The control asks to go; its teardown answers.
    auto reset = hub_.Next(testing::HubMessage::Notify, {}, std::chrono::seconds(60));
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->notify->GetNotifyName(), CommonNotifyName::reset_state_control_ptr_);
    control.PreSelfDestory();
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "R-OTHER");
    EXPECT_TRUE(steps_.empty());
    EXPECT_EQ(BatchFetchNotices(false), 0);
}

}  // namespace
}  // namespace Quorvane::route
