#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Quorvane::scan {

// A filter window given as a length, as a count of points: round(window /
// spacing), halves away from zero; 0 when the spacing gives no count.
inline std::int32_t WindowCount(double window, double spacing) {
    const double count = std::round(window / spacing);
    if (!(spacing > 0.0) || !std::isfinite(count) || count < 0.0 ||
        count > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(count);
}

}  // namespace Quorvane::scan
