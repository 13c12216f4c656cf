/*
 * Fits a circle to the measured points of a profile, ranks those points by their distance from it
 * and solves again without the worst ones. Both passes share one set of running sums: the first
 * adds the points, the second subtracts the dropped ones, so the kept points are not walked again.
 * The caller's Points are cleared before the first check and filled along the way, so an early
 * failure leaves them empty or partly filled.
 */
#include "Quorvane/Tools/profile/TrimmedCircleFit.h"

#include "Quorvane/Tools/profile/algorithms/AlgebraicCircleSums.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Quorvane::tools {
namespace {

// With 4 points and 15 % the share is 0.6, which is 0 toward zero and 1 when rounded. The result
// is capped at count - 1; count is at least 1 there, because a count of 0 gives a share of 0 and
// returns early.
std::size_t TrimCount(std::size_t count, double trimPercent, TrimmedCircleFit::TrimRounding rounding) {
    const double share = static_cast<double>(count) * (trimPercent * 0.01);
    if (!(share > 0.0)) {
        return 0;  // negative or not a number: nothing dropped
    }
    const double rounded =
        rounding == TrimmedCircleFit::TrimRounding::TowardZero ? std::trunc(share) : std::round(share);
    return static_cast<std::size_t>(std::min(rounded, static_cast<double>(count - 1)));
}

}  // namespace

bool TrimmedCircleFit::Fit(const scan::ProfileData& profile, const Region& region, double trimPercent,
                           TrimRounding rounding, CircleValues& circle, Points& points) {
    auto& xs = points.xs;
    auto& zs = points.zs;
    xs.clear();
    zs.clear();
    points.residuals.clear();
    points.dropped = 0;
    if (!IsUniformGrid(profile)) {
        return false;
    }
    const std::size_t count = PointCount(profile);
    std::size_t first = 0;
    // An empty profile also ends up with last = 0, so the loop below tests count as well before it
    // reads index 0.
    std::size_t last = count == 0 ? 0 : count - 1;
    const auto& [x, z, width, height] = region.second;
    if (region.first) {
        const IndexWindow window =
            ProfileIndexWindow(profile.x_begin, profile.resolution, count, x, x + width);
        if (window.Misses(count)) {
            return false;
        }
        first = static_cast<std::size_t>(window.first);
        last = static_cast<std::size_t>(window.last);
    }
    for (std::size_t i = first; count != 0 && i <= last; ++i) {
        const double pointZ = profile.profile_data_z32[i];
        if (!IsMeasured(pointZ) || !std::isfinite(profile.profile_data_x32[i])) {
            continue;
        }
        if (region.first && !(pointZ >= z && pointZ <= z + height)) {
            continue;
        }
        xs.push_back(profile.profile_data_x32[i]);
        zs.push_back(pointZ);
    }
    const std::size_t collected = xs.size();
    if (collected <= 3) {
        return false;
    }
    // Sums about the first point: the same circle, better conditioned far from the origin.
    const double referenceX = xs.front();
    const double referenceZ = zs.front();
    AlgebraicCircleSums sums;
    for (std::size_t k = 0; k < collected; ++k) {
        sums.Add(xs[k] - referenceX, zs[k] - referenceZ);
    }
    auto& [centreX, centreZ, radius] = circle;
    if (!sums.Solve(referenceX, referenceZ, centreX, centreZ, radius)) {
        return false;
    }
    auto& residuals = points.residuals;
    residuals.resize(collected);
    for (std::size_t k = 0; k < collected; ++k) {
        residuals[k] = {std::fabs(radius - std::hypot(centreX - xs[k], centreZ - zs[k])), k};
    }
    // Equal residuals are ordered by position, so the choice of dropped points is repeatable.
    std::sort(residuals.begin(), residuals.end());
    points.dropped = TrimCount(collected, trimPercent, rounding);
    for (std::size_t k = collected - points.dropped; k < collected; ++k) {
        // A point must leave the sums with the same reference offset it was added with, or the
        // remainder would describe no real set of points.
        sums.Remove(xs[residuals[k].second] - referenceX, zs[residuals[k].second] - referenceZ);
    }
    return sums.Solve(referenceX, referenceZ, centreX, centreZ, radius);
}

}  // namespace Quorvane::tools
