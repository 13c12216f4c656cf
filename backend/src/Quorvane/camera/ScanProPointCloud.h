#pragma once

// The point-cloud generation owns these types; until it lands, this holds
// the fields that frame memory, recording and merging touch.

#include <cstdint>
#include <vector>

namespace Quorvane::scan {

// One scattered point; Z = 1e9 marks an invalid point.
struct ScanPoint {
    double x_ = 1e9;
    double y_ = 1e9;
    double z_ = 1e9;
    std::uint8_t mark_ = 0;
};

// The point cloud of one data source as built from the profile stream,
// before gridding: width points per row, row after row, unless is_grid_ is
// clear, when the points are a scattered list.
class ScanProPointCloud {
public:
    double y_pitch_ = 0.0;
    double x_pitch_ = 0.0;
    double z_pitch_ = 0.0;
    double x_min_ = 0.0;
    double x_max_ = 0.0;
    double y_min_ = 0.0;
    double y_max_ = 0.0;
    double z_min_ = 0.0;
    double z_max_ = 0.0;
    double z_offset_ = 0.0;     // Z of height index 0 on the wire
    std::int32_t x_count_ = 0;  // width
    std::int32_t y_count_ = 0;  // rows
    bool is_grid_ = true;
    std::vector<ScanPoint> points64_;
    std::vector<std::uint8_t> intensity_;  // one per point when has_intensity_
    bool has_intensity_ = false;
};

}  // namespace Quorvane::scan
