/*
 * Drives the whole tool through a test job: choose the reference type and angle range, place the
 * fit regions, feed a profile, then read outputs, features and drawn primitives. Expected numbers
 * come from simple line equations. Much of the checking concerns frames without a result, where
 * some values become NaN and others keep their last number, in both cases with state 1. The two
 * static helpers that find a profile point near an X are also tested directly, without a frame.
 */
#include "Quorvane/Tools/profile/IntersectTool.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineToolsTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace Quorvane::tools {
namespace {

using testing::FeatureValueOf;
using testing::OutputOf;
using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kIntersectToolGuid = "9B3A2800-6399-428D-A245-7F8541FB43D1";
constexpr double kIntersectTolerance = 1e-6;

// 81 points from X -10 to 30 in steps of 0.5, enough to cover both fit regions and to put
// whole-numbered meetings exactly on a sample.
std::shared_ptr<scan::ProfileData> IntersectProfile(const std::function<double(double)>& height) {
    return std::make_shared<scan::ProfileData>(testing::UniformProfile(-10.0, 0.5, 81, height));
}

// Sets a region group's X, Z, Width and Height.
void PlaceIntersectRegion(const std::shared_ptr<parameter::Parameter>& group, double x, double z,
                          double width, double height) {
    const double values[4] = {x, z, width, height};
    // The children are addressed by position, so the order of the array above must stay X, Z,
    // Width, Height.
    for (std::uint32_t child = 0; child < 4; ++child) {
        RawValueOf(*edge::ChildOf(group, child)) = values[child];
    }
}

// Each test gets its own job and tool. The tool keeps its reference type, regions and last outputs
// from frame to frame within a test, and several tests depend on that.
class IntersectToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<IntersectTool>(kIntersectToolGuid);
        // Features are switched on here because the tests read their values; the default display
        // test switches them off again.
        testing::ActivateAllFeatures(*tool_);
        job_.Edited(*tool_);
    }
    std::shared_ptr<parameter::Parameter> Input(std::uint32_t index) const {
        return tool_->GetInputParameterByIndex(index);
    }
    // The list must really be an Int32ListOneActiveValueParameter, as the cast result is used at
    // once. A failed ASSERT_TRUE leaves only this helper, and the calling test goes on.
    void Choose(const std::shared_ptr<parameter::Parameter>& list, int key) {
        ASSERT_TRUE(
            std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(list)->ActiveListItemByKey(
                key));
        job_.Edited(*tool_);
        job_.Edited(*tool_);
    }
    // The angle range is a list hanging below the Angle output, while the reference type is an
    // input of the tool. Both are set together so that a case doesn't inherit either from the one
    // before.
    void SetReference(int type, int angleRange) {
        Choose(edge::ChildOf(tool_->GetOutputParameters().at(IntersectTool::Angle),
                             ParameterUtility::GetUpExtParameterIndex()),
               angleRange);
        Choose(Input(IntersectTool::kReferenceTypeInput), type);
    }
    // The measured line's region over X 0 .. 10 and the reference's over X 10 .. 20.
    void PlaceRegions() {
        // The measured region ends at 9.9 and the reference region starts at 10.1, so the sample
        // at X 10, where the test profiles bend or jump, belongs to neither fit.
        PlaceIntersectRegion(edge::ChildOf(Input(IntersectTool::kLineInput), 1), 0.0, -20.0, 9.9, 40.0);
        // The reference region exists only while the reference type is a line, so SetReference has
        // to run before PlaceRegions. For an axis this step is skipped.
        if (const auto reference = edge::ChildOf(Input(IntersectTool::kRefLineInput), 1)) {
            PlaceIntersectRegion(reference, 10.1, -20.0, 9.9, 40.0);
        }
        job_.Edited(*tool_);
    }

    testing::LineToolsJob job_;
    std::shared_ptr<IntersectTool> tool_;
};

