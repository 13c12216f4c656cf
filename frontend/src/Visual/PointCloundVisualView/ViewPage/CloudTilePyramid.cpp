/*
 * Builds, for each block of a grid cloud, a stack of ever coarser squares that remember their
 * highest and lowest cell, and answers range queries from them. The private Build does the work
 * for both public overloads: it reads the cells once for the squares of two, then folds each level
 * from the one below. HighLow picks the coarsest level whose squares line up with the requested
 * range, or scans the cells when none does. It indexes the stored blocks with the caller's grid,
 * so the grid and cloud passed must be ones that Fits accepts.
 */
#include "Visual/PointCloundVisualView/ViewPage/CloudTilePyramid.h"

#include <algorithm>

namespace Quorvane::visual {

namespace {

constexpr int kLevels = 6;  // squares up to 64 cells, the largest tile

// Rounds up so that an odd last row or column still gets a square of its own: 5 cells make 3
// squares, the third one cell wide.
std::uint32_t Halved(std::uint32_t cells) {
    return (cells + 1) / 2;
}

}  // namespace

// The first highest and first lowest cell in row-major order: a later cell
// wins only with a height strictly beyond, or an equal one at a cell before.
struct CloudTilePyramid::Fold {
    Extreme high;
    Extreme low;

    // Squares are not visited in the row-major order of their cells, so equal heights need the
    // cell comparison. In a block 4 columns wide, the first square can report cell 5 and the next
    // cell 2 at the same height; 2 must win. Testing h alone for emptiness is enough because a
    // square's high and low are set together.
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
    return Build(grid, cloud, nullptr);
}

std::shared_ptr<const CloudTilePyramid> CloudTilePyramid::Build(
    const CloudGrid& grid, const Cloud& cloud, const std::vector<const float*>& cellHeights) {
    // One pointer per block is required, otherwise the result is null. A null pointer for a single
    // block makes that block read its heights from the cloud.
    return cellHeights.size() == grid.blocks.size() ? Build(grid, cloud, &cellHeights) : nullptr;
}

std::shared_ptr<const CloudTilePyramid> CloudTilePyramid::Build(
    const CloudGrid& grid, const Cloud& cloud, const std::vector<const float*>* cellHeights) {
    if (!grid.Usable()) {
        return nullptr;
    }
    auto pyramid = std::make_shared<CloudTilePyramid>();
    // Cells whose point index is at or beyond this count are treated as having no value, here and
    // in HighLow.
    pyramid->count_ = std::min(cloud.points.size(), grid.count);
    const std::size_t count = pyramid->count_;
    for (std::size_t blockIndex = 0; blockIndex < grid.blocks.size(); ++blockIndex) {
        const CloudGridBlock& b = grid.blocks[blockIndex];
        const float* heights = cellHeights != nullptr ? (*cellHeights)[blockIndex] : nullptr;
        Block& block = pyramid->blocks_.emplace_back();
        block.columns = b.columns;
        block.rows = b.rows;
        block.levels.reserve(kLevels);
        // The squares of two cells a side, from the cells: each cell's
        // extreme, in row-major order (a later cell wins only with a height
        // strictly beyond).
        {
            Level& level = block.levels.emplace_back();
            level.columns = Halved(b.columns);
            level.rows = Halved(b.rows);
            level.high.resize(std::size_t(level.columns) * level.rows);
            level.low.resize(level.high.size());
            const std::int32_t* cells = b.points.data();
            const auto add = [&](Fold& fold, std::size_t at) {
                const std::int32_t i = cells[at];
                if (i < 0 || static_cast<std::size_t>(i) >= count) {
                    return;
                }
                // Given heights are indexed by cell, the cloud's points by the point index stored
                // in the cell.
                const float y =
                    heights != nullptr ? heights[at] : cloud.points[static_cast<std::size_t>(i)].y;
                const auto cell = static_cast<std::int32_t>(at);
                // The first cell with a value becomes both extremes, so high and low are either
                // both set or both empty.
                if (fold.high.cell < 0) {
                    fold.high = fold.low = Extreme{y, cell};
                    return;
                }
                if (y > fold.high.height) {
                    fold.high = Extreme{y, cell};
                }
                if (y < fold.low.height) {
                    fold.low = Extreme{y, cell};
                }
            };
            for (std::uint32_t r = 0; r < level.rows; ++r) {
                // Index of the square's first cell. With 5 columns and 3 rows, square r = 1, c = 2
                // starts at 10 + 4 = 14 and has neither a right nor a bottom neighbour, so only
                // cell 14 is read.
                const std::size_t top = std::size_t(2 * r) * b.columns;
                const bool bottom = 2 * r + 1 < b.rows;
                for (std::uint32_t c = 0; c < level.columns; ++c) {
                    Fold fold;
                    const std::size_t left = top + 2 * c;
                    const bool right = 2 * c + 1 < b.columns;
                    // The four cells are added in rising index order; the strict comparisons in
                    // the lambda rely on this to keep the first of equal heights.
                    add(fold, left);
                    if (right) {
                        add(fold, left + 1);
                    }
                    if (bottom) {
                        add(fold, left + b.columns);
                        if (right) {
                            add(fold, left + b.columns + 1);
                        }
                    }
                    const std::size_t at = std::size_t(r) * level.columns + c;
                    level.high[at] = fold.high;
                    level.low[at] = fold.low;
                }
            }
        }
        // Each level above from the one below.
        for (int l = 1; l < kLevels; ++l) {
            const Level& below = block.levels[static_cast<std::size_t>(l - 1)];
            const std::uint32_t belowColumns = below.columns;
            const std::uint32_t belowRows = below.rows;
            Level level;
            level.columns = Halved(belowColumns);
            level.rows = Halved(belowRows);
            level.high.resize(std::size_t(level.columns) * level.rows);
            level.low.resize(level.high.size());
            for (std::uint32_t r = 0; r < level.rows; ++r) {
                for (std::uint32_t c = 0; c < level.columns; ++c) {
                    Fold fold;
                    // The limits clip the last square where the level below has an odd number of
                    // rows or columns. A level of one square repeats itself, so even small blocks
                    // get all kLevels levels, which HighLow counts on.
                    for (std::uint32_t rr = 2 * r; rr < std::min(belowRows, 2 * r + 2); ++rr) {
                        for (std::uint32_t cc = 2 * c; cc < std::min(belowColumns, 2 * c + 2); ++cc) {
                            const std::size_t at = std::size_t(rr) * belowColumns + cc;
                            fold.Add(below.high[at], below.low[at]);
                        }
                    }
                    const std::size_t at = std::size_t(r) * level.columns + c;
                    level.high[at] = fold.high;
                    level.low[at] = fold.low;
                }
            }
            block.levels.push_back(std::move(level));
        }
    }
    return pyramid;
}

bool CloudTilePyramid::Fits(const CloudGrid& grid, const Cloud& cloud) const {
    // The match is by block count, usable point count and block shape; heights are not compared.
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
    // Clamping lets a tile that overhangs the block end exactly on its edge, which onEdge accepts
    // for every side.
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
        // Rows 8 to 12 and columns 4 to 8 pass sides 2 and 4 but fail 8 at column 4, leaving level
        // 2: one square of side 4.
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
                    // Heights come from the cloud here, so heights handed to Build must equal the
                    // points' y for both paths to agree.
                    const Extreme e{cloud.points[static_cast<std::size_t>(i)].y,
                                    static_cast<std::int32_t>(at)};
                    fold.Add(e, e);
                }
            }
        }
    } else {
        const Level& l = block.levels[static_cast<std::size_t>(level - 1)];
        const std::uint32_t side = 1u << level;
        // A last square cut by the block's end is still included: with 10 rows and side 4, r runs
        // 0, 1, 2.
        for (std::uint32_t r = r0 / side; r * side < r1; ++r) {
            for (std::uint32_t c = c0 / side; c * side < c1; ++c) {
                const std::size_t at = std::size_t(r) * l.columns + c;
                fold.Add(l.high[at], l.low[at]);
            }
        }
    }
    // Both stay -1 if the range is empty or holds no valued cell.
    high = fold.high.cell;
    low = fold.low.cell;
}

}  // namespace Quorvane::visual
