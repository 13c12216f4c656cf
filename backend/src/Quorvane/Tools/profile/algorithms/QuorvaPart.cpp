/*
 * Splits the Z values of a uniform profile into parts in one pass over the indices and reports one
 * feature point for each part that is long enough. A part grows until a wide gap or a height jump
 * closes it, and the point that revealed the break starts the next one. The result is false when
 * the profile is no uniform grid or the region misses it; true may still come with an empty list.
 */
#include "Quorvane/Tools/profile/algorithms/QuorvaPart.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

// Whole grid steps in a width, truncated; absurd widths are clamped so the
// step arithmetic cannot overflow.
long long Steps(double width, double pitch) {
    const double steps = std::trunc(width / pitch);
    // An infinite or NaN width counts as zero steps, not as the clamp limit.
    return std::isfinite(steps) ? static_cast<long long>(std::clamp(steps, -1e12, 1e12)) : 0;
}

}  // namespace

bool QuorvaPart::Compute(const scan::ProfileData& profile, std::vector<PartResult>& parts) const {
    parts.clear();
    if (!IsUniformGrid(profile)) {
        return false;
    }
    const std::size_t count = PointCount(profile);
    const long long gapSteps = Steps(param.gap_width, profile.resolution);
    const long long minSteps = Steps(param.part_min_width, profile.resolution);
    int first = 0;
    int last = static_cast<int>(count) - 1;
    if (region_enabled) {
        const IndexWindow window = ProfileIndexWindow(profile.x_begin, profile.resolution, count, region[0], region[2]);
        if (window.Misses(count)) {
            return false;
        }
        first = window.first;
        last = window.last;
    }
    const auto& xs = profile.profile_data_x32;
    const auto& zs = profile.profile_data_z32;
    bool open = false;
    PartResult part;
    double sumX = 0.0;
    double sumZ = 0.0;
    auto start = [&](int j) {
        part = PartResult{j, j, xs[j], zs[j], zs[j], 0.0};
        sumX = xs[j];
        sumZ = zs[j];
        part.point_count = 1.0;
        open = true;
    };
    auto close = [&] {
        // With part_min_width 1.0 and pitch 0.25, minSteps is 4, so the end index must be at least
        // 5 past the start.
        if (static_cast<long long>(part.end_index) - part.start_index >= minSteps + 1) {
            if (param.feature_type == 2) {
                part.x = sumX / part.point_count;
                part.z = sumZ / part.point_count;
            }
            // The count serves only as the divisor of the mean; stored parts carry 0.
            part.point_count = 0.0;
            parts.push_back(part);
        }
    };
    for (int j = first; j <= last; ++j) {
        const double z = zs[j];
        // The negated comparison also skips NaN. Skipped points leave the open part untouched, so
        // they widen the gap to its next point.
        if (!(z <= 999999999.0) ||
            (region_enabled && (z < region[1] || z > region[3]))) {
            continue;
        }
        if (!open) {
            start(j);
            continue;
        }
        // Compared with the last accepted point, not the feature point, so a gentle slope stays
        // one part however far it climbs. A gap_height of 0 turns the test off.
        const bool jump = param.gap_height != 0.0 && std::fabs(z - part.last_z) > param.gap_height;
        if (jump || static_cast<long long>(j) - part.end_index > gapSteps + 1) {
            close();
            start(j);
            continue;
        }
        part.last_z = z;
        part.end_index = j;
        switch (param.feature_type) {
            case 0:
                if (z > part.z) {
                    part.x = xs[j];
                    part.z = z;
                }
                break;
            case 1:
                if (z < part.z) {
                    part.x = xs[j];
                    part.z = z;
                }
                break;
            case 2:
                sumX += xs[j];
                sumZ += z;
                part.point_count += 1.0;
                break;
            default:
                break;
        }
    }
    if (open) {
        close();
    }
    return true;
}

}  // namespace Quorvane::tools
