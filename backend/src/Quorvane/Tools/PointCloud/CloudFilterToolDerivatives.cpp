// The derivative filters of CloudFilterTool, apart from the window filters
// the filter kinds use.

#include "Quorvane/Tools/PointCloud/CloudFilterTool.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <stdexcept>

namespace Quorvane::tools {
namespace {

constexpr float kEmpty = static_cast<float>(scan::InvalidValue);

// Coefficients of (1 + z)^(ksize - 1 - order) (z - 1)^order, lowest power first.
cv::Mat SobelColumn(int order, int ksize) {
    std::vector<int> k(static_cast<std::size_t>(ksize), 0);
    k[0] = 1;
    for (int smooth = 0; smooth < ksize - 1 - order; ++smooth) {
        for (int j = ksize - 1; j >= 1; --j) {
            k[j] += k[j - 1];
        }
    }
    for (int derive = 0; derive < order; ++derive) {
        for (int j = ksize - 1; j >= 1; --j) {
            k[j] = k[j - 1] - k[j];
        }
        k[0] = -k[0];
    }
    return cv::Mat(k, true);
}

// Correlation of an 8-bit kernel at (column, row); false when its window
// leaves the grid or holds an empty height.
bool Correlate(const scan::ScanPointCloudMesh& heights, const cv::Mat& kernel, std::int32_t column,
               std::int32_t row, double& sum) {
    const int halfRows = kernel.rows / 2, halfColumns = kernel.cols / 2;
    if (row < halfRows || column < halfColumns || row + halfRows >= heights.height_ ||
        column + halfColumns >= heights.width_) {
        return false;
    }
    for (int kr = 0; kr < kernel.rows; ++kr) {
        for (int kc = 0; kc < kernel.cols; ++kc) {
            const std::size_t k =
                static_cast<std::size_t>(row + kr - halfRows) * static_cast<std::size_t>(heights.width_) +
                static_cast<std::size_t>(column + kc - halfColumns);
            const float z = heights.heights_[k];
            if (z == kEmpty) {
                return false;
            }
            const double weight =
                kernel.type() == CV_8S ? kernel.at<signed char>(kr, kc) : kernel.at<unsigned char>(kr, kc);
            sum += weight * z;
        }
    }
    return true;
}

bool IsEightBit(const cv::Mat& kernel) {
    return (kernel.type() == CV_8S || kernel.type() == CV_8U) && kernel.rows > 0 && kernel.cols > 0;
}

}  // namespace

void CloudFilterTool::getSobelKernels(cv::Mat& kx, cv::Mat& ky, int dx, int dy, int ksize) {
    if (!(dx >= 0 && dy >= 0 && dx + dy > 0)) {
        throw std::invalid_argument("dx >= 0 && dy >= 0 && dx + dy > 0");
    }
    if (!(ksize > std::max(dx, dy))) {
        throw std::invalid_argument("ksize > order");
    }
    kx = SobelColumn(dx, ksize);
    ky = SobelColumn(dy, ksize);
}

void CloudFilterTool::sobelFilter(scan::ScanPointCloudMesh& grid, const cv::Mat& first, const cv::Mat& second,
                                  scan::ScanPointCloudMesh& scratch) {
    if (!IsEightBit(first) || !IsEightBit(second) || grid.width_ <= 0 || grid.height_ <= 0 ||
        grid.heights_.size() < grid.CellCount()) {
        return;
    }
    scratch = grid;
    for (std::int32_t row = 0; row < grid.height_; ++row) {
        for (std::int32_t column = 0; column < grid.width_; ++column) {
            const std::size_t k = static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.width_) +
                                  static_cast<std::size_t>(column);
            double sum = 0.0;
            if (scratch.heights_[k] != kEmpty && Correlate(scratch, first, column, row, sum) &&
                Correlate(scratch, second, column, row, sum)) {
                grid.heights_[k] = static_cast<float>(sum);
            }
        }
    }
}

void CloudFilterTool::laplacianFilter(scan::ScanPointCloudMesh&) {}

}  // namespace Quorvane::tools
