/*
 * Checks DetectCorner on synthetic profiles whose kinks are known in advance. The profile builders
 * feed two routes: compute, which reports the corners, and ChangePointsOf, which rebuilds the
 * angle sums and calls pelt directly so that the change points can be compared index by index.
 * Inputs that must fail are run against a result preset with a marker value, which has to survive.
 * The last test compares the search with an exhaustive optimum over the same grid on seeded random
 * polylines.
 */
#include "Quorvane/Tools/profile/algorithms/DetectCorner.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace Quorvane::tools {
namespace {

using Corners = DetectCorner::CornerResult;

// x = index, pitch 1.
template <class Height>
scan::ProfileData CornerProfile(std::size_t count, Height&& height) {
    return testing::UniformProfile(0.0, 1.0, count, height);
}

scan::ProfileData VShapeForCorners() {
    // One kink, on sample 25. Both neighbours have height 1, so the central difference there is 0
    // and the slope angle goes from -45 through 0 to 45 degrees.
    return CornerProfile(50, [](double x) { return std::fabs(x - 25.0); });
}

scan::ProfileData SteepStep() {
    // The ramp formula is anchored at 19, so x = 20 already has height 3 and the foot kink is
    // sample 19; 3 * (29 - 19) = 30 puts the head at 29. Both are odd, hence off a search grid of
    // step 2 that starts at 0.
    return CornerProfile(60, [](double x) { return x < 20.0 ? 0.0 : (x < 30.0 ? 3.0 * (x - 19.0) : 30.0); });
}

scan::ProfileData Trapezoid() {
    // Kinks at 14, 24, 34 and 44, with slopes 0, 2, 0, -2, 0 between them: two bottoms at height 0
    // and two tops at height 20.
    return CornerProfile(60, [](double x) {
        if (x <= 14.0) {
            return 0.0;
        }
        if (x <= 24.0) {
            return 2.0 * (x - 14.0);
        }
        if (x <= 34.0) {
            return 20.0;
        }
        return x <= 44.0 ? 20.0 - 2.0 * (x - 34.0) : 0.0;
    });
}

// The change points compute works with, for one profile.
std::vector<int> ChangePointsOf(const DetectCorner& detector, const scan::ProfileData& profile) {
    std::vector<double> heights;
    int first = -1;
    int last = -1;
    if (!detector.LinearInterpolation(profile, heights, first, last)) {
        // Too few points give an empty list, which cannot be mistaken for a search without
        // corners, since that still holds the start and the end.
        return {};
    }
    DetectCorner::IntegralData data;
    data.start = first;
    data.end = last;
    // The leading zero makes the sums one entry longer than the points, so the angle total of
    // points a to b is a single difference, sums[b + 1] - sums[a].
    data.angle_sums.assign(1, 0.0);
    data.squared_sums.assign(1, 0.0);
    for (int i = first; i <= last; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // The end points have one neighbour inside the span and take a one-sided difference. The
        // neighbours at + 1 and at - 1 exist there because a successful interpolation guarantees
        // that last lies well beyond first.
        const double rise = i == first ? heights[at + 1] - heights[at]
                                       : (i == last ? heights[at] - heights[at - 1]
                                                    : (heights[at + 1] - heights[at - 1]) * 0.5);
        const double angle = std::atan(rise / profile.resolution);
        data.angle_sums.push_back(data.angle_sums.back() + angle);
        data.squared_sums.push_back(data.squared_sums.back() + angle * angle);
    }
    std::vector<int> points;
    // The angles come from the bridged heights, but pelt gets the raw z, because it judges by
    // measured values which positions may be change points.
    detector.pelt(data, points, profile.profile_data_z32);
    return points;
}

void ExpectPoint(bool found, double x, double z, bool wantFound, double wantX, double wantZ, const char* what) {
    EXPECT_EQ(found, wantFound) << what;
    // The coordinates of a corner that should be absent are not compared.
    if (wantFound) {
        EXPECT_DOUBLE_EQ(x, wantX) << what;
        EXPECT_DOUBLE_EQ(z, wantZ) << what;
    }
}

TEST(DetectCorner, ShapesGiveTheirExactChangePointsAndCorners) {
    const DetectCorner detector;
    EXPECT_EQ(ChangePointsOf(detector, VShapeForCorners()), (std::vector<int>{0, 25, 49}));
    // 19 and 29 lie between grid positions, so these values also prove that the refinement moves a
    // change point by one index.
    EXPECT_EQ(ChangePointsOf(detector, SteepStep()), (std::vector<int>{0, 19, 29, 59}));
    EXPECT_EQ(ChangePointsOf(detector, Trapezoid()), (std::vector<int>{0, 14, 24, 34, 44, 59}));

    Corners v;
    ASSERT_TRUE(detector.compute({VShapeForCorners()}, v));
    // With 25 as the only interior change point, all five places of the result must hold it, the
    // tops too, although the slope rises there.
    ExpectPoint(v.left_top_found, v.left_top_x, v.left_top_z, true, 25, 0, "V left top");
    ExpectPoint(v.left_bottom_found, v.left_bottom_x, v.left_bottom_z, true, 25, 0, "V left bottom");
    ExpectPoint(true, v.corner_x, v.corner_z, true, 25, 0, "V corner");
    ExpectPoint(v.right_top_found, v.right_top_x, v.right_top_z, true, 25, 0, "V right top");
    ExpectPoint(v.right_bottom_found, v.right_bottom_x, v.right_bottom_z, true, 25, 0, "V right bottom");

    Corners step;
    ASSERT_TRUE(detector.compute({SteepStep()}, step));
    // With one rising and one falling kink, left and right coincide: both bottoms are the foot and
    // both tops are the head.
    ExpectPoint(step.left_bottom_found, step.left_bottom_x, step.left_bottom_z, true, 19, 0, "step foot");
    ExpectPoint(step.right_bottom_found, step.right_bottom_x, step.right_bottom_z, true, 19, 0, "step foot");
    ExpectPoint(step.left_top_found, step.left_top_x, step.left_top_z, true, 29, 30, "step head");
    ExpectPoint(step.right_top_found, step.right_top_x, step.right_top_z, true, 29, 30, "step head");
    ExpectPoint(true, step.corner_x, step.corner_z, true, 29, 30, "the head is the sharper corner");

    Corners trapezoid;
    ASSERT_TRUE(detector.compute({Trapezoid()}, trapezoid));
    // Here left and right differ, so swapping the sides or confusing top with bottom would show.
    ExpectPoint(trapezoid.left_top_found, trapezoid.left_top_x, trapezoid.left_top_z, true, 24, 20, "left top");
    ExpectPoint(trapezoid.right_top_found, trapezoid.right_top_x, trapezoid.right_top_z, true, 34, 20, "right top");
    ExpectPoint(trapezoid.left_bottom_found, trapezoid.left_bottom_x, trapezoid.left_bottom_z, true, 14, 0,
                "left bottom");
    ExpectPoint(trapezoid.right_bottom_found, trapezoid.right_bottom_x, trapezoid.right_bottom_z, true, 44, 0,
                "right bottom");
}

TEST(DetectCorner, GapsAreBridgedAndACornerOnAGapReportsTheBridgedHeight) {
    const DetectCorner detector;
    scan::ProfileData gapped = VShapeForCorners();
    for (std::size_t i = 30; i <= 33; ++i) {
        gapped.profile_data_z32[i] = scan::InvalidValue;
    }
    std::vector<double> heights;
    int first = -1;
    int last = -1;
    ASSERT_TRUE(detector.LinearInterpolation(gapped, heights, first, last));
    // Samples 29 and 34 have heights 4 and 9, so the bridge fills in 5, 6, 7 and 8, which are the
    // removed values. That is why exact equality holds and the corners below must match as well.
    EXPECT_EQ(heights, VShapeForCorners().profile_data_z32);
    Corners a;
    Corners b;
    ASSERT_TRUE(detector.compute({gapped}, a));
    ASSERT_TRUE(detector.compute({VShapeForCorners()}, b));
    EXPECT_EQ(a.corner_x, b.corner_x);
    EXPECT_EQ(a.corner_z, b.corner_z);

    // Missing ends only move first and last.
    scan::ProfileData ends = VShapeForCorners();
    ends.profile_data_z32[0] = ends.profile_data_z32[49] = scan::InvalidValue;
    ASSERT_TRUE(detector.LinearInterpolation(ends, heights, first, last));
    // Only interior gaps are bridged; nothing is extrapolated to 0 or 49.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 48);

    // The corner itself missing (and a NaN beside it): bridged height, never the mark.
    scan::ProfileData holed = VShapeForCorners();
    holed.profile_data_z32[25] = scan::InvalidValue;
    holed.profile_data_z32[24] = std::numeric_limits<double>::quiet_NaN();
    Corners c;
    ASSERT_TRUE(detector.compute({holed}, c));
    // The gap runs from height 2 at 23 to height 1 at 26, so the bridge gives 5/3 and 4/3 at the
    // two missing samples. The bound is loose because the exact corner index is not the point
    // here.
    EXPECT_LT(std::fabs(c.corner_z), 10.0);
    EXPECT_TRUE(std::isfinite(c.corner_z));
}

TEST(DetectCorner, RegionLimitsIndicesAndTurnsPointsOutsideItsBandIntoGaps) {
    DetectCorner detector;
    detector.region_enabled = true;
    detector.x_min = 10.0;
    detector.x_max = 40.0;
    detector.z_min = -1.0;
    detector.z_max = 12.0;
    scan::ProfileData profile = VShapeForCorners();
    // The clean V has 5 here, and the neighbours 6 and 4 bridge to the same 5, so the corner must
    // stay at 25.
    profile.profile_data_z32[20] = 50.0;  // outside the band: bridged
    std::vector<double> heights;
    int first = -1;
    int last = -1;
    ASSERT_TRUE(detector.LinearInterpolation(profile, heights, first, last));
    // The band is open for gap filling: |x - 25| = 12 at x = 13 and 37 lies
    // on its bound and counts as neither valid nor outside.
    EXPECT_EQ(first, 14);
    EXPECT_EQ(last, 36);
    // The index of x max itself (40) is not scanned.
    detector.z_max = 30.0;
    // With the band raised to 30 the whole V, at most 25 high, fits inside, so the x window alone
    // sets the first and last index.
    ASSERT_TRUE(detector.LinearInterpolation(VShapeForCorners(), heights, first, last));
    EXPECT_EQ(first, 10);
    EXPECT_EQ(last, 39);
    detector.z_max = 12.0;
    EXPECT_EQ(heights[20], 5.0);
    Corners corners;
    ASSERT_TRUE(detector.compute({profile}, corners));
    EXPECT_EQ(corners.corner_x, 25.0);

    // A window off the profile, or a band that holds nothing: no search.
    for (const auto& [xMin, xMax, zMin, zMax] :
         std::vector<std::array<double, 4>>{{100, 200, -1, 30}, {-50, -10, -1, 30}, {0, 49, 100, 200},
                                            {std::nan(""), 49, 0, 30}}) {
        // The rows fail for different reasons: windows to the right and left of x = 0 to 49, a
        // band of 100 to 200 above the V's greatest height of 25, and a NaN bound, for which every
        // ordered comparison is false.
        detector.x_min = xMin;
        detector.x_max = xMax;
        detector.z_min = zMin;
        detector.z_max = zMax;
        Corners untouched;
        // The marker shows that a failed call writes nothing, not even default values.
        untouched.corner_x = 7.0;
        EXPECT_FALSE(detector.compute({VShapeForCorners()}, untouched)) << xMin << " " << zMin;
        EXPECT_EQ(untouched.corner_x, 7.0);
    }
}

TEST(DetectCorner, ProfilesTooShortEmptyOffGridOrInvalidFindNothing) {
    const DetectCorner detector;
    Corners result;
    result.corner_x = 3.0;
    EXPECT_FALSE(detector.compute({}, result));
    // Ten points span 9 - 0 = 9, one below the default minimum of 10; the 11 points at the end of
    // this test are the other side of that limit.
    EXPECT_FALSE(detector.compute({CornerProfile(10, [](double x) { return std::fabs(x - 5.0); })}, result));
    EXPECT_FALSE(detector.compute({scan::ProfileData()}, result));
    EXPECT_FALSE(detector.compute({CornerProfile(50, [](double) { return scan::InvalidValue; })}, result));
    EXPECT_FALSE(
        detector.compute({CornerProfile(50, [](double) { return std::numeric_limits<double>::quiet_NaN(); })}, result));
    scan::ProfileData loose = VShapeForCorners();
    loose.uniform_sampling = false;
    EXPECT_FALSE(detector.compute({loose}, result));
    // 0.0005 is positive and finite yet must be refused, so a pitch has a lower limit above zero.
    for (double pitch : {0.0, 0.0005, -1.0, std::numeric_limits<double>::infinity()}) {
        scan::ProfileData bad = VShapeForCorners();
        bad.resolution = pitch;
        EXPECT_FALSE(detector.compute({bad}, result)) << pitch;
    }
    // Z longer than X: only the points with both are read.
    scan::ProfileData ragged = VShapeForCorners();
    // Nine x values leave points 0 to 8, a span of 8, although 50 heights are present.
    ragged.profile_data_x32.resize(9);
    EXPECT_FALSE(detector.compute({ragged}, result));
    EXPECT_EQ(result.corner_x, 3.0);

    // 11 points: a span of 10 reaches the search.
    EXPECT_TRUE(detector.compute({CornerProfile(11, [](double x) { return std::fabs(x - 5.0); })}, result));
}

TEST(DetectCorner, TheSharperProfileWinsAndTheEarlierStaysOnATie) {
    const DetectCorner detector;
    // This kink turns the slope by 2 * atan(0.2), about 23 degrees, against 90 for the V. Both
    // orders are tried so that position in the list cannot decide the winner.
    const scan::ProfileData flat = CornerProfile(50, [](double x) { return 0.2 * std::fabs(x - 10.0); });
    Corners result;
    ASSERT_TRUE(detector.compute({flat, VShapeForCorners()}, result));
    EXPECT_EQ(result.corner_x, 25.0);
    ASSERT_TRUE(detector.compute({VShapeForCorners(), flat}, result));
    EXPECT_EQ(result.corner_x, 25.0);
    scan::ProfileData shifted = VShapeForCorners();
    for (double& z : shifted.profile_data_z32) {
        // A constant offset leaves every slope as it was, so the sharpness ties, and the corner
        // height tells the winner: 3 for the first profile, 0 for the second.
        z += 3.0;
    }
    ASSERT_TRUE(detector.compute({shifted, VShapeForCorners()}, result));
    EXPECT_EQ(result.corner_z, 3.0);
}

TEST(DetectCorner, SmallOrZeroPenaltyKeepsTheSearchGoing) {
    DetectCorner detector;
    detector.penalty = 0.0;
    const std::vector<int> points = ChangePointsOf(detector, VShapeForCorners());
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points.front(), 0);
    EXPECT_EQ(points.back(), 49);
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        // Without a penalty the grid positions 0, 2, 4 and so on all stay change points, each
        // shifted by at most one index in the refinement: the third interior point must lie in 5
        // to 7.
        EXPECT_LE(std::abs(points[i] - 2 * static_cast<int>(i)), 1) << i;
    }
    for (double penalty : {0.05, 0.1, -1.0}) {
        detector.penalty = penalty;
        const std::vector<int> small = ChangePointsOf(detector, SteepStep());
        ASSERT_GE(small.size(), 2u) << penalty;
        EXPECT_EQ(small.front(), 0);
        EXPECT_EQ(small.back(), 59);
        // Only the frame is fixed for these penalties: both ends present and no step backwards.
        // The number of points in between is left open.
        EXPECT_TRUE(std::is_sorted(small.begin(), small.end()));
        Corners result;
        EXPECT_TRUE(detector.compute({SteepStep()}, result));
    }
}

