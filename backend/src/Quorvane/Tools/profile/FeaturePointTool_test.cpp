/*
 * Tests the searches around a point on small hand-made profiles, and then the whole tool on
 * synthetic lines. The first group calls the static searches directly with profiles whose x equals
 * the index, so expected positions can be read off as indexes. The second group sets up a tool in
 * a job through its parameters, feeds it frames and reads outputs, features and drawing back.
 * Several of these tests send a good frame before a bad one, because the rules for what is kept
 * and what is cleared show only after a measured value exists. In the results, 0 stands for valid
 * and 1 for not valid.
 */
#include "Quorvane/Tools/profile/FeaturePointTool.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineToolsTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace Quorvane::tools {
namespace {

using testing::OutputOf;
using testing::RawValueOf;

constexpr const char* kFeaturePointGuid = "AC1DC22F-07AC-4DED-97BF-1D8DAA65D5A6";
constexpr double kMissing = scan::InvalidValue;

// A profile on X = index with the given heights.
scan::ProfileData IndexProfile(const std::vector<double>& zs) {
    std::vector<double> xs;
    for (std::size_t i = 0; i < zs.size(); ++i) {
        xs.push_back(static_cast<double>(i));
    }
    auto profile = testing::PointProfile(xs, zs);
    // Pitch and sampling are stated here because RefineAtStep adds half a pitch to x and
    // FindDarkestSpot computes x from the grid. At pitch 1 that half is 0.5.
    profile.uniform_sampling = true;
    profile.resolution = 1.0;
    return profile;
}

TEST(FeaturePointSearchTest, GapsAroundAPointAreTheClosedHolesOfItsWindow) {
    struct Case {
        const char* what;
        std::vector<double> zs;
        int index;
        std::vector<std::pair<int, int>> gaps;
    };
    // In the one-hole case, point 0 opens the hole, 1 and 2 are passed over, and 3 closes it.
    // Point 2 of the two-hole case closes the first hole and opens the second. A hole without a
    // present point on both sides yields nothing.
    const Case cases[] = {
        {"none", {1, 1, 1, 1}, 2, {}},
        {"one hole", {1, kMissing, kMissing, 1, 1}, 2, {{0, 3}}},
        {"two holes", {1, kMissing, 1, kMissing, 1}, 2, {{0, 2}, {2, 4}}},
        {"open at the start", {kMissing, kMissing, 1, 1}, 2, {}},
        {"open at the end", {1, 1, kMissing, kMissing}, 1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FeaturePointTool::FindGaps(IndexProfile(c.zs), c.index), c.gaps) << c.what;
    }
    // A hole opening more than 50 points before the index is not seen.
    std::vector<double> far(120, 1.0);
    // Around index 80 the window is 30 to 119, clipped by the 120 points. The hole at 5 lies
    // outside it, and the one at 100 gives its neighbours 99 and 101.
    far[5] = kMissing;
    far[100] = kMissing;
    EXPECT_EQ(FeaturePointTool::FindGaps(IndexProfile(far), 80),
              (std::vector<std::pair<int, int>>{{99, 101}}));
}

TEST(FeaturePointSearchTest, StepRefinementSnapsToTheEdgeOfTheStep) {
    // A 0.3 step down between points 10 and 11; a peak at 7 on the high side.
    std::vector<double> zs(30, 1.0);
    for (int i = 11; i < 30; ++i) {
        zs[static_cast<std::size_t>(i)] = 0.7;
    }
    // These extra bumps make steps of at most 0.2, so the 0.3 step at 10 stays the largest in the
    // window.
    zs[7] = 1.05;
    zs[13] = 0.6;
    // Beyond five points of the step: not looked at.
    zs[4] = 1.2;
    // The left scan reaches 5 to 9 and the right one 12 to 15. Index 4 with 1.2 and index 17 with
    // 0.5 would change the expected heights if a scan ran too far.
    zs[17] = 0.5;
    const auto profile = IndexProfile(zs);
    struct Case {
        const char* what;
        double angle;
        double threshold;
        double x, z;
    };
    // The expected x is 10 plus half a pitch. A positive angle takes the maximum on the left, 1.05
    // at point 7; a negative one takes the minimum on the right, 0.6 at point 13.
    const Case cases[] = {
        {"rising: top of the higher side", 30.0, 0.1, 10.5, 1.05},
        {"falling: foot of the lower side", -30.0, 0.1, 10.5, 0.6},
        {"step not above the threshold", 30.0, 0.35, 99.0, 99.0},
    };
    for (const Case& c : cases) {
        // 99 is found nowhere in the profile, so the last case can tell that the point was not
        // touched.
        FeaturePointTool::Placed point{99.0, 99.0};
        FeaturePointTool::RefineAtStep(profile, 12, c.angle, c.threshold, point);
        EXPECT_DOUBLE_EQ(point.x, c.x) << c.what;
        EXPECT_DOUBLE_EQ(point.z, c.z) << c.what;
    }
}

TEST(FeaturePointSearchTest, DarkestSpotNeverReportsTheMissingMark) {
    auto profile = IndexProfile(std::vector<double>(40, 2.0));
    profile.has_intensity = true;
    profile.intensity.assign(40, 200);
    // A dark run around 20 whose middle point is missing.
    for (int i = 18; i <= 22; ++i) {
        profile.intensity[static_cast<std::size_t>(i)] = 10;
    }
    // Index 20 still wins although its own point is missing: points 18, 19 and 21 average 10,
    // while the window of 19 also takes in a 200 and averages 73. The window of 21 reaches 10 as
    // well, but an equal mean does not replace the first.
    profile.profile_data_z32[20] = kMissing;
    // Both neighbours get the same height, so the result does not depend on which of them is taken
    // as nearest.
    profile.profile_data_z32[19] = 3.0;
    profile.profile_data_z32[21] = 3.0;
    FeaturePointTool::Placed point{0.0, 0.0};
    FeaturePointTool::FindDarkestSpot(profile, 20, point);
    EXPECT_DOUBLE_EQ(point.x, 20.0);
    EXPECT_DOUBLE_EQ(point.z, 3.0);
    // Intensity that does not cover every point leaves the point alone.
    profile.intensity.resize(10);
    FeaturePointTool::Placed untouched{1.0, 1.0};
    FeaturePointTool::FindDarkestSpot(profile, 20, untouched);
    EXPECT_EQ(untouched.x, 1.0);
    EXPECT_EQ(untouched.z, 1.0);
}

class FeaturePointToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<FeaturePointTool>(kFeaturePointGuid);
        testing::ActivateAllFeatures(*tool_);
        job_.Edited(*tool_);
    }
    // ASSERT_TRUE returns from the function when it fails, which is why this helper must return
    // void.
    void Choose(const std::shared_ptr<parameter::Parameter>& list, int key) {
        ASSERT_TRUE(
            std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(list)->ActiveListItemByKey(
                key));
        job_.Edited(*tool_);
        job_.Edited(*tool_);
    }
    // Writes the four numbers of a line's region straight into its parameters. The second and
    // fourth are the same in all tests, so a test varies x and width alone.
    void PlaceRegion(std::uint32_t input, double x, double width) {
        const auto group = edge::ChildOf(tool_->GetInputParameterByIndex(input), 1);
        const double values[4] = {x, -50.0, width, 100.0};
        for (std::uint32_t child = 0; child < 4; ++child) {
            RawValueOf(*edge::ChildOf(group, child)) = values[child];
        }
        job_.Edited(*tool_);
    }

    testing::LineToolsJob job_;
    std::shared_ptr<FeaturePointTool> tool_;
};

