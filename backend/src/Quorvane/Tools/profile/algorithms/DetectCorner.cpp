/*
 * Finds corners in height profiles by splitting the slope angle along x into stretches of nearly
 * constant angle. For each profile, compute bridges gaps in the heights, turns them into angles
 * with running sums, lets pelt place the change points and scores these by how far the mean angle
 * jumps; the profile with the largest jump supplies the result. The running sums make the cost of
 * a stretch a constant-time lookup, which keeps the search cheap. Bridged heights feed the angles
 * and the reported z, while the raw heights steer where change points may lie.
 */
#include "Quorvane/Tools/profile/algorithms/DetectCorner.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Quorvane::tools {
namespace {

// Sum of squared deviations of the angles a..b (both included) from their mean.
double SegmentCost(const DetectCorner::IntegralData& data, int a, int b) {
    // Slot k of the running sums holds the total of the first k angles, so a stretch is the slot
    // after b minus the slot of a. Angles 0, 0, 1, 1 cost 2 - 4 / 4 = 1 as one stretch and 0 when
    // cut in the middle. Needs a <= b.
    const std::size_t from = static_cast<std::size_t>(a - data.start);
    const std::size_t to = static_cast<std::size_t>(b - data.start) + 1;
    const double sum = data.angle_sums[to] - data.angle_sums[from];
    return (data.squared_sums[to] - data.squared_sums[from]) - sum * sum / static_cast<double>(b - a + 1);
}

double MeanAngle(const DetectCorner::IntegralData& data, int a, int b) {
    const std::size_t from = static_cast<std::size_t>(a - data.start);
    const std::size_t to = static_cast<std::size_t>(b - data.start) + 1;
    return (data.angle_sums[to] - data.angle_sums[from]) / static_cast<double>(b - a + 1);
}

// Slope angles of the bridged heights first..last, summed in index order.
DetectCorner::IntegralData IntegrateAngles(const std::vector<double>& heights, int first, int last, double pitch) {
    DetectCorner::IntegralData data;
    data.start = first;
    data.end = last;
    const std::size_t size = static_cast<std::size_t>(last - first) + 2;
    data.angle_sums.assign(size, 0.0);
    data.squared_sums.assign(size, 0.0);
    for (int i = first; i <= last; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        double angle = 0.0;
        // The ends use one-sided differences so that heights outside first..last, which are not
        // bridged, stay out of the angles. Both read a neighbour, so first must be less than last,
        // as LinearInterpolation ensures.
        if (i == first) {
            angle = std::atan((heights[at + 1] - heights[at]) / pitch);
        } else if (i == last) {
            angle = std::atan((heights[at] - heights[at - 1]) / pitch);
        } else {
            angle = std::atan((heights[at + 1] - heights[at - 1]) * 0.5 / pitch);
        }
        const std::size_t next = static_cast<std::size_t>(i - first) + 1;
        data.angle_sums[next] = data.angle_sums[next - 1] + angle;
        data.squared_sums[next] = data.squared_sums[next - 1] + angle * angle;
    }
    return data;
}

// The default score lies below the starting best in compute, so a profile without corners never
// replaces a result.
struct ProfileCorners {
    double score = -100000.0;
    DetectCorner::CornerResult result;
};

}  // namespace

// The band limits are valid here but count neither as inside nor as outside: a height exactly on
// z_min may carry a change point, yet it neither opens nor closes a gap. Without a region all
// three tests only ask whether the height is measured.
bool DetectCorner::IsValid(double z) const {
    return IsMeasured(z) && (!region_enabled || (z_min <= z && z <= z_max));
}

bool DetectCorner::IsValidAt(const std::vector<double>& z, int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < z.size() && IsValid(z[static_cast<std::size_t>(index)]);
}

bool DetectCorner::IsInside(double z) const {
    return IsMeasured(z) && (!region_enabled || (z_min < z && z < z_max));
}

bool DetectCorner::IsInsideAt(const std::vector<double>& z, int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < z.size() &&
           IsInside(z[static_cast<std::size_t>(index)]);
}

