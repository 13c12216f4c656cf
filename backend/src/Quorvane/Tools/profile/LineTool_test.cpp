/*
 * Runs the line tool inside a small job with a source tool that supplies a reference line and an
 * anchor, and checks what it publishes and draws. Most checks follow one path: parameters are
 * changed, Edited lets the tool take them over, Frame feeds a profile, and then outputs, features
 * or the drawn batch are read. Values are compared as pairs of number and state, where state 0
 * marks a valid value and 1 one without a valid measurement. The expected numbers come from
 * profiles simple enough to work out by hand.
 */
#include "Quorvane/Tools/profile/LineTool.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineToolsTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::FeatureValueOf;
using testing::LineFeatureSource;
using testing::OutputOf;
using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kLineToolGuid = "293494BC-9B60-4D42-9278-AC7F86D991D9";

// z 25 over the two default fit squares (X -5 .. 5 and 15 .. 25), 32 between them.
std::shared_ptr<scan::ProfileData> TwoLevelProfile() {
    // The 401 points run from X -10 to 30, so the level 32 also lies left of X -5 and right of X
    // 25. The shape is symmetric about X 10, the middle of the default region, so a fit over the
    // whole width stays level.
    return std::make_shared<scan::ProfileData>(testing::UniformProfile(-10.0, 0.1, 401, [](double x) {
        return (x >= -5.0 && x <= 5.0) || (x >= 15.0 && x <= 25.0) ? 25.0 : 32.0;
    }));
}

class LineToolTest : public ::testing::Test {
protected:
    // The features are activated before the edit, so that the tool has taken them over by the time
    // a test feeds its first frame.
    void SetUp() override {
        tool_ = job_.Add<LineTool>(kLineToolGuid);
        testing::ActivateAllFeatures(*tool_);
        job_.Edited(*tool_);
    }
    // The cast gives null for a parameter of another kind, and the callers use the result
    // unchecked, so only the index of a group input may be passed.
    std::shared_ptr<parameter::GroupParameter> Group(std::uint32_t input) const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(input));
    }
    // Child 0 of the fit region group is the list of modes, with the FitMode values as keys;
    // children 1 and 2 are the fit regions, which come and go with the mode. Tests must therefore
    // look them up after this call.
    void SetFitRegions(bool on, int mode) {
        Group(LineTool::kFitRegionInput)->SetChecked(on);
        std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
            Group(LineTool::kFitRegionInput)->GetParameter(0))
            ->ActiveListItemByKey(mode);
        // Twice in turn, as the job applies a change.
        job_.Edited(*tool_);
        job_.Edited(*tool_);
    }
    // Sets the line on the source and then selects it as the tool's reference, which replaces the
    // tool's own fit. Later changes to the source line take effect at the next frame without
    // choosing it again.
    void MeasureAgainstSourceLine(double k, double b, bool hasSlope = true) {
        job_.source->SetLine(LineFeatureSource::L1, k, b, hasSlope);
        job_.ChooseFeature(*tool_, LineTool::g_line_ref_input_param_index_,
                           job_.source->Guid(LineFeatureSource::L1));
    }
    // The worked example: (0, 3), (1, 1), (2, 2) against z = 2, region off.
    void RunWorkedExample() {
        // The default region begins at Z 12.5, so with it switched on all three points, at Z 1 to
        // 3, would fall outside.
        Group(LineTool::kRegionInput)->SetChecked(false);
        job_.Edited(*tool_);
        MeasureAgainstSourceLine(0.0, 2.0);
        job_.Frame(std::make_shared<scan::ProfileData>(testing::PointProfile({0, 1, 2}, {3, 1, 2})));
    }

    testing::LineToolsJob job_;
    std::shared_ptr<LineTool> tool_;
};

