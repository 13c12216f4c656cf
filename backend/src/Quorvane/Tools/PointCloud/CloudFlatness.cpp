/*
 * Measures how flat a scanned height grid is, over listed regions or over a grid of rectangular
 * cells. GetFlatness picks one of four paths by area and plane mode; each collects points into
 * running sums and point lists, per region and for one overall plane. MeasurePlane then turns sums
 * into a fitted plane, optionally drops points outside a percentage band, and takes the largest
 * and smallest signed distance to the plane. Prepare has to size the per-region vectors before any
 * scan, because points and results are written by index. The region path also keeps its window and
 * height ranges in members of the object, so two such calls on one object must not overlap.
 */
#include "Quorvane/Tools/PointCloud/CloudFlatness.h"

#include "Quorvane/Tools/PointCloud/CloudScanLines.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/core/ParallelBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

// Three points always lie on some plane exactly, so four is the smallest count that can show a
// deviation.
constexpr std::size_t kFewestPlanePoints = 4;
// An "average" grid cell needs one point more than a plane.
constexpr std::size_t kFewestAverageCellPoints = 5;
// Tolerance within which GridSize takes the area and the cell to be equally long, in the same unit
// as those lengths.
constexpr double kSameSize = 0.001;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Half away from zero, held to 0 .. n.
std::int32_t BandIndex(double percent, std::int32_t n) {
    // With n = 50, 33 percent gives 16.5 and rounds to 17. A percentage above 100 ends at n.
    const double index = std::round(percent * 0.01 * static_cast<double>(n));
    // Written as a negated comparison so that NaN also ends at 0 and never reaches the integer
    // cast.
    if (!(index > 0.0)) {
        return 0;
    }
    return index >= static_cast<double>(n) ? n : static_cast<std::int32_t>(index);
}

// ScanCell indexes heights_ directly, so the array must hold at least width times height values
// before any grid cell is scanned.
bool UsableMesh(const scan::ScanPointCloudMesh& mesh) {
    return IsUsableGridPitch(mesh.x_pitch_) && IsUsableGridPitch(mesh.y_pitch_) && mesh.width_ > 0 &&
           mesh.height_ > 0 && mesh.heights_.size() >= mesh.CellCount();
}

// Builds the reported triple in the order max, min, range and marks it valid. Mode 2 passes the
// distances on as they are, any other mode multiplies them by 1000, so 0.25 is reported as 250.
// The fields of result itself stay unscaled.
CloudFlatness::FlatnessValue Reported(const CloudFlatness::CloudFlatnessResult& result,
                                      std::int32_t unitMode) {
    const double scale = unitMode == 2 ? 1.0 : 1000.0;
    return {true, {result.maxDistance * scale, result.minDistance * scale, result.range * scale}};
}

// Fits, band-refits when asked and evaluates one plane; false (the plane
// invalid) when it cannot be fitted or the band leaves too few points.
// fitted tells whether the fit's plane was written.
bool MeasurePlane(const planePar& sums, CloudFlatness::PointList& list, const CloudFlatness::InputParm& input,
                  CloudFitPlane::CloudFitPlaneResult& fit, CloudFlatness::Plane& plane,
                  CloudFlatness::FlatnessValue& value, CloudFlatness::CloudFlatnessResult& result,
                  bool* fitted = nullptr) {
    // The plane is solved from the sums alone; the point list is needed only for the band and the
    // distances.
    if (!CloudFlatness::computePlaneNormal(sums, fit)) {
        return false;
    }
    // Set before the band is tried, because from here on fit holds a new plane even if the
    // function still returns false.
    if (fitted != nullptr) {
        *fitted = true;
    }
    // On success the list shrinks to the kept points, so the flatness below covers those alone and
    // the caller's list no longer shows the dropped ones. On failure list, plane and value stay as
    // they were.
    if (input.filterMode == 2) {
        CloudFlatness::PointList kept;
        if (CloudFlatness::computePlaneDataFiltering(input, sums, fit, list.second, kept) == 0) {
            return false;
        }
        list.second = std::move(kept.second);
    }
    // Read after the band step, since that step may have replaced the normal and offset in fit.
    plane = {fit.normalX, fit.normalY, fit.normalZ, fit.offset};
    CloudFlatness::GetFlatnessResult(list, plane, result);
    value = Reported(result, input.unitMode);
    return true;
}

