/*
 * Searches a height grid for edges or corners along parallel paths and fits lines through the
 * points found. A grid cut for each rectangle becomes one profile per row or column, a subset of
 * these is selected and smoothed, and a detector turns each selected path into at most one hit. A
 * hit first holds only its index along the path and its path number; CellOf, given the same grid
 * and direction, turns these into a cell, and the grid then supplies x and y. The line fit has
 * three routes: a fixed angle, a trimmed fit that leaves out outliers, and plain regression.
 */
#include "Quorvane/Tools/PointCloud/CloudEdge.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Quorvane::tools {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds an evenly spaced path starting at x = 0 with all heights marked invalid. Because x is the
// index times the pitch, a position found on the path converts back to an index by dividing by the
// resolution.
std::shared_ptr<scan::ProfileData> NewPath(double pitch, std::size_t count) {
    auto path = std::make_shared<scan::ProfileData>();
    path->uniform_sampling = true;
    path->resolution = pitch;
    path->x_begin = 0.0;
    path->profile_data_x32.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        path->profile_data_x32[i] = pitch * static_cast<double>(i);
    }
    path->profile_data_z32.assign(count, scan::InvalidValue);
    return path;
}

// Paths wanted across a length: the first candidate profile within half a
// pitch of each wanted position. Searching on from the previous choice
// (advance), a position without one takes the profile the search started
// at; searching from the first, such a position is skipped. Choices past
// the candidates are not listed.
void SelectPaths(double wanted, double candidates, double spacing, double pitch, double offset, bool advance,
                 CloudEdge::Indices& indices) {
    // The tests are written as negations so that a NaN spacing, pitch or count is turned away too,
    // since a comparison with NaN is false.
    if (!(spacing > 0.0) || !(pitch > 0.0) || !std::isfinite(spacing) || !std::isfinite(pitch) ||
        !std::isfinite(offset) || !(wanted >= 1.0) || !(candidates >= 1.0)) {
        return;
    }
    const double last = candidates - 1.0;
    double start = 0.0;
    for (double j = 0.0; j < wanted; j += 1.0) {
        // With spacing 2.5, pitch 1, offset 0, 4 wanted positions and 10 candidates, the targets
        // are 0, 2.5, 5 and 7.5 and the paths listed are 0, 2, 5 and 7. The tie at 2.5 goes to the
        // lower candidate, because the search runs upward and accepts exactly half a pitch.
        const double target = j * spacing - offset;
        // Past the last candidate nothing more can be listed.
        if (advance ? start > last : target - pitch / 2.0 > last * pitch) {
            break;
        }
        const double from = advance ? start : 0.0;
        // Candidates below this one lie more than half a pitch short.
        double k = std::max(from, std::floor((target - pitch / 2.0) / pitch) - 1.0);
        double chosen = -1.0;
        for (; k <= last; k += 1.0) {
            if (std::abs(target - k * pitch) <= pitch / 2.0) {
                chosen = k;
                break;
            }
            if (k * pitch - target > pitch / 2.0) {
                break;
            }
        }
        if (chosen < 0.0) {
            if (!advance) {
                continue;
            }
            chosen = from;
        }
        if (chosen <= last) {
            indices.push_back(static_cast<std::uint32_t>(chosen));
        }
        // Starting after the last choice keeps an advancing search from listing a path twice. The
        // value is not used when each search starts from the first candidate.
        start = chosen + 1.0;
    }
}

// Degrees of the line a x + b y + c = 0 in (-90, 90].
double LineAngle(double a, double b) {
    // The line runs along (b, -a). For a = 1, b = -1 atan2 gives -135 degrees, which folds to 45,
    // the angle of y = x + c. An upright line comes out as 90, never as -90.
    double angle = std::atan2(-a, b) * kDegreesPerRadian;
    if (angle > 90.0) {
        angle -= 180.0;
    } else if (angle <= -90.0) {
        angle += 180.0;
    }
    return angle;
}

// An upright line has b = 0 and no slope, so slope and offset keep what the result already held
// and only the angle is written. For a = -1, b = 2, c = -4 the slope is 0.5 and the offset 2.
void WriteSlope(double a, double b, double c, StraightLine::StraightLineResult& result) {
    result.angle = LineAngle(a, b);
    if (b != 0.0) {
        result.slope = -a / b;
        result.offset = -c / b;
    }
}

// The smaller-eigenvalue direction (sxy, lambda - sxx) of a 2x2 covariance,
// as a unit normal; a spread exactly along an axis, where that vector is
// zero, gets the axis across it.
void LeastSpreadNormal(double sxx, double sxy, double syy, double& nx, double& ny) {
    // For sxx = 2, sxy = 1, syy = 2 the root is 2 and lambda 1, giving the vector (1, -1): the
    // normal of points spread along y = x. With sxx = 1, sxy = 0, syy = 4 the vector is zero and
    // the fallback picks (1, 0), across the spread in y.
    const double root = std::sqrt(4.0 * sxy * sxy + (sxx - syy) * (sxx - syy));
    const double lambda = (sxx + syy - root) / 2.0;
    const double ax = sxy, ay = lambda - sxx;
    const double length = std::sqrt(ax * ax + ay * ay);
    if (length > 0.0 && std::isfinite(length)) {
        nx = ax / length, ny = ay / length;
    } else if (sxx <= syy) {
        nx = 1.0, ny = 0.0;
    } else {
        nx = 0.0, ny = 1.0;
    }
}

}  // namespace

// ---- paths ----

void CloudEdge::RegionGrid(const scan::ScanPointCloudMesh& mesh,
                           const scan::RegionInform::Rectangle& rectangle, scan::ScanPointCloudMesh& grid,
                           double turnedPitch) {
    scan::RegionInform region;
    region.SetRegionInform(rectangle);
    mesh.SetRegion(region, grid, 1, turnedPitch);
}

