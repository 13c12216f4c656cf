/*
 * Feeds synthetic points to the polygon area computation and checks the area, the vertex counts,
 * the edge lists and the inputs that enclose nothing. Arc builds one profile of evenly spaced
 * points, Spacing an input that differs from the defaults only in its ray spacing, and most tests
 * combine the two. One test calls SortIndex directly, because only there can the polar angles be
 * given exactly instead of being derived from coordinates. Wherever list sizes are checked the
 * Result is a fresh one, since the operations append to it.
 */
#include "Quorvane/Tools/profile/ClosedAreaMath.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr double kClosedPi = 3.14159265358979323846;

// count points on a circle around (cx, cz), from the first angle over the
// span, in degrees.
BoundingBoxMath::ProfileList Arc(double cx, double cz, double radius, double fromDegrees, double spanDegrees,
                                 int count) {
    std::vector<double> xs;
    std::vector<double> zs;
    for (int i = 0; i < count; ++i) {
        // Dividing by count leaves the end of the span out, so a full turn holds no duplicate
        // point: 4 points from 45 over 360 degrees lie at 45, 135, 225 and 315.
        const double t = (fromDegrees + spanDegrees * i / count) * kClosedPi / 180.0;
        xs.push_back(cx + radius * std::cos(t));
        zs.push_back(cz + radius * std::sin(t));
    }
    return {std::make_shared<scan::ProfileData>(testing::PointProfile(xs, zs))};
}

ClosedAreaMath::ClosedAreaInput Spacing(double degrees) {
    ClosedAreaMath::ClosedAreaInput input;
    input.sample_spacing = degrees;
    return input;
}

TEST(ClosedAreaMathTest, RegularRingGivesItsPolygonArea) {
    ClosedAreaMath::Result result;
    ASSERT_TRUE(
        ClosedAreaMath::ClosedAreaResult(Arc(3.0, -2.0, 10.0, 0.0, 360.0, 720), Spacing(1.0), result));
    EXPECT_EQ(result.vertex_x.size(), 361u);  // one per ray and the closing vertex at 0 / 360
    EXPECT_NEAR(result.center_x, 3.0, 1e-9);
    // A 360-sided polygon inscribed in the circle has 0.5 * 360 * 100 * sin(1 degree), about
    // 314.14, against 314.16 for the circle, so the tolerance of 0.1 covers the difference.
    EXPECT_NEAR(result.area, kClosedPi * 100.0, 0.1);

    // Without rays the points are the vertices; with a wide spacing, rays every 120 degrees.
    ClosedAreaMath::Result square;
    // Radius sqrt(2) from 45 degrees puts the points on (+-1, +-1), a square of side 2 with area
    // 4.
    ASSERT_TRUE(ClosedAreaMath::ClosedAreaResult(Arc(0.0, 0.0, std::sqrt(2.0), 45.0, 360.0, 4), Spacing(0.0),
                                                 square));
    EXPECT_EQ(square.vertex_x.size(), 4u);
    EXPECT_NEAR(square.area, 4.0, 1e-9);
    // A spacing that is no number is not 0 or less: rays every 120 degrees too.
    for (double spacing : {144.0, 180.0, 360.0, std::numeric_limits<double>::quiet_NaN()}) {
        ClosedAreaMath::Result wide;
        ClosedAreaMath::ClosedAreaResult(Arc(0.0, 0.0, 10.0, 0.0, 360.0, 720), Spacing(spacing), wide);
        EXPECT_EQ(wide.vertex_x.size(), 4u) << spacing;  // rays 0, 120, 240 and the closing vertex
    }
}

TEST(ClosedAreaMathTest, TwoVerticesTakeTheCentreAsThird) {
    auto input = Spacing(0.0);
    // The given centre stays at its default (0, 0), and the triangle with (2, 0) and (0, 2) has
    // area 2. The centre of the extremes would be (1, 1), on the line between the two points, and
    // the triangle would collapse.
    input.center_mode = 1;
    const auto points = std::vector<std::shared_ptr<scan::ProfileData>>{
        std::make_shared<scan::ProfileData>(testing::PointProfile({2.0, 0.0}, {0.0, 2.0}))};
    ClosedAreaMath::Result result;
    ASSERT_TRUE(ClosedAreaMath::ClosedAreaResult(points, input, result));
    EXPECT_EQ(result.vertex_x.size(), 3u);
    EXPECT_NEAR(result.area, 2.0, 1e-12);
}

