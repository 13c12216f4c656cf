/*
 * Checks the sphere fits on grids built by SurfaceGrid, where the right answer is known
 * beforehand. A spherical cap must give back its centre and radius in both forms, while an empty
 * height band and flat planes must give radius 0. The last test holds getSphere to exact equality
 * with CollectedSphere, which sums a collected list instead of walking the grid. That test also
 * starts and stops TaskFlowManager around its trials.
 */
#include "Quorvane/Tools/PointCloud/SphereFit.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/core/ParallelBlocks.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cmath>
#include <limits>
#include <random>

namespace Quorvane::tools {
namespace {

using testing::SurfaceGrid;

// Cap of the sphere of radius 40 around (5, 5, -30).
scan::ScanPointCloudMesh SphereCap() {
    // The grid spans -10 to 20 in x and y, centred on 5. At its corners d2 is 225 + 225 = 450,
    // well below 1600, so every cell has a height.
    return SurfaceGrid(61, 61, 0.5, 0.5, -10.0, -10.0, [](double x, double y) {
        const double d2 = (x - 5.0) * (x - 5.0) + (y - 5.0) * (y - 5.0);
        return -30.0 + std::sqrt(1600.0 - d2);
    });
}

TEST(SphereFitTest, CapOfASphereGivesItsCentreAndRadius) {
    const auto mesh = SphereCap();
    for (const bool centred : {false, true}) {
        SCOPED_TRACE(centred);
        SphereFit::InputParm input;
        SphereFit::SphereFitResult result;
        if (centred) {
            SphereFit::getSphere1(mesh, input, result);
        } else {
            SphereFit::getSphere(mesh, input, result);
        }
        // The heights are stored as float, so the fit cannot be exact. A cap fixes its height and
        // radius less firmly than its middle, hence the wider limits for those two.
        EXPECT_NEAR(result.centerX, 5.0, 1e-4);
        EXPECT_NEAR(result.centerY, 5.0, 1e-4);
        EXPECT_NEAR(result.centerZ, -30.0, 1e-3);
        EXPECT_NEAR(result.radius, 40.0, 1e-3);
        EXPECT_NEAR(result.deviation, 0.0, 1e-4);
    }
}

TEST(SphereFitTest, RegionAndEmptyClouds) {
    const auto mesh = SphereCap();
    SphereFit::InputParm input;
    input.useRegion = true;
    input.region.SetRegionInform({0.0, 0.0, -100.0, 10.0, 10.0, 200.0, 0.0});
    SphereFit::SphereFitResult result;
    SphereFit::getSphere(mesh, input, result);
    // The smaller patch bends less and fixes the radius less firmly, so the limit is ten times
    // that of the full cap.
    EXPECT_NEAR(result.radius, 40.0, 1e-2);

    // Nothing in the band: no sphere, for both forms.
    input.region.SetRegionInform({0.0, 0.0, 100.0, 10.0, 10.0, 1.0, 0.0});
    // The result still holds the sphere fitted above, so this also shows that a failed fit
    // overwrites old values. The cap reaches no higher than 10, far below the band.
    SphereFit::getSphere(mesh, input, result);
    EXPECT_DOUBLE_EQ(result.radius, 0.0);
    EXPECT_DOUBLE_EQ(result.centerX, 0.0);
    EXPECT_TRUE(std::isnan(result.deviation));
    SphereFit::getSphere1(mesh, input, result);
    EXPECT_DOUBLE_EQ(result.radius, 0.0);
    EXPECT_TRUE(std::isnan(result.deviation));
}

// On the level plane z is 2 everywhere, so in the 4 x 4 matrix the z column is -2 times the last
// one. The tilted heights are rounded to float and lie only nearly on their plane, so the smallest
// singular value need not be exactly 0 and the relative limit in Solvable has to catch it.
TEST(SphereFitTest, PointsOnAPlaneAreNoSphere) {
    struct Case {
        const char* name;
        double slopeX;
        double slopeY;
    };
    for (const Case& c : {Case{"level", 0.0, 0.0}, Case{"tilted", 0.3, -0.2}}) {
        SCOPED_TRACE(c.name);
        const auto plane = SurfaceGrid(20, 20, 0.5, 0.5, -5.0, -5.0,
                                       [&](double x, double y) { return 2.0 + c.slopeX * x + c.slopeY * y; });
        SphereFit::InputParm input;
        SphereFit::SphereFitResult result;
        SphereFit::getSphere(plane, input, result);
        EXPECT_DOUBLE_EQ(result.radius, 0.0);
        SphereFit::getSphere1(plane, input, result);
        EXPECT_DOUBLE_EQ(result.radius, 0.0);
    }
}

// The reference road: the collected points, column by column, summed in
// their order, then the same solution and the deviation over the list.
SphereFit::SphereFitResult CollectedSphere(const scan::ScanPointCloudMesh& mesh,
                                           const SphereFit::InputParm& input) {
    // The expressions follow getSphere term by term, since the results are compared exactly;
    // regrouping a sum in one place alone could change the last bits.
    SphereFit::Points points;
    scan::ScanPointCloudMesh::Position position;
    const unsigned int count =
        input.useRegion ? mesh.SetRegion(points, input.region, position) : mesh.SetRegion(points, position);
    double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0, sxr = 0, syr = 0,
           szr = 0, sr = 0;
    for (const auto& [x, y, z] : points) {
        const double r2 = x * x + y * y + z * z;
        sx += x, sy += y, sz += z, sxx += x * x, syy += y * y, szz += z * z, sxy += x * y, sxz += x * z;
        syz += y * z, sxr += x * r2, syr += y * r2, szr += z * r2, sr += r2;
    }
    const cv::Matx44d a(sxx, sxy, sxz, -sx, sxy, syy, syz, -sy, sxz, syz, szz, -sz, -sx, -sy, -sz,
                        static_cast<double>(count));
    // Inverts without the Solvable check, so it suits only clouds that are clearly curved.
    const cv::Vec4d s = a.inv(cv::DECOMP_LU) * cv::Vec4d(sxr, syr, szr, -sr);
    SphereFit::SphereFitResult result;
    result.centerX = s[0] / 2.0, result.centerY = s[1] / 2.0, result.centerZ = s[2] / 2.0;
    result.radius = std::sqrt(result.centerX * result.centerX + result.centerY * result.centerY +
                              result.centerZ * result.centerZ - s[3]);
    SphereFit::GetResult(count, points, result);
    return result;
}

TEST(SphereFitTest, TheGridSumsAreThoseOfTheCollectedPoints) {
    // The sums run over the cells in the order the cloud hands out its points
    // (column by column), so the fit is that of the collected points bit for
    // bit, on one core and on all alike.
    TaskFlowManager::StartUp();
    // The fixed seed repeats the same draws on each run, so a failing trial can be reproduced.
    std::mt19937 random(126);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        // Centres lie within 10 of the origin and radii between 30 and 50.
        const double cx = 10.0 * unit(random), cy = 10.0 * unit(random), radius = 40.0 + 10.0 * unit(random);
        const auto mesh =
            SurfaceGrid(60 + 31 * trial, 50 + 17 * trial, 0.25, 0.3, -15.0, -12.0, [&](double x, double y) {
                // On the larger grids d2 can exceed the squared radius; the root is then NaN and
                // the cell becomes empty, as does about one cell in ten by the draw below.
                const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                return unit(random) < -0.8 ? std::nan("")
                                           : -20.0 + std::sqrt(radius * radius - d2) + 0.01 * unit(random);
            });
        SphereFit::InputParm input;
        // Even trials take the whole grid and odd ones a region; trials 3 and 7 pass 25 instead of
        // 0 as its last value.
        if (trial % 2 == 1) {
            input.useRegion = true;
            input.region.SetRegionInform(
                {-10.0, -8.0, -100.0, 14.0, 12.0, 200.0, trial % 4 == 3 ? 25.0 : 0.0});
        }
        const auto expected = CollectedSphere(mesh, input);
        SphereFit::SphereFitResult lanes[2];
        // The limit doubles as the index into lanes, so its values must stay 0 and 1.
        for (const std::size_t limit : {1u, 0u}) {
            LimitParallelLanes(limit);
            SphereFit::getSphere(mesh, input, lanes[limit]);
        }
        // The limit outlives the trial, so it is left at 0 whatever order the loop above uses.
        LimitParallelLanes(0);
        for (const auto& result : lanes) {
            // Exact equality is intended, as a changed summation order would show only in the last
            // bits. NaN never equals itself, so a failed fit cannot pass here either.
            EXPECT_EQ(result.centerX, expected.centerX);
            EXPECT_EQ(result.centerY, expected.centerY);
            EXPECT_EQ(result.centerZ, expected.centerZ);
            EXPECT_EQ(result.radius, expected.radius);
            EXPECT_EQ(result.deviation, expected.deviation);
        }
        EXPECT_EQ(lanes[0].radius, lanes[1].radius);
        EXPECT_EQ(lanes[0].deviation, lanes[1].deviation);
    }
    // Reached even after a failed EXPECT, which does not leave the test; a failing ASSERT in this
    // body would return before it.
    TaskFlowManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane::tools
