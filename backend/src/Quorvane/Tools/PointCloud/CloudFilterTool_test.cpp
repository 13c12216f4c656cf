#include "Quorvane/Tools/PointCloud/CloudFilterTool.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/core/ParallelBlocks.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace Quorvane::tools {
namespace {

using testing::CellOf;
using testing::SurfaceGrid;

constexpr float kFilterEmpty = 1e9F;

scan::ScanPointCloudMesh RandomGrid(int columns, int rows, unsigned seed, double emptyShare) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> height(-5.0, 5.0);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    return SurfaceGrid(columns, rows, 0.5, 0.25, 1.0, 2.0, [&](double, double) {
        return share(random) < emptyShare ? std::nan("") : height(random);
    });
}

TEST(CloudFilterToolTest, MeanOfFlatAndLinearSurfacesIsZero) {
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear);
        auto mesh = SurfaceGrid(30, 20, 0.5, 0.5, 0.0, 0.0, [linear](double x, double y) {
            return linear ? 2.0 * x - 3.0 * y + 1.0 : 4.0;
        });
        CellOf(mesh, 0, 0) = kFilterEmpty;
        CloudFilterTool::MeanFilter(mesh, 5);
        EXPECT_EQ(CellOf(mesh, 0, 0), kFilterEmpty);
        // Linear surfaces vanish where the window is whole and holds no empty cell.
        for (int r = linear ? 3 : 0; r < (linear ? 18 : 20); ++r) {
            for (int c = linear ? 3 : 1; c < (linear ? 28 : 30); ++c) {
                EXPECT_NEAR(CellOf(mesh, c, r), 0.0, 1e-4) << c << "," << r;
            }
        }
    }
    auto single = SurfaceGrid(4, 4, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return x * x; });
    CloudFilterTool::MeanFilter(single, 1);
    EXPECT_TRUE(
        std::all_of(single.heights_.begin(), single.heights_.end(), [](float h) { return h == 0.0F; }));
}

TEST(CloudFilterToolTest, ErodeAndDilateMatchTheImageMorphologyOnValidGrids) {
    const auto source = RandomGrid(40, 30, 7, 0.0);
    const cv::Mat image(30, 40, CV_32F, const_cast<float*>(source.heights_.data()));
    struct Case {
        CloudFilterTool::Symmetry shape;
        std::uint8_t k;
    };
    for (const Case& c : {Case{0, 5}, Case{1, 3}, Case{2, 7}, Case{0, 4}}) {
        SCOPED_TRACE(static_cast<int>(c.shape) * 100 + c.k);
        const int side = 2 * (c.k >> 1) + 1;
        cv::Mat kernel;
        if (c.shape == 0) {
            kernel = cv::Mat::ones(1, side, CV_8U);
        } else if (c.shape == 1) {
            kernel = cv::Mat::ones(side, 1, CV_8U);
        } else {
            kernel = cv::getStructuringElement(cv::MORPH_CROSS, {side, side});
        }
        for (const bool dilate : {false, true}) {
            auto mesh = source;
            cv::Mat expected;
            if (dilate) {
                CloudFilterTool::DilateFilter(mesh, c.shape, c.k);
                cv::dilate(image, expected, kernel, {-1, -1}, 1, cv::BORDER_REPLICATE);
            } else {
                CloudFilterTool::ErodeFilter(mesh, c.shape, c.k);
                cv::erode(image, expected, kernel, {-1, -1}, 1, cv::BORDER_REPLICATE);
            }
            for (int i = 0; i < 30 * 40; ++i) {
                ASSERT_EQ(mesh.heights_[i], expected.at<float>(i / 40, i % 40)) << i;
            }
        }
    }
}

TEST(CloudFilterToolTest, MorphologyEdgeCases) {
    auto row = SurfaceGrid(6, 1, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return x == 2.0 ? 5.0 : 0.0; });
    CloudFilterTool::DilateFilter(row, 0, 4);
    EXPECT_EQ(row.heights_, (std::vector<float>{5, 5, 5, 5, 5, 0}));
    // An empty cell beside a valid one is filled.
    auto gap =
        SurfaceGrid(3, 1, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return x == 1.0 ? std::nan("") : x; });
    CloudFilterTool::ErodeFilter(gap, 0, 2);
    EXPECT_EQ(gap.heights_[1], 0.0F);
    // Kernels below 2 and unknown shapes leave the grid alone.
    const auto source = RandomGrid(8, 8, 3, 0.2);
    for (const auto& [shape, k] : {std::pair<int, int>{0, 1}, {2, 0}, {3, 5}}) {
        auto mesh = source;
        CloudFilterTool::DilateFilter(mesh, static_cast<CloudFilterTool::Symmetry>(shape),
                                      static_cast<std::uint8_t>(k));
        EXPECT_EQ(mesh.heights_, source.heights_);
    }
    auto flat = SurfaceGrid(6, 6, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 2.0; });
    CloudFilterTool::MorphGradientFilter(flat, 2, 3);
    EXPECT_TRUE(std::all_of(flat.heights_.begin(), flat.heights_.end(), [](float h) { return h == -10.0F; }));
}

