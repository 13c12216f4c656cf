/*
 * Finds V-shaped grooves in a height profile from the way its slope angle turns: down at the left
 * corner, up at the bottom, down again at the right corner. LinearInterpolation fills interior
 * gaps in a copy of the heights and gives the valid range, which MakeIntegralData turns into
 * prefix sums of the slope angles. From these pelt picks the points where the mean angle changes,
 * and FindVGroove walks them, or the single points when no interior change point exists.
 * Candidates are measured, checked by Accept and stored by Keep. Indexes stay absolute profile
 * indexes throughout; only the prefix sums are offset by the range start.
 */
#include "Quorvane/Tools/profile/algorithms/DetectVGroove.h"

#include "Quorvane/Tools/profile/algorithms/ProfileGaps.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Quorvane::tools {
namespace {

// Marks values that were never computed; comparisons with it are false, so it cannot win a minimum
// or pass a limit.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A bottom point between two flat-bottom change points is the flank
// intersection only when the first of them reaches this share of its depth.
constexpr double kIntersectionDepthShare = 0.75;

using Result = DetectVGroove::VGrooveResult;

// Prefix-sum look-ups of one integral record.
class Sums {
public:
    // Keeps a reference, so the integral record has to outlive this object.
    explicit Sums(const DetectVGroove::IntegralData& integral) : integral_(integral) {}

    // The look-ups below do no bounds checks, so callers test this first. The sums need one slot
    // more than there are points, because slot 0 is the empty sum; the record with start 0 and end
    // -1 that MakeIntegralData returns on failure is rejected here.
    bool Usable() const {
        const auto& i = integral_;
        const std::size_t size = static_cast<std::size_t>(i.end) - static_cast<std::size_t>(i.start) + 2;
        return i.start >= 0 && i.end >= i.start && i.angle_sum.size() == size &&
               i.angle_sq_sum.size() == size;
    }
    // Both ends are inclusive and absolute. With start 10, Angles(12, 14) is slot 5 minus slot 2.
    double Angles(int a, int b) const { return At(integral_.angle_sum, b + 1) - At(integral_.angle_sum, a); }
    double Squares(int a, int b) const {
        return At(integral_.angle_sq_sum, b + 1) - At(integral_.angle_sq_sum, a);
    }
    double Mean(int a, int b) const { return Angles(a, b) / (b - a + 1); }
    // Sum of squared deviations of the angles of a..b from their mean.
    double Cost(int a, int b) const {
        // Uses sum(a^2) - (sum a)^2 / n, which takes constant time for any length. For angles 0
        // and 1 it gives 1 - 1 / 2 = 0.5; for a single point it is zero up to rounding.
        const double sum = Angles(a, b);
        return Squares(a, b) - sum * sum / (b - a + 1);
    }
    // The angle at one index.
    double Angle(int k) const { return Angles(k, k); }

private:
    double At(const std::vector<double>& sums, int index) const {
        return sums[static_cast<std::size_t>(index - integral_.start)];
    }
    const DetectVGroove::IntegralData& integral_;
};

// The groove of corners l and r with bottom p.
Result Measure(double xL, double zL, double xR, double zR, double xP, double zP) {
    // The corners span the line z = t * x + u; depth is the perpendicular distance of the bottom
    // from it and the foot its projection onto it. Corners (0, 0) and (4, 0) with bottom (2, -1)
    // give width 4, depth 1 and foot (2, 0). Depth carries no sign, so a bottom above the line
    // measures the same as one below.
    Result result;
    result.left_x = xL, result.left_z = zL;
    result.right_x = xR, result.right_z = zR;
    result.bottom_x = xP, result.bottom_z = zP;
    const double t = (zR - zL) / (xR - xL);
    const double u = zL - t * xL;
    result.width = std::hypot(xR - xL, zR - zL);
    result.depth = std::fabs(t * xP - zP + u) / std::sqrt(1.0 + t * t);
    result.foot_x = (xP + t * zP - t * u) / (1.0 + t * t);
    result.foot_z = u + t * result.foot_x;
    return result;
}

// Corners with equal x make t infinite or NaN, which spreads into the depth and is caught here.
// The markers for missing heights are tested separately, as a marker may be an ordinary finite
// number.
bool AllFinite(const Result& r) {
    for (double value : {r.left_x, r.left_z, r.bottom_x, r.bottom_z, r.right_x, r.right_z, r.width, r.depth,
                         r.foot_x, r.foot_z}) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return !IsMissing(r.left_z) && !IsMissing(r.right_z) && !IsMissing(r.bottom_z);
}

// Where the two flank lines meet.
void Intersection(double k1, double c1, double k2, double c2, double& x, double& z) {
    // Lines z = -x + 2 and z = x - 2 meet at x = 4 / 2 = 2, z = 0. Equal slopes divide by zero,
    // and the non-finite result is left for Accept to reject.
    x = (c1 - c2) / (k2 - k1);
    z = c1 + k1 * x;
}

}  // namespace

