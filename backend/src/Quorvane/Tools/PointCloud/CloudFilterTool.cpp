/*
 * Cuts a region out of a scanned height grid and runs a configurable chain of filters over the
 * cut. VekFilter drives it: useofregion fills the output grid, then each step picks a filter by
 * its kind and rewrites heights_ in place, so a step sees the result of the one before and their
 * order matters. Empty cells carry the sentinel kEmpty, which the filters must test for before
 * doing arithmetic on a height. Erode, Dilate, Open, Close and MorphGradient all end in
 * Morphology, which picks between a block algorithm and a queue algorithm by the heights it finds.
 * The row and strip helpers split the work so that parallel blocks never write the same cell.
 */
#include "Quorvane/Tools/PointCloud/CloudFilterTool.h"

#include "Quorvane/Tools/PointCloud/CloudFitPlane.h"
#include "Quorvane/Tools/PointCloud/GridWindow.h"
#include "Quorvane/core/ParallelBlocks.h"
#include "Quorvane/scan/RegionInform.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <numeric>

namespace Quorvane::tools {

namespace {

// Marks a cell without a height. 1e9 is exactly representable as a float, so the equality test in
// Valid works as long as the marker is stored or copied, never computed.
constexpr float kEmpty = 1e9F;
// Empty marker of the 16-bit heights. The filters below work on heights_ alone, so a cut's 16-bit
// array stays at this value.
constexpr std::int16_t kEmpty16 = 32000;
constexpr double kDegree = 0.017453292519943295;

// NaN and infinite heights also count as valid here, since they differ from the sentinel;
// Morphology has to look for them itself.
bool Valid(float h) {
    return h != kEmpty;
}

// Gate for code that addresses heights_ by row * width_ + column. Filters that just walk heights_
// from end to end do without it.
bool Usable(const scan::ScanPointCloudMesh& grid) {
    return GridHeightsUsable(grid);
}

// The header of a cut: pitches, units, offsets and ranges of the input.
void CopyCutHeader(const scan::ScanPointCloudMesh& in, scan::ScanPointCloudMesh& out) {
    // Size, origins and ends are left to the caller, who knows the cut's cell range. The z range
    // is copied rather than worked out again, so it can be wider than the heights that end up in
    // the cut.
    out.x_pitch_ = in.x_pitch_;
    out.y_pitch_ = in.y_pitch_;
    out.z_pitch_ = in.z_pitch_;
    out.z_offset_ = in.z_offset_;
    out.y_centre_ = in.y_centre_;
    out.z_min_ = in.z_min_;
    out.z_max_ = in.z_max_;
    out.has_intensity_ = in.has_intensity_;
}

// Result of a cut that failed: no cells and zero extents. z_offset_, y_centre_ and has_intensity_
// keep whatever the grid held before.
void EmptyOutput(scan::ScanPointCloudMesh& out) {
    out.width_ = out.height_ = 0;
    out.x_pitch_ = out.y_pitch_ = out.z_pitch_ = 0.0;
    out.x_origin_ = out.x_end_ = out.y_origin_ = out.y_end_ = 0.0;
    out.z_min_ = out.z_max_ = 0.0;
    out.heights_.clear();
    out.heights16_.clear();
    out.intensity_.clear();
}

// Allocates the cut's arrays: heights `fill`, 16-bit heights empty,
// intensities 0.
void Allocate(scan::ScanPointCloudMesh& out, float fill) {
    // CellCount must already reflect the cut, so width_ and height_ have to be set before this
    // call.
    out.heights_.assign(out.CellCount(), fill);
    out.heights16_.assign(out.CellCount(), kEmpty16);
    out.intensity_.assign(out.CellCount(), 0);
}

// Neither index is checked against heights_; callers must keep both within their grids.
void CopyCell(const scan::ScanPointCloudMesh& in, std::size_t from, scan::ScanPointCloudMesh& out,
              std::size_t to) {
    out.heights_[to] = in.heights_[from];
    // An intensity array shorter than the heights leaves the cell at the 0 that Allocate wrote.
    if (in.has_intensity_ && from < in.intensity_.size()) {
        out.intensity_[to] = in.intensity_[from];
    }
}

// Kernel size in cells, held to one byte; none for a size that is negative
// or not a number.
bool KernelCells(float size, double pitch, bool cells, std::uint8_t& k) {
    // A length is divided by the pitch: size 2.0 at pitch 0.3 gives 6.67, which is cut to 6 below.
    // When `cells` is set the size is already a count and the pitch plays no part.
    double value = cells ? static_cast<double>(size) : static_cast<double>(size) / pitch;
    // Written as a negated comparison so that NaN, for instance from 0 / 0, is refused along with
    // negative values.
    if (!(value >= 0.0)) {
        return false;
    }
    // The cap comes before the cast because converting a double that does not fit the byte is
    // undefined. An infinite quotient also becomes 255.
    value = std::min(std::trunc(value), 255.0);
    k = static_cast<std::uint8_t>(value);
    return true;
}

// Extreme of the valid cells in [i - h, i + h] of one line, by a monotonic
// queue of indices; has[i] tells whether the window held any.
void SlidingExtreme(const float* in, std::size_t stride, int n, int h, bool maximum, float* out,
                    std::uint8_t* has) {
    // Holds indices in rising order whose heights run from the best at the front to the worst at
    // the back. For a maximum over 3, 1, 2 with h = 1 the output is 3, 3, 2: the 2 pushes out the
    // 1, and the 3 leaves once the window has passed it.
    std::deque<int> queue;
    const auto at = [&](int i) { return in[static_cast<std::size_t>(i) * stride]; };
    const auto push = [&](int i) {
        const float v = at(i);
        if (!Valid(v)) {
            return;
        }
        // A new height drops those behind which it will outlive and which do not beat it, equal
        // ones included. The comparisons are negated so that NaN takes part: it clears the queue
        // when it arrives and is itself cleared by the next valid height, which makes the result
        // depend on cell order.
        while (!queue.empty() && (maximum ? !(at(queue.back()) > v) : !(at(queue.back()) < v))) {
            queue.pop_back();
        }
        queue.push_back(i);
    };
    // Loads the first h cells, so that the main loop has just cell i + h to add at each step. With
    // h beyond the line's length the whole line is loaded here.
    for (int i = 0; i < std::min(h, n); ++i) {
        push(i);
    }
    for (int i = 0; i < n; ++i) {
        if (i + h < n) {
            push(i + h);
        }
        // The front may have slid out of the window on the left; indices further back are newer.
        while (!queue.empty() && queue.front() < i - h) {
            queue.pop_front();
        }
        has[i] = queue.empty() ? 0 : 1;
        out[i] = queue.empty() ? kEmpty : at(queue.front());
    }
}

// The queue road, kept for grids holding a height that is not a number,
// whose order the block road cannot keep.
void MorphologyByQueues(scan::ScanPointCloudMesh& grid, CloudFilterTool::Symmetry shape, std::uint8_t k,
                        bool maximum) {
    // The window is 2h + 1 cells, always odd: k = 4 and k = 5 both give h = 2 and five cells.
    const int h = k >> 1;
    const int w = grid.width_;
    const int rows = grid.height_;
    // Both passes read the untouched heights, since the results are written back into the same
    // grid.
    const std::vector<float> source = grid.heights_;
    std::vector<float> rowOut;
    std::vector<std::uint8_t> rowHas;
    std::vector<float> columnOut;
    std::vector<std::uint8_t> columnHas;
    if (shape == 0 || shape == 2) {
        rowOut.resize(source.size());
        rowHas.resize(source.size());
        for (int r = 0; r < rows; ++r) {
            const std::size_t base = static_cast<std::size_t>(r) * w;
            SlidingExtreme(source.data() + base, 1, w, h, maximum, rowOut.data() + base,
                           rowHas.data() + base);
        }
    }
    if (shape == 1 || shape == 2) {
        columnOut.resize(source.size());
        columnHas.resize(source.size());
        std::vector<float> line(static_cast<std::size_t>(rows));
        std::vector<std::uint8_t> lineHas(static_cast<std::size_t>(rows));
        for (int c = 0; c < w; ++c) {
            // The step from one cell of a column to the next is a whole row, hence the stride w.
            // The result arrives as a packed line and is spread back into row-major order below.
            SlidingExtreme(source.data() + c, static_cast<std::size_t>(w), rows, h, maximum, line.data(),
                           lineHas.data());
            for (int r = 0; r < rows; ++r) {
                columnOut[static_cast<std::size_t>(r) * w + c] = line[static_cast<std::size_t>(r)];
                columnHas[static_cast<std::size_t>(r) * w + c] = lineHas[static_cast<std::size_t>(r)];
            }
        }
    }
    // Shape 0 uses the row window, 1 the column window, and 2 the union of both, a cross rather
    // than a square. An empty cell with valid neighbours in reach takes their extreme, so erosion
    // and dilation both fill holes at the edges. For the cross, each arm must hold a valid cell,
    // otherwise the old height stays.
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (shape == 0) {
            if (rowHas[i] != 0) {
                grid.heights_[i] = rowOut[i];
            }
        } else if (shape == 1) {
            if (columnHas[i] != 0) {
                grid.heights_[i] = columnOut[i];
            }
        } else if (rowHas[i] != 0 && columnHas[i] != 0) {
            grid.heights_[i] =
                maximum ? std::max(rowOut[i], columnOut[i]) : std::min(rowOut[i], columnOut[i]);
        }
    }
}

// Window extremes by van Herk's blocks: a running extreme from each block's
// start and one from its end, so a cell costs three comparisons whatever the
// window. Empty cells read as the sentinel that never wins; a window of
// empty cells only keeps it.
template <bool Maximum>
struct Extreme {
    // The identity of the comparison: minus infinity for a maximum, plus infinity for a minimum. A
    // real infinite height could not be told from it, which is why Morphology sends such grids to
    // the queues.
    static constexpr float kNone =
        Maximum ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    static float Of(float a, float b) { return Maximum ? std::max(a, b) : std::min(a, b); }
    static float Read(float h) { return Valid(h) ? h : kNone; }
};

// out[i] = extreme of line[i - h .. i + h] over one line of n values at
// `stride`; `ahead` and `behind` are scratch.
template <bool Maximum>
void WindowExtremes(const float* line, std::size_t stride, int n, int h, float* out,
                    std::vector<float>& ahead, std::vector<float>& behind) {
    using E = Extreme<Maximum>;
    // Block length equals window length, so a window touches at most two blocks. Example for a
    // maximum over 4, 1, 7, 2 with h = 1: the padded line is none, 4, 1, 7, 2, none, cut into two
    // blocks of three, and the output is 4, 7, 7, 7.
    const int side = 2 * h + 1;
    const int padded = n + 2 * h;
    ahead.resize(static_cast<std::size_t>(padded));
    behind.resize(static_cast<std::size_t>(padded));
    // Maps a padded index to a cell. The h places before and after the line read as the sentinel,
    // so windows at the ends need no special case.
    const auto at = [&](int i) {
        const int cell = i - h;
        return cell < 0 || cell >= n ? E::kNone : E::Read(line[static_cast<std::size_t>(cell) * stride]);
    };
    for (int i = 0; i < padded; ++i) {
        ahead[static_cast<std::size_t>(i)] =
            i % side == 0 ? at(i) : E::Of(ahead[static_cast<std::size_t>(i - 1)], at(i));
    }
    for (int i = padded - 1; i >= 0; --i) {
        // The last block can be shorter than the others, so the end of the padded line also starts
        // a new run.
        const bool blockEnd = i == padded - 1 || (i + 1) % side == 0;
        behind[static_cast<std::size_t>(i)] =
            blockEnd ? at(i) : E::Of(behind[static_cast<std::size_t>(i + 1)], at(i));
    }
    // Padded window i .. i + 2h: behind[i] covers from i to the end of its block, ahead[i + 2h]
    // covers from the start of its block to the window's end. Together they cover the window
    // exactly. In the example above, cell 1 takes max(4, 7) = 7.
    for (int i = 0; i < n; ++i) {
        out[i] = E::Of(behind[static_cast<std::size_t>(i)], ahead[static_cast<std::size_t>(i + 2 * h)]);
    }
}

// The same down columns [first, end) of a row-major grid, a whole row of the
// strip at a time so the comparisons run along contiguous memory.
template <bool Maximum>
void ColumnExtremes(const float* grid, int columns, int rows, int first, int end, int h, float* out) {
    using E = Extreme<Maximum>;
    const int side = 2 * h + 1;
    const int padded = rows + 2 * h;
    const int width = end - first;
    // Scratch for the whole strip, one row of `width` values per padded row. It belongs to this
    // call, so strips can run at the same time.
    std::vector<float> ahead(static_cast<std::size_t>(padded) * width);
    std::vector<float> behind(static_cast<std::size_t>(padded) * width);
    const auto read = [&](int i, int c) {
        const int row = i - h;
        return row < 0 || row >= rows ? E::kNone
                                      : E::Read(grid[static_cast<std::size_t>(row) * columns + first + c]);
    };
    // Running extreme from each block's first row downwards, for all columns of the strip in step.
    for (int i = 0; i < padded; ++i) {
        float* now = ahead.data() + static_cast<std::size_t>(i) * width;
        const float* before = now - width;
        for (int c = 0; c < width; ++c) {
            now[c] = i % side == 0 ? read(i, c) : E::Of(before[c], read(i, c));
        }
    }
    // The same from each block's last row upwards; the previous result is now the row below.
    for (int i = padded - 1; i >= 0; --i) {
        float* now = behind.data() + static_cast<std::size_t>(i) * width;
        const float* after = now + width;
        const bool blockEnd = i == padded - 1 || (i + 1) % side == 0;
        for (int c = 0; c < width; ++c) {
            now[c] = blockEnd ? read(i, c) : E::Of(after[c], read(i, c));
        }
    }
    for (int r = 0; r < rows; ++r) {
        const float* b = behind.data() + static_cast<std::size_t>(r) * width;
        const float* a = ahead.data() + static_cast<std::size_t>(r + 2 * h) * width;
        // Writes stay within columns [first, end) of the full-width output, so concurrent strips
        // do not touch each other's cells.
        float* o = out + static_cast<std::size_t>(r) * columns + first;
        for (int c = 0; c < width; ++c) {
            o[c] = E::Of(b[c], a[c]);
        }
    }
}

// Rows handed out as one unit of parallel work. It sets how the work is divided, not the result.
constexpr int kRowsPerBlock = 64;
// Columns handled together in the vertical passes. It also bounds the scratch of ColumnExtremes,
// which grows with strip width times padded rows.
constexpr int kColumnsPerStrip = 128;

// Computes the row and column extremes into separate arrays in parallel, then merges them by the
// same rules as MorphologyByQueues. The heights must be finite or kEmpty; Morphology checks that
// before calling.
template <bool Maximum>
void BlockMorphology(scan::ScanPointCloudMesh& grid, CloudFilterTool::Symmetry shape, int h) {
    using E = Extreme<Maximum>;
    const int w = grid.width_;
    const int rows = grid.height_;
    // Taken before any write, so each window sees original heights whichever block runs first.
    const std::vector<float> source = grid.heights_;
    std::vector<float> rowOut;
    std::vector<float> columnOut;
    if (shape == 0 || shape == 2) {
        rowOut.resize(source.size());
        ForEachBlock(BlockCount(static_cast<std::size_t>(rows), kRowsPerBlock), [&](std::size_t block) {
            // Declared inside the block so that no two blocks share scratch; within a block the
            // rows reuse it.
            std::vector<float> ahead, behind;
            const int first = static_cast<int>(block) * kRowsPerBlock;
            for (int r = first; r < std::min(rows, first + kRowsPerBlock); ++r) {
                const std::size_t base = static_cast<std::size_t>(r) * w;
                WindowExtremes<Maximum>(source.data() + base, 1, w, h, rowOut.data() + base, ahead, behind);
            }
        });
    }
    if (shape == 1 || shape == 2) {
        columnOut.resize(source.size());
        ForEachBlock(BlockCount(static_cast<std::size_t>(w), kColumnsPerStrip), [&](std::size_t strip) {
            const int first = static_cast<int>(strip) * kColumnsPerStrip;
            ColumnExtremes<Maximum>(source.data(), w, rows, first, std::min(w, first + kColumnsPerStrip), h,
                                    columnOut.data());
        });
    }
    for (std::size_t i = 0; i < source.size(); ++i) {
        // A result still equal to the sentinel means that the window held no valid cell. The shape
        // is tested first because the array of an unused direction was never sized.
        const bool rowHas = shape != 1 && rowOut[i] != E::kNone;
        const bool columnHas = shape != 0 && columnOut[i] != E::kNone;
        if (shape == 0) {
            if (rowHas) {
                grid.heights_[i] = rowOut[i];
            }
        } else if (shape == 1) {
            if (columnHas) {
                grid.heights_[i] = columnOut[i];
            }
        } else if (rowHas && columnHas) {
            grid.heights_[i] = E::Of(rowOut[i], columnOut[i]);
        }
    }
}

// Common entry of erosion (minimum) and dilation (maximum). A kernel below 2 gives h = 0, a window
// of the cell alone, so the grid is left as it is; an unknown shape also changes nothing.
void Morphology(scan::ScanPointCloudMesh& grid, CloudFilterTool::Symmetry shape, std::uint8_t k,
                bool maximum) {
    if (k < 2 || shape > 2 || !Usable(grid)) {
        return;
    }
    const int h = k >> 1;
    // NaN gives order-dependent results, which the queues reproduce and the blocks would not.
    const bool anyNaN =
        std::any_of(grid.heights_.begin(), grid.heights_.end(), [](float v) { return std::isnan(v); });
    // An infinite height would collide with the blocks' sentinel and read as an empty window.
    const bool anyInfinite =
        std::any_of(grid.heights_.begin(), grid.heights_.end(), [](float v) { return std::isinf(v); });
    if (anyNaN || anyInfinite) {
        MorphologyByQueues(grid, shape, k, maximum);
    } else if (maximum) {
        BlockMorphology<true>(grid, shape, h);
    } else {
        BlockMorphology<false>(grid, shape, h);
    }
}

// Valid minimum and maximum; false without a valid cell.
bool ValidRange(const scan::ScanPointCloudMesh& grid, double& low, double& high) {
    // The start values lie at the far ends so that the first ordinary height replaces both. They
    // are meaningless when the function returns false. A NaN height sets `any` but moves neither
    // bound, as its comparisons are false.
    low = 1e9;
    high = -1e9;
    bool any = false;
    for (const float h : grid.heights_) {
        if (Valid(h)) {
            low = std::min(low, static_cast<double>(h));
            high = std::max(high, static_cast<double>(h));
            any = true;
        }
    }
    return any;
}

// Cuts a region turned about its centre. The output is the grid-aligned box around the turned
// rectangle, and cells of the box outside the rectangle stay empty.
bool RotatedCut(const scan::ScanPointCloudMesh& in, const CloudFilterTool::MyStruct& s,
                scan::ScanPointCloudMesh& out) {
    const auto& [x, y, z, width, length, height, angle] = s.region;
    const double cx = x + width / 2.0;
    const double cy = y + length / 2.0;
    const double c = std::cos(angle * kDegree);
    const double sn = std::sin(angle * kDegree);
    double xs[4];
    double ys[4];
    const double px[4] = {x, x + width, x + width, x};
    const double py[4] = {y, y, y + length, y + length};
    // Turns each corner about the centre. A region at 0, 0 with width 4, length 2 and angle 90 has
    // its centre at (2, 1); its corner (0, 0) goes to (3, -1), and the box becomes x 1 .. 3, y -1
    // .. 3.
    for (int i = 0; i < 4; ++i) {
        xs[i] = cx + (px[i] - cx) * c - (py[i] - cy) * sn;
        ys[i] = cy + (px[i] - cx) * sn + (py[i] - cy) * c;
    }
    // The two arrays are sorted apart, so their entries no longer pair up as corners. Just the
    // smallest and largest of each are used from here on.
    std::sort(xs, xs + 4);
    std::sort(ys, ys + 4);
    // The pitches are divisors below and the bounds are cast to int, so zero, negative or NaN
    // pitches and non-finite corners end here with an empty output.
    if (!(in.x_pitch_ > 0.0) || !(in.y_pitch_ > 0.0) || !std::isfinite(xs[0]) || !std::isfinite(ys[0]) ||
        !std::isfinite(xs[3]) || !std::isfinite(ys[3])) {
        EmptyOutput(out);
        return false;
    }
    // Index of the first grid line at or after `low`: low 1.25, origin 0 and pitch 0.5 give
    // ceil(2.5) = 3. The clamp keeps the value within int before the cast.
    const auto first = [](double low, double origin, double pitch) {
        return static_cast<int>(std::clamp(std::ceil((low - origin) / pitch), 0.0, 2147483647.0));
    };
    const auto last = [](int from, double span, double pitch, int count) {
        return static_cast<int>(std::min(from + std::ceil(span / pitch), static_cast<double>(count)));
    };
    const int c0 = first(xs[0], in.x_origin_, in.x_pitch_);
    const int c1 = last(c0, xs[3] - xs[0], in.x_pitch_, in.width_);
    const int r0 = first(ys[0], in.y_origin_, in.y_pitch_);
    const int r1 = last(r0, ys[3] - ys[0], in.y_pitch_, in.height_);
    if (c1 == 0 || r1 == 0 || c0 >= in.width_ || r0 >= in.height_) {
        EmptyOutput(out);
        return false;
    }
    CopyCutHeader(in, out);
    out.width_ = c1 - c0 + 1;
    out.height_ = r1 - r0 + 1;
    out.x_origin_ = in.x_origin_ + c0 * in.x_pitch_;
    out.x_end_ = in.x_origin_ + c1 * in.x_pitch_;
    out.y_origin_ = in.y_origin_ + r0 * in.y_pitch_;
    out.y_end_ = in.y_origin_ + r1 * in.y_pitch_;
    // Filled as empty because the loop below copies just the cells inside the turned rectangle.
    Allocate(out, kEmpty);
    scan::RegionInform region;
    region.SetRegionInform({x, y, z, width, length, height, angle});
    std::vector<std::vector<scan::RegionInform::Vertex>> lines;
    scan::RegionInform::GetIntersectionPoints(region.y_min_, region.y_max_, in.y_pitch_, in.y_origin_,
                                              in.y_end_, region.polygon_, lines);
    // Each entry holds the points where one grid row crosses the polygon. Their x values are taken
    // in pairs as the start and end of a run.
    for (const auto& line : lines) {
        if (line.empty()) {
            continue;
        }
        // The row is worked back from the y of the line's first point, as the entry's position in
        // the list does not tell it.
        const int r = static_cast<int>(std::ceil((line.front().second - in.y_origin_) / in.y_pitch_));
        // The row must lie in both the input and the cut, since CopyCell does not check its
        // indices.
        if (r < 0 || r >= in.height_ || r - r0 < 0 || r - r0 >= out.height_) {
            continue;
        }
        // A point without a partner at the end is ignored.
        for (std::size_t p = 0; p + 1 < line.size(); p += 2) {
            int from = 0;
            int to = -1;
            Position::GetRectIndex(in.x_origin_, in.x_pitch_, in.width_, line[p].first, line[p + 1].first,
                                   from, to);
            // The run is trimmed to the columns of the cut, so that the target index stays inside
            // its row.
            for (int col = std::max(from, c0); col <= to && col - c0 < out.width_; ++col) {
                CopyCell(in, static_cast<std::size_t>(r) * in.width_ + col, out,
                         static_cast<std::size_t>(r - r0) * out.width_ + (col - c0));
            }
        }
    }
    return true;
}

// The summed-area tables of the mean filter: the rows' running sums side by
// side, then the columns added down in strips side by side.
void TablesSideBySide(const scan::ScanPointCloudMesh& grid, int h, int pw, int ph, std::vector<double>& sum,
                      std::vector<std::int32_t>& count) {
    const int w = grid.width_;
    const int rows = grid.height_;
    const auto at = [pw](int c, int r) { return static_cast<std::size_t>(r) * pw + c; };
    // First pass: each table row gets its own running sum and needs no other row, so blocks of
    // rows can run in any order.
    ForEachBlock(BlockCount(static_cast<std::size_t>(ph - 1), kRowsPerBlock), [&](std::size_t block) {
        // Table row 0 and column 0 stay 0 as a border, which lets a window sum subtract its
        // neighbours without a bounds test. That is why indices start at 1 and a cell sits at its
        // own index + h + 1.
        const int first = 1 + static_cast<int>(block) * kRowsPerBlock;
        for (int r = first; r < std::min(ph, first + kRowsPerBlock); ++r) {
            const int gr = r - 1 - h;
            if (gr < 0 || gr >= rows) {
                continue;  // a padding row: its running sums stay 0
            }
            double lineSum = 0.0;
            std::int32_t lineCount = 0;
            const float* line = grid.heights_.data() + static_cast<std::size_t>(gr) * w;
            for (int c = 1; c < pw; ++c) {
                const int gc = c - 1 - h;
                if (gc >= 0 && gc < w && Valid(line[gc])) {
                    lineSum += line[gc];
                    ++lineCount;
                }
                sum[at(c, r)] = lineSum;
                count[at(c, r)] = lineCount;
            }
        }
    });
    // Second pass: adds each row to the one above. It needs the finished row sums of the first
    // pass, and within a strip the rows must go top down because row r reads the completed row r -
    // 1.
    ForEachBlock(BlockCount(static_cast<std::size_t>(pw - 1), kColumnsPerStrip), [&](std::size_t strip) {
        const int first = 1 + static_cast<int>(strip) * kColumnsPerStrip;
        const int end = std::min(pw, first + kColumnsPerStrip);
        for (int r = 1; r < ph; ++r) {
            for (int c = first; c < end; ++c) {
                sum[at(c, r)] = sum[at(c, r - 1)] + sum[at(c, r)];
                count[at(c, r)] = count[at(c, r - 1)] + count[at(c, r)];
            }
        }
    });
}

}  // namespace

