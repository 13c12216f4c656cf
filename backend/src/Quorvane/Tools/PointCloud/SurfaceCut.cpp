/*
 * Copies a gridded cloud and empties the cells whose points lie in at least one box. getPointCloud
 * turns each box into an index window through GetRectIndex, with its height range at the same
 * index of a second list. It then scans the one window that encloses them all and asks
 * isinpolyrectangle about each filled cell. The source cloud is never changed.
 */
#include "Quorvane/Tools/PointCloud/SurfaceCut.h"

#include "Quorvane/Tools/PointCloud/GridWindow.h"

#include <algorithm>

namespace Quorvane::tools {

void SurfaceCut::GetRectIndex(const double& origin, const double& pitch, const std::int32_t& count,
                              const double& low, const double& high, std::int32_t& first,
                              std::int32_t& last) {
    Position::GetRectIndex(origin, pitch, count, low, high, first, last);
}

// The first match decides. All limits are inclusive: for columns 2 to 4, rows 1 to 3 and heights 0
// to 5, the cell (4, 3) at height 5 is cut and column 5 is not. A reversed range contains nothing,
// and neither does one compared with a NaN height.
int SurfaceCut::isinpolyrectangle(int column, int row, double z, const std::vector<regioncutset>& windows,
                                  const std::vector<std::pair<double, double>>& zRanges) {
    for (std::size_t k = 0; k < windows.size() && k < zRanges.size(); ++k) {
        const regioncutset& w = windows[k];
        if (w.columnCount != 0 && w.firstColumn <= column && column <= w.lastColumn && w.firstRow <= row &&
            row <= w.lastRow && zRanges[k].first <= z && z <= zRanges[k].second) {
            return 1;
        }
    }
    return 0;
}

bool SurfaceCut::getPointCloud(const scan::ScanPointCloudMesh& mesh, const Boxes& boxes,
                               std::shared_ptr<scan::ScanPointCloudMesh>& out) {
    if (!boxes.first) {
        return true;
    }
    // Tested after the flag, so an empty list is a failure only when cutting is on.
    if (boxes.second.empty()) {
        return false;
    }
    // Stored as x min, x max, y min, y max, z min, z max.
    std::vector<Box> spans;
    for (const auto& [x, y, z, width, length, height] : boxes.second) {
        // A negative size spans nothing.
        spans.emplace_back(x, x + width, y, y + length, z, z + height);
    }
    std::sort(spans.begin(), spans.end(), BeginXScend);
    std::vector<regioncutset> windows;
    std::vector<std::pair<double, double>> zRanges;
    regioncutset all{0, 0, -1, -1, 0, 0};
    bool any = false;
    for (const auto& [x0, x1, y0, y1, z0, z1] : spans) {
        regioncutset w;
        GetRectIndex(mesh.x_origin_, mesh.x_pitch_, mesh.width_, x0, x1, w.firstColumn, w.lastColumn);
        // A box beside the grid gets no window. If all boxes end this way, the call returns false.
        if (w.firstColumn >= mesh.width_ || w.lastColumn < 0) {
            continue;
        }
        GetRectIndex(mesh.y_origin_, mesh.y_pitch_, mesh.height_, y0, y1, w.firstRow, w.lastRow);
        if (w.firstRow >= mesh.height_ || w.lastRow < 0) {
            continue;
        }
        // A reversed range counts as 0: first 5 and last 1 give 1 - 5 + 1 = -3. Such a window is
        // still stored, so the call succeeds without cutting for it.
        w.columnCount = std::max(0, w.lastColumn - w.firstColumn + 1);
        w.rowCount = std::max(0, w.lastRow - w.firstRow + 1);
        windows.push_back(w);
        zRanges.emplace_back(z0, z1);
        if (w.columnCount != 0 && w.rowCount != 0) {
            // Windows over columns 2 to 4 and 8 to 9 give 2 to 9. Columns 5 to 7 are then scanned
            // too, but isinpolyrectangle leaves them alone.
            all.firstColumn = any ? std::min(all.firstColumn, w.firstColumn) : w.firstColumn;
            all.firstRow = any ? std::min(all.firstRow, w.firstRow) : w.firstRow;
            all.lastColumn = any ? std::max(all.lastColumn, w.lastColumn) : w.lastColumn;
            all.lastRow = any ? std::max(all.lastRow, w.lastRow) : w.lastRow;
            any = true;
        }
    }
    if (windows.empty()) {
        return false;
    }
    // A fresh cloud with the grid, its extents and the float heights; the 16-bit
    // heights, the angle and the direction stay at their defaults.
    auto cut = std::make_shared<scan::ScanPointCloudMesh>();
    cut->width_ = mesh.width_;
    cut->height_ = mesh.height_;
    cut->x_pitch_ = mesh.x_pitch_;
    cut->y_pitch_ = mesh.y_pitch_;
    cut->z_pitch_ = mesh.z_pitch_;
    cut->x_origin_ = mesh.x_origin_;
    cut->x_end_ = mesh.x_end_;
    cut->y_origin_ = mesh.y_origin_;
    cut->y_end_ = mesh.y_end_;
    cut->z_min_ = mesh.z_min_;
    cut->z_max_ = mesh.z_max_;
    cut->has_intensity_ = mesh.has_intensity_;
    cut->intensity_ = mesh.intensity_;
    cut->heights_ = mesh.heights_;
    // Kept, so the 16-bit form of a height far from 0 still decodes to it.
    cut->z_offset_ = mesh.z_offset_;
    // Without a filled window or usable heights the copy is handed out uncut, still with true.
    if (any && GridHeightsUsable(*cut)) {
        for (int row = all.firstRow; row <= all.lastRow; ++row) {
            for (int column = all.firstColumn; column <= all.lastColumn; ++column) {
                float& h = cut->heights_[static_cast<std::size_t>(row) * cut->width_ + column];
                // A cell at 1e9 is already empty and skips the search through the windows.
                if (h != 1e9F && isinpolyrectangle(column, row, h, windows, zRanges) != 0) {
                    h = 1e9F;
                }
            }
        }
    }
    // Set only here, so a call that returns false leaves the caller's cloud in place.
    out = std::move(cut);
    return true;
}

}  // namespace Quorvane::tools