TEST_F(IntersectToolTest, MeetsTheAxesAndAReferenceLine) {
    struct Case {
        const char* what;
        int type;
        int range;
        std::function<double(double)> height;
        double x, z, angle;
    };
    const auto halfSlope = [](double x) { return 0.5 * x - 1.0; };
    // The half slope reaches z = 0 at x = 2 and crosses X 0 at z = -1. In the line case x = 15 -
    // 0.5 x gives 10 for both coordinates, and the angle is 45 - (-26.565) = 71.565.
    const Case cases[] = {
        {"X axis", IntersectTool::XAxisReference, 0, halfSlope, 2, 0, 26.56505117707799},
        {"X axis, 0-180", IntersectTool::XAxisReference, 1, halfSlope, 2, 0, 26.56505117707799},
        {"Z axis", IntersectTool::ZAxisReference, 0, halfSlope, 0, -1, -63.43494882292201},
        {"Z axis, 0-180", IntersectTool::ZAxisReference, 1, halfSlope, 0, -1, 116.56505117707799},
        {"line", IntersectTool::LineReferenceType, 0, [](double x) { return x < 10.0 ? x : 15.0 - 0.5 * x; },
         10, 10, 71.56505117707799},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetReference(c.type, c.range);
        PlaceRegions();
        job_.Frame(IntersectProfile(c.height));
        EXPECT_NEAR(OutputOf(*tool_, IntersectTool::X).first, c.x, kIntersectTolerance);
        EXPECT_NEAR(OutputOf(*tool_, IntersectTool::Z).first, c.z, kIntersectTolerance);
        EXPECT_NEAR(OutputOf(*tool_, IntersectTool::Angle).first, c.angle, kIntersectTolerance);
        // The second member of each pair is the state, where 0 means measured.
        for (const std::uint32_t output : {IntersectTool::X, IntersectTool::Z, IntersectTool::Angle,
                                           IntersectTool::PointX, IntersectTool::PointZ}) {
            EXPECT_EQ(OutputOf(*tool_, output).second, 0) << output;
        }
        // The meeting lies on the grid: the profile point there.
        EXPECT_NEAR(OutputOf(*tool_, IntersectTool::PointX).first, c.x, kIntersectTolerance);
        EXPECT_NEAR(FeatureValueOf(*tool_, IntersectTool::IntersectPointIndex, 0).first, c.x,
                    kIntersectTolerance);
        EXPECT_TRUE(testing::HasSlopeOf(*tool_, IntersectTool::LineFeatureIndex));
    }
}

TEST_F(IntersectToolTest, BaseLineOfEachReference) {
    // X axis: the line z = 0.
    SetReference(IntersectTool::XAxisReference, 0);
    PlaceRegions();
    job_.Frame(IntersectProfile([](double x) { return 0.5 * x - 1.0; }));
    EXPECT_TRUE(testing::HasSlopeOf(*tool_, IntersectTool::BaseLineIndex));
    // Value 1 is the slope and value 2 the intercept; for the X axis both are a measured 0, which
    // is different from having no value.
    EXPECT_EQ(FeatureValueOf(*tool_, IntersectTool::BaseLineIndex, 1), std::make_pair(0.0, 0));
    EXPECT_EQ(FeatureValueOf(*tool_, IntersectTool::BaseLineIndex, 2), std::make_pair(0.0, 0));
    // Z axis: no slope, standing at X 0.
    SetReference(IntersectTool::ZAxisReference, 0);
    // The regions placed for the X axis still apply, since changing to the Z axis leaves the
    // measured line's group alone.
    job_.Frame(IntersectProfile([](double x) { return 0.5 * x - 1.0; }));
    EXPECT_FALSE(testing::HasSlopeOf(*tool_, IntersectTool::BaseLineIndex));
    for (const std::uint32_t value : {1U, 2U}) {
        EXPECT_TRUE(std::isnan(FeatureValueOf(*tool_, IntersectTool::BaseLineIndex, value).first)) << value;
        // An upright line can't be written as z = k x + b, so slope and intercept are NaN with
        // state 1 although the frame succeeded.
        EXPECT_EQ(FeatureValueOf(*tool_, IntersectTool::BaseLineIndex, value).second, 1) << value;
    }
    // Drawn as the upright line at X 0.
    const auto batch = testing::DrawTool(*tool_, false);
    const auto lines = testing::PrimitivesOf<primitive::LinePrimitive>(*batch);
    ASSERT_FALSE(lines.empty());
    // The base line is the last line primitive drawn, which is why back() finds it.
    EXPECT_EQ(lines.back()->color, kFeatureWhite);
    EXPECT_EQ(lines.back()->start_point, (primitive::Point2d{0.0, 0.0}));
    EXPECT_EQ(lines.back()->end_point, (primitive::Point2d{0.0, 50.0}));
}