// Directions 1 and 3 give one path per row, 2 and 4 one per column, and 3 and 4 run from the far
// end. An unusable grid or another direction gives an empty list, which SearchGrid takes as
// nothing to search. Path number j is the row or column number, so every path is present even when
// only some are selected later.
CloudEdge::Profiles CloudEdge::PathsOf(const scan::ScanPointCloudMesh& grid, std::int32_t direction,
                                       bool intensity) {
    Profiles paths;
    const std::int32_t columns = grid.width_, rows = grid.height_;
    if (columns <= 0 || rows <= 0 || grid.heights_.size() < grid.CellCount() || direction < 1 ||
        direction > 4) {
        return paths;
    }
    // Intensities are read only when asked for, flagged as present and covering every cell;
    // otherwise the paths silently carry heights.
    const bool fromIntensity = intensity && grid.has_intensity_ && grid.intensity_.size() >= grid.CellCount();
    const auto at = [&](std::int32_t column, std::int32_t row) {
        const std::size_t k = static_cast<std::size_t>(column) +
                              static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
        return fromIntensity ? static_cast<double>(grid.intensity_[k])
                             : static_cast<double>(grid.heights_[k]);
    };
    const bool alongRows = direction == 1 || direction == 3;
    const std::int32_t count = alongRows ? rows : columns;
    const std::int32_t length = alongRows ? columns : rows;
    const double pitch = alongRows ? grid.x_pitch_ : grid.y_pitch_;
    paths.reserve(static_cast<std::size_t>(count));
    for (std::int32_t j = 0; j < count; ++j) {
        auto path = NewPath(pitch, static_cast<std::size_t>(length));
        for (std::int32_t i = 0; i < length; ++i) {
            std::int32_t column = 0, row = 0;
            // Here i and j stay within the grid, so CellOf cannot fail and its result is not
            // tested. Filling the paths through CellOf guarantees that a hit mapped back with it
            // lands on the cell its height came from.
            CellOf(grid, direction, i, static_cast<std::uint32_t>(j), column, row);
            path->profile_data_z32[static_cast<std::size_t>(i)] = at(column, row);
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

// Maps a position along a path to a grid cell. In a grid of 10 columns, direction 3 with index 2
// on path 4 is column 7 of row 4. When the cell lies outside the grid or the direction is unknown
// it returns false and leaves column and row as they were.
bool CloudEdge::CellOf(const scan::ScanPointCloudMesh& grid, std::int32_t direction, std::int32_t index,
                       std::uint32_t path, std::int32_t& column, std::int32_t& row) {
    const std::int32_t columns = grid.width_, rows = grid.height_;
    // Working in 64 bits keeps a large unsigned path number, or the mirrored index, from wrapping
    // into the valid range before the bounds test.
    const auto p = static_cast<std::int64_t>(path);
    std::int64_t c = 0, r = 0;
    switch (direction) {
        case 1:
            c = index, r = p;
            break;
        case 2:
            c = p, r = index;
            break;
        case 3:
            c = static_cast<std::int64_t>(columns) - index - 1, r = p;
            break;
        case 4:
            c = p, r = static_cast<std::int64_t>(rows) - index - 1;
            break;
        default:
            return false;
    }
    if (c < 0 || c >= columns || r < 0 || r >= rows) {
        return false;
    }
    column = static_cast<std::int32_t>(c);
    row = static_cast<std::int32_t>(r);
    return true;
}

// The two trailing doubles are unnamed and are neither read nor written.
void CloudEdge::getRgeionData(const scan::ScanPointCloudMesh& mesh,
                              const scan::RegionInform::Rectangle& rectangle, Profiles& profiles, double&,
                              double&) const {
    scan::RegionInform region;
    region.SetRegionInform(rectangle);
    mesh.SetRegion(region, profiles);
}

// Selects the paths for a rectangle from its side length across them. The request holds whether
// the paths are rows, then the wanted spacing and the pitch between paths; rows use the second
// offset and columns the first. Indices are appended, so the caller passes an empty list for a
// fresh selection.
void CloudEdge::getCloudKeyData(const scan::RegionInform::Rectangle& rectangle, const KeyRequest& request,
                                Indices& indices, const Offsets& offsets) const {
    const bool rowsAcross = request.first;
    const double spacing = request.second.first, pitch = request.second.second;
    const double offset = rowsAcross ? std::get<1>(offsets) : std::get<0>(offsets);
    const double length = std::abs(rowsAcross ? rectangle.size_y_ : rectangle.size_x_);
    if (!(spacing > 0.0) || !(pitch > 0.0)) {
        return;
    }
    // Only whole spacings count: a side of 10 with spacing 3 and pitch 1 wants 3 paths and lists
    // 0, 3 and 6.
    SelectPaths(std::trunc(length / spacing), std::trunc(length / pitch), spacing, pitch, offset, rowsAcross,
                indices);
}

// Works from the number of rows or columns instead of a length, and uses it both as the wanted
// count and as the candidate count. The selection then ends when it runs past the last path: 10
// rows with spacing 3 and pitch 1 list 0, 3, 6 and 9, one more than the length-based selection
// gives for a side of 10.
void CloudEdge::getCloudKeyData_new(const std::pair<std::int32_t, std::int32_t>& counts,
                                    const KeyRequest& request, Indices& indices,
                                    const Offsets& offsets) const {
    const bool rowsAcross = request.first;
    const double offset = rowsAcross ? std::get<1>(offsets) : std::get<0>(offsets);
    const double n = rowsAcross ? counts.second : counts.first;
    SelectPaths(n, n, request.second.first, request.second.second, offset, rowsAcross, indices);
}

// Averages each selected path, point by point, with its neighbours on both sides. Half the window
// is taken as a whole number, so windows of 4 and 5 both reach two paths each way, and a window of
// 1 changes nothing. The return value is 0 in every case.
std::int32_t CloudEdge::MeanFilter(Profiles& paths, std::uint32_t window, const Indices& indices) const {
    if (paths.empty() || paths.front() == nullptr) {
        return 0;
    }
    const std::size_t n = PointCount(*paths.front());
    const std::int64_t half = window / 2;
    const auto lastPath = static_cast<std::int64_t>(paths.size()) - 1;
    for (const std::uint32_t f : indices) {
        if (f >= paths.size() || paths[f] == nullptr) {
            continue;
        }
        // Heights are replaced in place, so a path handled later averages the new values of any
        // selected neighbour handled earlier. The order of the indices therefore affects the
        // result when selected paths lie within reach of each other.
        auto& heights = paths[f]->profile_data_z32;
        const std::int64_t lo = std::max<std::int64_t>(0, static_cast<std::int64_t>(f) - half);
        const std::int64_t hi = std::min<std::int64_t>(lastPath, static_cast<std::int64_t>(f) + half);
        for (std::size_t i = 0; i < n && i < heights.size(); ++i) {
            // Gaps stay gaps here; only measured points are averaged, and unmeasured neighbours
            // count neither in the sum nor in the divisor.
            if (!IsMeasured(heights[i])) {
                continue;
            }
            double sum = 0.0;
            std::size_t valid = 0;
            for (std::int64_t k = lo; k <= hi; ++k) {
                const auto& other = paths[static_cast<std::size_t>(k)];
                if (other != nullptr && i < other->profile_data_z32.size() &&
                    IsMeasured(other->profile_data_z32[i])) {
                    sum += other->profile_data_z32[i];
                    ++valid;
                }
            }
            if (valid > 1) {
                heights[i] = sum / static_cast<double>(valid);
            }
        }
    }
    return 0;
}

// Fills unmeasured points of the selected paths by straight-line interpolation between the nearest
// measured paths on either side, at the same index. Both neighbours must lie within maxGap paths,
// so a gap at the first or last path stays open.
void CloudEdge::GapFull(Profiles& paths, std::uint32_t maxGap, const Indices& indices) const {
    const auto measuredAt = [&paths](std::int64_t path, std::size_t i, double& z) {
        if (path < 0 || path >= static_cast<std::int64_t>(paths.size())) {
            return false;
        }
        const auto& other = paths[static_cast<std::size_t>(path)];
        if (other == nullptr || i >= other->profile_data_z32.size() ||
            !IsMeasured(other->profile_data_z32[i])) {
            return false;
        }
        z = other->profile_data_z32[i];
        return true;
    };
    const auto gap = static_cast<std::int64_t>(maxGap);
    for (const std::uint32_t d : indices) {
        if (d >= paths.size() || paths[d] == nullptr) {
            continue;
        }
        auto& heights = paths[d]->profile_data_z32;
        for (std::size_t i = 0; i < heights.size(); ++i) {
            if (IsMeasured(heights[i])) {
                continue;
            }
            double below = 0.0, above = 0.0;
            std::int64_t k = 1, l = 1;
            // On leaving each loop, k or l is the distance to the measured neighbour, or maxGap +
            // 1 when there is none in reach.
            while (k <= gap && !measuredAt(static_cast<std::int64_t>(d) - k, i, below)) {
                ++k;
            }
            while (l <= gap && !measuredAt(static_cast<std::int64_t>(d) + l, i, above)) {
                ++l;
            }
            if (k <= gap && l <= gap) {
                // Each height is weighted by the distance to the opposite neighbour, so the nearer
                // one counts more. With 10 one path below and 18 three paths above, the result is
                // (1 * 18 + 3 * 10) / 4 = 12. The filled point then counts as measured for paths
                // handled later.
                heights[i] = (static_cast<double>(k) * above + static_cast<double>(l) * below) /
                             static_cast<double>(k + l);
            }
        }
    }
}

// Gives every remaining gap one fixed height. It belongs after GapFull: once a gap holds a
// measured value, GapFull no longer sees it as a gap.
void CloudEdge::voidFull(Profiles& paths, double value, const Indices& indices) const {
    for (const std::uint32_t d : indices) {
        if (d >= paths.size() || paths[d] == nullptr) {
            continue;
        }
        for (double& z : paths[d]->profile_data_z32) {
            if (!IsMeasured(z)) {
                z = value;
            }
        }
    }
}

// Appends copies that share no data with the source, keep only the heights and have every x set to
// 0. Null profiles are skipped, so positions in the output can differ from those in the input.
void CloudEdge::getNewProfileData(const Profiles& profiles, Profiles& out) const {
    for (const auto& profile : profiles) {
        if (profile == nullptr) {
            continue;
        }
        auto copy = NewPath(1.0, profile->profile_data_z32.size());
        std::fill(copy->profile_data_x32.begin(), copy->profile_data_x32.end(), 0.0);
        copy->profile_data_z32 = profile->profile_data_z32;
        out.push_back(std::move(copy));
    }
}

// Turns a width in length units into a count of paths: width 7 at pitch 2 gives a window of 3, one
// neighbour on each side. A width of one pitch or less leaves the paths as they are.
void CloudEdge::getFilterCloud(Profiles& paths, const FilterPar& filter, const Indices& indices) const {
    if (filter.pitch > 0.0 && filter.path_width > filter.pitch) {
        const double window = std::trunc(filter.path_width / filter.pitch);
        // The cap keeps the conversion to an unsigned integer in range for a very large quotient.
        MeanFilter(paths, static_cast<std::uint32_t>(std::min(window, 1e6)), indices);
    }
}

// ---- hits ----

void CloudEdge::getCloudEdgePoints(const Profiles& paths, const ToolEdge::edge& settings, Points& points,
                                   const Indices& indices, const std::tuple<bool, double>& relative) const {
    // Hits are collected separately first, because the relative threshold depends on the largest
    // step among all of them.
    Points hits;
    for (const std::uint32_t f : indices) {
        if (f >= paths.size() || paths[f] == nullptr) {
            continue;
        }
        const scan::ProfileData& path = *paths[f];
        ToolEdge::edge_result found;
        // NaN stands for no edge: if the centre is still NaN after compute_edge, the path gives no
        // hit.
        found.center_x = kNaN;
        ToolEdge::compute_edge(path, settings, found);
        const double p = path.resolution;
        if (std::isnan(found.center_x) || !IsUsableGridPitch(p)) {
            continue;
        }
        CloudEdgePoint hit;
        // The index is that of the cell just before the edge, counted between cell midpoints. At
        // pitch 2, a centre of 7 gives (7 - 1) / 2 = 3 and 8.9 still gives 3, while 9 gives 4.
        // Truncation goes toward zero, so a centre within the first half pitch gives index 0.
        hit.index = static_cast<std::int32_t>(std::trunc((found.center_x - p / 2.0) / p));
        hit.path = f;
        hit.z = found.center_z;
        hit.step = found.step_height;
        hits.push_back(hit);
    }
    if (!std::get<0>(relative)) {
        points.insert(points.end(), hits.begin(), hits.end());
        return;
    }
    double largest = 0.0;
    for (const auto& hit : hits) {
        largest = std::max(largest, std::abs(hit.step));
    }
    // The threshold is a percentage of the largest step found in this call, compared by size
    // whatever the sign. With a largest step of 8 and a setting of 25 the bound is 2, so a step of
    // -3 stays and one of 1.5 is dropped.
    const double bound = std::get<1>(relative) * 0.01 * largest;
    for (const auto& hit : hits) {
        if (std::abs(hit.step) >= bound) {
            points.push_back(hit);
        }
    }
}

void CloudEdge::getCloudCornerPoints(const Profiles& paths, corner_type corner, Points& points,
                                     const Indices& indices) {
    for (const std::uint32_t f : indices) {
        if (f >= paths.size() || paths[f] == nullptr) {
            continue;
        }
        // Each path gets a new detector, so no state passes from one path to the next. The member
        // keeps the one used for the last path searched.
        detector_ = std::make_shared<DetectCorner>();
        detector_->min_point_count = 10;
        detector_->penalty = 2.0;
        detector_->step = 2;
        DetectCorner::CornerResult found;
        if (!detector_->compute({*paths[f]}, found)) {
            continue;
        }
        double x = 0.0, z = 0.0;
        bool taken = true;
        // The corner code picks which of the detected corners becomes the hit. Code 1 is taken
        // whenever the detection succeeds, 6 to 9 only when their own flag is set, and any other
        // code gives no hits.
        switch (corner) {
            case 1:
                x = found.corner_x, z = found.corner_z;
                break;
            case 6:
                taken = found.left_top_found, x = found.left_top_x, z = found.left_top_z;
                break;
            case 7:
                taken = found.left_bottom_found, x = found.left_bottom_x, z = found.left_bottom_z;
                break;
            case 8:
                taken = found.right_top_found, x = found.right_top_x, z = found.right_top_z;
                break;
            case 9:
                taken = found.right_bottom_found, x = found.right_bottom_x, z = found.right_bottom_z;
                break;
            default:
                taken = false;
                break;
        }
        const double p = paths[f]->resolution;
        // A non-finite x or an unusable pitch must be dropped before the division below, as
        // converting such a quotient to an integer is undefined.
        if (!taken || !IsUsableGridPitch(p) || !std::isfinite(x)) {
            continue;
        }
        CloudEdgePoint hit;
        hit.x = x;
        // Unlike the edge search there is no half-pitch shift: at pitch 2 both x = 6 and x = 7.9
        // give index 3.
        hit.index = static_cast<std::int32_t>(std::trunc(x / p));
        hit.path = f;
        hit.z = z;
        points.push_back(hit);
    }
}

// Runs the whole search on one grid and appends the hits, still without their final x and y. The
// caller has to map each hit with CellOf, using this same grid and direction. A detection mode
// other than 1 or 2 gives no hits.
void CloudEdge::SearchGrid(const scan::ScanPointCloudMesh& grid, const MyStruct& input,
                           const scan::RegionInform::Rectangle& rectangle, bool byCounts, Points& hits) {
    Profiles paths = PathsOf(grid, input.direction);
    if (paths.empty()) {
        return;
    }
    const bool rowsAcross = input.direction == 1 || input.direction == 3;
    // This is the pitch between neighbouring paths, not along them: rows lie one y pitch apart.
    const double pitch = rowsAcross ? grid.y_pitch_ : grid.x_pitch_;
    // A spacing below one pitch is raised to the pitch, so a spacing of 0 asks for every path.
    const KeyRequest request{rowsAcross, {std::max(input.path_spacing, pitch), pitch}};
    Indices indices;
    if (byCounts) {
        getCloudKeyData_new({grid.width_, grid.height_}, request, indices, {0.0, 0.0});
    } else {
        getCloudKeyData(rectangle, request, indices, {0.0, 0.0});
    }
    if (input.path_width > pitch && pitch > 0.0) {
        // Smoothing follows the selection, so only the selected paths change, yet their neighbours
        // are read from the full set. Dropping unselected paths earlier would leave nothing to
        // average with.
        MeanFilter(paths, static_cast<std::uint32_t>(std::min(std::trunc(input.path_width / pitch), 1e6)),
                   indices);
    }
    if (input.detection_mode == 1) {
        getCloudEdgePoints(paths, input.edge_par, hits, indices,
                           {input.relative_threshold, input.relative_threshold_value});
    } else if (input.detection_mode == 2) {
        getCloudCornerPoints(paths, input.corner, hits, indices);
    }
}

// ---- lines ----

bool CloudEdge::getCloudEdgeLine(const scan::ScanPointCloudMesh& mesh, const MyStruct& input,
                                 StraightLine::StraightLineResult& result, Points& points,
                                 std::vector<bool>& mask, Arrow& arrow) {
    // Points are appended and never cleared here, and the fit below uses all of them, including
    // any the caller passed in.
    if (input.regions.empty()) {
        return false;
    }
    for (const auto& rectangle : input.regions) {
        scan::ScanPointCloudMesh grid;
        RegionGrid(mesh, rectangle, grid);
        const double ox = grid.x_origin_, oy = grid.y_origin_;
        const double uxx = grid.rotation_[0], uxy = grid.rotation_[1], uyx = grid.rotation_[2],
                     uyy = grid.rotation_[3];
        const double lx = std::abs(rectangle.size_x_), ly = std::abs(rectangle.size_y_);
        // The arrow starts in the middle of the side where the search begins and runs across the
        // rectangle. For an unturned 10 by 4 rectangle at the origin, direction 1 gives (0, 2) to
        // (10, 2). With several regions the arrow of the last one remains.
        if (input.direction == 1 || input.direction == 3) {
            const double sx = ox + 0.5 * ly * uyx, sy = oy + 0.5 * ly * uyy;
            arrow = {sx, sy, sx + lx * uxx, sy + lx * uxy};
        } else {
            const double sx = ox + 0.5 * lx * uxx, sy = oy + 0.5 * lx * uxy;
            arrow = {sx, sy, sx + ly * uyx, sy + ly * uyy};
        }
        if (input.direction == 3 || input.direction == 4) {
            // The binding copies the arrow, so swapping its ends does not read values already
            // overwritten.
            const auto [a, b, c, d] = arrow;
            arrow = {c, d, a, b};
        }
        Points hits;
        SearchGrid(grid, input, rectangle, false, hits);
        for (auto& hit : hits) {
            std::int32_t column = 0, row = 0;
            // A hit whose cell is outside the grid, or for which the grid gives no point, is left
            // out. GetPoint also replaces any x the corner search had stored.
            if (CellOf(grid, input.direction, hit.index, hit.path, column, row) &&
                grid.GetPoint(column, row, hit.x, hit.y)) {
                points.push_back(hit);
            }
        }
    }
    const std::size_t n = points.size();
    // With a fixed angle only the position of the line is fitted: the normal is (-sin, cos) of the
    // angle and the line passes through the mean of the points.
    if (input.fixed_angle) {
        const double theta = static_cast<double>(input.fixed_angle_value);
        double a = -std::sin(theta * kRadiansPerDegree), b = std::cos(theta * kRadiansPerDegree);
        // The cosine of 90 degrees is not exactly 0 in floating point and would give a huge slope,
        // so upright angles such as 90, -90 and 270 are set exactly.
        if (std::fmod(std::abs(theta), 180.0) == 90.0) {
            a = -1.0, b = 0.0;  // upright: no slope
        } else if (b < 0.0) {
            // Turning the normal so that b is positive keeps the sign of the deviations the same
            // for an angle and that angle plus 180.
            a = -a, b = -b;
        }
        // Angle and slope are written before the test for points, so a caller has the fixed
        // direction even when the function returns false.
        result.angle = LineAngle(a, b);
        if (b != 0.0) {
            result.slope = -a / b;
        }
        if (n == 0) {
            return false;
        }
        double mx = 0.0, my = 0.0;
        for (const auto& p : points) {
            mx += p.x, my += p.y;
        }
        mx /= static_cast<double>(n), my /= static_cast<double>(n);
        const double c = -(a * mx + b * my);
        WriteSlope(a, b, c, result);
        // Positive below the line (on the side its normal points away from).
        std::vector<std::tuple<std::int32_t, double, bool>> ranked;
        for (std::size_t i = 0; i < n; ++i) {
            // At angle 0 with a mean y of 5, a point at y = 3 has a deviation of 2 and one at y =
            // 6 has -1.
            const double d = -(a * points[i].x + b * points[i].y + c);
            ranked.emplace_back(static_cast<std::int32_t>(i), d, d >= 0.0);
        }
        // The outlier setting is a percentage, and a part of a point is dropped: 25 points at 10
        // percent give 2 outliers.
        const auto m =
            static_cast<std::size_t>(std::trunc(static_cast<double>(n) * input.outlier_fraction * 0.01));
        if (m == 0 || input.outlier_fraction == 0.0) {
            // Both extremes start at 0, so the smallest error is never positive and the largest
            // never negative. The fields ending in z receive the point's y here.
            result.min_error = 0.0, result.max_error = 0.0;
            for (const auto& [i, d, positive] : ranked) {
                const auto& p = points[static_cast<std::size_t>(i)];
                if (d < result.min_error) {
                    result.min_error = d, result.min_error_x = p.x, result.min_error_z = p.y;
                }
                if (d > result.max_error) {
                    result.max_error = d, result.max_error_x = p.x, result.max_error_z = p.y;
                }
            }
            return true;
        }
        mask.assign(n, false);
        // In descending order the first m entries are the largest signed deviations, and these
        // alone become outliers; the line is not fitted again without them. Equal deviations keep
        // the order of the points.
        std::stable_sort(ranked.begin(), ranked.end(), comp);
        bool maxSet = false;
        for (std::size_t r = 0; r < ranked.size(); ++r) {
            const auto& [i, d, positive] = ranked[r];
            const auto& p = points[static_cast<std::size_t>(i)];
            if (r < m) {
                mask[static_cast<std::size_t>(i)] = true;
            } else if (d >= 0.0 && !maxSet) {
                result.max_error = d, result.max_error_x = p.x, result.max_error_z = p.y, maxSet = true;
            } else if (d < 0.0) {
                result.min_error = d, result.min_error_x = p.x, result.min_error_z = p.y;
            }
        }
        return true;
    }
    if (n == 0) {
        return false;
    }
    if (input.outlier_fraction != 0.0) {
        static constexpr double kStartNormal[] = {0.0, 90.0, 180.0, 270.0};
        // The starting normal lies along the search direction, since an edge is expected to cross
        // its paths: directions 1 to 4 start at 0, 90, 180 and 270 degrees.
        const double normal =
            input.direction >= 1 && input.direction <= 4 ? kStartNormal[input.direction - 1] : 0.0;
        double a = 0.0, b = 0.0, c = 0.0;
        std::vector<bool> outliers;
        // The setting is a percentage here, while compute takes a share between 0 and 1.
        if (!FitLineOutlier::compute(points, a, b, c, outliers, input.outlier_fraction * 0.01, normal)) {
            return false;
        }
        mask = outliers;
        WriteSlope(a, b, c, result);
        const double length = std::hypot(a, b);
        result.min_error = 0.0, result.max_error = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            if (mask[i]) {
                continue;
            }
            // Errors are signed distances, positive on the side the normal (a, b) points to, and
            // masked points do not take part in the extremes.
            const double d = (a * points[i].x + b * points[i].y + c) / length;
            if (d < result.min_error) {
                result.min_error = d, result.min_error_x = points[i].x, result.min_error_z = points[i].y;
            }
            if (d > result.max_error) {
                result.max_error = d, result.max_error_x = points[i].x, result.max_error_z = points[i].y;
            }
        }
        return true;
    }
    // Edges along y (searched along x) are regressed x on y: a regression of
    // y on x has no answer for an upright edge.
    const bool xOnY = input.direction == 1 || input.direction == 3;
    Profiles profiles;
    if (!xOnY) {
        getProfileData(points, profiles);
        return getFitLine(profiles, result) != 0;
    }
    // The swap is done on a copy, as the caller's points must keep their x and y.
    Points swapped = points;
    for (auto& p : swapped) {
        std::swap(p.x, p.y);
    }
    getProfileData(swapped, profiles);
    // The fit works on a copy of the result, so a failed regression leaves the caller's values in
    // place.
    StraightLine::StraightLineResult fitted = result;
    if (getFitLine(profiles, fitted) == 0) {
        return false;
    }
    // x = k y + b0, that is x - k y - b0 = 0.
    const double k = fitted.slope, b0 = fitted.offset;
    // The regression's slope and offset describe x on y, so the earlier values are put back before
    // WriteSlope. For k = 0.5 and b0 = 3 it then writes slope 2 and offset -6; for k = 0 the edge
    // is upright and the earlier values stay.
    const double slope = result.slope, offset = result.offset;
    result = fitted;
    result.slope = slope, result.offset = offset;
    WriteSlope(1.0, -k, -b0, result);
    // The fit saw x and y exchanged, so the positions of the extreme errors are exchanged back.
    std::swap(result.min_error_x, result.min_error_z);
    std::swap(result.max_error_x, result.max_error_z);
    return true;
}

// Searches the first region only, on an upright block copied from the mesh by index. It returns 0
// when no block can be formed and 1 once the search has run, even if that found no point.
std::int32_t CloudEdge::getCloudEdgeDistance_new(const scan::ScanPointCloudMesh& mesh, const MyStruct& input,
                                                 Points& points) {
    if (input.regions.empty() || !IsUsableGridPitch(mesh.x_pitch_) || !IsUsableGridPitch(mesh.y_pitch_) ||
        mesh.heights_.size() < mesh.CellCount()) {
        return 0;
    }
    const auto& r = input.regions.front();
    std::int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    // The rectangle as it stands: a negative width or length leaves no block.
    scan::GetRectIndex(mesh.x_origin_, mesh.x_pitch_, mesh.width_, r.x_, r.x_ + r.size_x_, c0, c1);
    scan::GetRectIndex(mesh.y_origin_, mesh.y_pitch_, mesh.height_, r.y_, r.y_ + r.size_y_, r0, r1);
    // At least two columns and two rows are needed, so a rectangle covering a single row gives no
    // search.
    if (c1 - c0 + 1 < 2 || r1 - r0 + 1 < 2) {
        return 0;
    }
    scan::ScanPointCloudMesh block;
    block.width_ = c1 - c0 + 1;
    block.height_ = r1 - r0 + 1;
    block.x_pitch_ = mesh.x_pitch_;
    block.y_pitch_ = mesh.y_pitch_;
    // The origin moves with the first cell: an origin of 10, pitch 0.5 and c0 = 4 give 12.
    block.x_origin_ = mesh.x_origin_ + c0 * mesh.x_pitch_;
    block.y_origin_ = mesh.y_origin_ + r0 * mesh.y_pitch_;
    block.heights_.resize(block.CellCount());
    const double zLow = r.z_, zHigh = r.z_ + r.size_z_;
    for (std::int32_t row = 0; row < block.height_; ++row) {
        for (std::int32_t column = 0; column < block.width_; ++column) {
            const float z =
                mesh.heights_[static_cast<std::size_t>(column + c0) +
                              static_cast<std::size_t>(row + r0) * static_cast<std::size_t>(mesh.width_)];
            // Both height limits are exclusive, so a rectangle without height keeps no cell, and
            // NaN fails the comparisons too. The invalid marker is compared as a float because
            // that is how heights are stored. Excluded cells become invalid and appear as gaps in
            // the paths.
            const bool inside = z != static_cast<float>(scan::InvalidValue) && zLow < z && z < zHigh;
            block.heights_[static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * block.width_] =
                inside ? z : static_cast<float>(scan::InvalidValue);
        }
    }
    Points hits;
    // Selection goes by the block's own rows or columns, not by the side lengths of the rectangle.
    SearchGrid(block, input, r, true, hits);
    for (auto& hit : hits) {
        std::int32_t column = 0, row = 0;
        if (CellOf(block, input.direction, hit.index, hit.path, column, row) &&
            mesh.GetPoint(column + c0, row + r0, hit.x, hit.y)) {
            points.push_back(hit);
        }
    }
    return 1;
}

// Searches every region on its own grid and appends the points in region order. Index and path
// numbers start again for each region, so on their own they do not tell points of different
// regions apart.
void CloudEdge::getCloudEdgeDistance(const scan::ScanPointCloudMesh& mesh, const MyStruct& input,
                                     Points& points) {
    for (const auto& rectangle : input.regions) {
        scan::ScanPointCloudMesh grid;
        RegionGrid(mesh, rectangle, grid);
        Points hits;
        SearchGrid(grid, input, rectangle, false, hits);
        for (auto& hit : hits) {
            std::int32_t column = 0, row = 0;
            if (CellOf(grid, input.direction, hit.index, hit.path, column, row) &&
                grid.GetPoint(column, row, hit.x, hit.y)) {
                points.push_back(hit);
            }
        }
    }
}

// Packs the points into one profile in their given order, with y stored in the height field, so
// that the profile line fit can be used on points in the plane. It returns 1 in every case.
std::int32_t CloudEdge::getProfileData(const Points& points, Profiles& profiles) const {
    auto profile = std::make_shared<scan::ProfileData>();
    profile->order_ = true;
    profile->profile_data_x32.reserve(points.size());
    profile->profile_data_z32.reserve(points.size());
    for (const auto& p : points) {
        profile->profile_data_x32.push_back(p.x);
        profile->profile_data_z32.push_back(p.y);
    }
    profiles.push_back(std::move(profile));
    return 1;
}

std::int32_t CloudEdge::getFitLine(const Profiles& profiles, StraightLine::StraightLineResult& result) const {
    return StraightLine().GetLineMeasurement(profiles, result) ? 1 : 0;
}

// Expresses points of a plane in a frame made of the given direction, its cross product with the
// normal, and the normal. The plane is a x + b y + c z = d, and a point's own z is ignored: it is
// computed anew from x and y.
bool CloudEdge::getPlaneTransform(const Points& points, const Point3& direction,
                                  const std::tuple<double, double, double, double>& plane,
                                  Points& out) const {
    const auto& [d0, d1, d2] = direction;
    const auto& [pa, pb, pc, pd] = plane;
    const cv::Vec3d d(d0, d1, d2), normal(pa, pb, pc);
    // The axes are not scaled to unit length, so the results are in multiples of them. With
    // direction (1, 0, 0), normal (0, 0, 2) and d = 6, the side axis is (0, -2, 0) and the point
    // (5, 4) becomes (5, -2, 1.5).
    const cv::Vec3d side = d.cross(normal);
    const cv::Matx33d frame(d[0], side[0], normal[0], d[1], side[1], normal[1], d[2], side[2], normal[2]);
    const double det = cv::determinant(frame);
    // A plane with c = 0 gives no z for an x and y, and a direction parallel to the normal makes
    // the cross product zero, leaving a frame that cannot be inverted. In both cases the output is
    // left untouched.
    if (pc == 0.0 || !std::isfinite(det) || std::abs(det) < 1e-12) {
        return false;
    }
    const cv::Matx33d inverse = frame.inv(cv::DECOMP_LU);
    out.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = points[i].x, y = points[i].y;
        const double z = (pd - pa * x - pb * y) / pc;
        const cv::Vec3d moved = inverse * cv::Vec3d(x, y, z);
        out[i].x = moved[0], out[i].y = moved[1], out[i].z = moved[2];
    }
    return true;
}

// Gives the line as the mean of the points and the direction of their greatest spread. Without
// points the first part is NaN and the second keeps what it held. A single point has no spread, so
// its direction says nothing.
void CloudEdge::getFit3DLine(const Points& points, std::pair<Point3, Point3>& line) const {
    const double n = static_cast<double>(points.size());
    if (points.empty()) {
        line.first = {kNaN, kNaN, kNaN};
        return;
    }
    double s[3] = {0.0, 0.0, 0.0}, ss[3][3] = {};
    for (const auto& p : points) {
        const double v[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            s[a] += v[a];
            for (int b = 0; b < 3; ++b) {
                ss[a][b] += v[a] * v[b];
            }
        }
    }
    const double m[3] = {s[0] / n, s[1] / n, s[2] / n};
    cv::Mat scatter(3, 3, CV_64F);
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            // Subtracting n times the product of the means turns raw sums into sums about the
            // mean. For x values 1 and 3 this is 10 - 2 * 2 * 2 = 2.
            scatter.at<double>(a, b) = ss[a][b] - n * m[a] * m[b];
        }
    }
    cv::Mat values, vectors;
    line.first = {m[0], m[1], m[2]};
    if (cv::eigen(scatter, values, vectors)) {
        // OpenCV sorts the eigenvalues in descending order and stores the eigenvectors as rows, so
        // row 0 is the main direction.
        line.second = {vectors.at<double>(0, 0), vectors.at<double>(0, 1), vectors.at<double>(0, 2)};
    }
}

