/*
 * Checks the surface edge tool from end to end: synthetic height grids with a known step or roof
 * go in, and the reported position, angle, step height, features and drawings are compared with
 * values worked out from the geometry. The fixture builds a tool with a known region and search
 * direction, and its helpers change parameters or read results back. Settings take effect through
 * a refresh, so tests change a parameter, refresh, run a cloud and only then read the results.
 * Some tests run one tool repeatedly on purpose, because the last edge found outlives a run
 * without a result.
 */
#include "Quorvane/Tools/surface/SurfaceEdge.h"

#include "Quorvane/Tools/surface/SurfaceBatchTestSupport.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>

#include <json/value.h>
#include <array>
#include <cmath>
#include <functional>

#include <sstream>

namespace Quorvane::tools {
namespace {

using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;

// Multiplies degrees into radians for the sine, cosine and tangent calls below: 30 degrees becomes
// about 0.5236.
constexpr double kEdgeStepDegree = 0.017453292519943295;
constexpr double kEdgeStepHeight = 2.0;

// -10 .. 10 on both axes at 0.1 mm.
std::shared_ptr<scan::ScanPointCloudMesh> SurfaceEdgeCloud(const std::function<double(double, double)>& z) {
    // 201 samples make 200 intervals of 0.1 mm, which is what puts samples on both ends, -10 and
    // 10.
    return std::make_shared<scan::ScanPointCloudMesh>(
        testing::SurfaceGrid(201, 201, 0.1, 0.1, -10.0, -10.0, z));
}

// A step of kEdgeStepHeight along the line through (1.05, 0.55), between the
// cells, at the angle: high on the line's left.
std::shared_ptr<scan::ScanPointCloudMesh> SurfaceEdgeStepCloud(double degrees) {
    const double s = std::sin(degrees * kEdgeStepDegree), c = std::cos(degrees * kEdgeStepDegree);
    // The half-cell offset keeps samples off an axis-parallel step, so rounding cannot choose
    // their side. At 90 degrees the test reduces to x < 1.05: the sample at 1.0 is high, the one
    // at 1.1 is low.
    return SurfaceEdgeCloud(
        [=](double x, double y) { return -s * (x - 1.05) + c * (y - 0.55) > 0.0 ? kEdgeStepHeight : 0.0; });
}

// Two conventions run through the helpers. A state of 0 means a valid result and 1 means none,
// with NaN as an output's value. Output feature 0 is the point, with X, Y and Z at indexes 0 to 2;
// feature 1 is the line, with a slope flag at 0, k at 1 and b at 2.
class SurfaceEdgeTest : public testing::FeatureToolTest {
protected:
    // Gives the tests a common start: features switched on so they can be read, and a 12 by 12 mm
    // region from -6 to 6 on X and Y. At the grid's 0.1 mm spacing that is 120 rows, the point
    // count expected for a step that crosses the whole region. The caller may still change
    // settings afterwards, but must refresh before running.
    std::shared_ptr<SurfaceEdge> MakeEdgeTool(std::int32_t direction) {
        auto tool = AddTool<SurfaceEdge>();
        for (auto& [index, feature] : tool->GetOutputFeatures()) {
            feature->SetActive(true);
        }
        SetRegion(*tool, 1, {-6.0, -6.0, -5.0, 12.0, 12.0, 20.0, 0.0});
        Choose(*tool->GetInputParameters().at(SurfaceEdge::kDirectionInput), direction);
        auto& detection = Detection(*tool);
        Choose(*detection.GetParameter(2), 2);  // rising or falling
        SetFloat(*detection.GetParameter(3), 0.5F);
        Refresh(*tool);
        return tool;
    }
    static GroupParameter& Group(const SurfaceEdge& tool, std::uint32_t input) {
        return dynamic_cast<GroupParameter&>(*tool.GetInputParameters().at(input));
    }
    static GroupParameter& Detection(const SurfaceEdge& tool) {
        return Group(tool, SurfaceEdge::kDetectionInput);
    }
    // Region numbers start at 1, because child 0 of the region group is the region count. The
    // group must already exist, so raise the count and refresh before setting a higher region. The
    // refresh at the end passes the box on to the tool's search input.
    static void SetRegion(SurfaceEdge& tool, std::uint32_t region, const std::array<double, 7>& box) {
        auto& group =
            dynamic_cast<GroupParameter&>(*Group(tool, SurfaceEdge::kRegionInput).GetParameter(region));
        for (std::uint32_t child = 0; child < 7; ++child) {
            testing::RawValueOf(*group.GetParameter(child)) = box[child];
        }
        Refresh(tool);
    }
    // The key must already be in the list. ASSERT_TRUE needs a function returning void, and on
    // failure it leaves only this helper: the calling test is marked failed but carries on. No
    // refresh happens here, so the caller has to do it.
    static void Choose(parameter::Parameter& parameter, std::int32_t key) {
        ASSERT_TRUE(dynamic_cast<Int32ListOneActiveValueParameter&>(parameter).ActiveListItemByKey(key))
            << key;
    }
    // Writes the stored value in place and does not refresh, so a caller that wants the search to
    // use the new value refreshes afterwards.
    static void SetFloat(parameter::Parameter& parameter, float value) {
        std::get<1>(dynamic_cast<FloatValueParameter&>(parameter).Value().first) = value;
    }
    static double Feature(const SurfaceEdge& tool, std::uint32_t feature, std::uint32_t index) {
        return testing::RawValueOf(*tool.GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(index));
    }
    static std::uint8_t FeatureState(const SurfaceEdge& tool, std::uint32_t feature, std::uint32_t index) {
        return tool.GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(index)->GetValid();
    }
    // False stands for an upright line, which has no finite slope; its b then holds the line's X
    // instead of the Y at X = 0.
    static bool LineHasSlope(const SurfaceEdge& tool) {
        return dynamic_cast<parameter::BooleanValueParameter&>(
                   *tool.GetOutputFeatures().at(1)->GetSpecialParmeterByIndex(0))
            .Value();
    }
    // The point feature keeps the last edge found (lastPoint), marked not valid.
    static void ExpectNoResult(const SurfaceEdge& tool, const std::array<double, 3>& lastPoint) {
        for (std::uint32_t key = 0; key < SurfaceEdge::OutputCount; ++key) {
            EXPECT_EQ(State(tool, key), 1) << key;
            // NaN compares unequal even to itself, so an equality check could not be used here.
            EXPECT_TRUE(std::isnan(Value(tool, key))) << key;
        }
        for (std::uint32_t feature = 0; feature < 2; ++feature) {
            // Starting at the feature's own number covers indexes 0 to 2 of the point but only 1
            // and 2 of the line, whose index 0 is the boolean slope flag and not a number.
            for (std::uint32_t index = feature; index < 3; ++index) {
                EXPECT_EQ(FeatureState(tool, feature, index), 1) << feature << "/" << index;
                if (feature == 0) {
                    EXPECT_EQ(Feature(tool, feature, index), lastPoint[index]) << index;
                } else {
                    EXPECT_TRUE(std::isnan(Feature(tool, feature, index))) << index;
                }
            }
        }
    }
};

// Walks one tool through its parameter tree. The steps build on each other: the box given to
// region 3 is looked for again after the count has dropped to 2 and after it has dropped to 0.
TEST_F(SurfaceEdgeTest, ANewToolsTreeAndItsRegions) {
    auto tool = AddTool<SurfaceEdge>();
    const char* const names[] = {"Region Position", "Search Direction", "Fixed Angle",
                                 "Path Spacing",    "Path Width",       "Outlier Fraction",
                                 "Detection Mode",  "Edge Mode",        "Show Detail"};
    for (std::uint32_t key = 1; key <= 9; ++key) {
        EXPECT_EQ(tool->GetInputParameters().at(key)->GetName(), names[key - 1]);
    }
    auto& regions = Group(*tool, SurfaceEdge::kRegionInput);
    ASSERT_TRUE(regions.GetParameter(1));
    EXPECT_EQ(regions.GetParameter(1)->GetName(), "Region1");
    EXPECT_FALSE(regions.GetParameter(2));
    for (std::uint32_t child = 0; child <= 8; ++child) {
        EXPECT_TRUE(Detection(*tool).GetParameter(child)) << child;
    }
    const char* const outputs[] = {"X",           "Y",           "Z",         "Z Angle",
                                   "Step Height", "Point Count", "Min Error", "Max Error"};
    for (std::uint32_t key = 0; key < SurfaceEdge::OutputCount; ++key) {
        EXPECT_EQ(Output(*tool, key).GetName(), outputs[key]);
        // A new tool has only X switched on, so tests that need another output's decision or
        // drawing must activate or pin it first.
        EXPECT_EQ(Output(*tool, key).IsActive(), key == SurfaceEdge::X) << key;
    }
    EXPECT_EQ(Output(*tool, SurfaceEdge::ZAngle).GetTag(), 32768u);

    // Four regions, then two: the last two groups go, and come back with their boxes.
    auto& count = *regions.GetParameter(0);
    Choose(count, 4);
    Refresh(*tool);
    ASSERT_TRUE(regions.GetParameter(4));
    EXPECT_EQ(tool->GetEdgeInput().regions.size(), 4u);
    // The X of 1.0 acts as a marker: finding it again later shows that region 3's box survived the
    // removal of its group.
    SetRegion(*tool, 3, {1.0, 2.0, -5.0, 3.0, 4.0, 20.0, 0.0});
    Choose(count, 2);
    Refresh(*tool);
    EXPECT_FALSE(regions.GetParameter(3));
    EXPECT_EQ(tool->GetEdgeInput().regions.size(), 2u);
    Choose(count, 4);
    Refresh(*tool);
    ASSERT_TRUE(regions.GetParameter(3));
    EXPECT_DOUBLE_EQ(
        testing::RawValueOf(*dynamic_cast<GroupParameter&>(*regions.GetParameter(3)).GetParameter(0)), 1.0);
    // The search input counts regions from 0, so index 2 is the group numbered 3.
    EXPECT_DOUBLE_EQ(tool->GetEdgeInput().regions[2].x_, 1.0);
    // A stored list offering more regions than there are boxes: four.
    auto& list = dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(count);
    // The list gets an item for 7 first, so that the key can be activated at all. The count is
    // then limited when the search input is built, not by the list.
    list.AddListValue(7, "7", "7 Region");
    ASSERT_TRUE(list.ActiveListItemByKey(7));
    Refresh(*tool);
    EXPECT_EQ(tool->GetEdgeInput().region_num, 4);
    EXPECT_EQ(tool->GetEdgeInput().regions.size(), 4u);
    // A stored count of 0: no region group, no search, no result.
    list.AddListValue(0, "0", "0 Region");
    ASSERT_TRUE(list.ActiveListItemByKey(0));
    Refresh(*tool);
    EXPECT_EQ(tool->GetEdgeInput().region_num, 0);
    EXPECT_TRUE(tool->GetEdgeInput().regions.empty());
    for (std::uint32_t region = 1; region <= 4; ++region) {
        EXPECT_FALSE(regions.GetParameter(region)) << region;
    }
    // Having nothing to search is not an error: the run still reports success, and the lack of a
    // result shows only in the states and NaN values.
    EXPECT_EQ(Run(*tool, SmallMesh()), kPointCloudStatusOk);
    for (std::uint32_t key = 0; key < SurfaceEdge::OutputCount; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
        EXPECT_TRUE(std::isnan(Value(*tool, key))) << key;
    }
    Choose(count, 4);
    Refresh(*tool);
    EXPECT_DOUBLE_EQ(tool->GetEdgeInput().regions[2].x_, 1.0) << "region 3 comes back with its box";

    // "Fixed Angle" holds its value only while checked.
    auto& fixed = Group(*tool, SurfaceEdge::kFixedAngleInput);
    fixed.SetChecked(true);
    Refresh(*tool);
    ASSERT_TRUE(fixed.GetParameter(0));
    EXPECT_TRUE(tool->GetEdgeInput().fixed_angle);
    fixed.SetChecked(false);
    Refresh(*tool);
    EXPECT_FALSE(fixed.GetParameter(0));
    EXPECT_FALSE(tool->GetEdgeInput().fixed_angle);
}

// The flat step is searched only at 90 and 270 degrees and the upright one only at 0 and 180,
// since paths running parallel to a step would never cross it. The step at 30 degrees is crossed
// from all four directions.
TEST_F(SurfaceEdgeTest, StepsAtThreeAnglesFromEveryCrossingDirection) {
    struct StepCase {
        double degrees;
        std::int32_t direction;
        double x;  // on the line at the region's middle Y (0); the points' mean X along X
        bool sloped;
    };
    // Follows the 30 degree line from (1.05, 0.55) down to Y = 0: 1.05 - 0.55 / 0.577 is about
    // 0.097. For the flat step, the 120 columns from -6.0 to 5.9 have a mean X of -0.05.
    const double thirty = 1.05 - 0.55 / std::tan(30.0 * kEdgeStepDegree);
    const StepCase cases[] = {
        {0.0, 1, -0.05, true},   {0.0, 3, -0.05, true},   {30.0, 0, thirty, true}, {30.0, 1, thirty, true},
        {30.0, 2, thirty, true}, {30.0, 3, thirty, true}, {90.0, 0, 1.05, false},  {90.0, 2, 1.05, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.degrees << " degrees, searched at " << 90 * c.direction);
        auto tool = MakeEdgeTool(c.direction);
        ASSERT_EQ(Run(*tool, SurfaceEdgeStepCloud(c.degrees)), kPointCloudStatusOk);
        for (std::uint32_t key = 0; key < SurfaceEdge::OutputCount; ++key) {
            ASSERT_EQ(State(*tool, key), 0) << key;
        }
        // A hit is the cell before the step: a grid step, or its run along a
        // turned line, off the line.
        EXPECT_NEAR(Value(*tool, SurfaceEdge::X), c.x, 0.2);
        EXPECT_DOUBLE_EQ(Value(*tool, SurfaceEdge::Y), 0.0);
        // Z lies midway between the two levels, so heights of 2 and 0 give 1.
        EXPECT_NEAR(Value(*tool, SurfaceEdge::Z), kEdgeStepHeight / 2.0, 0.05);
        EXPECT_NEAR(Value(*tool, SurfaceEdge::ZAngle), c.degrees, 0.1);
        // The absolute value lets one check serve searches that climb the step and searches that
        // descend it.
        EXPECT_NEAR(std::abs(Value(*tool, SurfaceEdge::StepHeight)), kEdgeStepHeight, 1e-6);
        EXPECT_EQ(Value(*tool, SurfaceEdge::PointCount), static_cast<double>(tool->GetEdgePoints().size()));
        // The turned step sets this bound. Across 12 mm of X it rises by 12 x tan 30, about 6.9
        // mm, so a search along X meets it in only about 69 rows.
        EXPECT_GT(tool->GetEdgePoints().size(), 60u);
        // Errors are signed distances on both sides of the fitted line, so the smallest is at most
        // 0 and the largest at least 0. The small margin allows for rounding when all points lie
        // on the line.
        EXPECT_LE(Value(*tool, SurfaceEdge::MinError), 1e-9);
        EXPECT_GE(Value(*tool, SurfaceEdge::MaxError), -1e-9);
        for (std::uint32_t index = 0; index < 3; ++index) {
            EXPECT_EQ(FeatureState(*tool, 0, index), 0);
            EXPECT_DOUBLE_EQ(Feature(*tool, 0, index), Value(*tool, index));
        }
        EXPECT_EQ(LineHasSlope(*tool), c.sloped);
        EXPECT_EQ(FeatureState(*tool, 1, 2), 0);
        if (c.degrees == 90.0) {
            EXPECT_EQ(Value(*tool, SurfaceEdge::X), tool->GetEdgePoints().front().x) << "the first point's X";
        } else if (c.degrees == 30.0) {
            // Where y = k x + b, with the line feature's k and b, reaches Y = 0.
            EXPECT_EQ(Value(*tool, SurfaceEdge::X), (0.0 - Feature(*tool, 1, 2)) / Feature(*tool, 1, 1));
        }
        if (c.sloped) {
            EXPECT_NEAR(Feature(*tool, 1, 1), std::tan(c.degrees * kEdgeStepDegree), 0.01);
        } else {
            EXPECT_NEAR(Feature(*tool, 1, 2), Value(*tool, SurfaceEdge::X), 1e-9)
                << "an upright line's X is b";
        }
    }
}

// Three independent settings are covered in turn, with a new tool for each case so that no earlier
// result or setting carries over.
TEST_F(SurfaceEdgeTest, FixedAnglesOutliersAndCorners) {
    struct FixedCase {
        float angle;
    };
    // The step stays at 30 degrees in all three cases, so results of 20 and -60 show that the
    // fixed angle replaces the measured one and keeps its sign.
    for (const FixedCase c : {FixedCase{30.0F}, FixedCase{20.0F}, FixedCase{-60.0F}}) {
        SCOPED_TRACE(c.angle);
        auto tool = MakeEdgeTool(0);
        auto& fixed = Group(*tool, SurfaceEdge::kFixedAngleInput);
        fixed.SetChecked(true);
        Refresh(*tool);
        // The angle parameter exists only once the group is checked and refreshed, so this write
        // cannot move up. The second refresh hands the value to the search.
        SetFloat(*fixed.GetParameter(0), c.angle);
        Refresh(*tool);
        ASSERT_EQ(Run(*tool, SurfaceEdgeStepCloud(30.0)), kPointCloudStatusOk);
        ASSERT_EQ(State(*tool, SurfaceEdge::ZAngle), 0);
        EXPECT_NEAR(Value(*tool, SurfaceEdge::ZAngle), c.angle, 1e-4);
    }

    // Ten rows with the step 2 mm further on: trimmed away by a 10 % fraction.
    const auto moved = SurfaceEdgeCloud(
        [](double x, double y) { return x < (y > 2.0 && y < 3.0 ? 3.05 : 1.05) ? kEdgeStepHeight : 0.0; });
    struct OutlierCase {
        float fraction;
        double count;
        double x, tolerance;
    };
    // Without trimming, the rows from 2.1 to 2.9 hit at 3.0 and the others at 1.0, a mean of (111
    // x 1.0 + 9 x 3.0) / 120 = 1.15. A fraction of 10 drops 12 of the 120 points, enough to take
    // out the displaced rows, and leaves 108 points at exactly 1.0.
    for (const auto& c : {OutlierCase{0.0F, 120.0, 1.15, 0.05}, OutlierCase{10.0F, 108.0, 1.0, 1e-9}}) {
        SCOPED_TRACE(c.fraction);
        auto tool = MakeEdgeTool(0);
        SetFloat(*tool->GetInputParameters().at(SurfaceEdge::kOutlierInput), c.fraction);
        Refresh(*tool);
        ASSERT_EQ(Run(*tool, moved), kPointCloudStatusOk);
        ASSERT_EQ(State(*tool, SurfaceEdge::X), 0);
        EXPECT_EQ(Value(*tool, SurfaceEdge::PointCount), c.count);
        EXPECT_NEAR(Value(*tool, SurfaceEdge::X), c.x, c.tolerance);
    }

    // A roof with its ridge at X 1.05 and its feet at -0.95 and 3.05.
    const auto roof =
        SurfaceEdgeCloud([](double x, double) { return std::max(0.0, 4.0 - 2.0 * std::abs(x - 1.05)); });
    struct CornerCase {
        std::int32_t type;
        bool found;
        double x, z;
    };
    // Expected positions are grid samples next to the true corners: at X 1.1 the roof is 4 - 2 x
    // 0.05 = 3.9 high. At 3.0 it is still 0.1 high, which the Z tolerance of 0.11 just admits
    // against the expected 0. The types marked false match nothing on this shape.
    const CornerCase corners[] = {{1, true, 1.1, 3.9},  {2, false, 0, 0},    {3, false, 0, 0},
                                  {4, false, 0, 0},     {5, false, 0, 0},    {6, true, 1.1, 3.9},
                                  {7, true, -1.0, 0.0}, {8, true, 1.1, 3.9}, {9, true, 3.0, 0.0}};
    for (const auto& c : corners) {
        SCOPED_TRACE(c.type);
        auto tool = MakeEdgeTool(0);
        // The detection mode is switched and refreshed before the corner type is chosen, and the
        // type needs its own refresh to reach the search input.
        Choose(*Detection(*tool).GetParameter(0), 1);
        Refresh(*tool);
        Choose(*Detection(*tool).GetParameter(1), c.type);
        Refresh(*tool);
        EXPECT_EQ(tool->GetEdgeInput().corner, c.type) << "the chosen corner reaches the search";
        ASSERT_EQ(Run(*tool, roof), kPointCloudStatusOk);
        if (!c.found) {
            // Each case has a new tool that has never found an edge, so the retained point is
            // still the origin.
            ExpectNoResult(*tool, {0.0, 0.0, 0.0});
            continue;
        }
        EXPECT_NEAR(Value(*tool, SurfaceEdge::X), c.x, 0.06);
        EXPECT_NEAR(Value(*tool, SurfaceEdge::Z), c.z, 0.11);
        EXPECT_EQ(State(*tool, SurfaceEdge::StepHeight), 1) << "a corner has no step height";
        EXPECT_EQ(State(*tool, SurfaceEdge::PointCount), 0);
    }
}

// The point feature must copy the pass or fail decisions of X, Y and Z from the current run. The
// step at 90 degrees makes these differ, so copying from the wrong output would show.
TEST_F(SurfaceEdgeTest, ThePointFeatureTakesThisFramesDecisions) {
    auto tool = MakeEdgeTool(0);
    for (std::uint32_t key = 0; key < 3; ++key) {
        Output(*tool, key).SetActive(true);
    }
    Output(*tool, SurfaceEdge::ZAngle).SetActive(true);
    Refresh(*tool);
    // The line feature's k and b are only written with state 0: whatever
    // decision they hold stays, both ways, whatever the angle's.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held);
        for (std::uint32_t index = 1; index < 3; ++index) {
            tool->GetOutputFeatures().at(1)->GetSpecialParmeterByIndex(index)->SetQualified(held);
        }
        ASSERT_EQ(Run(*tool, SurfaceEdgeStepCloud(90.0)), kPointCloudStatusOk);
        // Against the default limits of 0 .. 0 the Y of 0 passes, the X of 1
        // and the angle of 90 fail.
        ASSERT_TRUE(Output(*tool, SurfaceEdge::Y).IsQualified());
        ASSERT_FALSE(Output(*tool, SurfaceEdge::X).IsQualified());
        ASSERT_FALSE(Output(*tool, SurfaceEdge::ZAngle).IsQualified());
        for (std::uint32_t index = 0; index < 3; ++index) {
            EXPECT_EQ(tool->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(index)->IsQualified(),
                      Output(*tool, index).IsQualified())
                << index;
        }
        for (std::uint32_t index = 1; index < 3; ++index) {
            const auto value = tool->GetOutputFeatures().at(1)->GetSpecialParmeterByIndex(index);
            EXPECT_EQ(value->GetValid(), 0) << index;
            EXPECT_EQ(value->IsQualified(), held) << index;
        }
    }
}

// One tool goes through a chain of runs whose order matters, because what is expected after a
// failure is the edge found by the last successful run.
TEST_F(SurfaceEdgeTest, NoCloudNoPointsAndFailedAnchoringLeaveNothingValid) {
    auto tool = MakeEdgeTool(0);
    const auto step = SurfaceEdgeStepCloud(90.0);
    // A fresh tool's last point is the origin.
    EXPECT_EQ(Run(*tool, SurfaceEdgeCloud([](double, double) { return 1.0; })), kPointCloudStatusOk);
    ExpectNoResult(*tool, {0.0, 0.0, 0.0});
    ASSERT_EQ(Run(*tool, step), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, SurfaceEdge::X), 0);
    // Saved before the failures below, since those turn the outputs into NaN and leave only the
    // point feature holding this position.
    const std::array<double, 3> found = {Value(*tool, SurfaceEdge::X), Value(*tool, SurfaceEdge::Y),
                                         Value(*tool, SurfaceEdge::Z)};
    const auto drawn = tool->GetEdgePoints().size();
    ASSERT_GT(drawn, 1u);
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    ExpectNoResult(*tool, found);
    // Without a cloud, and after a failed anchoring, the last search stays drawn.
    EXPECT_EQ(tool->GetEdgePoints().size(), drawn);
    ASSERT_EQ(Run(*tool, step), kPointCloudStatusOk);
    EXPECT_EQ(Run(*tool, SurfaceEdgeCloud([](double, double) { return 1.0; })), kPointCloudStatusOk);
    ExpectNoResult(*tool, found);
    // Two failures in a row still keep it.
    EXPECT_EQ(Run(*tool, SurfaceEdgeCloud([](double, double) { return 1.0; })), kPointCloudStatusOk);
    ExpectNoResult(*tool, found);
    // The step is searched again because the flat clouds replaced the drawn points with an empty
    // set. Without this run the size check after the failed anchoring would not hold.
    ASSERT_EQ(Run(*tool, step), kPointCloudStatusOk);
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, step), kPointCloudStatusAnchoringFailed);
    ExpectNoResult(*tool, found);
    EXPECT_EQ(tool->GetEdgePoints().size(), drawn);
}

