// The selected tool's primitives, values and features, every tool's result
// and the tool catalogue, as the core module's hooks collect them.

#include "Quorvane/command/ToolRealTimeCmds.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/command/CommandTestSupport.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "common/primitive/PrimitiveBatch.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;

// Draws one line as the selected tool and one as a pinned tool, and counts
// its batch brackets.
class DrawingTool : public tools::testing::TestTool {
public:
    using TestTool::TestTool;
    // Counts the call and then passes it on, so the base class still does its own part.
    void BeginPrimitiveBatch() override {
        ++begun;
        TestTool::BeginPrimitiveBatch();
    }
    // The selected drawing is a line and the pinned one below a rectangle. Each adds exactly one
    // primitive, so the size of a batch tells how many tools took part.
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override {
        batch->AddPrimitiveInternal(primitive::Primitive::Line, 0);
        return true;
    }
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override {
        batch->AddPrimitiveInternal(primitive::Primitive::Rectangle, 0);
        return true;
    }
    int begun = 0;
};

// Holds a job of three tools in a fixed order: one plain, one with a result code of its own, one
// disabled. The tests rely on this order when they look at index 1.
class ToolRealTime : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto* tool : {&first_, &second_, &disabled_}) {
            *tool = std::make_shared<DrawingTool>();
            (*tool)->InitTool();
            job_.AppendTool(*tool);
        }
        // State 0 marks the tool as disabled, but it stays in the job.
        disabled_->SetState(0);
        second_->SetResult(4);
    }
    // The active GUID is shared by the whole process and would otherwise choose a tool in the next
    // test.
    void TearDown() override { ActiveToolRunTimeGuid::Set(""); }

    static Json::Value Primitives(const ToolRealTimePrimitive& command) {
        Json::Value batch;
        // A fatal assertion cannot be used in a function that returns a value, so a parse error is
        // recorded here and the caller goes on with an empty result.
        EXPECT_TRUE(utility::ParseJsonText(command.primitive_batch, batch)) << command.primitive_batch;
        return batch["primitives"];
    }

    // Members are destroyed in reverse order, so the job goes before the modules it was set up
    // under.
    tools::testing::ToolModulesScope modules_;
    tools::testing::TestJobScope job_;
    std::shared_ptr<DrawingTool> first_, second_, disabled_;
};

TEST_F(ToolRealTime, SelectedToolDrawsPinnedToolsAddTheirsDisabledToolsNothing) {
    ActiveToolRunTimeGuid::Set(first_->GetRunTimeGuid());
    ToolRealTimePrimitive command("2BF65434-264B-4BE7-BA9A-6730039A707B");
    command.VekInCoreModulePre();
    command.VekInCoreModulePost();
    EXPECT_EQ(command.tool_run_time_guid, first_->GetRunTimeGuid()) << "the active tool is taken";
    // One line from the first tool and one rectangle from the second; the disabled tool would have
    // made it three.
    EXPECT_EQ(Primitives(command).size(), 2u);
    EXPECT_EQ(disabled_->begun, 0);

    ActiveToolRunTimeGuid::Set("");
    ToolRealTimePrimitive none("2BF65434-264B-4BE7-BA9A-6730039A707B");
    // The pre hook is left out on purpose: the post hook has to manage the choice alone. With no
    // active tool, neither enabled tool counts as selected, and the sum is again two.
    none.VekInCoreModulePost();
    Json::Value written;
    ASSERT_TRUE(none.ConvertToJsonValue(written));
    EXPECT_EQ(written["tool_run_time_guid"].asString(), "");
    EXPECT_EQ(Primitives(none).size(), 2u) << "both enabled tools pin theirs";

    ToolRealTimePrimitive done("2BF65434-264B-4BE7-BA9A-6730039A707B");
    done.core_work_pending = false;
    done.VekInCoreModulePost();
    EXPECT_TRUE(done.primitive_batch.empty());
}