bool DetectCorner::IsOutside(double z) const {
    return !IsMeasured(z) || (region_enabled && (z < z_min || z > z_max));
}

bool DetectCorner::LinearInterpolation(const scan::ProfileData& profile, std::vector<double>& heights, int& first,
                                       int& last) const {
    const std::size_t count = PointCount(profile);
    if (static_cast<long long>(count) < static_cast<long long>(min_point_count)) {
        return false;
    }
    heights.assign(profile.profile_data_z32.begin(),
                   profile.profile_data_z32.begin() + static_cast<std::ptrdiff_t>(count));
    // Gap tests read the untouched heights, since filled values in the copy would look measured.
    const std::vector<double>& own = profile.profile_data_z32;
    first = -1;
    last = -1;
    int from = 0;
    int end = static_cast<int>(count);
    if (region_enabled) {
        // Each profile in its own window; the index of x max itself is not scanned.
        if (!IsUniformGrid(profile)) {
            return false;
        }
        const IndexWindow window = ProfileIndexWindow(profile.x_begin, profile.resolution, count, x_min, x_max);
        if (window.Misses(count) || window.first >= window.last) {
            return false;
        }
        from = window.first;
        end = window.last;
    }
    int gapStart = -1;
    for (int j = from; j < end; ++j) {
        const auto at = static_cast<std::size_t>(j);
        if (!IsInside(own[at])) {
            continue;
        }
        if (first < 0) {
            first = j;
        }
        last = j;
        // For heights 2, missing, missing, 5 the gap starts at index 0 and closes at 3 with a rise
        // of 1, filling in 3 and 4. Gaps before the first or after the last inside point lack a
        // second end and stay unfilled.
        if (gapStart >= 0 && j > 0 && IsOutside(own[at - 1])) {
            // The gap closes here; this point may open the next one.
            const double low = heights[static_cast<std::size_t>(gapStart)];
            const double rise = (heights[at] - low) / static_cast<double>(j - gapStart);
            for (int k = gapStart + 1; k < j; ++k) {
                heights[static_cast<std::size_t>(k)] = low + static_cast<double>(k - gapStart) * rise;
            }
            gapStart = -1;
        }
        if (gapStart < 0 && at + 1 < count && IsOutside(own[at + 1])) {
            gapStart = j;
        }
    }
    // Counted in index steps, bridged positions included: a minimum of 10 needs 11 positions.
    return first >= 0 && last - first >= std::max(min_point_count, 1);
}

void DetectCorner::SearchGrid(const IntegralData& data, std::vector<int>& change_points,
                              const std::vector<double>& z) const {
    const int s = std::max(step, 1);
    const int start = data.start;
    const std::size_t grid = static_cast<std::size_t>((data.end - start) / s) + 1;
    std::vector<double> best(grid, 0.0);
    std::vector<int> previous(grid, start);
    // Cancels the penalty charged to the first stretch, so a path pays once per change point: one
    // stretch costs just its deviation, two cost theirs plus one penalty.
    best[0] = -penalty;
    std::vector<int> candidates{start};
    std::vector<double> costs;
    for (std::size_t k = 1; k < grid; ++k) {
        const int t = start + static_cast<int>(k) * s;
        costs.resize(candidates.size());
        double lowest = std::numeric_limits<double>::infinity();
        int chosen = candidates.front();
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const int tau = candidates[c];
            costs[c] = best[static_cast<std::size_t>((tau - start) / s)] + SegmentCost(data, tau, t);
            if (costs[c] < lowest) {
                lowest = costs[c];
                chosen = tau;
            }
        }
        best[k] = penalty + lowest;
        previous[k] = chosen;
        std::size_t kept = 0;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            // Drops starts that already cost about a penalty more than the best one. With penalty
            // 1 and a lowest cost of 3, best[k] is 4 and starts costing less than 3.9 stay.
            if (costs[c] < best[k] - 0.1) {
                candidates[kept++] = candidates[c];
            }
        }
        candidates.resize(kept);
        // A grid point normally becomes a start only if one of the s raw heights ending at it lies
        // inside the band, which keeps starts out of long gaps.
        bool admitted = false;
        for (int i = std::max(t - s + 1, 0); i <= t && !admitted; ++i) {
            admitted = IsInsideAt(z, i);
        }
        // A small penalty may prune every candidate; the newest grid point
        // then carries the search on.
        if (admitted || candidates.empty()) {
            candidates.push_back(t);
        }
    }
    // Built from the back, then reversed. The grid may stop short of data.end: from 0 to 23 with
    // step 5 it ends at 20, and the rest joins the last stretch unsearched.
    change_points.push_back(data.end);
    for (int v = previous[grid - 1]; v != start; v = previous[static_cast<std::size_t>((v - start) / s)]) {
        change_points.push_back(v);
    }
    change_points.push_back(start);
    std::reverse(change_points.begin(), change_points.end());
}

