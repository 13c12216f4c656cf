/*
 * Checks the job manager together with the modules around it. The first fixture covers what tools
 * see through ToolJobAccess: the default job's tools, their order, and what is left after a
 * shut-down. The second covers the store itself: the repair of the default job, the rules for
 * indexes and GUIDs, and a round trip through JSON. Both reach the manager by Instance(), so each
 * test works on shared module state that its fixture's scope object sets up.
 */
#include "Quorvane/project/JobManager.h"

#include "Quorvane/Tools/framework/ReferenceRuleUtility.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/command/ToolRealTimeCmds.h"
#include "Quorvane/project/DefaultJob.h"
#include "Quorvane/project/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace Quorvane::job {
namespace {

using tools::ToolJobAccess;
using tools::testing::MakeTestTool;
using tools::testing::TestTool;

// Comparing sets leaves the order of the tools out of the check; DefaultJobToolsComeInRunningOrder
// tests that separately.
std::unordered_set<std::string> GuidsOf(const std::vector<std::shared_ptr<tools::Tool>>& tools) {
    std::unordered_set<std::string> guids;
    for (const auto& tool : tools) {
        guids.insert(tool->GetRunTimeGuid());
    }
    return guids;
}

class JobManagerTest : public ::testing::Test {
protected:
    static JobManager& Manager() { return JobManager::Instance(); }
    static scan::ScanParameterManager& Scans() { return scan::ScanParameterManager::Instance(); }

    // GoogleTest makes a new fixture object for each test, so this scope is built anew each time
    // and the modules run before the test body starts.
    testing::JobModulesScope modules_;
};

// The tools' result states come from the job's execution-order list: a tool
// appended since the last ordering is not in it yet.
TEST_F(JobManagerTest, TheResultStatesFollowTheExecutionOrderList) {
    auto job = std::make_shared<DefaultJob>("job-a");
    const auto a = MakeTestTool();
    const auto b = MakeTestTool();
    ASSERT_TRUE(job->AppendTool(a));
    ASSERT_TRUE(job->AppendTool(b));
    ASSERT_TRUE(JobManager::Instance().AddJob(job, 0));
    // Puts a and b into the execution order; c is appended only after this and so is missing from
    // the first result.
    job->UpdateToolVekOrder();
    // A result other than 0 shows that the state is read from the tool itself.
    b->SetResult(4);
    const auto c = MakeTestTool();
    ASSERT_TRUE(job->AppendTool(c));

    // Each call makes a fresh command, so no states are carried over from the call before.
    const auto states = [] {
        command::ToolsRealtimeVekResultState command("5A62E6B8-1341-4DBC-BAAA-D49A7200731D");
        command.VekInCoreModulePost();
        return command.vek_result_state;
    };
    using Entries = std::vector<std::pair<std::string, std::int32_t>>;
    EXPECT_EQ(states(), (Entries{{a->GetRunTimeGuid(), 0}, {b->GetRunTimeGuid(), 4}}));
    // Ordering again is all that changes between the two checks, and it brings in c with its
    // result 0.
    job->UpdateToolVekOrder();
    EXPECT_EQ(states(),
              (Entries{{a->GetRunTimeGuid(), 0}, {b->GetRunTimeGuid(), 4}, {c->GetRunTimeGuid(), 0}}));
}

TEST_F(JobManagerTest, ToolsReachTheJobsWhileTheManagerRuns) {
    auto first = std::make_shared<DefaultJob>("job-a");
    auto second = std::make_shared<DefaultJob>("job-b");
    const auto a = MakeTestTool();
    const auto b = MakeTestTool();
    const auto c = MakeTestTool();
    ASSERT_TRUE(first->AppendTool(a));
    ASSERT_TRUE(first->AppendTool(b));
    ASSERT_TRUE(second->AppendTool(c));
    // A new manager has default index 0, so adding the first job there makes it the default
    // without a further call.
    ASSERT_TRUE(JobManager::Instance().AddJob(first, 0));
    ASSERT_TRUE(JobManager::Instance().AddJob(second, 1));

    EXPECT_EQ(GuidsOf(ToolJobAccess::GetDefaultJobTools()),
              (std::unordered_set<std::string>{a->GetRunTimeGuid(), b->GetRunTimeGuid()}));
    EXPECT_EQ(ToolJobAccess::GetDefaultJobTool(b->GetRunTimeGuid()), b);
    EXPECT_EQ(ToolJobAccess::GetDefaultJobTool(c->GetRunTimeGuid()), nullptr) << "not in the default job";
    std::unordered_set<std::string> guids;
    EXPECT_TRUE(ToolJobAccess::CollectJobToolGuids("job-b", guids));
    EXPECT_EQ(guids, std::unordered_set<std::string>{c->GetRunTimeGuid()});
    // The failed lookup comes last on this set, after its contents have been compared.
    EXPECT_FALSE(ToolJobAccess::CollectJobToolGuids("no such job", guids));

    // This makes a refer to b, so the walk from a reaches b as long as their job is the default
    // one.
    a->GetReferenceToolList().push_back({"item-b", b->GetRunTimeGuid(), 1, tools::Tool::kParameterReference});
    EXPECT_TRUE(tools::ReferenceRuleUtility::UpToFind(a->GetRunTimeGuid(), b->GetRunTimeGuid()));
    // Nothing is registered again: the lambdas look for the default job at each call, so the new
    // index counts at once.
    JobManager::Instance().SetDefaultJobIndex(1);
    EXPECT_EQ(GuidsOf(ToolJobAccess::GetDefaultJobTools()),
              std::unordered_set<std::string>{c->GetRunTimeGuid()});
    EXPECT_FALSE(tools::ReferenceRuleUtility::UpToFind(a->GetRunTimeGuid(), b->GetRunTimeGuid()))
        << "the walk follows the default job only";

    JobManager::ShutDown();
    // With the functions unregistered, the calls give empty results. The jobs themselves still
    // exist, as the test holds them.
    EXPECT_TRUE(ToolJobAccess::GetDefaultJobTools().empty());
    EXPECT_EQ(ToolJobAccess::GetDefaultJobTool(c->GetRunTimeGuid()), nullptr);
    EXPECT_FALSE(ToolJobAccess::CollectJobToolGuids("job-b", guids));

    // Started again, the new manager is asked, not the old one.
    JobManager::StartUp();
    EXPECT_TRUE(ToolJobAccess::GetDefaultJobTools().empty());
    // The new manager starts with no jobs and default index 0, so job-b, at index 1 before, is now
    // the default and its tool c is found.
    ASSERT_TRUE(JobManager::Instance().AddJob(second, 0));
    EXPECT_EQ(ToolJobAccess::GetDefaultJobTool(c->GetRunTimeGuid()), c);
}

TEST_F(JobManagerTest, DefaultJobToolsComeInRunningOrder) {
    // Scripts number the tools they read by this order.
    auto job = std::make_shared<DefaultJob>("job-a");
    std::vector<std::string> appended;
    // With eight tools it is unlikely that an unsorted order matches the running order by chance.
    for (int i = 0; i < 8; ++i) {
        const auto tool = MakeTestTool();
        ASSERT_TRUE(job->AppendTool(tool));
        appended.push_back(tool->GetRunTimeGuid());
    }
    job->UpdateToolVekOrder();
    // The job was ordered before it was added, so the manager has a filled run sequence to hand
    // on.
    ASSERT_TRUE(JobManager::Instance().AddJob(job, 0));
    std::vector<std::string> running;
    for (const auto& tool : job->GetRunSequence())
        running.push_back(tool->GetRunTimeGuid());
    ASSERT_EQ(running, appended) << "no references: the running order is the order of the indexes";
    std::vector<std::string> given;
    for (const auto& tool : ToolJobAccess::GetDefaultJobTools())
        given.push_back(tool->GetRunTimeGuid());
    EXPECT_EQ(given, running);
}

}  // namespace
}  // namespace Quorvane::job

