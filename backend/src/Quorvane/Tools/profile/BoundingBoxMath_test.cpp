/*
 * Checks BoundingBoxMath against boxes, angles and radii that are known in advance or recomputed
 * by a plain loop. Small builders turn a formula or a list of points into a profile, BoxListOf
 * wraps it as the list the functions take, and the asserts compare the record that comes back.
 * Grid profiles exercise the axis-aligned search and free point profiles the rotated box and the
 * circle radii. The tests share nothing but constants and builders, so they can run in any order.
 * In the grid profiles a height of 1e9 stands for a column without a measurement.
 */
#include "Quorvane/Tools/profile/BoundingBoxMath.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

using testing::PointProfile;
using testing::UniformProfile;

constexpr double kBoxPi = 3.14159265358979323846;
using BoxList = BoundingBoxMath::ProfileList;
// The flag is false, so the zero bounds beside it do not limit the search: the tests still expect
// points at x = 6 to be found with it.
const BoundingBoxMath::Region kNoBoxRegion{false, {0.0, 0.0, 0.0, 0.0}};

// Stores a copy of the profile, so a test may go on changing or reusing its own object without
// touching a list built earlier.
BoxList BoxListOf(const scan::ProfileData& profile) {
    return {std::make_shared<scan::ProfileData>(profile)};
}

// The outline of a width x height rectangle around (cx, cz), turned by
// degrees, as a profile that is not on a grid.
scan::ProfileData TurnedRectangle(double cx, double cz, double width, double height, double degrees) {
    std::vector<double> xs;
    std::vector<double> zs;
    const double c = std::cos(degrees * kBoxPi / 180.0);
    const double s = std::sin(degrees * kBoxPi / 180.0);
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        // The four edges run once around the outline, and t reaches both 0 and 1. Each corner is
        // therefore present exactly, and twice, so the fitted rectangle can have the full nominal
        // size rather than one sampling step less.
        const double edge[4][2] = {{-width / 2 + t * width, -height / 2},
                                   {width / 2, -height / 2 + t * height},
                                   {width / 2 - t * width, height / 2},
                                   {-width / 2, height / 2 - t * height}};
        for (const auto& p : edge) {
            // Rotates the offset about the rectangle's own centre first and shifts it afterwards;
            // the other order would swing the centre around the origin.
            xs.push_back(cx + c * p[0] - s * p[1]);
            zs.push_back(cz + s * p[0] + c * p[1]);
        }
    }
    auto profile = PointProfile(xs, zs);
    profile.resolution = 0.1;
    return profile;
}

TEST(BoundingBoxMathTest, UprightRectangleBoxIsTwentyWideAlongX) {
    BoundingBoxMath::GetBoundingBox box;
    // The rectangle is taller than wide on purpose. A rotated rectangle can be described with its
    // sides swapped and its angle a quarter turn off, and a square would hide such a swap.
    ASSERT_TRUE(BoundingBoxMath::FindNonuniformBoundingBoxResult(BoxListOf(TurnedRectangle(5.0, 2.0, 20.0, 30.0, 0.0)),
                                                                 kNoBoxRegion, box));
    EXPECT_NEAR(box.width, 20.0, 1e-3);
    EXPECT_NEAR(box.height, 30.0, 1e-3);
    EXPECT_NEAR(box.center_x, 5.0, 1e-3);
    // The corners follow from centre and half sizes: left 5 - 10 = -5, top 2 + 15 = 17, right 5 +
    // 10 = 15, bottom 2 - 15 = -13.
    EXPECT_NEAR(box.left_top_x, -5.0, 1e-3);
    EXPECT_NEAR(box.left_top_z, 17.0, 1e-3);
    EXPECT_NEAR(box.right_bottom_x, 15.0, 1e-3);
    EXPECT_NEAR(box.right_bottom_z, -13.0, 1e-3);
}

