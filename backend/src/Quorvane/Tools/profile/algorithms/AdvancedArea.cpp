/*
 * Splits a height profile into parts of neighbouring points and integrates the widest part against
 * the straight line between its two ends. Compute must run first: it walks the samples once,
 * growing one open part and storing it when a gap or height jump ends it. Computearea then takes
 * that list with the same profile, since parts refer to samples by index. Region and part settings
 * are kept in the object and steer Compute alone, while Computearea records the part it used in
 * base_part.
 */
#include "Quorvane/Tools/profile/algorithms/AdvancedArea.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

// trunc(length / pitch) + 1 index steps, kept inside the int range.
long long IndexSteps(double length, double pitch) {
    // The limits count index differences, not points: length 0.5 at pitch 0.1 gives trunc(5) + 1 =
    // 6. A negative length gives a zero or negative limit once it spans at least one pitch, so
    // even a single point passes as a part.
    const double steps = std::trunc(length / pitch) + 1.0;
    if (!std::isfinite(steps)) {
        return steps > 0.0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    }
    return static_cast<long long>(std::clamp(steps, double(std::numeric_limits<int>::min()),
                                             double(std::numeric_limits<int>::max())));
}

bool IsAreaPoint(double z) {
    return IsMeasured(z) && z <= 999999999.0;
}

}  // namespace

void AdvancedArea::SetRegion(const std::pair<bool, std::tuple<double, double, double, double>>& region) {
    region_enabled = region.first;
    const auto& [x, z, width, height] = region.second;
    x_min = x;
    x_max = x + width;
    z_min = z;
    z_max = z + height;
}

void AdvancedArea::SetQuorvaPartParam(const QuorvaPartParam& part_param) {
    param = part_param;
}

void AdvancedArea::GetRectIndex(double x_sample_begin, double resolution, double count, double x_min_, double x_max_,
                                int& first, int& last) {
    // Converting a negative, NaN or oversized double to an integer is undefined, so the count is
    // brought into range before the cast.
    const double points = std::isfinite(count) ? std::clamp(count, 0.0, double(std::numeric_limits<int>::max())) : 0.0;
    const IndexWindow window =
        ProfileIndexWindow(x_sample_begin, resolution, static_cast<std::size_t>(points), x_min_, x_max_);
    first = window.first;
    last = window.last;
}

bool AdvancedArea::Compute(const scan::ProfileData& profile, std::vector<PartResult>& parts) const {
    parts.clear();
    if (!IsUniformGrid(profile)) {
        return false;
    }
    const std::size_t count = PointCount(profile);
    IndexWindow window{0, static_cast<int>(count) - 1};
    if (region_enabled) {
        window = ProfileIndexWindow(profile.x_begin, profile.resolution, count, x_min, x_max);
        if (window.Misses(count)) {
            return false;
        }
    }
    const double pitch = profile.resolution;
    const long long gapLimit = IndexSteps(param.gap_width, pitch);
    const long long widthLimit = IndexSteps(param.part_min_width, pitch);
    bool open = false;
    PartResult part;
    // Stores the open part if its index span is wide enough, otherwise drops it. For the mean type
    // x and z hold running sums until here, and point_count is their divisor, so the division must
    // come before the reset to 0.
    const auto close = [&]() {
        if (static_cast<long long>(part.end_index) - part.start_index >= widthLimit) {
            if (param.feature_type == 2) {
                part.x /= part.point_count;
                part.z /= part.point_count;
            }
            part.point_count = 0;
            parts.push_back(part);
        }
    };
    const auto start = [&](int index, double x, double z) {
        part = PartResult{index, index, x, z, z, 1};
        open = true;
    };
    for (int i = window.first; i <= window.last && i >= 0; ++i) {
        const double x = profile.profile_data_x32[static_cast<std::size_t>(i)];
        const double z = profile.profile_data_z32[static_cast<std::size_t>(i)];
        // Skipped points do not end a part. They only widen the index distance that the next
        // accepted point has to bridge.
        if (!IsAreaPoint(z) || (region_enabled && (z < z_min || z > z_max))) {
            continue;
        }
        if (!open) {
            start(i, x, z);
            continue;
        }
        // The jump is measured from the last accepted point, so a long gentle slope stays one
        // part. With a gap limit of 6, five missing samples between two good ones are bridged and
        // six are not.
        const bool joins = (param.gap_height == 0.0 || std::fabs(z - part.last_z) <= param.gap_height) &&
                           static_cast<long long>(i) - part.end_index <= gapLimit;
        if (!joins) {
            close();
            start(i, x, z);
            continue;
        }
        part.last_z = z;
        part.end_index = i;
        // The strict comparisons keep the leftmost point when several share the extreme height.
        if ((param.feature_type == 0 && z > part.z) || (param.feature_type == 1 && z < part.z)) {
            part.x = x;
            part.z = z;
        } else if (param.feature_type == 2) {
            part.x += x;
            part.z += z;
            ++part.point_count;
        }
    }
    // The last part has no following point to end it, so it is closed here. An empty list still
    // returns true.
    if (open) {
        close();
    }
    return true;
}

