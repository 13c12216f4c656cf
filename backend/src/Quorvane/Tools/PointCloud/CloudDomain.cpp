/*
 * Walks the cells of a height grid that take part in a measure and hands each one to a callback,
 * and separately finds medians by counting instead of sorting. ForEach checks the grid once, picks
 * one of three walks and passes each height through Counts, so the callback sees only valid
 * heights. CodeMedian is filled cell by cell through Add and then read with Get.
 */
#include "Quorvane/Tools/PointCloud/CloudDomain.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

// Height codes -30000 .. 30000, one bin each.
constexpr std::int32_t kLowestCode = -30000;
constexpr std::int32_t kHighestCode = 30000;

}  // namespace

// The mesh is held by reference and must outlive this object. Negative sizes give empty
// histograms, and the code histogram has 60001 bins, with code -30000 in bin 0.
CodeMedian::CodeMedian(const scan::ScanPointCloudMesh& mesh)
    : mesh_(mesh),
      columns_(static_cast<std::size_t>(std::max(mesh.width_, 0)), 0),
      rows_(static_cast<std::size_t>(std::max(mesh.height_, 0)), 0),
      codes_(static_cast<std::size_t>(kHighestCode - kLowestCode + 1), 0) {}

// Column and row must lie inside the grid, as only the combined index is checked here. Without
// 16-bit codes that check fails for each cell and nothing is counted.
void CodeMedian::Add(std::int32_t column, std::int32_t row) {
    const std::size_t index = static_cast<std::size_t>(column) +
                              static_cast<std::size_t>(row) * static_cast<std::size_t>(mesh_.width_);
    if (index >= mesh_.heights16_.size()) {
        return;
    }
    const std::int32_t code = mesh_.heights16_[index];
    if (code < kLowestCode || code > kHighestCode) {
        return;
    }
    ++columns_[static_cast<std::size_t>(column)];
    ++rows_[static_cast<std::size_t>(row)];
    ++codes_[static_cast<std::size_t>(code - kLowestCode)];
    ++count_;
}

bool CodeMedian::Get(std::int32_t& column, std::int32_t& row, double& z) const {
    if (count_ == 0) {
        return false;
    }
    // The median is the first bin whose running total exceeds half the count. With 5 cells half is
    // 2 and the third value is taken; with 4 cells half is also 2, so the upper of the two middle
    // values wins.
    const std::uint32_t half = count_ / 2;
    const auto median = [half](const std::vector<std::uint32_t>& bins) {
        std::uint32_t running = 0;
        for (std::size_t i = 0; i < bins.size(); ++i) {
            running += bins[i];
            if (running > half) {
                return static_cast<std::int32_t>(i);
            }
        }
        return static_cast<std::int32_t>(bins.size()) - 1;
    };
    // The three medians are independent, so the cell returned need not be one that was added, and
    // z need not be the height stored there.
    column = median(columns_);
    row = median(rows_);
    // Decoded as the grid decodes its codes, whatever its z start says.
    z = mesh_.z_offset_ + static_cast<double>(median(codes_) + kLowestCode) * mesh_.z_pitch_;
    return std::isfinite(z);
}

// Mesh and region are kept as references, so both must outlive the domain.
CloudDomain::CloudDomain(const scan::ScanPointCloudMesh& mesh, bool useRegion,
                         const scan::RegionInform& region, RunWindow window)
    : mesh_(mesh), use_region_(useRegion), region_(region), window_(window) {}

// The height array must cover every cell, because ForEach indexes it without a further check.
bool CloudDomain::Usable() const {
    return IsUsableGridPitch(mesh_.x_pitch_) && IsUsableGridPitch(mesh_.y_pitch_) && mesh_.width_ > 0 &&
           mesh_.height_ > 0 && mesh_.heights_.size() >= mesh_.CellCount();
}

