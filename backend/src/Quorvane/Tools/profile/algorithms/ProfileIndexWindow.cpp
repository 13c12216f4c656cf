/*
 * Ties X positions to point indices on a uniform grid, so that tools can select points by
 * arithmetic instead of searching the X list. The pitch check guards both the grid test and the
 * window calculation, which divides by the pitch.
 */
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quorvane::tools {

bool IsUsableGridPitch(double resolution) {
    return std::isfinite(resolution) && resolution > kSmallestGridPitch;
}

bool IsUniformGrid(const scan::ProfileData& profile) {
    return profile.uniform_sampling && IsUsableGridPitch(profile.resolution) && std::isfinite(profile.x_begin);
}

std::size_t PointCount(const scan::ProfileData& profile) {
    return std::min(profile.profile_data_x32.size(), profile.profile_data_z32.size());
}

void ResetToEmptyGrid(scan::ProfileData& target, double begin, double pitch, std::size_t count) {
    // The X list is kept aside and written over in place: cleared, it would
    // be filled with zeros before it gets the grid.
    std::vector<double> xs;
    xs.swap(target.profile_data_x32);
    target.Clear();
    target.uniform_sampling = true;
    target.resolution = pitch;
    target.x_begin = begin;
    // The end lies one pitch past the last point: begin -1.5, pitch 0.25 and count 5 give x_end
    // -0.25, while the last X is -0.5.
    target.x_end = begin + static_cast<double>(count) * pitch;
    xs.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        xs[i] = begin + static_cast<double>(i) * pitch;
    }
    target.profile_data_x32.swap(xs);
    target.profile_data_z32.assign(count, scan::InvalidValue);
    target.y_values.assign(count, 0.0);
}

IndexWindow ProfileIndexWindow(double begin, double resolution, std::size_t count, double xMin, double xMax) {
    IndexWindow window;
    if (count == 0 || !IsUsableGridPitch(resolution) || !std::isfinite(begin) || !std::isfinite(xMin) ||
        !std::isfinite(xMax)) {
        return window;
    }
    // Clamped in double before the conversion, so far-away windows never
    // overflow the integer.
    const double lastIndex = static_cast<double>(count - 1);
    // On that same grid, the window [-1.25, -0.75] gives ceil(0.998) = 1 and floor(3.002) = 3, so
    // both edge points are kept.
    const double first = std::ceil((xMin - kWindowEdgeTolerance - begin) / resolution);
    const double last = std::floor((xMax + kWindowEdgeTolerance - begin) / resolution);
    // The limits reach one step outside the indices on purpose: a window right of the grid gives
    // first == count, one left of it gives last == -1, and Misses recognises both.
    window.first = static_cast<int>(std::clamp(first, 0.0, lastIndex + 1.0));
    window.last = static_cast<int>(std::clamp(last, -1.0, lastIndex));
    return window;
}

}  // namespace Quorvane::tools