// Returns the positions of the values in ascending order of value: 5, 2, 9 gives 1, 0, 2. The
// order among equal values is unspecified, as std::sort is not stable.
std::vector<unsigned> sort_indexes_e(const std::vector<float>& values) {
    std::vector<unsigned> order(values.size());
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(),
              [&values](unsigned a, unsigned b) { return values[a] < values[b]; });
    return order;
}

// Fills `out` with the part of `in` that the region selects, or a full copy if no region is used.
// False means that the output was emptied. With a region, the two must be different grids, because
// the output's arrays are reassigned before the input's cells are read.
bool CloudFilterTool::useofregion(const scan::ScanPointCloudMesh& in, const MyStruct& s,
                                  scan::ScanPointCloudMesh& out) {
    if (!s.useRegion) {
        out = in;
        return true;
    }
    if (!Usable(in)) {
        EmptyOutput(out);
        return false;
    }
    const auto& [x, y, z, width, length, height, angle] = s.region;
    // A turned region needs the polygon walk; without an angle the index ranges of the two axes
    // describe the cut fully.
    if (angle != 0.0) {
        return RotatedCut(in, s, out);
    }
    // Both ranges start out empty, with the last index below the first.
    int c0 = 0;
    int c1 = -1;
    int r0 = 0;
    int r1 = -1;
    Position::GetRectIndex(in.x_origin_, in.x_pitch_, in.width_, x, x + width, c0, c1);
    Position::GetRectIndex(in.y_origin_, in.y_pitch_, in.height_, y, y + length, r0, r1);
    if (c1 < 0 || c0 >= in.width_ || r1 < 0 || r0 >= in.height_) {
        EmptyOutput(out);
        return false;
    }
    CopyCutHeader(in, out);
    // Both end indices are inclusive, hence the + 1. With pitch 0.5, origin 0 and columns 4 .. 9
    // the cut is 6 wide, starts at 2.0 and ends at 4.5, the position of the last column itself.
    out.width_ = std::max(0, c1 - c0 + 1);
    out.height_ = std::max(0, r1 - r0 + 1);
    out.x_origin_ = in.x_origin_ + c0 * in.x_pitch_;
    out.x_end_ = in.x_origin_ + c1 * in.x_pitch_;
    out.y_origin_ = in.y_origin_ + r0 * in.y_pitch_;
    out.y_end_ = in.y_origin_ + r1 * in.y_pitch_;
    // The fill value never shows: the loops below write every cell of this cut.
    Allocate(out, 0.0F);
    for (int r = 0; r < out.height_; ++r) {
        for (int c = 0; c < out.width_; ++c) {
            CopyCell(in, static_cast<std::size_t>(r0 + r) * in.width_ + (c0 + c), out,
                     static_cast<std::size_t>(r) * out.width_ + c);
        }
    }
    return true;
}

