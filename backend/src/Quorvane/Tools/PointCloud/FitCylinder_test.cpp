#include "Quorvane/Tools/PointCloud/FitCylinder.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/core/ParallelBlocks.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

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
    // A region of one row index (length 0) reads no row at all.
    const auto edge = Cylinder(0.0);
    const FitCylinder::Region oneRow{true, {5.0, 0.0, -100.0, 30.0, 0.0, 200.0, 0.0}};
    EXPECT_FALSE(FitCylinder::fitCylinder(edge, oneRow, circle));
    EXPECT_DOUBLE_EQ(circle.second, 7.0);
}

TEST(FitCylinderTest, TheRegionsLastRowAndColumnStayOut) {
    // x 10 .. 30 is columns 20 .. 100, y 0 .. 5 rows 0 .. 20. Heights of 50
    // on row 20 and column 100 lie in the band but are never read: the
    // circle is that of the cylinder's own cells.
    auto mesh = Cylinder(0.0);
    for (int i = 0; i <= 100; ++i) {
        if (i >= 20) {
            mesh.heights_[static_cast<std::size_t>(20 * mesh.width_ + i)] = 50.0F;
        }
        if (i <= 20) {
            mesh.heights_[static_cast<std::size_t>(i * mesh.width_ + 100)] = 50.0F;
        }
    }
    const FitCylinder::Region region{true, {10.0, 0.0, -100.0, 20.0, 5.0, 200.0, 0.0}};
    FitCylinder::Circle circle;
    ASSERT_TRUE(FitCylinder::fitCylinder(mesh, region, circle));
    EXPECT_NEAR(circle.first.first, 20.0, 1e-3);
    EXPECT_NEAR(circle.first.second, -4.0, 1e-3);
    EXPECT_NEAR(circle.second, 12.0, 1e-3);
}

TEST(FitCylinderTest, FewerThanThreeLocalPlanesFindNoAxis) {
    // 7 x 5 cells, window 3 (h = 1): centres in row 1 only (row step 10) and
    // columns 1 .. 5 by the column step; every window full. The region
    // x 0 .. 6, y 0 .. 4 (columns 0 .. 6, rows 0 .. 4) leaves out its last
    // column: centre columns 1 .. 4.
    const auto level = SurfaceGrid(7, 5, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return 0.5 * x; });
    const FitCylinder::Region region{true, {0.0, 0.0, -1.0, 6.0, 4.0, 10.0, 0.0}};
    const struct {
        const FitCylinder::Region* region;
        int columnStep;
        int planes;
    } cases[] = {
        {&kWholeGrid, 4, 2}, {&kWholeGrid, 5, 1}, {&kWholeGrid, 2, 3}, {&region, 2, 2}, {&region, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planes);
        cv::Mat rotation(3, 3, CV_64F, cv::Scalar(7.0));
        const int axis = FitCylinder::fitPlanes(level, *c.region, {10, c.columnStep, 3}, rotation);
        if (c.planes < 3) {
            EXPECT_EQ(axis, 0);
            EXPECT_EQ(cv::countNonZero(rotation != 7.0), 0);
        } else {
            EXPECT_NE(axis, 0);
        }
    }
}

// The reference road of the axis: each centre's window with its offset sums started
// from the full window's, the local normal as the last eigenvector row, the
// outer products added centre after centre (rows in order, columns in order
// within a row) or, for comparison, in sums of eight sampled rows joined
// afterwards; then the axis and the turn onto Y.
struct ReferenceRoad {
    cv::Matx33d normals = cv::Matx33d::zeros();
    cv::Matx33d blockJoined = cv::Matx33d::zeros();
    int planes = 0;
    cv::Mat rotation = cv::Mat::zeros(3, 3, CV_64F);
};

