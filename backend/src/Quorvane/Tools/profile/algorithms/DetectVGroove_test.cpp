#include "Quorvane/Tools/profile/algorithms/DetectVGroove.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr double kGroovePitch = 0.05;
constexpr double kGrooveNaN = std::numeric_limits<double>::quiet_NaN();

// Depth below the level surface of a V with its bottom at centre.
double VDip(double x, double centre, double halfWidth, double depth) {
    const double off = std::fabs(x - centre);
    return off < halfWidth ? -depth * (1.0 - off / halfWidth) : 0.0;
}

scan::ProfileData OneV() {
    return testing::UniformProfile(0.0, kGroovePitch, 401, [](double x) { return VDip(x, 10.0, 2.0, 2.0); });
}

// A deep V at 6 and a shallow one at 10 that share the corner at 8.
scan::ProfileData TwoVs() {
    return testing::UniformProfile(0.0, kGroovePitch, 401,
                                   [](double x) { return VDip(x, 6.0, 2.0, 2.0) + VDip(x, 10.0, 2.0, 1.0); });
}

struct GrooveRun {
    bool found = false;
    DetectVGroove::VGrooveResult result;
    std::vector<std::int32_t> change_points;
};

// The steps in the order the tool runs them.
GrooveRun RunGroove(const DetectVGroove& detector, const scan::ProfileData& profile) {
    GrooveRun run;
    std::vector<double> filled;
    int first = -1;
    int last = -1;
    if (!detector.LinearInterpolation(profile, filled, first, last)) {
        return run;
    }
    const auto integral = DetectVGroove::MakeIntegralData(filled, first, last, profile.resolution);
    detector.pelt(integral, run.change_points, profile.profile_data_z32);
    run.found = detector.FindVGroove(integral, run.result, profile, filled, run.change_points);
    return run;
}

TEST(DetectVGroove, SymmetricSteepVGivesCornerWidthAndFlankIntersectionDepth) {
    DetectVGroove detector;
    const GrooveRun run = RunGroove(detector, OneV());
    ASSERT_TRUE(run.found);
    ASSERT_GE(run.change_points.size(), 5u);
    const auto& r = run.result;
    EXPECT_NEAR(r.left_x, 8.0, kGroovePitch);
    EXPECT_NEAR(r.right_x, 12.0, kGroovePitch);
    EXPECT_NEAR(r.width, std::hypot(r.right_x - r.left_x, r.right_z - r.left_z), 1e-12);
    // The bottom is where the two flank lines meet, not the nearest sample.
    EXPECT_NEAR(r.bottom_x, 10.0, 1e-6);
    EXPECT_NEAR(r.bottom_z, -2.0, 1e-6);
    EXPECT_NEAR(r.depth, 2.0, 1e-6);
    EXPECT_NEAR(r.foot_x, 10.0, 1e-6);
    EXPECT_NEAR(r.foot_z, 0.0, 1e-6);
}

TEST(DetectVGroove, AdjacentGroovesAreCountedFromEitherSide) {
    struct Case {
        std::int32_t type;
        std::int32_t index;
        bool found;
        double bottom;
    };
    const Case cases[] = {{0, 0, true, 6.0}, {1, 0, true, 6.0},  {1, 1, true, 10.0},  {2, 0, true, 10.0},
                          {2, 1, true, 6.0}, {1, 2, false, 0.0}, {2, -1, false, 0.0}, {5, 0, false, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " index " << c.index);
        DetectVGroove detector;
        detector.select_type_ = c.type;
        detector.select_index_ = c.index;
        const GrooveRun run = RunGroove(detector, TwoVs());
        ASSERT_EQ(run.found, c.found);
        if (c.found) {
            EXPECT_NEAR(run.result.bottom_x, c.bottom, 1e-6);
        }
    }
}

TEST(DetectVGroove, LimitsRejectGroovesAtTheirBounds) {
    struct Case {
        double max_width;
        double min_width;
        double min_depth;
        bool found;
    };
    const Case cases[] = {{0.0, 0.0, 0.0, true},
                          {3.0, 0.0, 0.0, false},
                          {0.0, 4.5, 0.0, false},
                          {0.0, 0.0, 2.5, false},
                          {5.0, 3.0, 1.5, true}};
    for (const Case& c : cases) {
        DetectVGroove detector;
        detector.max_width_ = c.max_width;
        detector.min_width_ = c.min_width;
        detector.min_depth_ = c.min_depth;
        EXPECT_EQ(RunGroove(detector, OneV()).found, c.found) << c.max_width << ' ' << c.min_width;
    }
}

// A groove with corners at 8 and 12 whose bottom runs flat (or tilted) from
// index b1 to b2: the flanks are straight lines to the bottom's ends.
scan::ProfileData FlatBottomGroove(int b1, int b2, double depth1, double depth2) {
    constexpr int kLeft = 160;
    constexpr int kRight = 240;
    return testing::UniformProfile(0.0, kGroovePitch, 401, [=](double x) {
        const int i = static_cast<int>(std::lround(x / kGroovePitch));
        if (i <= kLeft || i >= kRight)
            return 0.0;
        if (i < b1)
            return -depth1 * (i - kLeft) / double(b1 - kLeft);
        if (i > b2)
            return -depth2 * (kRight - i) / double(kRight - b2);
        return -(depth1 + (depth2 - depth1) * (i - b1) / double(b2 - b1));
    });
}