TEST(CloudFilterToolTest, MedianTakesTheCrossAndAveragesAnEvenCount) {
    auto pair = SurfaceGrid(2, 1, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return 1.0 + x; });
    CloudFilterTool::MedianFilter(pair, 0);
    EXPECT_EQ(pair.heights_, (std::vector<float>{1.5F, 1.5F}));
    // A spike in a cross of zeros disappears; the diagonal is not in the window.
    auto spike = SurfaceGrid(9, 9, 1.0, 1.0, 0.0, 0.0, [](double x, double y) { return x == y ? 7.0 : 0.0; });
    CloudFilterTool::MedianFilter(spike, 0);
    EXPECT_EQ(CellOf(spike, 4, 4), 0.0F);
}

// Brute force: the removed cells are the lowest and highest ranks of the valid ones.
TEST(CloudFilterToolTest, PercentileRemovesRanksOfValidCells) {
    struct Case {
        double low;
        double high;
        std::size_t lowRemoved;
        std::size_t highRemoved;
    };
    auto source = RandomGrid(40, 25, 11, 0.0);  // 1000 cells
    for (int i = 0; i < 100; ++i) {
        source.heights_[static_cast<std::size_t>(i) * 7] = kFilterEmpty;  // 900 valid
    }
    for (const Case& c : {Case{0.0, 100.0, 0, 0}, Case{5.0, 95.0, 45, 45}, Case{1.5, 97.5, 13, 22}}) {
        SCOPED_TRACE(c.low);
        auto mesh = source;
        CloudFilterTool::PercentileFolter(mesh, c.high, c.low);
        std::vector<float> valid;
        for (const float h : source.heights_) {
            if (h != kFilterEmpty) {
                valid.push_back(h);
            }
        }
        std::sort(valid.begin(), valid.end());
        for (std::size_t i = 0; i < source.heights_.size(); ++i) {
            const float h = source.heights_[i];
            if (h == kFilterEmpty) {
                EXPECT_EQ(mesh.heights_[i], kFilterEmpty);
                continue;
            }
            const auto rank =
                static_cast<std::size_t>(std::lower_bound(valid.begin(), valid.end(), h) - valid.begin());
            const bool removed = rank < c.lowRemoved || rank >= valid.size() - c.highRemoved;
            EXPECT_EQ(mesh.heights_[i] == kFilterEmpty, removed) << i;
        }
    }
    auto mesh = source;
    CloudFilterTool::PercentileFolter(mesh, 10.0, 10.0);
    EXPECT_EQ(mesh.heights_, source.heights_);
}

TEST(CloudFilterToolTest, PointOperationsChangeValidCellsOnly) {
    const auto source =
        SurfaceGrid(4, 1, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return x == 3.0 ? std::nan("") : x; });
    auto negative = source;
    CloudFilterTool::NegativeFilter(negative);
    EXPECT_EQ(negative.heights_, (std::vector<float>{-0.0F, -1.0F, -2.0F, kFilterEmpty}));
    auto binary = source;
    CloudFilterTool::BinarizeFilter(binary, 1.0);
    EXPECT_EQ(binary.heights_, (std::vector<float>{0.0F, 0.0F, 2.0F, kFilterEmpty}));
    auto equal = source;
    CloudFilterTool::EqualizeFilter(equal, 10.0, 100.0);
    EXPECT_EQ(equal.heights_, (std::vector<float>{10.0F, 60.0F, 110.0F, kFilterEmpty}));
    auto flat = SurfaceGrid(3, 1, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 4.0; });
    CloudFilterTool::EqualizeFilter(flat, 10.0, 100.0);
    EXPECT_EQ(flat.heights_, (std::vector<float>{10.0F, 10.0F, 10.0F}));
    auto band = source;
    CloudFilterTool::RelativeFilter(band, {false, {}}, 1.5, 0.5);
    EXPECT_EQ(band.heights_, (std::vector<float>{kFilterEmpty, 1.0F, kFilterEmpty, kFilterEmpty}));
}