TEST_F(IntersectToolTest, ParallelLinesAndFailedFitsLeaveNoPoint) {
    SetReference(IntersectTool::XAxisReference, 0);
    PlaceRegions();
    const auto halfSlope = [](double x) { return 0.5 * x - 1.0; };
    // A good frame comes first so that Point X and Point Z hold real numbers, 2 and 0, that the
    // later frames could lose.
    job_.Frame(IntersectProfile(halfSlope));
    const auto pointX = OutputOf(*tool_, IntersectTool::PointX).first;
    const auto pointZ = OutputOf(*tool_, IntersectTool::PointZ).first;
    EXPECT_DOUBLE_EQ(pointX, 2.0);
    EXPECT_DOUBLE_EQ(pointZ, 0.0);
    // Without a point this frame, Point X and Point Z keep their numbers, invalid.
    const auto expectPointKept = [&] {
        EXPECT_EQ(OutputOf(*tool_, IntersectTool::PointX), std::make_pair(pointX, 1));
        EXPECT_EQ(OutputOf(*tool_, IntersectTool::PointZ), std::make_pair(pointZ, 1));
    };

    // Parallel: no meeting, no profile point, angle 0 without value.
    SetReference(IntersectTool::LineReferenceType, 0);
    PlaceRegions();
    // Both halves have slope 0.5 and differ by 3 in height, so the two fits succeed but never
    // meet.
    job_.Frame(IntersectProfile([](double x) { return x < 10.0 ? 0.5 * x : 0.5 * x + 3.0; }));
    for (const std::uint32_t output : {IntersectTool::X, IntersectTool::Z}) {
        EXPECT_TRUE(std::isnan(OutputOf(*tool_, output).first)) << output;
        EXPECT_EQ(OutputOf(*tool_, output).second, 1) << output;
    }
    // The angle is 0 here and not NaN: the intersection call succeeded and left the record's
    // initial angle. The failed fits below give NaN for the angle too.
    EXPECT_EQ(OutputOf(*tool_, IntersectTool::Angle), std::make_pair(0.0, 1));
    expectPointKept();
    testing::ExpectFiniteDrawing(*testing::DrawTool(*tool_, false));

    // Flat line on the X axis, no profile: no meeting and no feature.
    struct Case {
        const char* what;
        std::shared_ptr<scan::ProfileData> profile;
    };
    SetReference(IntersectTool::XAxisReference, 0);
    // A flat line at height 4 never reaches the X axis, and a null profile gives nothing to fit.
    // Both have to end in the same outputs.
    const Case cases[] = {
        {"flat line", IntersectProfile([](double) { return 4.0; })},
        {"no profile", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        job_.Frame(c.profile);
        for (const std::uint32_t output : {IntersectTool::X, IntersectTool::Z, IntersectTool::Angle}) {
            EXPECT_TRUE(std::isnan(OutputOf(*tool_, output).first)) << output;
            EXPECT_EQ(OutputOf(*tool_, output).second, 1) << output;
        }
        expectPointKept();
        testing::ExpectNoFeatures(*tool_);
        testing::ExpectFiniteDrawing(*testing::DrawTool(*tool_, false));
    }
}

// A frame whose anchor fails must freeze the results: the numbers stay and only their state turns
// to 1. This differs from a failed fit, which replaces X, Z and Angle with NaN.
TEST_F(IntersectToolTest, FailedAnchoringKeepsEveryValueAsInvalid) {
    SetReference(IntersectTool::XAxisReference, 0);
    PlaceRegions();
    job_.AnchorToSource(*tool_);
    job_.Frame(IntersectProfile([](double x) { return 0.5 * x - 1.0; }));
    ASSERT_EQ(OutputOf(*tool_, IntersectTool::X), std::make_pair(2.0, 0));
    // These are compared with EXPECT_EQ later, so every output needs a real number from the good
    // frame; NaN would not equal itself.
    std::vector<double> outputs;
    for (const auto& output : tool_->GetOutputParameters()) {
        outputs.push_back(OutputOf(*tool_, output.first).first);
    }
    const auto meeting = FeatureValueOf(*tool_, IntersectTool::IntersectPointIndex, 0).first;
    job_.FailAnchor();
    // This profile would meet the X axis at X 6, so an output still at 2 proves that the frame was
    // not evaluated.
    job_.Frame(IntersectProfile([](double x) { return 0.5 * x - 3.0; }));
    std::size_t i = 0;
    for (const auto& output : tool_->GetOutputParameters()) {
        // The index relies on both loops visiting the outputs in the same order, which holds
        // because no output is added or removed between them.
        EXPECT_EQ(OutputOf(*tool_, output.first), std::make_pair(outputs[i++], 1)) << output.first;
    }
    EXPECT_EQ(FeatureValueOf(*tool_, IntersectTool::IntersectPointIndex, 0), std::make_pair(meeting, 1));
    EXPECT_EQ(FeatureValueOf(*tool_, IntersectTool::LineFeatureIndex, 1).second, 1);
    testing::ExpectFiniteDrawing(*testing::DrawTool(*tool_, false));
}

TEST_F(IntersectToolTest, NearestPresentPointTakesThirdsAcrossAGap) {
    // Present points only at indexes 2 and 8 of ten.
    std::vector<double> xs;
    std::vector<double> zs;
    for (int i = 0; i < 10; ++i) {
        xs.push_back(i);
        // z is ten times the index, so one factor checks that x and z come from the same point.
        zs.push_back(i == 2 || i == 8 ? 10.0 * i : scan::InvalidValue);
    }
    const auto profile = testing::PointProfile(xs, zs);
    struct Case {
        int index;
        double x;
    };
    // The gap from 2 to 8 splits in thirds. Indexes 3 and 4 take point 2, and 6 and 7 take point
    // 8. Index 5, in the middle third, gets the mean of both ends: x = (2 + 8) / 2 = 5 and z = (20
    // + 80) / 2 = 50. Indexes outside the profile, such as -3 and 99, are accepted and lead to the
    // nearest end's point.
    const Case cases[] = {{-3, 2}, {0, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 5}, {6, 8}, {7, 8}, {10, 8}, {99, 8}};
    for (const Case& c : cases) {
        double x = 0.0;
        double z = 0.0;
        ASSERT_TRUE(IntersectTool::NearestPresentPoint(profile, c.index, x, z)) << c.index;
        EXPECT_EQ(x, c.x) << c.index;
        EXPECT_EQ(z, c.x * 10.0) << c.index;
    }
    // Only index 0 present: the scans down stop at index 1, only an index
    // at or before 0 scans up from it.
    const auto first = testing::PointProfile({0, 1, 2}, {1, scan::InvalidValue, scan::InvalidValue});
    for (const int index : {1, 2, 5}) {
        double x = -1.0;
        double z = -1.0;
        EXPECT_FALSE(IntersectTool::NearestPresentPoint(first, index, x, z)) << index;
    }
    {
        double x = -1.0;
        double z = -1.0;
        ASSERT_TRUE(IntersectTool::NearestPresentPoint(first, 0, x, z));
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(z, 1.0);
    }
    // Points 0 and 3 present, index 1: the point below is not seen, 3 is taken.
    {
        const auto ends = testing::PointProfile({0, 1, 2, 3}, {1, scan::InvalidValue, scan::InvalidValue, 4});
        double x = -1.0;
        double z = -1.0;
        ASSERT_TRUE(IntersectTool::NearestPresentPoint(ends, 1, x, z));
        EXPECT_EQ(x, 3.0);
        EXPECT_EQ(z, 4.0);
    }
    double x = 0.0;
    double z = 0.0;
    // NaN and InvalidValue both count as absent, so this profile has no point to offer.
    EXPECT_FALSE(IntersectTool::NearestPresentPoint(testing::PointProfile({0, 1}, {NAN, scan::InvalidValue}),
                                                    1, x, z));
    // An x without a number or a grid gives no index.
    int index = 0;
    auto grid = testing::UniformProfile(0.0, 1.0, 10, [](double) { return 0.0; });
    EXPECT_FALSE(IntersectTool::GridIndex(grid, std::nan(""), index));
    // 1e300 is finite but far beyond what an int can hold, so it is refused, whereas 1e6 below is
    // merely clamped.
    EXPECT_FALSE(IntersectTool::GridIndex(grid, 1e300, index));
    ASSERT_TRUE(IntersectTool::GridIndex(grid, 1e6, index));
    // The upper clamp is the point count, 10, one past the last index 9. NearestPresentPoint
    // accepts such an index, as the case {10, 8} above shows.
    EXPECT_EQ(index, 10);
    ASSERT_TRUE(IntersectTool::GridIndex(grid, -1e6, index));
    EXPECT_EQ(index, 0);
    // A step this small is treated as no grid at all, even though X 1 would be an ordinary
    // position.
    grid.resolution = 0.0001;
    EXPECT_FALSE(IntersectTool::GridIndex(grid, 1.0, index));
}

TEST_F(IntersectToolTest, RegionGroupsFollowTheReferenceTypeAndTheRegionNumber) {
    SetReference(IntersectTool::LineReferenceType, 0);
    // Key 1 asks for a second region. Draggers 6 and 7 belong to the reference line's two regions,
    // 4 and 5 to the measured line's.
    Choose(edge::ChildOf(Input(IntersectTool::kRefLineInput), 0), 1);
    EXPECT_TRUE(Input(IntersectTool::kRefLineInput)->IsActive());
    EXPECT_TRUE(tool_->IsRectDraggerExisted(6));
    EXPECT_TRUE(tool_->IsRectDraggerExisted(7));
    SetReference(IntersectTool::XAxisReference, 0);
    EXPECT_FALSE(Input(IntersectTool::kRefLineInput)->IsActive());
    // The group itself stays as an inactive input, but its region children are gone, so code that
    // reads them has to expect null.
    EXPECT_FALSE(edge::ChildOf(Input(IntersectTool::kRefLineInput), 1));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(6));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(7));

    Choose(edge::ChildOf(Input(IntersectTool::kLineInput), 0), 1);
    EXPECT_TRUE(edge::ChildOf(Input(IntersectTool::kLineInput), 2));
    EXPECT_TRUE(tool_->IsRectDraggerExisted(5));
    // Going back to one region removes the second group and its dragger 5, while the first keeps
    // dragger 4.
    Choose(edge::ChildOf(Input(IntersectTool::kLineInput), 0), 0);
    EXPECT_FALSE(edge::ChildOf(Input(IntersectTool::kLineInput), 2));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(5));
    EXPECT_TRUE(tool_->IsRectDraggerExisted(4));

    // A stored region group without its four values is refused.
    std::dynamic_pointer_cast<parameter::GroupParameter>(edge::ChildOf(Input(IntersectTool::kLineInput), 1))
        ->RemoveParameter(2);
    Json::Value stored;
    // Saving still succeeds with the incomplete group; it is loading into a new tool that returns
    // false.
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));
    EXPECT_FALSE(std::make_shared<IntersectTool>(kIntersectToolGuid, utility::UUID::GenerateUUID())
                     ->ConvertFromJsonValue(stored));
}