// With two bottom change points the bottom is the flanks' intersection when
// the first bottom point is at least 75 % as deep as it, else the deeper of
// the two points, the first on a tie; the share is always the first point's.
TEST(DetectVGroove, FlatBottomTakesTheIntersectionOnlyWhenTheFirstBottomIsDeepEnough) {
    struct Case {
        const char* name;
        int b1, b2;
        double depth1, depth2;
        double bottom_x, bottom_z;
    };
    // Flanks from the corners (depth 0) to the bottom's ends meet below it:
    // at 10 and -2 * 40 / 36 for the narrow bottom, -2 * 40 / 20 for the wide one.
    const Case cases[] = {
        {"narrow: 90 %, the intersection", 196, 204, 2.0, 2.0, 10.0, -2.0 * 40.0 / 36.0},
        {"wide: 50 %, equal depths, the first point", 180, 220, 2.0, 2.0, 9.0, -2.0},
        // Flanks of slope -1 and 1 meet at 10, depth 2: the first point has
        // 60 %, the second 85 %; the first decides, the deeper point is taken.
        {"tilted: the first's share decides", 184, 206, 1.2, 1.7, 10.3, -1.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto profile = FlatBottomGroove(c.b1, c.b2, c.depth1, c.depth2);
        DetectVGroove detector;
        std::vector<double> filled;
        int first = 0;
        int last = 0;
        ASSERT_TRUE(detector.LinearInterpolation(profile, filled, first, last));
        const auto integral = DetectVGroove::MakeIntegralData(filled, first, last, profile.resolution);
        DetectVGroove::VGrooveResult result;
        ASSERT_TRUE(detector.FindVGroove(integral, result, profile, filled, {0, 160, c.b1, c.b2, 240, 400}));
        EXPECT_NEAR(result.left_x, 8.0, 1e-9);
        EXPECT_NEAR(result.right_x, 12.0, 1e-9);
        EXPECT_NEAR(result.bottom_x, c.bottom_x, 1e-6);
        EXPECT_NEAR(result.bottom_z, c.bottom_z, 1e-6);
    }
}

TEST(DetectVGroove, InterpolationClosesOnlyGapsBetweenValidPoints) {
    auto profile = testing::UniformProfile(0.0, 1.0, 20, [](double x) { return x; });
    for (int i : {0, 1, 5, 6, 7, 17, 18}) {
        profile.profile_data_z32[static_cast<std::size_t>(i)] = 1e9;
    }
    DetectVGroove detector;
    std::vector<double> filled;
    int first = 0;
    int last = 0;
    ASSERT_TRUE(detector.LinearInterpolation(profile, filled, first, last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 19);
    EXPECT_EQ(filled[0], 1e9);
    EXPECT_EQ(filled[1], 1e9);
    EXPECT_DOUBLE_EQ(filled[6], 6.0);
    // The gap that the last point would close stays open.
    EXPECT_EQ(filled[17], 1e9);
    EXPECT_EQ(filled[18], 1e9);

    auto nine = testing::UniformProfile(0.0, 1.0, 9, [](double x) { return x; });
    EXPECT_FALSE(detector.LinearInterpolation(nine, filled, first, last));
    auto narrow = testing::UniformProfile(0.0, 1.0, 30, [](double x) { return x > 9.5 ? 1e9 : x; });
    EXPECT_FALSE(detector.LinearInterpolation(narrow, filled, first, last));  // valid span 9
    auto lastOnly = testing::UniformProfile(0.0, 1.0, 30, [](double x) { return x < 29.0 ? 1e9 : 1.0; });
    EXPECT_FALSE(detector.LinearInterpolation(lastOnly, filled, first, last));
    EXPECT_EQ(first, 29);
}

TEST(DetectVGroove, StraightProfileHasOnlyItsEndsAndNoGroove) {
    DetectVGroove detector;
    const GrooveRun run = RunGroove(
        detector, testing::UniformProfile(0.0, kGroovePitch, 300, [](double x) { return 0.3 * x + 1.0; }));
    EXPECT_EQ(run.change_points, (std::vector<std::int32_t>{0, 299}));
    EXPECT_FALSE(run.found);
}

TEST(DetectVGroove, DegenerateProfilesEndWithoutAGrooveOrANumberThatIsNone) {
    DetectVGroove detector;
    auto leading = OneV();
    std::fill(leading.profile_data_z32.begin(), leading.profile_data_z32.begin() + 40, 1e9);
    const GrooveRun leadingRun = RunGroove(detector, leading);
    EXPECT_TRUE(leadingRun.found);
    EXPECT_NEAR(leadingRun.result.depth, 2.0, 1e-6);

    auto zeroPitch = OneV();
    zeroPitch.resolution = 0.0;
    EXPECT_FALSE(RunGroove(detector, zeroPitch).found);
    auto notNumbers = OneV();
    std::fill(notNumbers.profile_data_z32.begin(), notNumbers.profile_data_z32.end(), kGrooveNaN);
    EXPECT_FALSE(RunGroove(detector, notNumbers).found);
    EXPECT_FALSE(RunGroove(detector, scan::ProfileData{}).found);
    auto window = detector;
    window.use_roi_ = true;
    window.x_min_ = 50.0;
    window.x_max_ = 60.0;
    EXPECT_FALSE(RunGroove(window, OneV()).found);

    // Parallel flanks: the angles say V, the fitted flanks are one straight line.
    const auto profile = OneV();
    std::vector<double> filled;
    int first = 0;
    int last = 0;
    ASSERT_TRUE(detector.LinearInterpolation(profile, filled, first, last));
    const auto integral = DetectVGroove::MakeIntegralData(filled, first, last, profile.resolution);
    std::vector<std::int32_t> changePoints;
    detector.pelt(integral, changePoints, profile.profile_data_z32);
    std::vector<double> straight(filled.size());
    for (std::size_t i = 0; i < straight.size(); ++i) {
        straight[i] = 0.5 * profile.profile_data_x32[i];
    }
    DetectVGroove::VGrooveResult result;
    EXPECT_FALSE(detector.FindVGroove(integral, result, profile, straight, changePoints));
    EXPECT_EQ(result.depth, 0.0);

    // Change points that do not belong to the record are refused.
    EXPECT_FALSE(detector.FindVGroove(integral, result, profile, filled, {0, 500, 400}));

    // Costs that are no numbers leave the search with its two ends.
    DetectVGroove::IntegralData broken;
    broken.start = 3;
    broken.end = 40;
    broken.angle_sum.assign(39, kGrooveNaN);
    broken.angle_sq_sum.assign(39, kGrooveNaN);
    detector.pelt(broken, changePoints, profile.profile_data_z32);
    EXPECT_EQ(changePoints, (std::vector<std::int32_t>{3, 40}));
    broken.angle_sum.resize(5);
    detector.pelt(broken, changePoints, profile.profile_data_z32);
    EXPECT_TRUE(changePoints.empty());
}

TEST(DetectVGroove, PointWalkRejectsACornerAtAMissingPoint) {
    // Angles that make the point-by-point walk see a left corner at 3, a
    // bottom at 8 and a right corner at 13.
    const std::vector<double> angles{0,   0,   0,   0,    -1, -0.5, -1, -0.5, -0.5, 0.5, 0.2,
                                     0.5, 0.5, 0.5, -0.5, 0,  0,    0,  0,    0,    0};
    DetectVGroove::IntegralData integral;
    integral.start = 0;
    integral.end = 20;
    integral.angle_sum.assign(22, 0.0);
    integral.angle_sq_sum.assign(22, 0.0);
    for (std::size_t k = 0; k < angles.size(); ++k) {
        integral.angle_sum[k + 1] = integral.angle_sum[k] + angles[k];
        integral.angle_sq_sum[k + 1] = integral.angle_sq_sum[k] + angles[k] * angles[k];
    }
    for (const double corner : {0.0, 1e9}) {
        SCOPED_TRACE(corner);
        auto profile = testing::UniformProfile(0.0, 1.0, 21, [](double x) { return x == 8.0 ? -2.0 : 0.0; });
        profile.profile_data_z32[3] = corner;
        std::vector<double> filled = profile.profile_data_z32;
        filled[3] = 0.0;
        DetectVGroove detector;
        DetectVGroove::VGrooveResult result;
        const bool found = detector.FindVGroove(integral, result, profile, filled, {0, 20});
        // A corner at the missing mark would give a groove a billion wide.
        EXPECT_EQ(found, corner == 0.0);
        if (found) {
            EXPECT_NEAR(result.width, 10.0, 1e-12);
            EXPECT_NEAR(result.depth, 2.0, 1e-12);
        }
    }
}

TEST(DetectVGroove, NoiseGivesOrderedChangePointsAndOnlyFiniteGrooves) {
    testing::Jitter jitter(11);
    const auto noise =
        testing::UniformProfile(0.0, kGroovePitch, 2000, [&](double) { return jitter.Next(0.5); });
    for (std::int32_t type : {0, 1, 2}) {
        DetectVGroove detector;
        detector.select_type_ = type;
        const GrooveRun run = RunGroove(detector, noise);
        ASSERT_GE(run.change_points.size(), 2u);
        EXPECT_EQ(run.change_points.front(), 0);
        EXPECT_EQ(run.change_points.back(), 1999);
        EXPECT_TRUE(std::is_sorted(run.change_points.begin(), run.change_points.end()));
        if (run.found) {
            EXPECT_TRUE(std::isfinite(run.result.width) && std::isfinite(run.result.depth) &&
                        std::isfinite(run.result.bottom_z));
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
