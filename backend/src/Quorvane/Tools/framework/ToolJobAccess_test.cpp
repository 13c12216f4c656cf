/*
 * Checks the job slots from the side of the tools that ask: with nothing registered, with a full
 * registration, with an incomplete one, and while another thread keeps registering. The slots are
 * static and outlast a test, so a test that fills them must also empty them. TestJobScope does
 * that when it goes out of scope, and the tests that call RegisterJobs directly end with
 * UnRegisterJobs. Some checks go through code built on the tools, such as the interactive
 * primitives and the share manager, to show that it copes with an absent job.
 */
#include "Quorvane/Tools/framework/ToolJobAccess.h"

#include "Quorvane/Tools/framework/ReferenceRuleUtility.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/framework/ToolsInteractivePrimitives.h"
#include "common/primitive/InteractivePrimitive.h"
#include "common/primitive/InteractivePrimitiveBatch.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <thread>

namespace Quorvane::tools {
namespace {

using testing::MakeTestTool;
using testing::TestJobScope;
using testing::TestTool;

// A tool with one draggable handle.
class HandleTool : public TestTool {
public:
    // Puts one primitive into the batch, so that a flush has something to collect under this
    // tool's run-time GUID.
    void MakeInteractivePrimitiveBatch(
        const std::shared_ptr<primitive::InteractivePrimitiveBatch>& batch) override {
        batch->GetPrimitives().push_back(std::make_shared<primitive::InteractivePrimitive>("handle", 1));
    }
};

class ToolJobAccessTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this scope opens before the test body and
    // closes after the body's own locals, such as a TestJobScope, are gone.
    testing::ToolModulesScope modules_;
};

// Without the project above (tool tests, tools read on their own), the tools
// see an empty default job and no changed kind; nothing throws.
TEST_F(ToolJobAccessTest, WithNothingRegisteredToolsSeeNoJobAndNoChangedKind) {
    // The set starts with an entry so that the failed lookup can be seen to leave it alone: it
    // must still hold exactly "kept".
    std::unordered_set<std::string> guids{"kept"};
    EXPECT_TRUE(ToolJobAccess::GetDefaultJobTools().empty());
    EXPECT_EQ(ToolJobAccess::GetDefaultJobTool("any"), nullptr);
    EXPECT_FALSE(ToolJobAccess::CollectJobToolGuids(TestJobScope::kJobGuid, guids));
    EXPECT_EQ(guids, std::unordered_set<std::string>{"kept"});
    EXPECT_FALSE(ToolJobAccess::IsToolKindModified(Tool::ClassifyProfile, TestTool::kToolType));

    EXPECT_FALSE(ReferenceRuleUtility::UpToFind("a", "b"));
    ToolsInteractivePrimitives primitives;
    EXPECT_TRUE(primitives.FlushToolInteractivePrimitives());
    EXPECT_TRUE(primitives.GetBatches().empty());
    auto& manager = ToolParameterShareManager::Instance();
    // No job has this GUID while nothing is registered, so clearing by it must keep the observer
    // instead of removing it.
    manager.RegisterObserver("observer", [](const auto&) {});
    manager.ClearObserversWithJobGuid(TestJobScope::kJobGuid);
    EXPECT_TRUE(manager.IsObserverExisted("observer"));

    // A tool must also be stored and read back without a registered history. The restored tool has
    // to report state 1 and hold a script parameter under key 3, the key filled here.
    auto source = MakeTestTool();
    source->GetScriptParameters()[3] =
        parameter::ParameterFactory::CreateParameterFromType(parameter::Parameter::StringScript);
    Json::Value stored;
    source->ConvertToJsonValue(stored);
    auto restored = MakeTestTool();
    ASSERT_TRUE(restored->ConvertFromJsonValue(stored));
    EXPECT_EQ(restored->GetState(), 1);
    EXPECT_EQ(restored->GetScriptParameters().count(3), 1U);
}

TEST_F(ToolJobAccessTest, WhatIsRegisteredIsSeenUntilItIsTakenBack) {
    // Created outside the block so that it outlives the job. The null lookup after the block is
    // then due to the registration being gone, not to a destroyed tool.
    auto tool = std::make_shared<HandleTool>();
    {
        TestJobScope job;
        job.AppendTool(tool);
        job.SetToolKindModified(Tool::ClassifyProfile, TestTool::kToolType);
        EXPECT_EQ(ToolJobAccess::GetDefaultJobTools().size(), 1U);
        EXPECT_EQ(ToolJobAccess::GetDefaultJobTool(tool->GetRunTimeGuid()), tool);
        std::unordered_set<std::string> guids;
        EXPECT_TRUE(ToolJobAccess::CollectJobToolGuids(TestJobScope::kJobGuid, guids));
        EXPECT_EQ(guids, std::unordered_set<std::string>{tool->GetRunTimeGuid()});
        EXPECT_TRUE(ToolJobAccess::IsToolKindModified(Tool::ClassifyProfile, TestTool::kToolType));
        // Same tool type, other classify number: marking one kind as modified must not spill over
        // to another.
        EXPECT_FALSE(ToolJobAccess::IsToolKindModified(Tool::ClassifyPointCloud, TestTool::kToolType));
        ToolsInteractivePrimitives primitives;
        ASSERT_TRUE(primitives.FlushToolInteractivePrimitives());
        EXPECT_EQ(primitives.GetBatches().count(tool->GetRunTimeGuid()), 1U);
    }
    EXPECT_TRUE(ToolJobAccess::GetDefaultJobTools().empty());
    EXPECT_EQ(ToolJobAccess::GetDefaultJobTool(tool->GetRunTimeGuid()), nullptr);
    EXPECT_FALSE(ToolJobAccess::IsToolKindModified(Tool::ClassifyProfile, TestTool::kToolType));
    // A new object, so that the empty result cannot be confused with batches left from the flush
    // inside the block.
    ToolsInteractivePrimitives primitives;
    ASSERT_TRUE(primitives.FlushToolInteractivePrimitives());
    EXPECT_TRUE(primitives.GetBatches().empty());
}

TEST_F(ToolJobAccessTest, IncompleteRegistrationCountsAsNone) {
    ToolJobAccess::Jobs jobs;
    // Only one of the required functions is set. Were each slot judged by itself,
    // GetDefaultJobTools would return this one tool; the empty result shows that the registration
    // is refused as a whole.
    jobs.default_job_tools = [] { return std::vector<std::shared_ptr<Tool>>{MakeTestTool()}; };
    ToolJobAccess::RegisterJobs(std::move(jobs));
    ToolJobAccess::RegisterToolKindModified(nullptr);
    std::unordered_set<std::string> guids;
    EXPECT_TRUE(ToolJobAccess::GetDefaultJobTools().empty());
    EXPECT_EQ(ToolJobAccess::GetDefaultJobTool("any"), nullptr);
    EXPECT_FALSE(ToolJobAccess::CollectJobToolGuids(TestJobScope::kJobGuid, guids));
    EXPECT_FALSE(ToolJobAccess::IsToolKindModified(Tool::ClassifyProfile, TestTool::kToolType));
    ToolJobAccess::UnRegisterJobs();
}

// The project registers on its own thread while a tool may be asking on
// another: a lookup sees the whole registration or none.
TEST_F(ToolJobAccessTest, RegisteringWhileAskingIsSafe) {
    const auto tool = MakeTestTool();
    std::atomic<bool> stop{false};
    std::thread registering([&] {
        while (!stop.load()) {
            ToolJobAccess::Jobs jobs;
            jobs.default_job_tools = [tool] { return std::vector<std::shared_ptr<Tool>>{tool}; };
            jobs.default_job_tool = [tool](const std::string&) { return tool; };
            // Adds nothing, but has to be set: without it the registration would count as none and
            // the lookups below would never meet a filled slot. The two functions left out here
            // are optional.
            jobs.job_tool_guids = [](const std::string&, std::unordered_set<std::string>&) { return true; };
            ToolJobAccess::RegisterJobs(std::move(jobs));
            ToolJobAccess::UnRegisterJobs();
        }
    });
    bool whole = true;
    for (int round = 0; round < 2000 && whole; ++round) {
        // The two lookups are judged separately, because the registration may come or go between
        // them. One tool in the list together with a null single lookup is a valid outcome.
        const auto tools = ToolJobAccess::GetDefaultJobTools();
        const auto found = ToolJobAccess::GetDefaultJobTool("any");
        whole = (tools.empty() || (tools.size() == 1U && tools.front() == tool)) &&
                (found == nullptr || found == tool);
    }
    // The result is checked only after the join. Leaving the test with the thread still joinable
    // would end the process through std::terminate.
    stop.store(true);
    registering.join();
    ToolJobAccess::UnRegisterJobs();
    EXPECT_TRUE(whole);
}

}  // namespace
}  // namespace Quorvane::tools
