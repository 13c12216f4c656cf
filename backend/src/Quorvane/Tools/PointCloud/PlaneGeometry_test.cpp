/*
 * Checks the plane conversions against values worked out apart from the class, then checks the
 * normal at right angles and the refusal of input that is not finite. The first test runs each
 * plane both ways and confirms that its points have zero signed distance. The second calls Normal
 * directly with angles whose planes are vertical or tilted past 90 degrees.
 */
#include "Quorvane/Tools/PointCloud/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

TEST(PlaneGeometry, FittedPlanesAndTheirFeaturesAreInverse) {
    struct Case {
        const char* name;
        PlaneGeometry::Slopes slopes;
        PlaneGeometry::Angles angles;
    };
    // z = sx x + sy y + z0: X = atan sy, Y = atan(sx cos X), D = z0 / sqrt(1 + sx^2 + sy^2).
    const double tiltedX = std::atan(0.5) * 180.0 / M_PI;
    const double bothX = std::atan(-0.25) * 180.0 / M_PI;
    const double bothY = std::atan(0.5 * std::cos(std::atan(-0.25))) * 180.0 / M_PI;
    // The divisors are the tilt lengths written out: the last row has 1 + 0.5^2 + 0.25^2 = 1.3125
    // under the root.
    const Case cases[] = {
        {"level", {0.0, 0.0, 3.0}, {0.0, 0.0, 3.0}},
        {"tilted in x", {0.0, 0.5, 2.0}, {tiltedX, 0.0, 2.0 / std::sqrt(1.25)}},
        {"tilted in y", {1.0, 0.0, -2.0}, {0.0, 45.0, -2.0 / std::sqrt(2.0)}},
        {"both", {0.5, -0.25, 4.0}, {bothX, bothY, 4.0 / std::sqrt(1.3125)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaneGeometry::Angles angles;
        ASSERT_TRUE(PlaneGeometry::FromSlopes(c.slopes, angles));
        EXPECT_NEAR(angles.x_angle, c.angles.x_angle, 1e-12);
        EXPECT_NEAR(angles.y_angle, c.angles.y_angle, 1e-12);
        EXPECT_NEAR(angles.distance, c.angles.distance, 1e-12);
        PlaneGeometry::Slopes slopes;
        // The input is the expected angles of the row, not the ones just computed, so an error in
        // FromSlopes cannot cancel one in ToSlopes.
        ASSERT_TRUE(PlaneGeometry::ToSlopes(c.angles, slopes));
        EXPECT_NEAR(slopes.x_slope, c.slopes.x_slope, 1e-12);
        EXPECT_NEAR(slopes.y_slope, c.slopes.y_slope, 1e-12);
        EXPECT_NEAR(slopes.height, c.slopes.height, 1e-12);

        // Points of the fitted plane lie on n . p = D, the normal upwards.
        PlaneGeometry::Vector normal{};
        ASSERT_TRUE(PlaneGeometry::Normal(c.angles.x_angle, c.angles.y_angle, normal));
        EXPECT_GT(normal[2], 0.0);
        EXPECT_NEAR(std::hypot(std::hypot(normal[0], normal[1]), normal[2]), 1.0, 1e-12);
        // The origin checks the offset alone; the two other points have both coordinates non-zero,
        // so a wrong sign in either tilted slope would show.
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{3.0, -2.0}, std::pair{-7.5, 11.0}}) {
            const double z = c.slopes.x_slope * x + c.slopes.y_slope * y + c.slopes.height;
            EXPECT_NEAR(PlaneGeometry::SignedDistance(normal, c.angles.distance, {x, y, z}), 0.0, 1e-12);
            // Raising a point by 1 in z adds exactly normal[2] to n . p, which is 1 / sqrt(2) for
            // the row tilted in y. This also fixes the sign: points above the plane are positive.
            EXPECT_NEAR(PlaneGeometry::SignedDistance(normal, c.angles.distance, {x, y, z + 1.0}), normal[2],
                        1e-12);
        }
    }
}

TEST(PlaneGeometry, RightAnglesGiveAPlaneAndValuesThatAreNotFiniteAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // n = (t, -tan x, 1) / sqrt(1 + tan^2 x + t^2), t = -tan y / cos x.
    struct Case {
        double x, y;
        PlaneGeometry::Vector normal;
    };
    // For 120 degrees tan x is -1.732, so q = sqrt(1 + 3) = 2 and the normal is (0, 0.866, 0.5).
    // At the right angles the z component is about 6e-17, which the tolerance accepts as 0.
    const Case cases[] = {{90.0, 0.0, {0.0, -1.0, 0.0}},
                          {0.0, -90.0, {1.0, 0.0, 0.0}},
                          {120.0, 0.0, {0.0, 0.8660254037844386, 0.5}}};
    for (const auto& c : cases) {
        PlaneGeometry::Vector normal{};
        ASSERT_TRUE(PlaneGeometry::Normal(c.x, c.y, normal)) << c.x << " " << c.y;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(normal[axis], c.normal[axis], 1e-12) << c.x << " " << c.y << " " << axis;
        }
    }
    PlaneGeometry::Vector normal{};
    // One bad value sits in each position, so both halves of the check in Normal are reached.
    for (const auto& [x, y] : {std::pair{nan, 0.0}, std::pair{0.0, inf}}) {
        EXPECT_FALSE(PlaneGeometry::Normal(x, y, normal)) << x << " " << y;
    }
    PlaneGeometry::Slopes slopes;
    // The angles are good here, so the refusal comes from the distance check in ToSlopes and not
    // from Normal.
    EXPECT_FALSE(PlaneGeometry::ToSlopes({0.0, 0.0, nan}, slopes));
    PlaneGeometry::Angles angles;
    EXPECT_FALSE(PlaneGeometry::FromSlopes({inf, 0.0, 0.0}, angles));
    EXPECT_FALSE(PlaneGeometry::FromSlopes({0.0, 0.0, nan}, angles));
}

}  // namespace
}  // namespace Quorvane::tools