// Makes the cut, then applies the configured steps to it one after another. A failed cut leaves
// `out` empty and runs no step. A step with a refused kernel size or symmetry, or an unknown kind,
// is passed over and the chain goes on.
void CloudFilterTool::VekFilter(const scan::ScanPointCloudMesh& in, const MyStruct& s,
                                scan::ScanPointCloudMesh& out) {
    if (!useofregion(in, s, out)) {
        return;
    }
    // Kept from before the first step, because MaskWithInput compares against the cut and not
    // against the previous step's result.
    const scan::ScanPointCloudMesh cut = out;
    const bool cells = s.kernelUnits == 1;
    // Keeps a negative or oversized count from indexing the per-step settings outside 0 .. kSteps
    // - 1.
    const int steps = std::clamp(s.stepCount, 0, static_cast<int>(kSteps));
    for (int i = 0; i < steps; ++i) {
        std::uint8_t k = 0;
        // A column window is measured along y, so its size is divided by the y pitch. The cross
        // uses the x pitch for both arms, which gives them equal cell counts but different lengths
        // if the pitches differ.
        const auto shapePitch = [&out](Symmetry shape) { return shape == 1 ? out.y_pitch_ : out.x_pitch_; };
        switch (s.kind[i]) {
            case Median:
                MedianFilter(out, s.medianLevel[i]);
                break;
            case Mean:
                if (KernelCells(s.meanSize[i], out.x_pitch_, cells, k)) {
                    MeanFilter(out, k);
                }
                break;
            case Open:
                if (KernelCells(s.openSize[i], out.x_pitch_, cells, k)) {
                    OpenFilter(out, k);
                }
                break;
            case Close:
                if (KernelCells(s.closeSize[i], out.x_pitch_, cells, k)) {
                    CloseFilter(out, k);
                }
                break;
            case Erode:
                if (s.erodeSymmetry[i] <= 2 &&
                    KernelCells(s.erodeSize[i], shapePitch(s.erodeSymmetry[i]), cells, k)) {
                    ErodeFilter(out, s.erodeSymmetry[i], k);
                }
                break;
            case Dilate:
                if (s.dilateSymmetry[i] <= 2 &&
                    KernelCells(s.dilateSize[i], shapePitch(s.dilateSymmetry[i]), cells, k)) {
                    DilateFilter(out, s.dilateSymmetry[i], k);
                }
                break;
            case MorphGradient:
                // The symmetry test matters more here than for plain erosion: Morphology would
                // ignore an unknown shape, leaving both copies equal, and the gradient would then
                // write their constant offset into each valid cell.
                if (s.gradientSymmetry[i] <= 2 &&
                    KernelCells(s.gradientSize[i], shapePitch(s.gradientSymmetry[i]), cells, k)) {
                    MorphGradientFilter(out, s.gradientSymmetry[i], k);
                }
                break;
            case Negative:
                NegativeFilter(out);
                break;
            case Equalize:
                // Start and span come from fixed entries of outputRange, so several Equalize steps
                // share them, unlike the settings indexed by step.
                EqualizeFilter(out, s.outputRange[2], s.outputRange[5]);
                break;
            case Binarize:
                BinarizeFilter(out, s.binarizeThreshold[i]);
                break;
            case Percentile:
                PercentileFolter(out, s.highPercentile[i], s.lowPercentile[i]);
                break;
            case RelativeThreshold:
                RelativeFilter(out, s.referenceRegion[i], s.relativeUpper[i], s.relativeLower[i]);
                break;
            case MaskWithInput:
                MarkInputFilter(cut, out);
                break;
            default:
                break;
        }
    }
}

