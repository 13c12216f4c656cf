#pragma once

#include "Quorvane/records/LightPoint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Below this pitch a profile is not treated as a grid: a zero or garbage
// resolution would otherwise turn into a division by (nearly) nothing.
inline constexpr double kSmallestGridPitch = 0.0005;

// Window edges within this distance of a grid position still include that
// position's point (stored window edges carry rounding of the unit change).
inline constexpr double kWindowEdgeTolerance = 0.0005;

// Point indices [first, last] of an X window on a uniform grid. first is at
// least 0 and last at most count - 1; first >= count or last < 0 (or
// first > last) means the window misses the profile.
struct IndexWindow {
    int first = 0;
    int last = -1;
    bool Misses(std::size_t count) const {
        return last < 0 || first > last || static_cast<std::size_t>(first) >= count;
    }
};

// True when the pitch is a usable grid spacing (finite, above kSmallestGridPitch).
bool IsUsableGridPitch(double resolution);

// True when the profile lies on a uniform grid that index arithmetic may use.
bool IsUniformGrid(const scan::ProfileData& profile);

// A Z that takes part in fits: finite and not the missing-point mark.
// Inline: every point loop of the tools asks it.
inline bool IsMeasured(double z) {
    return std::isfinite(z) && z != scan::InvalidValue;
}

// Bounds held within the finite doubles: a coordinate passes them exactly
// when it is finite and within [low, high] (bounds that are not numbers pass
// none), so one pair of comparisons tests both.
struct FiniteBounds {
    double low;
    double high;
    static FiniteBounds Of(double low, double high) {
        constexpr double kLargest = std::numeric_limits<double>::max();
        return {std::max(low, -kLargest), std::min(high, kLargest)};
    }
    static FiniteBounds Any() {
        return Of(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    }
};

// The lanes of a vector of points (x and z lanes side by side) that are
// measured and within both bounds: all bits set there, none elsewhere.
// Wide vectors pass only inline within one build, so their calling
// convention does not matter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class V>
[[gnu::always_inline]] inline auto CountingLanes(const V& px, const V& pz, const FiniteBounds& x,
                                                 const FiniteBounds& z) {
    V invalid{}, xLow{}, xHigh{}, zLow{}, zHigh{};
    for (std::size_t lane = 0; lane < sizeof(V) / sizeof(double); ++lane) {
        invalid[lane] = scan::InvalidValue;
        xLow[lane] = x.low;
        xHigh[lane] = x.high;
        zLow[lane] = z.low;
        zHigh[lane] = z.high;
    }
    return (pz != invalid) & (pz >= zLow) & (pz <= zHigh) & (px >= xLow) & (px <= xHigh);
}
#pragma GCC diagnostic pop

// Number of points of a profile (the shorter of its X and Z lists).
std::size_t PointCount(const scan::ProfileData& profile);

// Makes `target` an empty uniform grid of `count` points from `begin` at
// `pitch`: grid X, every Z missing, Y 0, nothing else kept.
void ResetToEmptyGrid(scan::ProfileData& target, double begin, double pitch, std::size_t count);

// The index window of [xMin, xMax] on the grid begin + i * resolution with
// count points, from the exact pitch. A pitch that is not usable or a
// window that is not finite gives a window that misses.
IndexWindow ProfileIndexWindow(double begin, double resolution, std::size_t count, double xMin, double xMax);

}  // namespace Quorvane::tools