ReferenceRoad ReferenceAxis(const scan::ScanPointCloudMesh& mesh, int rowStep, int columnStep, int window) {
    const int h = window / 2, side = 2 * h + 1;
    const int minimum = static_cast<int>(side * side * 0.5);
    const auto height = [&](int column, int row) {
        return mesh.heights_[static_cast<std::size_t>(row) * mesh.width_ + column];
    };
    const auto lastRow = [](const cv::Mat& m) {
        cv::Mat values, vectors;
        cv::eigen(m, values, vectors);
        return vectors.row(2).clone();
    };
    double fullXX = 0.0, fullYY = 0.0;
    for (int k = -h; k <= h; ++k) {
        for (int l = -h; l <= h; ++l) {
            fullXX += (l * mesh.x_pitch_) * (l * mesh.x_pitch_);
            fullYY += (k * mesh.y_pitch_) * (k * mesh.y_pitch_);
        }
    }
    ReferenceRoad steps;
    cv::Matx33d block = cv::Matx33d::zeros();
    int sampled = 0;
    for (int row = std::min(mesh.height_, h); row < std::max(0, mesh.height_ - h);
         row += rowStep, ++sampled) {
        if (sampled % 8 == 0) {
            steps.blockJoined += block;
            block = cv::Matx33d::zeros();
        }
        for (int column = std::min(mesh.width_, h); column < std::max(0, mesh.width_ - h);
             column += columnStep) {
            if (height(column, row) == 1e9F) {
                continue;
            }
            double n = 0, sz = 0, szz = 0, szx = 0, szy = 0;
            double sx = 0, sy = 0, sxx = fullXX, syy = fullYY, sxy = 0;
            for (int k = -h; k <= h; ++k) {
                for (int l = -h; l <= h; ++l) {
                    const double dx = l * mesh.x_pitch_, dy = k * mesh.y_pitch_;
                    const float z = height(column + l, row + k);
                    if (z == 1e9F) {
                        sx -= dx, sy -= dy, sxx -= dx * dx, syy -= dy * dy, sxy -= dx * dy;
                        continue;
                    }
                    n += 1.0, sz += z, szz += static_cast<double>(z) * z, szx += z * dx, szy += z * dy;
                }
            }
            if (n < minimum) {
                continue;
            }
            const cv::Mat scatter =
                (cv::Mat_<double>(3, 3) << sxx - sx * sx / n, sxy - sx * sy / n, szx - sx * sz / n,
                 sxy - sx * sy / n, syy - sy * sy / n, szy - sy * sz / n, szx - sx * sz / n,
                 szy - sy * sz / n, szz - sz * sz / n);
            const cv::Mat normal = lastRow(scatter);
            const double nx = normal.at<double>(0), ny = normal.at<double>(1), nz = normal.at<double>(2);
            const cv::Matx33d outer(nx * nx, nx * ny, nx * nz, ny * nx, ny * ny, ny * nz, nz * nx, nz * ny,
                                    nz * nz);
            steps.normals += outer;
            block += outer;
            ++steps.planes;
        }
    }
    steps.blockJoined += block;
    const cv::Mat a = lastRow(cv::Mat(steps.normals));
    const cv::Mat y = (cv::Mat_<double>(1, 3) << 0.0, 1.0, 0.0);
    const cv::Mat c = a.cross(y);
    if (steps.planes < 3 || cv::norm(c) == 0.0) {
        return steps;
    }
    const double theta = std::acos(a.dot(y) / (cv::norm(a) * cv::norm(y)));
    cv::Mat k;
    cv::normalize(c, k, 1.0, 0.0, cv::NORM_L2);
    const double ct = std::cos(theta), s = std::sin(theta), v = 1.0 - ct;
    const double kx = k.at<double>(0), ky = k.at<double>(1), kz = k.at<double>(2);
    steps.rotation = (cv::Mat_<double>(3, 3) << ct + kx * kx * v, kx * ky * v - s * kz, kx * kz * v + s * ky,
                      kx * ky * v + s * kz, ct + ky * ky * v, ky * kz * v - s * kx, kx * kz * v - s * ky,
                      ky * kz * v + s * kx, ct + kz * kz * v);
    return steps;
}

TEST(FitCylinderTest, TheAxisIsThatOfTheReferenceRoadBitForBit) {
    // Clouds where eight sampled rows' sums joined afterwards give another
    // normal matrix than the one running sum: the rotation is the running
    // sum's, on one core and on all alike.
    TaskFlowManager::StartUp();
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        LimitParallelLanes(0);
        TaskFlowManager::ShutDown();
    });
    std::mt19937 random(126);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        const double turn = 60.0 * unit(random) - 30.0, radius = 20.0 + 20.0 * unit(random);
        const auto mesh =
            SurfaceGrid(100 + trial * 17, 90 + trial * 5, 0.25, 0.25, 5.0, 0.0, [&](double x, double y) {
                const double across = (x - 20.0) * std::cos(turn * kCylinderDegree) -
                                      (y - 15.0) * std::sin(turn * kCylinderDegree);
                return unit(random) < 0.1 || std::fabs(across) > 0.8 * radius
                           ? std::nan("")
                           : std::sqrt(radius * radius - across * across) + 0.002 * unit(random);
            });
        const int step = 1 + trial % 4, window = 3 + 2 * (trial % 3);
        const ReferenceRoad steps = ReferenceAxis(mesh, step, step, window);
        bool joinDiffers = false;
        for (int i = 0; i < 9; ++i) {
            joinDiffers = joinDiffers || steps.normals.val[i] != steps.blockJoined.val[i];
        }
        EXPECT_TRUE(joinDiffers);
        for (const std::size_t limit : {1u, 0u}) {
            SCOPED_TRACE(limit);
            LimitParallelLanes(limit);
            cv::Mat rotation = cv::Mat::zeros(3, 3, CV_64F);
            ASSERT_EQ(FitCylinder::fitPlanes(mesh, kWholeGrid, {step, step, window}, rotation), 1);
            for (int i = 0; i < 9; ++i) {
                EXPECT_EQ(rotation.at<double>(i / 3, i % 3), steps.rotation.at<double>(i / 3, i % 3)) << i;
            }
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
