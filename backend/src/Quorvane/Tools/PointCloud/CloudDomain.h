#pragma once

// The cells a whole-grid or region measure of a cloud visits: the whole
// grid, the window of an upright region, or the scan-line runs of a turned
// one; points of a region also lie in its height band.

#include "Quorvane/Tools/PointCloud/CloudScanLines.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Quorvane::tools {

// Median of counting histograms over columns, rows and 16-bit height codes.
class CodeMedian {
public:
    explicit CodeMedian(const scan::ScanPointCloudMesh& mesh);
    // Counts the cell when its code is a height code (-30000 .. 30000).
    void Add(std::int32_t column, std::int32_t row);
    // Median cell and decoded height; false when nothing was counted.
    bool Get(std::int32_t& column, std::int32_t& row, double& z) const;

private:
    const scan::ScanPointCloudMesh& mesh_;
    std::vector<std::uint32_t> columns_;
    std::vector<std::uint32_t> rows_;
    std::vector<std::uint32_t> codes_;
    std::uint32_t count_ = 0;
};

class CloudDomain {
public:
    // (column, row, x, y, z) of a point that counts.
    using Visit = std::function<void(std::int32_t, std::int32_t, double, double, double)>;

    CloudDomain(const scan::ScanPointCloudMesh& mesh, bool useRegion, const scan::RegionInform& region,
                RunWindow window);

    // False when the grid is not usable or an upright region's window lies
    // beside the grid. Order: storage order for the whole grid, columns
    // outer for an upright region, scan lines upward for a turned one.
    bool ForEach(const Visit& visit) const;
    // True when the cell's height counts (valid, and in the region's band).
    bool Counts(double z) const;
    bool UsesRegion() const { return use_region_; }
    bool Turned() const { return use_region_ && region_.has_polygon_; }
    // The upright window; false when it lies beside the grid.
    bool Window(std::int32_t& firstColumn, std::int32_t& lastColumn, std::int32_t& firstRow,
                std::int32_t& lastRow) const;
    const scan::RegionInform& Region() const { return region_; }
    bool Usable() const;

private:
    const scan::ScanPointCloudMesh& mesh_;
    bool use_region_;
    const scan::RegionInform& region_;
    RunWindow window_;
};

}  // namespace Quorvane::tools
