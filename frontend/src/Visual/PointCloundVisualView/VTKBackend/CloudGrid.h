#pragma once

// Where the points of a shown cloud lie when the cloud came as height grids:
// for each grid, the scene position of its cells (scene X along the
// columns, scene Z along the rows) and the point each cell became (-1 for a
// cell without value). Lets the hover pick and the display decimation visit
// only the cells near a ray or inside a block instead of every point.
// Plain standard types: the data set, the picker and the tests include it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane::visual {

struct CloudGridBlock {
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    // Scene X of column c is x0 + c * dx, scene Z of row r is z0 + r * dz.
    double x0 = 0;
    double dx = 0;
    double z0 = 0;
    double dz = 0;
    // Row-major, columns x rows: index of the cell's point, -1 without value.
    std::vector<std::int32_t> points;
};

struct CloudGrid {
    std::vector<CloudGridBlock> blocks;
    // The points the cells name: x, y, z floats at the start of each record
    // of `stride` bytes; `owner` keeps them alive.
    std::shared_ptr<const void> owner;
    const unsigned char* first = nullptr;
    std::size_t stride = 0;
    std::size_t count = 0;

    const float* Point(std::int32_t index) const {
        return reinterpret_cast<const float*>(first + static_cast<std::size_t>(index) * stride);
    }
    // Usable for picking and decimation: blocks with a spacing, and points.
    bool Usable() const;
};

inline bool CloudGrid::Usable() const {
    if (blocks.empty() || first == nullptr) {
        return false;
    }
    for (const CloudGridBlock& b : blocks) {
        if (b.dx == 0.0 || b.dz == 0.0 || b.points.size() != std::size_t(b.columns) * b.rows) {
            return false;
        }
    }
    return true;
}

}  // namespace Quorvane::visual