TEST(BoundingBoxMathTest, AxisBoxCountsEachColumnWithItsSpacing) {
    // Valid heights run from 1.0 at x = 2 to 3.0 at x = 6; the columns outside that span are
    // invalid and must not widen the box.
    auto profile = UniformProfile(0.0, 0.1, 101, [](double x) { return x >= 2.0 && x <= 6.0 ? 0.5 * x : 1e9; });
    BoundingBoxMath::GetBoundingBox box;
    ASSERT_TRUE(BoundingBoxMath::FindBoundingBoxResult(BoxListOf(profile), kNoBoxRegion, box));
    // Each column counts with its full pitch, half of it on either side: 4.0 between the outer
    // columns plus 0.1 gives 4.1, and the left edge lies at 2.0 - 0.05 = 1.95. Height gets 0.001
    // in the same way, 0.0005 above and below.
    EXPECT_NEAR(box.width, 6.0 - 2.0 + 0.1, 1e-9);
    EXPECT_NEAR(box.height, 3.0 + 0.001 - 1.0, 1e-9);
    EXPECT_NEAR(box.center_x, 4.0, 1e-9);
    EXPECT_NEAR(box.center_z, 2.0, 1e-9);
    EXPECT_NEAR(box.left_top_x, 1.95, 1e-9);
    EXPECT_NEAR(box.left_top_z, 3.0005, 1e-9);
    EXPECT_NEAR(box.right_bottom_z, 0.9995, 1e-9);

    // One valid point: a box one column wide and 0.001 high around it.
    auto single = UniformProfile(0.0, 0.1, 101, [](double) { return 1e9; });
    // Column 30 at a pitch of 0.1 is x = 3.0, which the centre must reproduce.
    single.profile_data_z32[30] = 4.0;
    BoundingBoxMath::GetBoundingBox one;
    ASSERT_TRUE(BoundingBoxMath::FindBoundingBoxResult(BoxListOf(single), kNoBoxRegion, one));
    EXPECT_NEAR(one.width, 0.1, 1e-12);
    EXPECT_NEAR(one.height, 0.001, 1e-12);
    EXPECT_NEAR(one.center_x, 3.0, 1e-12);
    BoundingBoxMath::GetBoundingBox rotated;
    // One point is enough for the axis-aligned box but spans no rotated rectangle, so this search
    // reports failure.
    EXPECT_FALSE(BoundingBoxMath::FindNonuniformBoundingBoxResult(BoxListOf(single), kNoBoxRegion, rotated));

    // Regions: cut at either end of the profile, or holding nothing.
    BoundingBoxMath::GetBoundingBox cut;
    // The region covers x from -5 to 4 and starts before the first column, so its range has to be
    // clamped to the profile. The columns from 2.0 to 4.0 remain, 2.1 wide with the pitch.
    ASSERT_TRUE(BoundingBoxMath::FindBoundingBoxResult(BoxListOf(profile), {true, {-5.0, 0.0, 9.0, 10.0}}, cut));
    EXPECT_NEAR(cut.width, 4.0 - 2.0 + 0.1, 1e-9);
    BoundingBoxMath::GetBoundingBox empty;
    empty.width = 7.0;
    // Between x = 3 and 5 the heights are 1.5 to 2.5, all below the region's floor of 5. The
    // preset width of 7 shows that a failed search leaves the record untouched.
    EXPECT_FALSE(BoundingBoxMath::FindBoundingBoxResult(BoxListOf(profile), {true, {3.0, 5.0, 2.0, 2.0}}, empty));
    EXPECT_EQ(empty.width, 7.0);
}

TEST(BoundingBoxMathTest, RightmostTieGoesToTheEarlierProfile) {
    const auto first = UniformProfile(0.0, 0.1, 11, [](double) { return 1.0; });
    const auto second = UniformProfile(0.0, 0.1, 11, [](double) { return 2.0; });
    BoundingBoxMath::Point point{};
    int count = 0;
    BoundingBoxMath::GetMaxXAll({std::make_shared<scan::ProfileData>(first), std::make_shared<scan::ProfileData>(second)},
                                kNoBoxRegion, point, count);
    // Both profiles end at x = 1.0, so two points share the maximum. The count includes both,
    // while the height comes from the first profile in the list.
    EXPECT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(point[1], 1.0);
}

