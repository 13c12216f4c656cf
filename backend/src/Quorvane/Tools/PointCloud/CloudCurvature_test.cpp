#include "Quorvane/Tools/PointCloud/CloudCurvature.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

using testing::CellOf;
using testing::SurfaceGrid;

constexpr double kCurvatureNaN = std::numeric_limits<double>::quiet_NaN();

// A polynomial of total degree n with non-trivial coefficients in every term.
double PolynomialOfOrder(int n, double x, double y) {
    double z = 0.0;
    for (int d = 0; d <= n; ++d) {
        for (int k = 0; k <= d; ++k) {
            z += (0.3 + 0.1 * d - 0.05 * k) * std::pow(x / 20.0, d - k) * std::pow(y / 15.0, k);
        }
    }
    return z;
}

double LargestResidual(const scan::ScanPointCloudMesh& residual) {
    double worst = 0.0;
    for (const float h : residual.heights_) {
        if (h != 1e9F) {
            worst = std::max(worst, std::fabs(static_cast<double>(h)));
        }
    }
    return worst;
}

TEST(CloudCurvatureTest, SurfacesOfEachOrderLeaveNoResidual) {
    for (int order = 0; order <= 8; ++order) {
        SCOPED_TRACE(order);
        const auto mesh = SurfaceGrid(81, 61, 0.5, 0.5, -20.0, -15.0,
                                      [order](double x, double y) { return PolynomialOfOrder(order, x, y); });
        CloudCurvature fit;
        fit.order = order;
        ASSERT_TRUE(fit.excute(mesh));
        fit.compute_z_fit_and_z_diff(mesh, fit.coefficients);
        ASSERT_TRUE(fit.residualCloud);
        EXPECT_LT(LargestResidual(*fit.residualCloud), 2e-5);
        EXPECT_EQ(fit.residualCloud->width_, 81);
        EXPECT_EQ(fit.residualCloud->height_, 61);
    }
}

TEST(CloudCurvatureTest, OrderZeroFitsTheMeanAndWidensTheRangeByTen) {
    auto mesh = SurfaceGrid(4, 3, 1.0, 1.0, 0.0, 0.0, [](double x, double y) { return x + 10.0 * y; });
    CellOf(mesh, 3, 2) = 1e9F;
    CloudCurvature fit;
    ASSERT_TRUE(fit.excute(mesh));
    fit.compute_z_fit_and_z_diff(mesh, fit.coefficients);
    // Mean of the 11 valid heights.
    double sum = 0.0;
    for (const float h : mesh.heights_) {
        sum += h != 1e9F ? h : 0.0;
    }
    const double mean = sum / 11.0;
    EXPECT_NEAR(fit.fittedCloud->heights_[0], mean, 1e-5);
    EXPECT_NEAR(fit.residualCloud->heights_[5], mesh.heights_[5] - mean, 1e-5);
    EXPECT_EQ(fit.residualCloud->heights_[11], 1e9F);
    EXPECT_NEAR(fit.residualCloud->z_min_, -mean - 10.0, 1e-5);
    EXPECT_NEAR(fit.residualCloud->z_max_, 22.0 - mean + 10.0, 1e-5);
}

TEST(CloudCurvatureTest, SampleStepTakesEvenRowsAndColumns) {
    // Odd rows or columns hold 100; the nine even cells hold 1.
    const auto mesh = SurfaceGrid(5, 5, 1.0, 1.0, 0.0, 0.0, [](double x, double y) {
        return (static_cast<int>(x) % 2 == 0 && static_cast<int>(y) % 2 == 0) ? 1.0 : 100.0;
    });
    CloudCurvature fit;
    fit.useRegions = true;  // without regions the whole grid is the window
    fit.sampleStep = 2;
    ASSERT_TRUE(fit.excute(mesh));
    EXPECT_NEAR(fit.FittedHeight(0, 0, fit.coefficients), 1.0, 1e-9);
}

