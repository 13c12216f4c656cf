#include "Quorvane/scan/CloudFilter.h"

#include "Quorvane/core/ParallelBlocks.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

namespace Quorvane::scan {
namespace {

using Code = std::int16_t;

// Window sizes in cells; 0 for a direction that is off or has no count.
std::int32_t Cells(bool on, double size, double pitch) {
    if (!on || !(pitch > 0.0) || !std::isfinite(pitch)) {
        return 0;
    }
    const double count = std::round(size / pitch);
    if (!std::isfinite(count) || count < 0.0 || count > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(count);
}

bool UsablePitch(double pitch) {
    return pitch > 0.0 && std::isfinite(pitch);
}

// A grid the steps can work on: cells, one 16-bit height per cell, pitches
// and a z unit.
bool Usable(const ScanPointCloudMesh& mesh) {
    const std::size_t cells = mesh.CellCount();
    return cells != 0 && mesh.heights16_.size() >= cells && UsablePitch(mesh.x_pitch_) &&
           UsablePitch(mesh.y_pitch_) && std::isfinite(mesh.z_pitch_) && mesh.z_pitch_ != 0.0;
}

// 16-bit codes: 32000 and above are empty.
struct CodeValues {
    using Value = Code;
    static bool Valid(Code v) { return v < SInvalidValue16; }
    static Code Middle(Code a, Code b) {
        return static_cast<Code>((static_cast<int>(a) + static_cast<int>(b)) / 2);
    }
};

// Float heights: 1e9 (and anything not below it) is empty.
struct FloatValues {
    using Value = float;
    static bool Valid(float v) { return v < static_cast<float>(InvalidValue); }
    static float Middle(float a, float b) { return (a + b) / 2.0F; }
};

template <class Values>
typename Values::Value MedianOf(const std::vector<typename Values::Value>& sorted) {
    const std::size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : Values::Middle(sorted[n / 2 - 1], sorted[n / 2]);
}

// Count of the values below v in a sorted run: a binary search without
// branches, a few dependent loads however long the run.
template <class T>
std::size_t CountBelow(const T* sorted, std::size_t n, T v) {
    if (n == 0) {
        return 0;
    }
    const T* base = sorted;
    while (n > 1) {
        const std::size_t half = n / 2;
        base = base[half] < v ? base + half : base;
        n -= half;
    }
    return static_cast<std::size_t>(base - sorted) + (*base < v ? 1 : 0);
}

// Sorted runs in padded slots: slot[0] holds the lowest value there is, the
// run starts at slot[1], and every cell past it up to the slot's end is
// above every valid value. An insertion or removal then is the same min, max and select on
// every cell, in whole chunks the compiler turns into vector code, with no
// search for the place and no branch on it.
constexpr std::int32_t kChunk = 16;

template <class T>
constexpr T BelowAll() {
    return std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity()
                                                : std::numeric_limits<T>::lowest();
}

template <class T>
constexpr T AboveAll() {
    return std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity()
                                                : std::numeric_limits<T>::max();
}

// Slot length for runs of up to `most` values: the run's cells in whole
// chunks with room for one more value, and one cell on either side.
std::size_t PaddedSlot(std::int32_t most) {
    return static_cast<std::size_t>((most + kChunk) / kChunk * kChunk) + 2;
}

template <class T>
void ResetPadded(T* slot, std::size_t length) {
    slot[0] = BelowAll<T>();
    std::fill(slot + 1, slot + length, AboveAll<T>());
}

// Chunks from the top down: each reads the cell under it before the chunk
// below overwrites it. The chunks are copied to plain arrays and back, which
// the compiler turns into vector loads, min, max and select.
template <class T>
void InsertPadded(T* run, std::int32_t& size, T value) {
    const std::int32_t end = (size + kChunk) / kChunk * kChunk;
    for (std::int32_t first = end - kChunk; first >= 0; first -= kChunk) {
        T here[kChunk];
        T below[kChunk];
        std::memcpy(here, run + first, sizeof here);
        std::memcpy(below, run + first - 1, sizeof below);
        for (std::int32_t i = 0; i < kChunk; ++i) {
            const T entering = below[i] > value ? below[i] : value;
            here[i] = here[i] < entering ? here[i] : entering;
        }
        std::memcpy(run + first, here, sizeof here);
    }
    ++size;
}

// The caller removes only values the run holds.
template <class T>
void ErasePadded(T* run, std::int32_t& size, T value) {
    const std::int32_t end = (size + kChunk - 1) / kChunk * kChunk;
    for (std::int32_t first = 0; first < end; first += kChunk) {
        T here[kChunk];
        T above[kChunk];
        std::memcpy(here, run + first, sizeof here);
        std::memcpy(above, run + first + 1, sizeof above);
        for (std::int32_t i = 0; i < kChunk; ++i) {
            here[i] = here[i] < value ? here[i] : above[i];
        }
        std::memcpy(run + first, here, sizeof here);
    }
    --size;
}

template <class T>
void InsertSorted(std::vector<T>& list, T value) {
    if (list.empty() || value > list.back()) {
        list.push_back(value);
    } else {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(CountBelow(list.data(), list.size(), value)),
                    value);
    }
}

template <class T>
void EraseSorted(std::vector<T>& list, T value) {
    const std::size_t at = CountBelow(list.data(), list.size(), value);
    if (at < list.size() && list[at] == value) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

// Median along one line of n values (src[i * stride]) with half-window h:
// a sorted list updated by one leaving and one entering value per step.
template <class Values>
void MedianLine(const typename Values::Value* src, typename Values::Value* dst, std::ptrdiff_t stride,
                std::int32_t n, std::int32_t h, std::vector<typename Values::Value>& list) {
    list.clear();
    for (std::int32_t i = 0; i < std::min(h, n); ++i) {
        if (Values::Valid(src[i * stride])) {
            list.push_back(src[i * stride]);
        }
    }
    std::sort(list.begin(), list.end());
    for (std::int32_t c = 0; c < n; ++c) {
        const std::int32_t leave = c - h - 1;
        if (leave >= 0 && Values::Valid(src[leave * stride])) {
            EraseSorted(list, src[leave * stride]);
        }
        const std::int32_t enter = c + h;
        if (enter < n && Values::Valid(src[enter * stride])) {
            InsertSorted(list, src[enter * stride]);
        }
        const auto centre = src[c * stride];
        dst[c * stride] = Values::Valid(centre) && !list.empty() ? MedianOf<Values>(list) : centre;
    }
}

// The values at ranks k, k + 1 and k + 2 (0-based) of the union of two
// padded runs, by a binary search on how many of the first k + 1 come from
// a: O(log) per cell and no branch on the values, as the bounds around each
// run stand in for its ends. A rank past the union is above every value.
template <class T>
std::array<T, 3> RanksOfTwo(const T* a, std::size_t na, const T* b, std::size_t nb, std::size_t k) {
    std::size_t lo = k + 1 > nb ? k + 1 - nb : 0;
    std::size_t hi = std::min(k + 1, na);
    while (lo < hi) {
        const std::size_t i = (lo + hi) / 2;
        // i <= k and i >= k + 1 - nb, so b[k - i] exists.
        const bool fromA = a[i] < b[k - i];
        lo = fromA ? i + 1 : lo;
        hi = fromA ? hi : i;
    }
    std::size_t j = k + 1 - lo;
    // a[-1] and b[-1] hold the lowest value there is.
    const T lastA = a[static_cast<std::ptrdiff_t>(lo) - 1];
    const T lastB = b[static_cast<std::ptrdiff_t>(j) - 1];
    std::array<T, 3> ranks{};
    ranks[0] = lastA < lastB ? lastB : lastA;
    T nextA = a[lo];
    T nextB = b[j];
    const bool fromA = nextA < nextB;
    ranks[1] = fromA ? nextA : nextB;
    lo += fromA ? 1 : 0;
    j += fromA ? 0 : 1;
    nextA = a[lo];
    nextB = b[j];
    ranks[2] = nextA < nextB ? nextA : nextB;
    return ranks;
}

// Median over a cross: the row segment c - hx .. c + hx and the column
// segment r - hy .. r + hy, the centre once. Both arms are kept sorted
// incrementally, the column arms side by side in one block.
// Rows [rowBegin, rowEnd) of it: the arms start from the rows above the
// first, so blocks of rows are independent.
template <class Values>
void MedianCross(const typename Values::Value* src, typename Values::Value* dst, std::int32_t columns,
                 std::int32_t rows, std::int32_t hx, std::int32_t hy, std::int32_t rowBegin,
                 std::int32_t rowEnd) {
    using T = typename Values::Value;
    const std::size_t armSlot = PaddedSlot(std::min(2 * hy + 1, rows));
    std::vector<T> arms(armSlot * static_cast<std::size_t>(columns));
    std::vector<std::int32_t> armSizes(static_cast<std::size_t>(columns), 0);
    // Column c's arm starts one cell into its slot.
    const auto armOf = [&](std::int32_t c) {
        return arms.data() + static_cast<std::size_t>(c) * armSlot + 1;
    };
    const auto at = [&](std::int32_t c, std::int32_t r) {
        return src[static_cast<std::size_t>(r) * columns + c];
    };
    for (std::int32_t c = 0; c < columns; ++c) {
        T* arm = armOf(c);
        ResetPadded(arm - 1, armSlot);
        std::int32_t& size = armSizes[static_cast<std::size_t>(c)];
        for (std::int32_t r = std::max(0, rowBegin - hy - 1); r < std::min(rowBegin + hy, rows); ++r) {
            if (Values::Valid(at(c, r))) {
                arm[size++] = at(c, r);
            }
        }
        std::sort(arm, arm + size);
    }
    const std::size_t rowSlotLength = PaddedSlot(std::min(2 * hx + 1, columns));
    std::vector<T> rowSlot(rowSlotLength);
    T* const row = rowSlot.data() + 1;
    for (std::int32_t r = rowBegin; r < std::min(rowEnd, rows); ++r) {
        for (std::int32_t c = 0; c < columns; ++c) {
            T* arm = armOf(c);
            std::int32_t& size = armSizes[static_cast<std::size_t>(c)];
            if (r - hy - 1 >= 0 && Values::Valid(at(c, r - hy - 1))) {
                ErasePadded(arm, size, at(c, r - hy - 1));
            }
            if (r + hy < rows && Values::Valid(at(c, r + hy))) {
                InsertPadded(arm, size, at(c, r + hy));
            }
        }
        ResetPadded(rowSlot.data(), rowSlotLength);
        std::int32_t rowSize = 0;
        for (std::int32_t c = 0; c < std::min(hx, columns); ++c) {
            if (Values::Valid(at(c, r))) {
                row[rowSize++] = at(c, r);
            }
        }
        std::sort(row, row + rowSize);
        for (std::int32_t c = 0; c < columns; ++c) {
            if (c - hx - 1 >= 0 && Values::Valid(at(c - hx - 1, r))) {
                ErasePadded(row, rowSize, at(c - hx - 1, r));
            }
            if (c + hx < columns && Values::Valid(at(c + hx, r))) {
                InsertPadded(row, rowSize, at(c + hx, r));
            }
            const T centre = at(c, r);
            T& out = dst[static_cast<std::size_t>(r) * columns + c];
            if (!Values::Valid(centre)) {
                out = centre;
                continue;
            }
            const T* arm = armOf(c);
            const auto armSize = static_cast<std::size_t>(armSizes[static_cast<std::size_t>(c)]);
            const auto rowCount = static_cast<std::size_t>(rowSize);
            // Both runs hold the centre, and the cross holds it once: the
            // union's ranks below the centre's first copy are the cross's,
            // the later ones are one higher. Rank m + 1 of the cross is rank
            // m + 1 of the union even where m is the last one below the
            // centre, as the union's next two are both the centre.
            const std::size_t n = rowCount + armSize - 1;
            const std::size_t m = n % 2 == 1 ? n / 2 : n / 2 - 1;
            const auto ranks = RanksOfTwo(row, rowCount, arm, armSize, m);
            const bool belowCentre = ranks[0] < centre;
            const T value = belowCentre ? ranks[0] : ranks[1];
            // Both picks are made, so an odd or even count costs no branch.
            const T middle = Values::Middle(value, belowCentre ? ranks[1] : ranks[2]);
            out = n % 2 == 1 ? value : middle;
        }
    }
}

// The median of any window shape over one array (src may not be dst).
template <class Values>
void MedianGrid(const typename Values::Value* src, typename Values::Value* dst, std::int32_t columns,
                std::int32_t rows, std::int32_t nx, std::int32_t ny, std::int32_t hx, std::int32_t hy) {
    // Medians are exact: the blocks of rows may run in any order.
    constexpr std::int32_t kRowsPerBlock = 64;
    const std::size_t blocks = BlockCount(static_cast<std::size_t>(std::max(rows, 0)), kRowsPerBlock);
    std::vector<typename Values::Value> list;
    if (nx >= 2 && ny >= 2) {
        ForEachBlock(blocks, [&](std::size_t block) {
            const auto first = static_cast<std::int32_t>(block) * kRowsPerBlock;
            MedianCross<Values>(src, dst, columns, rows, hx, hy, first, first + kRowsPerBlock);
        });
    } else if (nx >= 2) {
        ForEachBlock(blocks, [&](std::size_t block) {
            std::vector<typename Values::Value> line;
            const auto first = static_cast<std::int32_t>(block) * kRowsPerBlock;
            for (std::int32_t r = first; r < std::min(rows, first + kRowsPerBlock); ++r) {
                const std::size_t offset = static_cast<std::size_t>(r) * columns;
                MedianLine<Values>(src + offset, dst + offset, 1, columns, hx, line);
            }
        });
    } else if (ny >= 2) {
        for (std::int32_t c = 0; c < columns; ++c) {
            MedianLine<Values>(src + c, dst + c, columns, rows, hy, list);
        }
    }
}

// Mean along one line: running sum and count of the valid values.
void MeanLine(const Code* src, Code* dst, std::ptrdiff_t stride, std::int32_t n, std::int32_t h) {
    std::int64_t sum = 0;
    std::int64_t count = 0;
    const auto add = [&](std::int32_t i, int sign) {
        const Code v = src[i * stride];
        if (CodeValues::Valid(v)) {
            sum += sign * static_cast<std::int64_t>(v);
            count += sign;
        }
    };
    for (std::int32_t i = 0; i < std::min(h, n); ++i) {
        add(i, 1);
    }
    for (std::int32_t c = 0; c < n; ++c) {
        if (c - h - 1 >= 0) {
            add(c - h - 1, -1);
        }
        if (c + h < n) {
            add(c + h, 1);
        }
        const Code centre = src[c * stride];
        dst[c * stride] = CodeValues::Valid(centre) && count > 0 ? static_cast<Code>(sum / count) : centre;
    }
}

// Mean over a cross window, the centre counted once.
void MeanCross(const Code* src, Code* dst, std::int32_t columns, std::int32_t rows, std::int32_t hx,
               std::int32_t hy) {
    const auto at = [&](std::int32_t c, std::int32_t r) {
        return src[static_cast<std::size_t>(r) * columns + c];
    };
    std::vector<std::int64_t> columnSum(static_cast<std::size_t>(columns), 0);
    std::vector<std::int64_t> columnCount(static_cast<std::size_t>(columns), 0);
    const auto addColumn = [&](std::int32_t c, std::int32_t r, int sign) {
        const Code v = at(c, r);
        if (CodeValues::Valid(v)) {
            columnSum[static_cast<std::size_t>(c)] += sign * static_cast<std::int64_t>(v);
            columnCount[static_cast<std::size_t>(c)] += sign;
        }
    };
    for (std::int32_t c = 0; c < columns; ++c) {
        for (std::int32_t r = 0; r < std::min(hy, rows); ++r) {
            addColumn(c, r, 1);
        }
    }
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < columns; ++c) {
            if (r - hy - 1 >= 0) {
                addColumn(c, r - hy - 1, -1);
            }
            if (r + hy < rows) {
                addColumn(c, r + hy, 1);
            }
        }
        std::int64_t rowSum = 0;
        std::int64_t rowCount = 0;
        const auto addRow = [&](std::int32_t c, int sign) {
            const Code v = at(c, r);
            if (CodeValues::Valid(v)) {
                rowSum += sign * static_cast<std::int64_t>(v);
                rowCount += sign;
            }
        };
        for (std::int32_t c = 0; c < std::min(hx, columns); ++c) {
            addRow(c, 1);
        }
        for (std::int32_t c = 0; c < columns; ++c) {
            if (c - hx - 1 >= 0) {
                addRow(c - hx - 1, -1);
            }
            if (c + hx < columns) {
                addRow(c + hx, 1);
            }
            const Code centre = at(c, r);
            Code& out = dst[static_cast<std::size_t>(r) * columns + c];
            const std::int64_t n = columnCount[static_cast<std::size_t>(c)] + rowCount;
            if (!CodeValues::Valid(centre) || n <= 1) {
                out = centre;
                continue;
            }
            out = static_cast<Code>((columnSum[static_cast<std::size_t>(c)] + rowSum - centre) / (n - 1));
        }
    }
}

// Empties the valid cells more than 0.5 mm off the mean of the valid cells
// of their (2h + 1) square window, read from summed-area tables.
void MeanOutliers(const Code* src, Code* dst, std::int32_t columns, std::int32_t rows, std::int32_t h,
                  double zUnit) {
    const std::size_t stride = static_cast<std::size_t>(columns) + 1;
    std::vector<std::int64_t> sums(stride * (static_cast<std::size_t>(rows) + 1), 0);
    std::vector<std::int32_t> counts(sums.size(), 0);
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < columns; ++c) {
            const Code v = src[static_cast<std::size_t>(r) * columns + c];
            const bool valid = CodeValues::Valid(v);
            const std::size_t k = (r + 1) * stride + (c + 1);
            sums[k] = (valid ? v : 0) + sums[k - 1] + sums[k - stride] - sums[k - stride - 1];
            counts[k] = (valid ? 1 : 0) + counts[k - 1] + counts[k - stride] - counts[k - stride - 1];
        }
    }
    const double limit = 0.5 / zUnit;
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::size_t r0 = static_cast<std::size_t>(std::max(0, r - h));
        const std::size_t r1 = static_cast<std::size_t>(std::min(rows - 1, r + h)) + 1;
        for (std::int32_t c = 0; c < columns; ++c) {
            const std::size_t index = static_cast<std::size_t>(r) * columns + c;
            const Code v = src[index];
            dst[index] = v;
            if (!CodeValues::Valid(v)) {
                continue;
            }
            const std::size_t c0 = static_cast<std::size_t>(std::max(0, c - h));
            const std::size_t c1 = static_cast<std::size_t>(std::min(columns - 1, c + h)) + 1;
            const auto box = [&](const auto& table) {
                return table[r1 * stride + c1] - table[r0 * stride + c1] - table[r1 * stride + c0] +
                       table[r0 * stride + c0];
            };
            const double mean = static_cast<double>(box(sums)) / static_cast<double>(box(counts));
            if (std::abs(static_cast<double>(v) - mean) > limit) {
                dst[index] = SInvalidValue16;
            }
        }
    }
}

