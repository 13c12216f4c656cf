/*
 * Tests the share manager through its single instance: which tags are admitted, how an entry is
 * replaced, and how observers are called and cleared. The tests count on an empty registry and the
 * start-up tag table when they begin.
 */
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"

#include "Quorvane/Tools/framework/ToolTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

using parameter::Parameter;
using parameter::ParameterFactory;

class ToolParameterShareManagerTest : public ::testing::Test {
protected:
    static ToolParameterShareManager& Manager() { return ToolParameterShareManager::Instance(); }
    static std::shared_ptr<Parameter> Tagged(std::uint64_t tag, const std::string& name) {
        auto parameter = ParameterFactory::CreateParameterFromType(Parameter::Double);
        parameter->SetTag(tag);
        parameter->SetName(name);
        return parameter;
    }
    testing::ToolModulesScope modules_;
};

TEST_F(ToolParameterShareManagerTest, TagTableHoldsSingleBitsOnly) {
    // In hexadecimal these are 0x1000, 0x800 and 0x20. The second is found with an empty suffix,
    // the third has no row, and only the flag tells the two apart.
    EXPECT_EQ(Manager().IsTagRight(4096), std::make_pair(true, std::string("/x")));
    EXPECT_EQ(Manager().IsTagRight(2048), std::make_pair(true, std::string()));
    EXPECT_EQ(Manager().IsTagRight(32), std::make_pair(false, std::string()));
    // Both bits of 3 have rows of their own, but the lookup compares the whole number, so the
    // combination is refused.
    EXPECT_FALSE(Manager().RegisterParameter("owner", "Owner", Tagged(3, "two bits"), nullptr));
    EXPECT_FALSE(Manager().RegisterParameter("owner", "Owner", Tagged(0, "untagged"), nullptr));
    EXPECT_TRUE(Manager().GetSharedParameters().empty());
}

TEST_F(ToolParameterShareManagerTest, RegisteringAgainReplacesTheEntry) {
    const auto parameter = Tagged(2, "Gap");
    ASSERT_TRUE(Manager().RegisterParameter("owner", "Tool 1", parameter, nullptr));
    // The entry is keyed by the parameter's run-time GUID, not by its owner. The second call
    // therefore leaves one entry, with the new owner and display text.
    ASSERT_TRUE(Manager().RegisterParameter("owner2", "Tool 2", parameter, nullptr));
    ASSERT_EQ(Manager().GetSharedParameters().size(), 1U);
    const auto& entry = Manager().GetSharedParameters().at(parameter->GetRunTimeGuid());
    EXPECT_EQ(std::get<0>(entry), "owner2");
    EXPECT_EQ(std::get<1>(entry), "Tool 2 / Gap");
    EXPECT_TRUE(Manager().UnRegisterParameter(parameter->GetRunTimeGuid()));
    EXPECT_FALSE(Manager().IsParameterRegisted(parameter->GetRunTimeGuid()));
}

TEST_F(ToolParameterShareManagerTest, ObserversAreKeptOncePerKeyAndCalledByKey) {
    int first = 0;
    int second = 0;
    EXPECT_TRUE(Manager().RegisterObserver("a", [&](const auto&) { ++first; }));
    EXPECT_FALSE(Manager().RegisterObserver("a", [&](const auto&) { ++second; }));
    Manager().ApplyInfluence("nobody");
    Manager().ApplyInfluence("a");
    // An empty key also reaches the observer "a", while "nobody" reached none: with the call by
    // key that makes 2.
    Manager().ApplyInfluence("");
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

TEST_F(ToolParameterShareManagerTest, ClearingByJobKeepsOnlyThatJobsTools) {
    testing::TestJobScope job;
    auto tool = testing::MakeTestTool();
    job.AppendTool(tool);
    Manager().RegisterObserver(tool->GetRunTimeGuid(), [](const auto&) {});
    Manager().RegisterObserver("gone-tool", [](const auto&) {});

    // The order matters, as each step needs what the one before left: an unknown job removes
    // nothing, the real job drops only "gone-tool", and the empty GUID removes the rest.
    Manager().ClearObserversWithJobGuid("no such job");
    EXPECT_TRUE(Manager().IsObserverExisted("gone-tool"));
    Manager().ClearObserversWithJobGuid(testing::TestJobScope::kJobGuid);
    EXPECT_TRUE(Manager().IsObserverExisted(tool->GetRunTimeGuid()));
    EXPECT_FALSE(Manager().IsObserverExisted("gone-tool"));
    Manager().ClearObserversWithJobGuid("");
    EXPECT_FALSE(Manager().IsObserverExisted(tool->GetRunTimeGuid()));
}

}  // namespace
}  // namespace Quorvane::tools
