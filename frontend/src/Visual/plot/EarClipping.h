#pragma once

// Triangulation of one simple polygon ring (either winding) by ear clipping,
// for filling polygon primitives.

#include <array>
#include <cstdint>
#include <vector>

namespace Quorvane::visual::plot {

// Index triples into ring; empty for fewer than three points or points
// that are not finite. A ring that is not simple still ends (each round
// clips one ear or, when none is found, the first remaining corner).
std::vector<std::uint32_t> EarClip(const std::vector<std::array<float, 2>>& ring);

}  // namespace Quorvane::visual::plot
