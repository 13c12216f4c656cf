#include "Quorvane/project/ModificationManager.h"

#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::project {
namespace {

using tools::ToolJobAccess;
using tools::testing::MakeTestTool;
using tools::testing::TestTool;

// Ends with the manager shut down, also when a check stops the test.
class ModificationManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ModificationManager::StartUp(); }
    void TearDown() override {
        if (ModificationManager::IsStartedUp()) {
            ModificationManager::ShutDown();
        }
    }
    tools::testing::ToolModulesScope modules_;
};

TEST_F(ModificationManagerTest, ToolsOfAChangedKindKeepTheirBuiltInSettingsWhileTheManagerRuns) {
    auto source = MakeTestTool();
    source->GetScriptParameters()[3] =
        parameter::ParameterFactory::CreateParameterFromType(parameter::Parameter::StringScript);
    Json::Value stored;
    source->ConvertToJsonValue(stored);

    ModificationManager::Instance().SetToolModified(tools::Tool::ClassifyProfile, TestTool::kToolType);
    EXPECT_TRUE(ToolJobAccess::IsToolKindModified(tools::Tool::ClassifyProfile, TestTool::kToolType));
    auto changed = MakeTestTool();
    ASSERT_TRUE(changed->ConvertFromJsonValue(stored));
    EXPECT_EQ(changed->GetState(), 0);
    EXPECT_TRUE(changed->GetScriptParameters().empty());

    ModificationManager::ShutDown();
    EXPECT_FALSE(ToolJobAccess::IsToolKindModified(tools::Tool::ClassifyProfile, TestTool::kToolType));
    auto read = MakeTestTool();
    ASSERT_TRUE(read->ConvertFromJsonValue(stored));
    EXPECT_EQ(read->GetState(), 1);
    EXPECT_EQ(read->GetScriptParameters().count(3), 1U);
}

}  // namespace
}  // namespace Quorvane::project