TEST(BoundingBoxMathTest, ArcAnglesAroundTheCentre) {
    BoundingBoxMath::GetBoundingBox origin;
    // Covers the quadrants, the half axes and the centre itself, where no direction exists and the
    // result is fixed at 270.
    const double table[][3] = {{1, 1, 45},   {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315}, {-1, 0, 180},
                               {1, 0, 0},    {0, 2, 90},   {0, -2, 270},  {0, 0, 270}};
    for (const auto& row : table) {
        // Starts outside [0, 360), so an output that was not written cannot pass for a result.
        double angle = -1.0;
        BoundingBoxMath::ComputeArc(row[0], row[1], angle, origin);
        EXPECT_NEAR(angle, row[2], 1e-9) << row[0] << "," << row[1];
    }
}

// count points on a circle of the radius around (cx, cz), from 0 degrees.
scan::ProfileData Ring(double cx, double cz, double radius, int count) {
    std::vector<double> xs;
    std::vector<double> zs;
    for (int i = 0; i < count; ++i) {
        // Dividing by count leaves out the full turn, which would repeat the first point. With a
        // count divisible by four, points fall on both axes, and the centre of the extremes is
        // then the centre of the circle.
        const double t = 2.0 * kBoxPi * i / count;
        xs.push_back(cx + radius * std::cos(t));
        zs.push_back(cz + radius * std::sin(t));
    }
    return PointProfile(xs, zs);
}

TEST(BoundingBoxMathTest, CircleRadiiAcrossZeroDegrees) {
    const BoxList ring = BoxListOf(Ring(3.0, 2.0, 10.0, 720));
    BoundingBoxMath::CircleRadiiInput input;
    // The end lies far past one turn, so the limit of start + 360 stops the list: 350, 355 and so
    // on up to 705, which makes 72 angles.
    input.angle_start = 350.0;
    input.angle_step = 5.0;
    input.angle_end = 720.0;
    for (std::uint32_t average : {0u, 1u}) {
        input.average = average;
        BoundingBoxMath::CircleRadiiResult result;
        ASSERT_TRUE(BoundingBoxMath::ComputeCircleRadii(ring, input, result));
        EXPECT_NEAR(result.center_x, 3.0, 1e-9);
        EXPECT_NEAR(result.center_z, 2.0, 1e-9);
        ASSERT_EQ(result.angles.size(), 72u);
        for (std::size_t k = 0; k < result.angles.size(); ++k) {
            // The tight tolerance also tells two kinds of averaging apart. The mean of the radii
            // in a window is 10, whereas the radius of their mean position would be about 9.999.
            EXPECT_NEAR(result.radii[k], 10.0, 1e-6) << result.angles[k];
            EXPECT_NEAR(result.diameters[k], 20.0, 1e-6) << result.angles[k];
            EXPECT_NEAR(result.smoothed_radii[k], 10.0, 1e-6);
        }
    }
    // Start 0, step 90, end 360: four angles.
    input = {};
    input.angle_step = 90.0;
    BoundingBoxMath::CircleRadiiResult four;
    ASSERT_TRUE(BoundingBoxMath::ComputeCircleRadii(ring, input, four));
    // 360 is not past the end but is no longer below start + 360, so the direction of 0 is not
    // measured twice.
    EXPECT_EQ(four.angles, (std::vector<double>{0.0, 90.0, 180.0, 270.0}));
    // The accepted range is [1, 180): one value below it, the excluded upper bound itself, and
    // NaN, which compares false with any bound.
    for (double step : {0.5, 180.0, std::numeric_limits<double>::quiet_NaN()}) {
        input.angle_step = step;
        BoundingBoxMath::CircleRadiiResult refused;
        EXPECT_FALSE(BoundingBoxMath::ComputeCircleRadii(ring, input, refused)) << step;
    }
}

