/*
 * Checks the ellipse fit against points computed from known ellipses, so centre, axes, angle and
 * highest point can be compared with exact values. One parameterised test covers the plain fit
 * over several shapes; the others cover outlier removal, the region and inputs that hold no
 * ellipse. Expected top points come from the parametric form, independent of the conic formulas
 * under test.
 */
#include "Quorvane/Tools/profile/algorithms/Ellipsefit.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

using testing::PointProfile;

constexpr double kPi = 3.14159265358979323846;

struct Shape {
    double centre_x;
    double centre_z;
    double major;
    double minor;
    double degrees;  // direction of the major axis
};

// count points of the ellipse, evenly in the parameter.
scan::ProfileData EllipsePoints(const Shape& shape, int count) {
    std::vector<double> xs;
    std::vector<double> zs;
    const double angle = shape.degrees * kPi / 180.0;
    for (int i = 0; i < count; ++i) {
        // Dividing by count, not count - 1, stops one step short of the full turn, so the first
        // point is not repeated.
        const double t = 2.0 * kPi * i / count;
        xs.push_back(shape.centre_x + shape.major * std::cos(angle) * std::cos(t) -
                     shape.minor * std::sin(angle) * std::sin(t));
        zs.push_back(shape.centre_z + shape.major * std::sin(angle) * std::cos(t) +
                     shape.minor * std::cos(angle) * std::sin(t));
    }
    return PointProfile(xs, zs);
}

// Highest point of the ellipse, from its parametric form.
std::pair<double, double> Highest(const Shape& shape) {
    const double angle = shape.degrees * kPi / 180.0;
    // Height over t is a sum of major * sin(angle) * cos(t) and minor * cos(angle) * sin(t). This
    // t gives both terms a sign that makes them non-negative, so it is the maximum and not the
    // minimum. At 0 degrees with minor 2, t is 90 degrees and the top lies 2 above the centre.
    const double t = std::atan2(shape.minor * std::cos(angle), shape.major * std::sin(angle));
    return {shape.centre_x + shape.major * std::cos(angle) * std::cos(t) - shape.minor * std::sin(angle) * std::sin(t),
            shape.centre_z + shape.major * std::sin(angle) * std::cos(t) + shape.minor * std::cos(angle) * std::sin(t)};
}

class ExactEllipse : public ::testing::TestWithParam<Shape> {};

TEST_P(ExactEllipse, FitGivesCentreAxesAngleAndHighestPoint) {
    const Shape shape = GetParam();
    Ellipsefit fit;
    const auto [found, x, z] = fit.excute(EllipsePoints(shape, 60));
    ASSERT_TRUE(found);
    const auto [highX, highZ] = Highest(shape);
    EXPECT_NEAR(x, highX, 1e-6);
    EXPECT_NEAR(z, highZ, 1e-6);
    const Ellipsefit::Ellipse ellipse = fit.getellipse();
    EXPECT_NEAR(ellipse[0], shape.centre_x, 1e-6);
    EXPECT_NEAR(ellipse[1], shape.centre_z, 1e-6);
    EXPECT_NEAR(ellipse[2], shape.minor, 1e-6);
    EXPECT_NEAR(ellipse[3], shape.major, 1e-6);
    // A circle has no major direction, so its angle is arbitrary and only has to be finite.
    if (shape.major != shape.minor) {
        EXPECT_NEAR(ellipse[4], shape.degrees, 1e-6);
    }
    EXPECT_TRUE(std::isfinite(ellipse[4]));
}

// The 120 degree shape needs the half turn that getellipse adds to angles below -45. At 90 degrees
// rounding decides whether the halved atan2 lands near 90 or -90, and the same half turn brings
// both to 90. The last shape is a circle.
INSTANTIATE_TEST_SUITE_P(Ellipsefit, ExactEllipse,
                         ::testing::Values(Shape{3.0, 5.0, 4.0, 2.0, 30.0}, Shape{-1.0, 2.0, 3.0, 1.0, 120.0},
                                           Shape{10.0, 20.0, 5.0, 2.0, 0.0}, Shape{10.0, 20.0, 5.0, 2.0, 90.0},
                                           Shape{0.0, 7.0, 2.5, 2.5, 0.0}));