// With a region the limits are exclusive, and NaN fails both comparisons.
bool DetectVGroove::ValidForInterpolation(double z) const {
    return use_roi_ ? (z_min_ < z && z < z_max_) : !IsMissing(z);
}

// Not the exact opposite of ValidForInterpolation: with a region, a height equal to a limit is
// neither valid as a support point nor counted as missing.
bool DetectVGroove::MissingNeighbour(double z) const {
    return use_roi_ ? (z < z_min_ || z > z_max_) : IsMissing(z);
}

bool DetectVGroove::ValidForCandidate(double z) const {
    return use_roi_ ? (z_min_ < z && z < z_max_) : z < scan::InvalidValue;
}

// Inclusive limits here, unlike the candidate test, so a height exactly on a region limit can
// still become a refined change point.
bool DetectVGroove::ValidForRefinement(double z) const {
    return use_roi_ ? (z_min_ <= z && z <= z_max_) : (std::isfinite(z) && z != scan::InvalidValue);
}

// Without a region no point is skipped; bad heights then have to be stopped by Accept.
bool DetectVGroove::SkippedInWalk(double z) const {
    return use_roi_ && !(z_min_ <= z && z <= z_max_ && z != scan::InvalidValue);
}

// Works on a copy, since the profile is const and the walks later read its measured heights. On
// success first and last are the outermost valid points of the searched window; false means too
// few points, a window that misses the profile or a valid span that is too short.
bool DetectVGroove::LinearInterpolation(const scan::ProfileData& profile, std::vector<double>& filled,
                                        int& first, int& last) const {
    const std::size_t count = PointCount(profile);
    if (count < static_cast<std::size_t>(std::max(min_points_, 0))) {
        return false;
    }
    filled.assign(profile.profile_data_z32.begin(),
                  profile.profile_data_z32.begin() + static_cast<long>(count));
    for (double& z : filled) {
        z = PreparedZ(z);
    }
    first = -1;
    last = -1;
    if (count == 0) {
        return false;
    }
    int low = 0;
    int high = static_cast<int>(count) - 1;
    // The region's x range narrows the search; a window of one point is refused because no slope
    // can be taken from it.
    if (use_roi_) {
        const IndexWindow window =
            ProfileIndexWindow(profile.x_begin, profile.resolution, count, x_min_, x_max_);
        if (window.Misses(count) || window.first >= window.last) {
            return false;
        }
        low = window.first;
        high = window.last;
    }
    const int lastIndex = static_cast<int>(count) - 1;
    int open = -1;
    for (int j = low; j <= high; ++j) {
        const auto at = [&filled](int i) { return filled[static_cast<std::size_t>(i)]; };
        if (!ValidForInterpolation(at(j))) {
            continue;
        }
        first = first < 0 ? j : first;
        last = j;
        if (j == lastIndex) {
            break;  // the profile's last point never closes a gap
        }
        // Only an open gap is closed, so a leading missing run is left as it is.
        if (open >= 0 && j > 0 && MissingNeighbour(at(j - 1))) {
            // Weights by index distance, which equals x distance on a uniform grid. With z 2 at
            // index 4 and z 5 at index 7, indexes 5 and 6 become 3 and 4.
            for (int k = open + 1; k < j; ++k) {
                filled[static_cast<std::size_t>(k)] =
                    at(open) + static_cast<double>(k - open) / (j - open) * (at(j) - at(open));
            }
            open = -1;
        }
        // Remembers the last valid point before a gap. Reading j + 1 stays in range because the
        // loop has already left at the profile's last point. A gap still open at the end stays
        // unfilled.
        if (open < 0 && MissingNeighbour(at(j + 1))) {
            open = j;
        }
    }
    // Compares the index span, not the number of points: first 1 and last 18 give 17.
    return first >= 0 && last - first >= min_points_;
}

