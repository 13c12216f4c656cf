#pragma once

// Cylinder in a gridded cloud: the axis from many small local planes, then
// an algebraic circle fit across the axis.

#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <opencv2/core/mat.hpp>

#include <tuple>
#include <utility>

namespace Quorvane::tools {

class FitCylinder {
public:
    // Use flag; x, y, z (corner), width, length, height, angle (unused).
    using Region = std::pair<bool, std::tuple<double, double, double, double, double, double, double>>;
    // Row step, column step, window size in cells.
    using Window = std::tuple<int, int, int>;
    // ((centre a, centre b), radius).
    using Circle = std::pair<std::pair<double, double>, double>;

    // 0 failure, 1 rotation written (axis onto Y), 2 the axis lies along Y.
    // rotation must be a 3 x 3 matrix of doubles.
    static int fitPlanes(const scan::ScanPointCloudMesh& mesh, const Region& region, const Window& window,
                         cv::Mat& rotation);
    // Circle of the rotated points (rows 0 and 2 of the rotation).
    static bool fitCylinder(const scan::ScanPointCloudMesh& mesh, const Region& region,
                            const cv::Mat& rotation, Circle& circle);
    // Circle in the X-Z plane.
    static bool fitCylinder(const scan::ScanPointCloudMesh& mesh, const Region& region, Circle& circle);
};

}  // namespace Quorvane::tools