TEST(CloudFilterToolTest, RelativeThresholdAgainstAReferencePlane) {
    auto mesh = SurfaceGrid(20, 20, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return 0.5 * x; });
    CellOf(mesh, 10, 10) += 3.0F;
    auto fitted = mesh;
    CloudFilterTool::RelativeFilter(fitted, {true, {0.0, 0.0, -100.0, 8.0, 8.0, 200.0}}, 1.0, -1.0);
    // Only the raised cell leaves the band; heights stay as they were.
    EXPECT_EQ(CellOf(fitted, 10, 10), kFilterEmpty);
    EXPECT_EQ(CellOf(fitted, 11, 10), CellOf(mesh, 11, 10));
    auto failed = mesh;
    CloudFilterTool::RelativeFilter(failed, {true, {100.0, 100.0, 0.0, 1.0, 1.0, 1.0}}, 1.0, -1.0);
    EXPECT_TRUE(std::all_of(failed.heights_.begin(), failed.heights_.end(),
                            [](float h) { return h == kFilterEmpty; }));
}

CloudFilterTool::MyStruct Steps(std::initializer_list<std::uint8_t> kinds) {
    CloudFilterTool::MyStruct s;
    s.stepCount = static_cast<std::int32_t>(kinds.size());
    std::copy(kinds.begin(), kinds.end(), s.kind.begin());
    return s;
}

TEST(CloudFilterToolTest, AxisRegionCutAgainstBruteForce) {
    auto source = RandomGrid(30, 20, 5, 0.1);
    source.has_intensity_ = true;
    source.intensity_.resize(source.CellCount());
    for (std::size_t i = 0; i < source.intensity_.size(); ++i) {
        source.intensity_[i] = static_cast<std::uint8_t>(i % 251);
    }
    source.z_offset_ = -3.0;
    auto s = Steps({CloudFilterTool::CropOnly});
    s.useRegion = true;
    s.region = {3.2, 3.0, 0.0, 5.0, 2.0, 1.0, 0.0};  // columns 5 .. 14, rows 4 .. 12
    scan::ScanPointCloudMesh out;
    CloudFilterTool::VekFilter(source, s, out);
    ASSERT_EQ(out.width_, 10);
    ASSERT_EQ(out.height_, 9);
    EXPECT_DOUBLE_EQ(out.x_origin_, 1.0 + 5 * 0.5);
    EXPECT_DOUBLE_EQ(out.z_offset_, -3.0);
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 10; ++c) {
            const std::size_t from = static_cast<std::size_t>(r + 4) * 30 + (c + 5);
            const std::size_t to = static_cast<std::size_t>(r) * 10 + c;
            EXPECT_EQ(out.heights_[to], source.heights_[from]);
            EXPECT_EQ(out.intensity_[to], source.intensity_[from]);
            EXPECT_EQ(out.heights16_[to], 32000);
        }
    }
    // Wholly to the right: false, an empty output and no steps.
    s.region = {100.0, 3.0, 0.0, 5.0, 2.0, 1.0, 0.0};
    EXPECT_FALSE(CloudFilterTool::useofregion(source, s, out));
    EXPECT_EQ(out.width_, 0);
    EXPECT_EQ(out.height_, 0);
    // Without the region the output is the input.
    s.useRegion = false;
    CloudFilterTool::VekFilter(source, s, out);
    EXPECT_EQ(out.heights_, source.heights_);
}

TEST(CloudFilterToolTest, RotatedRegionCutLeavesTheOutsideEmpty) {
    const auto source = SurfaceGrid(41, 41, 0.5, 0.5, 0.0, 0.0, [](double x, double y) { return x + y; });
    auto s = Steps({});
    s.useRegion = true;
    s.region = {5.0, 5.0, 0.0, 8.0, 8.0, 1.0, 45.0};
    scan::ScanPointCloudMesh out;
    ASSERT_TRUE(CloudFilterTool::useofregion(source, s, out));
    scan::RegionInform region;
    region.SetRegionInform({5.0, 5.0, 0.0, 8.0, 8.0, 1.0, 45.0});
    int inside = 0;
    for (int r = 0; r < out.height_; ++r) {
        for (int c = 0; c < out.width_; ++c) {
            const double x = out.x_origin_ + c * out.x_pitch_;
            const double y = out.y_origin_ + r * out.y_pitch_;
            const float h = CellOf(out, c, r);
            if (h != kFilterEmpty) {
                ++inside;
                EXPECT_FLOAT_EQ(h, static_cast<float>(x + y));
                EXPECT_TRUE(scan::RegionInform::IsInterPolygon(x, y, region.polygon_)) << x << "," << y;
            }
        }
    }
    // 64 mm² at four cells per mm².
    EXPECT_NEAR(inside, 256, 30);
    EXPECT_EQ(CellOf(out, 0, 0), kFilterEmpty);
}