// One gap between valid cells h and j (j - h >= 2) along a line.
struct Gap {
    std::int32_t h = 0;
    std::int32_t j = 0;
    Code vh = 0;
    Code vj = 0;
    bool step = false;
    double slope = 0.0;  // counts per cell
};

Gap MakeGap(std::int32_t h, std::int32_t j, Code vh, Code vj, double zUnit, double pitch) {
    Gap gap{h, j, vh, vj};
    const double dz = (static_cast<double>(vj) - static_cast<double>(vh)) * zUnit;
    gap.step = std::abs(dz) >= 3.0 * pitch;
    gap.slope = dz / (static_cast<double>(j - h) * zUnit);
    return gap;
}

// The gaps of a line of n codes whose span is at most window.
template <class Visit>
void ForEachGap(const Code* line, std::ptrdiff_t stride, std::int32_t n, std::int32_t window, double zUnit,
                double pitch, Visit&& visit) {
    std::int32_t last = -1;
    for (std::int32_t i = 0; i < n; ++i) {
        if (!CodeValues::Valid(line[i * stride])) {
            continue;
        }
        if (last >= 0 && i - last >= 2 && i - last <= window) {
            visit(MakeGap(last, i, line[last * stride], line[i * stride], zUnit, pitch));
        }
        last = i;
    }
}

