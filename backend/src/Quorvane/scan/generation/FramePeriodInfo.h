#pragma once

#include <cstdint>

namespace Quorvane {

// Scan progress of the point-cloud generation as the desktop program polls
// it: frame time (always 0), parts of this scan period, rows skipped between
// frames, maximum and current length (mm), maximum and current row.
struct FramePeriodInfo {
    std::uint64_t frame_time = 0;
    std::int32_t sample_count = 0;
    std::int32_t droped_profile = 0;
    double max_len = 0.0;
    double cur_len = 0.0;
    std::int32_t max_row = 0;
    std::int32_t cur_row = 0;
};

}  // namespace Quorvane
