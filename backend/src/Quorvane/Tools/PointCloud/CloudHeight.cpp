/*
 * Works in passes over the cells. It lays out a measure and a base square per cell and region,
 * averages each base square into a reference height, then turns the measure square's points into
 * absolute deviations from that reference. The references of all regions come first, so an empty
 * base square ends the call before any height is worked out. The pass over the cell means runs in
 * every mode because the out-of-limit counts come from it. For anything but the plain mean a last
 * pass sorts the kept deviations and overwrites heights and flags.
 */
#include "Quorvane/Tools/PointCloud/CloudHeight.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace Quorvane::tools {
namespace {

CloudHeight::Corners CornersOf(double x, double y, double w, double l) {
    return {{x, y}, {x + w, y}, {x, y + l}, {x + w, y + l}};
}

// Both ends are inclusive. The defaults put each last index below its first, so a loop over an
// untouched window runs zero times.
struct Window {
    std::int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
};

// False when the rectangle's window misses the grid.
bool WindowOf(const scan::ScanPointCloudMesh& mesh, const CloudHeight::Rectangle& r, Window& w) {
    CloudHeight::GetRectIndex(mesh.x_origin_, mesh.x_pitch_, mesh.width_, r.x_, r.x_ + r.size_x_,
                              w.firstColumn, w.lastColumn);
    CloudHeight::GetRectIndex(mesh.y_origin_, mesh.y_pitch_, mesh.height_, r.y_, r.y_ + r.size_y_, w.firstRow,
                              w.lastRow);
    // The ranges must overlap the grid on both axes. A miss on 51 columns comes back from
    // GetRectIndex as first 51, last -1, and fails here; with no columns first is 1, which fails
    // as well.
    return w.firstColumn < mesh.width_ && w.lastColumn >= 0 && w.firstRow < mesh.height_ && w.lastRow >= 0;
}

// Calls take(x, y, z) for every valid point of the window in the z band.
template <class Take>
void ForBandPoints(const scan::ScanPointCloudMesh& mesh, const Window& w, double zLow, double zHigh,
                   Take take) {
    double x = 0.0, y = 0.0, z = 0.0;
    for (std::int32_t column = w.firstColumn; column <= w.lastColumn; ++column) {
        for (std::int32_t row = w.firstRow; row <= w.lastRow; ++row) {
            // Both ends of the band belong to it: a region with z -5 and height 10 takes heights
            // from -5 up to and including 5.
            if (mesh.GetPoint(column, row, x, y, z) && std::isfinite(z) && zLow <= z && z <= zHigh) {
                take(x, y, z);
            }
        }
    }
}

// A value equal to a limit is still within: with an upper limit of 0.5, 0.5 passes and 0.50001 is
// flagged.
bool OutOfLimits(double v, const CloudHeight::InputParm& input) {
    return v < input.lowerLimit || v > input.upperLimit;
}

// Turns a percentage into a position among n sorted values, with halves rounded away from zero: 25
// percent of 10 is 2.5 and gives 3. The result can equal n, or leave the list for percentages
// outside 0 to 100, so callers clamp it.
std::int32_t BandPosition(double percent, std::size_t n) {
    return static_cast<std::int32_t>(std::round(percent * 0.01 * static_cast<double>(n)));
}

}  // namespace

void CloudHeight::GetRectIndex(double origin, double pitch, std::int32_t count, double low, double high,
                               std::int32_t& first, std::int32_t& last) {
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned size.
    const IndexWindow window =
        ProfileIndexWindow(origin, pitch, static_cast<std::size_t>(std::max(count, 0)), low, high);
    first = window.first;
    last = window.last;
    if (window.Misses(static_cast<std::size_t>(std::max(count, 0)))) {
        // Reads as a miss whatever the count.
        first = std::max(count, 1);
        last = -1;
    }
}