TEST_F(SurfaceEdgeTest, TheRegionFollowsItsAnchorInEveryRun) {
    auto tool = MakeEdgeTool(0);
    // The region now spans only X -2 to 2. The second step, at 5.05, lies outside it and can be
    // found only once the region has moved on to 2 to 6.
    SetRegion(*tool, 1, {-2.0, -6.0, -5.0, 4.0, 12.0, 20.0, 0.0});
    const auto anchor = AnchorX(*tool, 0.0);
    const auto stepAt = [](double edge) {
        return SurfaceEdgeCloud([edge](double x, double) { return x < edge ? kEdgeStepHeight : 0.0; });
    };
    ASSERT_EQ(Run(*tool, stepAt(1.05)), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, SurfaceEdge::X), 0);
    EXPECT_NEAR(Value(*tool, SurfaceEdge::X), 1.0, 0.1);
    // The anchor 4 mm on: the region, and the edge found in it, follow.
    testing::RawValueOf(*anchor->OutputValue()) = 4.0;
    ASSERT_EQ(Run(*tool, stepAt(5.05)), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, SurfaceEdge::X), 0);
    EXPECT_NEAR(Value(*tool, SurfaceEdge::X), 5.0, 0.1);
}

TEST_F(SurfaceEdgeTest, NothingDrawnIsNotFinite) {
    auto tool = MakeEdgeTool(0);
    // The clouds cover a found edge, no input and a surface without an edge. The last two leave
    // NaN in the outputs, which must not end up in the drawn coordinates.
    ExpectFiniteDrawings(
        *tool, {SurfaceEdgeStepCloud(30.0), nullptr, SurfaceEdgeCloud([](double, double) { return 1.0; })});
}

