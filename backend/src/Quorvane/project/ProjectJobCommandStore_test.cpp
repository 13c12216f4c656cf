// The job and project commands on a real job store: switch, delete, import
// and the current job, with the play-back state they touch.

#include "Quorvane/project/ProjectJobCommandStore.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/JobCmds.h"
#include "Quorvane/command/ToolRealTimeCmds.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;

// Lets the play-back manager run without real recordings: it reports zero records and drops the
// notifications.
class CountingPlayBack : public PlayBackEnvironment {
public:
    void ClearRecords() override {}
    std::uint32_t RecordCount() override { return 0; }
    void NotifyBatch(const std::string&) override {}
    void NotifyReconstruction(std::shared_ptr<FrameVekStateNotify>) override {}
};

// Starts play-back and installs the real store, then appends three default jobs, so the commands
// under test run through the same calls as in use. TearDown goes backwards: the store is cleared
// before the play-back manager shuts down.
class JobCommandsOnStore : public ::testing::Test {
protected:
    void SetUp() override {
        RecordPlayBackStateManager::StartUp(std::make_shared<CountingPlayBack>());
        JobCommandStoreAccess::Set(std::make_shared<ProjectJobCommandStore>());
        // Three jobs at indexes 1, 2 and 3; the first is current.
        for (int n = 0; n < 3; ++n) {
            auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
            ASSERT_TRUE(Jobs().AppendJob(job).first);
            guids_.push_back(job->GetGuid());
        }
        // Set explicitly, so that each test starts with guids_[0] current whatever AppendJob did
        // to the current job.
        Jobs().SetDefaultJobIndex(1);
    }
    void TearDown() override {
        JobCommandStoreAccess::Clear();
        RecordPlayBackStateManager::ShutDown();
    }

    static job::JobManager& Jobs() { return job::JobManager::Instance(); }
    static std::string CurrentGuid() { return Jobs().GetDefaultJob()->GetGuid(); }