// Replaces each valid height by its difference from the mean of the valid cells in a square window
// of side 2h + 1. Empty cells stay empty. There is no early exit for a small kernel: with k below
// 2 the window is the cell alone and the heights come out at about 0.
void CloudFilterTool::MeanFilter(scan::ScanPointCloudMesh& grid, std::uint8_t k) {
    if (!Usable(grid)) {
        return;
    }
    const int h = k >> 1;
    const int w = grid.width_;
    const int rows = grid.height_;
    // Summed-area tables over the grid padded by h; padding counts as empty.
    const int pw = w + 2 * h + 1;
    const int ph = rows + 2 * h + 1;
    // Sums are kept in double since they grow over the whole grid, and each window is a difference
    // of such large totals.
    std::vector<double> sum(static_cast<std::size_t>(pw) * ph, 0.0);
    std::vector<std::int32_t> count(sum.size(), 0);
    const auto at = [pw](int c, int r) { return static_cast<std::size_t>(r) * pw + c; };
    // Each entry is its row's running sum plus the entry above. On one lane
    // one walk over the table adds them; on more the rows' running sums go
    // side by side, then the columns are added down in strips side by side:
    // the very same additions either way.
    if (ParallelLanes() <= 1) {
        for (int r = 1; r < ph; ++r) {
            double lineSum = 0.0;
            std::int32_t lineCount = 0;
            const int gr = r - 1 - h;
            for (int c = 1; c < pw; ++c) {
                const int gc = c - 1 - h;
                if (gc >= 0 && gc < w && gr >= 0 && gr < rows) {
                    const float v = grid.heights_[static_cast<std::size_t>(gr) * w + gc];
                    if (Valid(v)) {
                        lineSum += v;
                        ++lineCount;
                    }
                }
                sum[at(c, r)] = sum[at(c, r - 1)] + lineSum;
                count[at(c, r)] = count[at(c, r - 1)] + lineCount;
            }
        }
    } else {
        TablesSideBySide(grid, h, pw, ph, sum, count);
    }
    // The tables hold everything the windows need, so heights can be overwritten in place and in
    // any block order.
    ForEachBlock(BlockCount(static_cast<std::size_t>(rows), kRowsPerBlock), [&](std::size_t block) {
        const int first = static_cast<int>(block) * kRowsPerBlock;
        for (int r = first; r < std::min(rows, first + kRowsPerBlock); ++r) {
            for (int c = 0; c < w; ++c) {
                float& v = grid.heights_[static_cast<std::size_t>(r) * w + c];
                if (!Valid(v)) {
                    continue;
                }
                // Cell (c, r) sits at padded (c + h, r + h); the window spans
                // padded c .. c + 2h, table index + 1.
                const int x0 = c;
                const int x1 = c + 2 * h + 1;
                const int y0 = r;
                const int y1 = r + 2 * h + 1;
                // Whole rectangle up to the window's far corner, less the parts left of it and
                // above it, plus the corner that was subtracted twice.
                const double s = sum[at(x1, y1)] - sum[at(x0, y1)] - sum[at(x1, y0)] + sum[at(x0, y0)];
                const std::int32_t n =
                    count[at(x1, y1)] - count[at(x0, y1)] - count[at(x1, y0)] + count[at(x0, y0)];
                // n is at least 1, as the window contains this valid cell. Example with a single
                // row 1, 2, 6 and k = 3: the middle cell gives 2 - 9 / 3 = -1, the first gives 1 -
                // 3 / 2 = -0.5.
                v = static_cast<float>(v - s / n);
            }
        }
    });
}

