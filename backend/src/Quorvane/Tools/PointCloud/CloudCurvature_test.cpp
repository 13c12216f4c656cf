#include "Quorvane/Tools/PointCloud/CloudCurvature.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/core/ParallelBlocks.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>
#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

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

// The reference road: every sampled cell's term vector into the normal
// matrix directly, then the minimum-norm solution on these terms; open
// tells whether the cells left a direction of the surface open.
std::vector<double> DirectFit(const CloudCurvature& fit, const scan::ScanPointCloudMesh& cloud, bool& open) {
    const int terms = CloudCurvature::get_col_num(fit.order);
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(terms, terms);
    Eigen::VectorXd b = Eigen::VectorXd::Zero(terms);
    std::vector<double> t;
    const int step = std::max(1, fit.sampleStep);
    for (std::int32_t j = 0; j < fit.windowRows; j += step) {
        for (std::int32_t k = 0; k < fit.windowColumns; k += step) {
            const float h = cloud.heights_[static_cast<std::size_t>(fit.firstRow + j) * cloud.width_ +
                                           static_cast<std::size_t>(fit.firstColumn + k)];
            if (fit.fitMask[static_cast<std::size_t>(j) * fit.windowColumns + k] == 0 || h == 1e9F) {
                continue;
            }
            fit.get_polynomial(k - fit.centreColumn, j - fit.centreRow, t);
            const Eigen::Map<const Eigen::VectorXd> column(t.data(), terms);
            a += column * column.transpose();
            b -= column * static_cast<double>(h);
        }
    }
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(a);
    const double largest = solver.eigenvalues().cwiseAbs().maxCoeff();
    Eigen::VectorXd w = solver.eigenvectors().transpose() * b;
    open = false;
    for (int k = 0; k < terms; ++k) {
        const double lambda = solver.eigenvalues()[k];
        const bool dropped = lambda <= 1e-12 * largest || lambda <= 0.0;
        w[k] = dropped ? 0.0 : w[k] / lambda;
        open = open || dropped;
    }
    const Eigen::VectorXd c = solver.eigenvectors() * w;
    return {c.data(), c.data() + terms};
}

// A waved, tilted cloud of random size with random holes and noise.
scan::ScanPointCloudMesh RandomCloud(std::mt19937& random) {
    std::uniform_int_distribution<int> side(9, 140);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::bernoulli_distribution hole(0.1);
    const double tilt = unit(random), wave = 2.0 + unit(random);
    return SurfaceGrid(
        side(random), side(random), 0.05, 0.07, unit(random), unit(random), [&](double x, double y) {
            return hole(random)
                       ? kCurvatureNaN
                       : 3.0 + tilt * x + 0.4 * std::sin(wave * x) * std::cos(y) + 0.01 * unit(random);
        });
}

TEST(CloudCurvatureTest, TheFoldedSumsFitAsTheDirectSums) {
    // The folded sums add in another order than the direct ones: the fitted
    // heights agree to 1e-6 mm on clouds of a few mm.
    std::mt19937 random(126);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const auto cloud = RandomCloud(random);
        CloudCurvature fit;
        fit.order = trial % (CloudCurvature::kMaxOrder + 1);
        fit.sampleStep = 1 + trial % 3;
        fit.useRegions = true;
        if (trial % 4 == 3) {
            scan::RegionInform region;
            region.SetRegionInform(
                {cloud.x_origin_ + 0.1, cloud.y_origin_ + 0.2, -100.0, 2.0, 3.0, 200.0, 0.0});
            fit.regions = {region};
            fit.regionCount = 1;
        }
        ASSERT_TRUE(fit.excute(cloud));
        bool open = false;
        const auto direct = DirectFit(fit, cloud, open);
        const int step = std::max(1, fit.sampleStep);
        for (std::int32_t j = 0; j < fit.windowRows; ++j) {
            for (std::int32_t k = 0; k < fit.windowColumns; ++k) {
                // An open surface is settled only on the cells the fit used.
                const std::size_t i = static_cast<std::size_t>(j) * fit.windowColumns + k;
                if (open && (j % step != 0 || k % step != 0 || fit.fitMask[i] == 0 ||
                             cloud.heights_[static_cast<std::size_t>(fit.firstRow + j) * cloud.width_ +
                                            static_cast<std::size_t>(fit.firstColumn + k)] == 1e9F)) {
                    continue;
                }
                ASSERT_NEAR(fit.FittedHeight(k, j, fit.coefficients), fit.FittedHeight(k, j, direct), 1e-6)
                    << "cell " << k << ", " << j;
            }
        }
    }
}