// The filled value of gap cell h + k, exact (before truncation) for the slope.
double GapValue(const Gap& gap, std::int32_t k) {
    return gap.step ? static_cast<double>(std::min(gap.vh, gap.vj)) : gap.vh + k * gap.slope;
}

Code GapCode(const Gap& gap, std::int32_t k) {
    return gap.step ? std::min(gap.vh, gap.vj) : static_cast<Code>(gap.vh + std::trunc(k * gap.slope));
}

void DecimateInto(const ScanPointCloudMesh& in, ScanPointCloudMesh& out, std::int32_t nx, std::int32_t ny) {
    const bool alongX = nx >= 2;
    const bool alongY = ny >= 2;
    if (!alongX && !alongY) {
        return;
    }
    const std::int32_t sx = alongX ? nx : 1;
    const std::int32_t sy = alongY ? ny : 1;
    const std::int32_t columns = in.width_ / sx;
    const std::int32_t rows = in.height_ / sy;
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    std::vector<Code> codes(cells, SInvalidValue16);
    const bool intensities = in.has_intensity_ && in.intensity_.size() >= in.CellCount();
    std::vector<std::uint8_t> light(intensities ? cells : 0, 0);
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < columns; ++c) {
            const std::size_t from =
                static_cast<std::size_t>(r) * sy * in.width_ + static_cast<std::size_t>(c) * sx;
            const std::size_t to = static_cast<std::size_t>(r) * columns + c;
            codes[to] = in.heights16_[from];
            if (intensities) {
                light[to] = in.intensity_[from];
            }
        }
    }
    const double xOrigin = in.x_origin_;
    const double yOrigin = in.y_origin_;
    const double xPitch = in.x_pitch_ * sx;
    const double yPitch = in.y_pitch_ * sy;
    out.heights16_ = std::move(codes);
    // Every reader takes one intensity per cell.
    if (intensities) {
        out.intensity_ = std::move(light);
    }
    out.width_ = columns;
    out.height_ = rows;
    if (alongX) {
        out.x_pitch_ = xPitch;
        out.x_origin_ = xOrigin;
        out.x_end_ = xOrigin + xPitch * columns;
    }
    if (alongY) {
        out.y_pitch_ = yPitch;
        out.y_origin_ = yOrigin;
        out.y_end_ = yOrigin + yPitch * rows;
    }
}

}  // namespace

