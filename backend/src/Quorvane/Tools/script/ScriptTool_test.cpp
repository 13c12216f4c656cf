/*
 * Checks `ScriptTool` in a small test job, from its defaults and output count to script failures,
 * copying and storing. Sources with a fixed value feed the scripts, and frames run through
 * `RunFrame`, or through `Vek` called by hand where a test has to step in between. The reset at
 * the start of a run gives many checks their meaning: an output that never ran holds NaN, while
 * one that was reset and not written holds 0.0 with status 1.
 */
#include "Quorvane/Tools/script/ScriptTool.h"

#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/script/ScriptLogLimiter.h"
#include "Quorvane/core/LogCaptureTestSupport.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

using testing::CorrectedValueOf;
using testing::RawValueOf;

constexpr const char* kScriptGuid = "A3F60957-8ADB-4E36-BE57-C44FF6A9FAD6";

// No `CacheParamers` is needed afterwards, since each run reads the text from the parameter again.
void SetScript(ScriptTool& tool, const std::string& script) {
    std::dynamic_pointer_cast<parameter::StringScriptValueParameter>(tool.GetScriptParameters().at(0))->Value() =
        script;
}

// An empty text leaves the default script in place, so a test that wants an empty script has to
// call `SetScript`.
std::shared_ptr<ScriptTool> MakeScriptTool(const std::string& script = std::string()) {
    auto tool = std::make_shared<ScriptTool>(kScriptGuid, utility::UUID::GenerateUUID());
    tool->InitTool();
    tool->CacheParamers();
    tool->UpdateParams();
    if (!script.empty()) {
        SetScript(*tool, script);
    }
    return tool;
}

void SetOutputCount(ScriptTool& tool, int count) {
    std::get<0>(std::dynamic_pointer_cast<parameter::Int32ValueParameter>(tool.GetOutputParameters().at(0))->Value()) =
        count;
    tool.CacheParamers();
}

int OutputCount(const ScriptTool& tool) {
    return std::dynamic_pointer_cast<parameter::Int32ValueParameter>(tool.GetOutputParameters().at(0))
        ->GetInt32Value();
}

parameter::Parameter& ScriptOutput(const ScriptTool& tool, std::uint32_t index) {
    return *ParameterUtility::GetOutputValueParameter(tool.GetOutputParameters().at(index));
}

// A test tool whose output 0 passes its decision for values 0 to 100.
std::shared_ptr<testing::TestTool> MakeSource(double value) {
    auto tool = testing::MakeTestTool();
    const auto output = std::dynamic_pointer_cast<parameter::GroupParameter>(tool->GetOutputParameters().at(0));
    const auto decision = std::dynamic_pointer_cast<parameter::GroupParameter>(
        output->GetParameter(ParameterUtility::GetDecisionParameterIndex()));
    RawValueOf(*decision->GetParameter(1)) = 100.0;
    tool->CacheParamers();
    tool->SetFixedValue(value);
    return tool;
}

class ScriptToolTest : public ::testing::Test {
protected:
    testing::ToolModulesScope modules_;
    testing::TestJobScope job_;
};

TEST_F(ScriptToolTest, DefaultScriptAddsTenToTheFirstToolsValue) {
    const auto source = MakeSource(5.0);
    const auto script = MakeScriptTool();
    job_.AppendTool(source);
    job_.AppendTool(script);
    testing::RunConfluence(job_);
    testing::RunFrame(job_);

    EXPECT_EQ(script->GetResult(), 0);
    auto& output = ScriptOutput(*script, 1);
    EXPECT_DOUBLE_EQ(RawValueOf(output), 15.0);
    EXPECT_DOUBLE_EQ(CorrectedValueOf(output), 15.0);
    EXPECT_EQ(output.GetValid(), 0);
    EXPECT_TRUE(output.IsQualified());
}

