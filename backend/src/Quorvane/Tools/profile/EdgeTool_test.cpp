/*
 * Runs the edge tool on made-up step profiles and checks its outputs, point feature, settings and
 * drawing. The EdgeToolTest fixture holds one job and one tool; its helpers change an input and
 * then call Edited, and Frame sends a profile through the tool, so a test goes from edit to frame
 * to reading. Outputs and the feature carry a code beside their number, 0 for valid and 1 for not
 * valid. The anchoring test builds its own job, because it needs an anchor source that can be made
 * to fail.
 */
#include "Quorvane/Tools/profile/EdgeTool.h"

#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/LineToolsTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kEdgeToolGuid = "9DC76884-883B-469C-B55D-2579E2B6B5B7";

// X 0 .. 30 at the pitch, z 0 left of X 15 and `height` from there on.
std::shared_ptr<scan::ProfileData> StepAt15(double height, double pitch = 0.1) {
    // The added 1 counts the end point: 30.0 / 0.1 is 300 steps and so 301 points, and a pitch of
    // 0.0004 gives 75001. The quotient is rounded because it can land just below the whole number,
    // and a plain cast would then lose a point.
    const auto count = static_cast<std::size_t>(std::lround(30.0 / pitch)) + 1;
    // The bound is 14.999, not 15, so that a sample meant to lie at X 15 but rounded a little
    // below it still gets the upper height.
    return std::make_shared<scan::ProfileData>(testing::UniformProfile(
        0.0, pitch, count, [height](double x) { return x >= 14.999 ? height : 0.0; }));
}

// gtest builds a new fixture for each test, so an edit made to tool_ in one test does not reach
// the next.
class EdgeToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<EdgeTool>(kEdgeToolGuid);
        testing::ActivateFeature(*tool_, 0);
        job_.Edited(*tool_);
    }
    // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
    // with the key unchanged.
    void Choose(std::uint32_t input, int key) {
        ASSERT_TRUE(testing::ChooseKey(tool_->GetInputParameterByIndex(input), key));
        job_.Edited(*tool_);
    }
    // The number is written straight into the stored parameter, so Edited has to follow. The cast
    // is not checked: `input` must name a float input.
    void SetFloat(std::uint32_t input, float value) {
        std::get<1>(
            std::dynamic_pointer_cast<parameter::FloatValueParameter>(tool_->GetInputParameterByIndex(input))
                ->Value()
                .first) = value;
        job_.Edited(*tool_);
    }
    std::shared_ptr<parameter::GroupParameter> Group(std::uint32_t input) const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(input));
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }
    // No result means code 1 and NaN on every output, active or not, and the same on the point
    // feature, so that a later tool cannot take up an old edge.
    void ExpectNoResult(const std::string& what) {
        for (std::uint32_t index = 0; index < EdgeTool::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << what << " output " << index;
            EXPECT_TRUE(std::isnan(Value(index))) << what << " output " << index;
        }
        EXPECT_TRUE(std::isnan(testing::PointFeatureX(*tool_, 0).first)) << what;
        EXPECT_EQ(testing::PointFeatureX(*tool_, 0).second, 1) << what;
    }

    testing::EdgeToolJob job_;
    std::shared_ptr<EdgeTool> tool_;
};

TEST_F(EdgeToolTest, NewToolRegionAndListsFollowTheField) {
    const auto region = Group(EdgeTool::RegionInput);
    // Field X 0 .. 30, Z -10 .. 10: a square of side 10 in the middle.
    EXPECT_DOUBLE_EQ(RawValueOf(*region->GetParameter(0)), 10.0);
    // The start is the middle of the field less half the side: (0 + 30) / 2 - 5 = 10 in X and (-10
    // + 10) / 2 - 5 = -5 in Z.
    EXPECT_DOUBLE_EQ(RawValueOf(*region->GetParameter(1)), -5.0);
    EXPECT_DOUBLE_EQ(RawValueOf(*region->GetParameter(2)), 10.0);
    EXPECT_DOUBLE_EQ(RawValueOf(*region->GetParameter(3)), 10.0);
    EXPECT_TRUE(tool_->SearchSettings().region_enabled);
    EXPECT_EQ(tool_->SearchSettings().direction, 1);
    // The search direction is the list key plus one: a new tool has 1, key 2 gives 3 and key 1
    // gives 2.
    Choose(EdgeTool::DirectionInput, 2);
    EXPECT_EQ(tool_->SearchSettings().direction, 3);
    Choose(EdgeTool::DirectionInput, 1);
    EXPECT_EQ(tool_->SearchSettings().direction, 2);
}