bool AdvancedArea::Computearea(const scan::ProfileData& profile, const std::vector<PartResult>& parts,
                               double& area_above, double& area_below, std::vector<Segment>& above_segments,
                               std::vector<Segment>& below_segments) {
    if (parts.empty() || !IsUniformGrid(profile)) {
        return false;
    }
    const PartResult* widest = &parts.front();
    for (const PartResult& part : parts) {
        // Strictly greater, so the leftmost of equally wide parts wins.
        if (part.end_index - part.start_index > widest->end_index - widest->start_index) {
            widest = &part;
        }
    }
    const std::size_t count = PointCount(profile);
    if (widest->start_index < 0 || widest->end_index < widest->start_index ||
        static_cast<std::size_t>(widest->end_index) >= count) {
        return false;
    }
    const auto& xs = profile.profile_data_x32;
    const auto& zs = profile.profile_data_z32;
    const auto first = static_cast<std::size_t>(widest->start_index);
    const auto last = static_cast<std::size_t>(widest->end_index);
    const double xs0 = xs[first];
    const double zs0 = zs[first];
    const double xe = xs[last];
    const double ze = zs[last];
    // A one-point part has equal end positions and would divide by zero in the chord. Measured
    // ends also guarantee that the searches for a neighbour below stop inside the part.
    if (!(xs0 != xe) || !IsAreaPoint(zs0) || !IsAreaPoint(ze)) {
        return false;  // no chord
    }
    base_part = *widest;
    const auto chord = [&](double x) { return (xs0 * ze - zs0 * xe) / (xs0 - xe) + (zs0 - ze) / (xs0 - xe) * x; };
    const double pitch = profile.resolution;
    area_above = 0.0;
    area_below = 0.0;
    std::size_t leftValid = first;
    // Each sample stands for one pitch of width. The first one lies on the chord and adds nothing,
    // so a part gives end_index - start_index segments.
    for (std::size_t j = first + 1; j <= last; ++j) {
        double z = zs[j];
        if (!IsAreaPoint(z)) {
            std::size_t rightValid = j + 1;
            while (rightValid < last && !IsAreaPoint(zs[rightValid])) {
                ++rightValid;
            }
            // Missing heights are interpolated by index: 2 at index 4 and 5 at index 7 give 3 at
            // index 5.
            z = zs[leftValid] + (zs[rightValid] - zs[leftValid]) / static_cast<double>(rightValid - leftValid) *
                                    static_cast<double>(j - leftValid);
        } else {
            leftValid = j;
        }
        const double x = xs[j];
        const double onChord = chord(x);
        if (z > onChord) {
            area_above += (z - onChord) * pitch;
            above_segments.push_back({{x, onChord}, {x, z}});
        } else {
            area_below += (onChord - z) * pitch;
            below_segments.push_back({{x, z}, {x, onChord}});
        }
    }
    return true;
}

}  // namespace Quorvane::tools