TEST_F(ScriptToolTest, ToolIndexesCountTheOtherToolsBeforeAnyScriptTool) {
    // The job runs script tools after all others, whatever order it lists.
    const auto script = MakeScriptTool();
    const auto source = MakeSource(5.0);
    job_.AppendTool(script);
    job_.AppendTool(source);
    // The source is stepped by hand because the script comes first in the list, and the value must
    // exist before the script's `Vek` reads it. The script tool sorts its view to source, script,
    // so index 0 is the source and 5.0 gives 15.0.
    source->PreVek();
    source->Vek(Tool::ProfileGroup(), Tool::ProfileGroup());
    source->PostVek();
    script->Vek(Tool::ProfileGroup(), Tool::ProfileGroup());
    EXPECT_EQ(script->GetResult(), 0);
    EXPECT_DOUBLE_EQ(RawValueOf(ScriptOutput(*script, 1)), 15.0);
}

TEST_F(ScriptToolTest, ANewToolHasTheDefaultScriptAndOneOutput) {
    const auto script = MakeScriptTool();
    EXPECT_EQ(script->GetName(), "Script Tool");
    EXPECT_EQ(script->GetToolClassify(), Tool::ClassifyScript);
    const auto text =
        std::dynamic_pointer_cast<parameter::StringScriptValueParameter>(script->GetScriptParameters().at(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Value(), ScriptTool::kDefaultScript);
    EXPECT_EQ(text->Value().size(), 358U);
    EXPECT_EQ(script->GetOutputParameters().size(), 2U);
    EXPECT_EQ(OutputCount(*script), 1);
    // NaN with status 1 is the state before the first run; a run would replace the NaN with 0.0.
    EXPECT_TRUE(std::isnan(RawValueOf(ScriptOutput(*script, 1))));
    EXPECT_EQ(ScriptOutput(*script, 1).GetValid(), 1);
}

TEST_F(ScriptToolTest, TheSourcesDecisionReachesTheScriptOutput) {
    struct Case {
        const char* what;
        std::uint8_t status;
        double value;
        bool active;
        std::uint8_t expectedStatus;
        bool expectedQualified;
        double expectedValue;
    };
    // The first two rows reach the script as decisions 1 and 0, so the sum is written and only the
    // pass differs. Statuses 1 and 2 arrive as decisions 2 and 3: the script still calls
    // `SetOutputAt`, which then sets status 1 and leaves the reset 0.0. That is why an
    // out-of-range source does not give an out-of-range output. An inactive output gives -1, and
    // the script writes nothing.
    const Case cases[] = {
        {"inside limits", 0, 5.0, true, 0, true, 15.0},
        {"outside limits", 0, 500.0, true, 0, false, 510.0},
        {"no valid value", 1, 5.0, true, 1, false, 0.0},
        {"out of range", 2, 5.0, true, 1, false, 0.0},
        {"inactive output", 0, 5.0, false, 1, false, 0.0},
    };
    for (const auto& c : cases) {
        // A job per case keeps the case's source at index 0; in a shared one the first case's
        // source would stay there.
        testing::TestJobScope job;
        const auto source = MakeSource(c.value);
        const auto script = MakeScriptTool();
        job.AppendTool(source);
        job.AppendTool(script);
        source->OutputValue()->SetActive(c.active);
        source->PreVek();
        source->Vek(Tool::ProfileGroup(), Tool::ProfileGroup());
        source->PostVek();
        // The status is forced between the two runs, so that the script sees the case's status
        // whatever the source reported.
        source->OutputValue()->SetValid(c.status);
        script->Vek(Tool::ProfileGroup(), Tool::ProfileGroup());
        auto& output = ScriptOutput(*script, 1);
        EXPECT_EQ(script->GetResult(), 0) << c.what;
        EXPECT_EQ(output.GetValid(), c.expectedStatus) << c.what;
        EXPECT_EQ(output.IsQualified(), c.expectedQualified) << c.what;
        EXPECT_DOUBLE_EQ(RawValueOf(output), c.expectedValue) << c.what;
    }
}

// The second script reads key 1 of tool 0, which is what the first one wrote as output 0: 1.0 + 1
// gives 2.0. Writing counts values from 0, while reading uses the output map's keys.
TEST_F(ScriptToolTest, TwoScriptToolsKeepTheirOwnOutputs) {
    const auto first = MakeScriptTool("function CriptFN() ScriptTool.SetOutputAt(0, 1.0, 1) end");
    const auto second = MakeScriptTool(
        "function CriptFN() ScriptTool.SetOutputAt(0, ScriptTool.GetMeasurementValue(0, 1) + 1, 1) end");
    job_.AppendTool(first);
    job_.AppendTool(second);
    testing::RunFrame(job_);

    EXPECT_EQ(first->GetResult(), 0);
    EXPECT_EQ(second->GetResult(), 0);
    EXPECT_DOUBLE_EQ(RawValueOf(ScriptOutput(*first, 1)), 1.0);
    EXPECT_DOUBLE_EQ(RawValueOf(ScriptOutput(*second, 1)), 2.0);
    // A script reads only the tools before it.
    EXPECT_EQ(second->GetMeasurementDecision(0, 1), -1);
    EXPECT_EQ(first->GetMeasurementDecision(0, 1), -1);
}

// With no tool before it the decision is -1, which the script handles, so the run itself succeeds.
// The 0.0 instead of NaN shows that the outputs were reset.
TEST_F(ScriptToolTest, AloneInItsJobTheDefaultScriptWritesNothing) {
    const auto script = MakeScriptTool();
    job_.AppendTool(script);
    testing::RunFrame(job_);
    EXPECT_EQ(script->GetResult(), 0);
    EXPECT_DOUBLE_EQ(RawValueOf(ScriptOutput(*script, 1)), 0.0);
    EXPECT_EQ(ScriptOutput(*script, 1).GetValid(), 1);
}

TEST_F(ScriptToolTest, AFailingScriptFailsItsFrameAndTheNextFrameRuns) {
    // The texts fail at different points: empty, not compilable, failing while loaded, failing
    // after a write, without `CriptFN`, endless, and growing without bound. The last four hand the
    // natives a negative index, a text for a number, a decision above 255 and a fractional index.
    const char* failing[] = {
        "",
        "function CriptFN( end",
        "x = nil + 1",
        "function CriptFN() ScriptTool.SetOutputAt(0, 4.0, 1) error('gauge broken') end",
        "answer = 42",
        "function CriptFN() while true do end end",
        "function CriptFN() local t = {} while true do t[#t + 1] = string.rep('x', 4096) .. #t end end",
        "function CriptFN() ScriptTool.SetOutputAt(-1, 1.0, 1) end",
        "function CriptFN() ScriptTool.SetOutputAt(0, 'many', 1) end",
        "function CriptFN() ScriptTool.SetOutputAt(0, 1.0, 256) end",
        "function CriptFN() ScriptTool.GetMeasurementDecision(0.5, 0) end",
    };
    const auto script = MakeScriptTool();
    job_.AppendTool(script);
    for (const char* text : failing) {
        Quorvane::testing::LogCapture log;
        SetScript(*script, text);
        ::testing::internal::CaptureStdout();
        testing::RunFrame(job_);
        const std::string standardOutput = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(script->GetResult(), 2) << text;
        // The row that writes 4.0 before its error needs the second reset, or its value would stay
        // valid in a failed frame.
        EXPECT_EQ(ScriptOutput(*script, 1).GetValid(), 1) << text;
        EXPECT_FALSE(ScriptOutput(*script, 1).IsQualified()) << text;
        EXPECT_EQ(standardOutput, "") << text;

        // The same tool must work again at once, also after a limit was exceeded and its Lua state
        // closed.
        SetScript(*script, "function CriptFN() ScriptTool.SetOutputAt(0, 7.0, 1) end");
        testing::RunFrame(job_);
        EXPECT_EQ(script->GetResult(), 0) << text;
        EXPECT_DOUBLE_EQ(RawValueOf(ScriptOutput(*script, 1)), 7.0) << text;
    }
}

TEST_F(ScriptToolTest, ScriptFailuresAreLoggedOncePerInterval) {
    const auto script = MakeScriptTool("function CriptFN() error('gauge broken') end");
    job_.AppendTool(script);
    Quorvane::testing::LogCapture log;
    // Relies on the 50 frames taking less than the limiter's default 10 seconds; the first failure
    // is logged and the other 49 are counted.
    for (int frame = 0; frame < 50; ++frame) {
        testing::RunFrame(job_);
    }
    const std::string text = log.Text();
    const auto first = text.find("gauge broken");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("gauge broken", first + 1), std::string::npos);
}