void DetectCorner::SplitOnce(const IntegralData& data, std::vector<int>& change_points,
                             const std::vector<double>& z) const {
    const int s0 = change_points.front();
    const int e = change_points.back();
    // Used when the search found no change: the best single cut is taken without a penalty, and
    // the angle at p belongs to neither side. If no cut beats the stretch without its first angle,
    // split stays at s0 and the list is {s0, s0, e}, still three points.
    int split = s0;
    double lowest = SegmentCost(data, s0 + 1, e);
    for (int p = s0 + 1; p <= e - 2; ++p) {
        if (!IsValidAt(z, p)) {
            continue;
        }
        const double score = SegmentCost(data, s0, p - 1) + SegmentCost(data, p + 1, e);
        if (score < lowest) {
            lowest = score;
            split = p;
        }
    }
    change_points = {s0, split, e};
}

void DetectCorner::Refine(const IntegralData& data, std::vector<int>& change_points,
                          const std::vector<double>& z) const {
    // Moves inner points off the coarse grid by less than one step: at 20 with step 5 it tries 16
    // to 24, kept between the neighbours. It works in place, so the left neighbour is already
    // refined and the right one is not. With step 1 nothing moves.
    const int s = std::max(step, 1);
    for (std::size_t i = 1; i + 1 < change_points.size(); ++i) {
        const int a = change_points[i - 1];
        const int b = change_points[i + 1];
        const int c = change_points[i];
        double lowest = std::numeric_limits<double>::infinity();
        int chosen = -1;
        for (int q = std::max(c - s + 1, a); q <= std::min(c + s - 1, b); ++q) {
            if (!IsValidAt(z, q)) {
                continue;
            }
            // q belongs to both sides; of equal scores the larger q stays.
            const double score = SegmentCost(data, a, q) + SegmentCost(data, q, b);
            if (score <= lowest) {
                lowest = score;
                chosen = q;
            }
        }
        if (chosen >= 0) {
            change_points[i] = chosen;
        }
    }
}

void DetectCorner::pelt(const IntegralData& data, std::vector<int>& change_points,
                        const std::vector<double>& z) const {
    // The caller reuses the list; leaving it empty tells compute that nothing was searched.
    change_points.clear();
    const std::size_t sums = static_cast<std::size_t>(std::max(data.end - data.start, -1) + 2);
    if (data.start < 0 || data.end <= data.start || data.angle_sums.size() < sums ||
        data.squared_sums.size() < sums) {
        return;
    }
    // Extra cuts are free without a penalty, so every grid index becomes a change point: 0 to 12
    // with step 5 gives 0, 5, 10, 12.
    if (penalty == 0.0) {
        const int s = std::max(step, 1);
        for (int t = data.start; t < data.end; t += s) {
            change_points.push_back(t);
        }
        change_points.push_back(data.end);
    } else {
        SearchGrid(data, change_points, z);
    }
    change_points.erase(std::unique(change_points.begin(), change_points.end()), change_points.end());
    if (change_points.size() == 2) {
        SplitOnce(data, change_points, z);
    } else if (change_points.size() >= 3) {
        Refine(data, change_points, z);
    }
}

