#include "Quorvane/project/JobManager.h"

#include "Quorvane/Tools/framework/ReferenceRuleUtility.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/project/Job.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace Quorvane::job {
namespace {

using tools::ToolJobAccess;
using tools::testing::MakeTestTool;
using tools::testing::TestTool;

std::unordered_set<std::string> GuidsOf(const std::vector<std::shared_ptr<tools::Tool>>& tools) {
    std::unordered_set<std::string> guids;
    for (const auto& tool : tools) {
        guids.insert(tool->GetRunTimeGuid());
    }
    return guids;
}

// Ends with the manager shut down, also when a check stops the test.
class JobManagerTest : public ::testing::Test {
protected:
    void SetUp() override { JobManager::StartUp(); }
    void TearDown() override {
        if (JobManager::IsStartedUp()) {
            JobManager::ShutDown();
        }
    }
    tools::testing::ToolModulesScope modules_;
};

TEST_F(JobManagerTest, ToolsReachTheJobsWhileTheManagerRuns) {
    auto first = std::make_shared<Job>("job-a");
    auto second = std::make_shared<Job>("job-b");
    const auto a = MakeTestTool();
    const auto b = MakeTestTool();
    const auto c = MakeTestTool();
    ASSERT_TRUE(first->AppendTool(a));
    ASSERT_TRUE(first->AppendTool(b));
    ASSERT_TRUE(second->AppendTool(c));
    ASSERT_TRUE(JobManager::Instance().AddJob(first, 0));
    ASSERT_TRUE(JobManager::Instance().AddJob(second, 1));

    EXPECT_EQ(GuidsOf(ToolJobAccess::GetDefaultJobTools()),
              (std::unordered_set<std::string>{a->GetRunTimeGuid(), b->GetRunTimeGuid()}));
    EXPECT_EQ(ToolJobAccess::GetDefaultJobTool(b->GetRunTimeGuid()), b);
    EXPECT_EQ(ToolJobAccess::GetDefaultJobTool(c->GetRunTimeGuid()), nullptr) << "not in the default job";
    std::unordered_set<std::string> guids;
    EXPECT_TRUE(ToolJobAccess::CollectJobToolGuids("job-b", guids));
    EXPECT_EQ(guids, std::unordered_set<std::string>{c->GetRunTimeGuid()});
    EXPECT_FALSE(ToolJobAccess::CollectJobToolGuids("no such job", guids));

    a->GetReferenceToolList().push_back({"item-b", b->GetRunTimeGuid(), 1, tools::Tool::kParameterReference});
    EXPECT_TRUE(tools::ReferenceRuleUtility::UpToFind(a->GetRunTimeGuid(), b->GetRunTimeGuid()));
    JobManager::Instance().SetDefaultJobIndex(1);
    EXPECT_EQ(GuidsOf(ToolJobAccess::GetDefaultJobTools()),
              std::unordered_set<std::string>{c->GetRunTimeGuid()});
    EXPECT_FALSE(tools::ReferenceRuleUtility::UpToFind(a->GetRunTimeGuid(), b->GetRunTimeGuid()))
        << "the walk follows the default job only";

    JobManager::ShutDown();
    EXPECT_TRUE(ToolJobAccess::GetDefaultJobTools().empty());
    EXPECT_EQ(ToolJobAccess::GetDefaultJobTool(c->GetRunTimeGuid()), nullptr);
    EXPECT_FALSE(ToolJobAccess::CollectJobToolGuids("job-b", guids));

    // Started again, the new manager is asked, not the old one.
    JobManager::StartUp();
    EXPECT_TRUE(ToolJobAccess::GetDefaultJobTools().empty());
    ASSERT_TRUE(JobManager::Instance().AddJob(second, 0));
    EXPECT_EQ(ToolJobAccess::GetDefaultJobTool(c->GetRunTimeGuid()), c);
}

}  // namespace
}  // namespace Quorvane::job
