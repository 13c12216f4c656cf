/*
 * Thins a gridded cloud for display by keeping the highest and lowest point of each square tile of
 * cells. CellsPerPixel turns the camera's view into a cell density, TileSide turns that into a
 * tile size, Select marks which groups of tiles may be in view, and Decimate collects the points
 * of the marked groups. Select and Decimate walk blocks, group rows and group columns in the same
 * order, and the flags in a Selection have meaning only by that order.
 */
#include "Visual/PointCloundVisualView/ViewPage/CloudDisplayDecimation.h"

#include "Visual/PointCloundVisualView/ViewPage/CloudTilePyramid.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::visual {

// At 2 cells a pixel the side is 2.83, rounded up to 3; at 0.5 it is 0.71, which gives 1, or no
// thinning. The small amount taken off keeps a product a hair above a whole number from being
// rounded up to the next one.
int CloudDisplayDecimation::TileSide(double cellsPerPixel) {
    // Written as a negated comparison so that NaN is caught too. The 0 that CellsPerPixel returns
    // when it has nothing to measure also ends here, as full detail.
    if (!(cellsPerPixel > 0.0) || !std::isfinite(cellsPerPixel)) {
        return 1;
    }
    // A tile gives two points: it needs two pixels' area, a side of
    // sqrt(2) pixels; the cap keeps a far-away cloud at some points.
    const double side = std::ceil(cellsPerPixel * std::sqrt(2.0) - 1e-9);
    return static_cast<int>(std::clamp(side, 1.0, 64.0));
}

// Divides the world height the view covers by the cell size times the pixel rows. A parallel scale
// of 5 covers 10 units; with cells of 0.01 and 1000 rows that is 1 cell a pixel.
double CloudDisplayDecimation::CellsPerPixel(const CloudGrid& grid, bool parallel, double parallelScale,
                                             double distance, double viewAngle, int heightPixels) {
    if (grid.blocks.empty() || heightPixels <= 0) {
        return 0.0;
    }
    double cell = 0.0;
    for (const CloudGridBlock& b : grid.blocks) {
        // Spacings may be negative, hence the absolute values. The finest spacing counts: blocks
        // of 0.02 and 0.01 are measured by 0.01.
        const double own = std::min(std::fabs(b.dx), std::fabs(b.dz));
        cell = cell == 0.0 ? own : std::min(cell, own);
    }
    const double pi = 3.14159265358979323846;
    // The parallel scale is half the view's height. In perspective the view angle is the full
    // angle in degrees, so dividing by 360 gives half of it in radians.
    const double worldHigh =
        parallel ? 2.0 * parallelScale : 2.0 * distance * std::tan(viewAngle * pi / 360.0);
    if (!(cell > 0.0) || !(worldHigh > 0.0)) {
        return 0.0;
    }
    return worldHigh / (cell * heightPixels);
}

