/*
 * Tests measuring against given lines first and against a fitted line last. GivenLine supplies k
 * and b directly, so the expected distances, percentiles and region choices can be worked out by
 * hand without depending on the fit. The fitted case is compared with a principal axis computed
 * independently through Eigen. Refusals are checked by planting a value in the result beforehand
 * and finding it unchanged afterwards.
 */
#include "Quorvane/Tools/profile/algorithms/StraightLine.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>
#include <Eigen/Dense>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::ListOf;
using testing::PointProfile;
using testing::UniformProfile;

constexpr double kStraightTolerance = 1e-9;

// Sets k and b, the two fields GetResult reads; the others keep their defaults.
FitLine::LineParam GivenLine(double k, double b) {
    FitLine::LineParam line;
    line.k = k;
    line.b = b;
    return line;
}

TEST(StraightLineTest, MeasuresThePointsAgainstAGivenLine) {
    // The worked example: d = 1, -1, 0 from z = 2.
    StraightLine straight;
    StraightLine::StraightLineResult result;
    ASSERT_TRUE(straight.GetResult(ListOf(PointProfile({0, 1, 2}, {3, 1, 2})), GivenLine(0.0, 2.0), result));
    // The squares sum to 2 and three points divide by 2, so the spread is exactly 1.
    EXPECT_DOUBLE_EQ(result.std_dev, 1.0);
    EXPECT_DOUBLE_EQ(result.min_error, -1.0);
    EXPECT_DOUBLE_EQ(result.min_error_x, 1.0);
    EXPECT_DOUBLE_EQ(result.min_error_z, 1.0);
    EXPECT_DOUBLE_EQ(result.max_error, 1.0);
    EXPECT_DOUBLE_EQ(result.max_error_x, 0.0);
    EXPECT_DOUBLE_EQ(result.max_error_z, 3.0);
    EXPECT_DOUBLE_EQ(result.percentile_error, 1.0);
    EXPECT_DOUBLE_EQ(result.offset, 2.0);
    EXPECT_DOUBLE_EQ(result.angle, 0.0);
    EXPECT_DOUBLE_EQ(result.slope, 0.0);

    // Slope 1: 45 degrees, the distance square to the line; all below it.
    ASSERT_TRUE(straight.GetResult(ListOf(PointProfile({0, 2}, {-1, 0})), GivenLine(1.0, 0.0), result));
    EXPECT_DOUBLE_EQ(result.angle, 45.0);
    // The points lie 1 and 2 below the line vertically, which the slope shortens by sqrt(2). With
    // no point above the line the greatest signed distance is negative too, not zero.
    EXPECT_NEAR(result.min_error, -2.0 / std::sqrt(2.0), kStraightTolerance);
    EXPECT_NEAR(result.max_error, -1.0 / std::sqrt(2.0), kStraightTolerance);
    ASSERT_TRUE(straight.GetResult(ListOf(PointProfile({0}, {0})), GivenLine(-1.0, 0.0), result));
    EXPECT_DOUBLE_EQ(result.angle, -45.0);
}

TEST(StraightLineTest, PercentileRankIsRoundedAndHeldWithinTheCount) {
    // |d| of the four points: 1, 2, 3, 4.
    const auto profiles = ListOf(PointProfile({0, 1, 2, 3}, {1, -2, 3, -4}));
    struct Case {
        double percent;
        double expected;
    };
    // The rank is percent * 4 / 100, rounded: 12.4 gives 0.496 and rank 0, 12.5 gives 0.5 and rank
    // 1, 62.5 gives 2.5 and rank 3. Rank 0 reports an error of 0. 250 and -5 are held at 100 and
    // 0, and NaN counts as 100.
    const Case cases[] = {{0.0, 0.0},   {12.4, 0.0},  {12.5, 1.0}, {50.0, 2.0},        {62.5, 3.0},
                          {100.0, 4.0}, {250.0, 4.0}, {-5.0, 0.0}, {std::nan(""), 4.0}};
    for (const Case& c : cases) {
        StraightLine straight;
        straight.percentile = c.percent;
        StraightLine::StraightLineResult result;
        ASSERT_TRUE(straight.GetResult(profiles, GivenLine(0.0, 0.0), result)) << c.percent;
        EXPECT_DOUBLE_EQ(result.percentile_error, c.expected) << c.percent;
    }
    // One point: spread 0, its |d| from 50 percent on.
    StraightLine single;
    // With one point 49 percent is rank 0.49, rounded to 0, while 50 percent rounds up to 1 and
    // selects the point.
    single.percentile = 49.0;
    StraightLine::StraightLineResult result;
    ASSERT_TRUE(single.GetResult(ListOf(PointProfile({0}, {3})), GivenLine(0.0, 0.0), result));
    EXPECT_EQ(result.std_dev, 0.0);
    EXPECT_EQ(result.percentile_error, 0.0);
    single.percentile = 50.0;
    ASSERT_TRUE(single.GetResult(ListOf(PointProfile({0}, {3})), GivenLine(0.0, 0.0), result));
    EXPECT_EQ(result.percentile_error, 3.0);
}

