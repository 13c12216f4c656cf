#pragma once

// The highest and lowest cell of every square of 2, 4, ... 64 cells a side
// of a grid cloud's blocks (squares aligned to multiples of their side).
// The frame job builds it once a frame, off the GUI thread; the display
// decimation then reads a tile of an even side from the largest squares
// that fit its edges (one square for a side of 4, 16 or 64, nine for 6)
// instead of from each of its cells; a tile of an odd side is read from its
// cells. A tile's points are the ones a scan of its cells row by row
// would find: the first highest and the first lowest cell.

#include "Visual/PointCloundVisualView/VTKBackend/CloudGrid.h"

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane::visual {

class CloudTilePyramid {
public:
    using Cloud = pcl::PointCloud<pcl::PointXYZRGB>;

    // Null for a grid that is not usable.
    static std::shared_ptr<const CloudTilePyramid> Build(const CloudGrid& grid, const Cloud& cloud);
    // The same, with each block's cell heights (scene Y of the cell's point,
    // row-major; anything for a cell without value) given by the caller, so
    // the points themselves are not read again.
    static std::shared_ptr<const CloudTilePyramid> Build(const CloudGrid& grid, const Cloud& cloud,
                                                         const std::vector<const float*>& cellHeights);

    // Built for this grid and cloud (same blocks, same points).
    bool Fits(const CloudGrid& grid, const Cloud& cloud) const;
    // The cells (row-major in the block) of the highest and the lowest point
    // among rows [r0, r1) and columns [c0, c1) of `block`; -1 without value.
    void HighLow(const CloudGrid& grid, const Cloud& cloud, std::size_t block, std::uint32_t r0,
                 std::uint32_t r1, std::uint32_t c0, std::uint32_t c1, std::int32_t& high,
                 std::int32_t& low) const;

private:
    struct Extreme {
        float height = 0;
        std::int32_t cell = -1;
    };
    struct Level {
        std::uint32_t columns = 0;
        std::uint32_t rows = 0;
        std::vector<Extreme> high;
        std::vector<Extreme> low;
    };
    struct Block {
        std::uint32_t columns = 0;
        std::uint32_t rows = 0;
        // levels[l] holds the squares of 2^(l + 1) cells a side.
        std::vector<Level> levels;
    };
    struct Fold;

    static std::shared_ptr<const CloudTilePyramid> Build(const CloudGrid& grid, const Cloud& cloud,
                                                         const std::vector<const float*>* cellHeights);

    std::vector<Block> blocks_;
    std::size_t count_ = 0;
};

}  // namespace Quorvane::visual