TEST_F(LineToolTest, FreshToolFitsAndMeasuresInItsDefaultRegion) {
    EXPECT_TRUE(Group(LineTool::kRegionInput)->IsChecked());
    EXPECT_FALSE(Group(LineTool::kFitRegionInput)->IsChecked());
    EXPECT_EQ(tool_->GetFitMode(), LineTool::OneRegion);
    EXPECT_TRUE(OutputValue(*tool_, LineTool::StandardDeviation).IsActive());
    EXPECT_FALSE(OutputValue(*tool_, LineTool::MinError).IsActive());
    EXPECT_TRUE(std::isnan(tool_->LastResult().slope)) << "no result before the first frame";
    for (std::uint32_t output = 0; output < LineTool::OutputCount; ++output) {
        EXPECT_TRUE(std::isnan(OutputOf(*tool_, output).first)) << "no measured 0 before a frame: " << output;
        // State 1 together with NaN keeps a fresh tool from passing off a 0 as a measurement.
        EXPECT_EQ(OutputOf(*tool_, output).second, 1) << output;
    }
    // The default square: X -2.5 .. 22.5, Z 12.5 .. 37.5. A line z = 0.5 x + 20 with a
    // point 2 above it at X 10 and one far off at X -8 outside the square.
    auto profile = std::make_shared<scan::ProfileData>(testing::UniformProfile(
        -10.0, 0.5, 81, [](double x) { return x == 10.0 ? 27.0 : (x == -8.0 ? 100.0 : 0.5 * x + 20.0); }));
    job_.Frame(profile);
    EXPECT_EQ(OutputOf(*tool_, LineTool::StandardDeviation).second, 0);
    EXPECT_NEAR(OutputOf(*tool_, LineTool::Angle).first, std::atan(0.5) * 180.0 / M_PI, 0.1);
    EXPECT_NEAR(OutputOf(*tool_, LineTool::MaxErrorX).first, 10.0, 1e-9);
    // Errors are taken square to the line: 2 along Z at slope 0.5 is 2 / sqrt(1 + 0.25), about
    // 1.79. The tolerance leaves room for the raised point itself pulling on the fit.
    EXPECT_NEAR(OutputOf(*tool_, LineTool::MaxError).first, 2.0 / std::sqrt(1.25), 0.1);
    EXPECT_GT(OutputOf(*tool_, LineTool::MinErrorX).first, -2.5 - 1e-9) << "X -8 lies outside the region";
}

