/*
 * Measures how far profile points lie from a straight line, either fitted first or given by the
 * caller. GetLineMeasurement obtains the line from fit_line and passes it to GetResult, which
 * walks the points of the measuring region once, collecting signed distances, and then derives
 * spread, extremes and percentile. The regions of the fit and the measuring region set by
 * SetRegion are independent of each other. Results are gathered in a local record and copied out
 * at the end, so a failure leaves the caller's record as it was.
 */
#include "Quorvane/Tools/profile/algorithms/StraightLine.h"

#include "Quorvane/Tools/profile/algorithms/RegionPointWalk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Quorvane::tools {

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
}

void StraightLine::SetRegion(const std::pair<bool, FitLine::Region>& region) {
    region_enabled = region.first;
    if (!region.first) {
        return;
    }
    const auto [x, z, width, height] = region.second;
    x_min = x;
    x_max = x + width;
    z_min = z;
    z_max = z + height;
}

bool StraightLine::GetLineMeasurement(const FitLine::ProfileList& profiles,
                                      StraightLineResult& result) const {
    FitLine::LineParam line;
    if (!fit_line->GetFitLineResult2(profiles, line)) {
        return false;
    }
    return GetResult(profiles, line, result);
}

bool StraightLine::GetResult(const FitLine::ProfileList& profiles, const FitLine::LineParam& line,
                             StraightLineResult& result) const {
    const double k = line.k;
    const double b = line.b;
    // A line that is not finite would make the distances NaN; the comparisons below would then
    // fail and leave the 1e9 start values as extremes.
    if (profiles.empty() || !std::isfinite(k) || !std::isfinite(b)) {
        return false;
    }
    std::vector<const scan::ProfileData*> list;
    list.reserve(profiles.size());
    for (const auto& profile : profiles) {
        list.push_back(profile.get());
    }
    // Turns the vertical offset from the line into the perpendicular distance: for k = 1, b = 0
    // the point (2, 0) gives -2 / sqrt(2), about -1.414.
    const double norm = std::sqrt(1.0 + k * k);
    // Kept by the thread between frames: a profile's worth of distances is
    // too large a block to allocate and free for every frame.
    thread_local std::vector<double> magnitudes;
    // Drops the previous call's distances but keeps the storage for reuse.
    magnitudes.clear();
    double squares = 0.0;
    StraightLineResult measured;
    measured.min_error = 1e9;
    measured.max_error = -1e9;
    const bool walked = WalkRegionPoints(list, region_enabled, {FitBox{x_min, x_max, z_min, z_max}}, false,
                                         [&](std::size_t, int, double x, double z, int box) {
                                             if (box < 0) {
                                                 return;
                                             }
                                             const double d = (z - b - k * x) / norm;
                                             magnitudes.push_back(std::fabs(d));
                                             squares += d * d;
                                             if (d > measured.max_error) {
                                                 measured.max_error = d;
                                                 measured.max_error_x = x;
                                                 measured.max_error_z = z;
                                             }
                                             // A separate test, not an else: the first point has
                                             // to set both extremes.
                                             if (d < measured.min_error) {
                                                 measured.min_error = d;
                                                 measured.min_error_x = x;
                                                 measured.min_error_z = z;
                                             }
                                         });
    const std::size_t n = magnitudes.size();
    if (!walked || n == 0) {
        return false;
    }
    // Spread about the line, not about the mean distance: d = 1, -1, 0 gives sqrt(2 / 2) = 1. A
    // single point would divide by zero.
    measured.std_dev = n == 1 ? 0.0 : std::sqrt(squares / static_cast<double>(n - 1));
    measured.offset = b;
    measured.slope = k;
    measured.angle = std::atan(k) * kDegreesPerRadian;
    // Percent within 0 .. 100 keeps the rank within 0 .. n.
    const double percent = std::isfinite(percentile) ? std::clamp(percentile, 0.0, 100.0) : 100.0;
    // Halves round away from zero: 62.5 percent of 4 points is 2.5, so rank 3, the third smallest
    // distance.
    const double rank = std::round(percent * 0.01 * static_cast<double>(n));
    const auto u = static_cast<std::size_t>(std::clamp(rank, 0.0, static_cast<double>(n)));
    // Rank 0 has no element, and u - 1 would wrap around.
    if (u == 0) {
        measured.percentile_error = 0.0;
    } else {
        std::nth_element(magnitudes.begin(), magnitudes.begin() + static_cast<std::ptrdiff_t>(u - 1),
                         magnitudes.end());
        measured.percentile_error = magnitudes[u - 1];
    }
    result = measured;
    return true;
}

}  // namespace Quorvane::tools
