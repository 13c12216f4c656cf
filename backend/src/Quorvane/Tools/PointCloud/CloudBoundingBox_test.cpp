/*
 * Checks the bounding box of synthetic plates and flat grids whose sides, centre and angle are
 * known in advance. One group turns a rectangle and compares the minimum-area box and its corner
 * order; the others pin the axis-aligned box, the strict region limits and what a box object keeps
 * between runs. Settings go in first, then compute, and getOutput copies the result out.
 */
#include "Quorvane/Tools/PointCloud/CloudBoundingBox.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::SurfaceGrid;

// Degrees to radians, pi / 180.
constexpr double kBoxDegree = 0.017453292519943295;

// Cells of a fine grid inside a 20 x 8 rectangle centred on (30, 20),
// turned by degrees, at height 2 + 0.01 x.
scan::ScanPointCloudMesh TurnedPlate(double degrees, double longSide = 20.0, double shortSide = 8.0) {
    // The grid spans 0 to 60 on both axes, so a 20 x 8 plate centred on (30, 20) fits at any
    // angle.
    const double c = std::cos(degrees * kBoxDegree);
    const double s = std::sin(degrees * kBoxDegree);
    return SurfaceGrid(301, 301, 0.2, 0.2, 0.0, 0.0, [=](double x, double y) {
        // u and v are the cell's coordinates along the plate's long and short side, found by
        // turning the offset from the centre back by the angle. Cells outside get NaN, which
        // leaves them out of the cloud.
        const double u = (x - 30.0) * c + (y - 20.0) * s;
        const double v = -(x - 30.0) * s + (y - 20.0) * c;
        return std::fabs(u) <= longSide / 2 && std::fabs(v) <= shortSide / 2 ? 2.0 + 0.01 * x : std::nan("");
    });
}

TEST(CloudBoundingBoxTest, RotatedBoxOfTurnedRectangles) {
    struct Case {
        double degrees;
        double longSide;
        double shortSide;
        double angle;
        cv::Point2f p0;  // first two corners in the earlier convention's order
        cv::Point2f p1;
    };
    // At 30 degrees the first corner is u = 10, v = 4: x = 30 + 8.66 - 2 = 36.66 and y = 20 + 5 +
    // 3.46 = 28.46. At 90 degrees the first edge is the short one, so the angle has to come from
    // the second. The square expects 90, as a tie takes the second edge.
    for (const Case& c : {Case{0.0, 20.0, 8.0, 0.0, {40.0F, 24.0F}, {20.0F, 24.0F}},
                          Case{30.0, 20.0, 8.0, 30.0, {36.66F, 28.46F}, {19.35F, 18.47F}},
                          Case{90.0, 20.0, 8.0, 90.0, {34.0F, 30.0F}, {26.0F, 30.0F}},
                          Case{0.0, 10.0, 10.0, 90.0, {35.0F, 25.0F}, {25.0F, 25.0F}}}) {
        SCOPED_TRACE(c.degrees);
        const auto mesh = TurnedPlate(c.degrees, c.longSide, c.shortSide);
        CloudBoundingBox box;
        box.setBoundingBoxType(CloudBoundingBox::Rotated);
        ASSERT_TRUE(box.compute(mesh));
        CloudBoundingBox::BoundingBoxOutPut out;
        std::vector<cv::Point2f> corners;
        box.getOutput(out, corners);
        // The cells reach up to one pitch short of the outline.
        EXPECT_NEAR(out.length, c.longSide, 0.45);
        EXPECT_NEAR(out.width, c.shortSide, 0.45);
        EXPECT_NEAR(out.centerX, 30.0, 0.15);
        EXPECT_NEAR(out.centerY, 20.0, 0.15);
        EXPECT_NEAR(out.centroidX, 30.0, 0.15);
        EXPECT_NEAR(out.centroidY, 20.0, 0.15);
        // The height rises by 0.01 per unit of x, so the middle lies at 2 + 0.01 * 30 = 2.3.
        EXPECT_NEAR(out.centerZ, 2.3, 0.15);
        EXPECT_NEAR(out.angle, c.angle, 1.0);
        ASSERT_EQ(corners.size(), 4U);
        EXPECT_NEAR(corners[0].x, c.p0.x, 0.15);
        EXPECT_NEAR(corners[0].y, c.p0.y, 0.15);
        EXPECT_NEAR(corners[1].x, c.p1.x, 0.15);
        EXPECT_NEAR(corners[1].y, c.p1.y, 0.15);
        for (int k = 0; k < 4; ++k) {
            // Neighbouring edges must be at right angles, so their dot product is near 0.
            const cv::Point2f e = corners[(k + 1) % 4] - corners[k];
            const cv::Point2f f = corners[(k + 2) % 4] - corners[(k + 1) % 4];
            EXPECT_NEAR(e.dot(f), 0.0, 0.05) << k;
        }
    }
}

