// The line, intersect, feature point, filter and feature dimension tools in
// a job on profiles the reconstruction makes from the simulated head's
// images of the step and the cylinder of its built-in scene.

#include "Quorvane/Tools/job_tests/JobTestsTestSupport.h"
#include "Quorvane/Tools/profile/FeatureDimensionTool.h"
#include "Quorvane/Tools/profile/FeaturePointFilterTool.h"
#include "Quorvane/Tools/profile/FeaturePointTool.h"
#include "Quorvane/Tools/profile/IntersectTool.h"
#include "Quorvane/Tools/profile/LineTool.h"
#include "Quorvane/Tools/profile/PositionTool.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

namespace linesim = Quorvane::testing::simulation;

constexpr const char* kLineKind = "293494BC-9B60-4D42-9278-AC7F86D991D9";
constexpr const char* kIntersectKind = "9B3A2800-6399-428D-A245-7F8541FB43D1";
constexpr const char* kFeaturePointKind = "AC1DC22F-07AC-4DED-97BF-1D8DAA65D5A6";
constexpr const char* kFilterKind = "342EE384-E984-4DD2-83C2-47A8AE489055";
constexpr const char* kFeatureDimensionKind = "D4E998ED-116F-4FF3-847F-2E1F3DB5E881";
constexpr const char* kPointKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";
// The step: X -30 .. 0 at 5 mm, X 0 .. 30 at 20 mm; the cylinder of radius
// 15 lies on the belt about X 0.
constexpr double kLineStepBelt = 190.0;
constexpr double kLineCylinderBelt = 490.0;
// Single level readings are held to this; values taken between two levels get twice as much, since
// each level may be off by it.
constexpr double kLevelTolerance = 0.15;  // mm: the image road and the line noise

// Sets a region group's X, Z, Width and Height (checkable groups are switched on).
void Place(const std::shared_ptr<parameter::Parameter>& region, double x, double z, double width,
           double height) {
    // Some callers pass a region nested in a line input, others a tool's own region input, so the
    // check box is touched where the group has one. Unlike PlaceRegion, which checks the group
    // unconditionally.
    if (testing::As<parameter::GroupParameter>(region).IsCheckable()) {
        testing::SetChecked(region, true);
    }
    const double values[4] = {x, z, width, height};
    for (std::uint32_t child = 0; child < 4; ++child) {
        testing::SetDouble(testing::ChildOf(region, child), values[child]);
    }
}

// gtest builds a new fixture for each test, so each starts with its own head, job and freshly
// started tool defaults, and no tools carry over.
class LineFeatureJobTest : public ::testing::Test {
protected:
    testing::SimulatedHeadJob job_{linesim::SimScene::Default()};
};

// The line is fitted over X -20 .. -5 and the point averaged over X 5 .. 25, so both windows stay
// 5 mm clear of the step at X 0. Their Z ranges, 0 .. 10 and 10 .. 25, hold just the level meant:
// 5 and 20 mm.
TEST_F(LineFeatureJobTest, StepHeightFromTheLowerLevelsLineToAPointOnTheUpperLevel) {
    auto line = job_.Add<LineTool>(kLineKind);
    Place(line->GetInputParameterByIndex(LineTool::kRegionInput), -20.0, 0.0, 15.0, 10.0);
    testing::OutputOf(*line, LineTool::Offset).SetActive(true);
    testing::ActivateFeatures(*line);
    job_.Edited(*line);
    auto top = job_.Add<PositionTool>(kPointKind);
    testing::Choose(top->GetInputParameterByIndex(PositionTool::kModeIndex), kAveragePoint);
    Place(top->GetInputParameterByIndex(PositionTool::kRegionIndex), 5.0, 10.0, 20.0, 15.0);
    testing::ActivateFeatures(*top);
    job_.Edited(*top);
    auto dimension = job_.Add<FeatureDimensionTool>(kFeatureDimensionKind);
    // The feature's run-time GUID is the list key, so the line and point tools must already be in
    // the job with their features active when it is chosen.
    testing::ChooseFeature(
        dimension->GetInputParameterByIndex(FeatureDimensionTool::g_point_feature_ref_input_param_index_),
        testing::FeatureGuid(*top, 0));
    testing::ChooseFeature(
        dimension->GetInputParameterByIndex(FeatureDimensionTool::g_reference_feature_ref_input_param_index_),
        testing::FeatureGuid(*line, LineTool::LineFeatureIndex));
    job_.Rewire();

    // The belt moves 190, 191, 192, all within the step's stretch of 160 .. 220, so the expected
    // values stay the same from frame to frame.
    for (std::uint64_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        job_.Frame(job_.head.AtBelt(kLineStepBelt + static_cast<double>(frame), frame));
        // The level line has angle 0, so the height and the perpendicular distance agree: 20 - 5 =
        // 15.
        testing::ExpectMeasured({
            {"lower level", *line, LineTool::Offset, 5.0, kLevelTolerance},
            {"level line", *line, LineTool::Angle, 0.0, 0.5},
            {"step height", *dimension, FeatureDimensionTool::Height, 15.0, 2.0 * kLevelTolerance},
            {"distance to the level line", *dimension, FeatureDimensionTool::Distance, 15.0,
             2.0 * kLevelTolerance},
        });
    }
}

