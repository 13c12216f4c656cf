/*
 * Checks the outline matcher on small synthetic height grids whose expected outlines, areas and
 * scores can be worked out by hand. Most cases follow the matcher's own order: an image is built
 * from the grid, outlines are sought in that image, and the outlines are then filtered, either
 * alone for teaching or against a taught outline for matching. State passes between these steps
 * through the public fields of one matcher object, so a new object is used wherever a case must
 * start clean.
 */
#include "Quorvane/Tools/PointCloud/CloudMatchShapes.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::SurfaceGrid;

constexpr double kShapeDegree = 0.017453292519943295;

// A raised L-shaped plate (height 5) on a floor at 0, turned about (20, 20).
scan::ScanPointCloudMesh RaisedL(double degrees) {
    // The grid point is turned back into the plate's own frame, so the limits on u and v stay the
    // same at every angle. The farthest corner, (-8, -10), lies about 12.8 from the centre, so the
    // plate stays on the 0 to 40 grid however it is turned.
    const double c = std::cos(degrees * kShapeDegree);
    const double s = std::sin(degrees * kShapeDegree);
    return SurfaceGrid(201, 201, 0.2, 0.2, 0.0, 0.0, [=](double x, double y) {
        const double u = (x - 20.0) * c + (y - 20.0) * s;
        const double v = -(x - 20.0) * s + (y - 20.0) * c;
        const bool foot = u > -8.0 && u < 8.0 && v > -10.0 && v < -4.0;
        const bool leg = u > -8.0 && u < -2.0 && v > -10.0 && v < 10.0;
        return foot || leg ? 5.0 : 0.0;
    });
}

// The slice from 2.5 to 10 holds the plate at 5 and leaves out the floor at 0. The L covers 96 +
// 120 - 36 = 180 square units, within the area limits; its roughly 4500 cells would not be, so the
// limits count metric area.
CloudMatchShapes SliceFinder() {
    CloudMatchShapes shapes;
    shapes.lowerZ = 2.5;
    shapes.upperZ = 10.0;
    shapes.minArea = 10.0;
    shapes.maxArea = 1000.0;
    shapes.minAspect = 0.0;
    shapes.maxAspect = 1.0;
    // Turned pixel outlines score up to about 0.08 against the upright one.
    shapes.matchThreshold = 0.15;
    return shapes;
}

// The order matters: meshToMat fills the image that seekContours reads, and the teaching filter
// then works on the outlines found. The mean is exactly 5 because floor cells are not foreground.
CloudMatchShapes::Contours OutlinesOf(CloudMatchShapes& shapes, const scan::ScanPointCloudMesh& mesh) {
    double mean = 0.0;
    shapes.meshToMat(mesh, mean);
    EXPECT_DOUBLE_EQ(mean, 5.0);
    shapes.seekContours();
    CloudMatchShapes::Contours kept;
    shapes.featuresAndFilter(shapes.outlines, kept);
    return kept;
}

TEST(CloudMatchShapesTest, AShapeMatchesItselfAndItsTurnedCopies) {
    auto teacher = SliceFinder();
    const auto taught = OutlinesOf(teacher, RaisedL(0.0));
    ASSERT_EQ(taught.size(), 1U);
    for (const double degrees : {0.0, 30.0, 90.0, 135.0}) {
        SCOPED_TRACE(degrees);
        auto matcher = SliceFinder();
        double mean = 0.0;
        matcher.meshToMat(RaisedL(degrees), mean);
        matcher.seekContours();
        CloudMatchShapes::Contours kept;
        std::vector<double> scores;
        ASSERT_TRUE(matcher.featuresAndFilter(taught.front(), matcher.outlines, kept, scores));
        ASSERT_EQ(scores.size(), 1U);
        // Only the unturned copy yields the same pixels as the taught plate, so only there is the
        // distance exactly 0.
        if (degrees == 0.0) {
            EXPECT_DOUBLE_EQ(scores.front(), 0.0);
        }
        EXPECT_LT(scores.front(), matcher.matchThreshold);
    }
    // A rectangle is no L.
    auto other = SliceFinder();
    double mean = 0.0;
    // This bar of about 16 x 6 has an area near 96 and an aspect near 0.375, so it passes both
    // filters and only the shape distance can reject it.
    other.meshToMat(SurfaceGrid(201, 201, 0.2, 0.2, 0.0, 0.0,
                                [](double x, double y) {
                                    return std::fabs(x - 20) < 8 && std::fabs(y - 20) < 3 ? 5.0 : 0.0;
                                }),
                    mean);
    other.seekContours();
    CloudMatchShapes::Contours kept;
    std::vector<double> scores;
    EXPECT_FALSE(other.featuresAndFilter(taught.front(), other.outlines, kept, scores));
}