TEST(BoundingBoxMathTest, NearestPointPerAngleMatchesAFullComparison) {
    testing::Jitter jitter(11);
    std::vector<double> xs;
    std::vector<double> zs;
    for (int i = 0; i < 500; ++i) {
        const double t = jitter.Next(kBoxPi);
        // The two coordinates get separate jitter, so a point is not exactly at angle t. The
        // comparison below therefore asks ComputeArc for the real angle.
        xs.push_back(2.0 + (7.0 + jitter.Next(0.5)) * std::cos(t));
        zs.push_back(-1.0 + (7.0 + jitter.Next(0.5)) * std::sin(t));
    }
    const BoxList ring = BoxListOf(PointProfile(xs, zs));
    for (int round = 0; round < 40; ++round) {
        BoundingBoxMath::CircleRadiiInput input;
        input.angle_start = jitter.Next(400.0);
        // The absolute value keeps the step at 1 or more, since a smaller one is refused.
        input.angle_step = 1.0 + std::fabs(jitter.Next(40.0));
        input.angle_end = input.angle_start + 720.0;
        input.angle_tolerance = 0.05 + std::fabs(jitter.Next(30.0));
        BoundingBoxMath::CircleRadiiResult result;
        ASSERT_TRUE(BoundingBoxMath::ComputeCircleRadii(ring, input, result));
        BoundingBoxMath::GetBoundingBox centre;
        centre.center_x = result.center_x;
        centre.center_z = result.center_z;
        for (std::size_t k = 0; k < result.angles.size(); ++k) {
            double best = 1e9;
            double radius = 0.0;
            // Runs from the last point to the first and replaces only on a strictly smaller
            // distance, so of two equally near points the one with the higher index wins. The
            // calculation must settle ties the same way.
            for (std::size_t i = xs.size(); i-- > 0;) {
                double theta = 0.0;
                BoundingBoxMath::ComputeArc(xs[i], zs[i], theta, centre);
                // Distance around the circle: for a point at 10 and an angle of 725 the difference
                // 715 leaves 355 after fmod, and the shorter way round is 5.
                double distance = std::fmod(std::fabs(theta - result.angles[k]), 360.0);
                distance = std::min(distance, 360.0 - distance);
                if (distance <= input.angle_tolerance && distance < best) {
                    best = distance;
                    radius = std::hypot(xs[i] - centre.center_x, zs[i] - centre.center_z);
                }
            }
            // Compared exactly, because both sides should pick the same point; the radius stays 0
            // where none lies within the tolerance.
            EXPECT_EQ(result.radii[k], radius) << "round " << round << ", angle " << result.angles[k];
        }
    }
}

TEST(BoundingBoxMathTest, AnglesNearZeroCatchPointsOnBothSides) {
    // Points at 359.5 and 0.2 degrees around (0, 0).
    const double r = 5.0;
    auto at = [r](double degrees) {
        return std::array<double, 2>{r * std::cos(degrees * kBoxPi / 180.0), r * std::sin(degrees * kBoxPi / 180.0)};
    };
    const auto justAbove = PointProfile({at(0.2)[0]}, {at(0.2)[1]});
    BoundingBoxMath::CircleRadiiInput input;
    // The centre must be given here: the extremes of a single point have that point as their
    // centre, and its radius would be 0.
    input.center_mode = 1;
    input.angle_tolerance = 1.0;
    // The point at 0.2 degrees is 0.7, 0.2, 0.2 and 0 degrees away from these angles, always
    // inside the tolerance of 1. Equal start and end give a single angle.
    for (double angle : {359.5, 0.0, 360.0, 720.2}) {
        input.angle_start = angle;
        input.angle_end = angle;
        BoundingBoxMath::CircleRadiiResult result;
        ASSERT_TRUE(BoundingBoxMath::ComputeCircleRadii(BoxListOf(justAbove), input, result));
        ASSERT_EQ(result.angles.size(), 1u);
        EXPECT_NEAR(result.radii[0], r, 1e-9) << angle;
    }
    // The nearest in angle wins across 0: from 0, the point at 0.2.
    const auto both = PointProfile({at(359.5)[0], at(0.2)[0]}, {at(359.5)[1], at(0.2)[1]});
    input.angle_start = input.angle_end = 0.0;
    BoundingBoxMath::CircleRadiiResult nearest;
    ASSERT_TRUE(BoundingBoxMath::ComputeCircleRadii(BoxListOf(both), input, nearest));
    // Both points are within the tolerance, 0.5 and 0.2 degrees away. Their radii are equal, so
    // only the height shows which one was taken.
    EXPECT_NEAR(nearest.points[0][1], at(0.2)[1], 1e-12);
    input.center_x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(BoundingBoxMath::ComputeCircleRadii(BoxListOf(both), input, nearest));
}

