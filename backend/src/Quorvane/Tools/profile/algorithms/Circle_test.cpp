#include "Quorvane/Tools/profile/algorithms/Circle.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Quorvane::tools {
namespace {

using testing::ListOf;
using testing::PointProfile;
using testing::UniformProfile;

// Upper arc of the circle about (1, -2) with radius 10, X -7 .. 9 at 0.02 mm,
// with noise and every 40th point lifted by 0.5 mm.
scan::ProfileData NoisyArc(double noise, bool outliers) {
    testing::Jitter jitter(7);
    scan::ProfileData profile = UniformProfile(-7.0, 0.02, 800, [&](double x) {
        return -2.0 + std::sqrt(100.0 - (x - 1.0) * (x - 1.0)) + jitter.Next(noise);
    });
    for (std::size_t i = 0; outliers && i < profile.profile_data_z32.size(); i += 40) {
        profile.profile_data_z32[i] += 0.5;
    }
    return profile;
}

void ExpectCircle(const Circle::CircleResult& result, double tolerance) {
    EXPECT_NEAR(result.center_x, 1.0, tolerance);
    EXPECT_NEAR(result.center_z, -2.0, tolerance);
    EXPECT_NEAR(result.radius, 10.0, tolerance);
}

TEST(Circle, FourPointsOfACircleGiveThatCircle) {
    Circle circle;
    Circle::CircleResult result;
    ASSERT_TRUE(circle.GetFitCircleResult2(ListOf(PointProfile({11, 1, -9, 1}, {-2, 8, -2, -12})), result));
    ExpectCircle(result, 1e-9);
    EXPECT_EQ(result.end_x, 11.0);
}

TEST(Circle, RansacTrimsOutliersOfANoisyArc) {
    Circle circle;
    circle.compute_errors = true;
    Circle::CircleResult result;
    ASSERT_TRUE(circle.GetCircleNew(ListOf(NoisyArc(0.005, true)), 10.0, 0.05, result));
    ExpectCircle(result, 0.02);
    EXPECT_LT(result.std_dev, 0.01);
    EXPECT_GT(result.max_error, 0.0);
}

// Every third point of the range far off a circle of radius 5 about the
// origin: RANSAC never sees 80 % agree and leaves its circle (0, 0, 0), so
// the points are ranked by their distance to the origin; a trim of 40 %
// drops the far points and the refits give the circle.
TEST(Circle, WithoutAcceptedRansacCircleThePointsAreRankedAboutTheOrigin) {
    scan::ProfileData profile =
        UniformProfile(-4.5, 0.1, 91, [](double x) { return std::sqrt(25.0 - x * x); });
    for (std::size_t i = 10; i < 81; i += 3) {
        profile.profile_data_z32[i] = 30.0;
    }
    Circle circle;
    Circle::CircleResult result;
    ASSERT_TRUE(circle.GetCircleNew(ListOf(profile), 40.0, 0.05, result));
    EXPECT_NEAR(result.center_x, 0.0, 1e-4);
    EXPECT_NEAR(result.center_z, 0.0, 1e-4);
    EXPECT_NEAR(result.radius, 5.0, 1e-4);
}

// Not settled after the first pass: the written spread is that of the pass
// before the one that settled, and the centre is where that pass stood.
TEST(Circle, FixedRadiusSearchReportsThePreviousPassSpread) {
    const std::vector<double> xs = {11.0, 1.0, -9.0, 1.0};
    const std::vector<double> zs = {-2.0, 8.0, -2.0, -12.0};
    Circle::CircleResult result;
    result.center_x = 1.5;
    result.center_z = -2.0;
    ASSERT_TRUE(Circle::fitCircleResult1(xs, zs, 10.0, result));
    // Replay the passes: the reported spread is the square root of the mean
    // square one pass before the pass whose mean square moved less than 1e-6.
    double cx = 1.5;
    double cz = -2.0;
    double previous = 0.0;
    for (int pass = 0; pass < 1000; ++pass) {
        double ms = 0.0, gx = 0.0, gz = 0.0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const double d = std::hypot(cx - xs[i], cz - zs[i]);
            const double e = 10.0 - d;
            ms += e * e / 4.0;
            gx += e * (cx - xs[i]) / d / 4.0;
            gz += e * (cz - zs[i]) / d / 4.0;
        }
        if (std::fabs(ms - previous) < 1e-6) {
            break;
        }
        previous = ms;
        cx += gx;
        cz += gz;
    }
    EXPECT_GT(previous, 0.0);
    EXPECT_DOUBLE_EQ(result.std_dev, std::sqrt(previous));
    EXPECT_NEAR(result.center_x, cx, 1e-12);
    EXPECT_NEAR(result.center_z, cz, 1e-12);
}

