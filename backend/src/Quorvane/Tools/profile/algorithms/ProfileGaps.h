#pragma once

// The gap handling that the edge and strip searches share: which prepared
// points are missing, whole-number counts from lengths, and the walk over
// the runs of missing points between measured ones.

#include "Quorvane/records/LightPoint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Quorvane::tools {

// Prepared arrays carry a missing point as the profile's mark only, so a
// NaN from outside is turned into the mark once, when the array is made.
inline double PreparedZ(double z) {
    return std::isfinite(z) ? z : scan::InvalidValue;
}

inline bool IsMissing(double z) {
    return z == scan::InvalidValue;
}

// A count from a real value, clamped to [floor, ceiling]; NaN gives floor.
inline int ClampedCount(double value, int floor, int ceiling) {
    if (!(value >= static_cast<double>(floor))) {
        return floor;
    }
    return value >= static_cast<double>(ceiling) ? ceiling : static_cast<int>(value);
}

// Calls visit(a, b) for every interior run of missing points: z[a] and z[b]
// measured, everything between missing. Runs before the first or after the
// last measured point are no gaps.
template <class Visit>
void ForEachInteriorGap(const std::vector<double>& z, Visit&& visit) {
    int previous = -1;
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (IsMissing(z[i])) {
            continue;
        }
        const int current = static_cast<int>(i);
        if (previous >= 0 && current - previous > 1) {
            visit(previous, current);
        }
        previous = current;
    }
}

// Straight-line fill by index between two measured points.
inline void InterpolateGap(std::vector<double>& z, int a, int b) {
    const double step = (z[static_cast<std::size_t>(b)] - z[static_cast<std::size_t>(a)]) / (b - a);
    for (int k = 1; k < b - a; ++k) {
        z[static_cast<std::size_t>(a + k)] = z[static_cast<std::size_t>(a)] + k * step;
    }
}

inline void FillGap(std::vector<double>& z, int a, int b, double value) {
    std::fill(z.begin() + a + 1, z.begin() + b, value);
}

}  // namespace Quorvane::tools