// Damaged or unexpected stored settings must neither throw nor produce a half-filled region: an
// incomplete group is left out and an excessive count is limited.
TEST_F(SurfaceEdgeTest, ARegionGroupWithoutItsValuesGivesNoRegion) {
    auto tool = MakeEdgeTool(0);
    Choose(*Group(*tool, SurfaceEdge::kRegionInput).GetParameter(0), 2);
    Refresh(*tool);
    // A stored job lost region 2's values: region 1 is searched alone.
    auto copy = std::make_shared<SurfaceEdge>("5B2C8E71-9D34-4F0A-8C61-2E7D9A0B3C4F", "copy");
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    ASSERT_TRUE(copy->ConvertFromJsonValue(stored));
    auto& region2 = dynamic_cast<GroupParameter&>(*Group(*copy, SurfaceEdge::kRegionInput).GetParameter(2));
    // Taking out one child leaves the group itself in place, so the tool has to notice the gap
    // while it reads the region's values.
    region2.RemoveParameter(3);
    EXPECT_NO_THROW(copy->CacheParamers());
    EXPECT_NO_THROW(copy->PostConfluenceProcess());
    EXPECT_EQ(copy->GetEdgeInput().regions.size(), 1u);

    // A stored count of nine regions is taken as four.
    for (auto& entry : stored["input_parameters"]) {
        if (entry["index"].asUInt() == SurfaceEdge::kRegionInput) {
            auto& count = entry["value"]["group"][0]["value"];
            // The item is a copy, so changing its index leaves the first list entry as it was,
            // while count is a reference and its changes land in the stored tree. The new entry
            // and the active index must both say 9 for the selection to find its item.
            Json::Value item = count["list"][0];
            item["index"] = 9;
            count["list"].append(item);
            count["active_index"] = 9;
        }
    }
    auto nine = std::make_shared<SurfaceEdge>("5B2C8E71-9D34-4F0A-8C61-2E7D9A0B3C4F", "nine");
    ASSERT_TRUE(nine->ConvertFromJsonValue(stored));
    EXPECT_NO_THROW(Refresh(*nine));
    EXPECT_EQ(nine->GetEdgeInput().regions.size(), 4u);
    EXPECT_EQ(Run(*nine, SurfaceEdgeStepCloud(90.0)), kPointCloudStatusOk);
}