void CloudFilter::SetFilterMethod(const FilterMethod& method, const double& xPitch, const double& yPitch) {
    method_ = method;
    const FilterMethod& m = method;
    x_pitch_usable_ = UsablePitch(xPitch);
    y_pitch_usable_ = UsablePitch(yPitch);
    windows_ = {Cells(m.gap_x_on, m.gap_x_size, xPitch),
                Cells(m.gap_y_on, m.gap_y_size, yPitch),
                Cells(m.median_x_on, m.median_x_size, xPitch),
                Cells(m.median_y_on, m.median_y_size, yPitch),
                Cells(m.mean_x_on, m.mean_x_size, xPitch),
                Cells(m.mean_y_on, m.mean_y_size, yPitch),
                Cells(m.decimation_x_on, m.decimation_x_size, xPitch),
                Cells(m.decimation_y_on, m.decimation_y_size, yPitch)};
    method_.any_on = m.gap_x_on || m.gap_y_on || m.median_x_on || m.median_y_on || m.mean_x_on ||
                     m.mean_y_on || m.decimation_x_on || m.decimation_y_on;
}

bool CloudFilter::isValid(const double& xSpacing, const double& ySpacing) const {
    const FilterMethod& m = method_;
    // A direction whose pitch was unusable has no window.
    const auto x = [&](bool on, double size) { return x_pitch_usable_ && on && size >= xSpacing; };
    const auto y = [&](bool on, double size) { return y_pitch_usable_ && on && size >= ySpacing; };
    return x(m.gap_x_on, m.gap_x_size) || y(m.gap_y_on, m.gap_y_size) || x(m.median_x_on, m.median_x_size) ||
           y(m.median_y_on, m.median_y_size) || x(m.mean_x_on, m.mean_x_size) ||
           y(m.mean_y_on, m.mean_y_size) || x(m.decimation_x_on, m.decimation_x_size) ||
           y(m.decimation_y_on, m.decimation_y_size);
}