void MeasureOverall(const planePar& sums, const CloudFlatness::InputParm& input,
                    CloudFitPlane::CloudFitPlaneResult& fit, CloudFlatness::CloudFlatnessResult& result) {
    if (fit.allPoints.second.size() < kFewestPlanePoints) {
        fit.allPoints.first = false;
        result.overall.first = false;
        return;
    }
    fit.allPoints.first = true;
    CloudFlatness::Plane plane{};
    if (!MeasurePlane(sums, fit.allPoints, input, fit, plane, result.overall, result)) {
        fit.allPoints.first = false;
        result.overall.first = false;
        return;
    }
    fit.plane = plane;
}

// keepFlags: a region with too few points keeps its flags (grid cells).
// The regions are measured side by side, each on a plane and working
// values of its own; the shared ones are then left as the last region that
// wrote them left them, as one region after the other would.
void MeasureRegions(std::vector<planePar>& sums, const CloudFlatness::InputParm& input, std::size_t fewest,
                    bool keepFlags, CloudFitPlane::CloudFitPlaneResult& fit,
                    CloudFlatness::CloudFlatnessResult& result) {
    // What one region would have written into the shared fit and result. It is held back until the
    // parallel loop has ended, because those fields are common to all regions.
    struct Outcome {
        bool fitted = false;
        bool measured = false;
        double normalX = 0.0, normalY = 0.0, normalZ = 0.0, offset = 0.0;
        double maxDistance = 0.0, minDistance = 0.0, range = 0.0;
    };
    std::vector<Outcome> outcomes(sums.size());
    // Each j touches only its own entries of sums, regionPoints, regionValues, regionPlanes and
    // outcomes, so the blocks need no lock. This holds only while none of these vectors is resized
    // inside the loop.
    ForEachBlock(sums.size(), [&](std::size_t j) {
        auto& list = fit.regionPoints[j];
        auto& value = result.regionValues[j];
        // Counted before any band is applied; the band has its own minimum in
        // computePlaneDataFiltering.
        if (list.second.size() < fewest) {
            if (!keepFlags) {
                list.first = false;
                value.first = false;
            }
            return;
        }
        list.first = true;
        CloudFitPlane::CloudFitPlaneResult own;
        CloudFlatness::CloudFlatnessResult working;
        CloudFlatness::Plane plane{};
        Outcome& outcome = outcomes[j];
        outcome.measured = MeasurePlane(sums[j], list, input, own, plane, value, working, &outcome.fitted);
        outcome.normalX = own.normalX, outcome.normalY = own.normalY, outcome.normalZ = own.normalZ;
        outcome.offset = own.offset;
        outcome.maxDistance = working.maxDistance, outcome.minDistance = working.minDistance;
        outcome.range = working.range;
        if (!outcome.measured) {
            list.first = false;
            value.first = false;
            return;
        }
        fit.regionPlanes[j] = plane;
    });
    // Replays the writes in index order. Fitted and measured are separate: if region 1 is measured
    // and region 2 is fitted but loses too many points to the band, the shared normal comes from
    // region 2 while the shared distances remain those of region 1.
    for (const Outcome& outcome : outcomes) {
        if (outcome.fitted) {
            fit.normalX = outcome.normalX, fit.normalY = outcome.normalY, fit.normalZ = outcome.normalZ;
            fit.offset = outcome.offset;
        }
        if (outcome.measured) {
            result.maxDistance = outcome.maxDistance, result.minDistance = outcome.minDistance;
            result.range = outcome.range;
        }
    }
}

// Sizes the per-region outputs to n and starts the sums from zero. The resize calls keep entries
// that already exist, including their flags and points; only sums is reset.
void Prepare(std::size_t n, CloudFitPlane::CloudFitPlaneResult& fit,
             CloudFlatness::CloudFlatnessResult& result, std::vector<planePar>& sums) {
    result.regionValues.resize(n);
    fit.regionPoints.resize(n);
    fit.regionPlanes.resize(n);
    sums.assign(n, planePar{});
}