TEST(CloudBoundingBoxTest, RegularBoxSidesAngleAndOrientation) {
    // 3 columns and 11 rows at pitch 1 span 2 and 10, so the longer side lies along Y at 90
    // degrees, and Down adds 180.
    const auto alongY = SurfaceGrid(3, 11, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 1.0; });
    CloudBoundingBox box;
    box.setBoundingBoxType(CloudBoundingBox::Regular);
    box.setVectorYOrientation(CloudBoundingBox::Down);
    ASSERT_TRUE(box.compute(alongY));
    CloudBoundingBox::BoundingBoxOutPut out;
    std::vector<cv::Point2f> corners;
    box.getOutput(out, corners);
    EXPECT_DOUBLE_EQ(out.length, 10.0);
    EXPECT_DOUBLE_EQ(out.width, 2.0);
    EXPECT_NEAR(out.angle, 270.0, 1e-4);
    EXPECT_DOUBLE_EQ(out.centerX, 1.0);
    EXPECT_DOUBLE_EQ(out.centerY, 5.0);
    // A Regular run produces no corners.
    EXPECT_TRUE(corners.empty());

    // Equal extents: length along Y, angle 90.
    const auto square = SurfaceGrid(5, 5, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return x; });
    CloudBoundingBox up;
    // No setter is called: the defaults are Regular, Up and a region without a polygon.
    ASSERT_TRUE(up.compute(square));
    up.getOutput(out, corners);
    EXPECT_NEAR(out.angle, 90.0, 1e-4);
    EXPECT_DOUBLE_EQ(out.height, 4.0);
    EXPECT_DOUBLE_EQ(out.centerZ, 2.0);
}

TEST(CloudBoundingBoxTest, BoundsAreStrictAndAnEmptyRegionKeepsTheResult) {
    const auto mesh = SurfaceGrid(11, 11, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 1.0; });
    CloudBoundingBox box;
    // The 45 degrees must have no effect, because setCloudRoi ignores the angle.
    box.setCloudRoi({2.0, 2.0, 0.0, 4.0, 4.0, 2.0, 45.0});
    ASSERT_TRUE(box.compute(mesh));
    CloudBoundingBox::BoundingBoxOutPut out;
    std::vector<cv::Point2f> corners;
    box.getOutput(out, corners);
    // Columns 3 .. 5 only: the cells at 2 and 6 lie on the bounds.
    EXPECT_DOUBLE_EQ(out.length, 2.0);
    EXPECT_DOUBLE_EQ(out.centroidX, 4.0);
    // The Z band is now 5 to 7 while the heights are 1, so no point is taken and the centroid of
    // the first run must survive.
    box.setCloudRoi({2.0, 2.0, 5.0, 4.0, 4.0, 2.0, 0.0});
    EXPECT_FALSE(box.compute(mesh));
    box.getOutput(out, corners);
    EXPECT_DOUBLE_EQ(out.centroidX, 4.0);
}

TEST(CloudBoundingBoxTest, RotatedRunsAppendTheirCorners) {
    const auto mesh = TurnedPlate(10.0);
    CloudBoundingBox box;
    box.setBoundingBoxType(CloudBoundingBox::Rotated);
    ASSERT_TRUE(box.compute(mesh));
    // The second run on the same object adds its four corners to the first four, so a caller that
    // wants one outline needs a fresh object for each run.
    ASSERT_TRUE(box.compute(mesh));
    CloudBoundingBox::BoundingBoxOutPut out;
    std::vector<cv::Point2f> corners;
    box.getOutput(out, corners);
    EXPECT_EQ(corners.size(), 8U);
}

}  // namespace
}  // namespace Quorvane::tools