void CloudFilter::Filter(const ScanPointCloudMesh& in, ScanPointCloudMesh& out) const {
    if (in.heights_.empty() || !Usable(in)) {
        return;
    }
    const FilterMethod& m = method_;
    const auto& w = windows_;
    const bool gap = m.gap_x_on || m.gap_y_on;
    const bool median = m.median_x_on || m.median_y_on;
    const bool mean = m.mean_x_on || m.mean_y_on;
    const bool decimation = m.decimation_x_on || m.decimation_y_on;
    if (gap) {
        GapFull(in, out, w[0], w[1]);
        if (median) {
            MedianFiler(out, w[2], w[3]);
        }
        if (mean) {
            MeanFilter(out, w[4], w[5]);
        }
        if (decimation) {
            Decimation(out, w[6], w[7]);
        }
    } else if (median) {
        MedianFiler(in, out, w[2], w[3]);
        if (mean) {
            MeanFilter(out, w[4], w[5]);
        }
        if (decimation) {
            Decimation(out, w[6], w[7]);
        }
    } else if (mean) {
        MeanFilter(in, out, w[4], w[5]);
        if (decimation) {
            Decimation(out, w[6], w[7]);
        }
    } else if (decimation) {
        Decimation(in, out, w[6], w[7]);
    }
}

