#pragma once

// Synthetic panel edges for the corner, gap and flush tests and benchmarks.

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools::testing {

// Height of a level panel at `level` whose edge starts at x0 and falls off a
// quarter circle of radius r towards +X (or towards -X when `towardsMinus`);
// beyond the quarter circle there is no measurement.
inline double PanelEdgeZ(double x, double x0, double r, double level, bool towardsMinus) {
    const double u = towardsMinus ? x0 - x : x - x0;
    if (u <= 0.0) {
        return level;
    }
    if (u > r + 1e-9) {
        return scan::InvalidValue;
    }
    return level - r + std::sqrt(std::max(0.0, r * r - u * u));
}

// Two panels with a slot between them on one grid: the left one at Z 0 with
// its edge starting at leftEdge, the right one at rightLevel with its edge
// starting at rightEdge (both with radius r).
inline scan::ProfileData PanelPair(double begin, double pitch, std::size_t count, double leftEdge, double rightEdge,
                                   double r, double rightLevel, double noise = 0.0, unsigned seed = 1) {
    Jitter jitter(seed);
    return UniformProfile(begin, pitch, count, [&](double x) {
        const double z = x < (leftEdge + rightEdge) / 2.0 ? PanelEdgeZ(x, leftEdge, r, 0.0, false)
                                                         : PanelEdgeZ(x, rightEdge, r, rightLevel, true);
        return z == scan::InvalidValue ? z : z + jitter.Next(noise);
    });
}

}  // namespace Quorvane::tools::testing