TEST_F(EdgeToolTest, StepOfKnownHeightGivesPositionHeightFeetAndFeature) {
    // The step at X 15 lies inside the default region, X 10 to 20 and Z -5 to 5, so the region can
    // stay as it is.
    job_.Frame(StepAt15(2.0));
    for (std::uint32_t index = 0; index < EdgeTool::OutputCount; ++index) {
        ASSERT_EQ(Valid(index), 0) << index;
    }
    // The step falls between the samples at X 14.9 (height 0) and 15.0 (height 2), and the edge is
    // the point midway, (14.95, 1.0).
    EXPECT_NEAR(Value(EdgeTool::X), 14.95, 1e-9);
    EXPECT_NEAR(Value(EdgeTool::Z), 1.0, 1e-9);
    EXPECT_NEAR(Value(EdgeTool::StepHeight), 2.0, 1e-9);
    EXPECT_NEAR(testing::PointFeatureX(*tool_, 0).first, 14.95, 1e-9);
    EXPECT_EQ(testing::PointFeatureX(*tool_, 0).second, 0);

    // Feet 1 mm apart, smoothed over 0.5 mm on each side.
    SetFloat(EdgeTool::StepWidthInput, 1.0F);
    SetFloat(EdgeTool::SmoothingInput, 0.5F);
    job_.Frame(StepAt15(2.0));
    ASSERT_EQ(Valid(EdgeTool::StepHeight), 0);
    // Left feet from X 14.0 to 14.9 have their right feet at 15.0 to 15.9, so ten positions share
    // the full height of 2.0. The reported X is the middle between the feet, (14.0 + 15.0) / 2.
    EXPECT_NEAR(Value(EdgeTool::StepHeight), 2.0, 1e-9);
    // The first of the equally high positions: left foot at X 14.0.
    EXPECT_NEAR(Value(EdgeTool::X), 14.5, 1e-9);

    // A falling step: negative height; a rising-only search finds nothing.
    Choose(EdgeTool::DirectionInput, 1);
    job_.Frame(StepAt15(-2.0));
    ASSERT_EQ(Valid(EdgeTool::StepHeight), 0);
    EXPECT_NEAR(Value(EdgeTool::StepHeight), -2.0, 1e-9);
    // The profile is the same as before and only the direction changes, so the missing result can
    // come from nothing but the direction.
    Choose(EdgeTool::DirectionInput, 0);
    job_.Frame(StepAt15(-2.0));
    ExpectNoResult("rising search on a falling step");
}

TEST(EdgeToolAnchoringTest, FailedAnchoringKeepsTheEdgeButNotAsValid) {
    testing::LineToolsJob job;
    // The measuring range of the edge tests.
    auto& dimension = setting::CoreSettingManager::Instance().GetDataDimension();
    // The limits have to be in place before Add, because a new tool takes its default region from
    // the field. They are written through a reference into the shared settings instance.
    dimension[0] = 0, dimension[1] = 30, dimension[2] = -10, dimension[3] = 10;
    const auto tool = job.Add<EdgeTool>(kEdgeToolGuid);
    testing::ActivateFeature(*tool, 0);
    job.Edited(*tool);
    job.AnchorToSource(*tool);
    job.Frame(StepAt15(2.0));
    ASSERT_EQ(testing::OutputOf(*tool, EdgeTool::X).second, 0);
    const double x = testing::OutputOf(*tool, EdgeTool::X).first;
    job.FailAnchor();
    // This step is 4.0 high where the last one was 2.0. The height still reads exactly 2.0
    // afterwards, so the frame with the failed anchor changed the codes and not the numbers.
    job.Frame(StepAt15(4.0));
    EXPECT_EQ(testing::OutputOf(*tool, EdgeTool::X), std::make_pair(x, 1));
    EXPECT_EQ(testing::OutputOf(*tool, EdgeTool::StepHeight), std::make_pair(2.0, 1));
    EXPECT_EQ(testing::PointFeatureX(*tool, 0), std::make_pair(x, 1));
}

TEST_F(EdgeToolTest, NoResultCasesLeaveOutputsAndFeatureWithoutValue) {
    // 0.5 is exact both as float and as double, so the threshold case below compares truly equal
    // values: a step must be higher than the threshold to count.
    SetFloat(EdgeTool::ThresholdInput, 0.5F);
    auto notUniform = StepAt15(2.0);
    notUniform->uniform_sampling = false;
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<scan::ProfileData>> profiles;
        std::int32_t status;
    };
    // A missing, doubled or edgeless profile is an ordinary run without a result and keeps
    // kStatusOk. Only sampling that the search cannot use gets a status of its own.
    const Case cases[] = {
        {"no profile", {}, kStatusOk},
        {"two profiles", {StepAt15(2.0), StepAt15(2.0)}, kStatusOk},
        {"not uniform", {notUniform}, kStatusNotUniform},
        {"grid finer than a thousandth", {StepAt15(2.0, 0.0004)}, kStatusNotUniform},
        {"step exactly at the threshold", {StepAt15(0.5)}, kStatusOk},
        {"flat", {StepAt15(0.0)}, kStatusOk},
    };
    for (const Case& item : cases) {
        // A good frame before each case puts real numbers in the outputs; otherwise NaN left by
        // the case before would pass the check.
        job_.Frame(StepAt15(2.0));
        ASSERT_EQ(Valid(EdgeTool::X), 0) << item.what;
        // Vek is called directly to see its status, so PreVek and PostVek have to be called around
        // it here.
        tool_->PreVek();
        EXPECT_EQ(tool_->Vek({true, item.profiles}, {}), item.status) << item.what;
        tool_->PostVek();
        ExpectNoResult(item.what);
    }
}

