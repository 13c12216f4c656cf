#pragma once

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Area of a raised or sunken feature: the profile is split into parts, and
// the widest part's profile is integrated against its chord, above and below.
class AdvancedArea {
public:
    struct QuorvaPartParam {
        double gap_width = 0.0;
        double gap_height = 0.0;  // 0: no Z jump test
        double part_min_width = 0.0;
        std::int32_t feature_type = 0;  // 0 highest, 1 lowest, 2 mean point
    };

    struct PartResult {
        std::int32_t start_index = 0;
        std::int32_t end_index = 0;
        double x = 0.0;
        double z = 0.0;
        double last_z = 0.0;
        std::int32_t point_count = 0;
    };

    // ((x0, z0), (x1, z1))
    using Segment = std::pair<std::pair<double, double>, std::pair<double, double>>;

    void SetRegion(const std::pair<bool, std::tuple<double, double, double, double>>& region);
    void SetQuorvaPartParam(const QuorvaPartParam& part_param);
    static void GetRectIndex(double x_sample_begin, double resolution, double count, double x_min, double x_max,
                             int& first, int& last);

    bool Compute(const scan::ProfileData& profile, std::vector<PartResult>& parts) const;
    // False without parts or when the widest part has no chord.
    bool Computearea(const scan::ProfileData& profile, const std::vector<PartResult>& parts, double& area_above,
                     double& area_below, std::vector<Segment>& above_segments, std::vector<Segment>& below_segments);

    QuorvaPartParam param;
    bool region_enabled = false;
    double z_max = 0.0;
    double z_min = 0.0;
    double x_max = 0.0;
    double x_min = 0.0;
    PartResult base_part;
};

}  // namespace Quorvane::tools
