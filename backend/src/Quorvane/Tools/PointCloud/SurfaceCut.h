#pragma once

// Removes the points of a gridded cloud that lie inside axis-aligned boxes:
// a new cloud of the same grid with those cells empty.

#include "Quorvane/Tools/PointCloud/CloudFitPlane.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::tools {

class SurfaceCut {
public:
    // x, y, z, width, length, height.
    using Box = std::tuple<double, double, double, double, double, double>;
    using Boxes = std::pair<bool, std::vector<Box>>;

    // Grid window of one box; a zero column count does not cut.
    using regioncutset = regionset;

    // With cutting off: true and out untouched. False when no box meets the grid.
    static bool getPointCloud(const scan::ScanPointCloudMesh& mesh, const Boxes& boxes,
                              std::shared_ptr<scan::ScanPointCloudMesh>& out);
    static void GetRectIndex(const double& origin, const double& pitch, const std::int32_t& count,
                             const double& low, const double& high, std::int32_t& first, std::int32_t& last);
    static int isinpolyrectangle(int column, int row, double z, const std::vector<regioncutset>& windows,
                                 const std::vector<std::pair<double, double>>& zRanges);
    // Ascending x min.
    static bool BeginXScend(const Box& a, const Box& b) { return std::get<0>(a) < std::get<0>(b); }
};

}  // namespace Quorvane::tools
