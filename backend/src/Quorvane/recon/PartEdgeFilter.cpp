/*
 * Clears cells from a 16-bit height grid in two stages. The first empties short runs along rows,
 * then columns, and records the outer ends of what survives. The second takes the convex hull of
 * those ends and empties every output cell outside it. Filter drives both stages with the cell
 * counts that SetFilterMethod derived, so the parameters must be set first. Grid positions travel
 * as (row, column) pairs throughout.
 */
#include "Quorvane/recon/PartEdgeFilter.h"

#include "Quorvane/recon/CalConvexHull.h"
#include "Quorvane/recon/WindowCount.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::scan {
namespace {

constexpr std::int16_t kEmpty16 = 32000;

bool IsEmpty(std::int16_t value) { return value >= kEmpty16; }

// One line of cells (a row or a column) of the 16-bit heights.
struct Line {
    std::vector<std::int16_t>& cells;
    std::size_t first;   // index of the line's first cell
    std::size_t stride;  // 1 along a row, width along a column
    std::size_t length;
    // Const on the method still yields a writable cell, because cells is a reference; clearing
    // therefore changes the caller's grid.
    std::int16_t& at(std::size_t k) const { return cells[first + k * stride]; }
};

// Clears every run of at most limit cells; returns the first cell of the
// first kept run and the last cell of the last one, when a run is kept.
bool ClearShortRuns(const Line& line, std::size_t limit, std::size_t& firstKept, std::size_t& lastKept) {
    bool kept = false;
    std::size_t k = 0;
    while (k < line.length) {
        if (IsEmpty(line.at(k))) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < line.length && !IsEmpty(line.at(end))) {
            ++end;
        }
        // The limit is inclusive: with limit 3, a run of 3 cells is cleared and a run of 4 is
        // kept.
        if (end - k <= limit) {
            for (std::size_t i = k; i < end; ++i) {
                line.at(i) = kEmpty16;
            }
        } else {
            // Set only once, so firstKept stays at the first kept run while lastKept moves on.
            // Without a kept run neither is written.
            if (!kept) {
                firstKept = k;
            }
            kept = true;
            lastKept = end - 1;
        }
        k = end;
    }
    return kept;
}

}  // namespace

void PartEdgeFilter::SetFilterMethod(const FilterParameter& parameter, double xSpacing, double ySpacing) {
    parameter_ = parameter;
    // Switching off zeroes both counts, which makes Filter return early.
    count_x_ = parameter.on ? WindowCount(parameter.window_x, xSpacing) : 0;
    count_y_ = parameter.on ? WindowCount(parameter.window_y, ySpacing) : 0;
}

bool PartEdgeFilter::isValid(double a, double b) const {
    return parameter_.on && (parameter_.window_x >= a || parameter_.window_y >= b);
}

void PartEdgeFilter::edgeFilter(ScanPointCloudMesh& cloud, Outline& outline, std::int32_t countX,
                                std::int32_t countY) {
    if ((countX <= 1 && countY <= 1) || cloud.heights16_.size() < cloud.CellCount() || cloud.CellCount() == 0) {
        return;
    }
    const std::size_t width = static_cast<std::size_t>(cloud.width_);
    const std::size_t rows = static_cast<std::size_t>(cloud.height_);
    const bool columnPass = countY > 1;
    if (countX > 1) {
        for (std::size_t r = 0; r < rows; ++r) {
            std::size_t first = 0, last = 0;
            // With a column pass to follow, row ends are not recorded, since that pass may still
            // clear those cells.
            if (ClearShortRuns({cloud.heights16_, r * width, 1, width}, countX + 1, first, last) && !columnPass) {
                outline.emplace_back(r, first);
                outline.emplace_back(r, last);
            }
        }
    }
    if (columnPass) {
        for (std::size_t c = 0; c < width; ++c) {
            std::size_t first = 0, last = 0;
            // Runs here are measured on what the row pass left, so the order of the passes affects
            // the result.
            if (ClearShortRuns({cloud.heights16_, c, width, rows}, countY + 1, first, last)) {
                outline.emplace_back(first, c);
                outline.emplace_back(last, c);
            }
        }
    }
}

void PartEdgeFilter::Filter(const ScanPointCloudMesh& in, ScanPointCloudMesh& out) const {
    if (!parameter_.on || (count_x_ <= 1 && count_y_ <= 1)) {
        return;
    }
    // Work on a copy: edgeFilter clears in place, and crop_only still needs the untouched input
    // cells.
    ScanPointCloudMesh runFiltered = in;
    Outline outline;
    edgeFilter(runFiltered, outline, count_x_, count_y_);
    std::vector<std::size_t> hull;
    ConvexHull(outline, hull);
    Outline polygon;
    for (std::size_t index : hull) {
        // The indices refer to the order ConvexHull left outline in, so look them up only after
        // the call. If no run was kept, the polygon is empty and every cell is cleared.
        polygon.push_back(outline[index]);
    }
    const ScanPointCloudMesh& reference = parameter_.crop_only ? in : runFiltered;
    // The smallest of the three sizes keeps the reads below within both meshes.
    const std::size_t cells = std::min({out.CellCount(), out.heights16_.size(), reference.heights16_.size()});
    const std::size_t width = static_cast<std::size_t>(std::max(out.width_, 0));
    for (std::size_t i = 0; i < out.heights16_.size(); ++i) {
        if (i >= cells) {
            out.heights16_[i] = kEmpty16;  // beyond the grid the reference can tell
            continue;
        }
        const double r = static_cast<double>(i / width), c = static_cast<double>(i % width);
        if (!IsInterPolygon(r, c, polygon) || IsEmpty(reference.heights16_[i])) {
            out.heights16_[i] = kEmpty16;
        }
    }
}

void PartEdgeFilter::ConvexHull(Outline& points, std::vector<std::size_t>& indices) {
    indices.clear();
    std::vector<int> hull;
    CalConvexHull().ConvexHull(points, hull);
    indices.assign(hull.begin(), hull.end());
}

bool PartEdgeFilter::IsInterPolygon(double x, double y, const Outline& polygon) {
    return RegionInform::IsInterPolygon(x, y, polygon);
}

}  // namespace Quorvane::scan