// Takes the median over a cross of cells, the arms reaching 3 cells for level 0 and 5 for any
// other level. Unlike the morphology filters it leaves empty cells empty.
void CloudFilterTool::MedianFilter(scan::ScanPointCloudMesh& grid, Level level) {
    if (!Usable(grid)) {
        return;
    }
    const int a = level == 0 ? 3 : 5;
    const int w = grid.width_;
    const int rows = grid.height_;
    // Windows read this copy, otherwise medians already written would feed into later cells.
    const std::vector<float> source = grid.heights_;
    std::vector<double> window;
    // The largest window is the centre and four arms: 13 cells for a = 3, 21 for a = 5. Borders
    // and empty cells make it smaller.
    window.reserve(static_cast<std::size_t>(4 * a + 1));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < w; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * w + c;
            if (!Valid(source[i])) {
                continue;
            }
            window.clear();
            for (int cc = std::max(0, c - a); cc <= std::min(w - 1, c + a); ++cc) {
                const float v = source[static_cast<std::size_t>(r) * w + cc];
                if (Valid(v)) {
                    window.push_back(v);
                }
            }
            for (int rr = std::max(0, r - a); rr <= std::min(rows - 1, r + a); ++rr) {
                const float v = source[static_cast<std::size_t>(rr) * w + c];
                // The centre was already collected with the row and must not count twice.
                if (rr != r && Valid(v)) {
                    window.push_back(v);
                }
            }
            std::sort(window.begin(), window.end());
            const std::size_t n = window.size();
            // An even count takes the mean of the two middle values: 1, 2, 4, 9 gives 3. The
            // window is never empty because the centre is valid.
            grid.heights_[i] =
                static_cast<float>(n % 2 == 1 ? window[n / 2] : (window[n / 2 - 1] + window[n / 2]) / 2.0);
        }
    }
}