void CloudFilter::GapFull(const ScanPointCloudMesh& in, ScanPointCloudMesh& out, const std::int32_t& nx,
                          const std::int32_t& ny) {
    if (!Usable(in)) {
        return;
    }
    const std::int32_t columns = in.width_;
    const std::int32_t rows = in.height_;
    const double zUnit = in.z_pitch_;
    const bool onlyX = nx >= 2 && ny < 2;
    const bool onlyY = nx < 2 && ny >= 2;
    const bool both = nx >= 3 && ny >= 3;
    if (!onlyX && !onlyY && !both) {
        return;
    }
    if (&in != &out) {
        out.heights16_.assign(in.heights16_.begin(),
                              in.heights16_.begin() + static_cast<std::ptrdiff_t>(in.CellCount()));
    }
    Code* dst = out.heights16_.data();
    const Code* src = in.heights16_.data();
    std::vector<Code> copy;
    if (&in == &out) {
        copy.assign(src, src + in.CellCount());
        src = copy.data();
    }
    const auto fillLine = [&](Code* line, std::ptrdiff_t stride, const Gap& gap) {
        for (std::int32_t k = 1; k < gap.j - gap.h; ++k) {
            line[(gap.h + k) * stride] = GapCode(gap, k);
        }
    };
    if (onlyX || both) {
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::size_t offset = static_cast<std::size_t>(r) * columns;
            ForEachGap(src + offset, 1, columns, nx, zUnit, in.x_pitch_,
                       [&](const Gap& gap) { fillLine(dst + offset, 1, gap); });
        }
    }
    if (onlyY) {
        for (std::int32_t c = 0; c < columns; ++c) {
            ForEachGap(src + c, columns, rows, ny, zUnit, in.y_pitch_,
                       [&](const Gap& gap) { fillLine(dst + c, columns, gap); });
        }
    }
    if (both) {
        // Gaps found in the input again; cells the X pass filled take the mean.
        for (std::int32_t c = 0; c < columns; ++c) {
            ForEachGap(src + c, columns, rows, ny, zUnit, in.y_pitch_, [&](const Gap& gap) {
                for (std::int32_t k = 1; k < gap.j - gap.h; ++k) {
                    Code& cell = dst[static_cast<std::size_t>(gap.h + k) * columns + c];
                    if (!CodeValues::Valid(cell)) {
                        cell = GapCode(gap, k);
                    } else {
                        cell = static_cast<Code>(std::trunc((cell + GapValue(gap, k)) / 2.0));
                    }
                }
            });
        }
    }
}

