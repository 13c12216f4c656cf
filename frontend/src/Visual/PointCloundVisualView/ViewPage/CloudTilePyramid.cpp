#include "Visual/PointCloundVisualView/ViewPage/CloudTilePyramid.h"

#include <algorithm>

namespace Quorvane::visual {

namespace {

constexpr int kLevels = 6;  // squares up to 64 cells, the largest tile

std::uint32_t Halved(std::uint32_t cells) {
    return (cells + 1) / 2;
}

}  // namespace

// The first highest and first lowest cell in row-major order: a later cell
// wins only with a height strictly beyond, or an equal one at a cell before.
struct CloudTilePyramid::Fold {
    Extreme high;
    Extreme low;

    void Add(const Extreme& h, const Extreme& l) {
        if (h.cell < 0) {
            return;
        }
        if (high.cell < 0 || h.height > high.height || (h.height == high.height && h.cell < high.cell)) {
            high = h;
        }
        if (low.cell < 0 || l.height < low.height || (l.height == low.height && l.cell < low.cell)) {
            low = l;
        }
    }
};

std::shared_ptr<const CloudTilePyramid> CloudTilePyramid::Build(const CloudGrid& grid, const Cloud& cloud) {
    if (!grid.Usable()) {
        return nullptr;
    }
    auto pyramid = std::make_shared<CloudTilePyramid>();
    pyramid->count_ = std::min(cloud.points.size(), grid.count);
    const std::size_t count = pyramid->count_;
    for (const CloudGridBlock& b : grid.blocks) {
        Block& block = pyramid->blocks_.emplace_back();
        block.columns = b.columns;
        block.rows = b.rows;
        // One level from the one below: its own cells first, then squares.
        std::uint32_t belowColumns = b.columns;
        std::uint32_t belowRows = b.rows;
        for (int l = 0; l < kLevels; ++l) {
            Level& level = block.levels.emplace_back();
            level.columns = Halved(belowColumns);
            level.rows = Halved(belowRows);
            level.high.resize(std::size_t(level.columns) * level.rows);
            level.low.resize(level.high.size());
            const Level* below = l > 0 ? &block.levels[static_cast<std::size_t>(l - 1)] : nullptr;
            for (std::uint32_t r = 0; r < level.rows; ++r) {
                for (std::uint32_t c = 0; c < level.columns; ++c) {
                    Fold fold;
                    for (std::uint32_t rr = 2 * r; rr < std::min(belowRows, 2 * r + 2); ++rr) {
                        for (std::uint32_t cc = 2 * c; cc < std::min(belowColumns, 2 * c + 2); ++cc) {
                            const std::size_t at = std::size_t(rr) * belowColumns + cc;
                            if (below != nullptr) {
                                fold.Add(below->high[at], below->low[at]);
                                continue;
                            }
                            const std::int32_t i = b.points[at];
                            if (i >= 0 && static_cast<std::size_t>(i) < count) {
                                const Extreme e{cloud.points[static_cast<std::size_t>(i)].y,
                                                static_cast<std::int32_t>(at)};
                                fold.Add(e, e);
                            }
                        }
                    }
                    const std::size_t at = std::size_t(r) * level.columns + c;
                    level.high[at] = fold.high;
                    level.low[at] = fold.low;
                }
            }
            belowColumns = level.columns;
            belowRows = level.rows;
        }
    }
    return pyramid;
}

bool CloudTilePyramid::Fits(const CloudGrid& grid, const Cloud& cloud) const {
    if (grid.blocks.size() != blocks_.size() || std::min(cloud.points.size(), grid.count) != count_) {
        return false;
    }
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (grid.blocks[i].columns != blocks_[i].columns || grid.blocks[i].rows != blocks_[i].rows) {
            return false;
        }
    }
    return true;
}

void CloudTilePyramid::HighLow(const CloudGrid& grid, const Cloud& cloud, std::size_t blockIndex,
                               std::uint32_t r0, std::uint32_t r1, std::uint32_t c0, std::uint32_t c1,
                               std::int32_t& high, std::int32_t& low) const {
    const Block& block = blocks_[blockIndex];
    r1 = std::min(r1, block.rows);
    c1 = std::min(c1, block.columns);
    Fold fold;
    // The largest squares whose edges fall on the range's edges (or the
    // block's end): a tile side of 4 reads one square, of 6 nine.
    const auto onEdge = [](std::uint32_t at, std::uint32_t end, std::uint32_t side) {
        return at % side == 0 || at == end;
    };
    int level = 0;
    while (level < kLevels) {
        const std::uint32_t side = 2u << level;
        if (r0 % side != 0 || c0 % side != 0 || !onEdge(r1, block.rows, side) ||
            !onEdge(c1, block.columns, side)) {
            break;
        }
        ++level;
    }
    if (level == 0) {
        const CloudGridBlock& cells = grid.blocks[blockIndex];
        for (std::uint32_t r = r0; r < r1; ++r) {
            for (std::uint32_t c = c0; c < c1; ++c) {
                const std::size_t at = std::size_t(r) * block.columns + c;
                const std::int32_t i = cells.points[at];
                if (i >= 0 && static_cast<std::size_t>(i) < count_) {
                    const Extreme e{cloud.points[static_cast<std::size_t>(i)].y,
                                    static_cast<std::int32_t>(at)};
                    fold.Add(e, e);
                }
            }
        }
    } else {
        const Level& l = block.levels[static_cast<std::size_t>(level - 1)];
        const std::uint32_t side = 1u << level;
        for (std::uint32_t r = r0 / side; r * side < r1; ++r) {
            for (std::uint32_t c = c0 / side; c * side < c1; ++c) {
                const std::size_t at = std::size_t(r) * l.columns + c;
                fold.Add(l.high[at], l.low[at]);
            }
        }
    }
    high = fold.high.cell;
    low = fold.low.cell;
}

}  // namespace Quorvane::visual