DetectVGroove::IntegralData DetectVGroove::MakeIntegralData(const std::vector<double>& filled, int first,
                                                            int last, double xStep) {
    IntegralData integral;
    integral.start = first;
    integral.end = last;
    // At least two points and a usable pitch are needed for a slope; otherwise the returned record
    // has end before start, which Sums::Usable turns down.
    if (first < 0 || last <= first || static_cast<std::size_t>(last) >= filled.size() ||
        !IsUsableGridPitch(xStep)) {
        integral.start = 0;
        integral.end = -1;
        return integral;
    }
    const auto z = [&filled](int i) { return filled[static_cast<std::size_t>(i)]; };
    const std::size_t size = static_cast<std::size_t>(last - first) + 2;
    integral.angle_sum.assign(size, 0.0);
    integral.angle_sq_sum.assign(size, 0.0);
    integral.z_sum.assign(size, 0.0);
    for (int k = first; k <= last; ++k) {
        double angle = 0.0;
        // The range ends have one neighbour inside the range, so they use a one-sided difference;
        // the points between use the central one, which spans two pitches and hence the factor
        // 0.5. Angles are in radians.
        if (k == first) {
            angle = std::atan((z(first + 1) - z(first)) / xStep);
        } else if (k == last) {
            angle = std::atan((z(last) - z(last - 1)) / xStep);
        } else {
            angle = std::atan(0.5 * (z(k + 1) - z(k - 1)) / xStep);
        }
        const std::size_t slot = static_cast<std::size_t>(k - first);
        integral.angle_sum[slot + 1] = integral.angle_sum[slot] + angle;
        integral.angle_sq_sum[slot + 1] = integral.angle_sq_sum[slot] + angle * angle;
        integral.z_sum[slot + 1] = integral.z_sum[slot] + z(k);
    }
    return integral;
}