// Status is written only just before a return of 1. A return of 0 can come after rectangles,
// corners or some heights have been filled in, so the result is meaningful only when 1 is
// returned.
std::int32_t CloudHeight::GetHeght(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                   CloudHeightResult& result) const {
    const auto& region = input.region;
    // Cells and squares are laid out parallel to the grid axes, so a turned region is refused
    // rather than measured as if it were straight.
    if (region.angle_ != 0.0) {
        return 0;
    }
    const std::int32_t regions = input.regionCount;
    const std::int32_t columns = input.columnCount, rows = input.rowCount;
    // The working tables hold six layouts; every layout needs its square.
    if (regions > kMostRegions || columns <= 0 || rows <= 0 ||
        (regions > 0 && input.squares.size() < static_cast<std::size_t>(regions))) {
        return 0;
    }
    const auto cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    const std::size_t regionSlots = static_cast<std::size_t>(std::max(regions, 0));
    result.cellValues.resize(kMostRegions);
    result.measureRectangles.resize(regionSlots);
    result.baseRectangles.resize(regionSlots);
    // No region, or a negative count, is a success with nothing to judge: six empty value lists,
    // no grid cells and status 2.
    if (regions < 1) {
        result.gridCells.clear();
        result.status = 2;
        return 1;
    }
    result.gridCells.resize(cells);
    const double cw = region.size_x_ / columns, cl = region.size_y_ / rows;
    for (std::int32_t r = 0; r < regions; ++r) {
        const Square& square = input.squares[static_cast<std::size_t>(r)];
        for (std::int32_t i = 0; i < columns; ++i) {
            for (std::int32_t j = 0; j < rows; ++j) {
                const double x = region.x_ + i * cw, y = region.y_ + j * cl;
                // The grid cells do not depend on the square layout, so the first region's pass
                // fills them for all.
                if (r == 0) {
                    result.gridCells[static_cast<std::size_t>(i) * rows + j] = CornersOf(x, y, cw, cl);
                }
                // The square is centred in the cell along x, but along y it starts half of
                // topOffset from the cell's low edge. With cells 10 wide, side 2 and topOffset 8,
                // the second cell's square starts at x = 10 + 4 = 14, y = 4. Its z fields stay 0,
                // since the height band is taken from the region.
                Rectangle measure{x + (cw - square.side) / 2.0,
                                  y + square.topOffset / 2.0,
                                  0.0,
                                  square.side,
                                  square.side,
                                  0.0,
                                  0.0};
                result.measureRectangles[static_cast<std::size_t>(r)].push_back(measure);
                // The base square is the same square moved along x only: from 14 with a baseOffset
                // of 4 it starts at 18. Columns outside and rows inside make the push order agree
                // with the cell number i * rows + j.
                measure.x_ += square.baseOffset;
                result.baseRectangles[static_cast<std::size_t>(r)].push_back(measure);
            }
        }
    }
    result.baseCells.resize(regionSlots);
    result.measureCells.resize(regionSlots);
    result.heights.resize(regionSlots);
    result.outOfLimitCounts.resize(regionSlots);

    const double zLow = region.z_, zHigh = region.z_ + region.size_z_;
    using Reference = std::tuple<bool, double>;  // (met the grid, mean z)
    // The flag is kept apart from the mean because 0.0 is also a legitimate reference height.
    std::array<std::vector<Reference>, kMostRegions> references;
    std::array<std::vector<std::vector<double>>, kMostRegions> deviations;
    for (std::size_t r = 0; r < regionSlots; ++r) {
        references[r].assign(cells, {false, 0.0});
        result.baseCells[r].resize(cells);
        const auto& bases = result.baseRectangles[r];
        for (std::size_t k = 0; k < cells && k < bases.size(); ++k) {
            const Rectangle& base = bases[k];
            result.baseCells[r][k] = CornersOf(base.x_, base.y_, base.size_x_, base.size_y_);
            Window w;
            // A base square off the grid only drops its own cell, which keeps the flag false and
            // is skipped in the measuring pass.
            if (!WindowOf(mesh, base, w)) {
                continue;
            }
            double sz = 0.0;
            std::size_t n = 0;
            ForBandPoints(mesh, w, zLow, zHigh, [&](double, double, double z) { sz += z, ++n; });
            // A base square that lies on the grid but has no valid point in the band fails the
            // whole call, unlike one that misses the grid.
            if (n == 0) {
                return 0;
            }
            references[r][k] = {true, sz / static_cast<double>(n)};
        }
    }

    bool anyFlagged = false;
    // The cell means are already the answer in this case, so the sorting pass can be left out.
    const bool meansOnly = input.mode == 1 && input.feature == 0;
    for (std::size_t r = 0; r < regionSlots; ++r) {
        result.measureCells[r].resize(cells);
        result.heights[r].resize(cells, 0.0);
        deviations[r].assign(cells, {});
        const auto& measures = result.measureRectangles[r];
        bool met = false;
        std::size_t flagged = 0;
        for (std::size_t k = 0; k < cells && k < measures.size(); ++k) {
            const Rectangle& measure = measures[k];
            result.measureCells[r][k] = {false,
                                         CornersOf(measure.x_, measure.y_, measure.size_x_, measure.size_y_)};
            Window w;
            // A cell without a reference is not measured: a base of 0 would
            // read its heights as deviations.
            if (!WindowOf(mesh, measure, w) || !std::get<0>(references[r][k])) {
                continue;
            }
            met = true;
            const double reference = std::get<1>(references[r][k]);
            auto& list = deviations[r][k];
            // The absolute value is taken per point, before averaging, so points above and below
            // the base do not cancel: 0.2 above and 0.2 below average to 0.2, not 0. A height
            // therefore never tells the direction of the step.
            ForBandPoints(mesh, w, zLow, zHigh,
                          [&](double, double, double z) { list.push_back(std::abs(z - reference)); });
            if (list.empty()) {
                return 0;
            }
            double sum = 0.0;
            for (double d : list) {
                sum += d;
            }
            const double mean = sum / static_cast<double>(list.size());
            result.heights[r][k] = mean;
            const bool out = OutOfLimits(mean, input);
            result.measureCells[r][k].first = out;
            flagged += out ? 1 : 0;
            // Only measured cells are appended here, so after a skipped cell the positions in
            // cellValues no longer match cell numbers. Heights and measureCells keep one slot per
            // cell.
            if (meansOnly) {
                result.cellValues[r].push_back(mean);
            }
        }
        // A region in which no cell had both squares on the grid has no result, and it fails the
        // call even if earlier regions were measured.
        if (!met) {
            return 0;
        }
        result.outOfLimitCounts[r] = static_cast<double>(flagged);
        anyFlagged = anyFlagged || flagged > 0;
    }
    if (meansOnly) {
        result.status = anyFlagged ? 3 : 2;
        return 1;
    }

    // The verdict now starts afresh from the reported values. A cell with mean 0.6 and minimum 0.2
    // under an upper limit of 0.5 loses its flag when the minimum is asked for, yet still counts
    // as one in outOfLimitCounts.
    anyFlagged = false;
    for (std::size_t r = 0; r < regionSlots; ++r) {
        // Here the list has a slot for every cell, and skipped cells keep 0.
        result.cellValues[r].resize(cells, 0.0);
        for (std::size_t k = 0; k < cells; ++k) {
            auto& list = deviations[r][k];
            if (list.empty()) {
                continue;
            }
            // The minimum, the maximum and the percentile positions below are plain reads that
            // rely on ascending order.
            std::sort(list.begin(), list.end());
            const std::size_t n = list.size();
            double v = 0.0;
            if (input.mode == 2) {
                const std::int32_t hi =
                    std::clamp(BandPosition(input.highPercent, n), 0, static_cast<std::int32_t>(n));
                const std::int32_t lo =
                    std::clamp(BandPosition(input.lowPercent, n), 0, static_cast<std::int32_t>(n));
                // A band without a single position has no value and fails the call, as when both
                // percentages are 50. With 20 deviations and a band from 10 to 90 percent, lo is 2
                // and hi is 18, so the mean covers 16 values.
                if (hi - lo < 1) {
                    return 0;
                }
                // The band is positions lo .. hi - 1; the maximum is read
                // inside the list.
                if (input.feature == 1) {
                    v = list[static_cast<std::size_t>(
                        std::min<std::int32_t>(hi, static_cast<std::int32_t>(n) - 1))];
                } else if (input.feature == 2) {
                    v = list[static_cast<std::size_t>(lo)];
                } else {
                    double sum = 0.0;
                    for (std::int32_t p = lo; p < hi; ++p) {
                        sum += list[static_cast<std::size_t>(p)];
                    }
                    v = sum / static_cast<double>(hi - lo);
                }
            } else if (input.feature == 1) {
                v = list.back();
            } else if (input.feature == 2) {
                v = list.front();
            } else {
                double sum = 0.0;
                for (double d : list) {
                    sum += d;
                }
                v = sum / static_cast<double>(n);
            }
            result.cellValues[r][k] = v;
            result.heights[r][k] = v;
            const bool out = OutOfLimits(v, input);
            result.measureCells[r][k].first = out;
            anyFlagged = anyFlagged || out;
        }
        // The out-of-limit counts stay those of the cell means.
    }
    result.status = anyFlagged ? 3 : 2;
    return 1;
}

}  // namespace Quorvane::tools