TEST(Circle, RegionsWithZBandsDropOutliersOnTheGridAndPointPath) {
    scan::ProfileData arc = NoisyArc(0.0, true);
    Circle circle;
    circle.region_enabled = true;
    // Points 0.5 above the arc fall outside the bands around it.
    circle.fit_regions = {{-6.0, -1.0, 6.0, 8.2}, {3.0, 8.0, 5.0, 7.95}};
    for (bool uniform : {true, false}) {
        arc.uniform_sampling = uniform;
        Circle::CircleResult result;
        ASSERT_TRUE(circle.GetFitCircleResult2(ListOf(arc), result)) << uniform;
        ExpectCircle(result, 0.05);
    }
}

TEST(Circle, FixedRadiusSearchFindsTheCentreFromAPoorStart) {
    const scan::ProfileData arc = NoisyArc(0.002, false);
    Circle circle;
    Circle::CircleResult result;
    ASSERT_TRUE(circle.fitCircleResult2(ListOf(arc), 10.0, result));
    ExpectCircle(result, 0.01);

    Circle::CircleResult start;
    start.center_x = 1.6;
    start.center_z = -2.7;
    ASSERT_TRUE(Circle::fitCircleResult1(arc.profile_data_x32, arc.profile_data_z32, 10.0, start));
    ExpectCircle(start, 0.01);
    EXPECT_LT(start.std_dev, 0.01);
    EXPECT_LE(start.min_error, start.max_error);
}

TEST(Circle, FixedRadiusSearchStartedOnTheCentreStopsAtOnceAndSkipsThePointThere) {
    std::vector<double> xs = {11.0, 1.0, -9.0, 1.0, 1.0};
    std::vector<double> zs = {-2.0, 8.0, -2.0, -12.0, -2.0};  // the last one at the centre
    Circle::CircleResult result;
    result.center_x = 1.0;
    result.center_z = -2.0;
    ASSERT_TRUE(Circle::fitCircleResult1(xs, zs, 10.0, result));
    EXPECT_EQ(result.center_x, 1.0);
    EXPECT_EQ(result.std_dev, 0.0);
    EXPECT_TRUE(std::isfinite(result.max_error));
}