// Splits the range into segments of nearly constant slope angle by dynamic programming over every
// jump_-th index. Each grid point stores the lowest total cost of reaching it and the split before
// it; candidates that fall too far behind are dropped to keep the inner loop short. The output is
// ascending and, on usable sums, begins with start and finishes with end.
void DetectVGroove::pelt(const IntegralData& integral, std::vector<std::int32_t>& changePoints,
                         const std::vector<double>& z) const {
    changePoints.clear();
    const Sums sums(integral);
    if (!sums.Usable()) {
        return;
    }
    const int start = integral.start;
    const int end = integral.end;
    const int jump = std::max(jump_, 1);
    // Maps a grid index to its table slot: start 10 and jump 5 put index 20 in slot 2.
    const auto slot = [start, jump](int t) { return static_cast<std::size_t>((t - start) / jump); };
    const std::size_t slots = slot(end) + 1;
    std::vector<double> best(slots, kNaN);
    std::vector<int> previous(slots, start);
    // Offsets the penalty added below, so the first segment is free and only real splits are
    // charged.
    best[0] = -penalty_;
    std::vector<int> candidates{start};
    std::vector<int> kept;
    std::vector<double> values;
    kept.reserve(slots);
    values.reserve(slots);
    candidates.reserve(slots);
    int lastGrid = start;
    for (int t = start + jump; t <= end; t += jump) {
        values.clear();
        double minimum = std::numeric_limits<double>::infinity();
        int winner = -1;
        for (int r : candidates) {
            // The split point r is counted in both segments, the one that ends there and the one
            // that begins there. Refine uses the same convention, so the costs stay comparable.
            const double value = best[slot(r)] + sums.Cost(r, t);
            values.push_back(value);
            if (value < minimum) {  // the earlier candidate wins a tie
                minimum = value;
                winner = r;
            }
        }
        if (winner < 0) {
            changePoints = {start, end};  // every cost undefined: no interior change point
            return;
        }
        best[slot(t)] = minimum + penalty_;
        previous[slot(t)] = winner;
        kept.clear();
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            // A candidate stays only while it is less than penalty_ - 0.1 above the minimum; with
            // a penalty of 0.5 that is 0.4. At a penalty of 0.1 or below even the winner is
            // dropped, and only the new grid point can carry on.
            if (values[i] < minimum + penalty_ - 0.1) {
                kept.push_back(candidates[i]);
            }
        }
        // The grid point becomes a candidate if it or one of the jump - 1 points before it is
        // valid: for t = 9 and jump 3 the indexes 9, 8 and 7 are tried. The point stored is t
        // itself, because only grid points have a slot.
        for (int back = 0; back < jump && t - back >= 0; ++back) {
            const std::size_t index = static_cast<std::size_t>(t - back);
            if (index < z.size() && ValidForCandidate(z[index])) {
                kept.push_back(t);
                break;
            }
        }
        candidates.swap(kept);
        lastGrid = t;
        if (candidates.empty()) {
            changePoints = {start, end};
            return;
        }
    }
    // The end is added by hand because the grid may stop short of it. With start 0, end 10 and
    // jump 3 the trace begins at 9; if its best split is 6 and the one before is the start, the
    // result is 0, 6, 10.
    changePoints.push_back(end);
    for (int at = lastGrid, steps = 0; at != start && steps < static_cast<int>(slots); ++steps) {
        const int before = previous[slot(at)];
        if (before == start || before >= at) {
            break;
        }
        changePoints.push_back(before);
        at = before;
    }
    changePoints.push_back(start);
    std::reverse(changePoints.begin(), changePoints.end());
    // Start and end coincide for a range of one point; the duplicate is dropped.
    changePoints.erase(std::unique(changePoints.begin(), changePoints.end()), changePoints.end());
    Refine(integral, changePoints, z);
}

// Moves each interior change point off the coarse grid to the index where the costs of its two
// neighbouring segments add up to the least. The first and last points stay fixed.
void DetectVGroove::Refine(const IntegralData& integral, std::vector<std::int32_t>& changePoints,
                           const std::vector<double>& z) const {
    if (changePoints.size() < 3) {
        return;
    }
    const Sums sums(integral);
    const int jump = std::max(jump_, 1);
    for (std::size_t i = 0; i + 2 < changePoints.size(); ++i) {
        // For the second and later points this is the already refined neighbour, so the passes
        // must run from left to right.
        const int before = changePoints[i];
        const int current = changePoints[i + 1];
        const int after = changePoints[i + 2];
        int chosen = current;
        double lowest = 0.0;
        bool any = false;
        // Searches up to jump - 1 indexes to either side, for example 7 to 11 around 9 with jump
        // 3, but never past a neighbour. The list thus stays ascending, though equal entries can
        // occur; with jump 1 only the point itself is tried.
        for (int k = std::max(current - jump + 1, before); k < current + jump && k <= after; ++k) {
            if (static_cast<std::size_t>(k) >= z.size() ||
                !ValidForRefinement(z[static_cast<std::size_t>(k)])) {
                continue;
            }
            const double cost = sums.Cost(before, k) + sums.Cost(k, after);
            if (!any || cost <= lowest) {  // the right-most of equals wins
                chosen = k;
                lowest = cost;
                any = true;
            }
        }
        changePoints[i + 1] = chosen;
    }
}