TEST_F(ToolRealTime, OutputValuesAndFeaturesOfTheChosenTool) {
    ToolRealOutputParameterCmd unknown("9DD69F4A-A81D-4010-904A-359CCB0F25F9");
    // This GUID is not empty, so it is looked up as given and finds nothing. The answer stays
    // empty, unlike the "null" of a known tool without values below.
    unknown.tool_run_time_guid = "NO-SUCH-TOOL";
    unknown.VekInCoreModulePost();
    EXPECT_TRUE(unknown.output_parameter_batch.empty());

    ToolRealOutputParameterCmd values("9DD69F4A-A81D-4010-904A-359CCB0F25F9");
    values.tool_run_time_guid = first_->GetRunTimeGuid();
    values.VekInCoreModulePost();
    Json::Value array;
    ASSERT_TRUE(utility::ParseJsonText(values.output_parameter_batch, array));
    // The test tool starts with one output value, which gives an array of one element.
    EXPECT_EQ(array.size(), 1u);

    // Clearing through the returned reference empties the tool's own list, so the next command
    // sees a known tool without values.
    first_->GetOutputParameters().clear();
    ToolRealOutputParameterCmd noValues("9DD69F4A-A81D-4010-904A-359CCB0F25F9");
    noValues.tool_run_time_guid = first_->GetRunTimeGuid();
    noValues.VekInCoreModulePost();
    EXPECT_EQ(noValues.output_parameter_batch, "null");

    // The feature command's request key has a trailing underscore: "tool_guid"
    // is not its key, and the active tool is used.
    ActiveToolRunTimeGuid::Set(second_->GetRunTimeGuid());
    ToolRealOutputFeatureCmd features("2C900C03-4DA8-46A1-AFDE-0E316E97C7A9");
    ASSERT_TRUE(features.ConvertFromJsonValue(
        test::Request("2C900C03-4DA8-46A1-AFDE-0E316E97C7A9", R"({"group":7,"tool_guid":"X"})")));
    features.VekInCoreModulePost();
    // The GUID "X" was ignored because it came under the wrong key, so the member was still empty
    // when the hook ran.
    EXPECT_EQ(features.tool_run_time_guid, second_->GetRunTimeGuid());
    EXPECT_EQ(features.output_feature_batch, "null");
}

TEST_F(ToolRealTime, ResultStateListsEveryToolInRunningOrder) {
    ToolsRealtimeVekResultState command("5A62E6B8-1341-4DBC-BAAA-D49A7200731D");
    command.VekInCoreModulePost();
    Json::Value written;
    ASSERT_TRUE(command.ConvertToJsonValue(written));
    // The disabled tool is counted as well: being listed does not depend on a tool's state.
    ASSERT_EQ(written["vek_result_state"].size(), 3u);
    EXPECT_EQ(written["vek_result_state"][1]["run_time_guid"].asString(), second_->GetRunTimeGuid());
    EXPECT_EQ(written["vek_result_state"][1]["value"].asUInt(), 4u);

    // The tools are removed but the job remains, which separates a job without tools from having
    // no job.
    for (const auto& tool : {first_, second_, disabled_}) {
        job_.RemoveTool(tool);
    }
    ToolsRealtimeVekResultState empty("5A62E6B8-1341-4DBC-BAAA-D49A7200731D");
    empty.VekInCoreModulePost();
    Json::Value emptyWritten;
    ASSERT_TRUE(empty.ConvertToJsonValue(emptyWritten));
    EXPECT_TRUE(emptyWritten.isMember("vek_result_state"));
    EXPECT_TRUE(emptyWritten["vek_result_state"].isNull());
}

TEST(ToolRealTimeWithoutJob, NothingIsChosenOrDrawn) {
    tools::testing::ToolModulesScope modules;
    // An active tool is set although no job exists. A hook that chose a tool without checking for
    // a job would put "ACTIVE" into the command.
    ActiveToolRunTimeGuid::Set("ACTIVE");
    ToolRealTimePrimitive command("2BF65434-264B-4BE7-BA9A-6730039A707B");
    command.VekInCoreModulePre();
    command.VekInCoreModulePost();
    EXPECT_EQ(command.tool_run_time_guid, "") << "no job, no tool chosen";
    EXPECT_TRUE(command.primitive_batch.empty());
    // This test has no fixture to clean up after it, so it clears the shared GUID itself.
    ActiveToolRunTimeGuid::Set("");
}

}  // namespace