TEST_F(FeaturePointToolTest, LinesWithinFiveDegreesOfTheReferenceGiveNoPoint) {
    Choose(tool_->GetInputParameterByIndex(FeaturePointTool::kReferenceTypeInput),
           FeaturePointTool::XAxisReference);
    // Selects key 1 in the list under the Angle output. The 176 and 150 degree cases need the
    // angle to be given from 0 to 180 and not as a negative number.
    Choose(edge::ChildOf(tool_->GetOutputParameters().at(FeaturePointTool::Angle),
                         ParameterUtility::GetUpExtParameterIndex()),
           1);
    // Starts at -10 with a width of 40, which covers the whole profile of 401 points at pitch 0.1.
    PlaceRegion(FeaturePointTool::kLineInput, -10.0, 40.0);
    struct Case {
        const char* what;
        double degrees;
        bool found;
    };
    // Only |angle| > 5 counts: in the 0-180 range a line 4 degrees below
    // the axis reads 176 and is taken.
    const Case cases[] = {{"30 degrees", 30.0, true},
                          {"4 degrees", 4.0, false},
                          {"176 degrees", 176.0, true},
                          {"150 degrees", 150.0, true},
                          {"5 degrees", 5.0, false}};
    // Holds the last point that was found. The first case must be one that finds a point, since a
    // comparison with this NaN would fail.
    double pointX = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : cases) {
        // Each line passes through (5, 0), so X is expected at 5 whatever the slope. For 176
        // degrees the slope is about -0.07, the mirror image of the 4 degree line that is turned
        // down.
        const double k = std::tan(c.degrees * M_PI / 180.0);
        job_.Frame(std::make_shared<scan::ProfileData>(
            testing::UniformProfile(-10.0, 0.1, 401, [k](double x) { return k * (x - 5.0); })));
        if (c.found) {
            EXPECT_EQ(OutputOf(*tool_, FeaturePointTool::X).second, 0) << c.what;
            EXPECT_NEAR(OutputOf(*tool_, FeaturePointTool::X).first, 5.0, 1e-6) << c.what;
            EXPECT_NEAR(OutputOf(*tool_, FeaturePointTool::Angle).first, c.degrees, 1e-6) << c.what;
            EXPECT_EQ(OutputOf(*tool_, FeaturePointTool::PointX).second, 0) << c.what;
            pointX = OutputOf(*tool_, FeaturePointTool::PointX).first;
        } else {
            // The 4 degree case must still show the point of the 30 degree case, and the 5 degree
            // case that of the 150 degree case.
            EXPECT_EQ(OutputOf(*tool_, FeaturePointTool::PointX).first, pointX) << c.what;
            for (const std::uint32_t output :
                 {FeaturePointTool::X, FeaturePointTool::Z, FeaturePointTool::Angle}) {
                EXPECT_TRUE(std::isnan(OutputOf(*tool_, output).first)) << c.what << output;
            }
            // Point X and Point Z keep their numbers; no output is valid.
            for (const auto& output : tool_->GetOutputParameters()) {
                EXPECT_EQ(OutputOf(*tool_, output.first).second, 1) << c.what << output.first;
            }
            // The lines met: the features go out from the empty record, the
            // X axis as base line still with its slope.
            for (const auto& [feature, value] : {std::pair{FeaturePointTool::IntersectPointIndex, 0U},
                                                 {FeaturePointTool::IntersectPointIndex, 1U},
                                                 {FeaturePointTool::LineFeatureIndex, 1U},
                                                 {FeaturePointTool::LineFeatureIndex, 2U},
                                                 {FeaturePointTool::BaseLineIndex, 1U},
                                                 {FeaturePointTool::BaseLineIndex, 2U}}) {
                const auto [number, valid] = testing::FeatureValueOf(*tool_, feature, value);
                EXPECT_TRUE(std::isnan(number)) << c.what << feature << value;
                EXPECT_EQ(valid, 1) << c.what << feature << value;
            }
            // The two lines differ here: the measured line loses its slope with the empty record,
            // while the axis does not depend on the fit.
            EXPECT_FALSE(testing::HasSlopeOf(*tool_, FeaturePointTool::LineFeatureIndex)) << c.what;
            EXPECT_TRUE(testing::HasSlopeOf(*tool_, FeaturePointTool::BaseLineIndex)) << c.what;
        }
    }
}