void CloudFilterTool::ErodeFilter(scan::ScanPointCloudMesh& grid, Symmetry shape, std::uint8_t k) {
    Morphology(grid, shape, k, false);
}

void CloudFilterTool::DilateFilter(scan::ScanPointCloudMesh& grid, Symmetry shape, std::uint8_t k) {
    Morphology(grid, shape, k, true);
}

// Erosion first removes peaks narrower than the cross, then dilation with the same kernel grows
// what is left back towards its old extent. Swapping the two calls would turn this into
// CloseFilter.
void CloudFilterTool::OpenFilter(scan::ScanPointCloudMesh& grid, std::uint8_t k) {
    ErodeFilter(grid, 2, k);
    DilateFilter(grid, 2, k);
}

// Dilation first fills pits narrower than the cross, then erosion takes back the growth at the
// edges of higher areas.
void CloudFilterTool::CloseFilter(scan::ScanPointCloudMesh& grid, std::uint8_t k) {
    DilateFilter(grid, 2, k);
    ErodeFilter(grid, 2, k);
}

// Works on two copies, as both passes must start from the same heights. The early exit is needed:
// Morphology does nothing for such a kernel, and the subtraction below would still change each
// valid cell.
void CloudFilterTool::MorphGradientFilter(scan::ScanPointCloudMesh& grid, Symmetry shape, std::uint8_t k) {
    if (k <= 1 || !Usable(grid)) {
        return;
    }
    scan::ScanPointCloudMesh dilated = grid;
    scan::ScanPointCloudMesh eroded = grid;
    DilateFilter(dilated, shape, k);
    ErodeFilter(eroded, shape, k);
    for (std::size_t i = 0; i < grid.heights_.size(); ++i) {
        const float d = dilated.heights_[i];
        const float e = eroded.heights_[i];
        if (!Valid(d)) {
            continue;
        }
        // Besides the difference a fixed 10.0 is taken off: dilated 12 and eroded 9 give -7. A
        // cell that was empty gets a value too if the two passes filled it.
        grid.heights_[i] = Valid(e) ? static_cast<float>(static_cast<double>(d) - e - 10.0) : d;
    }
}

