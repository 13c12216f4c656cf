#include "Quorvane/Tools/profile/TrimmedCircleFit.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Quorvane::tools {
namespace {

// Sums of the point terms, each scaled by the same small factor so that
// large coordinates keep the third powers in range; the circle is the same.
struct CircleMoments {
    static constexpr double kScale = 0.0005;
    double sx = 0.0, sz = 0.0, sxx = 0.0, szz = 0.0, sxz = 0.0, sxxx = 0.0, szzz = 0.0, sxzz = 0.0,
           sxxz = 0.0;

    void Add(double x, double z, double sign) {
        const double w = sign * kScale;
        sx += w * x;
        sz += w * z;
        sxx += w * x * x;
        szz += w * z * z;
        sxz += w * x * z;
        sxxx += w * x * x * x;
        szzz += w * z * z * z;
        sxzz += w * x * z * z;
        sxxz += w * x * x * z;
    }

    // False for points nearly on a line or all in one place.
    bool Solve(std::size_t count, TrimmedCircleFit::CircleValues& circle) const {
        const double n = kScale * static_cast<double>(count);
        const double c = n * sxx - sx * sx;
        const double d = n * sxz - sx * sz;
        const double e = n * szz - sz * sz;
        const double s = std::sqrt((c - e) * (c - e) + 4.0 * d * d);
        const double ratio = (c + e - s) / (c + e + s);
        if (!(ratio >= 0.001)) {
            return false;
        }
        const double g = n * (sxxx + sxzz) - (sxx + szz) * sx;
        const double h = n * (szzz + sxxz) - (sxx + szz) * sz;
        const double a = (d * h - g * e) / (c * e - d * d);
        const double b = (c * h - d * g) / (d * d - c * e);
        const double k = sx * a + sz * b + sxx + szz;
        const double radius = 0.5 * std::sqrt(a * a + b * b + 8000.0 * k / static_cast<double>(count));
        if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(radius)) {
            return false;
        }
        circle = {-a / 2.0, -b / 2.0, radius};
        return true;
    }
};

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
                           TrimRounding rounding, CircleValues& circle, std::vector<double>& xs,
                           std::vector<double>& zs) {
    xs.clear();
    zs.clear();
    if (!IsUniformGrid(profile)) {
        return false;
    }
    const std::size_t count = PointCount(profile);
    std::size_t first = 0;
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
    CircleMoments moments;
    for (std::size_t k = 0; k < collected; ++k) {
        moments.Add(xs[k], zs[k], 1.0);
    }
    if (!moments.Solve(collected, circle)) {
        return false;
    }
    const auto [centreX, centreZ, radius] = circle;
    std::vector<std::pair<double, std::size_t>> residuals(collected);
    for (std::size_t k = 0; k < collected; ++k) {
        residuals[k] = {std::fabs(radius - std::hypot(centreX - xs[k], centreZ - zs[k])), k};
    }
    std::sort(residuals.begin(), residuals.end());
    const std::size_t dropped = TrimCount(collected, trimPercent, rounding);
    for (std::size_t k = collected - dropped; k < collected; ++k) {
        moments.Add(xs[residuals[k].second], zs[residuals[k].second], -1.0);
    }
    const std::size_t kept = collected - dropped;
    if (kept <= 3) {
        return false;
    }
    return moments.Solve(kept, circle);
}

}  // namespace Quorvane::tools