// The raw window of a bounding box; false when it lies off the grid.
bool BoxWindow(const scan::ScanPointCloudMesh& mesh, double xMin, double xMax, double yMin, double yMax,
               regionset& w) {
    // NaN or infinite limits cannot be turned into grid indices, so they are refused before the
    // conversion.
    if (!std::isfinite(xMin) || !std::isfinite(xMax) || !std::isfinite(yMin) || !std::isfinite(yMax)) {
        return false;
    }
    scan::GetRectIndex(mesh.x_origin_, mesh.x_pitch_, mesh.width_, xMin, xMax, w.firstColumn, w.lastColumn);
    scan::GetRectIndex(mesh.y_origin_, mesh.y_pitch_, mesh.height_, yMin, yMax, w.firstRow, w.lastRow);
    if (w.firstColumn >= mesh.width_ || w.lastColumn < 0 || w.firstRow >= mesh.height_ || w.lastRow < 0) {
        return false;
    }
    // Both ends belong to the window: columns 3 to 7 make 5. A last index below the first gives a
    // count of zero or less, which getPlaneFlatnessAll and isinpolyrectangle skip.
    w.columnCount = w.lastColumn - w.firstColumn + 1;
    w.rowCount = w.lastRow - w.firstRow + 1;
    return true;
}

// Clears the flags of a region or cell that lies off the grid, leaving its stored points and
// numbers alone.
void MarkOff(std::size_t j, CloudFitPlane::CloudFitPlaneResult& fit,
             CloudFlatness::CloudFlatnessResult& result) {
    result.regionValues[j].first = false;
    fit.regionPoints[j].first = false;
}

// Grid layout: rows, columns; false for unusable cell sizes, an area of
// negative size or more cells than the cloud has.
bool GridSize(const scan::ScanPointCloudMesh& mesh, const CloudFlatness::InputParm& input, std::int32_t& rows,
              std::int32_t& columns) {
    const auto& area = input.gridArea;
    const double sizes[] = {input.cellWidth, input.cellLength, area.size_x_, area.size_y_, area.x_,
                            area.y_,         area.z_,          area.size_z_, area.angle_};
    // The negated comparisons refuse NaN as well as zero and negative cell sizes.
    if (!(input.cellWidth > 0.0) || !(input.cellLength > 0.0) ||
        !std::all_of(std::begin(sizes), std::end(sizes), [](double v) { return std::isfinite(v); })) {
        return false;
    }
    // Whole cells that fit into a length: 25 with cells of 10 gives 2, and the remaining 5 is not
    // covered. The tolerance rescues a near match, as 9.9995 with a cell of 10 would otherwise
    // floor to 0 and lay nothing.
    const auto count = [](double size, double cell) {
        return std::abs(size - cell) < kSameSize ? 1.0 : std::floor(size / cell);
    };
    const double r = count(area.size_y_, input.cellLength);
    const double c = count(area.size_x_, input.cellWidth);
    // An area shorter than one cell lays no cells (and measures nothing).
    if (!(r >= 0.0) || !(c >= 0.0) || r * c > static_cast<double>(mesh.CellCount())) {
        return false;
    }
    rows = static_cast<std::int32_t>(r);
    columns = static_cast<std::int32_t>(c);
    return true;
}

// Scans one grid cell's points into sums[k] and lists[k]; false when the
// cell lies off the grid. Touches nothing of the other cells.
bool ScanCell(const scan::ScanPointCloudMesh& mesh, const CloudFlatness::InputParm& input,
              const CloudFlatness::CloudFlatnessResult& result, std::size_t k, std::vector<planePar>& sums,
              std::vector<CloudFlatness::PointList>& lists) {
    const double zLow = input.gridArea.z_, zHigh = input.gridArea.z_ + input.gridArea.size_z_;
    // All points of the cell go through this one call, which adds to entry k of both vectors and
    // nothing else. That is what lets MeasureGrid run the cells in parallel.
    const auto take = [&](double x, double y, double z) {
        CloudFlatness::computePlaneParmSingle(x, y, z, static_cast<std::int32_t>(k), sums, lists);
    };
    const regionPolygon& box = result.cellBoxes[k];
    // An upright cell equals its bounding box, so an index window describes it fully. A rotated
    // cell fills only part of its box and is walked as runs of columns along rows instead.
    if (!result.gridRotated) {
        regionset w;
        if (!BoxWindow(mesh, box.minX, box.maxX, box.minY, box.maxY, w)) {
            return false;
        }
        lists[k].second.reserve(lists[k].second.size() + static_cast<std::size_t>(w.columnCount) *
                                                             static_cast<std::size_t>(w.rowCount));
        if (mesh.heights_.size() != mesh.CellCount()) {
            return true;  // no cell reads as a point
        }
        // Column by column, the cells read straight; each point as the
        // cloud gives it.
        for (std::int32_t column = w.firstColumn; column <= w.lastColumn; ++column) {
            const double x = mesh.x_origin_ + column * mesh.x_pitch_;
            const float* cell =
                mesh.heights_.data() + static_cast<std::size_t>(w.firstRow) * mesh.width_ + column;
            // Heights are stored row by row, so going down a column moves the pointer by one full
            // width per step.
            for (std::int32_t row = w.firstRow; row <= w.lastRow; ++row, cell += mesh.width_) {
                const double z = *cell;
                // Both height limits are inclusive. The marker for a missing height is tested by
                // value, before the range.
                if (z != scan::InvalidValue && std::isfinite(z) && zLow <= z && z <= zHigh) {
                    take(x, mesh.y_origin_ + row * mesh.y_pitch_, z);
                }
            }
        }
        return true;
    }
    // Each run names a row (line), its y coordinate (position) and an inclusive span of columns.
    // If there are no runs the cell still returns true, with nothing added to its list.
    const auto runs = RowRuns(mesh, result.cellCorners[k], box.minY, box.maxY, RunWindow::kRaw);
    std::size_t cells = 0;
    // Counts the cells first so the list is allocated once; a run whose last column lies before
    // its first counts as zero.
    for (const ScanRun& run : runs) {
        cells += run.last >= run.first ? static_cast<std::size_t>(run.last - run.first + 1) : 0;
    }
    lists[k].second.reserve(lists[k].second.size() + cells);
    for (const ScanRun& run : runs) {
        for (std::int32_t column = run.first; column <= run.last; ++column) {
            const double z =
                mesh.heights_[static_cast<std::size_t>(column) +
                              static_cast<std::size_t>(run.line) * static_cast<std::size_t>(mesh.width_)];
            if (z == scan::InvalidValue || !std::isfinite(z) || !(zLow <= z && z <= zHigh)) {
                continue;
            }
            take(mesh.x_origin_ + column * mesh.x_pitch_, run.position, z);
        }
    }
    return true;
}