namespace {

// Cells a side of a group of tiles: whole tiles, about 64 cells.
std::uint32_t GroupSide(int tileSide) {
    // A group is a multiple of the tile side, so no tile crosses a group's edge. A side of 3 gives
    // 63 cells (21 tiles), 40 gives 40 and 64 gives 64.
    const auto k = static_cast<std::uint32_t>(std::max(tileSide, 1));
    return k * std::max<std::uint32_t>(1, 64 / k);
}

std::size_t Groups(std::uint32_t cells, std::uint32_t side) {
    // Rounds up so that a partial group at the edge counts: 130 cells with a side of 64 make 3
    // groups.
    return (cells + side - 1) / side;
}

// False when all corners of the box lie outside one plane.
bool BoxMayBeInView(const double* planes, const double low[3], const double high[3]) {
    // The planes are six sets of four coefficients, with the inside where the sum is zero or more.
    // The test errs towards keeping: a box outside the view that no single plane excludes still
    // counts as in view.
    for (int p = 0; p < 6; ++p) {
        const double* f = planes + 4 * p;
        bool anyInside = false;
        // The three bits of the corner number choose high or low for x, y and z: corner 5 is high
        // x, low y, high z. One corner inside is enough for this plane.
        for (int corner = 0; corner < 8 && !anyInside; ++corner) {
            const double x = corner & 1 ? high[0] : low[0];
            const double y = corner & 2 ? high[1] : low[1];
            const double z = corner & 4 ? high[2] : low[2];
            anyInside = f[0] * x + f[1] * y + f[2] * z + f[3] >= 0.0;
        }
        if (!anyInside) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Marks one flag a group. Without planes every group is in view, and the height bounds are not
// used.
CloudDisplayDecimation::Selection CloudDisplayDecimation::Select(const CloudGrid& grid, int tileSide,
                                                                 const double* planes, double lowest,
                                                                 double highest) {
    Selection selection;
    selection.tile_side = std::max(tileSide, 1);
    const std::uint32_t g = GroupSide(selection.tile_side);
    for (const CloudGridBlock& b : grid.blocks) {
        for (std::uint32_t r0 = 0; r0 < b.rows; r0 += g) {
            for (std::uint32_t c0 = 0; c0 < b.columns; c0 += g) {
                bool inView = true;
                if (planes != nullptr) {
                    const double x0 = b.x0 + b.dx * c0;
                    // The last cell of the group, not the first of the next one: with 100 columns
                    // and groups of 64, the second group runs from column 64 to 99.
                    const double x1 = b.x0 + b.dx * (std::min(c0 + g, b.columns) - 1);
                    const double z0 = b.z0 + b.dz * r0;
                    const double z1 = b.z0 + b.dz * (std::min(r0 + g, b.rows) - 1);
                    // Half a cell of slack for the points' rounding.
                    const double sx = 0.5 * std::fabs(b.dx);
                    const double sz = 0.5 * std::fabs(b.dz);
                    // Spacing may be negative, so the ends are sorted first. The height range is
                    // the caller's and is the same for all groups, as no point is read here.
                    const double low[3] = {std::min(x0, x1) - sx, lowest, std::min(z0, z1) - sz};
                    const double high[3] = {std::max(x0, x1) + sx, highest, std::max(z0, z1) + sz};
                    inView = BoxMayBeInView(planes, low, high);
                }
                selection.in_view.push_back(inView ? 1 : 0);
            }
        }
    }
    return selection;
}

CloudDisplayDecimation::Cloud::Ptr CloudDisplayDecimation::Decimate(const CloudGrid& grid, const Cloud& cloud,
                                                                    int tileSide) {
    // With a tile of one cell and everything in view there is nothing to leave out, and null says
    // so.
    if (tileSide <= 1) {
        return nullptr;
    }
    return Decimate(grid, cloud, Select(grid, tileSide, nullptr, 0.0, 0.0));
}

// Returns null when there is nothing to thin, when the grid is not usable or when the selection
// does not fit it. A valid selection with no group in view gives an empty cloud instead, so
// callers must tell the two apart.
CloudDisplayDecimation::Cloud::Ptr CloudDisplayDecimation::Decimate(const CloudGrid& grid, const Cloud& cloud,
                                                                    const Selection& selection,
                                                                    const CloudTilePyramid* tiles) {
    const bool everyGroup = std::all_of(selection.in_view.begin(), selection.in_view.end(),
                                        [](std::uint8_t v) { return v != 0; });
    if (!grid.Usable() || (selection.tile_side <= 1 && everyGroup)) {
        return nullptr;
    }
    // Select keeps the side at 1 or more, and the division by k below relies on it.
    const auto k = static_cast<std::uint32_t>(selection.tile_side);
    const std::uint32_t g = GroupSide(selection.tile_side);
    std::size_t groups = 0;
    for (const CloudGridBlock& b : grid.blocks) {
        groups += Groups(b.columns, g) * Groups(b.rows, g);
    }
    // The loops below index the flags with a running group number, so the counts must agree before
    // they start.
    if (groups != selection.in_view.size()) {
        return nullptr;  // a selection made for another grid
    }
    auto shown = pcl::make_shared<Cloud>();
    // Two points a tile in view at most: one allocation, no copies.
    const auto inView = static_cast<std::size_t>(std::count_if(
        selection.in_view.begin(), selection.in_view.end(), [](std::uint8_t v) { return v != 0; }));
    // A side of 3 with groups of 63 gives 21 by 21, or 441 tiles, and so at most 882 points for
    // one group.
    const std::size_t tilesAGroup = std::size_t(g / k) * (g / k);
    // The tiles' points first, copied after: the copy can then fetch the
    // points ahead, which lie far apart in a large cloud.
    std::vector<std::int32_t> picks;
    picks.reserve(std::min(2 * tilesAGroup * inView, 2 * std::min(cloud.points.size(), grid.count)));
    // A grid may refer to more points than the cloud holds; in the scan below, indexes from the
    // smaller of the two counts upwards are skipped.
    const std::size_t count = std::min(cloud.points.size(), grid.count);
    const auto heightOf = [&cloud](std::int32_t i) { return cloud.points[static_cast<std::size_t>(i)].y; };
    // A pyramid of another frame is not read, nor one for an odd side,
    // whose tiles no square fits: the cells are scanned.
    if (tiles != nullptr && (k % 2 != 0 || !tiles->Fits(grid, cloud))) {
        tiles = nullptr;
    }
    std::size_t group = 0;
    std::size_t block = 0;
    for (const CloudGridBlock& b : grid.blocks) {
        for (std::uint32_t gr = 0; gr < b.rows; gr += g) {
            // The group number moves on in the loop header, so a group skipped by the continue
            // below is still counted and the flags stay in step.
            for (std::uint32_t gc = 0; gc < b.columns; gc += g, ++group) {
                if (selection.in_view[group] == 0) {
                    continue;
                }
                // Tiles are cut off at the block's edge: with 100 rows and a side of 3, the last
                // tile has a single row.
                for (std::uint32_t r0 = gr; r0 < std::min(b.rows, gr + g); r0 += k) {
                    const std::uint32_t r1 = std::min(b.rows, r0 + k);
                    for (std::uint32_t c0 = gc; c0 < std::min(b.columns, gc + g); c0 += k) {
                        const std::uint32_t c1 = std::min(b.columns, c0 + k);
                        std::int32_t high = -1;
                        std::int32_t low = -1;
                        if (tiles != nullptr) {
                            std::int32_t highCell = -1;
                            std::int32_t lowCell = -1;
                            tiles->HighLow(grid, cloud, block, r0, r1, c0, c1, highCell, lowCell);
                            // The pyramid answers with cell numbers in the block, which the
                            // block's table turns into cloud indexes. A number left at -1 means
                            // the tile has no point.
                            if (highCell >= 0) {
                                high = b.points[static_cast<std::size_t>(highCell)];
                                low = b.points[static_cast<std::size_t>(lowCell)];
                            }
                        }
                        // The scan runs only without a pyramid.
                        for (std::uint32_t r = r0; r < r1 && tiles == nullptr; ++r) {
                            const std::int32_t* cells = b.points.data() + std::size_t(r) * b.columns;
                            for (std::uint32_t c = c0; c < c1; ++c) {
                                const std::int32_t i = cells[c];
                                // A negative entry marks a cell without a point.
                                if (i < 0 || static_cast<std::size_t>(i) >= count) {
                                    continue;
                                }
                                // Strict comparisons keep the first of equal heights. For heights
                                // 2, 5, 5, 1 the second point is the high one and the fourth the
                                // low one.
                                if (high < 0 || heightOf(i) > heightOf(high)) {
                                    high = i;
                                }
                                if (low < 0 || heightOf(i) < heightOf(low)) {
                                    low = i;
                                }
                            }
                        }
                        if (high >= 0) {
                            picks.push_back(high);
                            // In a flat tile or one with a single point both picks are the same
                            // point, which is added once.
                            if (low != high) {
                                picks.push_back(low);
                            }
                        }
                    }
                }
            }
        }
        ++block;
    }
    constexpr std::size_t kAhead = 16;
    shown->points.resize(picks.size());
    for (std::size_t j = 0; j < picks.size(); ++j) {
        // Only a hint to the processor: the bound keeps the look-ahead inside the list, and the
        // copied result does not depend on it.
        if (j + kAhead < picks.size()) {
            __builtin_prefetch(&cloud.points[static_cast<std::size_t>(picks[j + kAhead])]);
        }
        shown->points[j] = cloud.points[static_cast<std::size_t>(picks[j])];
    }
    // The picked points no longer form rows and columns, so the result is a single row as long as
    // the list.
    shown->width = static_cast<std::uint32_t>(shown->points.size());
    shown->height = 1;
    shown->is_dense = true;
    // The points keep their coordinates, so the source cloud's sensor pose still applies to them.
    shown->sensor_origin_ = cloud.sensor_origin_;
    shown->sensor_orientation_ = cloud.sensor_orientation_;
    return shown;
}

}  // namespace Quorvane::visual
