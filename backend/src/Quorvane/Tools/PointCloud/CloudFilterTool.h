#pragma once

// The filters of the surface filter tool: the region cut and up to seven
// steps (window filters and point operations) on the float heights of a
// gridded cloud, in place; 1e9 marks an empty cell.

#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <array>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace cv {
class Mat;
}  // namespace cv

namespace Quorvane::tools {

class CloudFilterTool {
public:
    using Level = std::uint8_t;     // 0 "Low" (arms of 3), else "High" (arms of 5)
    using Symmetry = std::uint8_t;  // 0 along x, 1 along y, 2 the cross of both
    static constexpr std::size_t kSteps = 7;
    using Box = std::tuple<double, double, double, double, double, double>;
    using Reference = std::pair<bool, Box>;
    template <class T>
    using PerStep = std::array<T, kSteps>;

    enum Kind : std::uint8_t {
        Median = 0,
        Mean,
        Open,
        Close,
        Erode,
        Dilate,
        MorphGradient,
        Negative,
        Equalize,
        Binarize,
        Percentile,
        RelativeThreshold,
        CropOnly,
        MaskWithInput
    };

    struct MyStruct {
        std::int32_t stepCount = 0;
        std::int32_t kernelUnits = 1;  // 1 cells, else mm
        bool useRegion = false;
        // x, y, z (corner), width, length, height, angle (degrees).
        std::tuple<double, double, double, double, double, double, double> region{};
        PerStep<std::uint8_t> kind{};
        PerStep<Level> medianLevel{};
        PerStep<float> meanSize{};
        PerStep<Symmetry> erodeSymmetry{};
        PerStep<Symmetry> dilateSymmetry{};
        PerStep<Symmetry> gradientSymmetry{};
        PerStep<float> openSize{};
        PerStep<float> closeSize{};
        PerStep<float> erodeSize{};
        PerStep<float> dilateSize{};
        PerStep<float> gradientSize{};
        PerStep<float> binarizeThreshold{};
        PerStep<float> highPercentile{};
        PerStep<float> lowPercentile{};
        PerStep<Reference> referenceRegion{};
        PerStep<float> relativeUpper{};
        PerStep<float> relativeLower{};
        // The third is the equalize start, the sixth its span.
        std::array<double, 6> outputRange{};
    };

    // The region cut, then the steps.
    static void VekFilter(const scan::ScanPointCloudMesh& input, const MyStruct& settings,
                          scan::ScanPointCloudMesh& output);
    // False when the output holds no grid.
    static bool useofregion(const scan::ScanPointCloudMesh& input, const MyStruct& settings,
                            scan::ScanPointCloudMesh& output);

    // Window filters; k is the kernel in cells, half-width k >> 1.
    static void MeanFilter(scan::ScanPointCloudMesh& grid, std::uint8_t k);
    static void MedianFilter(scan::ScanPointCloudMesh& grid, Level level);
    static void ErodeFilter(scan::ScanPointCloudMesh& grid, Symmetry shape, std::uint8_t k);
    static void DilateFilter(scan::ScanPointCloudMesh& grid, Symmetry shape, std::uint8_t k);
    static void OpenFilter(scan::ScanPointCloudMesh& grid, std::uint8_t k);
    static void CloseFilter(scan::ScanPointCloudMesh& grid, std::uint8_t k);
    static void MorphGradientFilter(scan::ScanPointCloudMesh& grid, Symmetry shape, std::uint8_t k);

    // Derivative filters no filter kind uses (in CloudFilterToolDerivatives.cpp).
    // The separable Sobel pair of derivative orders dx, dy as ksize x 1
    // integer columns; std::invalid_argument for orders that are not a
    // derivative or a kernel too short for them.
    static void getSobelKernels(cv::Mat& kx, cv::Mat& ky, int dx, int dy, int ksize);
    // Each height whose two 8-bit kernels' windows lie on the grid and hold
    // valid heights only becomes the sum of its correlations with both;
    // scratch takes the heights first, so no result feeds its own window.
    static void sobelFilter(scan::ScanPointCloudMesh& grid, const cv::Mat& first, const cv::Mat& second,
                            scan::ScanPointCloudMesh& scratch);
    // Leaves the grid as it is.
    static void laplacianFilter(scan::ScanPointCloudMesh& grid);

    // Point operations on the valid cells.
    static void NegativeFilter(scan::ScanPointCloudMesh& grid);
    static void BinarizeFilter(scan::ScanPointCloudMesh& grid, double threshold);
    static void EqualizeFilter(scan::ScanPointCloudMesh& grid, double start, double span);
    static void PercentileFolter(scan::ScanPointCloudMesh& grid, double high, double low);
    static void MarkInputFilter(const scan::ScanPointCloudMesh& reference, scan::ScanPointCloudMesh& grid);
    static void RelativeFilter(scan::ScanPointCloudMesh& grid, const Reference& reference, double upper,
                               double lower);
};

// Indices 0 .. n - 1 by ascending value.
std::vector<unsigned> sort_indexes_e(const std::vector<float>& values);

}  // namespace Quorvane::tools