namespace Quorvane::job {
namespace {

class JobStoreTest : public ::testing::Test {
protected:
    static JobManager& Manager() { return JobManager::Instance(); }
    static scan::ScanParameterManager& Scans() { return scan::ScanParameterManager::Instance(); }

    testing::JobModulesScope modules_;
};

// Walks through the three ways GetDefaultJob answers: the job at the default index, the one at
// index 0, and a newly made one. It checks on the way that refused calls change nothing that later
// steps rely on.
TEST_F(JobStoreTest, ThereIsAlwaysAStoredDefaultJob) {
    const auto first = Manager().GetDefaultJob();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "New job");
    EXPECT_EQ(Manager().GetJobIndex(first->GetGuid()), std::make_pair(true, 0U));
    EXPECT_NE(Scans().GetJobModels(first->GetGuid()), nullptr) << "with its scan settings";
    EXPECT_EQ(Manager().GetDefaultJob(), first);

    const auto second = JobFactory::Instance().CreateJobFromType(Job::JobType::DefaultJob);
    // The largest index is 0, so the new job gets 1.
    EXPECT_EQ(Manager().AppendJob(second), std::make_pair(true, 1U));
    // The index is worked out before AddJob refuses the GUID, hence 2 beside the false.
    EXPECT_EQ(Manager().AppendJob(second), std::make_pair(false, 2U)) << "GUID present";
    EXPECT_FALSE(Manager().AddJob(JobFactory::Instance().CreateJobFromType(Job::JobType::DefaultJob), 1));
    EXPECT_FALSE(Manager().ModifyJobIndex(second->GetGuid(), 1)) << "its own index";
    // The jobs are now at 0 and 5, which leaves the 3 set next without a job.
    EXPECT_TRUE(Manager().ModifyJobIndex(second->GetGuid(), 5));