TEST(StraightLineTest, MeasuringRegionChoosesThePointsOnTheGridAndOffIt) {
    // z = x on X 0 .. 9.9, except a bump of +1 at X 5.
    const auto grid =
        UniformProfile(0.0, 0.1, 100, [](double x) { return std::fabs(x - 5.0) < 1e-9 ? x + 1.0 : x; });
    // The flag switches between the two ways of choosing points: index windows on the grid, or
    // testing the coordinates of each point against the box. Both must give the same answers.
    for (const bool uniform : {true, false}) {
        auto profile = grid;
        profile.uniform_sampling = uniform;
        StraightLine straight;
        StraightLine::StraightLineResult result;
        // Around the bump, but the Z band leaves it out.
        straight.SetRegion({true, {4.0, 0.0, 2.0, 5.9}});
        // The box covers X 4 to 6 and Z 0 to 5.9. The bump sits at Z 6, so the points left inside
        // lie on the line z = x.
        ASSERT_TRUE(straight.GetResult(ListOf(profile), GivenLine(1.0, 0.0), result)) << uniform;
        EXPECT_NEAR(result.max_error, 0.0, kStraightTolerance) << uniform;
        // With the bump.
        straight.SetRegion({true, {4.0, 0.0, 2.0, 10.0}});
        ASSERT_TRUE(straight.GetResult(ListOf(profile), GivenLine(1.0, 0.0), result)) << uniform;
        // The bump is 1 above the line vertically, hence 1 / sqrt(2) at right angles to it.
        EXPECT_NEAR(result.max_error, 1.0 / std::sqrt(2.0), kStraightTolerance) << uniform;
        EXPECT_NEAR(result.max_error_x, 5.0, kStraightTolerance) << uniform;
        // Off the profile: nothing measured, the result untouched.
        straight.SetRegion({true, {20.0, 0.0, 2.0, 10.0}});
        result.offset = 42.0;
        // The two paths refuse for different reasons: on the grid the window from X 20 misses the
        // profile and the walk itself fails, off it the walk succeeds but the box takes no point.
        EXPECT_FALSE(straight.GetResult(ListOf(profile), GivenLine(1.0, 0.0), result)) << uniform;
        EXPECT_EQ(result.offset, 42.0);
    }
}

TEST(StraightLineTest, RefusesWhatItCannotMeasure) {
    StraightLine straight;
    StraightLine::StraightLineResult result;
    // A marker value; the last check finds it again if no refusal has written to the result.
    result.std_dev = 7.0;
    const auto points = ListOf(PointProfile({0, 1}, {0, 1}));
    EXPECT_FALSE(straight.GetResult({}, GivenLine(0.0, 0.0), result));
    EXPECT_FALSE(straight.GetResult(points, GivenLine(std::nan(""), 0.0), result));
    EXPECT_FALSE(straight.GetResult(points, GivenLine(0.0, INFINITY), result));
    EXPECT_FALSE(
        straight.GetResult(ListOf(PointProfile({0, 1}, {scan::InvalidValue, NAN})), GivenLine(0, 0), result));
    // One point can be measured against a given line, as shown above, so this refusal comes from
    // the fit.
    EXPECT_FALSE(straight.GetLineMeasurement(ListOf(PointProfile({0}, {1})), result));
    EXPECT_EQ(result.std_dev, 7.0);
}

TEST(StraightLineTest, FittedLineOfNoisyPointsIsThePrincipalAxis) {
    // z = 0.3 x + 2 with noise, checked against the principal axis of the points.
    testing::Jitter jitter(7);
    auto profile =
        UniformProfile(-20.0, 0.05, 801, [&](double x) { return 0.3 * x + 2.0 + jitter.Next(0.05); });
    StraightLine straight;
    StraightLine::StraightLineResult result;
    ASSERT_TRUE(straight.GetLineMeasurement(ListOf(profile), result));
    // One column per point, X in the first row and Z in the second, as the row means and the 2 x 2
    // product below require.
    Eigen::MatrixXd points(2, static_cast<Eigen::Index>(profile.profile_data_x32.size()));
    for (std::size_t i = 0; i < profile.profile_data_x32.size(); ++i) {
        points(0, static_cast<Eigen::Index>(i)) = profile.profile_data_x32[i];
        points(1, static_cast<Eigen::Index>(i)) = profile.profile_data_z32[i];
    }
    const Eigen::Vector2d mean = points.rowwise().mean();
    const Eigen::MatrixXd centred = points.colwise() - mean;
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> solver(centred * centred.transpose());
    // Eigen sorts the eigenvalues in increasing order, so column 1 is the direction of greatest
    // spread. The sign of the vector is arbitrary but cancels in the quotient for k.
    const Eigen::Vector2d axis = solver.eigenvectors().col(1);
    const double k = axis(1) / axis(0);
    EXPECT_NEAR(result.slope, k, 1e-9);
    // The principal axis passes through the mean point, which fixes the intercept.
    EXPECT_NEAR(result.offset, mean(1) - k * mean(0), 1e-9);
    EXPECT_NEAR(result.slope, 0.3, 0.01);
    // The noise, with what the fit's own small error adds.
    EXPECT_LT(result.max_error, 0.06);
    EXPECT_GT(result.min_error, -0.06);
    EXPECT_GT(result.std_dev, 0.0);
    EXPECT_LT(result.std_dev, 0.05);
}

}  // namespace
}  // namespace Quorvane::tools