// Before its first run a new tool offers no value, not a measured 0.
TEST_F(FeaturePointToolTest, NewToolOutputsHoldNoValue) {
    // Goes through all outputs by number, so a newly added one is covered as soon as OutputCount
    // includes it.
    for (std::uint32_t output = FeaturePointTool::X; output < FeaturePointTool::OutputCount; ++output) {
        EXPECT_TRUE(std::isnan(OutputOf(*tool_, output).first)) << output;
        EXPECT_EQ(OutputOf(*tool_, output).second, 1) << output;
    }
}

// With the fit failing (no profile, or a line too flat to fit) every
// feature goes without a value, both lines without a slope.
TEST_F(FeaturePointToolTest, NoProfileLeavesNoValue) {
    Choose(tool_->GetInputParameterByIndex(FeaturePointTool::kReferenceTypeInput),
           FeaturePointTool::XAxisReference);
    PlaceRegion(FeaturePointTool::kLineInput, -10.0, 40.0);
    job_.Frame(std::make_shared<scan::ProfileData>(
        testing::UniformProfile(-10.0, 0.1, 401, [](double x) { return 0.5 * x - 1.0; })));
    // The good frame must really have produced values; otherwise the checks after the empty frame
    // would also pass on a tool that had never measured.
    ASSERT_EQ(OutputOf(*tool_, FeaturePointTool::X).second, 0);
    const double pointX = OutputOf(*tool_, FeaturePointTool::PointX).first;
    job_.Frame(nullptr);
    for (const std::uint32_t output : {FeaturePointTool::X, FeaturePointTool::Z, FeaturePointTool::Angle}) {
        EXPECT_TRUE(std::isnan(OutputOf(*tool_, output).first)) << output;
        EXPECT_EQ(OutputOf(*tool_, output).second, 1) << output;
    }
    // The pair shows both halves of the rule: the number of the last good frame stays, and its
    // validity changes from 0 to 1.
    EXPECT_EQ(OutputOf(*tool_, FeaturePointTool::PointX), std::make_pair(pointX, 1));
    testing::ExpectNoFeatures(*tool_);
}

