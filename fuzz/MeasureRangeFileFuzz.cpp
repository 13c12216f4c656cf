// The desktop program's "config/MeasureRange.json", as the 3-D view reads it.

#include "Visual/PointCloundVisualView/ViewPage/MeasureRangeTable.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto table =
        Quorvane::visual::ParseMeasureRange(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [key, range] : table) {
        // Every entry the depth scaling may divide by is a finite, ordered pair.
        if (!std::isfinite(range.first) || !std::isfinite(range.second) || !(range.first < range.second)) {
            __builtin_trap();
        }
    }
    return 0;
}