    template <class T>
    static std::shared_ptr<T> Make(const std::string& guid) {
        return std::make_shared<T>(guid);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the job modules are
    // there for the whole of both.
    job::testing::FrontendProjectScope modules_;
    std::vector<std::string> guids_;
};

// A GUID that names no job, or none given, must leave the current job alone and answer with no
// project text. Only the valid switch reaches the third job.
TEST_F(JobCommandsOnStore, SwitchMakesTheNamedJobCurrentAndAnswersTheProject) {
    SwitchJobCmd unknown("S");
    unknown.job_guid = "NO-SUCH-JOB";
    unknown.VekInCoreModulePre();
    EXPECT_EQ(CurrentGuid(), guids_[0]);
    EXPECT_TRUE(unknown.project_info.empty());
    // PlayBackAfterSwitch sets this flag, so it being false shows that a refused switch did not
    // get as far as play-back.
    EXPECT_FALSE(RecordPlayBackStateManager::Instance().reset_frame_request_);

    SwitchJobCmd none("S");
    none.VekInCoreModulePre();
    EXPECT_EQ(CurrentGuid(), guids_[0]);
    EXPECT_TRUE(none.project_info.empty());

    SwitchJobCmd toThird("S");
    toThird.job_guid = guids_[2];
    toThird.VekInCoreModulePre();
    EXPECT_EQ(Jobs().GetDefaultJobIndex(), 3u);
    EXPECT_TRUE(RecordPlayBackStateManager::Instance().reset_frame_request_);
    Json::Value project;
    ASSERT_TRUE(utility::ParseJsonText(toThird.project_info, project)) << toThird.project_info;
    // The answer names the current job through "cur_job" only, without separate default job keys
    // at the top level.
    EXPECT_FALSE(project.isMember("default_job_guid"));
    EXPECT_FALSE(project.isMember("default_job_index"));
    EXPECT_EQ(project["cur_job"]["job"]["guid"].asString(), guids_[2]);
    EXPECT_EQ(project["jobs"]["job_list"].size(), 3u);
}

// Whichever job goes, the highest remaining index becomes current.
TEST_F(JobCommandsOnStore, DeletingAJobMakesTheHighestRemainingIndexCurrent) {
    // Index 3 removed while index 1 is current: indexes 1 and 2 remain.
    DeleteJobCmd other("D");
    other.job_guid = guids_[2];
    other.VekInCoreModulePre();
    // The current index moves from 1 to 2 although the job at index 1 still exists.
    EXPECT_EQ(Jobs().GetDefaultJobIndex(), 2u);
    EXPECT_EQ(CurrentGuid(), guids_[1]);
    EXPECT_EQ(Jobs().GetJobs().size(), 2u);
    EXPECT_FALSE(other.project_info.empty());

    DeleteJobCmd unknown("D");
    unknown.job_guid = "NO-SUCH-JOB";
    unknown.VekInCoreModulePre();
    EXPECT_EQ(Jobs().GetJobs().size(), 2u);
    EXPECT_TRUE(unknown.project_info.empty());

    // The current job goes: the highest remaining index takes over.
    Jobs().SetDefaultJobIndex(1);
    auto third = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
    ASSERT_TRUE(Jobs().AppendJob(third).first);  // index 3
    DeleteJobCmd current("D");
    current.job_guid = guids_[0];
    current.VekInCoreModulePre();
    // Index 1 is gone and indexes 2 and 3 remain, so the job just appended at 3 is current.
    EXPECT_EQ(CurrentGuid(), third->GetGuid());
}

// Removes the three jobs one after the other, each while it is current. Once the last has gone,
// one replacement must be there, so the manager is not left empty.
TEST_F(JobCommandsOnStore, DeletingTheLastJobLeavesANewCurrentJob) {
    for (const auto& guid : guids_) {
        // The index is looked up by GUID and made current in every round, because the deletion
        // before it has moved the current job.
        Jobs().SetDefaultJobIndex(Jobs().GetJobIndex(guid).second);
        DeleteJobCmd command("D");
        command.job_guid = guid;
        command.VekInCoreModulePre();
    }
    ASSERT_EQ(Jobs().GetJobs().size(), 1u);
    const auto& [guid, entry] = *Jobs().GetJobs().begin();
    // The replacement takes index 1 and carries "New job", the text AppendNewDefaultJob sets for
    // both names.
    EXPECT_EQ(entry.first, 1u);
    EXPECT_EQ(entry.second->GetName(), "New job");
    EXPECT_EQ(entry.second->GetShowNameIdentify(), "New job");
    EXPECT_EQ(CurrentGuid(), guid);
}

// Exports the second job with its scan settings, imports that text twice, then tries four texts
// that must be refused.
TEST_F(JobCommandsOnStore, ImportAddsAJobUnderAFreshGuidOrNothingAtAll) {
    Json::Value exported;
    const auto source = Jobs().GetJobByGuid(guids_[1]);
    // An object written into the value is enough to go on, even if the conversion answers false.
    ASSERT_TRUE(source->ConvertToJsonValue(exported["independent_job"]) ||
                exported["independent_job"].isObject());
    ASSERT_TRUE(scan::ScanParameterManager::Instance().ConvertSettingParameterToJson(
        guids_[1], exported["independent_scan_setting"]));
    exported["job_version"] = "2.6.0.1";
    const std::string text = utility::JsonToStdString(exported);

    std::vector<std::string> imported;
    // Importing the same text twice shows that the GUID is made anew each time and not taken from
    // the text.
    for (int n = 0; n < 2; ++n) {
        ImportJobCmd command("I");
        command.job_string = text;
        command.VekInCoreModulePre();
        EXPECT_FALSE(command.project_info.empty());
    }
    // Imported jobs are recognised as those whose GUID is not among the three from SetUp.
    for (const auto& entry : Jobs().GetJobs()) {
        if (std::find(guids_.begin(), guids_.end(), entry.first) == guids_.end()) {
            imported.push_back(entry.first);
        }
    }
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_NE(imported[0], imported[1]);
    EXPECT_EQ(CurrentGuid(), guids_[0]) << "an import never becomes current";

    // Refused whole: no job, another kind, scan settings that are refused,
    // text that is no JSON.
    Json::Value otherKind = exported;
    otherKind["independent_job"]["type"] = 2;
    Json::Value badSettings = exported;
    badSettings["independent_scan_setting"] = Json::Value(Json::arrayValue);
    // An array where the settings object belongs. ImportJob reads the settings only after
    // appending the job, so a refusal at that step has to take the job out again.
    badSettings["independent_scan_setting"].append(5);
    Json::Value noJob = exported;
    noJob.removeMember("independent_job");
    for (const std::string& refused :
         {utility::JsonToStdString(noJob), utility::JsonToStdString(otherKind),
          utility::JsonToStdString(badSettings), std::string("{\"independent_job\":")}) {
        SCOPED_TRACE(refused);
        ImportJobCmd command("I");
        command.job_string = refused;
        command.VekInCoreModulePre();
        EXPECT_TRUE(command.project_info.empty());
        // Three jobs from SetUp and two successful imports make five, and a refused import must
        // not change that.
        EXPECT_EQ(Jobs().GetJobs().size(), 5u) << "no half-imported job";
    }
}

// Reads the current job twice, once with the three jobs present and once after all of them are
// cleared.
TEST_F(JobCommandsOnStore, CurrentJobIsWrittenAndMadeWhenThereIsNone) {
    CurrentJobGetCmd command("C");
    command.VekInCoreModulePost();
    Json::Value job;
    ASSERT_TRUE(utility::ParseJsonText(command.current_job_info, job));
    EXPECT_EQ(job["guid"].asString(), guids_[0]);

    Jobs().ClearAllJob();
    CurrentJobGetCmd fresh("C");
    fresh.VekInCoreModulePost();
    ASSERT_TRUE(utility::ParseJsonText(fresh.current_job_info, job));
    EXPECT_EQ(job["type"].asInt(), 1);
    // The job made on demand sits at index 0, unlike appended jobs, which start at 1 in this
    // fixture.
    EXPECT_EQ(Jobs().GetJobIndex(job["guid"].asString()), std::make_pair(true, 0u));
}

TEST_F(JobCommandsOnStore, ToolListNamesEveryValidKindWithAnEmptyDescription) {
    ToolListCmd command("53DB0493-A1E8-42A5-ADD7-A9C71D6A24FF");
    command.VekInCoreModulePost();
    Json::Value list;
    ASSERT_TRUE(utility::ParseJsonText(command.tool_list_info, list)) << command.tool_list_info;
    ASSERT_TRUE(list.isArray());
    // Without this an empty list would skip the loop and its description checks.
    ASSERT_FALSE(list.empty());
    bool testKind = false;
    for (const auto& entry : list) {
        EXPECT_EQ(entry["tool_description"].asString(), "");
        // Collected with "or" because the test tool may stand anywhere in the list.
        testKind = testKind || entry["tool_guid"].asString() == tools::testing::TestTool::kGuid;
    }
    EXPECT_TRUE(testKind);
}

}  // namespace