void CloudFilter::MedianFiler(const ScanPointCloudMesh& in, ScanPointCloudMesh& out, const std::int32_t& nx,
                              const std::int32_t& ny) {
    if (&in == &out) {
        MedianFiler(out, nx, ny);
        return;
    }
    if (!Usable(in) || (nx < 2 && ny < 2)) {
        return;
    }
    out.heights16_.resize(in.heights16_.size());
    const std::int32_t hx = std::min(nx >> 1, in.width_ / 2);
    const std::int32_t hy = std::min(ny >> 1, in.height_ / 2);
    MedianGrid<CodeValues>(in.heights16_.data(), out.heights16_.data(), in.width_, in.height_, nx, ny, hx,
                           hy);
}

void CloudFilter::MedianFiler(ScanPointCloudMesh& mesh, const std::int32_t& nx, const std::int32_t& ny) {
    if (!Usable(mesh) || (nx < 2 && ny < 2)) {
        return;
    }
    const std::int32_t hx = std::min(nx >> 1, mesh.width_ / 2);
    const std::int32_t hy = std::min(ny >> 1, mesh.height_ / 2);
    if (nx >= 2 && ny < 2) {
        // Row by row: only the current row is copied.
        std::vector<Code> row(static_cast<std::size_t>(mesh.width_));
        std::vector<Code> list;
        for (std::int32_t r = 0; r < mesh.height_; ++r) {
            Code* line = mesh.heights16_.data() + static_cast<std::size_t>(r) * mesh.width_;
            std::copy(line, line + mesh.width_, row.begin());
            MedianLine<CodeValues>(row.data(), line, 1, mesh.width_, hx, list);
        }
        return;
    }
    const std::vector<Code> copy(mesh.heights16_.begin(),
                                 mesh.heights16_.begin() + static_cast<std::ptrdiff_t>(mesh.CellCount()));
    MedianGrid<CodeValues>(copy.data(), mesh.heights16_.data(), mesh.width_, mesh.height_, nx, ny, hx, hy);
}

void CloudFilter::MeanFilter(const ScanPointCloudMesh& in, ScanPointCloudMesh& out, const std::int32_t& nx,
                             const std::int32_t& ny) {
    if (!Usable(in) || (nx < 2 && ny < 2)) {
        return;
    }
    std::vector<Code> copy;
    const Code* src = in.heights16_.data();
    if (&in == &out) {
        copy.assign(src, src + in.CellCount());
        src = copy.data();
    } else {
        out.heights16_.resize(in.heights16_.size());
    }
    Code* dst = out.heights16_.data();
    const std::int32_t columns = in.width_;
    const std::int32_t rows = in.height_;
    const std::int32_t hx = std::min(nx >> 1, columns / 2);
    const std::int32_t hy = std::min(ny >> 1, rows / 2);
    if (nx >= 2 && ny >= 2) {
        MeanCross(src, dst, columns, rows, hx, hy);
    } else if (nx >= 2) {
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::size_t offset = static_cast<std::size_t>(r) * columns;
            MeanLine(src + offset, dst + offset, 1, columns, hx);
        }
    } else {
        MeanOutliers(src, dst, columns, rows, hy, in.z_pitch_);
    }
}

void CloudFilter::MeanFilter(ScanPointCloudMesh& mesh, const std::int32_t& nx, const std::int32_t& ny) {
    if (!Usable(mesh) || (nx < 2 && ny < 2)) {
        return;
    }
    if (nx >= 2) {
        MeanFilter(static_cast<const ScanPointCloudMesh&>(mesh), mesh, nx, ny);
        return;
    }
    // Y alone in place smooths the columns.
    const std::vector<Code> copy(mesh.heights16_.begin(),
                                 mesh.heights16_.begin() + static_cast<std::ptrdiff_t>(mesh.CellCount()));
    const std::int32_t hy = std::min(ny >> 1, mesh.height_ / 2);
    for (std::int32_t c = 0; c < mesh.width_; ++c) {
        MeanLine(copy.data() + c, mesh.heights16_.data() + c, mesh.width_, mesh.height_, hy);
    }
}