// Pins the outline order of the contour search on a small known image.
TEST(CloudMatchShapesTest, OutlineOrderOfASquareWithAHole) {
    CloudMatchShapes shapes;
    shapes.lowerZ = 0.5;
    shapes.upperZ = 2.0;
    const auto mesh = SurfaceGrid(7, 7, 1.0, 1.0, 0.0, 0.0, [](double x, double y) {
        const bool ring = x >= 1 && x <= 5 && y >= 1 && y <= 5 && !(x == 3 && y == 3);
        return ring ? 1.0 : 0.0;
    });
    double mean = 0.0;
    shapes.meshToMat(mesh, mean);
    shapes.seekContours();
    ASSERT_EQ(shapes.outlines.size(), 2U);
    // Points are (column, row), and every border pixel is listed. The polygon runs through pixel
    // centres, so five pixels a side enclose 4 x 4 = 16, not 25.
    const CloudMatchShapes::Contour outer{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5},
                                          {5, 5}, {5, 4}, {5, 3}, {5, 2}, {5, 1}, {4, 1}, {3, 1}, {2, 1}};
    // The hole's outline consists of the four foreground pixels beside the missing cell (3, 3),
    // not of the cell itself.
    const CloudMatchShapes::Contour hole{{2, 3}, {3, 2}, {4, 3}, {3, 4}};
    EXPECT_EQ(shapes.outlines[0], outer);
    EXPECT_EQ(shapes.outlines[1], hole);
    EXPECT_DOUBLE_EQ(shapes.contourArea(outer), 16.0);
    EXPECT_DOUBLE_EQ(shapes.contourArea2(outer), 16.0);
    EXPECT_DOUBLE_EQ(shapes.contourPerimeter(outer), 16.0);
    double x = 0.0;
    double y = 0.0;
    shapes.contourCenter(outer, x, y);
    EXPECT_DOUBLE_EQ(x, 3.0);
    EXPECT_DOUBLE_EQ(y, 3.0);
    double shortSide = 0.0;
    double longSide = 0.0;
    shapes.contourRect(outer, shortSide, longSide);
    EXPECT_NEAR(shortSide, 4.0, 1e-5);
    EXPECT_NEAR(longSide, 4.0, 1e-5);
}

TEST(CloudMatchShapesTest, AspectBoundsAreStrictWhileTeachingAndInclusiveWhileMatching) {
    CloudMatchShapes shapes;
    // No image is built here, so the pitches that meshToMat would take from a grid are set by
    // hand.
    shapes.xPitch = shapes.yPitch = 1.0;
    shapes.minArea = 0.0;
    shapes.maxArea = 1e9;
    shapes.minAspect = 0.5;  // the 8 x 4 rectangle's ratio
    shapes.maxAspect = 1.0;
    shapes.matchThreshold = 1.0;
    const CloudMatchShapes::Contour rectangle{{0, 0}, {8, 0}, {8, 4}, {0, 4}};
    CloudMatchShapes::Contours kept;
    shapes.featuresAndFilter({rectangle}, kept);
    EXPECT_TRUE(kept.empty());
    std::vector<double> scores;
    EXPECT_TRUE(shapes.featuresAndFilter(rectangle, {rectangle}, kept, scores));
    // A distance equal to the threshold is no match.
    shapes.matchThreshold = 0.0;
    scores.clear();
    EXPECT_FALSE(shapes.featuresAndFilter(rectangle, {rectangle}, kept, scores));
}

TEST(CloudMatchShapesTest, TurnedRectangleImageAndTranslation) {
    CloudMatchShapes shapes;
    shapes.lowerZ = -1.0;
    shapes.upperZ = 1.0;
    // The square spans 2 to 8 about (5, 5). Turned by 45 degrees it reaches 5 +- 4.24, still on
    // the grid, and leaves the corners of its image window as background.
    shapes.rectangle = {2.0, 2.0, -1.0, 6.0, 6.0, 2.0, 45.0};
    const auto mesh = SurfaceGrid(21, 21, 0.5, 0.5, 0.0, 0.0, [](double, double) { return 0.0; });
    double mean = 1.0;
    ASSERT_EQ(shapes.initRectangleMat(mesh, mean), 1);
    EXPECT_DOUBLE_EQ(mean, 0.0);
    ASSERT_FALSE(shapes.image.empty());
    EXPECT_EQ(shapes.image.at<std::uint8_t>(0, 0), 0);
    EXPECT_EQ(shapes.image.at<std::uint8_t>(shapes.image.rows / 2, shapes.image.cols / 2), 255);
    // One point is put in beforehand to show that the translation appends and does not clear.
    std::vector<cv::Point2d> points{{-1.0, -1.0}};
    shapes.trancelation(CloudMatchShapes::Contour{{0, 0}}, points);
    ASSERT_EQ(points.size(), 2U);
    // Pixel 0 of the cut-out image is grid column offsetColumn, so the offset must be added before
    // scaling by the pitch of 0.5.
    EXPECT_DOUBLE_EQ(points[1].x, shapes.offsetColumn * 0.5);
    shapes.rectangle.x_ = 100.0;
    EXPECT_EQ(shapes.initRectangleMat(mesh, mean), 0);
}

}  // namespace
}  // namespace Quorvane::tools