// Inputs that give no circle: false and the record as it was.
// Ten points are left out at each end: 31 points leave indices 10 .. 20,
// which must all be measured; 30 points never leave enough.
TEST(Circle, TrimmedFitLeavesTenPointsOutAtEachEnd) {
    struct Case {
        const char* what;
        std::size_t count;
        int missing;  // index set to no measurement, or -1
        double trim;
        bool fitted;
    };
    const Case cases[] = {
        {"31 points", 31, -1, 0.0, true},
        {"31 points, index 10 missing", 31, 10, 0.0, false},
        {"31 points, index 20 missing", 31, 20, 0.0, false},
        {"31 points, index 9 missing", 31, 9, 0.0, true},
        {"31 points, index 21 missing", 31, 21, 0.0, true},
        {"30 points", 30, -1, 0.0, false},
        {"31 points, everything trimmed", 31, -1, 100.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Upper arc of the circle about (0, 0) with radius 5.
        scan::ProfileData profile =
            UniformProfile(-3.0, 0.2, c.count, [](double x) { return std::sqrt(25.0 - x * x); });
        if (c.missing >= 0) {
            profile.profile_data_z32[static_cast<std::size_t>(c.missing)] = 1e9;
        }
        Circle circle;
        Circle::CircleResult result;
        EXPECT_EQ(circle.GetCircleNew(ListOf(profile), c.trim, 0.05, result), c.fitted);
        if (c.fitted) {
            // The inlier refit works on single-precision points.
            EXPECT_NEAR(result.center_x, 0.0, 1e-4);
            EXPECT_NEAR(result.center_z, 0.0, 1e-4);
            EXPECT_NEAR(result.radius, 5.0, 1e-4);
        }
    }
}

// A region's edges go to the grid in whole micrometres: X -3.0 on a grid from
// -3.1 at 0.1 is index 1 and X 0.1 index 32, so the range is [11, 22), eleven
// points, although (-3.0 + 3.1) / 0.1 is a little above 1 in doubles.
TEST(Circle, TrimmedFitRegionEdgesTakeTheGridPositionTheyStandOn) {
    struct Case {
        const char* what;
        int missing;
        bool fitted;
    };
    const Case cases[] = {
        {"all measured", -1, true},
        {"index 11 missing: ten points left", 11, false},
        {"index 22 missing: outside the range", 22, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Upper arc of the circle about (0, 0) with radius 2.5.
        scan::ProfileData profile =
            UniformProfile(-3.1, 0.1, 41, [](double x) { return std::sqrt(std::max(0.0, 6.25 - x * x)); });
        if (c.missing >= 0) {
            profile.profile_data_z32[static_cast<std::size_t>(c.missing)] = 1e9;
        }
        Circle circle;
        circle.region_enabled = true;
        circle.fit_regions = {{-3.0, 0.1, -10.0, 10.0}};
        Circle::CircleResult result;
        EXPECT_EQ(circle.GetCircleNew(ListOf(profile), 0.0, 0.05, result), c.fitted);
        if (c.fitted) {
            EXPECT_NEAR(result.center_x, 0.0, 1e-3);
            EXPECT_NEAR(result.center_z, 0.0, 1e-3);
            EXPECT_NEAR(result.radius, 2.5, 1e-3);
        }
    }
}

TEST(Circle, DegenerateInputsFail) {
    const double missing = scan::InvalidValue;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string what;
        scan::ProfileData profile;
    };
    scan::ProfileData fineGrid = NoisyArc(0.0, false);
    fineGrid.resolution = 0.0005;
    const Case cases[] = {
        {"empty", scan::ProfileData{}},
        {"all missing", PointProfile({0, 1, 2, 3, 4}, {missing, missing, missing, missing, missing})},
        {"NaN and inf", PointProfile({0, 1, 2, 3, 4}, {nan, INFINITY, -INFINITY, nan, nan})},
        {"identical", PointProfile({4, 4, 4, 4, 4}, {2, 2, 2, 2, 2})},
        {"collinear", UniformProfile(0.0, 0.02, 500, [](double x) { return 3.0 * x; })},
        {"vertical", PointProfile({1, 1, 1, 1, 1}, {0, 1, 2, 3, 4})},
        {"three points", PointProfile({11, 1, -9}, {-2, 8, -2})},
        {"pitch 0.0005", fineGrid},
    };
    for (const Case& c : cases) {
        Circle circle;
        Circle::CircleResult result;
        result.radius = 42.0;
        if (c.what != "pitch 0.0005") {
            EXPECT_FALSE(circle.GetFitCircleResult2(ListOf(c.profile), result)) << c.what;
            EXPECT_FALSE(circle.fitCircleResult2(ListOf(c.profile), 5.0, result)) << c.what;
        }
        EXPECT_FALSE(circle.GetCircleNew(ListOf(c.profile), 10.0, 0.05, result)) << c.what;
        EXPECT_EQ(result.radius, 42.0) << c.what;
    }
    Circle circle;
    Circle::CircleResult result;
    EXPECT_FALSE(circle.GetFitCircleResult2({}, result));
}

}  // namespace
}  // namespace Quorvane::tools