TEST_F(IntersectToolTest, DefaultDisplayShowsTheLinesTheMeetingAndItsLabel) {
    SetReference(IntersectTool::XAxisReference, 0);
    PlaceRegions();
    // With every feature off, what remains is the drawing that belongs to the outputs alone.
    for (auto& feature : tool_->GetOutputFeatures()) {
        feature.second->SetActive(false);
    }
    job_.Edited(*tool_);
    job_.Frame(IntersectProfile([](double x) { return 0.5 * x - 1.0; }));
    const auto batch = testing::DrawTool(*tool_, false);
    const auto& items = batch->GetPrimitives();
    // The order is fixed: measured line, axis, cross, marker, label. The casts below depend on
    // these positions.
    ASSERT_EQ(items.size(), 5U);
    const auto measured = std::dynamic_pointer_cast<primitive::LinePrimitive>(items[0]);
    const auto axis = std::dynamic_pointer_cast<primitive::LinePrimitive>(items[1]);
    const auto cross = std::dynamic_pointer_cast<primitive::LinePrimitive>(items[2]);
    const auto marker = std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(items[3]);
    const auto label = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(items[4]);
    ASSERT_TRUE(measured && axis && cross && marker && label);
    EXPECT_EQ(measured->color, kGeometryCyan);
    // At the left edge of the range, X -10, the line stands at 0.5 * -10 - 1 = -6. Being flatter
    // than slope 1 it runs from X edge to X edge, whatever its height there.
    EXPECT_NEAR(measured->start_point[1], -6.0, kIntersectTolerance);
    EXPECT_EQ(axis->start_point, (primitive::Point2d{-10.0, 0.0}));
    EXPECT_NEAR(cross->start_point[0], 2.0, kIntersectTolerance);
    EXPECT_EQ(cross->color, kResultYellow);
    EXPECT_NEAR(marker->position[0], 2.0, kIntersectTolerance);
    EXPECT_EQ(label->value_tag, "X:");
    // The label sits 0.1 to the right of the meeting at X 2.
    EXPECT_NEAR(label->text_center_position[0], 2.1, kIntersectTolerance);
    EXPECT_EQ(items[0]->GetTargetRunTimeGuid(), OutputValue(*tool_, IntersectTool::X).GetRunTimeGuid());
}

}  // namespace
}  // namespace Quorvane::tools