// Fits a line by least perpendicular distance, not least height error, so steep flanks are not
// flattened. The range is half-open: last is excluded and both bounds are clamped to the data.
// True is returned even without a usable point, so callers must rely on the NaN slope being
// rejected later.
bool DetectVGroove::fitline2(const std::vector<double>& x, const std::vector<double>& z, double& slope,
                             double& intercept, int first, int last) {
    const int end = std::min<long long>(last, static_cast<long long>(std::min(x.size(), z.size())));
    double sx = 0.0, sz = 0.0, sxx = 0.0, szz = 0.0, sxz = 0.0;
    int n = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        const double xi = x[static_cast<std::size_t>(i)];
        const double zi = z[static_cast<std::size_t>(i)];
        if (IsMissing(xi) || IsMissing(zi) || !std::isfinite(xi) || !std::isfinite(zi)) {
            continue;
        }
        ++n;
        sx += xi, sz += zi, sxx += xi * xi, szz += zi * zi, sxz += xi * zi;
    }
    if (n == 0) {
        slope = intercept = kNaN;
        return true;
    }
    const double mx = sx / n;
    const double mz = sz / n;
    const double varX = sxx / n - mx * mx;
    const double varZ = szz / n - mz * mz;
    const double cov = sxz / n - mx * mz;
    const double root = std::sqrt((varX - varZ) * (varX - varZ) + 4.0 * cov * cov);
    // The divisor is varX plus the excess of the larger eigenvalue over the x and z variances
    // combined, in closed form. Points (0, 0), (1, 1), (2, 2) have both variances and the
    // covariance 2/3, root 4/3 and slope 1. A single point or a vertical run gives 0 / 0, hence
    // NaN.
    slope = cov / ((varX - varZ + root) / 2.0);
    intercept = mz - slope * mx;
    return true;
}

bool DetectVGroove::Accept(const VGrooveResult& candidate, bool bottomBelowCorners) const {
    // Parallel flanks or level corners give non-finite numbers: rejected, never compared.
    if (!AllFinite(candidate)) {
        return false;
    }
    // A maximum width of 0 means no upper limit; the other limits are strict, so a groove exactly
    // at the minimum width or depth is refused.
    const bool widthFits =
        (max_width_ == 0.0 || candidate.width < max_width_) && candidate.width > min_width_;
    const bool below = !bottomBelowCorners ||
                       (candidate.bottom_z < candidate.left_z && candidate.bottom_z < candidate.right_z);
    return widthFits && candidate.depth > min_depth_ && below;
}

void DetectVGroove::Keep(const VGrooveResult& candidate, std::vector<VGrooveResult>& kept,
                         VGrooveResult& result, bool& stored) const {
    // Type 0 keeps only the deepest groove, straight in the result, and the depth the result came
    // in with is the bar for the first one. On a tie the earlier groove stays. Other types collect
    // candidates in walking order and leave stored unchanged.
    if (select_type_ == 0) {
        if (candidate.depth > result.depth) {
            result = candidate;
            stored = true;
        }
    } else {
        kept.push_back(candidate);
    }
}