// Lays the cells row by row, starting at the area's x_ and y_. Corners and boxes share the index k
// = r * columns + c, which is also the index of the cell's sums, points and results. With 4
// columns, cell 6 is row 1, column 2. With no rows or no columns the loop does not run, so the
// division by columns is never reached with zero.
void LayCells(const CloudFlatness::InputParm& input, std::int32_t rows, std::int32_t columns,
              CloudFlatness::CloudFlatnessResult& result) {
    const auto& area = input.gridArea;
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    result.gridRotated = area.angle_ != 0.0;
    result.cellCorners.assign(count, {});
    result.cellBoxes.assign(count, {});
    // Centre of the whole area, not of a cell. Turning all cells about this one point keeps them
    // joined edge to edge.
    const double cx = area.x_ + area.size_x_ * 0.5, cy = area.y_ + area.size_y_ * 0.5;
    for (std::size_t k = 0; k < count; ++k) {
        const auto r = static_cast<std::int32_t>(k / static_cast<std::size_t>(columns));
        const auto c = static_cast<std::int32_t>(k % static_cast<std::size_t>(columns));
        const double x0 = area.x_ + c * input.cellWidth, y0 = area.y_ + r * input.cellLength;
        if (result.gridRotated) {
            scan::RegionInform::Rectangle cell{
                x0, y0, area.z_, input.cellWidth, input.cellLength, area.size_z_, area.angle_};
            CloudFlatness::computeRotatePoints(cell, static_cast<std::int32_t>(k), cx, cy, {}, result);
        } else {
            const double x1 = x0 + input.cellWidth, y1 = y0 + input.cellLength;
            // Corners run around the rectangle from (x0, y0), in the same order as
            // computeRotatePoints uses.
            result.cellCorners[k] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            result.cellBoxes[k] = {x0, y0, x1, y1};
        }
    }
}

