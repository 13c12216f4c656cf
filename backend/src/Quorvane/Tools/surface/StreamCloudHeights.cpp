#include "Quorvane/Tools/surface/StreamCloudHeights.h"

#include "Quorvane/core/ParallelBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Quorvane::tools {

namespace {

constexpr std::int16_t kEmpty16 = 32000;
constexpr double kLargestHeight = 999999999.0;
constexpr double kLargestCode = 30000.0;

}  // namespace

void StreamCloudHeights::Rebuild16Bit(scan::ScanPointCloudMesh& cloud) {
    if (!cloud.is_16bit_type_ || cloud.heights_.empty() || cloud.z_pitch_ == 0.0) {
        return;
    }
    cloud.heights16_.assign(cloud.heights_.size(), kEmpty16);
    // Each cell on its own: blocks of cells side by side.
    constexpr std::size_t kCellsPerBlock = 1 << 16;
    ForEachBlock(BlockCount(cloud.heights_.size(), kCellsPerBlock), [&cloud](std::size_t block) {
        const std::size_t end = std::min(cloud.heights_.size(), (block + 1) * kCellsPerBlock);
        for (std::size_t i = block * kCellsPerBlock; i < end; ++i) {
            const double h = cloud.heights_[i];
            if (!(h <= kLargestHeight)) {
                continue;
            }
            const double code = (h - cloud.z_offset_) / cloud.z_pitch_;
            if (code >= -kLargestCode && code <= kLargestCode) {
                cloud.heights16_[i] = static_cast<std::int16_t>(std::trunc(code));
            }
        }
    });
}

}  // namespace Quorvane::tools