void CloudFilterTool::NegativeFilter(scan::ScanPointCloudMesh& grid) {
    for (float& h : grid.heights_) {
        // The sentinel must not be negated, since -1e9 would pass as a real height from then on.
        if (Valid(h)) {
            h = -h;
        }
    }
}

// Sets each valid height to the grid's own highest or lowest value, so the result has at most two
// levels. A height equal to the threshold goes low: 1, 4, 6 with threshold 4 becomes 1, 1, 6.
void CloudFilterTool::BinarizeFilter(scan::ScanPointCloudMesh& grid, double threshold) {
    double low = 0.0;
    double high = 0.0;
    // The return value can be ignored, because without a valid cell the loop below changes
    // nothing.
    ValidRange(grid, low, high);
    for (float& h : grid.heights_) {
        if (Valid(h)) {
            h = static_cast<float>(threshold < h ? high : low);
        }
    }
}

// Stretches the heights linearly so that the lowest lands on `start` and the highest on start +
// span; `span` is a width, not an end value. With heights 2 .. 6, start 0 and span 100, a height
// of 3 becomes 25.
void CloudFilterTool::EqualizeFilter(scan::ScanPointCloudMesh& grid, double start, double span) {
    double low = 0.0;
    double high = 0.0;
    if (!ValidRange(grid, low, high)) {
        return;
    }
    const double range = high - low;
    for (float& h : grid.heights_) {
        if (Valid(h)) {
            // A flat grid maps onto the start of the range.
            h = static_cast<float>(range > 0.0 ? start + span * (h - low) / range : start);
        }
    }
}