TEST(Ellipsefit, OutliersWithTheLargestResidualsAreRemoved) {
    const Shape shape{3.0, 5.0, 4.0, 2.0, 30.0};
    scan::ProfileData profile = EllipsePoints(shape, 25);
    for (std::size_t i : {2u, 9u, 17u}) {
        // Only z moves, so x still tells which point was removed; the filter copies it unchanged,
        // which allows the exact comparison below.
        profile.profile_data_z32[i] += 0.8;
    }
    Ellipsefit fit;
    fit.outlier_fraction = 10.0;  // round(2.5) = 3 of 25
    const auto [found, x, z] = fit.excute(profile);
    ASSERT_TRUE(found);
    ASSERT_EQ(fit.removed_points.size(), 3u);
    for (const auto& [removedX, removedZ] : fit.removed_points) {
        EXPECT_TRUE(removedX == profile.profile_data_x32[2] || removedX == profile.profile_data_x32[9] ||
                    removedX == profile.profile_data_x32[17]);
    }
    // The 22 points left lie on the ellipse, so the second fit meets it again; with the shifted
    // points still in, it would not.
    EXPECT_NEAR(z, Highest(shape).second, 1e-6);

    Ellipsefit all;
    all.outlier_fraction = 100.0;  // the second fit has nothing, the first stays
    EXPECT_TRUE(std::get<0>(all.excute(profile)));
    EXPECT_EQ(all.removed_points.size(), 25u);
}

TEST(Ellipsefit, RegionKeepsOnlyItsPoints) {
    Ellipsefit fit;
    fit.SetRegion({true, {-10.0, 5.0, 30.0, 10.0}});  // the upper half of the first shape
    // The mean of the upper half is not the ellipse's centre, so this also checks that the means
    // are added back correctly. The top lies at 5 + sqrt(7), about 7.65, inside the region's z
    // range of 5 to 15.
    const auto [found, x, z] = fit.excute(EllipsePoints({3.0, 5.0, 4.0, 2.0, 30.0}, 60));
    ASSERT_TRUE(found);
    EXPECT_LT(fit.profile.profile_data_z32.size(), 60u);
    EXPECT_NEAR(z, Highest({3.0, 5.0, 4.0, 2.0, 30.0}).second, 1e-6);
}

TEST(Ellipsefit, DegenerateInputsFail) {
    const double missing = scan::InvalidValue;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        scan::ProfileData profile;
    };
    // The first three cases leave no points after reading. The identical, collinear and vertical
    // points are enough in number but make the linear part's matrix singular. The four points lie
    // on a unit circle and fail by their count alone.
    const Case cases[] = {
        {"empty", scan::ProfileData{}},
        {"all missing", PointProfile({0, 1, 2, 3, 4, 5}, std::vector<double>(6, missing))},
        {"NaN and inf", PointProfile({0, 1, 2, 3, 4, 5}, {nan, INFINITY, -INFINITY, nan, nan, nan})},
        {"identical", PointProfile(std::vector<double>(8, 1.0), std::vector<double>(8, 2.0))},
        {"collinear", PointProfile({0, 1, 2, 3, 4, 5, 6}, {0, 2, 4, 6, 8, 10, 12})},
        {"vertical", PointProfile(std::vector<double>(7, 3.0), {0, 1, 2, 3, 4, 5, 6})},
        {"four points", PointProfile({1, 0, -1, 0}, {0, 1, 0, -1})},
    };
    for (const Case& c : cases) {
        Ellipsefit fit;
        const auto [found, x, z] = fit.excute(c.profile);
        EXPECT_FALSE(found) << c.what;
        // A failed run reports zeros, not the NaN that the conic formulas can give.
        EXPECT_EQ(x, 0.0) << c.what;
    }
}

}  // namespace
}  // namespace Quorvane::tools
