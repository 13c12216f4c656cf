/*
 * Fits a line to each sensor's profile of a flat bar and derives the rotation and shifts that
 * level it. compute calls fitline16 for each sensor and turns slope and intercept into the output
 * tuple. Both fitline forms share one fit and differ in whether the values are first decoded from
 * the codes.
 */
#include "Quorvane/recon/CalPlaneParam.h"

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::scan {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

bool FitOrthogonalLine(const ProfileData& profile, double& slope, double& intercept) {
    double n = 0, sx = 0, sz = 0, sxx = 0, szz = 0, sxz = 0;
    // The shorter list sets the limit, so no index runs past either one.
    const std::size_t count = std::min(profile.profile_data_x32.size(), profile.profile_data_z32.size());
    for (std::size_t i = 0; i < count; ++i) {
        const double x = profile.profile_data_x32[i], z = profile.profile_data_z32[i];
        if (x == InvalidValue || z == InvalidValue || x < profile.x_begin || x > profile.x_end ||
            z < profile.z_bottom || z > profile.z_top) {
            continue;
        }
        ++n, sx += x, sz += z, sxx += x * x, szz += z * z, sxz += x * z;
    }
    if (n < 6) {
        return false;
    }
    const double mx = sx / n, mz = sz / n;
    const double vx = sxx / n - mx * mx, vz = szz / n - mz * mz, c = sxz / n - mx * mz;
    // The lesser eigenvalue of the covariance matrix. For points on z = x, vx, vz and c are equal,
    // lambda is 0 and the slope is 1.
    const double lambda = ((vx + vz) - std::sqrt((vx - vz) * (vx - vz) + 4 * c * c)) / 2;
    const double k = c / (vx - lambda);
    const double m = mz - k * mx;
    // Points on one x give no slope.
    if (!std::isfinite(k) || !std::isfinite(m)) {
        return false;
    }
    slope = k, intercept = m;
    return true;
}

}  // namespace

bool CalPlaneParam::fitline16(const std::shared_ptr<ProfileData>& profile, double& slope, double& intercept) {
    if (!profile) {
        return false;
    }
    // DecodeData32 runs on the copy, so the profile that the caller shares keeps its values.
    ProfileData copy = *profile;
    copy.DecodeData32();
    return FitOrthogonalLine(copy, slope, intercept);
}

bool CalPlaneParam::fitline2(const std::shared_ptr<ProfileData>& profile, double& slope, double& intercept) {
    return profile && FitOrthogonalLine(*profile, slope, intercept);
}

void CalPlaneParam::compute(const Input& input, Output& output) {
    for (const auto& [sensor, entry] : input) {
        double k = 0, m = 0;
        std::tuple<double, double, double> levelling{0.0, 0.0, 0.0};
        if (fitline16(std::get<3>(entry), k, m)) {
            const double theta = std::atan(k);
            const double angle = -theta * kDegreesPerRadian;
            // Slope 1 and intercept 2 give angle -45 and both shifts -2 * 0.707 = -1.414: the
            // rotation takes (0, 2) to (1.414, 1.414), and the shifts bring it to the origin.
            levelling = {angle, -m * std::sin(-angle * kRadiansPerDegree), -m * std::cos(-angle * kRadiansPerDegree)};
        }
        output.emplace(sensor, levelling);
    }
}

}  // namespace Quorvane::scan
