/*
 * Runs script tools inside the default job, with the tools created through the factory and ordered
 * by the job itself. Each test appends its sources and scripts, calls `Rewire` so that the job
 * updates its connections and run order, then runs frames and looks at results and outputs.
 */
#include "Quorvane/Tools/script/ScriptTool.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/script/ScriptToolKinds.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/project/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using tools::testing::CorrectedValueOf;
using tools::testing::RawValueOf;

constexpr const char* kScriptGuid = "A3F60957-8ADB-4E36-BE57-C44FF6A9FAD6";

// Script tools as the desktop program adds them to the running job.
class ScriptToolJobTest : public ::testing::Test {
protected:
    // Registration comes once, before any test asks the factory for the GUID.
    static void SetUpTestSuite() { AddScriptToolKinds(); }
    void SetUp() override {
        job_ = job::JobManager::Instance().GetDefaultJob();
        ASSERT_NE(job_, nullptr);
    }

    // Gives the source a decision limit of 100, so that 5.0 counts as passed and the default
    // script hands that pass on to its output.
    std::shared_ptr<testing::TestTool> AddSource(double value) {
        auto source = testing::MakeTestTool();
        const auto output = std::dynamic_pointer_cast<parameter::GroupParameter>(source->GetOutputParameters().at(0));
        const auto decision = std::dynamic_pointer_cast<parameter::GroupParameter>(
            output->GetParameter(ParameterUtility::GetDecisionParameterIndex()));
        RawValueOf(*decision->GetParameter(1)) = 100.0;
        source->CacheParamers();
        source->SetFixedValue(value);
        EXPECT_TRUE(job_->AppendTool(source));
        source->UpdateParams();
        return source;
    }
    // An empty text keeps the default script that `InitTool` put in place.
    std::shared_ptr<ScriptTool> AddScript(const std::string& text = std::string()) {
        auto script = std::dynamic_pointer_cast<ScriptTool>(ToolFactory::Instance().CreateToolFromGuid(kScriptGuid));
        EXPECT_NE(script, nullptr);
        script->InitTool();
        script->CacheParamers();
        if (!text.empty()) {
            std::dynamic_pointer_cast<parameter::StringScriptValueParameter>(script->GetScriptParameters().at(0))
                ->Value() = text;
        }
        EXPECT_TRUE(job_->AppendTool(script));
        script->UpdateParams();
        return script;
    }
    void Rewire() {
        job_->UpdateToolsConfluence();
        job_->UpdateToolVekOrder();
    }
    void ProfileFrame() { job_->Vek(Tool::ProfileGroup(), Tool::ProfileGroup()); }
    // `index` is the output parameter's key, where 1 is what a script calls output 0 when writing.
    static parameter::Parameter& ScriptOutput(const ScriptTool& tool, std::uint32_t index) {
        return *ParameterUtility::GetOutputValueParameter(tool.GetOutputParameters().at(index));
    }

    job::testing::JobModulesScope modules_;
    std::shared_ptr<job::Job> job_;
};

TEST_F(ScriptToolJobTest, TheDefaultScriptGivesTheFirstToolsValuePlusTen) {
    // Added first by index, the script tool still runs after the source.
    const auto script = AddScript();
    const auto source = AddSource(5.0);
    Rewire();
    ProfileFrame();

    EXPECT_EQ(script->GetResult(), 0);
    auto& output = ScriptOutput(*script, 1);
    // The source supplies decision 1 and the value 5.0, so the script writes 5.0 + 10 with a pass.
    EXPECT_DOUBLE_EQ(CorrectedValueOf(output), 15.0);
    EXPECT_EQ(output.GetValid(), 0);
    EXPECT_TRUE(output.IsQualified());

    source->SetFixedValue(6.0);
    ProfileFrame();
    EXPECT_DOUBLE_EQ(CorrectedValueOf(ScriptOutput(*script, 1)), 16.0) << "this frame's value, not the last";
}

// Of two script tools only the last in the placement queue has a place in
// the run sequence, after all the others.
TEST_F(ScriptToolJobTest, OfTwoScriptToolsInAJobOnlyTheLastRuns) {
    AddSource(5.0);
    const auto first = AddScript("function CriptFN() ScriptTool.SetOutputAt(0, 1.0, 1) end");
    const auto second = AddScript("function CriptFN() ScriptTool.SetOutputAt(0, 2.0, 1) end");
    Rewire();
    ProfileFrame();
    EXPECT_EQ(second->GetResult(), 0);
    EXPECT_DOUBLE_EQ(RawValueOf(ScriptOutput(*second, 1)), 2.0);
    // A new output holds NaN and a run first resets it to 0.0, so NaN still being there proves
    // that no run began.
    EXPECT_TRUE(std::isnan(RawValueOf(ScriptOutput(*first, 1)))) << "the first script tool never ran";
}

TEST_F(ScriptToolJobTest, AScriptThatNeverEndsFailsItsFrameAndTheJobGoesOn) {
    const auto source = AddSource(5.0);
    // The loop can end only when a run limit of the invoker stops it, which counts as a failure:
    // result 2 and an output reset to status 1.
    const auto script = AddScript("function CriptFN() while true do end end");
    Rewire();
    ProfileFrame();
    EXPECT_EQ(script->GetResult(), 2);
    EXPECT_EQ(ScriptOutput(*script, 1).GetValid(), 1);

    // A second frame must still deliver the source's new value, though the script fails again.
    source->SetFixedValue(8.0);
    ProfileFrame();
    EXPECT_EQ(RawValueOf(*source->OutputValue()), 8.0);
}

}  // namespace
}  // namespace Quorvane::tools