// Runs a small state machine over the interior change points: left corner, first bottom, optional
// second bottom, right corner. A plain V with mean angles 0, -45, 45, 0 degrees gives turns down,
// up, down; a flat bottom gives down, up, up, down. Lines are fitted to the filled heights, while
// corners are measured on the original ones, so a corner inside a gap is rejected by Accept.
bool DetectVGroove::WalkChangePoints(const IntegralData& integral, const scan::ProfileData& profile,
                                     const std::vector<double>& filled,
                                     const std::vector<std::int32_t>& changePoints,
                                     std::vector<VGrooveResult>& kept, VGrooveResult& result) const {
    const Sums sums(integral);
    const auto& xs = profile.profile_data_x32;
    const auto& zs = profile.profile_data_z32;
    const auto x = [&xs](int i) { return xs[static_cast<std::size_t>(i)]; };
    const auto z = [&zs](int i) { return zs[static_cast<std::size_t>(i)]; };
    const auto measureAt = [&](int left, int right, double xP, double zP) {
        return Measure(x(left), z(left), x(right), z(right), xP, zP);
    };
    bool stored = false;
    bool leftFound = false, firstBottom = false, secondBottom = false;
    int left = 0, bottom1 = 0, bottom2 = 0;
    const int count = static_cast<int>(changePoints.size());
    for (int j = 1; j <= count - 2;) {
        const int p = changePoints[static_cast<std::size_t>(j - 1)];
        const int q = changePoints[static_cast<std::size_t>(j)];
        const int r = changePoints[static_cast<std::size_t>(j + 1)];
        const double delta = sums.Mean(q, r) - sums.Mean(p, q);
        if (!leftFound) {
            if (delta < 0.0) {
                left = q, leftFound = true;
            }
        } else if (!firstBottom) {
            // Another downward turn, or none at all, before a bottom moves the left corner on, so
            // it ends up at the last change point before the rise.
            if (delta <= 0.0) {
                left = q;
            } else if (delta > 0.0) {
                bottom1 = q, firstBottom = true;
            }
        } else if (delta < 0.0) {
            double k1 = 0.0, c1 = 0.0, k2 = 0.0, c2 = 0.0, xI = 0.0, zI = 0.0;
            VGrooveResult candidate;
            if (!secondBottom) {
                fitline2(xs, filled, k1, c1, left, bottom1);
                fitline2(xs, filled, k2, c2, bottom1, q);
                Intersection(k1, c1, k2, c2, xI, zI);
                candidate = measureAt(left, q, xI, zI);
            } else {
                // With a flat bottom the flanks end at different points, and the stretch between
                // bottom1 and bottom2 is left out of both fits.
                fitline2(xs, filled, k1, c1, left, bottom1);
                fitline2(xs, filled, k2, c2, bottom2, q);
                const VGrooveResult atFirst = measureAt(left, q, x(bottom1), z(bottom1));
                const VGrooveResult atSecond = measureAt(left, q, x(bottom2), z(bottom2));
                const VGrooveResult& deeper = atSecond.depth > atFirst.depth ? atSecond : atFirst;
                Intersection(k1, c1, k2, c2, xI, zI);
                const VGrooveResult atIntersection = measureAt(left, q, xI, zI);
                const double t = (z(q) - z(left)) / (x(q) - x(left));
                const double u = z(left) - t * x(left);
                // The line through the corners, taken at the intersection's x, must not lie below
                // the intersection.
                const bool notAbove = t * xI + u >= zI;
                // With the first bottom point at depth 3 and the intersection at 4 the share is
                // 0.75 and the intersection is taken; at depth 2 the floor is truly flat and the
                // deeper measured point is used. Non-finite intersections make a comparison false
                // and also fall back to that point.
                candidate = notAbove && atFirst.depth / atIntersection.depth >= kIntersectionDepthShare
                                ? atIntersection
                                : deeper;
            }
            if (Accept(candidate, true)) {
                Keep(candidate, kept, result, stored);
            }
            // Leaves j where it is: on the next pass the same downward turn is taken as a left
            // corner, which then advances j, so the loop cannot stall.
            leftFound = firstBottom = secondBottom = false;
            continue;  // the right corner may be the next groove's left corner
        } else if (delta > 0.0) {
            if (!secondBottom) {
                bottom2 = q, secondBottom = true;
            } else {
                // A third upward turn does not fit a groove with one floor, so the search starts
                // afresh behind it.
                leftFound = firstBottom = secondBottom = false;
            }
        }
        ++j;
    }
    return stored;
}