// "All" puts every cell point into the overall plane, "average" each
// cell's mean point; false when fewer than four went in.
bool MeasureGrid(const scan::ScanPointCloudMesh& mesh, const CloudFlatness::InputParm& input, bool average,
                 CloudFitPlane::CloudFitPlaneResult& fit, CloudFlatness::CloudFlatnessResult& result) {
    std::int32_t rows = 0, columns = 0;
    if (!UsableMesh(mesh) || !GridSize(mesh, input, rows, columns)) {
        return false;
    }
    LayCells(input, rows, columns, result);
    const std::size_t n = result.cellBoxes.size();
    std::vector<planePar> sums;
    Prepare(n, fit, result, sums);
    // Each cell scans into its own sums and list, side by side; the overall
    // plane then takes the cells in order, as one scan after the other would.
    std::vector<std::uint8_t> scanned(n, 0);
    // The scanned flags are bytes because neighbouring elements are written at the same time,
    // which the packed bits of a std::vector<bool> would not allow.
    ForEachBlock(n, [&](std::size_t k) {
        scanned[k] = ScanCell(mesh, input, result, k, sums, fit.regionPoints) ? 1 : 0;
    });
    planePar overall;
    if (average) {
        // Each cell counts once, however many points it holds. A cell with a single point still
        // adds its mean here although it has too few points for a plane of its own.
        for (std::size_t k = 0; k < n; ++k) {
            const planePar& s = sums[k];
            if (scanned[k] == 0) {
                MarkOff(k, fit, result);
            } else if (s.count > 0) {
                CloudFlatness::computePlaneParmAll(s.sumX / s.count, s.sumY / s.count, s.sumZ / s.count,
                                                   overall, fit.allPoints);
            }
        }
    } else {
        // The cells' lists are appended to the overall one in cell order
        // (each point written once, into storage a kept record already has);
        // the overall sums stay one chain of additions in that order, added
        // up by a second job beside the copy.
        std::size_t total = fit.allPoints.second.size();
        for (std::size_t k = 0; k < n; ++k) {
            total += scanned[k] != 0 ? fit.regionPoints[k].second.size() : 0;
        }
        auto& all = fit.allPoints.second;
        all.reserve(total);
        // Job 1 appends the points, job 0 adds up the sums. Both only read the cell lists, and
        // they write to different targets, so they can overlap. Both must skip the same unscanned
        // cells, or the sums would no longer describe the list.
        ForEachBlock(2, [&](std::size_t job) {
            for (std::size_t k = 0; k < n; ++k) {
                if (scanned[k] == 0) {
                    continue;
                }
                const auto& cell = fit.regionPoints[k].second;
                if (job == 1) {
                    all.insert(all.end(), cell.begin(), cell.end());
                    continue;
                }
                for (const auto& [x, y, z] : cell) {
                    AddToPlaneSums(x, y, z, overall);
                }
            }
        });
        for (std::size_t k = 0; k < n; ++k) {
            if (scanned[k] == 0) {
                MarkOff(k, fit, result);
            }
        }
    }
    // Must come after the overall list has been filled, because the band may replace a cell's list
    // with its kept points. Running the overall plane last also leaves the shared normal and
    // distances to it whenever it can be measured.
    MeasureRegions(sums, input, average ? kFewestAverageCellPoints : kFewestPlanePoints, true, fit, result);
    MeasureOverall(overall, input, fit, result);
    // Tells that enough points went in, not that a plane was found; result.overall.first tells
    // that.
    return overall.count >= static_cast<std::int32_t>(kFewestPlanePoints);
}

}  // namespace

// Area mode 1 uses the listed regions and any other value the grid. Plane mode 1 fits the overall
// plane to all points and any other value to one mean point per region or cell.
bool CloudFlatness::GetFlatness(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                CloudFitPlane::CloudFitPlaneResult& fit, CloudFlatnessResult& result) {
    if (input.areaMode == 1) {
        return input.planeMode == 1 ? getPlaneFlatnessAll(mesh, input, fit, result)
                                    : getPlaneFlatnessAverage(mesh, input, fit, result);
    }
    return input.planeMode == 1 ? getPlaneFlatnessAllGrid(mesh, input, fit, result)
                                : getPlaneFlatnessAverageGrid(mesh, input, fit, result);
}