TEST(ScriptLogLimiterTest, LetsOneLineThroughPerIntervalAndCountsTheRest) {
    ScriptLogLimiter limiter(std::chrono::seconds(10));
    const auto start = ScriptLogLimiter::Clock::time_point();
    // Starts at 99 to show that the first admitted line overwrites it with 0.
    std::uint64_t heldBack = 99;
    EXPECT_TRUE(limiter.Admit(start, heldBack));
    EXPECT_EQ(heldBack, 0U);
    EXPECT_FALSE(limiter.Admit(start + std::chrono::seconds(1), heldBack));
    EXPECT_FALSE(limiter.Admit(start + std::chrono::seconds(9), heldBack));
    // Exactly 10 seconds is enough, as only a shorter gap is refused; the lines at 1 and 9 seconds
    // make the count 2.
    EXPECT_TRUE(limiter.Admit(start + std::chrono::seconds(10), heldBack));
    EXPECT_EQ(heldBack, 2U);
}

TEST_F(ScriptToolTest, SetOutputAtWritesOnlyItsOwnExistingOutputs) {
    struct Case {
        const char* what;
        std::uint32_t index;
        double value;
        std::uint8_t decision;
        std::uint8_t expectedStatus;
        bool expectedQualified;
        double expectedValue;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // NaN gets status 1 and infinity status 2, and neither passes in spite of decision 1, though
    // both numbers are stored. Index 0xFFFFFFFF checks the widened addition: in 32 bits it would
    // wrap to 0.
    const Case cases[] = {
        {"valid, passed", 0, 3.5, 1, 0, true, 3.5},
        {"valid, failed", 0, 3.5, 0, 0, false, 3.5},
        {"NaN is no value and never qualified", 0, nan, 1, 1, false, nan},
        {"infinite is out of range", 0, infinity, 1, 2, false, infinity},
        {"decision beyond 1 leaves the value", 0, 3.5, 2, 1, false, 0.0},
        {"no such output", 1, 3.5, 1, 1, false, 0.0},
        {"far beyond", 0xFFFFFFFFU, 3.5, 1, 1, false, 0.0},
    };
    for (const auto& c : cases) {
        const auto script = MakeScriptTool("function CriptFN() end");
        job_.AppendTool(script);
        // The frame runs a script that does nothing, which turns the initial NaN into the 0.0 that
        // the rejected writes are expected to leave.
        testing::RunFrame(job_);
        script->SetOutputAt(c.index, c.value, c.decision);
        auto& output = ScriptOutput(*script, 1);
        EXPECT_EQ(output.GetValid(), c.expectedStatus) << c.what;
        EXPECT_EQ(output.IsQualified(), c.expectedQualified) << c.what;
        if (std::isnan(c.expectedValue)) {
            EXPECT_TRUE(std::isnan(RawValueOf(output))) << c.what;
        } else {
            EXPECT_EQ(RawValueOf(output), c.expectedValue) << c.what;
        }
        job_.RemoveTool(script);
    }
}

TEST_F(ScriptToolTest, OutputCountLeavesExactlyTheOutputsOneToN) {
    const auto script = MakeScriptTool();
    const auto expectOutputs = [&script](std::uint32_t count) {
        EXPECT_EQ(script->GetOutputParameters().size(), count + 1);
        for (std::uint32_t index = 1; index <= count; ++index) {
            EXPECT_NE(ParameterUtility::GetOutputValueParameter(script->GetOutputParameters()[index]), nullptr);
        }
    };
    SetOutputCount(*script, 4);
    expectOutputs(4);
    // Shrinking must keep the object at key 2 rather than build a new one, which pointer equality
    // shows.
    const auto kept = script->GetOutputParameters().at(2);
    SetOutputCount(*script, 2);
    expectOutputs(2);
    EXPECT_EQ(script->GetOutputParameters().at(2), kept);
    SetOutputCount(*script, 0);
    expectOutputs(0);
    SetOutputCount(*script, 3);
    expectOutputs(3);
    // Refused counts are set back to the outputs present.
    for (const int refused : {-1, -2147483647 - 1, ScriptTool::kMaxOutputCount + 1, 2147483647}) {
        // The values lie just outside 0 to 256 and at both ends of `int`. The smallest is spelled
        // -2147483647 - 1 because 2147483648 does not fit an `int` before the sign is applied.
        SetOutputCount(*script, refused);
        EXPECT_EQ(OutputCount(*script), 3) << refused;
        expectOutputs(3);
    }
    SetOutputCount(*script, ScriptTool::kMaxOutputCount);
    expectOutputs(ScriptTool::kMaxOutputCount);
}

TEST_F(ScriptToolTest, TheScriptBaseCountsAsAReferenceDataSourceAndReadsOnlyTheTopGroup) {
    const auto script = MakeScriptTool();
    EXPECT_TRUE(script->IsReferenceDataSource());
    const auto profile = std::make_shared<scan::ProfileData>();
    EXPECT_TRUE(script->GetVekProfileData(Tool::ProfileGroup(), Tool::ProfileGroup(true, {profile})).empty());
    EXPECT_EQ(script->GetVekProfileData(Tool::ProfileGroup(true, {profile}), Tool::ProfileGroup()).size(), 1U);
}

TEST_F(ScriptToolTest, OnlyTheProfileAndCloudFramesRunTheScript) {
    const auto script = MakeScriptTool("function CriptFN() ScriptTool.SetOutputAt(0, 1.0, 1) end");
    job_.AppendTool(script);
    EXPECT_EQ(script->Vek(Tool::MeshGroup(), Tool::MeshGroup()), 0);
    // This overload comes from the base and does not run the script, so output 1 keeps the 1.0 of
    // the mesh frame.
    EXPECT_EQ(script->Vek(Tool::RawCloudMap()), 2);
    EXPECT_DOUBLE_EQ(RawValueOf(ScriptOutput(*script, 1)), 1.0);
}

TEST_F(ScriptToolTest, ACopyRunsTheSameScriptOnItsOwnOutputs) {
    const auto original = MakeScriptTool("function CriptFN() ScriptTool.SetOutputAt(0, 3.0, 1) end");
    // Built without `InitTool`, so script and outputs can come from `CopyTo` alone.
    auto copy = std::make_shared<ScriptTool>(kScriptGuid, utility::UUID::GenerateUUID());
    original->CopyTo(copy);
    copy->CacheParamers();
    job_.AppendTool(copy);
    testing::RunFrame(job_);
    EXPECT_EQ(copy->GetResult(), 0);
    EXPECT_DOUBLE_EQ(RawValueOf(ScriptOutput(*copy, 1)), 3.0);
    EXPECT_EQ(ScriptOutput(*original, 1).GetValid(), 1) << "the original did not run";
}

TEST_F(ScriptToolTest, TheScriptWorksOnTheTopProfilesOnly) {
    const auto script = MakeScriptTool();
    const std::vector<std::shared_ptr<scan::ProfileData>> profiles = {std::make_shared<scan::ProfileData>()};
    const Tool::ProfileGroup present(true, profiles);
    const Tool::ProfileGroup absent(false, profiles);
    EXPECT_EQ(script->GetVekProfileData(present, absent), profiles);
    EXPECT_TRUE(script->GetVekProfileData(absent, present).empty());
}

TEST_F(ScriptToolTest, AStoredToolKeepsItsScriptAndOutputs) {
    // Script output 1 is parameter 2, so the write lands only if the count of 2 was restored as
    // well; the default count of 1 would drop it.
    const auto script = MakeScriptTool("function CriptFN() ScriptTool.SetOutputAt(1, 2.0, 1) end");
    SetOutputCount(*script, 2);
    Json::Value stored;
    ASSERT_TRUE(script->ConvertToJsonValue(stored));
    auto restored = std::make_shared<ScriptTool>(kScriptGuid, script->GetRunTimeGuid());
    restored->InitTool();
    ASSERT_TRUE(restored->ConvertFromJsonValue(stored));
    restored->CacheParamers();
    job_.AppendTool(restored);
    testing::RunFrame(job_);
    EXPECT_EQ(restored->GetResult(), 0);
    EXPECT_DOUBLE_EQ(RawValueOf(ScriptOutput(*restored, 2)), 2.0);
}

}  // namespace
}  // namespace Quorvane::tools