// Fallback for a profile without interior change points, such as one with a groove too small to
// pay the penalty. It looks for the same down, up, down pattern in the angle change across each
// single point, and takes the bottom as measured, without fitting flanks.
bool DetectVGroove::WalkPoints(const IntegralData& integral, const scan::ProfileData& profile,
                               std::vector<VGrooveResult>& kept, VGrooveResult& result) const {
    const Sums sums(integral);
    const auto& xs = profile.profile_data_x32;
    const auto& zs = profile.profile_data_z32;
    const auto x = [&xs](int i) { return xs[static_cast<std::size_t>(i)]; };
    const auto z = [&zs](int i) { return zs[static_cast<std::size_t>(i)]; };
    bool stored = false;
    bool leftFound = false, bottomFound = false;
    int left = 0, bottom = 0;
    const double threshold = corner_threshold_;
    // The bounds keep j - 1 and j + 1 inside the integral range.
    for (int j = integral.start + 1; j < integral.end - 1;) {
        if (SkippedInWalk(z(j))) {
            ++j;
            continue;
        }
        // Difference of the angles on either side of j, in radians like the threshold it is
        // compared with.
        const double change = sums.Angle(j + 1) - sums.Angle(j - 1);
        if (!leftFound) {
            if (change < -threshold) {
                left = j, leftFound = true;
            }
        } else if (!bottomFound) {
            if (change < -threshold) {
                left = j;
            } else if (change > threshold) {
                bottom = j, bottomFound = true;
            }
        } else if (change < -threshold) {
            const VGrooveResult candidate = Measure(x(left), z(left), x(j), z(j), x(bottom), z(bottom));
            if (Accept(candidate, false)) {
                Keep(candidate, kept, result, stored);
            }
            leftFound = bottomFound = false;
            // As in WalkChangePoints, j stays so that this right corner can open the next groove.
            continue;
        } else if (change > threshold) {
            leftFound = bottomFound = false;
        }
        ++j;
    }
    return stored;
}

// Checks the inputs, picks the walk and applies the selection. The result is written only when
// true is returned; on failure it keeps what the caller put in.
bool DetectVGroove::FindVGroove(const IntegralData& integral, VGrooveResult& result,
                                const scan::ProfileData& profile, const std::vector<double>& filled,
                                const std::vector<std::int32_t>& changePoints) const {
    const Sums sums(integral);
    const std::size_t count = std::min(PointCount(profile), filled.size());
    if (!sums.Usable() || static_cast<std::size_t>(integral.end) >= count) {
        return false;
    }
    for (std::size_t i = 0; i < changePoints.size(); ++i) {
        const int point = changePoints[i];
        // Equal neighbours are allowed, since refinement can produce them, but a descending or
        // out-of-range list would break the prefix-sum look-ups.
        if (point < integral.start || point > integral.end || (i > 0 && point < changePoints[i - 1])) {
            return false;
        }
    }
    std::vector<VGrooveResult> kept;
    bool stored = false;
    // Two entries are just the range ends, so there is no interior change point to walk.
    if (changePoints.size() == 2) {
        stored = WalkPoints(integral, profile, kept, result);
    } else if (changePoints.size() >= 3) {
        stored = WalkChangePoints(integral, profile, filled, changePoints, kept, result);
    }
    if (select_type_ == 0) {
        return stored;
    }
    if (select_type_ != 1 && select_type_ != 2) {
        return false;
    }
    if (select_index_ < 0 || static_cast<std::size_t>(select_index_) >= kept.size()) {
        return false;
    }
    const std::size_t index = static_cast<std::size_t>(select_index_);
    // Type 1 counts from the start of the profile, type 2 from its end: with three grooves kept,
    // index 0 picks the first or the third.
    result = select_type_ == 1 ? kept[index] : kept[kept.size() - 1 - index];
    return true;
}

}  // namespace Quorvane::tools
