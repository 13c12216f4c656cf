#pragma once

#include <cstdint>

namespace Quorvane::outpro {

// The encoder resolution of the motion calibration in use; 0 before the
// settings are up.
double ResolutionInUse();

// The position a protocol reports: encoder x 4 (wrapping like the 64-bit
// product) / resolution, truncated; 0 for a resolution of 0, not finite or a
// NaN result, saturated beyond 64 bits.
std::int64_t ReportedPosition(std::int64_t encoder, double resolution);

}  // namespace Quorvane::outpro
