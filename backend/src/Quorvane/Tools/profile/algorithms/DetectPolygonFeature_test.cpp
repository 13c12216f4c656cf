/*
 * Checks the polygon corner detector on synthetic profiles whose corner, angles and gaps are known
 * in closed form. Two tests run the whole detection through compute, one with a damaged V and one
 * with three pieces of unequal length. Two others call the gap filling and the segment cost on
 * their own, so a failure there points to that stage. The last runs a table of inputs without a
 * usable corner and checks that the caller's result stays untouched.
 */
#include "Quorvane/Tools/profile/algorithms/DetectPolygonFeature.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::scan {
namespace {

using tools::testing::UniformProfile;

// A V with its corner at (10, 2): falling at 45 degrees, then rising at 45.
ProfileData VShape() {
    // Sample 500 falls exactly on the corner, since 500 * 0.02 = 10, so both flanks are sampled up
    // to their meeting point.
    return UniformProfile(0.0, 0.02, 1000, [](double x) { return 2.0 + std::fabs(x - 10.0); });
}

TEST(DetectPolygonFeature, VShapeGivesItsCornerAndBothAngles) {
    ProfileData profile = VShape();
    // The gap covers x 4.00 to 4.58, well inside the falling flank, so linear filling restores the
    // true line there.
    for (std::size_t i = 200; i < 230; ++i) {
        profile.profile_data_z32[i] = InvalidValue;  // an interior gap, filled for the angles
    }
    // A NaN at the very first point has no left neighbour to interpolate from and has to be left
    // out instead of spreading into the sums.
    profile.profile_data_z32[0] = std::numeric_limits<double>::quiet_NaN();
    DetectPolygonFeature detector;
    DetectPolygonFeature::PolygonFeatureResult result;
    ASSERT_TRUE(detector.compute(profile, result));
    EXPECT_NEAR(result.intersect_x, 10.0, 1e-6);
    EXPECT_NEAR(result.intersect_z, 2.0, 1e-6);
    // The falling flank has slope -1, which is reported as 135 degrees and not as -45.
    EXPECT_NEAR(result.left_angle, 135.0, 1e-6);
    EXPECT_NEAR(result.right_angle, 45.0, 1e-6);
}

TEST(DetectPolygonFeature, ThreePiecesMeetAtTheTwoLongest) {
    // Level at 0 to x 4.02 (202 points), rising at 45 degrees to x 10.02 (301),
    // level at 6 to x 20.02 (501): the two longer pieces meet at (10.02, 6).
    const ProfileData profile =
        UniformProfile(0.0, 0.02, 1002, [](double x) { return std::clamp(x - 4.02, 0.0, 6.0); });
    // The short level piece on the left has to drop out; if it were used, the corner would land at
    // (4.02, 0).
    DetectPolygonFeature detector;
    DetectPolygonFeature::PolygonFeatureResult result;
    ASSERT_TRUE(detector.compute(profile, result));
    EXPECT_NEAR(result.intersect_x, 10.02, 1e-6);
    EXPECT_NEAR(result.intersect_z, 6.0, 1e-6);
    EXPECT_NEAR(result.left_angle, 45.0, 1e-6);
    EXPECT_NEAR(result.right_angle, 0.0, 1e-6);
}

TEST(DetectPolygonFeature, GapsAreFilledLinearlyInsideOnly) {
    ProfileData profile = UniformProfile(0.0, 1.0, 20, [](double x) { return x; });
    // Points 0 and 19 are gaps at the ends and 5 and 6 an interior one; as z equals the index, the
    // right filled values are 5 and 6.
    for (std::size_t i : {0u, 5u, 6u, 19u}) {
        profile.profile_data_z32[i] = InvalidValue;
    }
    int first = 0;
    int last = 0;
    EXPECT_TRUE(DetectPolygonFeature::LinearInterpolation(profile, first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 18);
    EXPECT_DOUBLE_EQ(profile.profile_data_z32[5], 5.0);
    EXPECT_DOUBLE_EQ(profile.profile_data_z32[6], 6.0);
    EXPECT_EQ(profile.profile_data_z32[0], InvalidValue);
    EXPECT_EQ(profile.profile_data_z32[19], InvalidValue);
}

TEST(DetectPolygonFeature, CostOfALinearlyChangingAngleIsZero) {
    DetectPolygonFeature::IntegralData data;
    data.start = 0;
    data.end = 99;
    data.angle_sum.assign(101, 0.0);
    data.angle_square_sum.assign(101, 0.0);
    data.position_angle_sum.assign(101, 0.0);
    // Slot i + 1 holds the sum over angles 0 to i, so a range is the difference of two slots;
    // positions are weighted from 1, not 0.
    for (int i = 0; i < 100; ++i) {
        const double theta = 0.01 * i - 0.3;
        data.angle_sum[i + 1] = data.angle_sum[i] + theta;
        data.angle_square_sum[i + 1] = data.angle_square_sum[i] + theta * theta;
        data.position_angle_sum[i + 1] = data.position_angle_sum[i] + (i + 1) * theta;
    }
    DetectPolygonFeature detector;
    EXPECT_NEAR(detector.acccostfunction(data, 10, 90), 0.0, 1e-9);
    // 4000 / 100 is 40, so both bounds are equal and the cost of this degenerate range must also
    // vanish.
    EXPECT_NEAR(detector.acccostfunction(data, 4000 / 100, 40), 0.0, 1e-12);
}

TEST(DetectPolygonFeature, DegenerateInputsFail) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        ProfileData profile;
    };
    ProfileData notUniform = VShape();
    notUniform.uniform_sampling = false;
    ProfileData shortSpan = VShape();
    // Only points 0 to 9 stay valid.
    std::fill(shortSpan.profile_data_z32.begin() + 10, shortSpan.profile_data_z32.end(), InvalidValue);
    const Case cases[] = {
        {"empty", ProfileData{}},
        {"not uniform", notUniform},
        {"pitch 0.0005", UniformProfile(0.0, 0.0005, 1000, [](double x) { return std::fabs(x - 0.25); })},
        {"all missing", UniformProfile(0.0, 0.02, 100, [](double) { return InvalidValue; })},
        {"NaN Z", UniformProfile(0.0, 0.02, 100, [nan](double) { return nan; })},
        {"ten valid points", shortSpan},
        {"one straight line", UniformProfile(0.0, 0.02, 1000, [](double x) { return 0.5 * x; })},
        {"parallel lines", UniformProfile(0.0, 0.02, 1000, [](double x) { return x < 10.0 ? x : x - 5.0; })},
        {"identical points", UniformProfile(0.0, 0.02, 1000, [](double) { return 1.0; })},
    };
    for (const Case& c : cases) {
        DetectPolygonFeature detector;
        DetectPolygonFeature::PolygonFeatureResult result;
        // A value no case would produce, so that a write to the result on the failing path shows
        // up.
        result.intersect_x = 7.0;
        EXPECT_FALSE(detector.compute(c.profile, result)) << c.what;
        EXPECT_EQ(result.intersect_x, 7.0) << c.what;
    }
}

}  // namespace
}  // namespace Quorvane::scan