TEST(CloudFilterToolTest, StepDispatchAndKernelClamping) {
    const auto source = RandomGrid(12, 10, 9, 0.15);
    // Negative then mask: empty cells stay empty.
    scan::ScanPointCloudMesh out;
    CloudFilterTool::VekFilter(source, Steps({CloudFilterTool::Negative, CloudFilterTool::MaskWithInput}),
                               out);
    for (std::size_t i = 0; i < source.heights_.size(); ++i) {
        EXPECT_EQ(out.heights_[i], source.heights_[i] == kFilterEmpty ? kFilterEmpty : -source.heights_[i]);
    }
    // 300 cells act as 255; a negative or NaN size skips the step.
    auto big = Steps({CloudFilterTool::Dilate});
    big.dilateSymmetry[0] = 0;
    big.dilateSize[0] = 300.0F;
    CloudFilterTool::VekFilter(source, big, out);
    auto expected = source;
    CloudFilterTool::DilateFilter(expected, 0, 255);
    EXPECT_EQ(out.heights_, expected.heights_);
    for (const float size : {-3.0F, std::nanf("")}) {
        big.dilateSize[0] = size;
        CloudFilterTool::VekFilter(source, big, out);
        EXPECT_EQ(out.heights_, source.heights_);
    }
    // In mm the kernel follows the shape's pitch: 1 mm along y is 4 cells.
    auto mm = Steps({CloudFilterTool::Erode});
    mm.kernelUnits = 2;
    mm.erodeSymmetry[0] = 1;
    mm.erodeSize[0] = 1.0F;
    CloudFilterTool::VekFilter(source, mm, out);
    expected = source;
    CloudFilterTool::ErodeFilter(expected, 1, 4);
    EXPECT_EQ(out.heights_, expected.heights_);
}

TEST(CloudFilterToolTest, SobelKernelPairsAndTheirChecks) {
    struct KernelCase {
        int dx, dy, ksize;
        std::vector<int> kx, ky;
    };
    const KernelCase cases[] = {
        {1, 0, 3, {-1, 0, 1}, {1, 2, 1}},
        {0, 1, 3, {1, 2, 1}, {-1, 0, 1}},
        {0, 2, 5, {1, 4, 6, 4, 1}, {1, 0, -2, 0, 1}},
        {1, 1, 5, {-1, -2, 0, 2, 1}, {-1, -2, 0, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy << ", " << c.ksize);
        cv::Mat kx, ky;
        CloudFilterTool::getSobelKernels(kx, ky, c.dx, c.dy, c.ksize);
        EXPECT_EQ(std::vector<int>(kx.begin<int>(), kx.end<int>()), c.kx);
        EXPECT_EQ(std::vector<int>(ky.begin<int>(), ky.end<int>()), c.ky);
    }
    cv::Mat kx, ky;
    for (const auto& [dx, dy, ksize, why] :
         {std::tuple{0, 0, 3, "dx >= 0 && dy >= 0 && dx + dy > 0"}, std::tuple{-1, 1, 3, "dx >= 0 && dy >= 0 && dx + dy > 0"},
          std::tuple{2, 0, 2, "ksize > order"}}) {
        try {
            CloudFilterTool::getSobelKernels(kx, ky, dx, dy, ksize);
            ADD_FAILURE() << "accepted " << dx << ", " << dy << ", " << ksize;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), why);
        }
    }
}