TEST(CloudCurvatureTest, TheFitIsTheSameOnOneCoreAndOnAll) {
    TaskFlowManager::StartUp();
    std::mt19937 random(8);
    const auto cloud = SurfaceGrid(700, 300, 0.05, 0.05, 0.0, 0.0, [&](double x, double y) {
        return 2.0 + std::sin(x) * std::cos(2.0 * y) + 0.001 * static_cast<double>(random() % 100);
    });
    std::vector<double> coefficients[2];
    std::vector<float> residuals[2];
    for (const std::size_t lanes : {1u, 0u}) {
        LimitParallelLanes(lanes);
        CloudCurvature fit;
        fit.order = 8;
        ASSERT_TRUE(fit.excute(cloud));
        fit.compute_z_fit_and_z_diff(cloud, fit.coefficients);
        coefficients[lanes == 0 ? 1 : 0] = fit.coefficients;
        residuals[lanes == 0 ? 1 : 0] = fit.residualCloud->heights_;
    }
    LimitParallelLanes(0);
    TaskFlowManager::ShutDown();
    EXPECT_EQ(coefficients[0], coefficients[1]);
    EXPECT_EQ(residuals[0], residuals[1]);
}

// The fitted height of window cell (k, j) as it was worked out one cell at
// a time: the row's sums per x degree, then f -= factor[p] T_p(u) in degree
// order.
double OldFittedHeight(const CloudCurvature& fit, const std::vector<double>& c, std::int32_t k,
                       std::int32_t j) {
    const int n = std::clamp(fit.order, 0, CloudCurvature::kMaxOrder);
    const auto chebyshev = [n](double u, double* out) {
        out[0] = 1.0;
        if (n >= 1) {
            out[1] = u;
        }
        for (int d = 2; d <= n; ++d) {
            out[d] = 2.0 * u * out[d - 1] - out[d - 2];
        }
    };
    const double xScale = 1.0 / std::max({1, fit.centreColumn, fit.windowColumns - 1 - fit.centreColumn});
    const double yScale = 1.0 / std::max({1, fit.centreRow, fit.windowRows - 1 - fit.centreRow});
    double tu[CloudCurvature::kMaxOrder + 1], tv[CloudCurvature::kMaxOrder + 1];
    chebyshev((k - fit.centreColumn) * xScale, tu);
    chebyshev((j - fit.centreRow) * yScale, tv);
    double factors[CloudCurvature::kMaxOrder + 1] = {};
    std::size_t t = 0;
    for (int d = 0; d <= n; ++d) {
        for (int q = 0; q <= d; ++q, ++t) {
            if (t < c.size()) {
                factors[d - q] += c[t] * tv[q];
            }
        }
    }
    double f = 0.0;
    for (int p = 0; p <= n; ++p) {
        f -= factors[p] * tu[p];
    }
    return f;
}