// Compares the drawings as text, so a change in order, coordinates or labels fails here. The
// normal batch shows the active X output, and the pinned batch shows the angle, which is pinned
// without being active.
TEST_F(SurfaceEdgeTest, DrawsItsEdgeShownAndPinned) {
    auto tool = MakeEdgeTool(0);
    Output(*tool, SurfaceEdge::ZAngle).SetPin(true);
    Refresh(*tool);
    // Before any run the marker stands at the origin.
    tool->BeginPrimitiveBatch();
    auto fresh = std::make_shared<primitive::PrimitiveBatch>("fresh");
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(fresh));
    // rfind with a start position of 0 can match only at the beginning, so this checks the first
    // line and leaves the rest of the batch open.
    EXPECT_EQ(testing::DrawnBatch(*fresh).rfind("0 marker (0,0,0)\n", 0), 0u) << testing::DrawnBatch(*fresh);
    ASSERT_EQ(Run(*tool, SurfaceEdgeStepCloud(90.0)), kPointCloudStatusOk);
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>("edge");
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    // Outside their default limits of 0 .. 0 the labels carry the decision 0.
    EXPECT_EQ(testing::DrawnBatch(*batch),
              "0 marker (1,0,1)\n"
              "0 points c1 n120\n"
              "0 line> c1 (-6,0,1) (6,0,1)\n"
              "0 line c0 (1,-20,1) (1,20,1)\n"
              "2 label X:1 q0 (1,0,1)\n"
              "2 line c0 (1,-20,-10) (1,20,-10)\n"
              "2 line c0 (1,0,-10) (1,0,1)\n");
    auto pinned = std::make_shared<primitive::PrimitiveBatch>("pinned");
    ASSERT_TRUE(tool->UpdatePinPrimitiveBatch(pinned));
    // The label shows the 90 degree angle, and the two arms from the edge point are 10 mm long,
    // one along X and one along Y, which encloses that angle.
    EXPECT_EQ(testing::DrawnBatch(*pinned), "2p label X:90 q0 (1,0,1)\n2p angle (1,0,1) (11,0,1) (1,10,1)\n");

    // No edge: the marker stays where the last was, nothing else is measured.
    ASSERT_EQ(Run(*tool, SurfaceEdgeCloud([](double, double) { return 1.0; })), kPointCloudStatusOk);
    auto empty = std::make_shared<primitive::PrimitiveBatch>("empty");
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(empty));
    // The point set is still drawn but is now empty, unlike after a missing cloud or failed
    // anchoring, where the earlier points remain.
    EXPECT_EQ(testing::DrawnBatch(*empty), "0 marker (1,0,1)\n0 points c1 n0\n");
}

}  // namespace
}  // namespace Quorvane::tools