TEST_F(LineToolTest, MeasuresAgainstAChosenLineAndPublishesTheResult) {
    RunWorkedExample();
    struct Case {
        std::uint32_t output;
        double value;
    };
    // Against z = 2 the errors are 1, -1 and 0. Their squares add up to 2, and divided by the
    // number of points less one this gives a deviation of 1. The extreme points are (1, 1) and (0,
    // 3).
    const Case cases[] = {
        {LineTool::StandardDeviation, 1}, {LineTool::MinError, -1}, {LineTool::MaxError, 1},
        {LineTool::Percentile, 1},        {LineTool::Offset, 2},    {LineTool::Angle, 0},
        {LineTool::MinErrorX, 1},         {LineTool::MinErrorZ, 1}, {LineTool::MaxErrorX, 0},
        {LineTool::MaxErrorZ, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(OutputOf(*tool_, c.output), std::make_pair(c.value, 0)) << c.output;
    }
    EXPECT_TRUE(testing::HasSlopeOf(*tool_, LineTool::LineFeatureIndex));
    // In a line feature value 1 is the slope and value 2 the offset; in a point feature value 0 is
    // X and value 1 is Z.
    EXPECT_EQ(FeatureValueOf(*tool_, LineTool::LineFeatureIndex, 1), std::make_pair(0.0, 0));
    EXPECT_EQ(FeatureValueOf(*tool_, LineTool::LineFeatureIndex, 2), std::make_pair(2.0, 0));
    EXPECT_EQ(FeatureValueOf(*tool_, LineTool::MinPointIndex, 0), std::make_pair(1.0, 0));
    EXPECT_EQ(FeatureValueOf(*tool_, LineTool::MaxPointIndex, 1), std::make_pair(3.0, 0));

    // "Percent" outside 0 .. 100 is held at the bound.
    auto percent = std::dynamic_pointer_cast<parameter::FloatValueParameter>(edge::ChildOf(
        tool_->GetOutputParameters().at(LineTool::Percentile), ParameterUtility::GetUpExtParameterIndex()));
    ASSERT_TRUE(percent);
    // This writes straight into the parameter's stored value, so the tool learns of it only
    // through the edit that follows.
    std::get<1>(percent->Value().first) = 250.0F;
    job_.Edited(*tool_);
    job_.Frame(std::make_shared<scan::ProfileData>(testing::PointProfile({0, 1, 2}, {3, 1, 2.5})));
    // The errors are now 1, -1 and 0.5. With 250 held at 100 percent the whole set counts, and the
    // largest magnitude is 1.
    EXPECT_EQ(OutputOf(*tool_, LineTool::Percentile), std::make_pair(1.0, 0));
}

TEST_F(LineToolTest, EveryRunWithoutResultLeavesNothingOfTheLastFrame) {
    const auto points = std::make_shared<scan::ProfileData>(testing::PointProfile({0, 1, 2}, {3, 1, 2}));
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::shared_ptr<scan::ProfileData> profile;
    };
    // The cases cover a frame without points, a reference line that has no slope, and a reference
    // whose slope value carries state 1 although its number is a usable 0.
    const Case cases[] = {
        {"no profile", [] {}, nullptr},
        {"chosen line without slope",
         [this] { job_.source->SetLine(LineFeatureSource::L1, 0.0, 2.0, false); }, points},
        {"chosen line not measured", [this] { job_.source->SetValue(LineFeatureSource::L1, 1, 0.0, 1); },
         points},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a good result, so that anything left over would show. This must
        // come before arrange, because it also sets the source line anew and would undo the case's
        // change.
        RunWorkedExample();
        ASSERT_EQ(OutputOf(*tool_, LineTool::Offset), std::make_pair(2.0, 0));
        c.arrange();
        job_.Frame(c.profile);
        testing::ExpectNoOutputs(*tool_);
        testing::ExpectNoFeatures(*tool_);
        // The stored result has to be cleared along with the outputs, since the drawing of the
        // features reads it directly.
        EXPECT_TRUE(std::isnan(tool_->LastResult().offset));
        testing::ExpectFiniteDrawing(*testing::DrawTool(*tool_, false));
    }
}

// Here the outcome differs from the other runs without result: the outputs are emptied, but the
// stored result and the features keep their numbers, the latter with state 1.
TEST_F(LineToolTest, FailedAnchoringKeepsTheLastLineButNotAsValid) {
    // The default region anchored to the source's X: a line z = 0.5 x + 20 inside it.
    job_.AnchorToSource(*tool_);
    job_.Frame(std::make_shared<scan::ProfileData>(
        testing::UniformProfile(-10.0, 0.5, 81, [](double x) { return 0.5 * x + 20.0; })));
    ASSERT_EQ(OutputOf(*tool_, LineTool::StandardDeviation).second, 0);
    const double offset = tool_->LastResult().offset;
    const auto k = FeatureValueOf(*tool_, LineTool::LineFeatureIndex, 1).first;
    const auto b = FeatureValueOf(*tool_, LineTool::LineFeatureIndex, 2).first;
    const auto minX = FeatureValueOf(*tool_, LineTool::MinPointIndex, 0).first;
    const auto maxZ = FeatureValueOf(*tool_, LineTool::MaxPointIndex, 1).first;
    EXPECT_NEAR(k, 0.5, 1e-9);
    job_.FailAnchor();
    // The second profile slopes the other way, so a tool that measured it in spite of the failed
    // anchor would publish -0.5 instead of the old slope.
    job_.Frame(std::make_shared<scan::ProfileData>(
        testing::UniformProfile(-10.0, 0.5, 81, [](double x) { return -0.5 * x + 20.0; })));
    testing::ExpectNoOutputs(*tool_);
    // Exact equality is right here: the number has to be the stored one, not one computed again.
    EXPECT_EQ(tool_->LastResult().offset, offset);
    EXPECT_TRUE(testing::HasSlopeOf(*tool_, LineTool::LineFeatureIndex));
    EXPECT_EQ(FeatureValueOf(*tool_, LineTool::LineFeatureIndex, 1), std::make_pair(k, 1));
    EXPECT_EQ(FeatureValueOf(*tool_, LineTool::LineFeatureIndex, 2), std::make_pair(b, 1));
    EXPECT_EQ(FeatureValueOf(*tool_, LineTool::MinPointIndex, 0), std::make_pair(minX, 1));
    EXPECT_EQ(FeatureValueOf(*tool_, LineTool::MaxPointIndex, 1), std::make_pair(maxZ, 1));
    testing::ExpectFiniteDrawing(*testing::DrawTool(*tool_, false));
}