TEST(BoundingBoxMathTest, SmoothingAveragesThePositiveRadiiAroundTheCircle) {
    const double s = std::sqrt(3.0);
    // The points lie at 0 degrees with radius 4 and at 240 degrees with radius 6, leaving 120
    // without one.
    const auto points = PointProfile({4.0, -3.0}, {0.0, -3.0 * s});
    BoundingBoxMath::CircleRadiiInput input;
    input.center_mode = 1;
    input.angle_step = 120.0;
    input.smooth_half_width = 1;
    BoundingBoxMath::CircleRadiiResult result;
    ASSERT_TRUE(BoundingBoxMath::ComputeCircleRadii(BoxListOf(points), input, result));
    ASSERT_EQ(result.radii.size(), 3u);
    EXPECT_NEAR(result.radii[0], 4.0, 1e-9);
    EXPECT_EQ(result.radii[1], 0.0);
    EXPECT_NEAR(result.radii[2], 6.0, 1e-9);
    // The window wraps around the circle and skips the empty angle: (4 + 6) / 2 = 5. The empty
    // angle itself stays 0 instead of being filled from its neighbours.
    EXPECT_NEAR(result.smoothed_radii[0], 5.0, 1e-9);
    EXPECT_EQ(result.smoothed_radii[1], 0.0);
    EXPECT_NEAR(result.smoothed_radii[2], 5.0, 1e-9);
    input.smooth_half_width = 50;  // wider than the circle: each angle once
    ASSERT_TRUE(BoundingBoxMath::ComputeCircleRadii(BoxListOf(points), input, result));
    // If wrapped positions were counted repeatedly, 101 slots over three angles would weight them
    // 33 to 34 and give about 5.015.
    EXPECT_NEAR(result.smoothed_radii[0], 5.0, 1e-9);
}

TEST(BoundingBoxMathTest, UnusableProfilesFindNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto nanProfile = UniformProfile(0.0, 0.1, 20, [nan](double) { return nan; });
    auto invalid = UniformProfile(0.0, 0.1, 20, [](double) { return 1e9; });
    auto shortZ = UniformProfile(0.0, 0.1, 20, [](double) { return 1.0; });
    shortZ.profile_data_z32.clear();
    auto noPitch = UniformProfile(0.0, 0.0, 20, [](double) { return 1.0; });
    // No data at all, NaN heights, invalid heights, and columns without heights: each search has
    // to report failure.
    for (const auto& profile : {scan::ProfileData(), nanProfile, invalid, shortZ}) {
        BoundingBoxMath::GetBoundingBox box;
        EXPECT_FALSE(BoundingBoxMath::FindBoundingBoxResult(BoxListOf(profile), kNoBoxRegion, box));
        EXPECT_FALSE(BoundingBoxMath::FindNonuniformBoundingBoxResult(BoxListOf(profile), kNoBoxRegion, box));
        EXPECT_FALSE(BoundingBoxMath::FindBoundingBoxResultCircleRadii(BoxListOf(profile), kNoBoxRegion, box));
        BoundingBoxMath::CircleRadiiResult radii;
        EXPECT_FALSE(BoundingBoxMath::ComputeCircleRadii(BoxListOf(profile), {}, radii));
    }
    BoundingBoxMath::GetBoundingBox box;
    EXPECT_FALSE(BoundingBoxMath::FindBoundingBoxResult({}, kNoBoxRegion, box));
    EXPECT_FALSE(BoundingBoxMath::FindBoundingBoxResult({nullptr}, kNoBoxRegion, box));
    // A region on a profile without a usable grid takes no column.
    EXPECT_FALSE(BoundingBoxMath::FindBoundingBoxResult(BoxListOf(noPitch), {true, {0.0, 0.0, 1.0, 2.0}}, box));
}

}  // namespace
}  // namespace Quorvane::tools