    // The default index names no job: the job at index 0 is taken, not a
    // new one that nobody keeps.
    Manager().SetDefaultJobIndex(3);
    EXPECT_EQ(Manager().GetDefaultJob(), first);
    EXPECT_EQ(Manager().GetDefaultJobIndex(), 0U);

    // The default job removed with its settings: the next one is new and kept.
    Manager().SetDefaultJobIndex(5);
    ASSERT_TRUE(Manager().RemoveJob(second->GetGuid()));
    EXPECT_EQ(Scans().GetJobModels(second->GetGuid()), nullptr);
    EXPECT_FALSE(Manager().RemoveJob(second->GetGuid()));
    // Index 5 is vacant after the removal, and the job still at 0 is taken before a new one would
    // be made.
    EXPECT_EQ(Manager().GetDefaultJob(), first);
    ASSERT_TRUE(Manager().RemoveJob(first->GetGuid()));
    const auto made = Manager().GetDefaultJob();
    ASSERT_NE(made, nullptr);
    // The test still holds the removed job, so its address cannot be reused and comparing the
    // pointers is sound.
    EXPECT_NE(made, first);
    EXPECT_EQ(Manager().GetJobByGuid(made->GetGuid()), made);
}

// Saves two jobs, edits the JSON and reads it back. The jobs come from an unordered table, so
// either may be entry 0; the checks go by the GUIDs found in the JSON for that reason.
TEST_F(JobStoreTest, JobsAreStoredWithTheirScanSettings) {
    const auto first = Manager().GetDefaultJob();
    first->SetName("Gauge");
    ASSERT_TRUE(first->AppendTool(tools::testing::MakeTestTool()));
    const auto second = JobFactory::Instance().CreateJobFromType(Job::JobType::DefaultJob);
    ASSERT_TRUE(Manager().AppendJob(second).first);
    Manager().SetDefaultJobIndex(1);
    Json::Value stored;
    ASSERT_TRUE(Manager().ConvertToJsonValue(stored));
    ASSERT_EQ(stored["jobs"].size(), 2U);
    EXPECT_EQ(stored["default_job_index"].asUInt(), 1U);
    for (const auto& job : stored["jobs"]) {
        EXPECT_TRUE(job["scan_setting"].isObject());
    }

    // Reading replaces what was there; a repeated index is renumbered and a
    // repeated GUID keeps the later job.
    const auto stale = JobFactory::Instance().CreateJobFromType(Job::JobType::DefaultJob);
    ASSERT_TRUE(Manager().AppendJob(stale).first);
    Json::Value edited = stored;
    edited["jobs"][0]["index"] = 1;
    edited["jobs"][1]["index"] = 1;
    Json::Value repeated = edited["jobs"][0];
    repeated["name"] = "later";
    repeated["index"] = 4;
    edited["jobs"].append(repeated);
    // Entries 0 and 1 are read with index 1 each. The third has the GUID of entry 0 and takes its
    // place with index 4, so 4 and 1 remain to be settled.
    ASSERT_TRUE(Manager().ConvertFromJsonValue(edited));
    EXPECT_EQ(Manager().GetJobs().size(), 2U);
    EXPECT_EQ(Manager().GetJobByGuid(stale->GetGuid()), nullptr);
    const auto later = Manager().GetJobByGuid(edited["jobs"][0]["guid"].asString());
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetName(), "later");
    const auto other = Manager().GetJobByGuid(edited["jobs"][1]["guid"].asString());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(Manager().GetJobIndex(other->GetGuid()).second, Manager().GetJobIndex(later->GetGuid()).second);
    // Reading builds new job objects, so the job is looked up by GUID and not through the old
    // pointer. The repeated entry is a copy with the same tools, so the count is 1 whichever entry
    // this job was.
    EXPECT_EQ(Manager().GetJobByGuid(first->GetGuid())->GetTools().size(), 1U);
    EXPECT_NE(Scans().GetJobModels(first->GetGuid()), nullptr);

    // An unknown kind stops the reading; the default index is still read.
    Json::Value unknown = stored;
    // OnStartUp registers no creator for kind 7, so only the entry before this one is kept.
    unknown["jobs"][1]["type"] = 7;
    unknown["default_job_index"] = 9;
    EXPECT_FALSE(Manager().ConvertFromJsonValue(unknown));
    EXPECT_EQ(Manager().GetJobs().size(), 1U);
    // The index is taken over although no job has it; GetDefaultJob would repair it on its next
    // call.
    EXPECT_EQ(Manager().GetDefaultJobIndex(), 9U);
}

}  // namespace
}  // namespace Quorvane::job