// Walks one window that encloses all regions and lets isinpolyrectangle sort each point into the
// regions that hold it. A point shared by two overlapping regions enters both of their lists but
// the overall plane once.
bool CloudFlatness::getPlaneFlatnessAll(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                        CloudFitPlane::CloudFitPlaneResult& fit,
                                        CloudFlatnessResult& result) {
    const std::size_t n = input.regions.size();
    std::vector<planePar> sums;
    Prepare(n, fit, result, sums);
    planePar overall;
    // heightRanges, listed and windows are filled in step and read by the same position later, so
    // the ranges of an earlier call must go first. If region 1 of three lies off the grid,
    // position 1 stands for region 2, and listed keeps that original index.
    heightRanges.clear();
    std::vector<std::pair<std::int32_t, scan::RegionInform>> listed;
    std::vector<regionset> windows;
    bool started = false;
    const bool usable = UsableMesh(mesh);
    for (std::size_t j = 0; j < n; ++j) {
        const scan::RegionInform& region = input.regions[j];
        regionset w;
        if (!usable || !BoxWindow(mesh, region.x_min_, region.x_max_, region.y_min_, region.y_max_, w)) {
            MarkOff(j, fit, result);
            continue;
        }
        listed.emplace_back(static_cast<std::int32_t>(j), region);
        heightRanges.emplace_back(region.z_min_, region.z_max_);
        windows.push_back(w);
        if (w.columnCount <= 0 || w.rowCount <= 0) {
            continue;
        }
        // The first non-empty window sets the members, later ones widen them. Columns 2 to 5 and 8
        // to 12 give 2 to 12; points in columns 6 and 7 are visited too and dropped unless a
        // region claims them.
        if (!started) {
            firstColumn = w.firstColumn, lastColumn = w.lastColumn, firstRow = w.firstRow,
            lastRow = w.lastRow;
            started = true;
        } else {
            firstColumn = std::min(firstColumn, w.firstColumn),
            lastColumn = std::max(lastColumn, w.lastColumn);
            firstRow = std::min(firstRow, w.firstRow), lastRow = std::max(lastRow, w.lastRow);
        }
        columnCount = lastColumn - firstColumn + 1;
        rowCount = lastRow - firstRow + 1;
    }
    if (!started) {
        return false;
    }
    double x = 0.0, y = 0.0, z = 0.0;
    for (std::int32_t row = firstRow; row <= lastRow; ++row) {
        for (std::int32_t column = firstColumn; column <= lastColumn; ++column) {
            if (mesh.GetPoint(column, row, x, y, z) && std::isfinite(z) &&
                isinpolyrectangle(x, y, z, column, row, windows, listed, sums, fit.regionPoints) != 0) {
                computePlaneParmAll(x, y, z, overall, fit.allPoints);
            }
        }
    }
    // With too few points overall, the regions are not measured either.
    if (fit.allPoints.second.size() < kFewestPlanePoints) {
        result.overall.first = false;
        return false;
    }
    // The overall plane goes first here, the reverse of MeasureGrid, so the shared normal and
    // distances end up as those of the last region that wrote them.
    MeasureOverall(overall, input, fit, result);
    MeasureRegions(sums, input, kFewestPlanePoints, false, fit, result);
    return true;
}

// Scans each region through its own window and gives the overall plane one mean point per region,
// so a region of 10,000 points weighs no more than one of 50. At least four regions with points
// are therefore needed for an overall plane. Returns true in every case; the flags tell what was
// measured.
bool CloudFlatness::getPlaneFlatnessAverage(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                            CloudFitPlane::CloudFitPlaneResult& fit,
                                            CloudFlatnessResult& result) {
    const std::size_t n = input.regions.size();
    std::vector<planePar> sums;
    Prepare(n, fit, result, sums);
    planePar overall;
    const bool usable = UsableMesh(mesh);
    for (std::size_t j = 0; j < n; ++j) {
        const scan::RegionInform& region = input.regions[j];
        regionset w;
        if (!usable || !BoxWindow(mesh, region.x_min_, region.x_max_, region.y_min_, region.y_max_, w)) {
            MarkOff(j, fit, result);
            continue;
        }
        double x = 0.0, y = 0.0, z = 0.0;
        for (std::int32_t column = w.firstColumn; column <= w.lastColumn; ++column) {
            for (std::int32_t row = w.firstRow; row <= w.lastRow; ++row) {
                // The window covers just the bounding box, so the region's own shape still has to
                // decide.
                if (mesh.GetPoint(column, row, x, y, z) && std::isfinite(z) &&
                    region.IsInterRegion(x, y, z)) {
                    computePlaneParmSingle(x, y, z, static_cast<std::int32_t>(j), sums, fit.regionPoints);
                }
            }
        }
        // The sums of region j are complete at this point, as its scan has just ended and no other
        // region adds to them.
        const planePar& s = sums[j];
        if (s.count > 0) {
            computePlaneParmAll(s.sumX / s.count, s.sumY / s.count, s.sumZ / s.count, overall, fit.allPoints);
        }
    }
    MeasureOverall(overall, input, fit, result);
    MeasureRegions(sums, input, kFewestPlanePoints, false, fit, result);
    return true;
}

bool CloudFlatness::getPlaneFlatnessAllGrid(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                            CloudFitPlane::CloudFitPlaneResult& fit,
                                            CloudFlatnessResult& result) {
    return MeasureGrid(mesh, input, false, fit, result);
}