TEST(CloudCurvatureTest, ThreeCellsStillFitOrderTwoAndFewerFail) {
    auto mesh = SurfaceGrid(3, 3, 1.0, 1.0, 0.0, 0.0, [](double, double) { return kCurvatureNaN; });
    CellOf(mesh, 0, 0) = 1.0F;
    CellOf(mesh, 2, 0) = 2.0F;
    CloudCurvature fit;
    fit.order = 2;
    fit.coefficients = {42.0};
    EXPECT_FALSE(fit.excute(mesh));
    EXPECT_EQ(fit.coefficients, std::vector<double>{42.0});
    CellOf(mesh, 1, 2) = 3.0F;
    ASSERT_TRUE(fit.excute(mesh));
    EXPECT_NEAR(fit.FittedHeight(0, 0, fit.coefficients), 1.0, 1e-9);
    EXPECT_NEAR(fit.FittedHeight(2, 0, fit.coefficients), 2.0, 1e-9);
    EXPECT_NEAR(fit.FittedHeight(1, 2, fit.coefficients), 3.0, 1e-9);
}

// A flat plane at 0 with a few spikes: positive at +5, negative at -5.
scan::ScanPointCloudMesh SpikyPlane() {
    auto mesh = SurfaceGrid(20, 20, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 0.0; });
    for (int i = 0; i < 10; ++i) {
        CellOf(mesh, i, 3) = 5.0F;
        CellOf(mesh, i, 15) = -5.0F;
    }
    return mesh;
}

TEST(CloudCurvatureTest, RejectionPassesByShareAndByDistance) {
    const auto mesh = SpikyPlane();
    struct Case {
        const char* name;
        int mode;
        int side;
        float share;
        double expectedLevel;  // fitted level after rejection
    };
    // Share 0.05 of the few positive residuals truncates to 0 on both sides.
    // Distance side 0 drops only the low spikes; side 2 drops both.
    for (const Case& c :
         {Case{"share too small", 0, 0, 0.05F, 0.0}, Case{"negative side", 1, 0, 0.0F, 5.0 * 10 / 390},
          Case{"both sides", 1, 2, 0.0F, 0.0}}) {
        SCOPED_TRACE(c.name);
        CloudCurvature fit;
        fit.rejectOutliers = true;
        fit.rejectionMode = c.mode;
        fit.rejectionSide = c.side;
        fit.negativeShare = fit.positiveShare = c.share;
        fit.sharePasses = 3;
        fit.distancePasses = 3;
        fit.negativeDistance = 1.0;
        fit.positiveDistance = 1.0;
        ASSERT_TRUE(fit.excute(mesh));
        EXPECT_NEAR(fit.FittedHeight(0, 0, fit.coefficients), c.expectedLevel, 1e-6);
    }
}

TEST(CloudCurvatureTest, RegionsTakeTheirBoxesAndEitherBand) {
    auto mesh = SurfaceGrid(10, 10, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return x < 5.0 ? 1.0 : 3.0; });
    CloudCurvature fit;
    fit.useRegions = true;
    scan::RegionInform a;
    a.SetRegionInform({0.0, 0.0, 0.0, 6.0, 4.0, 10.0, 0.0});
    scan::RegionInform b;
    b.SetRegionInform({2.0, 2.0, 0.0, 6.0, 4.0, 10.0, 0.0});
    fit.regions = {a, b};
    fit.zRanges = {{0.5, 1.5}, {2.5, 3.5}};
    fit.regionCount = 2;
    ASSERT_TRUE(fit.excute(mesh));
    EXPECT_EQ(fit.firstColumn, 0);
    EXPECT_EQ(fit.lastColumn, 8);
    EXPECT_EQ(fit.lastRow, 6);
    // Cell (5, 3) lies in both boxes at height 3: only b's band takes it.
    const auto at = [&fit](int c, int r) {
        return fit.regionMask[static_cast<std::size_t>(r * fit.windowColumns + c)];
    };
    EXPECT_EQ(at(5, 3), 1);
    // Cell (5, 1) is only in a, whose band rejects 3.
    EXPECT_EQ(at(5, 1), 0);
    EXPECT_EQ(at(1, 1), 1);

    fit.regions.front().SetRegionInform({100.0, 100.0, 0.0, 1.0, 1.0, 1.0, 0.0});
    fit.regionCount = 1;
    EXPECT_FALSE(fit.excute(mesh));
}

}  // namespace
}  // namespace Quorvane::tools