TEST(CloudFilterToolTest, SobelSumsBothCorrelationsAwayFromEdgesAndEmptyCells) {
    // z = 2 x on columns 0.5 apart: the x kernel's correlation is 4 rows
    // of weight times the rise over two columns, 4 * 2 mm = 8.
    auto grid = SurfaceGrid(6, 5, 0.5, 0.5, 0.0, 0.0, [](double x, double) { return 2.0 * x; });
    CellOf(grid, 5, 0) = kFilterEmpty;
    auto before = grid;
    const cv::Mat gx = (cv::Mat_<signed char>(3, 3) << -1, 0, 1, -2, 0, 2, -1, 0, 1);
    const cv::Mat gy = (cv::Mat_<signed char>(3, 3) << -1, -2, -1, 0, 0, 0, 1, 2, 1);
    scan::ScanPointCloudMesh scratch;
    CloudFilterTool::sobelFilter(grid, gx, gy, scratch);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE(::testing::Message() << c << ", " << r);
            const bool inner = r >= 1 && r <= 3 && c >= 1 && c <= 4;
            const bool nearEmpty = c == 4 && r == 1;
            if (inner && !nearEmpty) {
                EXPECT_NEAR(CellOf(grid, c, r), 8.0, 1e-5);
            } else {
                EXPECT_EQ(CellOf(grid, c, r), CellOf(before, c, r));
            }
        }
    }
    // A kernel that is not 8-bit changes nothing; the Laplacian nothing either.
    auto kept = before;
    CloudFilterTool::sobelFilter(kept, cv::Mat::ones(3, 3, CV_32F), gy, scratch);
    CloudFilterTool::laplacianFilter(kept);
    EXPECT_EQ(kept.heights_, before.heights_);
}

// The reference road of erosion and dilation: a monotonic queue of indices
// along every row and every column.
void QueueExtreme(const float* in, std::size_t stride, int n, int h, bool maximum, float* out,
                  std::uint8_t* has) {
    std::deque<int> queue;
    const auto at = [&](int i) { return in[static_cast<std::size_t>(i) * stride]; };
    const auto push = [&](int i) {
        const float v = at(i);
        if (v == kFilterEmpty) {
            return;
        }
        while (!queue.empty() && (maximum ? !(at(queue.back()) > v) : !(at(queue.back()) < v))) {
            queue.pop_back();
        }
        queue.push_back(i);
    };
    for (int i = 0; i < std::min(h, n); ++i) {
        push(i);
    }
    for (int i = 0; i < n; ++i) {
        if (i + h < n) {
            push(i + h);
        }
        while (!queue.empty() && queue.front() < i - h) {
            queue.pop_front();
        }
        has[i] = queue.empty() ? 0 : 1;
        out[i] = queue.empty() ? kFilterEmpty : at(queue.front());
    }
}

std::vector<float> QueueMorphology(const scan::ScanPointCloudMesh& grid, int shape, int k, bool maximum) {
    const int h = k >> 1, w = grid.width_, rows = grid.height_;
    const std::vector<float>& source = grid.heights_;
    std::vector<float> rowOut(source.size()), columnOut(source.size()), line(static_cast<std::size_t>(rows));
    std::vector<std::uint8_t> rowHas(source.size()), columnHas(source.size()),
        lineHas(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const std::size_t base = static_cast<std::size_t>(r) * w;
        QueueExtreme(source.data() + base, 1, w, h, maximum, rowOut.data() + base, rowHas.data() + base);
    }
    for (int c = 0; c < w; ++c) {
        QueueExtreme(source.data() + c, static_cast<std::size_t>(w), rows, h, maximum, line.data(),
                     lineHas.data());
        for (int r = 0; r < rows; ++r) {
            columnOut[static_cast<std::size_t>(r) * w + c] = line[static_cast<std::size_t>(r)];
            columnHas[static_cast<std::size_t>(r) * w + c] = lineHas[static_cast<std::size_t>(r)];
        }
    }
    std::vector<float> out = source;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (shape == 0 && rowHas[i] != 0) {
            out[i] = rowOut[i];
        } else if (shape == 1 && columnHas[i] != 0) {
            out[i] = columnOut[i];
        } else if (shape == 2 && rowHas[i] != 0 && columnHas[i] != 0) {
            out[i] = maximum ? std::max(rowOut[i], columnOut[i]) : std::min(rowOut[i], columnOut[i]);
        }
    }
    return out;
}

