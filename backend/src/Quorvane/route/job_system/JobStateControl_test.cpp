#include "Quorvane/route/job_system/JobStateControl.h"

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

const char* const kJobStateGuid = "9E9865B5-3303-4B69-AD0D-22645655231D";

// The core and batch modules, walked at once.
void FakeModules(ControlDriver& driver) {
    driver.Handle<JobStateToGlobalVekVisitor>([](JobStateToGlobalVekVisitor& visitor) {
        testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_BatchCmd);
    });
    driver.Handle<SendJobStateVekResultToFrontend>(
        [](SendJobStateVekResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
}

// A current job on the scan settings, a batch module, a stand-alone main
// sensor.
class JobStateControlTest : public ::testing::Test {
protected:
    JobStateControlTest() : layout_(testing::SensorLayout(true, "MAIN", {})) {
        APPSettingManager::StartUp();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        utility::Module<BatchCmdModule>::StartUp(SensorLayoutInfoType{true, "MAIN", {}, {}, {false, false}});
        auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
        job::JobManager::Instance().AppendJob(job);
        job::JobManager::Instance().SetDefaultJobIndex(1);
        job_guid_ = job->GetGuid();
        scan::ScanParameterManager::Instance().UpdateModelToSetting(job_guid_);
        RegisterRunTimeControls();
    }
    ~JobStateControlTest() override {
        UnregisterRunTimeControls();
        utility::Module<BatchCmdModule>::ShutDown();
        command::CommandFactory::ShutDown();
        APPSettingManager::ShutDown();
    }

    std::shared_ptr<scan::ScanParameterModel> Model() {
        return scan::ScanParameterManager::Instance().GetParameterModelByGuid(
            job_guid_, scan::ScanCommonGuid::JobStateModeGuid_, "");
    }
    static std::int32_t CoreJobState() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.JobState;
    }
    // The job-state model's text with the given state; the settings and the
    // model are left as they were.
    std::string ModelText(std::int32_t state) {
        auto& settings = setting::CoreSettingManager::Instance();
        const std::int32_t kept = CoreJobState();
        {
            auto lock = settings.Lock();
            settings.JobState = state;
        }
        Model()->UpdateSettingToParameter();
        Json::Value json;
        Model()->ConvertParameterToJson(json);
        {
            auto lock = settings.Lock();
            settings.JobState = kept;
        }
        Model()->UpdateSettingToParameter();
        return utility::JsonToStdString(json);
    }
    static std::string Request(const std::string& jobStateText) {
        Json::Value request = testing::DesktopRequest(kJobStateGuid, 11, "JobStateCmd", "REQ-11");
        request["job_state_str"] = jobStateText;
        return utility::JsonToStdString(request);
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::JobModulesScope jobs_;
    SensorLayoutInfoType layout_;
    std::string job_guid_;
    FakePeers peers_;
};

TEST_F(JobStateControlTest, TheJobStateReachesCoreAndBatchAndTheReplyShowsTheJobsModel) {
    struct Case {
        const char* what;
        std::function<std::string()> text;
        std::int32_t stateAfter;
        std::uint32_t batchAfter;
    };
    const Case cases[] = {
        {"the job-state model with state 2", [this] { return ModelText(2); }, 2, 2},
        // A request that changes nothing keeps the state the last one set.
        {"a text that is not JSON", [] { return std::string("{\"guid\":"); }, 2, 2},
        {"JSON without a guid", [] { return std::string(R"({"Job State":3})"); }, 2, 2},
        {"another model's text",
         [this] {
             Json::Value json;
             utility::ParseJsonText(ModelText(4), json);
             json["guid"] = scan::ScanCommonGuid::ScanExposeSettingGuid_;
             return utility::JsonToStdString(json);
         },
         2, 2},
        // The batch module takes the state as its unsigned field holds it.
        {"a state of -1", [this] { return ModelText(-1); }, -1, 4294967295u},
        {"back to 1", [this] { return ModelText(1); }, 1, 1},
    };
    ASSERT_TRUE(Model());
    ASSERT_EQ(CoreJobState(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = c.text();
        // The batch module's own value must be replaced by the job's state.
        BatchCmdModule::Instance().SetJobState(7);
        ControlDriver driver(hub_, layout_, peers_);
        FakeModules(driver);
        driver.Request(Request(text));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kJobStateGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-11");
        EXPECT_EQ(CoreJobState(), c.stateAfter);
        EXPECT_EQ(BatchCmdModule::Instance().JobState(), c.batchAfter);
        EXPECT_EQ(reply["job_state_str"].asString(), ModelText(c.stateAfter));
        EXPECT_EQ(driver.OpenBatches(), 0);
    }
}

TEST_F(JobStateControlTest, ABatchModuleThatNeverTakesTheStateEndsTheRequestWithAnError) {
    ControlDriver driver(hub_, layout_, peers_);
    driver.Handle<JobStateToGlobalVekVisitor>(
        [](JobStateToGlobalVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    driver.Handle<SendJobStateVekResultToFrontend>(
        [](SendJobStateVekResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    driver.Request(Request(ModelText(2)));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-11");
    EXPECT_EQ(driver.OpenBatches(), 0);
}

// The project's own current job, its saved flag set: every job-state
// request clears it.
class JobStateOnTheProjectTest : public ::testing::Test {
protected:
    JobStateOnTheProjectTest() : layout_(testing::SensorLayout(true, "MAIN", {})) {
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        utility::Module<BatchCmdModule>::StartUp(SensorLayoutInfoType{true, "MAIN", {}, {}, {false, false}});
        RegisterRunTimeControls();
    }
    ~JobStateOnTheProjectTest() override {
        UnregisterRunTimeControls();
        utility::Module<BatchCmdModule>::ShutDown();
        command::CommandFactory::ShutDown();
    }

    job::testing::ProjectScope project_;
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    FakePeers peers_;
};

TEST_F(JobStateOnTheProjectTest, EveryJobStateRequestClearsTheSavedFlag) {
    auto model = scan::ScanParameterManager::Instance().GetParameterModelByGuid(
        job::JobManager::Instance().GetDefaultJob()->GetGuid(), scan::ScanCommonGuid::JobStateModeGuid_, "");
    ASSERT_TRUE(model);
    for (const std::int32_t state : {2, 0, 1}) {
        SCOPED_TRACE(state);
        project::AppProject::Instance().is_save_job = true;
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.JobState = state;
        }
        model->UpdateSettingToParameter();
        Json::Value json;
        model->ConvertParameterToJson(json);
        Json::Value request = testing::DesktopRequest(kJobStateGuid, 11, "JobStateCmd", "REQ-P");
        request["job_state_str"] = utility::JsonToStdString(json);
        ControlDriver driver(hub_, layout_, peers_);
        FakeModules(driver);
        driver.Request(utility::JsonToStdString(request));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        EXPECT_EQ(BatchCmdModule::Instance().JobState(), static_cast<std::uint32_t>(state));
        EXPECT_FALSE(project::AppProject::Instance().is_save_job);
    }
}

}  // namespace
}  // namespace Quorvane::route