// The band includes both of its ends and applies only when a region is in use and carries a z
// range.
bool CloudDomain::Counts(double z) const {
    if (!std::isfinite(z) || z >= scan::InvalidValue) {
        return false;
    }
    return !use_region_ || !region_.has_z_range_ || (region_.z_min_ <= z && z <= region_.z_max_);
}

bool CloudDomain::Window(std::int32_t& firstColumn, std::int32_t& lastColumn, std::int32_t& firstRow,
                         std::int32_t& lastRow) const {
    if (!std::isfinite(region_.x_min_) || !std::isfinite(region_.x_max_) || !std::isfinite(region_.y_min_) ||
        !std::isfinite(region_.y_max_)) {
        return false;
    }
    if (window_ == RunWindow::kThousandths) {
        const IndexWindow columns =
            ProfileIndexWindow(mesh_.x_origin_, mesh_.x_pitch_, static_cast<std::size_t>(mesh_.width_),
                               region_.x_min_, region_.x_max_);
        const IndexWindow rows =
            ProfileIndexWindow(mesh_.y_origin_, mesh_.y_pitch_, static_cast<std::size_t>(mesh_.height_),
                               region_.y_min_, region_.y_max_);
        firstColumn = columns.first, lastColumn = columns.last, firstRow = rows.first, lastRow = rows.last;
    } else {
        scan::GetRectIndex(mesh_.x_origin_, mesh_.x_pitch_, mesh_.width_, region_.x_min_, region_.x_max_,
                           firstColumn, lastColumn);
        scan::GetRectIndex(mesh_.y_origin_, mesh_.y_pitch_, mesh_.height_, region_.y_min_, region_.y_max_,
                           firstRow, lastRow);
    }
    // The window must overlap the grid on both axes. Only the column pair is also tested for
    // order; a reversed row pair simply gives an empty loop in ForEach.
    return firstColumn < mesh_.width_ && lastColumn >= 0 && firstRow < mesh_.height_ && lastRow >= 0 &&
           firstColumn <= lastColumn;
}

bool CloudDomain::ForEach(const Visit& visit) const {
    if (!Usable()) {
        return false;
    }
    const auto width = static_cast<std::size_t>(mesh_.width_);
    if (!use_region_) {
        const std::size_t cells = mesh_.CellCount();
        for (std::size_t k = 0; k < cells; ++k) {
            const double z = mesh_.heights_[k];
            if (Counts(z)) {
                // Storage is row by row: with a width of 5, k = 13 is column 3 of row 2.
                const auto column = static_cast<std::int32_t>(k % width),
                           row = static_cast<std::int32_t>(k / width);
                visit(column, row, mesh_.x_origin_ + column * mesh_.x_pitch_,
                      mesh_.y_origin_ + row * mesh_.y_pitch_, z);
            }
        }
        return true;
    }
    if (!region_.has_polygon_) {
        std::int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
        if (!Window(c0, c1, r0, r1)) {
            return false;
        }
        for (std::int32_t column = c0; column <= c1; ++column) {
            for (std::int32_t row = r0; row <= r1; ++row) {
                const double z =
                    mesh_.heights_[static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * width];
                if (Counts(z)) {
                    visit(column, row, mesh_.x_origin_ + column * mesh_.x_pitch_,
                          mesh_.y_origin_ + row * mesh_.y_pitch_, z);
                }
            }
        }
        return true;
    }
    // The y passed on is the run's own scan-line position, not one worked out from the row number
    // as in the other two walks.
    for (const ScanRun& run : RowRuns(mesh_, region_.polygon_, region_.y_min_, region_.y_max_, window_)) {
        for (std::int32_t column = run.first; column <= run.last; ++column) {
            const double z =
                mesh_.heights_[static_cast<std::size_t>(column) + static_cast<std::size_t>(run.line) * width];
            if (Counts(z)) {
                visit(column, run.line, mesh_.x_origin_ + column * mesh_.x_pitch_, run.position, z);
            }
        }
    }
    return true;
}

}  // namespace Quorvane::tools