// Exact optimum over the same grid and cost: the smallest sum of segment
// costs plus the penalty per change point, every partition on the grid.
std::vector<int> OptimalGridPartition(const std::vector<double>& angles, int step, double penalty) {
    const int n = static_cast<int>(angles.size());
    std::vector<double> s(1, 0.0);
    std::vector<double> q(1, 0.0);
    for (double a : angles) {
        s.push_back(s.back() + a);
        q.push_back(q.back() + a * a);
    }
    const auto cost = [&](int a, int b) {
        const double sum = s[b + 1] - s[a];
        // Sum of squared deviations from the mean angle, both ends included. Angles 1, 1, 3 give
        // 11 - 25 / 3, about 2.67. Neighbouring segments share their change point, so its angle
        // counts in both.
        return (q[b + 1] - q[a]) - sum * sum / (b - a + 1);
    };
    // The last index is on the grid only if n - 1 is a multiple of step: n = 41 with step 2 gives
    // 21 positions ending at 40. The caller keeps n odd for this.
    const int grid = (n - 1) / step + 1;
    std::vector<double> best(grid, 0.0);
    std::vector<int> previous(grid, 0);
    // Cancels the penalty of the first segment, so a partition into m segments pays m - 1
    // penalties.
    best[0] = -penalty;
    for (int k = 1; k < grid; ++k) {
        best[k] = std::numeric_limits<double>::infinity();
        for (int j = 0; j < k; ++j) {
            const double total = best[j] + cost(j * step, k * step) + penalty;
            if (total < best[k]) {
                best[k] = total;
                previous[k] = j;
            }
        }
    }
    std::vector<int> points{(grid - 1) * step};
    // Follows the best predecessors from the end back to 0, hence the reversal below.
    for (int k = previous[grid - 1]; k != 0; k = previous[k]) {
        points.push_back(k * step);
    }
    points.push_back(0);
    std::reverse(points.begin(), points.end());
    return points;
}