// The circle's centre is at X 0, Z 15. At X -12 the arc is at 15 + sqrt(225 - 144) = 24, at X -8
// at about 27.7, a slope of about 0.92. Carried on to X 0 that gives 27.7 + 8 * 0.92, about 35,
// which the bounds 31 and 40 enclose.
TEST_F(LineFeatureJobTest, LinesOnTheCylindersFlanksMeetAboveIt) {
    auto intersect = job_.Add<IntersectTool>(kIntersectKind);
    auto point = job_.Add<FeaturePointTool>(kFeaturePointKind);
    for (const auto& tool : {std::static_pointer_cast<LineIntersectionTool>(intersect),
                             std::static_pointer_cast<LineIntersectionTool>(point)}) {
        testing::Choose(tool->GetInputParameterByIndex(LineIntersectionTool::kReferenceTypeInput),
                        LineIntersectionTool::LineReferenceType);
        testing::OutputOf(*tool, LineIntersectionTool::Z).SetActive(true);
        job_.Edited(*tool);
        // Edited caches the parameters before it updates them, so this second call caches them
        // again as the first update left them.
        job_.Edited(*tool);
        // The left flank X -12 .. -8 and the right one X 8 .. 12.
        Place(testing::ChildOf(tool->GetInputParameterByIndex(LineIntersectionTool::kLineInput), 1), -12.0,
              18.0, 4.0, 12.0);
        Place(testing::ChildOf(tool->GetInputParameterByIndex(LineIntersectionTool::kRefLineInput), 1), 8.0,
              18.0, 4.0, 12.0);
        job_.Edited(*tool);
    }
    job_.Frame(job_.head.AtBelt(kLineCylinderBelt, 1));
    for (const auto& tool :
         {std::static_pointer_cast<Tool>(intersect), std::static_pointer_cast<Tool>(point)}) {
        SCOPED_TRACE(tool->GetName());
        // The arc is nearly flat at its top: 3 mm to the side it has dropped by just 0.3 mm. The
        // profile point's X may therefore stray much further than the meeting point's, while its Z
        // still holds to 0.5.
        testing::ExpectMeasured({{"meeting X", *tool, LineIntersectionTool::X, 0.0, 0.5},
                                 {"profile point X", *tool, LineIntersectionTool::PointX, 0.0, 3.0}});
        EXPECT_EQ(testing::StateOf(*tool, LineIntersectionTool::Z), 0);
        EXPECT_GT(testing::ValueOf(*tool, LineIntersectionTool::Z), 31.0) << "above the top at 30";
        EXPECT_LT(testing::ValueOf(*tool, LineIntersectionTool::Z), 40.0);
    }
    EXPECT_NEAR(testing::ValueOf(*intersect, LineIntersectionTool::PointZ), 30.0, 0.5);
}

TEST_F(LineFeatureJobTest, LineToolMeasuresTheFiltersProfile) {
    auto filter = job_.Add<FeaturePointFilterTool>(kFilterKind);
    auto raw = job_.Add<LineTool>(kLineKind);
    auto filtered = job_.Add<LineTool>(kLineKind);
    // Both line tools get the same settings, so the data source chosen below is what sets their
    // results apart.
    for (const auto& line : {raw, filtered}) {
        testing::SetChecked(line->GetInputParameterByIndex(LineTool::kRegionInput), false);
        for (std::uint32_t output = 0; output < LineTool::OutputCount; ++output) {
            testing::OutputOf(*line, output).SetActive(true);
        }
        job_.Edited(*line);
    }
    // The filtered line tool takes the filter's profile as its data source.
    testing::ChooseFeature(
        filtered->GetReferenceParameters().at(1),
        filter->GetInputParameterByIndex(FeaturePointFilterTool::kSharedProfileInput)->GetRunTimeGuid());
    // The new reference makes one tool depend on another, so the connections and the run order are
    // rebuilt before the frame.
    job_.Rewire();

    job_.Frame(job_.head.AtBelt(kLineCylinderBelt, 2));
    ASSERT_TRUE(filter->HasOutput());
    // The belt is a straight piece and goes; the cylinder's arc stays.
    EXPECT_EQ(testing::StateOf(*filtered, LineTool::MinErrorZ), 0);
    // The visible arc lies at Z 15 .. 30 and the belt at 0, so a limit of 10 tells them apart. The
    // X limits are the radius of 15 plus half a millimetre.
    EXPECT_GT(testing::ValueOf(*filtered, LineTool::MinErrorZ), 10.0);
    EXPECT_GT(testing::ValueOf(*filtered, LineTool::MinErrorX), -15.5);
    EXPECT_LT(testing::ValueOf(*filtered, LineTool::MaxErrorX), 15.5);
    EXPECT_EQ(testing::StateOf(*raw, LineTool::MinErrorZ), 0);
    EXPECT_LT(testing::ValueOf(*raw, LineTool::MinErrorZ), 5.0) << "the raw profile holds the belt";
}

}  // namespace
}  // namespace Quorvane::tools