bool CloudFlatness::getPlaneFlatnessAverageGrid(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                                CloudFitPlane::CloudFitPlaneResult& fit,
                                                CloudFlatnessResult& result) {
    return MeasureGrid(mesh, input, true, fit, result);
}

// Signed distances: points on the side the normal points to count as positive, so the range spans
// both sides of the plane. An empty list leaves the starting values, -1e9 as maximum and 1e9 as
// minimum, hence a range of -2e9; callers check the point count first.
void CloudFlatness::GetFlatnessResult(const PointList& points, const Plane& plane,
                                      CloudFlatnessResult& result) {
    const double a = std::get<0>(plane), b = std::get<1>(plane), c = std::get<2>(plane),
                 d = std::get<3>(plane);
    // Dividing by the length gives true distances even if the normal is not of unit length.
    const double length = std::sqrt(a * a + b * b + c * c);
    // Extremes are the same whichever order they are taken in: blocks of
    // points side by side.
    constexpr std::size_t kPointsPerBlock = 1 << 16;
    const auto& list = points.second;
    std::vector<std::pair<double, double>> blocks(BlockCount(list.size(), kPointsPerBlock), {-1e9, 1e9});
    // Each block keeps its own pair, so blocks share nothing while they run. Block 1 starts at
    // point 65536 and stops at the end of the list or before point 131072.
    const auto extremes = [&](std::size_t block) {
        auto& [most, least] = blocks[block];
        for (std::size_t i = block * kPointsPerBlock;
             i < std::min(list.size(), (block + 1) * kPointsPerBlock); ++i) {
            const auto& [x, y, z] = list[i];
            const double distance = (a * x + b * y + c * z + d) / length;
            most = std::max(most, distance);
            least = std::min(least, distance);
        }
    };
    // A single block is measured directly, without handing it to ForEachBlock.
    if (blocks.size() > 1) {
        ForEachBlock(blocks.size(), extremes);
    } else if (!blocks.empty()) {
        extremes(0);
    }
    double most = -1e9, least = 1e9;
    for (const auto& [blockMost, blockLeast] : blocks) {
        most = std::max(most, blockMost);
        least = std::min(least, blockLeast);
    }
    result.maxDistance = most;
    result.minDistance = least;
    result.range = most - least;
}

bool CloudFlatness::computePlaneNormal(const planePar& sums, CloudFitPlane::CloudFitPlaneResult& fit) {
    return computePlane(sums, fit);
}

// Adds a point to the sums and list of one region. An index outside either vector drops the point
// silently.
void CloudFlatness::computePlaneParmSingle(double x, double y, double z, std::int32_t index,
                                           std::vector<planePar>& sums, std::vector<PointList>& lists) {
    if (index < 0 || static_cast<std::size_t>(index) >= sums.size() ||
        static_cast<std::size_t>(index) >= lists.size()) {
        return;
    }
    computePlaneParm(x, y, z, sums[static_cast<std::size_t>(index)],
                     lists[static_cast<std::size_t>(index)].second);
}

void CloudFlatness::computePlaneParmAll(double x, double y, double z, planePar& sums, PointList& list) {
    computePlaneParm(x, y, z, sums, list.second);
}

// Runs the band filter on a working copy that holds just the plane and the points. The plane in
// fit is replaced only on success, so a failed filter leaves the first fit in place.
bool CloudFlatness::getDataFiltering(std::int32_t low, std::int32_t high,
                                     CloudFitPlane::CloudFitPlaneResult& fit, const Points& points,
                                     PointList& kept) {
    CloudFitPlane::CloudFitPlaneResult working;
    working.normalX = fit.normalX, working.normalY = fit.normalY, working.normalZ = fit.normalZ;
    working.offset = fit.offset;
    working.points = points;
    if (!getDataFilter(low, high, working, kept.second)) {
        return false;
    }
    fit.normalX = working.normalX, fit.normalY = working.normalY, fit.normalZ = working.normalZ;
    fit.offset = working.offset;
    return true;
}

// Turns the two percentages into index limits and filters between them. Returns 1 when at least
// four points are kept, otherwise 0.
std::int32_t CloudFlatness::computePlaneDataFiltering(const InputParm& input, const planePar& sums,
                                                      CloudFitPlane::CloudFitPlaneResult& fit,
                                                      const Points& points, PointList& kept) {
    const std::int32_t n = std::min<std::int32_t>(sums.count, static_cast<std::int32_t>(points.size()));
    const std::int32_t high = BandIndex(input.upperPercent, n);
    const std::int32_t low = BandIndex(input.lowerPercent, n);
    // With 4 points, 80 and 20 percent give 3.2 and 0.8, rounded to 3 and 1; the band of 2 is too
    // narrow and refused. Swapped percentages give a negative width and end here too.
    if (high - low < 3) {
        return 0;
    }
    kept.first = true;
    if (!getDataFiltering(low, high, fit, points, kept)) {
        return 0;
    }
    return kept.second.size() > 3 ? 1 : 0;
}