// Sorts by signed deviation, largest first, which the fixed-angle fit relies on to find outliers
// and extremes.
bool CloudEdge::comp(const std::tuple<std::int32_t, double, bool>& a,
                     const std::tuple<std::int32_t, double, bool>& b) {
    return std::get<1>(a) > std::get<1>(b);
}

// ---- robust line ----

bool CloudEdge::FitLineOutlier::DisAscend(const std::pair<std::int32_t, double>& a,
                                          const std::pair<std::int32_t, double>& b) {
    return a.second < b.second;
}

// Sums the k smallest distances to the line, as plain distances in mode 1 and as squares
// otherwise, and lists the points they belong to, nearest first. Non-finite values are left out,
// so fewer than k points may be listed.
double CloudEdge::FitLineOutlier::SumInlierDis(const Points& points, std::vector<std::int32_t>& indices,
                                               std::int32_t k, double a, double b, double c,
                                               std::int32_t mode) {
    indices.clear();
    const double length = std::sqrt(a * a + b * b);
    std::vector<std::pair<std::int32_t, double>> values;
    values.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double d = std::abs(a * points[i].x + b * points[i].y + c) / length;
        const double v = mode == 1 ? d : d * d;
        if (std::isfinite(v)) {
            values.emplace_back(static_cast<std::int32_t>(i), v);
        }
    }
    std::stable_sort(values.begin(), values.end(), DisAscend);
    const std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(std::max(k, 0)), values.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Points tied with the k-th value are listed but not summed. For values 1, 2, 2, 5 and k =
        // 2 the sum is 3 and three points are listed, so callers must not take the list to have k
        // entries.
        if (i < keep) {
            sum += values[i].second;
        } else if (keep == 0 || values[i].second > values[keep - 1].second) {
            break;
        }
        indices.push_back(values[i].first);
    }
    return sum;
}

