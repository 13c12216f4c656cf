#include "Quorvane/Tools/PointCloud/FitCylinder.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::SurfaceGrid;

constexpr double kCylinderDegree = 0.017453292519943295;
const FitCylinder::Region kWholeGrid{false, {}};

// Upper half of a cylinder of radius 12 around the axis through (x = 20,
// z = -4), turned in the XY plane by degrees away from Y.
scan::ScanPointCloudMesh Cylinder(double degrees) {
    const double c = std::cos(degrees * kCylinderDegree);
    const double s = std::sin(degrees * kCylinderDegree);
    return SurfaceGrid(121, 121, 0.25, 0.25, 5.0, 0.0, [=](double x, double y) {
        const double across = (x - 20.0) * c - (y - 15.0) * s;
        return std::fabs(across) < 10.0 ? -4.0 + std::sqrt(144.0 - across * across) : std::nan("");
    });
}

TEST(FitCylinderTest, CylinderAlongYGivesItsCircle) {
    const auto mesh = Cylinder(0.0);
    cv::Mat rotation = cv::Mat::zeros(3, 3, CV_64F);
    const int axis = FitCylinder::fitPlanes(mesh, kWholeGrid, {3, 3, 5}, rotation);
    ASSERT_NE(axis, 0);
    FitCylinder::Circle circle;
    if (axis == 2) {
        ASSERT_TRUE(FitCylinder::fitCylinder(mesh, kWholeGrid, circle));
    } else {
        EXPECT_NEAR(rotation.at<double>(1, 1), 1.0, 1e-6);
        ASSERT_TRUE(FitCylinder::fitCylinder(mesh, kWholeGrid, rotation, circle));
    }
    EXPECT_NEAR(circle.first.first, 20.0, 1e-3);
    EXPECT_NEAR(circle.first.second, -4.0, 1e-3);
    EXPECT_NEAR(circle.second, 12.0, 1e-3);
}

TEST(FitCylinderTest, TiltedCylinderTurnsOntoY) {
    const auto mesh = Cylinder(25.0);
    cv::Mat rotation = cv::Mat::zeros(3, 3, CV_64F);
    ASSERT_EQ(FitCylinder::fitPlanes(mesh, kWholeGrid, {2, 2, 5}, rotation), 1);
    // The axis direction (sin 25, cos 25, 0) goes onto Y.
    const cv::Vec3d axis(std::sin(25.0 * kCylinderDegree), std::cos(25.0 * kCylinderDegree), 0.0);
    const cv::Mat turned = rotation * cv::Mat(axis);
    EXPECT_NEAR(std::fabs(turned.at<double>(1)), 1.0, 1e-4);
    FitCylinder::Circle circle;
    ASSERT_TRUE(FitCylinder::fitCylinder(mesh, kWholeGrid, rotation, circle));
    EXPECT_NEAR(circle.second, 12.0, 0.01);
}

TEST(FitCylinderTest, DegenerateCloudsFail) {
    // A flat strip: every point on one line across the axis.
    const auto flat = SurfaceGrid(20, 20, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 3.0; });
    FitCylinder::Circle circle{{7.0, 7.0}, 7.0};
    EXPECT_FALSE(FitCylinder::fitCylinder(flat, kWholeGrid, circle));
    // No point inside the region's band.
    const FitCylinder::Region above{true, {0.0, 0.0, 50.0, 10.0, 10.0, 1.0, 0.0}};
    EXPECT_FALSE(FitCylinder::fitCylinder(flat, above, circle));
    EXPECT_DOUBLE_EQ(circle.second, 7.0);
    // A region narrower than three half windows finds no axis.
    cv::Mat rotation = cv::Mat::zeros(3, 3, CV_64F);
    const FitCylinder::Region narrow{true, {0.0, 0.0, 0.0, 5.0, 19.0, 10.0, 0.0}};
    EXPECT_EQ(FitCylinder::fitPlanes(flat, narrow, {1, 1, 5}, rotation), 0);
    // Regions include their last row and column: the band of row 19 counts.
    auto edge = Cylinder(0.0);
    const FitCylinder::Region inclusive{true, {5.0, 0.0, -100.0, 30.0, 0.0, 200.0, 0.0}};
    ASSERT_TRUE(FitCylinder::fitCylinder(edge, inclusive, circle));
    EXPECT_NEAR(circle.second, 12.0, 1e-3);
}

}  // namespace
}  // namespace Quorvane::tools