void CloudFilter::Decimation(const ScanPointCloudMesh& in, ScanPointCloudMesh& out, const std::int32_t& nx,
                             const std::int32_t& ny) {
    if (!Usable(in)) {
        return;
    }
    // The new arrays are built before anything of out changes, so in may be out.
    DecimateInto(in, out, nx, ny);
}

void CloudFilter::Decimation(ScanPointCloudMesh& mesh, const std::int32_t& nx, const std::int32_t& ny) {
    Decimation(static_cast<const ScanPointCloudMesh&>(mesh), mesh, nx, ny);
}

void CloudFilter::MedianFiler1(ScanPointCloudMesh& mesh, const std::int32_t& nx, const std::int32_t& ny) {
    if (mesh.CellCount() == 0 || mesh.heights_.size() < mesh.CellCount() || (nx < 2 && ny < 2)) {
        return;
    }
    const std::vector<float> copy(mesh.heights_.begin(),
                                  mesh.heights_.begin() + static_cast<std::ptrdiff_t>(mesh.CellCount()));
    MedianGrid<FloatValues>(copy.data(), mesh.heights_.data(), mesh.width_, mesh.height_, nx, ny, nx >> 1,
                            ny >> 1);
}

void CloudFilter::MedianFiler3(ScanPointCloudMesh& mesh, const std::int32_t& nx, const std::int32_t& ny) {
    if (nx < 2 || ny > 1 || mesh.width_ <= 0 ||
        mesh.heights_.size() < static_cast<std::size_t>(mesh.width_)) {
        return;
    }
    const std::int32_t h = nx >> 1;
    const std::vector<float> row(mesh.heights_.begin(), mesh.heights_.begin() + mesh.width_);
    std::vector<float> window;
    for (std::int32_t c = 0; c < mesh.width_; ++c) {
        window.assign(row.begin() + std::max(0, c - h), row.begin() + std::min(c + h, mesh.width_ - 1) + 1);
        std::sort(window.begin(), window.end());
        mesh.heights_[static_cast<std::size_t>(c)] = MedianOf<FloatValues>(window);
    }
}

void CloudFilter::Sort0(ScanPointCloudMesh& mesh) {
    std::sort(mesh.heights_.begin(), mesh.heights_.end());
}

void CloudFilter::Sortq(ScanPointCloudMesh& mesh) {
    std::stable_sort(mesh.heights_.begin(), mesh.heights_.end());
}

void CloudFilter::SortQuick(ScanPointCloudMesh& mesh) {
    if (mesh.heights_.size() < 2 ||
        mesh.heights_.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return;
    }
    std::int32_t low = 0;
    std::int32_t high = static_cast<std::int32_t>(mesh.heights_.size()) - 1;
    Qsort(mesh.heights_, low, high);
}

std::int32_t partition(std::vector<float>& values, std::int32_t& low, std::int32_t& high) {
    const float pivot = values[static_cast<std::size_t>(low)];
    std::int32_t i = low;
    std::int32_t j = high;
    while (i < j) {
        while (i < j && values[static_cast<std::size_t>(j)] > pivot) {
            --j;
        }
        values[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(j)];
        while (i < j && values[static_cast<std::size_t>(i)] <= pivot) {
            ++i;
        }
        values[static_cast<std::size_t>(j)] = values[static_cast<std::size_t>(i)];
    }
    values[static_cast<std::size_t>(i)] = pivot;
    return i;
}

// Iterative on the larger side, so a sorted input cannot exhaust the stack.
void Qsort(std::vector<float>& values, std::int32_t& low, std::int32_t& high) {
    std::int32_t lo = std::max(low, 0);
    std::int32_t hi = std::min(high, static_cast<std::int32_t>(values.size()) - 1);
    while (lo < hi) {
        const std::int32_t p = partition(values, lo, hi);
        if (p - lo < hi - p) {
            std::int32_t left = p - 1;
            Qsort(values, lo, left);
            lo = p + 1;
        } else {
            std::int32_t right = p + 1;
            Qsort(values, right, hi);
            hi = p - 1;
        }
    }
}

float getmid(std::vector<float> values, std::int32_t& low, std::int32_t& high, std::int32_t& mid) {
    mid = (low + high) / 2;
    if (low < 0 || high < low || static_cast<std::size_t>(high) >= values.size()) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    std::int32_t lo = low;
    std::int32_t hi = high;
    for (;;) {
        const std::int32_t p = partition(values, lo, hi);
        if (p == mid) {
            break;
        }
        if (p < mid) {
            lo = p + 1;
        } else {
            hi = p - 1;
        }
    }
    const float middle = values[static_cast<std::size_t>(mid)];
    if ((high - low + 1) % 2 == 1) {
        return middle;
    }
    // What sits right of the middle after the partitions.
    return (values[static_cast<std::size_t>(mid) + 1] + middle) / 2.0F;
}

}  // namespace Quorvane::scan