namespace {

// The corners of one profile from its change points; z from the bridged
// heights, so a corner on a bridged gap reports the bridged height.
ProfileCorners CornersOf(const DetectCorner::IntegralData& data, const std::vector<int>& points,
                         const scan::ProfileData& profile, const std::vector<double>& heights) {
    ProfileCorners corners;
    if (points.size() < 3) {
        return corners;
    }
    const auto pointAt = [&](int index) {
        const std::size_t at = static_cast<std::size_t>(index);
        const double x = profile.profile_data_x32[at];
        return std::array<double, 2>{
            std::isfinite(x) ? x : profile.x_begin + static_cast<double>(index) * profile.resolution, heights[at]};
    };
    auto& r = corners.result;
    // A single change point fills all four positions and the corner, whichever way the angle
    // turns.
    if (points.size() == 3) {
        const auto [x, z] = pointAt(points[1]);
        corners.score = std::fabs(MeanAngle(data, points[1], points[2]) - MeanAngle(data, points[0], points[1]));
        r.left_top_found = r.left_bottom_found = r.right_top_found = r.right_bottom_found = true;
        r.left_top_x = r.left_bottom_x = r.corner_x = r.right_top_x = r.right_bottom_x = x;
        r.left_top_z = r.left_bottom_z = r.corner_z = r.right_top_z = r.right_bottom_z = z;
        return corners;
    }
    for (std::size_t l = 1; l + 1 < points.size(); ++l) {
        const double before = MeanAngle(data, points[l - 1], points[l]);
        const double after = MeanAngle(data, points[l], points[l + 1]);
        const double score = std::fabs(after - before);
        const auto [x, z] = pointAt(points[l]);
        if (score > corners.score) {
            corners.score = score;
            r.corner_x = x;
            r.corner_z = z;
        }
        // A falling angle marks a top, a rising one a bottom. For a ridge with mean angles 0, 1,
        // 0, -1, 0 the four points become left bottom, left top, right top and right bottom. Left
        // keeps the first of its kind and right the last, so a lone top is both.
        if (after < before) {
            if (!r.left_top_found) {
                r.left_top_x = x;
                r.left_top_z = z;
            }
            r.left_top_found = r.right_top_found = true;
            r.right_top_x = x;
            r.right_top_z = z;
        } else if (after > before) {
            if (!r.left_bottom_found) {
                r.left_bottom_x = x;
                r.left_bottom_z = z;
            }
            r.left_bottom_found = r.right_bottom_found = true;
            r.right_bottom_x = x;
            r.right_bottom_z = z;
        }
    }
    return corners;
}

}  // namespace

bool DetectCorner::compute(const std::vector<scan::ProfileData>& profiles, CornerResult& result) const {
    if (profiles.empty() || !IsUniformGrid(profiles.front())) {
        return false;
    }
    bool searched = false;
    double best = -10000.0;
    std::vector<double> heights;
    std::vector<int> points;
    for (const scan::ProfileData& profile : profiles) {
        int first = -1;
        int last = -1;
        // Angles need the profile's own pitch.
        if (!IsUniformGrid(profile) || !LinearInterpolation(profile, heights, first, last)) {
            continue;
        }
        const IntegralData data = IntegrateAngles(heights, first, last, profile.resolution);
        // Gets the raw heights, not the bridged ones, so that SplitOnce and Refine do not pick an
        // index inside a gap.
        pelt(data, points, profile.profile_data_z32);
        // A search always ends with a split; without one nothing was searched.
        searched = searched || points.size() >= 3;
        const ProfileCorners corners = CornersOf(data, points, profile, heights);
        // Equal scores leave the earlier profile's corners in place.
        if (corners.score > best) {
            best = corners.score;
            result = corners.result;
        }
    }
    return searched;
}

}  // namespace Quorvane::tools