TEST(ClosedAreaMathTest, GapLimitRejectsAnOpenContourButKeepsItsShortEdges) {
    // Three quarters of a ring: the polygon closes straight across the opening.
    const auto arc = Arc(0.0, 0.0, 10.0, 0.0, 270.0, 540);
    auto input = Spacing(5.0);
    input.center_mode = 1;
    // At radius 10, vertices 5 degrees apart are about 0.87 from each other and pass; the chord
    // across the opening is about 14.1 and fails.
    input.max_gap = {true, 2.0};
    ClosedAreaMath::Result open;
    EXPECT_FALSE(ClosedAreaMath::ClosedAreaResult(arc, input, open));
    ASSERT_GT(open.vertex_x.size(), 50u);
    EXPECT_EQ(open.edge_later_index.size(), open.edge_earlier_index.size());
    // A closed contour has as many edges as vertices, and just the one across the opening is
    // dropped.
    EXPECT_EQ(open.edge_later_index.size(), open.vertex_x.size() - 1);

    input.max_gap = {true, -1.0};  // a negative limit turns the test off
    ClosedAreaMath::Result unchecked;
    EXPECT_TRUE(ClosedAreaMath::ClosedAreaResult(arc, input, unchecked));
    EXPECT_TRUE(unchecked.edge_later_index.empty());
}

TEST(ClosedAreaMathTest, FirstPointJustPastItsRayTakesTheNextRay) {
    // A multiple of the ray spacing whose own rounding falls just below it.
    const double spacing = 360.0 / 13.0;
    double angle = -1.0;
    for (int k = 1; k < 13 && angle < 0.0; ++k) {
        double candidate = k * spacing;
        // Steps upward through neighbouring doubles until the quotient still rounds to k while k *
        // spacing lies below the angle. Rounding up then names a ray that the point has already
        // passed.
        for (int step = 0; step < 50; ++step, candidate = std::nextafter(candidate, 400.0)) {
            if (std::ceil(candidate / spacing) * spacing < candidate) {
                angle = candidate;
                break;
            }
        }
    }
    // The search may end without a hit; the test must stop then instead of going on with -1.
    ASSERT_GT(angle, 0.0);
    // The next ray is about 27.7 degrees on, some 26.7 past the second point and 12.3 short of the
    // third.
    const std::vector<double> angles{angle, angle + 1.0, angle + 40.0};
    std::vector<double> xs;
    std::vector<double> zs;
    for (double a : angles) {
        xs.push_back(5.0 * std::cos(a * kClosedPi / 180.0));
        zs.push_back(5.0 * std::sin(a * kClosedPi / 180.0));
    }
    ClosedAreaMath::Result result;
    std::vector<int> order;
    ClosedAreaMath::SortIndex(BoundingBoxMath::GetBoundingBox{}, 3, order, angles, xs, zs, spacing, result);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // No ray has points within 3 degrees on both sides.
    EXPECT_TRUE(result.vertex_x.empty());
    for (std::size_t v = 0; v < result.vertex_x.size(); ++v) {
        EXPECT_TRUE(std::isfinite(result.vertex_x[v]) && std::isfinite(result.vertex_z[v]));
    }
}

TEST(ClosedAreaMathTest, NothingToEncloseGivesNoArea) {
    auto input = Spacing(1.0);
    input.center_mode = 1;
    input.center_x = std::numeric_limits<double>::quiet_NaN();
    ClosedAreaMath::Result untouched;
    // A marker value: it shows that a rejected centre is not written to the result.
    untouched.center_x = 7.0;
    EXPECT_FALSE(ClosedAreaMath::ClosedAreaResult(Arc(0.0, 0.0, 1.0, 0.0, 360.0, 36), input, untouched));
    EXPECT_EQ(untouched.center_x, 7.0);
    input.center_mode = 5;
    EXPECT_FALSE(ClosedAreaMath::ClosedAreaResult(Arc(0.0, 0.0, 1.0, 0.0, 360.0, 36), input, untouched));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the last case two points have a NaN, one in each coordinate. Even if the point at height
    // 1e9 counted, it would be alone and span no area.
    const BoundingBoxMath::ProfileList cases[] = {
        {},
        {nullptr},
        {std::make_shared<scan::ProfileData>()},
        {std::make_shared<scan::ProfileData>(testing::PointProfile({1.0, 2.0, nan}, {1e9, nan, 1.0}))}};
    for (const auto& profiles : cases) {
        ClosedAreaMath::Result result;
        EXPECT_FALSE(ClosedAreaMath::ClosedAreaResult(profiles, Spacing(1.0), result));
    }
    auto region = Spacing(1.0);
    region.region = {true, {50.0, 50.0, 1.0, 1.0}};
    ClosedAreaMath::Result outside;
    EXPECT_FALSE(ClosedAreaMath::ClosedAreaResult(Arc(0.0, 0.0, 1.0, 0.0, 360.0, 36), region, outside));
}

}  // namespace
}  // namespace Quorvane::tools