TEST_F(LineToolTest, FitRegionsFollowTheRegionNumberAndChooseThePointsOfTheFit) {
    SetFitRegions(true, LineTool::TwoRegions);
    const auto fit = Group(LineTool::kFitRegionInput);
    EXPECT_TRUE(fit->IsParameterIndexExisted(1));
    EXPECT_TRUE(fit->IsParameterIndexExisted(2));
    // A fit region's dragger is the group's index 2 plus the child index, so children 1 and 2 own
    // draggers 3 and 4.
    EXPECT_TRUE(tool_->IsRectDraggerExisted(3));
    EXPECT_TRUE(tool_->IsRectDraggerExisted(4));
    // Fitted to the level 25 of the squares, measured over the whole region.
    job_.Frame(TwoLevelProfile());
    // The fit sees only points at 25 and gives a level line there. The region, X -2.5 to 22.5,
    // also takes in the points at 32 between the squares, hence the largest error of 7.
    EXPECT_NEAR(OutputOf(*tool_, LineTool::Offset).first, 25.0, 1e-9);
    EXPECT_NEAR(OutputOf(*tool_, LineTool::MaxError).first, 7.0, 1e-9);

    SetFitRegions(true, LineTool::OneRegion);
    EXPECT_TRUE(fit->IsParameterIndexExisted(1));
    EXPECT_FALSE(fit->IsParameterIndexExisted(2));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(4));
    job_.Frame(TwoLevelProfile());
    // The first square alone holds points at 25 only, so dropping the second leaves the line where
    // it was.
    EXPECT_NEAR(OutputOf(*tool_, LineTool::Offset).first, 25.0, 1e-9);

    // "AllData": fitted to every point, measured in the region only.
    SetFitRegions(true, LineTool::AllData);
    EXPECT_FALSE(fit->IsParameterIndexExisted(1));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(3));
    job_.Frame(TwoLevelProfile());
    // About half of the points lie on each level, so a level fit through all of them comes to rest
    // near 28.5, well above the 25 of the squares.
    EXPECT_GT(OutputOf(*tool_, LineTool::Offset).first, 27.0);
    EXPECT_GE(OutputOf(*tool_, LineTool::MinErrorX).first, -2.5 - 1e-9);
    EXPECT_LE(OutputOf(*tool_, LineTool::MaxErrorX).first, 22.5 + 1e-9);

    // Without fit regions the region serves for both: the line leans into the upper level.
    SetFitRegions(false, LineTool::OneRegion);
    // Switching the group off removes the region and its dragger even though the mode still asks
    // for one.
    EXPECT_FALSE(fit->IsParameterIndexExisted(1));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(3));
    job_.Frame(TwoLevelProfile());
    // In the default region 99 of 251 points are at 32 and the rest at 25, which puts a level fit
    // at about 27.8.
    EXPECT_GT(OutputOf(*tool_, LineTool::Offset).first, 26.0);
}

