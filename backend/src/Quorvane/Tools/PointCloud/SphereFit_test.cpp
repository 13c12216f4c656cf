#include "Quorvane/Tools/PointCloud/SphereFit.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::SurfaceGrid;

// Cap of the sphere of radius 40 around (5, 5, -30).
scan::ScanPointCloudMesh SphereCap() {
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
    EXPECT_NEAR(result.radius, 40.0, 1e-2);

    // Nothing in the band: no sphere, for both forms.
    input.region.SetRegionInform({0.0, 0.0, 100.0, 10.0, 10.0, 1.0, 0.0});
    SphereFit::getSphere(mesh, input, result);
    EXPECT_DOUBLE_EQ(result.radius, 0.0);
    EXPECT_DOUBLE_EQ(result.centerX, 0.0);
    EXPECT_TRUE(std::isnan(result.deviation));
    SphereFit::getSphere1(mesh, input, result);
    EXPECT_DOUBLE_EQ(result.radius, 0.0);
    EXPECT_TRUE(std::isnan(result.deviation));
}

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

}  // namespace
}  // namespace Quorvane::tools