// Reference X axis, line z = 0.5 x - 1 over the region: X 2, Z 0, angle
// atan(0.5) = 26.565 degrees; the base line is z = 0 with its slope.
TEST_F(FeaturePointToolTest, HalfSlopeMeetsTheXAxisAtTwo) {
    Choose(tool_->GetInputParameterByIndex(FeaturePointTool::kReferenceTypeInput),
           FeaturePointTool::XAxisReference);
    PlaceRegion(FeaturePointTool::kLineInput, -10.0, 40.0);
    // The line is zero where 0.5 x = 1, hence X = 2 and Z = 0.
    job_.Frame(std::make_shared<scan::ProfileData>(
        testing::UniformProfile(-10.0, 0.1, 401, [](double x) { return 0.5 * x - 1.0; })));
    EXPECT_NEAR(OutputOf(*tool_, FeaturePointTool::X).first, 2.0, 1e-9);
    EXPECT_NEAR(OutputOf(*tool_, FeaturePointTool::Z).first, 0.0, 1e-9);
    EXPECT_NEAR(OutputOf(*tool_, FeaturePointTool::Angle).first, 26.56505117707799, 1e-9);
    EXPECT_TRUE(testing::HasSlopeOf(*tool_, FeaturePointTool::BaseLineIndex));
    // The comparison is exact, unlike those above, because the X axis is given and not fitted from
    // points.
    EXPECT_EQ(testing::FeatureValueOf(*tool_, FeaturePointTool::BaseLineIndex, 1), std::make_pair(0.0, 0));
    EXPECT_EQ(testing::FeatureValueOf(*tool_, FeaturePointTool::BaseLineIndex, 2), std::make_pair(0.0, 0));
}

TEST_F(FeaturePointToolTest, CornerOfATentBetweenTwoFittedFlanks) {
    // The two regions span x from -5 to 3 and from 7 to 15. They leave out the tip at 5, so
    // neither fit takes in points of the other flank. The flanks z = x and z = 10 - x then meet at
    // (5, 5).
    PlaceRegion(FeaturePointTool::kLineInput, -5.0, 8.0);
    PlaceRegion(FeaturePointTool::kRefLineInput, 7.0, 8.0);
    job_.Frame(std::make_shared<scan::ProfileData>(
        testing::UniformProfile(-10.0, 0.1, 401, [](double x) { return x < 5.0 ? x : 10.0 - x; })));
    EXPECT_NEAR(OutputOf(*tool_, FeaturePointTool::X).first, 5.0, 1e-6);
    EXPECT_NEAR(OutputOf(*tool_, FeaturePointTool::Z).first, 5.0, 1e-6);
    EXPECT_EQ(OutputOf(*tool_, FeaturePointTool::PointX).second, 0);
    // The intersection is checked to 1e-6, but the feature point is a place found on the profile
    // itself. It gets 0.25 of room, which is two and a half pitches.
    EXPECT_NEAR(OutputOf(*tool_, FeaturePointTool::PointX).first, 5.0, 0.25);
    EXPECT_NEAR(OutputOf(*tool_, FeaturePointTool::PointZ).first, 5.0, 0.25);
    EXPECT_TRUE(testing::HasSlopeOf(*tool_, FeaturePointTool::BaseLineIndex));
    // With a reference line in place of an axis, the base line carries the fitted slope of the
    // right flank, -1.
    EXPECT_NEAR(testing::FeatureValueOf(*tool_, FeaturePointTool::BaseLineIndex, 1).first, -1.0, 1e-6);
    // The normal display starts with the white feature-point marker.
    const auto batch = testing::DrawTool(*tool_, false);
    const auto first =
        std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(batch->GetPrimitives().front());
    // The cast gives null if the first primitive is of another type. Stopping here keeps the next
    // line from reading through it.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->outline_color, kFeatureWhite);
    testing::ExpectFiniteDrawing(*batch);
}

}  // namespace
}  // namespace Quorvane::tools