TEST_F(LineToolTest, RegionFollowsItsXAnchorEveryFrame) {
    // The anchor's value is set before the tool is tied to it, so that 0 is the position the
    // default region belongs to.
    testing::RawValueOf(job_.source->Anchor()) = 0.0;
    job_.AnchorToSource(*tool_);
    // Level 20 with spikes of 3 at X 0 and X 25.
    const auto profile = std::make_shared<scan::ProfileData>(testing::UniformProfile(
        -10.0, 0.5, 81, [](double x) { return x == 0.0 || x == 25.0 ? 23.0 : 20.0; }));
    job_.Frame(profile);
    EXPECT_EQ(OutputOf(*tool_, LineTool::MaxErrorX), std::make_pair(0.0, 0));
    // The anchor moves 20 to the right, the default square X -2.5 .. 22.5 with it.
    testing::RawValueOf(job_.source->Anchor()) = 20.0;
    job_.Frame(profile);
    // The region now spans X 17.5 to 42.5, leaving out the spike at 0 and taking in the one at 25.
    // The profile is the same and no edit came between the frames, so only the anchor can have
    // moved the maximum.
    EXPECT_EQ(OutputOf(*tool_, LineTool::MaxErrorX), std::make_pair(25.0, 0));
}

TEST_F(LineToolTest, StoredToolWithAWholeRegionLoadsAndOneWithoutIsRefused) {
    // One fit region is needed so that the stored tool has a region group there to damage further
    // down.
    SetFitRegions(true, LineTool::OneRegion);
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));
    auto loaded = std::make_shared<LineTool>(kLineToolGuid, utility::UUID::GenerateUUID());
    EXPECT_TRUE(loaded->ConvertFromJsonValue(stored));
    Group(LineTool::kRegionInput)->RemoveParameter(3);
    Json::Value partial;
    ASSERT_TRUE(tool_->ConvertToJsonValue(partial));
    EXPECT_FALSE(std::make_shared<LineTool>(kLineToolGuid, utility::UUID::GenerateUUID())
                     ->ConvertFromJsonValue(partial));
    // Height is put back first, so that the second refusal can only come from the incomplete fit
    // region.
    Group(LineTool::kRegionInput)->AddParameter(edge::MakeDouble("Height", 1.0, true), 3);
    std::dynamic_pointer_cast<parameter::GroupParameter>(Group(LineTool::kFitRegionInput)->GetParameter(1))
        ->RemoveParameter(0);
    ASSERT_TRUE(tool_->ConvertToJsonValue(partial));
    EXPECT_FALSE(std::make_shared<LineTool>(kLineToolGuid, utility::UUID::GenerateUUID())
                     ->ConvertFromJsonValue(partial));
}

TEST_F(LineToolTest, StandardDeviationDrawsTheLineItsBandAndTheLabel) {
    RunWorkedExample();
    const auto batch = testing::DrawTool(*tool_, false);
    const auto lines = testing::PrimitivesOf<primitive::LinePrimitive>(*batch);
    const auto dashed = testing::PrimitivesOf<primitive::LineDashedPrimitive>(*batch);
    const auto labels = testing::PrimitivesOf<primitive::FloatValueTextWithChecked>(*batch);
    // Fitted line (cyan), five arrows across the band, the white feature line.
    ASSERT_EQ(lines.size(), 7U);
    EXPECT_EQ(lines[0]->color, kGeometryCyan);
    EXPECT_EQ(lines[0]->start_point, (primitive::Point2d{-10.0, 2.0}));
    ASSERT_EQ(dashed.size(), 2U);
    EXPECT_EQ(dashed[0]->start_point[1], 3.0);
    EXPECT_EQ(dashed[1]->start_point[1], 1.0);
    for (std::size_t arrow = 1; arrow <= 5; ++arrow) {
        EXPECT_TRUE(lines[arrow]->start_arrow_visible && lines[arrow]->end_arrow_visible);
        EXPECT_EQ(lines[arrow]->start_point[1], 1.0);
        EXPECT_EQ(lines[arrow]->end_point[1], 3.0);
    }
    // The displayed X range is -10 to 30, so the first station is at -10 + 0.17 * 40 = -3.2. The
    // tolerance absorbs the stations being float constants widened to double.
    EXPECT_NEAR(lines[1]->start_point[0], -10.0 + 0.17 * 40.0, 1e-5);
    EXPECT_EQ(lines[6]->color, kFeatureWhite);
    ASSERT_EQ(labels.size(), 1U);
    EXPECT_EQ(labels[0]->value_tag, "StdDev:");
    EXPECT_EQ(labels[0]->text_center_position, (primitive::Point2d{10.0, 25.0}));
    // Two error markers of the features.
    EXPECT_EQ(testing::PrimitivesOf<primitive::CircleMakerPrimitive>(*batch).size(), 2U);

    // No result, Max Error shown too: only the labels, "Max:" at the origin.
    OutputValue(*tool_, LineTool::MaxError).SetActive(true);
    job_.Edited(*tool_);
    job_.Frame(nullptr);
    const auto failed = testing::DrawTool(*tool_, false);
    const auto failedLabels = testing::PrimitivesOf<primitive::FloatValueTextWithChecked>(*failed);
    // Counting all primitives, not just the labels, proves that neither geometry nor feature
    // markers remain. The labels come in output order, so "StdDev:" is first.
    ASSERT_EQ(failed->GetPrimitives().size(), 2U);
    EXPECT_EQ(failedLabels[0]->qualitifiled, 2);
    EXPECT_EQ(failedLabels[0]->text_center_position, (primitive::Point2d{10.0, 25.0}));
    EXPECT_EQ(failedLabels[1]->value_tag, "Max:");
    EXPECT_EQ(failedLabels[1]->text_center_position, (primitive::Point2d{0.0, 0.0}));
}

