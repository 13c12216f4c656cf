#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Splits one profile into parts: runs of valid points without a height jump
// or an X gap above the limits, at least a minimum width wide, each with one
// feature point (highest, lowest or mean).
class QuorvaPart {
public:
    struct QuorvaPartParam {
        double gap_width = 0.0;       // mm
        double gap_height = 0.0;      // mm, 0: no height test
        double part_min_width = 0.0;  // mm
        std::int32_t feature_type = 0;  // 0 Max Z, 1 Min Z, 2 Mean
    };

    struct PartResult {
        std::int32_t start_index = 0;
        std::int32_t end_index = 0;
        double x = 0.0;
        double z = 0.0;
        double last_z = 0.0;
        double point_count = 0.0;
    };

    // Empties parts and fills them in increasing index order; false (no
    // parts) for a profile off a grid or a region beside it.
    bool Compute(const scan::ProfileData& profile, std::vector<PartResult>& parts) const;

    QuorvaPartParam param;
    bool region_enabled = false;
    std::array<double, 4> region{};  // x_min, z_min, x_max, z_max
};

}  // namespace Quorvane::tools