TEST(DetectCorner, ClearCutPolylinesGiveTheOptimalPartition) {
    // The fixed seed makes a failing trial repeatable with the same standard library; the standard
    // leaves the algorithms of the distributions open, so other libraries may draw other
    // polylines.
    std::mt19937 random(1217);
    std::uniform_int_distribution<int> segments(1, 4);
    std::uniform_int_distribution<int> halfLength(8, 20);
    std::uniform_real_distribution<double> slope(-3.0, 3.0);
    for (int trial = 0; trial < 60; ++trial) {
        // Kinks on even indices, neighbouring slopes clearly apart.
        std::vector<int> kinks{0};
        std::vector<double> slopes{slope(random)};
        const int count = segments(random);
        for (int k = 0; k < count; ++k) {
            kinks.push_back(kinks.back() + 2 * halfLength(random));
            double next = slope(random);
            // The gap is measured in angle, since steep slopes differ little there: 2 and 3 are
            // only about 0.14 rad apart and would be redrawn.
            while (std::fabs(std::atan(next) - std::atan(slopes.back())) < 0.5) {
                next = slope(random);
            }
            slopes.push_back(next);
        }
        const int n = kinks.back() + 2 * halfLength(random) + 1;
        std::vector<double> zs(static_cast<std::size_t>(n));
        double z = 0.0;
        std::size_t segment = 0;
        for (int i = 0; i < n; ++i) {
            zs[static_cast<std::size_t>(i)] = z;
            // The step from i to i + 1 belongs to the next segment once i + 1 passes the kink. For
            // a kink at 20, the step 19 to 20 keeps the old slope and 20 to 21 takes the new one,
            // so the bend is exactly at 20.
            while (segment + 1 < kinks.size() && i + 1 > kinks[segment + 1]) {
                ++segment;
            }
            z += slopes[segment];
        }
        scan::ProfileData profile = testing::UniformProfile(0.0, 1.0, static_cast<std::size_t>(n),
                                                           [&](double x) { return zs[static_cast<std::size_t>(x)]; });
        const DetectCorner detector;
        std::vector<double> angles;
        for (int i = 0; i < n; ++i) {
            const double rise = i == 0 ? zs[1] - zs[0]
                                       : (i == n - 1 ? zs[i] - zs[i - 1] : (zs[i + 1] - zs[i - 1]) * 0.5);
            angles.push_back(std::atan(rise));
        }
        // Step and penalty repeat the defaults of DetectCorner and must change with them.
        const std::vector<int> expected = OptimalGridPartition(angles, 2, 2.0);
        EXPECT_EQ(ChangePointsOf(detector, profile), expected) << "trial " << trial;
        // The exhaustive optimum must itself equal the drawn kinks plus the last index, so two
        // searches that agree on a wrong answer do not pass.
        EXPECT_EQ(expected, kinks.size() == 1 ? expected : [&] {
            std::vector<int> withEnd = kinks;
            withEnd.push_back(n - 1);
            return withEnd;
        }()) << "trial " << trial;
    }
}

}  // namespace
}  // namespace Quorvane::tools