TEST(CloudCurvatureTest, TheFittedAndResidualCloudsAreTheCellByCellRoadsExactly) {
    // Every order, windows of odd and even sides, empty cells, a region and
    // rejection passes (whose masks come from the same fitted heights).
    TaskFlowManager::StartUp();
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        LimitParallelLanes(0);
        TaskFlowManager::ShutDown();
    });
    std::mt19937 random(126);
    std::uniform_int_distribution<int> side(1, 90);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int order = 0; order <= CloudCurvature::kMaxOrder; ++order) {
        SCOPED_TRACE(order);
        const auto cloud =
            SurfaceGrid(side(random) + 30, side(random) + 20, 0.1, 0.1, 0.0, 0.0, [&](double x, double y) {
                return unit(random) < 0.1 ? std::nan("")
                                          : 1.0 + 0.2 * std::sin(x) * std::cos(y) + 0.01 * unit(random);
            });
        for (const std::size_t lanes : {1u, 0u}) {
            LimitParallelLanes(lanes);
            CloudCurvature fit;
            fit.order = order;
            fit.rejectOutliers = order % 2 == 1;
            fit.sharePasses = 2;
            fit.positiveShare = fit.negativeShare = 0.05F;
            if (order % 3 == 2) {
                fit.useRegions = true;
                fit.regionCount = 1;
                fit.regions.resize(1);
                fit.regions[0].SetRegionInform({0.7, 0.5, -10.0, 2.1, 1.6, 20.0, 0.0});
            }
            ASSERT_TRUE(fit.excute(cloud));
            fit.compute_z_fit_and_z_diff(cloud, fit.coefficients);
            LimitParallelLanes(0);
            ASSERT_EQ(fit.fittedCloud->CellCount(), fit.regionMask.size());
            double lowest = 1e9, highest = -1e9;
            std::size_t fitted = 0;
            for (std::int32_t j = 0; j < fit.windowRows; ++j) {
                for (std::int32_t k = 0; k < fit.windowColumns; ++k) {
                    const std::size_t i = static_cast<std::size_t>(j) * fit.windowColumns + k;
                    const float h = cloud.heights_[static_cast<std::size_t>(fit.firstRow + j) * cloud.width_ +
                                                   static_cast<std::size_t>(fit.firstColumn + k)];
                    if (h == 1e9F || fit.regionMask[i] == 0) {
                        ASSERT_EQ(fit.fittedCloud->heights_[i], 1e9F);
                        continue;
                    }
                    const double f = OldFittedHeight(fit, fit.coefficients, k, j);
                    ASSERT_EQ(fit.fittedCloud->heights_[i], static_cast<float>(f)) << k << ", " << j;
                    ASSERT_EQ(fit.residualCloud->heights_[i], static_cast<float>(h - f)) << k << ", " << j;
                    lowest = std::min(lowest, f);
                    highest = std::max(highest, f);
                    ++fitted;
                }
            }
            EXPECT_GT(fitted, 0u);
            EXPECT_EQ(fit.fittedCloud->z_min_, lowest - 10.0);
            EXPECT_EQ(fit.fittedCloud->z_max_, highest + 10.0);
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools

namespace Quorvane::tools {
namespace {

TEST(CloudCurvatureTest, TheMonomialTermBuildersAgreeOnMetricOffsets) {
    CloudCurvature fit;
    fit.order = 3;
    fit.xPitch = 0.5;
    fit.yPitch = 2.0;
    // (dx, dy) = (4, -1): x = 2 mm, y = -2 mm.
    const std::vector<double> expected = {1, 2, -2, 4, -4, 4, 8, -8, 8, -8};
    std::vector<double> terms, xPowers, yPowers;
    const std::vector<int> starts = {0, 1, 3, 6};
    fit.get_polynomial3(4.0, -1.0, terms, xPowers, yPowers, starts);
    EXPECT_EQ(terms, expected);
    fit.get_polynomial(4.0, -1.0, terms, xPowers, yPowers);
    EXPECT_EQ(terms, expected);
    fit.get_polynomial2(4.0, -1.0, terms, xPowers, yPowers);
    EXPECT_EQ(terms, expected);
    EXPECT_EQ(static_cast<int>(terms.size()), CloudCurvature::get_col_num(3));

    std::vector<double> degree;
    CloudCurvature::get_subpolynomial({1.0, 3.0, 9.0}, {1.0, 5.0, 25.0}, 2, degree);
    EXPECT_EQ(degree, (std::vector<double>{9.0, 15.0, 25.0}));
    // Past the power lists a term stays 0 instead of reading beyond them.
    CloudCurvature::get_subpolynomial({1.0, 3.0}, {1.0, 5.0}, 2, degree);
    EXPECT_EQ(degree, (std::vector<double>{0.0, 15.0, 0.0}));

    fit.order = 0;
    fit.get_polynomial3(4.0, -1.0, terms, xPowers, yPowers, starts);
    EXPECT_EQ(terms, (std::vector<double>{1.0}));
}

TEST(CloudCurvatureTest, PowOneMultipliesAndIsOneForNoExponent) {
    struct Case {
        double base;
        int exponent;
        double expected;
    };
    for (Case c : {Case{2.0, 10, 1024.0}, Case{-3.0, 3, -27.0}, Case{7.0, 0, 1.0}, Case{7.0, -2, 1.0}}) {
        EXPECT_EQ(pow1(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;
    }
}

TEST(CloudCurvatureTest, TheRegionTestTakesAnyRangeWhoseBandHoldsTheHeight) {
    CloudCurvature fit;
    fit.zRanges = {{0.0, 1.0}, {2.0, 3.0}};
    const std::vector<CloudCurvature::regionint> ranges = {{0, 0, 4, 4, 5, 5}, {2, 2, 6, 6, 5, 5}};
    EXPECT_TRUE(fit.isinpolyrectangle(1, 1, 0.5, ranges));
    EXPECT_FALSE(fit.isinpolyrectangle(1, 1, 2.5, ranges));  // only the first range, wrong band
    EXPECT_TRUE(fit.isinpolyrectangle(3, 3, 2.5, ranges));   // in both, the second band
    EXPECT_TRUE(fit.isinpolyrectangle(4, 4, 3.0, ranges));   // bands are inclusive
    EXPECT_FALSE(fit.isinpolyrectangle(7, 3, 2.5, ranges));
    // An empty range takes nothing, even where its cells would lie.
    const std::vector<CloudCurvature::regionint> empty = {{0, 0, 4, 4, 0, 5}};
    EXPECT_FALSE(fit.isinpolyrectangle(1, 1, 0.5, empty));
}

// The cell range a box becomes, every field against the one expected.
void ExpectRange(const CloudCurvature& fit, const scan::ScanPointCloudMesh& cloud, double xMin, double xMax,
                 double yMin, double yMax, const CloudCurvature::regionint& expected) {
    scan::RegionInform region;
    region.x_min_ = xMin;
    region.x_max_ = xMax;
    region.y_min_ = yMin;
    region.y_max_ = yMax;
    CloudCurvature::regionint range{7, 7, 7, 7, 7, 7};
    fit.regiontoregionint(cloud, region, range);
    EXPECT_EQ(range.firstColumn, expected.firstColumn);
    EXPECT_EQ(range.firstRow, expected.firstRow);
    EXPECT_EQ(range.lastColumn, expected.lastColumn);
    EXPECT_EQ(range.lastRow, expected.lastRow);
    EXPECT_EQ(range.columnCount, expected.columnCount);
    EXPECT_EQ(range.rowCount, expected.rowCount);
}

// Boxes clipped to the cloud, first cells rounded up and last ones down.
TEST(CloudCurvatureTest, RegionBoxesBecomeCellRanges) {
    // 10 x 8 cells at 0.5 mm from (1, 2): x ends at 5.5, y at 5.5.
    const auto cloud = SurfaceGrid(10, 8, 0.5, 0.5, 1.0, 2.0, [](double, double) { return 0.0; });
    struct Case {
        double xMin, xMax, yMin, yMax;
        CloudCurvature::regionint expected;
    };
    const Case cases[] = {
        {1.2, 3.0, 2.0, 2.9, {1, 0, 4, 1, 4, 2}},     // inside: ceil(0.4), floor(4), rows 0 .. floor(1.8)
        {0.0, 2.0, 5.0, 9.0, {0, 6, 2, 7, 3, 2}},     // clipped to x 1 and y 5.5
        {1.1, 1.4, 2.0, 3.0, {1, 0, 0, 2, 0, 3}},     // between two columns: no column
        {6.0, 7.0, 2.0, 3.0, {0, 0, -1, -1, 0, 0}},   // right of the cloud
        {1.0, 5.5, -3.0, 1.9, {0, 0, -1, -1, 0, 0}},  // below it
    };
    const CloudCurvature fit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xMin);
        ExpectRange(fit, cloud, c.xMin, c.xMax, c.yMin, c.yMax, c.expected);
    }
}

// Guarded ranges: no pitch to divide by, a cloud whose x end lies past its
// last column, a box between two rows or turned inside out.
TEST(CloudCurvatureTest, RegionRangesStayOnTheGrid) {
    struct Case {
        const char* name;
        double xPitch, xEnd;
        double xMin, xMax, yMin, yMax;
        CloudCurvature::regionint expected;
    };
    // 10 x 8 cells at 0.5 mm from (1, 2); the last column lies at x 5.5.
    const Case cases[] = {
        {"no x pitch", 0.0, 5.5, 1.2, 3.0, 2.0, 2.9, {0, 0, -1, -1, 0, 0}},
        {"negative x pitch", -0.5, 5.5, 1.2, 3.0, 2.0, 2.9, {0, 0, -1, -1, 0, 0}},
        {"x end past the grid", 0.5, 9.0, 4.0, 8.0, 2.0, 3.0, {6, 0, 9, 2, 4, 3}},
        {"between two rows", 0.5, 5.5, 1.0, 3.0, 2.1, 2.4, {0, 1, 4, 0, 0, 0}},
        {"turned inside out", 0.5, 5.5, 3.0, 2.0, 2.0, 3.0, {4, 0, 2, 2, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cloud = SurfaceGrid(10, 8, 0.5, 0.5, 1.0, 2.0, [](double, double) { return 0.0; });
        cloud.x_pitch_ = c.xPitch;
        cloud.x_end_ = c.xEnd;
        ExpectRange(CloudCurvature(), cloud, c.xMin, c.xMax, c.yMin, c.yMax, c.expected);
    }
}

// Cells the fit does not use (odd rows and columns under sample step 2) get
// the surface through the used ones whose millimetre coefficients are
// smallest.
TEST(CloudCurvatureTest, AnOpenSurfaceTakesTheSmallestMillimetreCoefficients) {
    struct Cell {
        std::int32_t column, row;
        double z;
    };
    struct Case {
        const char* name;
        std::int32_t columns, rows;
        double yPitch;
        int order;
        std::vector<Cell> used;      // cells the fit uses, with their heights
        std::vector<Cell> expected;  // fitted heights
    };
    // Used cells at x -1, 0, 1 mm. Order 2, on the centre row: 2 + 2x + x^2,
    // no y term. Order 1, on row 0 (y = -s) with mean 3 and slope 1: the
    // smallest (a, c) with a - s c = 3 is a = 3 / (1 + s^2), so the centre
    // row takes a + x.
    const Case cases[] = {
        {"three cells, order 2",
         5,
         5,
         0.5,
         2,
         {{0, 2, 1.0}, {2, 2, 2.0}, {4, 2, 5.0}},
         {{0, 2, 1.0}, {4, 2, 5.0}, {1, 0, 1.25}, {3, 4, 3.25}, {1, 1, 1.25}, {2, 3, 2.0}}},
        {"three cells, order 1, y pitch 0.5",
         5,
         2,
         0.5,
         1,
         {{0, 0, 2.0}, {2, 0, 3.0}, {4, 0, 4.0}},
         {{1, 0, 2.5}, {3, 0, 3.5}, {2, 1, 2.4}, {0, 1, 1.4}, {4, 1, 3.4}}},
        {"three cells, order 1, y pitch 2",
         5,
         2,
         2.0,
         1,
         {{0, 0, 2.0}, {2, 0, 3.0}, {4, 0, 4.0}},
         {{1, 0, 2.5}, {3, 0, 3.5}, {2, 1, 0.6}, {0, 1, -0.4}, {4, 1, 1.6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh =
            SurfaceGrid(c.columns, c.rows, 0.5, c.yPitch, 0.0, 0.0, [](double, double) { return 0.0; });
        // Even cells off the used ones are empty, so only the used ones fit.
        for (std::int32_t r = 0; r < c.rows; r += 2) {
            for (std::int32_t k = 0; k < c.columns; k += 2) {
                CellOf(mesh, k, r) = 1e9F;
            }
        }
        for (const Cell& u : c.used) {
            CellOf(mesh, u.column, u.row) = static_cast<float>(u.z);
        }
        CloudCurvature fit;
        fit.order = c.order;
        fit.sampleStep = 2;
        ASSERT_TRUE(fit.excute(mesh));
        fit.compute_z_fit_and_z_diff(mesh, fit.coefficients);
        for (const Cell& e : c.expected) {
            EXPECT_NEAR(CellOf(*fit.fittedCloud, e.column, e.row), e.z, 1e-5) << e.column << ", " << e.row;
        }
    }
}

// The millimetre road on its own: monomial terms of the metric offsets into
// the normal matrix, eigen directions at or below 1e-5 dropped, f = -(c . t).
TEST(CloudCurvatureTest, OpenFitsAreTheMillimetreTermsMinimumNorm) {
    std::mt19937 random(152);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        const int order = 3 + trial % 2;
        const double px = 0.8 + 0.1 * (trial % 3), py = 1.1 - 0.1 * (trial % 4);
        auto mesh =
            SurfaceGrid(7 + trial % 2, 6 + trial % 3, px, py, unit(random), unit(random),
                        [&](double x, double y) { return 2.0 + 0.3 * x - 0.2 * y + 0.1 * unit(random); });
        CloudCurvature fit;
        fit.order = order;
        fit.sampleStep = 3;  // 3 x 2 or 3 x 3 used cells for 10 or 15 terms
        ASSERT_TRUE(fit.excute(mesh));
        const int terms = CloudCurvature::get_col_num(order);
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(terms, terms);
        Eigen::VectorXd b = Eigen::VectorXd::Zero(terms);
        std::vector<double> t, xPowers, yPowers;
        std::vector<int> starts;
        for (int d = 0; d <= order; ++d) {
            starts.push_back(d * (d + 1) / 2);
        }
        std::size_t used = 0;
        for (std::int32_t j = 0; j < fit.windowRows; j += 3) {
            for (std::int32_t k = 0; k < fit.windowColumns; k += 3) {
                fit.get_polynomial3(k - fit.centreColumn, j - fit.centreRow, t, xPowers, yPowers, starts);
                const Eigen::Map<const Eigen::VectorXd> column(t.data(), terms);
                a += column * column.transpose();
                b -= column * static_cast<double>(CellOf(mesh, k, j));
                ++used;
            }
        }
        ASSERT_LT(used, static_cast<std::size_t>(terms)) << "the cells leave the surface open";
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(a);
        Eigen::VectorXd w = solver.eigenvectors().transpose() * b;
        for (int k = 0; k < terms; ++k) {
            w[k] = solver.eigenvalues()[k] <= 1e-5 ? 0.0 : w[k] / solver.eigenvalues()[k];
        }
        const Eigen::VectorXd c = solver.eigenvectors() * w;
        for (std::int32_t j = 0; j < fit.windowRows; ++j) {
            for (std::int32_t k = 0; k < fit.windowColumns; ++k) {
                fit.get_polynomial3(k - fit.centreColumn, j - fit.centreRow, t, xPowers, yPowers, starts);
                const double expected = -c.dot(Eigen::Map<const Eigen::VectorXd>(t.data(), terms));
                ASSERT_NEAR(fit.FittedHeight(k, j, fit.coefficients), expected, 1e-7) << k << ", " << j;
            }
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