TEST(CloudFilterToolTest, BlockMorphologyMatchesTheQueueRoadExactly) {
    // Wider than a strip of columns and taller than a block of rows, with
    // windows from 2 to past the grid's size; many empty cells, and equal
    // heights from a coarse height grid.
    std::mt19937 random(126);
    std::uniform_int_distribution<int> side(1, 300), kernel(2, 255), code(-20, 20);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    for (int trial = 0; trial < 48; ++trial) {
        SCOPED_TRACE(trial);
        const double empty = trial % 4 == 0 ? 0.9 : 0.1;
        const auto grid = SurfaceGrid(
            side(random), side(random) / (trial % 3 + 1), 0.5, 0.5, 0.0, 0.0,
            [&](double, double) { return share(random) < empty ? std::nan("") : 0.25 * code(random); });
        const int k = trial % 5 == 0 ? 2 + trial % 4 : kernel(random);
        const auto shape = static_cast<CloudFilterTool::Symmetry>(trial % 3);
        for (const bool maximum : {false, true}) {
            scan::ScanPointCloudMesh filtered = grid;
            if (maximum) {
                CloudFilterTool::DilateFilter(filtered, shape, static_cast<std::uint8_t>(k));
            } else {
                CloudFilterTool::ErodeFilter(filtered, shape, static_cast<std::uint8_t>(k));
            }
            ASSERT_EQ(filtered.heights_, QueueMorphology(grid, shape, k, maximum))
                << grid.width_ << " x " << grid.height_ << ", kernel " << k << ", shape " << int(shape);
        }
    }
}

// The mean filter before it went by blocks: one walk over the tables, then
// one over the cells.
void OldMeanRoad(scan::ScanPointCloudMesh& grid, int k) {
    const auto valid = [](float v) { return v != kFilterEmpty; };
    const int h = k >> 1, w = grid.width_, rows = grid.height_;
    const int pw = w + 2 * h + 1, ph = rows + 2 * h + 1;
    std::vector<double> sum(static_cast<std::size_t>(pw) * ph, 0.0);
    std::vector<std::int32_t> count(sum.size(), 0);
    const auto at = [pw](int c, int r) { return static_cast<std::size_t>(r) * pw + c; };
    for (int r = 1; r < ph; ++r) {
        double lineSum = 0.0;
        std::int32_t lineCount = 0;
        for (int c = 1; c < pw; ++c) {
            const int gc = c - 1 - h, gr = r - 1 - h;
            if (gc >= 0 && gc < w && gr >= 0 && gr < rows) {
                const float v = grid.heights_[static_cast<std::size_t>(gr) * w + gc];
                if (valid(v)) {
                    lineSum += v;
                    ++lineCount;
                }
            }
            sum[at(c, r)] = sum[at(c, r - 1)] + lineSum;
            count[at(c, r)] = count[at(c, r - 1)] + lineCount;
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < w; ++c) {
            float& v = grid.heights_[static_cast<std::size_t>(r) * w + c];
            if (!valid(v)) {
                continue;
            }
            const int x1 = c + 2 * h + 1, y1 = r + 2 * h + 1;
            const double s = sum[at(x1, y1)] - sum[at(c, y1)] - sum[at(x1, r)] + sum[at(c, r)];
            const std::int32_t n = count[at(x1, y1)] - count[at(c, y1)] - count[at(x1, r)] + count[at(c, r)];
            v = static_cast<float>(v - s / n);
        }
    }
}

TEST(CloudFilterToolTest, BlockedMeanMatchesTheOneWalkRoadExactly) {
    // Grids wider than a strip of columns and taller than a block of rows,
    // kernels from 1 to past the grid's size, on one core and on all.
    TaskFlowManager::StartUp();
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        LimitParallelLanes(0);
        TaskFlowManager::ShutDown();
    });
    std::mt19937 random(126);
    std::uniform_int_distribution<int> side(1, 400), kernel(1, 255);
    std::uniform_real_distribution<double> share(0.0, 1.0), height(-50.0, 50.0);
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        const double empty = trial % 4 == 0 ? 0.9 : 0.05;
        const auto grid = SurfaceGrid(side(random), side(random), 0.5, 0.5, 0.0, 0.0, [&](double, double) {
            return share(random) < empty ? std::nan("") : height(random);
        });
        const int k = trial % 3 == 0 ? 1 + 2 * (trial % 4) : kernel(random);
        scan::ScanPointCloudMesh old = grid;
        OldMeanRoad(old, k);
        for (const std::size_t lanes : {1u, 0u}) {
            LimitParallelLanes(lanes);
            scan::ScanPointCloudMesh filtered = grid;
            CloudFilterTool::MeanFilter(filtered, static_cast<std::uint8_t>(k));
            ASSERT_EQ(filtered.heights_, old.heights_) << grid.width_ << " x " << grid.height_ << ", kernel " << k;
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