TEST_F(LineToolTest, OffsetAndAngleDrawingsOfASlopedLine) {
    // The points at Z -1 and 0 lie below the default region, so it has to be off for them to be
    // measured.
    Group(LineTool::kRegionInput)->SetChecked(false);
    OutputValue(*tool_, LineTool::StandardDeviation).SetActive(false);
    OutputValue(*tool_, LineTool::Offset).SetActive(true);
    OutputValue(*tool_, LineTool::Angle).SetActive(true);
    job_.Edited(*tool_);
    MeasureAgainstSourceLine(0.5, -1.0);
    job_.Frame(std::make_shared<scan::ProfileData>(testing::PointProfile({0, 2}, {-1, 0})));
    const auto batch = testing::DrawTool(*tool_, true);
    EXPECT_TRUE(batch->GetPrimitives().empty()) << "nothing pinned";
    const auto shown = testing::DrawTool(*tool_, false);
    const auto markers = testing::PrimitivesOf<primitive::CircleMakerPrimitive>(*shown);
    // The first two markers belong to the Offset section, which is drawn before the Angle section
    // and the features; the features may add more, so the count is only a lower bound.
    ASSERT_GE(markers.size(), 2U);
    EXPECT_EQ(markers[0]->position, (primitive::Point2d{0.0, 0.0}));
    EXPECT_EQ(markers[1]->position, (primitive::Point2d{0.0, -1.0}));
    // The Offset section sets ticks at the origin and at (0, -1), each a pair of primitives.
    EXPECT_EQ(testing::PrimitivesOf<primitive::FixedPixLengthLinePrimitive>(*shown).size(), 4U);
    const auto arcs = testing::PrimitivesOf<primitive::ArcPrimitive>(*shown);
    ASSERT_EQ(arcs.size(), 1U);
    // The line z = 0.5 x - 1 meets z = 0 at X 2, and its angle is atan(0.5), about 26.57 degrees.
    EXPECT_EQ(arcs[0]->center, (primitive::Point2d{2.0, 0.0}));
    EXPECT_NEAR(arcs[0]->start_end_degree[1], 26.56505117707799, 1e-9);
    const auto labels = testing::PrimitivesOf<primitive::FloatValueTextWithChecked>(*shown);
    ASSERT_EQ(labels.size(), 2U);
    // The Offset label sits in the middle of the X range, (-10 + 30) / 2 = 10, at half the offset,
    // -1 / 2 = -0.5.
    EXPECT_EQ(labels[0]->text_center_position, (primitive::Point2d{10.0, -0.5}));
    testing::ExpectFiniteDrawing(*shown);
}

}  // namespace
}  // namespace Quorvane::tools