// Adds the point to each listed region that holds it and returns 1 if there was at least one.
// heightRanges must have been filled for the same regions beforehand.
std::int32_t CloudFlatness::isinpolyrectangle(
    double x, double y, double z, std::int32_t column, std::int32_t row,
    const std::vector<regionset>& windows,
    const std::vector<std::pair<std::int32_t, scan::RegionInform>>& regions, std::vector<planePar>& sums,
    std::vector<PointList>& lists) const {
    std::int32_t held = 0;
    for (std::size_t k = 0; k < windows.size() && k < regions.size() && k < heightRanges.size(); ++k) {
        const regionset& w = windows[k];
        const scan::RegionInform& region = regions[k].second;
        if (w.columnCount <= 0 || w.rowCount <= 0) {
            continue;
        }
        bool holds = false;
        // A polygon needs the exact test on coordinates. A region without one is decided by the
        // grid indices of its window and by its height range, limits included.
        if (region.has_polygon_) {
            holds = region.IsInterRegion(x, y, z);
        } else {
            holds = column >= w.firstColumn && column <= w.lastColumn && row >= w.firstRow &&
                    row <= w.lastRow && heightRanges[k].first <= z && z <= heightRanges[k].second;
        }
        if (holds) {
            computePlaneParmSingle(x, y, z, regions[k].first, sums, lists);
            held = 1;
        }
    }
    return held;
}

void CloudFlatness::GetRectIndex(const double& origin, const double& pitch, const std::int32_t& count,
                                 const double& low, const double& high, std::int32_t& first,
                                 std::int32_t& last) {
    scan::GetRectIndex(origin, pitch, count, low, high, first, last);
}

std::int32_t CloudFlatness::IsInterPolygonRegion(const double& x, const double& y,
                                                 const scan::RegionInform::Polygon& polygon) {
    return scan::RegionInform::IsInterPolygon(x, y, polygon) ? 1 : 0;
}

// Rotates a cell about (cx, cy) by its angle in degrees and stores the four corners and their
// upright bounding box. A positive angle turns the x axis towards the y axis: at 90 degrees a
// corner one unit along x from the centre ends one unit along y. The contents passed in scratch
// are overwritten.
void CloudFlatness::computeRotatePoints(scan::RegionInform::Rectangle cell, std::int32_t index, double cx,
                                        double cy, std::vector<Corner> scratch, CloudFlatnessResult& result) {
    if (index < 0 || static_cast<std::size_t>(index) >= result.cellCorners.size() ||
        static_cast<std::size_t>(index) >= result.cellBoxes.size()) {
        return;
    }
    const double theta = cell.angle_ * kRadiansPerDegree;
    const double c = std::cos(theta), s = std::sin(theta);
    const double x0 = cell.x_, y0 = cell.y_, x1 = cell.x_ + cell.size_x_, y1 = cell.y_ + cell.size_y_;
    scratch = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // Starts inside out so that the first corner sets all four sides.
    regionPolygon box{1e9, 1e9, -1e9, -1e9};
    for (auto& [x, y] : scratch) {
        // Both offsets are taken before x is overwritten, because x and y refer to the stored
        // corner and the new y still needs the old x.
        const double dx = x - cx, dy = y - cy;
        x = cx + c * dx - s * dy;
        y = cy + s * dx + c * dy;
        box.minX = std::min(box.minX, x), box.minY = std::min(box.minY, y);
        box.maxX = std::max(box.maxX, x), box.maxY = std::max(box.maxY, y);
    }
    result.cellCorners[static_cast<std::size_t>(index)] = scratch;
    result.cellBoxes[static_cast<std::size_t>(index)] = box;
}

bool GetIntersectionPoints(double& low, double& high, double& pitch, double& origin, double& limit,
                           const scan::RegionInform::Polygon& polygon,
                           std::vector<std::vector<scan::RegionInform::Vertex>>& lines) {
    return scan::RegionInform::GetIntersectionPoints(low, high, pitch, origin, limit, polygon, lines);
}

}  // namespace Quorvane::tools