// A trimmed least-squares fit in two stages. First the normal is held fixed and the best line
// through one of the points is sought; then the line is refitted to its nearest points while that
// lowers the sum. In the mask true means outlier; a failure leaves a, b and c unwritten and, when
// there are points, the whole mask true.
bool CloudEdge::FitLineOutlier::compute(const Points& points, double& a, double& b, double& c,
                                        std::vector<bool>& mask, double fraction, double normalAngle) {
    const std::size_t n = points.size();
    if (n == 0) {
        return false;
    }
    mask.assign(n, true);
    // The number kept is rounded to nearest with halves going down: 10 points with a share of 0.25
    // give 7.5 and keep 7. At least one point is kept, even for a share of 1.
    const double q = (1.0 - fraction) * static_cast<double>(n);
    const double whole = std::floor(q);
    double kept = whole + (q - whole > 0.5 ? 1.0 : 0.0);
    kept = std::clamp(kept, 1.0, static_cast<double>(n));
    const auto k = static_cast<std::int32_t>(kept);

    const double na = std::cos(normalAngle * kRadiansPerDegree),
                 nb = std::sin(normalAngle * kRadiansPerDegree);
    const double length = std::sqrt(na * na + nb * nb);
    // Summed in another order, k values of one sign differ from their
    // ascending sum by less than this share of it.
    const double slack = 4.0 * static_cast<double>(k) * std::numeric_limits<double>::epsilon();
    double best = std::numeric_limits<double>::infinity();
    double ba = na, bb = nb, bc = 0.0;
    bool anchored = false;
    std::vector<double> squares(n);
    for (std::size_t j = 0; j < n; ++j) {
        // This offset puts the line through point j, so every point with finite coordinates is
        // tried as an anchor.
        const double cj = -(na * points[j].x + nb * points[j].y);
        if (!std::isfinite(cj)) {
            continue;
        }
        std::size_t m = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = std::abs(na * points[i].x + nb * points[i].y + cj) / length;
            if (std::isfinite(d)) {
                squares[m++] = d * d;
            }
        }
        // Non-finite distances are not stored, so fewer than k values may be available.
        const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(k), m);
        const auto cut = squares.begin() + static_cast<std::ptrdiff_t>(take);
        if (take < m) {
            std::nth_element(squares.begin(), cut, squares.begin() + static_cast<std::ptrdiff_t>(m));
        }
        // The k smallest are summed in ascending order; a line whose sum in
        // selection order is plainly no better is not sorted.
        const double rough = std::accumulate(squares.begin(), cut, 0.0);
        // The margin makes the left side a lower bound for the ascending sum, so a line that would
        // win is not skipped. The test on best lets the first candidate through.
        if (std::isfinite(rough) && std::isfinite(best) && rough * (1.0 - slack) >= best) {
            continue;
        }
        std::sort(squares.begin(), cut);
        const double sum = std::accumulate(squares.begin(), cut, 0.0);
        // The strict comparison keeps the earliest point when two anchors give equal sums.
        if (sum < best) {
            best = sum, bc = cj, anchored = true;
        }
    }
    if (!anchored) {
        return false;
    }
    std::vector<std::int32_t> listed;
    // The sum is taken again with the function the passes use, so best and w below are computed
    // alike, and the list of nearest points is filled.
    best = SumInlierDis(points, listed, k, ba, bb, bc, 2);
    // With fewer than three listed points the line keeps the given normal, as two points would
    // always be fitted exactly.
    for (int pass = 0; pass < 5 && listed.size() >= 3; ++pass) {
        double sx = 0.0, sy = 0.0;
        std::size_t m = 0;
        for (const std::int32_t i : listed) {
            const auto& p = points[static_cast<std::size_t>(i)];
            // Coordinates at or above this limit take no part in the mean or, below, in the
            // spread, so m can be smaller than the list.
            if (p.x < 999999999.0 && p.y < 999999999.0) {
                sx += p.x, sy += p.y, ++m;
            }
        }
        if (m == 0) {
            break;
        }
        const double mx = sx / static_cast<double>(m), my = sy / static_cast<double>(m);
        double sxx = 0.0, sxy = 0.0, syy = 0.0;
        for (const std::int32_t i : listed) {
            const auto& p = points[static_cast<std::size_t>(i)];
            if (p.x < 999999999.0 && p.y < 999999999.0) {
                sxx += (p.x - mx) * (p.x - mx), sxy += (p.x - mx) * (p.y - my),
                    syy += (p.y - my) * (p.y - my);
            }
        }
        const double cm = static_cast<double>(m);
        double la = 0.0, lb = 0.0;
        LeastSpreadNormal(sxx / cm, sxy / cm, syy / cm, la, lb);
        // The refitted line passes through the mean of the points used, as a least-squares line on
        // perpendicular distances does.
        const double lc = -(la * mx + lb * my);
        std::vector<std::int32_t> candidate;
        const double w = SumInlierDis(points, candidate, k, la, lb, lc, 2);
        // A refit is accepted only if it lowers the sum by at least 0.001, in squared coordinate
        // units. Going from 0.5 to 0.4995 ends the loop, and the earlier line and list are kept
        // because nothing has been assigned yet.
        if (!std::isfinite(w) || std::abs(w - best) < 0.001 || w > best) {
            break;
        }
        ba = la, bb = lb, bc = lc, best = w;
        listed = std::move(candidate);
    }
    // The list may hold ties beyond k, so only its first k entries are cleared; among equal
    // distances the points listed first become inliers.
    for (std::size_t r = 0; r < listed.size() && r < static_cast<std::size_t>(k); ++r) {
        mask[static_cast<std::size_t>(listed[r])] = false;
    }
    a = ba, b = bb, c = bc;
    return true;
}

}  // namespace Quorvane::tools