TEST_F(EdgeToolTest, WithoutAStepTheFeatureCarriesTheOutputsDecision) {
    SetFloat(EdgeTool::ThresholdInput, 0.5F);
    // Both decisions are tried, since a feature that held a fixed flag would pass with one of
    // them.
    for (const bool qualified : {true, false}) {
        // The decision is the framework's, made after the run of the frame before.
        OutputValue(*tool_, EdgeTool::X).SetQualified(qualified);
        job_.Frame(StepAt15(0.0));
        ExpectNoResult("flat");
        const auto point = std::dynamic_pointer_cast<PointFeature>(tool_->GetOutputFeatures().at(0));
        EXPECT_EQ(*std::get<2>(*point->GetPointXValue().Get()), qualified);
    }
}

TEST_F(EdgeToolTest, CheckBoxesFollowTheirGroups) {
    auto nullEdges = Group(EdgeTool::NullEdgesInput);
    // The fill value is in the group only while the box is checked, so its presence is tested
    // before it is read.
    EXPECT_FALSE(nullEdges->IsParameterIndexExisted(0));
    nullEdges->SetChecked(true);
    job_.Edited(*tool_);
    ASSERT_TRUE(nullEdges->IsParameterIndexExisted(0));
    std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(nullEdges->GetParameter(0))
                    ->Value()
                    .first) = 3.5F;
    job_.Edited(*tool_);
    EXPECT_TRUE(tool_->SearchSettings().null_fill);
    EXPECT_DOUBLE_EQ(tool_->SearchSettings().null_fill_value, 3.5);
    nullEdges->SetChecked(false);
    job_.Edited(*tool_);
    EXPECT_FALSE(nullEdges->IsParameterIndexExisted(0));
    nullEdges->SetChecked(true);
    job_.Edited(*tool_);
    // The 3.5 was entered before the box was cleared, so taking the parameter out of the group
    // must not lose its value.
    EXPECT_FLOAT_EQ(edge::FloatOf(nullEdges->GetParameter(0), 0.0F), 3.5F);

    // Without the region the search covers the whole profile: a step at X 25.
    auto region = Group(EdgeTool::RegionInput);
    region->SetChecked(false);
    job_.Edited(*tool_);
    EXPECT_TRUE(region->IsCollapsed());
    EXPECT_FALSE(region->GetParameter(0)->IsActive());
    EXPECT_FALSE(tool_->SearchSettings().region_enabled);
    auto far = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [](double x) { return x >= 24.999 ? 1.0 : 0.0; }));
    // The default region ends at X 20 and would leave this step out. An edge at 24.95, midway
    // between the samples at 24.9 and 25.0, shows that the whole profile was searched.
    job_.Frame(far);
    ASSERT_EQ(Valid(EdgeTool::X), 0);
    EXPECT_NEAR(Value(EdgeTool::X), 24.95, 1e-9);
}

TEST_F(EdgeToolTest, DrawsTheEdgeAndTheDetailLineOnlyWhereItBelongs) {
    job_.Frame(StepAt15(2.0));
    auto batch = testing::DrawnBatch(*tool_);
    int lines = 0;
    int markers = 0;
    int texts = 0;
    for (const auto& item : batch->GetPrimitives()) {
        lines += std::dynamic_pointer_cast<primitive::LinePrimitive>(item) ? 1 : 0;
        markers += std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(item) ? 1 : 0;
        if (auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
            ++texts;
            EXPECT_EQ(text->value_tag, "X:");
            // The label stands 0.1 to the right of the edge, 14.95 + 0.1.
            EXPECT_NEAR(text->text_center_position[0], 15.05, 1e-9);
        }
    }
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(markers, 2);  // the output's and the feature's

    // Show Detail with no step width: "X:" draws the detail line, "Height:" not.
    std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
        tool_->GetInputParameterByIndex(EdgeTool::ShowDetailInput))
        ->Value() = true;
    // With the height active as well, a detail line for each output would make the count below 2.
    OutputValue(*tool_, EdgeTool::StepHeight).SetActive(true);
    job_.Edited(*tool_);
    job_.Frame(StepAt15(2.0));
    batch = testing::DrawnBatch(*tool_);
    int cyan = 0;
    for (const auto& item : batch->GetPrimitives()) {
        if (auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item)) {
            cyan += line->color == kGeometryCyan ? 1 : 0;
        }
    }
    EXPECT_EQ(cyan, 1);
}

}  // namespace
}  // namespace Quorvane::tools