// Empties the lowest `low` percent and the highest 100 - `high` percent of the valid cells, judged
// by rank and not by height. Limits that are equal, reversed or NaN leave the grid as it is.
void CloudFilterTool::PercentileFolter(scan::ScanPointCloudMesh& grid, double high, double low) {
    if (!(low < high)) {
        return;
    }
    std::vector<float> values;
    // Grid index of each collected value, needed to find the cell again after sorting.
    std::vector<std::size_t> where;
    for (std::size_t i = 0; i < grid.heights_.size(); ++i) {
        if (Valid(grid.heights_[i])) {
            values.push_back(grid.heights_[i]);
            where.push_back(i);
        }
    }
    const double n = static_cast<double>(values.size());
    // Rounding down removes fewer cells rather than more: 20 percent of 8 cells is 1.6, so one
    // goes. The clamp to 0 .. n also keeps the subtraction from order.size() below from wrapping.
    const auto lowCount = static_cast<std::size_t>(std::clamp(std::floor(low * n / 100.0), 0.0, n));
    const auto highCount =
        static_cast<std::size_t>(std::clamp(std::floor((100.0 - high) * n / 100.0), 0.0, n));
    const std::vector<unsigned> order = sort_indexes_e(values);
    for (std::size_t k = 0; k < order.size(); ++k) {
        // k is the rank in ascending order. Among equal heights at a cut-off, which cell goes
        // depends on the sort.
        if (k < lowCount || k >= order.size() - highCount) {
            grid.heights_[where[order[k]]] = kEmpty;
        }
    }
}

// Empties the cells that are empty in the reference, which undoes the hole filling of earlier
// morphology steps. Cells are matched by plain index, so both grids need the same layout.
void CloudFilterTool::MarkInputFilter(const scan::ScanPointCloudMesh& reference,
                                      scan::ScanPointCloudMesh& grid) {
    const std::size_t n = std::min(reference.heights_.size(), grid.heights_.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!Valid(reference.heights_[i])) {
            grid.heights_[i] = kEmpty;
        }
    }
}

// Empties cells outside lower .. upper. Without a reference region the limits apply to the heights
// themselves; with one they apply to the distance from a plane fitted to that region. Values equal
// to a limit are kept.
void CloudFilterTool::RelativeFilter(scan::ScanPointCloudMesh& grid, const Reference& reference, double upper,
                                     double lower) {
    if (!reference.first) {
        for (float& h : grid.heights_) {
            if (Valid(h) && (h > upper || h < lower)) {
                h = kEmpty;
            }
        }
        return;
    }
    CloudFitPlane plane;
    plane.SetFilter(1, 0.0, 0.0);
    plane.SetFitRegion({true, {reference.second}});
    CloudFitPlane::CloudFitPlaneResult fitted;
    // Without a plane no distance can be judged, so the whole grid is emptied rather than passed
    // on unfiltered.
    if (!plane.getPlane(grid, fitted)) {
        std::fill(grid.heights_.begin(), grid.heights_.end(), kEmpty);
        return;
    }
    // Dividing by the normal's length turns the plane equation into a perpendicular distance,
    // whatever the scale of the fitted normal.
    const double norm = std::sqrt(fitted.normalX * fitted.normalX + fitted.normalY * fitted.normalY +
                                  fitted.normalZ * fitted.normalZ);
    if (!Usable(grid)) {
        return;
    }
    for (int r = 0; r < grid.height_; ++r) {
        for (int c = 0; c < grid.width_; ++c) {
            float& h = grid.heights_[static_cast<std::size_t>(r) * grid.width_ + c];
            if (!Valid(h)) {
                continue;
            }
            const double x = grid.x_origin_ + c * grid.x_pitch_;
            const double y = grid.y_origin_ + r * grid.y_pitch_;
            // The distance is signed and follows the normal's direction, so swapping that
            // direction swaps the roles of the limits. With normal (0, 0, 2) and offset -10, a
            // height of 6 gives (12 - 10) / 2 = 1.
            const double e =
                (fitted.normalX * x + fitted.normalY * y + fitted.normalZ * h + fitted.offset) / norm;
            if (e > upper || e < lower) {
                h = kEmpty;
            }
        }
    }
}

}  // namespace Quorvane::tools
