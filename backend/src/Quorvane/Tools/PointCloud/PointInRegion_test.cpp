/*
 * These tests pin down the exact border rules of the region tests with points inside, outside and
 * on the borders. Polygons, circle rings and ellipse rings take their border points as inside,
 * while the centre of a ring is never inside. The circle and ellipse tests reuse one region object
 * and change its fields between checks, so each expectation depends on the assignments above it.
 */
#include "Quorvane/Tools/PointCloud/PointInRegion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

struct PolygonCase {
    RegionPoint point;
    bool inside;
};

TEST(PointInRegion, PolygonEdgesAndVerticesAreInside) {
    const RegionPolygon square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const PolygonCase cases[] = {
        {{1, 1}, true},   {{2, 1}, true},  {{3, 1}, false},    {{1, 2.5}, false},
        {{0, 0}, true},   {{1, 0}, true},  {{1, 2}, true},     {{0, 1}, true},
        {{-1, 0}, false}, {{3, 0}, false}, {{1, -0.5}, false}, {{1.999, 1.999}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isInPolygon(c.point, square), c.inside) << c.point.first << ", " << c.point.second;
    }
    EXPECT_FALSE(isInPolygon({0, 0}, {}));
    EXPECT_TRUE(isInPolygon({1, 1}, {{1, 1}})) << "a one-vertex polygon holds its vertex";
    // A horizontal edge at the point's height does not flip the flag.
    const RegionPolygon step{{0, 0}, {4, 0}, {4, 1}, {2, 1}, {2, 3}, {0, 3}};
    // (1, 1) has the same y as the edge from (4, 1) to (2, 1) without lying on it. (3, 2) lies in
    // the notch to the right of x = 2.
    EXPECT_TRUE(isInPolygon({1, 1}, step));
    EXPECT_FALSE(isInPolygon({3, 2}, step));
    // Both points are on the line y = x; (3, 3) fails because it lies past the end (2, 2).
    EXPECT_TRUE(onSegment({1, 1}, {0, 0}, {2, 2}));
    EXPECT_FALSE(onSegment({3, 3}, {0, 0}, {2, 2}));
}

TEST(PointInRegion, RotationTurnsCounterClockwise) {
    // The point is (1, 0) from the centre; a quarter turn makes that (0, 1), hence (1, 2).
    const RegionPoint turned = rotation({2, 1}, {1, 1}, 90.0);
    EXPECT_NEAR(turned.first, 1.0, 1e-12);
    EXPECT_NEAR(turned.second, 2.0, 1e-12);
}

struct SectorCase {
    const char* name;
    double start;
    double range;
    RegionPoint point;  // about the centre (0, 0)
    bool inside;
};

TEST(PointInRegion, CircleRingsAndSectors) {
    CircleRegion circle;
    circle.innerRadius = 0.0;
    circle.outerRadius = 5.0;
    const double s30 = std::sin(30.0 * M_PI / 180.0), c30 = std::cos(30.0 * M_PI / 180.0);
    // A sector of 300 + 120 ends at 420, which is 60 after a full turn, so 10 and 330 degrees are
    // in and 90 is out.
    const SectorCase cases[] = {
        {"full circle", 0, 360, {-2, 0}, true},
        {"outside the outer radius", 0, 360, {5.5, 0}, false},
        {"on the outer radius", 0, 360, {5, 0}, true},
        {"the centre", 0, 360, {0, 0}, false},
        {"sector 300 + 120 takes 10 degrees", 300, 120, {3 * std::cos(0.1745), 3 * std::sin(0.1745)}, true},
        {"sector 300 + 120 takes 330 degrees", 300, 120, {3 * c30, -3 * s30}, true},
        {"sector 300 + 120 leaves 90 degrees", 300, 120, {0, 3}, false},
        {"sector 0 + 90 leaves 180 degrees", 0, 90, {-3, 0}, false},
        {"sector 90 + 180 takes 180 degrees", 90, 180, {-3, 0}, true},
        {"a negative range takes nothing", 0, -10, {3, 0}, false},
    };
    for (const auto& c : cases) {
        circle.sectorStartAngle = c.start;
        circle.sectorAngleRange = c.range;
        EXPECT_EQ(isInCircle(c.point, {0, 0}, circle), c.inside) << c.name;
    }
    // The last table case left a range of -10, which takes nothing. Without the full sector, the
    // checks for false below would pass whatever the radii.
    circle.sectorStartAngle = 0;
    circle.sectorAngleRange = 360;
    circle.innerRadius = 3;
    circle.outerRadius = 0;
    EXPECT_FALSE(isInCircle({2, 0}, {0, 0}, circle)) << "outer below inner";
    circle.outerRadius = 5;
    EXPECT_FALSE(isInCircle({2, 0}, {0, 0}, circle)) << "in the hole";
    EXPECT_TRUE(isInCircle({3, 0}, {0, 0}, circle)) << "on the inner radius";
    // Directions are counted from the region's own axis.
    circle.angle = 90.0;
    // The sector now covers 90 to 135 degrees of the plane. (-0.1, 3) points at about 91.9 degrees
    // and is in; (3, 0.1) points at about 1.9 and is out.
    circle.innerRadius = 0;
    circle.sectorAngleRange = 45;
    EXPECT_TRUE(isInCircle({-0.1, 3}, {0, 0}, circle));
    EXPECT_FALSE(isInCircle({3, 0.1}, {0, 0}, circle));
}

TEST(PointInRegion, EllipseRingsFollowTheRegionAxes) {
    EllipseRegion ellipse;
    // Full lengths of 10 and 4 reach 5 and 2 from the centre, so 4.9 along x is in and 2.1 along y
    // is out.
    ellipse.outerAxisX = 10;
    ellipse.outerAxisY = 4;
    ellipse.innerAxisX = 0;
    ellipse.innerAxisY = 0;
    EXPECT_TRUE(isInEllipse({4.9, 0}, {0, 0}, ellipse)) << "no hole with inner axes 0";
    EXPECT_FALSE(isInEllipse({0, 2.1}, {0, 0}, ellipse));
    EXPECT_FALSE(isInEllipse({0, 0}, {0, 0}, ellipse)) << "the centre";
    ellipse.angle = 90.0;
    EXPECT_TRUE(isInEllipse({0, 4.9}, {0, 0}, ellipse)) << "the x axis runs along y";
    EXPECT_FALSE(isInEllipse({4.9, 0}, {0, 0}, ellipse));
    ellipse.angle = 0.0;
    // The hole reaches 2 along x, so x = 1 is in it and x = 2 is on its border, which counts as
    // inside.
    ellipse.innerAxisX = 4;
    ellipse.innerAxisY = 2;
    EXPECT_FALSE(isInEllipse({1, 0}, {0, 0}, ellipse)) << "in the hole";
    EXPECT_TRUE(isInEllipse({2, 0}, {0, 0}, ellipse)) << "on the inner ellipse";
}

}  // namespace
}  // namespace Quorvane::tools
