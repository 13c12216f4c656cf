#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Quorvane::scan {

// round(value x scale), held at limit above it; there is no lower bound.
// The FPGA takes these as signed fixed-point numbers. A value that is not a
// number becomes 0 and one below the 32-bit range its minimum.
inline std::int32_t FixedPoint(double value, double scale, std::int32_t limit) {
    const double scaled = std::round(value * scale);
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled > limit) {
        return limit;
    }
    if (scaled < static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(scaled);
}

// A 16-bit code, or SInvalidValue16 when the value is not finite or lies
// beyond the code range.
inline std::int16_t CodeOf(double value) {
    if (!(std::fabs(value) <= 30000.0)) {
        return 32000;
    }
    return static_cast<std::int16_t>(value);
}

}  // namespace Quorvane::scan
