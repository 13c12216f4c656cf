// The per-frame road of processor-found line centres, written for speed:
// the arithmetic is the per-point road's, term for term and in the same
// order, so every profile comes out bit for bit the same. What changed: the
// points go through in blocks small enough that every array of a block stays
// in the first-level cache; within a block each step is a loop of vector
// lanes written with the compiler's vector types (eight single-precision
// lanes for the affine step, four double lanes for the grid positions and
// what each pair offers its grid points), so it is vector code on every
// compiler and processor; only the placing of the pairs'
// heights on the grid, where neighbouring pairs meet, walks one pair at a
// time. The grid X is worked out from its index where it is used.

#include "Quorvane/recon/DirectLineSampler.h"

#include "Quorvane/recon/LineChoice.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace Quorvane::scan {
namespace {

constexpr double kLastValid = 999999999.0;
constexpr double kTolerance = 0.001;
constexpr float kNoPoint = 1e9f;
// Image pixels per affine cell side on this road (16).
constexpr std::int32_t kCellShift = 4;
// Lanes of the vector loops.
constexpr std::size_t kLanes = 4;

// A grid point no pair reached yet. Below every height, so the larger
// height is kept by a maximum that needs no branch.
constexpr double kEmpty = -std::numeric_limits<double>::infinity();

// Four lanes of each width: written once, built as two 128-bit halves, as
// one 256-bit vector, or as the processor's own four-lane registers.
using Doubles = double __attribute__((vector_size(32)));
using DoubleMasks = std::int64_t __attribute__((vector_size(32)));
using Ints = std::int32_t __attribute__((vector_size(16)));
using EightShorts = std::int16_t __attribute__((vector_size(16)));
// Eight lanes for the single-precision affine step: one 256-bit vector
// where the processor has them, two halves otherwise. They pass only between
// functions of this file that are built into their caller, so the note that
// such vectors are passed differently with and without 256-bit registers
// does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
constexpr std::size_t kWideLanes = 8;
using WideFloats = float __attribute__((vector_size(32)));
using WideInts = std::int32_t __attribute__((vector_size(32)));
using WideUints = std::uint32_t __attribute__((vector_size(32)));
using EightLanes = std::uint8_t __attribute__((vector_size(kWideLanes)));

// The small helpers are built into each build of the loops that use them
// (a call would pass the vectors through memory).
#define DIRECT_ROAD_INLINE [[gnu::always_inline]] inline

template <class Vector, class Scalar>
DIRECT_ROAD_INLINE Vector Load(const Scalar* from) {
    Vector v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

// The same bits seen as another vector of the same size.
template <class To, class From>
DIRECT_ROAD_INLINE To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// The four-double lanes are handed back through a reference: a processor
// build without 256-bit registers passes such vectors by value differently.
template <class Vector, class Scalar>
DIRECT_ROAD_INLINE void Load(Vector& v, const Scalar* from) {
    std::memcpy(&v, from, sizeof v);
}

template <class Vector, class Scalar>
DIRECT_ROAD_INLINE void Store(Scalar* to, const Vector& v) {
    std::memcpy(to, &v, sizeof v);
}

template <class Vector, class Scalar>
DIRECT_ROAD_INLINE Vector Splat(Scalar value) {
    const auto lane =
        static_cast<std::remove_cv_t<std::remove_reference_t<decltype(std::declval<Vector&>()[0])>>>(value);
    return Vector{lane, lane, lane, lane};
}

DIRECT_ROAD_INLINE bool AllLanes(Ints mask) {
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

// The two halves folded into one first: fewer moves out of the vector
// registers.
DIRECT_ROAD_INLINE bool AllLanes(const WideInts& mask) {
    return AllLanes(Ints{__builtin_shufflevector(mask, mask, 0, 1, 2, 3) &
                         __builtin_shufflevector(mask, mask, 4, 5, 6, 7)});
}

// The larger of the grid point and the offer kept at the grid point (an
// offer that is not a number, or no larger, leaves it as it is), as one
// lane of a vector: the processor's own maximum, where the plain form is
// built as a branch that the data decide.
DIRECT_ROAD_INLINE void Raise(double* at, double offer) {
    using One = double __attribute__((vector_size(8)));
    One held, offered = {offer};
    std::memcpy(&held, at, sizeof held);
    const One larger = offered > held ? offered : held;
    std::memcpy(at, &larger, sizeof larger);
}

// The value at `from` in all eight lanes, loaded straight into them.
DIRECT_ROAD_INLINE WideFloats SplatFrom(const float* from) {
    WideFloats lanes{};
    for (std::size_t lane = 0; lane < kWideLanes; ++lane) {
        lanes[lane] = *from;
    }
    return lanes;
}

DIRECT_ROAD_INLINE WideFloats WideSplat(float v) {
    return WideFloats{v, v, v, v, v, v, v, v};
}

DIRECT_ROAD_INLINE WideInts WideSplat(std::int32_t v) {
    return WideInts{v, v, v, v, v, v, v, v};
}

// Four lanes widened to doubles, written lane by lane: the compiler turns
// this into one conversion where it has 256-bit registers, which it does
// not for the vector conversion.
template <class Vector>
DIRECT_ROAD_INLINE Doubles Widen(const Vector& v) {
    return Doubles{static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
                   static_cast<double>(v[3])};
}

// The eight lanes widened to doubles and stored: converted as one vector and
// then split, which keeps them in registers (the single-precision halves
// taken first go through memory).
DIRECT_ROAD_INLINE void StoreWidened(double* to, const WideFloats& v) {
    using WideDoubles = double __attribute__((vector_size(64)));
    const WideDoubles wide = __builtin_convertvector(v, WideDoubles);
    Store(to, Doubles(__builtin_shufflevector(wide, wide, 0, 1, 2, 3)));
    Store(to + kLanes, Doubles(__builtin_shufflevector(wide, wide, 4, 5, 6, 7)));
}

// Lanes of N 32-bit whole numbers, doubles and double masks, for the loops
// the build with 128-bit registers only works in halves: it holds the masks
// of 128-bit vectors as they are, where those of wider ones are narrowed
// and widened again with every logical step.
// (Through a class: one compiler drops a vector attribute on an alias template.)
template <class Lane, std::size_t N>
struct LanesOf {
    typedef Lane type __attribute__((vector_size(sizeof(Lane) * N)));
};
template <std::size_t N>
using IntsOf = typename LanesOf<std::int32_t, N>::type;
template <std::size_t N>
using DoublesOf = typename LanesOf<double, N>::type;
template <std::size_t N>
using MasksOf = typename LanesOf<std::int64_t, N>::type;

// N lanes widened to doubles, lane by lane (one conversion).
template <std::size_t N>
DIRECT_ROAD_INLINE DoublesOf<N> WidenLanes(const IntsOf<N>& v) {
    DoublesOf<N> wide{};
    for (std::size_t lane = 0; lane < N; ++lane) {
        wide[lane] = static_cast<double>(v[lane]);
    }
    return wide;
}

template <std::size_t N>
using FloatsOf = typename LanesOf<float, N>::type;

// `value` in every lane.
template <class Lanes, class Value>
DIRECT_ROAD_INLINE Lanes Every(Value value) {
    using Lane = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<Lanes&>()[0])>>;
    Lanes lanes{};
    for (std::size_t lane = 0; lane < sizeof(Lanes) / sizeof(Lane); ++lane) {
        lanes[lane] = static_cast<Lane>(value);
    }
    return lanes;
}

// 0, 1, ... N - 1.
template <std::size_t N>
DIRECT_ROAD_INLINE IntsOf<N> LaneNumbers() {
    IntsOf<N> lanes{};
    for (std::size_t lane = 0; lane < N; ++lane) {
        lanes[lane] = static_cast<std::int32_t>(lane);
    }
    return lanes;
}

// |v| <= limit, by two comparisons (a 128-bit processor build may have no
// magnitude of 32-bit lanes).
template <class Vector>
DIRECT_ROAD_INLINE Vector Within(const Vector& v, std::int32_t limit) {
    return (v <= limit) & (v >= -limit);
}

bool InT(double t) {
    return (t >= -kTolerance) & (t <= 1.0 + kTolerance);
}

// The whole image coordinate a point is stored with (16 bits): a value out
// of range is bounded before it is converted.
template <std::size_t N>
DIRECT_ROAD_INLINE IntsOf<N> StoredIndex(const FloatsOf<N>& value) {
    const FloatsOf<N> bounded = ((value < 65535.0f) & (value > -65536.0f)) ? value : FloatsOf<N>{};
    return __builtin_convertvector(bounded, IntsOf<N>) & 0xFFFF;
}

// The X of grid point `index` less the X shift: as the grid is laid out,
// then shifted, so it equals the stored grid to the bit.
double GridX(double index, double xMin, double step, double shiftX) {
    return (xMin + index * step) - shiftX;
}

// The grid positions (grid index, before rounding) of four points; not a
// number for a point whose coordinates are not both below kLastValid (the
// larger is z where x is not a number, and then the position is not one
// either), which is refused. Checked ahead of the division, so the work
// after it has one check less.
DIRECT_ROAD_INLINE void GridPosition(Doubles& g, const double* xAt, const double* zAt, double shiftX,
                                     double xMin, double step) {
    Doubles x, z;
    Load(x, xAt), Load(z, zAt);
    const Doubles larger = x > z ? x : z;
    // All bits set: "not a number".
    const DoubleMasks refused = ~(larger <= kLastValid);
    g = BitCast<Doubles>(BitCast<DoubleMasks>((x + shiftX) - xMin) | refused) / step;
}

// The loops of a block get a second build for processors with 256-bit
// vectors, chosen per call by a plain test of the processor (no
// loader-resolved function, so sanitizer builds take it too), unless the
// portable build is asked for. Both do the same arithmetic (no contraction
// either way), so both give the same bits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DIRECT_ROAD_WIDE 1
#endif

std::atomic<bool> portable_road{false};

[[maybe_unused]] bool WideRoad() {
#ifdef DIRECT_ROAD_WIDE
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide && !portable_road.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

// `Name` with its two builds of `Body` (an expression of the parameters):
// the portable one, the one for 256-bit vectors, and the choice between them.
// `kHalves` tells `Body` whether its build has 128-bit registers only, where
// some loops go better in halves (see IntsOf).
#ifdef DIRECT_ROAD_WIDE
#define DIRECT_ROAD_CLONES(Return, Name, Params, Args, Body)       \
    Return Name##Portable Params {                                 \
        [[maybe_unused]] constexpr bool kHalves = true;            \
        return Body;                                               \
    }                                                              \
    [[gnu::target("avx2")]] Return Name##Wide Params {             \
        [[maybe_unused]] constexpr bool kHalves = false;           \
        return Body;                                               \
    }                                                              \
    Return Name Params {                                           \
        return WideRoad() ? Name##Wide Args : Name##Portable Args; \
    }
#else
#define DIRECT_ROAD_CLONES(Return, Name, Params, Args, Body) \
    Return Name Params {                                     \
        [[maybe_unused]] constexpr bool kHalves = true;      \
        return Body;                                         \
    }
#endif

}  // namespace

// What stays the same for every point of a frame.
struct DirectLineSampler::Frame {
    // The affine grid (one zero cell when it is incomplete, which every point
    // then misses), its columns, and the full-sensor pixel limits it covers.
    const ReconstructionImgLightLine::AffineCell* cells;
    std::int32_t grid_columns;
    float column_limit, row_limit;
    float roi_left, roi_top;
    bool roi, half;
    // Fewer than 2^15 cells each way: a cell's row times the grid's columns
    // is a product of 16-bit numbers.
    bool small_grid;
    // The uniform grid and the measuring range.
    std::int32_t count;
    double x_min, shift_x, shift_z, step, z_bottom, z_top, z_jump;
    // The X of each grid point less the X shift (GridX), and room past the
    // last for a group of grid points to run over; on a uniform grid only.
    const double* grid_x;
};

// Room for a block's points, and for the vector loops to run past its end.
struct DirectLineSampler::Block {
    static constexpr std::size_t kSlots = kBlockPoints + 2 * kWideLanes;
    // The image coordinates a point is stored with, its millimetres, and the
    // grid index a pair starting there reaches first and the one a pair
    // ending there reaches last (-1 for a refused point).
    alignas(32) std::int32_t image_column[kSlots];
    alignas(32) std::int32_t image_row[kSlots];
    alignas(32) double x[kSlots];
    alignas(32) double z[kSlots];
    alignas(32) std::int32_t first[kSlots];
    alignas(32) std::int32_t last[kSlots];
    // Each point's affine cell and the column the affine step takes (not a
    // number off the cell grid), from the point's first pass to its second.
    alignas(32) std::int32_t cell[kSlots];
    alignas(32) float affine_column[kSlots];
    // One entry per pair of neighbours (point k and k + 1): the first grid
    // point it reaches and how many more, what it offers the two grid points
    // from there, and where they lie in the pair (for brightness).
    alignas(32) std::int32_t low[kSlots];
    alignas(32) std::int32_t span[kSlots];
    alignas(32) double z_low[kSlots];
    alignas(32) double z_next[kSlots];
    alignas(32) double t_low[kSlots];
    alignas(32) double t_next[kSlots];
    // Without brightness: the pairs that reach two grid points or more (and
    // those that take the slow road), those of a sparse line that reach
    // further than two, what each listed pair offers its two grid points side
    // by side, and whether any takes the slow road.
    alignas(32) std::int32_t reaching[kSlots];
    alignas(32) std::int32_t reaching_at[kSlots];
    alignas(32) double reaching_offers[2 * kSlots];
    // Without brightness: each grid point a pair of the slow road reaches
    // (one no wider than four grid steps, without a jump), and the pair.
    static constexpr std::size_t kWideSlots = 5 * kSlots + kLanes;
    alignas(32) std::int32_t wide_pair[kWideSlots];
    alignas(32) std::int32_t wide_grid[kWideSlots];
    bool reaching_slow;
    // A sparse line: how many pairs of the slow road `reaching` lists.
    std::size_t slow_pairs;
    // A sparse line whose pairs each reach two or three grid points, one
    // after the other: the pair of each grid point from the first one on.
    alignas(32) std::int32_t owner[3 * kSlots + kLanes];
    // Whether the block before was such a row.
    bool row_before;
};

namespace {

using Frame = DirectLineSampler::Frame;
using Block = DirectLineSampler::Block;
using AffineCell = ReconstructionImgLightLine::AffineCell;

// The lanes of a mask (each all ones or none) as the bits of a whole
// number (lane 0 the lowest).
DIRECT_ROAD_INLINE unsigned LaneBits(const Ints& mask) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_ps(BitCast<__m128>(mask)));
#else
    const Ints bits = mask & Ints{1, 2, 4, 8};
    return static_cast<unsigned>(bits[0] | bits[1] | bits[2] | bits[3]);
#endif
}

DIRECT_ROAD_INLINE unsigned LaneBits(const WideInts& mask) {
#if defined(__SSE2__)
    // The processor's own sign-bit gather, one per half.
    const __m128 low = BitCast<__m128>(Ints{__builtin_shufflevector(mask, mask, 0, 1, 2, 3)});
    const __m128 high = BitCast<__m128>(Ints{__builtin_shufflevector(mask, mask, 4, 5, 6, 7)});
    return static_cast<unsigned>(_mm_movemask_ps(low)) | static_cast<unsigned>(_mm_movemask_ps(high)) << 4;
#else
    const WideInts bits = mask & WideInts{1, 2, 4, 8, 16, 32, 64, 128};
    Ints four =
        __builtin_shufflevector(bits, bits, 0, 1, 2, 3) | __builtin_shufflevector(bits, bits, 4, 5, 6, 7);
    four |= __builtin_shufflevector(four, four, 2, 3, 0, 1);
    four |= __builtin_shufflevector(four, four, 1, 0, 3, 2);
    return static_cast<unsigned>(four[0]);
#endif
}

// Four vectors of eight lanes as four rows of each 128-bit half, turned
// into its columns: lane k of a, b, c and d in each half ends up in lanes
// 0-3 of the k-th one's half. Every step stays within the halves, so it is
// one lane move on either kind of processor.
template <class Vector>
DIRECT_ROAD_INLINE void TransposeHalves(Vector& a, Vector& b, Vector& c, Vector& d) {
    const Vector ab0 = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    const Vector ab1 = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
    const Vector cd0 = __builtin_shufflevector(c, d, 0, 8, 1, 9, 4, 12, 5, 13);
    const Vector cd1 = __builtin_shufflevector(c, d, 2, 10, 3, 11, 6, 14, 7, 15);
    a = __builtin_shufflevector(ab0, cd0, 0, 1, 8, 9, 4, 5, 12, 13);
    b = __builtin_shufflevector(ab0, cd0, 2, 3, 10, 11, 6, 7, 14, 15);
    c = __builtin_shufflevector(ab1, cd1, 0, 1, 8, 9, 4, 5, 12, 13);
    d = __builtin_shufflevector(ab1, cd1, 2, 3, 10, 11, 6, 7, 14, 15);
}

// The lanes of a group that spans three cells or more (the candidates of a
// noisy line, rows apart, do): each lane's cell terms loaded, lanes k and
// k + 4 side by side, and turned into lanes of terms within each 128-bit
// half; the same steps however many cells the group spans, where a round
// per cell went as many times round as the data decided. Every lane takes
// the same float arithmetic as with one cell for all.
DIRECT_ROAD_INLINE void AffineEight(const AffineCell* cells, const WideInts& cell, const WideFloats& column,
                                    const WideFloats& row, WideFloats& x, WideFloats& z) {
    using Four = FloatsOf<4>;
    // Terms 0-3 and 2-5.
    WideFloats low[4], high[4];
    for (std::size_t k = 0; k < 4; ++k) {
        const float* a = cells[cell[k]].data();
        const float* b = cells[cell[k + 4]].data();
        low[k] = __builtin_shufflevector(Load<Four>(a), Load<Four>(b), 0, 1, 2, 3, 4, 5, 6, 7);
        high[k] = __builtin_shufflevector(Load<Four>(a + 2), Load<Four>(b + 2), 0, 1, 2, 3, 4, 5, 6, 7);
    }
    // Terms 0-3 of every lane, and (the last two of the four) terms 4 and 5.
    TransposeHalves(low[0], low[1], low[2], low[3]);
    TransposeHalves(high[0], high[1], high[2], high[3]);
    const WideFloats &t0 = low[0], &t1 = low[1], &t2 = low[2], &t3 = low[3], &t4 = high[2], &t5 = high[3];
    x = t0 * column + t1 * row + t2;
    z = t3 * column + t4 * row + t5;
}

// The affine step of eight points in single precision: the eight lie in one
// cell mostly (a cell is sixteen columns wide), whose terms then serve every
// lane, and in at most two nearly always (the line rarely crosses two cell
// borders within eight columns), so the cells' terms are taken whole and the
// right one picked per lane; a group of three cells or more takes each
// lane's own.
DIRECT_ROAD_INLINE void AffineStep(const AffineCell* cells, const WideInts& cell, const WideFloats& column,
                                   const WideFloats& row, WideFloats& x, WideFloats& z) {
    const std::int32_t a = cell[0];
    const WideInts inA = cell == a;
    if (AllLanes(inA)) {
        const float* t = cells[a].data();
        x = SplatFrom(t) * column + SplatFrom(t + 1) * row + SplatFrom(t + 2);
        z = SplatFrom(t + 3) * column + SplatFrom(t + 4) * row + SplatFrom(t + 5);
        return;
    }
    const std::int32_t b = cell[kWideLanes - 1];
    if (!AllLanes(inA | (cell == b))) [[unlikely]] {
        AffineEight(cells, cell, column, row, x, z);
        return;
    }
    const float* ta = cells[a].data();
    const float* tb = cells[b].data();
    const WideFloats x0 = inA ? SplatFrom(ta) : SplatFrom(tb);
    const WideFloats x1 = inA ? SplatFrom(ta + 1) : SplatFrom(tb + 1);
    const WideFloats x2 = inA ? SplatFrom(ta + 2) : SplatFrom(tb + 2);
    const WideFloats z0 = inA ? SplatFrom(ta + 3) : SplatFrom(tb + 3);
    const WideFloats z1 = inA ? SplatFrom(ta + 4) : SplatFrom(tb + 4);
    const WideFloats z2 = inA ? SplatFrom(ta + 5) : SplatFrom(tb + 5);
    x = x0 * column + x1 * row + x2;
    z = z0 * column + z1 * row + z2;
}

// The whole parts of positions `at` (within [-1, 1e9], `whole` converted)
// as doubles, the same either way. clang's 256-bit build rounds `at` in
// place, lane by lane (one instruction): widening `whole` back takes lane
// moves, and those, not the division, bound the positions' loop. The
// portable build has no such rounding, and GCC rounds each lane apart.
template <bool Halves>
DIRECT_ROAD_INLINE Doubles WholeParts([[maybe_unused]] const Doubles& at, const Ints& whole) {
#if defined(__clang__)
    if constexpr (!Halves) {
        return Doubles{std::trunc(at[0]), std::trunc(at[1]), std::trunc(at[2]), std::trunc(at[3])};
    }
#endif
    return Widen(whole);
}

// The grid positions of points [0, size) of a block from their millimetres:
// the first grid index a pair starting at the point reaches (rounded up)
// and the last one a pair ending there reaches (rounded down), each with
// the 0.001 tolerance. The divisions run three groups ahead of the rest
// (into the block's spare room past the end), so several are in flight
// while the group they are ahead of is finished.
template <bool Halves>
DIRECT_ROAD_INLINE void PositionsBody(const Frame& f, Block& b, std::size_t size) {
    static_assert(DirectLineSampler::kBlockPoints % kLanes == 0 &&
                  DirectLineSampler::kBlockPoints + 4 * kLanes <= Block::kSlots);
    const double shiftX = f.shift_x, xMin = f.x_min, step = f.step;
    const Doubles refused = {-1.0, -1.0, -1.0, -1.0};
    const double* __restrict xs = b.x;
    const double* __restrict zs = b.z;
    std::int32_t* __restrict firsts = b.first;
    std::int32_t* __restrict lasts = b.last;
    Doubles g0, g1, g2;
    GridPosition(g0, xs, zs, shiftX, xMin, step);
    GridPosition(g1, xs + kLanes, zs + kLanes, shiftX, xMin, step);
    GridPosition(g2, xs + 2 * kLanes, zs + 2 * kLanes, shiftX, xMin, step);
    for (std::size_t i = 0; i < size; i += kLanes) {
        const Doubles g = g0;
        g0 = g1, g1 = g2;
        GridPosition(g2, xs + i + 3 * kLanes, zs + i + 3 * kLanes, shiftX, xMin, step);
        // Only whether an index lies on the grid counts where it does not:
        // a position is bounded to [-1, 1e9] (a refused point, not a number,
        // to -1), whose indices off the grid stay off it, by a maximum and a
        // minimum rather than selections.
        const Doubles above = g > refused ? g : refused;
        const Doubles at = above < 1e9 ? above : Every<Doubles>(1e9);
        const Ints whole = __builtin_convertvector(at, Ints);
        const Doubles part = at - WholeParts<Halves>(at, whole);
        // A mask lane is -1 where set: one up, or one down.
        Store(firsts + i, whole - __builtin_convertvector(part > kTolerance, Ints));
        Store(lasts + i, whole + __builtin_convertvector(part < -kTolerance, Ints));
    }
}

// What ConvertBody's first pass takes from the frame, in N lanes.
template <std::size_t N>
struct PixelTerms {
    FloatsOf<N> roi_left, roi_top, column_limit, row_limit;
    IntsOf<N> grid_columns;
};

template <std::size_t N>
DIRECT_ROAD_INLINE PixelTerms<N> PixelTermsOf(const Frame& f) {
    return {Every<FloatsOf<N>>(f.roi_left), Every<FloatsOf<N>>(f.roi_top), Every<FloatsOf<N>>(f.column_limit),
            Every<FloatsOf<N>>(f.row_limit), Every<IntsOf<N>>(f.grid_columns)};
}

// Points i to i + N - 1 on the full sensor: the columns and rows the affine
// step takes, whether each lies on the cell grid, and their whole pixels
// (0 off it).
template <std::size_t N>
struct PixelValues {
    FloatsOf<N> column, row;
    IntsOf<N> inside, whole_column, whole_row;
};

// Pixels of the image as the full sensor's, which the cell grid covers.
template <bool Roi, bool Half, std::size_t N>
DIRECT_ROAD_INLINE void OnSensor(const PixelTerms<N>& t, FloatsOf<N>& column, FloatsOf<N>& row) {
    if constexpr (Roi) {
        column += t.roi_left, row += t.roi_top;
    }
    if constexpr (Half) {
        column *= 2.0f, row *= 2.0f;
    }
}

template <bool Roi, bool Half, std::size_t N>
DIRECT_ROAD_INLINE void ReadPixels(const PixelTerms<N>& t, const float* __restrict columns,
                                   const float* __restrict rows, std::size_t i, PixelValues<N>& v) {
    using Floats = FloatsOf<N>;
    using Lanes = IntsOf<N>;
    v.column = Load<Floats>(columns + i), v.row = Load<Floats>(rows + i);
    OnSensor<Roi, Half, N>(t, v.column, v.row);
    v.inside = (v.column >= 0.0f) & (v.row >= 0.0f) & (v.column < t.column_limit) & (v.row < t.row_limit);
    v.whole_column = __builtin_convertvector(v.inside ? v.column : Floats{}, Lanes);
    v.whole_row = __builtin_convertvector(v.inside ? v.row : Floats{}, Lanes);
}

// The image coordinates the points are stored with.
template <bool Roi, bool Half, std::size_t N>
DIRECT_ROAD_INLINE void StoredPixels(const PixelTerms<N>& t, const PixelValues<N>& v, IntsOf<N>& column,
                                     IntsOf<N>& row) {
    if constexpr (Half) {
        column = StoredIndex<N>(v.column / 2.0f), row = StoredIndex<N>(v.row / 2.0f);
    } else if constexpr (Roi) {
        column = StoredIndex<N>(v.column - t.roi_left), row = StoredIndex<N>(v.row - t.roi_top);
    } else {
        column = v.whole_column, row = v.whole_row;  // below 65535 inside the grid
    }
}

// The affine cells of whole pixels on the full sensor.
template <bool SmallGrid, std::size_t N>
DIRECT_ROAD_INLINE IntsOf<N> CellsOf(const PixelTerms<N>& t, const IntsOf<N>& wholeColumn,
                                     const IntsOf<N>& wholeRow) {
    if constexpr (SmallGrid) {
        // Both factors bounded to 15 bits, which changes neither, so the
        // processor multiplies them as 16-bit numbers: a 32-bit product
        // takes several steps where it has no such instruction.
        return ((wholeRow >> kCellShift) & 0x7FFF) * (t.grid_columns & 0x7FFF) + (wholeColumn >> kCellShift);
    }
    return (wholeRow >> kCellShift) * t.grid_columns + (wholeColumn >> kCellShift);
}

// Points i to i + N - 1 of ConvertBody's first pass: their stored image
// coordinates, with Cells their affine cells (only the affine step reads
// them), and the columns the affine step takes.
template <bool Roi, bool Half, bool SmallGrid, bool Cells, std::size_t N>
DIRECT_ROAD_INLINE void PixelLanes(const PixelTerms<N>& t, const float* __restrict columns,
                                   const float* __restrict rows, Block& b, std::size_t i) {
    using Floats = FloatsOf<N>;
    using Lanes = IntsOf<N>;
    PixelValues<N> v;
    ReadPixels<Roi, Half, N>(t, columns, rows, i, v);
    if constexpr (Cells) {
        Store(b.cell + i, CellsOf<SmallGrid, N>(t, v.whole_column, v.whole_row));
    }
    Store(b.affine_column + i, v.inside ? v.column : Every<Floats>(std::numeric_limits<float>::quiet_NaN()));
    Lanes column, row;
    StoredPixels<Roi, Half, N>(t, v, column, row);
    Store(b.image_column + i, column);
    Store(b.image_row + i, row);
}

// The six terms of an affine cell, each in four lanes.
struct FourTerms {
    FloatsOf<4> t0, t1, t2, t3, t4, t5;
};

DIRECT_ROAD_INLINE FourTerms TermsOf(const AffineCell& cell) {
    using Four = FloatsOf<4>;
    const float* t = cell.data();
    const Four low = Load<Four>(t), high = Load<Four>(t + 2);
    return {__builtin_shufflevector(low, low, 0, 0, 0, 0),   __builtin_shufflevector(low, low, 1, 1, 1, 1),
            __builtin_shufflevector(high, high, 0, 0, 0, 0), __builtin_shufflevector(high, high, 1, 1, 1, 1),
            __builtin_shufflevector(high, high, 2, 2, 2, 2), __builtin_shufflevector(high, high, 3, 3, 3, 3)};
}

DIRECT_ROAD_INLINE void AffineTerms(const FourTerms& t, const FloatsOf<4>& column, const FloatsOf<4>& row,
                                    FloatsOf<4>& x, FloatsOf<4>& z) {
    x = t.t0 * column + t.t1 * row + t.t2;
    z = t.t3 * column + t.t4 * row + t.t5;
}

// The affine step of four points where the build works in halves: their
// cell's terms serve all four where they share one (a cell is sixteen
// columns wide), each lane's own otherwise, loaded and turned into lanes
// of terms, which costs the same however many cells the four span (the
// candidates of a noisy line, rows apart, span several).
DIRECT_ROAD_INLINE void AffineFour(const AffineCell* cells, const Ints& cell, const FloatsOf<4>& column,
                                   const FloatsOf<4>& row, FloatsOf<4>& x, FloatsOf<4>& z) {
    using Four = FloatsOf<4>;
    if (LaneBits(cell == cell[0]) == 0xF) {
        AffineTerms(TermsOf(cells[cell[0]]), column, row, x, z);
        return;
    }
    // Terms 0-3 and 2-5 of each lane's cell, each set turned into lanes.
    const float* a = cells[cell[0]].data();
    const float* b = cells[cell[1]].data();
    const float* c = cells[cell[2]].data();
    const float* d = cells[cell[3]].data();
    const Four a0 = Load<Four>(a), b0 = Load<Four>(b), c0 = Load<Four>(c), d0 = Load<Four>(d);
    const Four ab = __builtin_shufflevector(a0, b0, 0, 4, 1, 5);
    const Four cd = __builtin_shufflevector(c0, d0, 0, 4, 1, 5);
    FourTerms t;
    t.t0 = __builtin_shufflevector(ab, cd, 0, 1, 4, 5);
    t.t1 = __builtin_shufflevector(ab, cd, 2, 3, 6, 7);
    const Four a2 = Load<Four>(a + 2), b2 = Load<Four>(b + 2), c2 = Load<Four>(c + 2), d2 = Load<Four>(d + 2);
    const Four abLow = __builtin_shufflevector(a2, b2, 0, 4, 1, 5);
    const Four cdLow = __builtin_shufflevector(c2, d2, 0, 4, 1, 5);
    const Four abHigh = __builtin_shufflevector(a2, b2, 2, 6, 3, 7);
    const Four cdHigh = __builtin_shufflevector(c2, d2, 2, 6, 3, 7);
    t.t2 = __builtin_shufflevector(abLow, cdLow, 0, 1, 4, 5);
    t.t3 = __builtin_shufflevector(abLow, cdLow, 2, 3, 6, 7);
    t.t4 = __builtin_shufflevector(abHigh, cdHigh, 0, 1, 4, 5);
    t.t5 = __builtin_shufflevector(abHigh, cdHigh, 2, 3, 6, 7);
    AffineTerms(t, column, row, x, z);
}

// Points [from, to) of a block: their pixels on the full sensor, affine
// cells, stored image coordinates, millimetres and grid positions. A point
// off the cell grid (far, or not a number) is worked through cell 0 with a
// column that is not a number, so its X is not one either and the point is
// refused. Grid positions: the first grid index a pair starting at the point
// reaches (rounded up) and the last one a pair ending there reaches (rounded
// down), each with the 0.001 tolerance. With Halves (a build with 128-bit
// registers only) four points at a time: the masks of eight would be
// narrowed and widened again with every logical step.
template <bool Roi, bool Half, bool Positions, bool Affine, bool SmallGrid, bool Halves>
DIRECT_ROAD_INLINE void ConvertBody(const Frame& f, const float* __restrict columns,
                                    const float* __restrict rows, Block& b, std::size_t size) {
    const AffineCell* cells = f.cells;
    double* __restrict xs = b.x;
    double* __restrict zs = b.z;
    std::int32_t* __restrict cellOf = b.cell;
    float* __restrict affineColumns = b.affine_column;
    constexpr std::size_t kPart = Halves ? kLanes : kWideLanes;
    const PixelTerms<kPart> terms = PixelTermsOf<kPart>(f);
    for (std::size_t i = 0; i < size; i += kWideLanes) {
        for (std::size_t part = i; part < i + kWideLanes; part += kPart) {
            PixelLanes<Roi, Half, SmallGrid, Affine, kPart>(terms, columns, rows, b, part);
        }
    }
    if constexpr (!Affine) {
        return;  // the stored coordinates and the cells only
    }
    // The affine step in a pass of its own: the loads of a group's cell
    // terms then wait on one load of its cells, not on the whole chain from
    // the pixels, so the processor works on more groups at once. After the
    // first group, the groups start where the first cell border lies: a line
    // through neighbouring columns then meets a cell border between two
    // groups, not inside one (the groups overlap there, and the points both
    // work out come out the same). The spare slots past the points get a
    // cell and no column, for the groups that now run further past the end.
    const std::size_t end = (size + kWideLanes - 1) / kWideLanes * kWideLanes;
    static_assert((DirectLineSampler::kBlockPoints + 1 + kWideLanes - 1) / kWideLanes * kWideLanes +
                      kWideLanes <=
                  Block::kSlots);
    Store(cellOf + end, WideInts{});
    Store(affineColumns + end, WideSplat(std::numeric_limits<float>::quiet_NaN()));
    std::size_t border = 1;
    while (border < 2 * kWideLanes - 1 && cellOf[border] == cellOf[border - 1]) {
        ++border;
    }
    const std::size_t from = (border - 1) % kWideLanes + 1;
    for (std::size_t i = 0; i < size; i = i == 0 ? from : i + kWideLanes) {
        if constexpr (Halves) {
            using Four = FloatsOf<kLanes>;
            Four rowLow = Load<Four>(rows + i), rowHigh = Load<Four>(rows + i + kLanes);
            if constexpr (Roi) {
                rowLow += terms.roi_top, rowHigh += terms.roi_top;
            }
            if constexpr (Half) {
                rowLow *= 2.0f, rowHigh *= 2.0f;
            }
            const Ints cellLow = Load<Ints>(cellOf + i), cellHigh = Load<Ints>(cellOf + i + kLanes);
            const Four columnLow = Load<Four>(affineColumns + i);
            const Four columnHigh = Load<Four>(affineColumns + i + kLanes);
            Four xLow, zLow, xHigh, zHigh;
            // The eight share a cell nearly always (the groups start at a
            // cell border): its terms are turned into lanes once for both.
            const Ints first = Every<Ints>(cellLow[0]);
            if (LaneBits((cellLow == first) & (cellHigh == first)) == 0xF) [[likely]] {
                const FourTerms shared = TermsOf(cells[cellLow[0]]);
                AffineTerms(shared, columnLow, rowLow, xLow, zLow);
                AffineTerms(shared, columnHigh, rowHigh, xHigh, zHigh);
            } else {
                AffineFour(cells, cellLow, columnLow, rowLow, xLow, zLow);
                AffineFour(cells, cellHigh, columnHigh, rowHigh, xHigh, zHigh);
            }
            Store(xs + i, Widen(xLow));
            Store(zs + i, Widen(zLow));
            Store(xs + i + kLanes, Widen(xHigh));
            Store(zs + i + kLanes, Widen(zHigh));
        } else {
            WideFloats row = Load<WideFloats>(rows + i);
            if constexpr (Roi) {
                row += terms.roi_top;
            }
            if constexpr (Half) {
                row *= 2.0f;
            }
            WideFloats xSingle, zSingle;
            AffineStep(cells, Load<WideInts>(cellOf + i), Load<WideFloats>(affineColumns + i), row, xSingle,
                       zSingle);
            StoreWidened(xs + i, xSingle);
            StoreWidened(zs + i, zSingle);
        }
    }
    // A loop of its own: with the affine step in the same loop, the chain
    // from the pixels to the division is too long for the processor to
    // work on several groups at once.
    if constexpr (Positions) {
        PositionsBody<Halves>(f, b, size);
    }
}

// ConvertBody for the frame's settings; with `Positions` the grid positions too.
template <bool Positions, bool Affine, bool SmallGrid, bool Halves>
DIRECT_ROAD_INLINE void ConvertIn(const Frame& f, const float* columns, const float* rows, Block& b,
                                  std::size_t size) {
    if (f.half) {
        f.roi ? ConvertBody<true, true, Positions, Affine, SmallGrid, Halves>(f, columns, rows, b, size)
              : ConvertBody<false, true, Positions, Affine, SmallGrid, Halves>(f, columns, rows, b, size);
    } else {
        f.roi ? ConvertBody<true, false, Positions, Affine, SmallGrid, Halves>(f, columns, rows, b, size)
              : ConvertBody<false, false, Positions, Affine, SmallGrid, Halves>(f, columns, rows, b, size);
    }
}

// ConvertIn for the frame's grid size.
template <bool Positions, bool Affine, bool Halves>
DIRECT_ROAD_INLINE void ConvertWith(const Frame& f, const float* columns, const float* rows, Block& b,
                                    std::size_t size) {
    f.small_grid ? ConvertIn<Positions, Affine, true, Halves>(f, columns, rows, b, size)
                 : ConvertIn<Positions, Affine, false, Halves>(f, columns, rows, b, size);
}

DIRECT_ROAD_CLONES(void, Convert,
                   (const Frame& f, const float* columns, const float* rows, Block& b, std::size_t size,
                    bool positions),
                   (f, columns, rows, b, size, positions),
                   (positions ? ConvertWith<true, true, kHalves>(f, columns, rows, b, size)
                              : ConvertWith<false, true, kHalves>(f, columns, rows, b, size)))

// Convert without the millimetres: the stored coordinates, and whether each
// point lies on the cell grid.
DIRECT_ROAD_CLONES(void, StoredCoordinates,
                   (const Frame& f, const float* columns, const float* rows, Block& b, std::size_t size),
                   (f, columns, rows, b, size),
                   (ConvertWith<false, false, kHalves>(f, columns, rows, b, size)))

// Where ConvertChosenBody reads the chosen points' pixels: in the list,
// where their candidates follow one another there...
struct ListedPixels {
    const float* columns;
    const float* rows;
    DIRECT_ROAD_INLINE void Eight(std::size_t i, WideFloats& column, WideFloats& row) const {
        column = Load<WideFloats>(columns + i), row = Load<WideFloats>(rows + i);
    }
    DIRECT_ROAD_INLINE void Rest(std::size_t, std::size_t) const {}
};

// ... or gathered from the list's arrays by their candidates' sources into
// `columns` and `rows`, which the later passes read: built in registers
// from the loads (one store of eight, where stores one at a time bound the
// copy).
struct GatheredPixels {
    const LineCandidate* __restrict line;
    const float* __restrict columns_at;
    const float* __restrict rows_at;
    float* columns;
    float* rows;
    DIRECT_ROAD_INLINE void Eight(std::size_t i, WideFloats& column, WideFloats& row) const {
        for (std::size_t lane = 0; lane < kWideLanes; ++lane) {
            const std::uint32_t source = line[i + lane].source;
            column[lane] = columns_at[source], row[lane] = rows_at[source];
        }
        Store(columns + i, column), Store(rows + i, row);
    }
    DIRECT_ROAD_INLINE void Rest(std::size_t from, std::size_t size) const {
        for (std::size_t i = from; i < size; ++i) {
            const std::uint32_t source = line[i].source;
            columns[i] = columns_at[source], rows[i] = rows_at[source];
        }
    }
};

// Chosen points [0, size) of a block: their millimetres and grid positions
// (the block holds their records already). Every chosen point is a
// candidate, so it lies on the cell grid: its pixels need no check, but in
// the last group, part full, whose lanes past the points are read as they
// come. The affine step takes each group of eight from a point on in that
// point's own cell, the next group starting where the cell changes (or
// eight on): a chosen line leaves its one point per column where a column
// has none and now and then takes a point rows apart, so fixed groups span
// two cells or more about every other time, each then taking its lanes'
// own terms behind a branch the data decide. Groups overlap where a cell
// ends early; the one starting there writes its points last.
template <bool Roi, bool Half, bool SmallGrid, bool Halves, class Pixels>
DIRECT_ROAD_INLINE void ConvertChosenBody(const Frame& f, const Pixels& pixels, Block& b, std::size_t size) {
    const AffineCell* cells = f.cells;
    const float* __restrict columns = pixels.columns;
    const float* __restrict rows = pixels.rows;
    std::int32_t* __restrict cellOf = b.cell;
    double* __restrict xs = b.x;
    double* __restrict zs = b.z;
    const PixelTerms<kWideLanes> terms = PixelTermsOf<kWideLanes>(f);
    std::size_t i = 0;
    for (; i + kWideLanes <= size; i += kWideLanes) {
        WideFloats column, row;
        pixels.Eight(i, column, row);
        OnSensor<Roi, Half, kWideLanes>(terms, column, row);
        Store(cellOf + i, CellsOf<SmallGrid, kWideLanes>(terms, __builtin_convertvector(column, WideInts),
                                                         __builtin_convertvector(row, WideInts)));
    }
    if (i < size) {
        pixels.Rest(i, size);
        PixelValues<kWideLanes> v;
        ReadPixels<Roi, Half, kWideLanes>(terms, columns, rows, i, v);
        Store(cellOf + i, CellsOf<SmallGrid, kWideLanes>(terms, v.whole_column, v.whole_row));
    }
    // Bit k: whether point k + 1 lies in another cell than point k (with
    // room for the last load of eight bytes).
    alignas(8) std::uint8_t changes[Block::kSlots / kWideLanes + 8] = {};
    for (std::size_t k = 0; k + 1 < size; k += kWideLanes) {
        changes[k / kWideLanes] =
            static_cast<std::uint8_t>(LaneBits(Load<WideInts>(cellOf + k + 1) != Load<WideInts>(cellOf + k)));
    }
    // The changes from point i + 1 on, `ahead` of them known.
    std::uint64_t changed = Load<std::uint64_t>(changes);
    std::size_t ahead = 64;
    for (i = 0; i < size;) {
        if constexpr (Halves) {
            using Four = FloatsOf<kLanes>;
            WideFloats column = Load<WideFloats>(columns + i), row = Load<WideFloats>(rows + i);
            OnSensor<Roi, Half, kWideLanes>(terms, column, row);
            const FourTerms shared = TermsOf(cells[cellOf[i]]);
            Four xLow, zLow, xHigh, zHigh;
            AffineTerms(shared, __builtin_shufflevector(column, column, 0, 1, 2, 3),
                        __builtin_shufflevector(row, row, 0, 1, 2, 3), xLow, zLow);
            AffineTerms(shared, __builtin_shufflevector(column, column, 4, 5, 6, 7),
                        __builtin_shufflevector(row, row, 4, 5, 6, 7), xHigh, zHigh);
            Store(xs + i, Widen(xLow));
            Store(zs + i, Widen(zLow));
            Store(xs + i + kLanes, Widen(xHigh));
            Store(zs + i + kLanes, Widen(zHigh));
        } else {
            WideFloats column = Load<WideFloats>(columns + i), row = Load<WideFloats>(rows + i);
            OnSensor<Roi, Half, kWideLanes>(terms, column, row);
            const float* t = cells[cellOf[i]].data();
            StoreWidened(xs + i, SplatFrom(t) * column + SplatFrom(t + 1) * row + SplatFrom(t + 2));
            StoreWidened(zs + i, SplatFrom(t + 3) * column + SplatFrom(t + 4) * row + SplatFrom(t + 5));
        }
        const unsigned step = 1 + static_cast<unsigned>(__builtin_ctzll(changed | 0x80));
        i += step, changed >>= step, ahead -= step;
        if (ahead < kWideLanes) {
            changed = Load<std::uint64_t>(changes + i / kWideLanes) >> (i % kWideLanes);
            ahead = 64 - i % kWideLanes;
        }
    }
    PositionsBody<Halves>(f, b, size);
}

// ConvertChosenBody for the frame's settings.
template <bool Halves, class Pixels>
DIRECT_ROAD_INLINE void ConvertChosenWith(const Frame& f, const Pixels& pixels, Block& b, std::size_t size) {
    if (f.small_grid) {
        if (f.half) {
            f.roi ? ConvertChosenBody<true, true, true, Halves>(f, pixels, b, size)
                  : ConvertChosenBody<false, true, true, Halves>(f, pixels, b, size);
        } else {
            f.roi ? ConvertChosenBody<true, false, true, Halves>(f, pixels, b, size)
                  : ConvertChosenBody<false, false, true, Halves>(f, pixels, b, size);
        }
    } else if (f.half) {
        f.roi ? ConvertChosenBody<true, true, false, Halves>(f, pixels, b, size)
              : ConvertChosenBody<false, true, false, Halves>(f, pixels, b, size);
    } else {
        f.roi ? ConvertChosenBody<true, false, false, Halves>(f, pixels, b, size)
              : ConvertChosenBody<false, false, false, Halves>(f, pixels, b, size);
    }
}

// The lanes set in each eight-lane mask, in lane order, a byte each (the
// bytes past them are never read), and how many: one small load, widened,
// lists a group of eight pairs without a branch.
struct LaneLists {
    std::uint8_t lanes[256][kWideLanes];
    std::uint8_t count[256];
};

constexpr LaneLists MakeLaneLists() {
    LaneLists lists{};
    for (std::uint32_t mask = 0; mask < 256; ++mask) {
        std::uint32_t n = 0;
        for (std::uint32_t lane = 0; lane < kWideLanes; ++lane) {
            if ((mask >> lane) & 1U) {
                lists.lanes[mask][n++] = static_cast<std::uint8_t>(lane);
            }
        }
        lists.count[mask] = static_cast<std::uint8_t>(n);
    }
    return lists;
}

constexpr LaneLists kLaneLists = MakeLaneLists();

// Pairs k to k + N - 1 of ReachBody: their grid points, and the lanes of
// those that reach two grid points or more as bits (with List).
template <bool List, std::size_t N>
DIRECT_ROAD_INLINE unsigned ReachLanes(const Block& b, std::int32_t count, std::int32_t pairs, std::size_t k,
                                       std::int32_t* __restrict lows, std::int32_t* __restrict spans) {
    using Lanes = IntsOf<N>;
    const Lanes start = Load<Lanes>(b.first + k), end = Load<Lanes>(b.last + k + 1);
    // The larger from the sum (both within 1e9), one selection fewer.
    const Lanes lo = start < end ? start : end, hi = (start + end) - lo;
    Lanes joined = Within(Load<Lanes>(b.image_column + k) - Load<Lanes>(b.image_column + k + 1), 1) &
                   Within(Load<Lanes>(b.image_row + k) - Load<Lanes>(b.image_row + k + 1), 4) & (lo >= 0) &
                   (hi < count);
    const Lanes own = LaneNumbers<N>() + static_cast<std::int32_t>(k);
    if constexpr (List) {
        joined &= own < pairs;
    }
    const Lanes span = (hi - lo) | ~joined;  // -1: all bits set
    // A pair that breaks the line offers nothing, at a grid point of its
    // own: one shared by a run of such pairs would make each wait for the
    // one before it.
    Store(lows + k, joined ? lo : own & (own < count));
    Store(spans + k, span);
    if constexpr (List) {
        return LaneBits(span > 0);
    }
    return 0;
}

// The grid points of each pair, eight at a time (in two halves with
// Halves): whole numbers only. With List, the pairs that reach two grid
// points or more are also listed in `reaching` (each group stores eight
// entries, so the list runs up to eight past its end), and how many is
// returned; the lanes past the last pair then break the line, so they are
// neither listed nor looked at later.
template <bool List, bool Halves = false>
DIRECT_ROAD_INLINE std::size_t ReachBody(const Frame& f, Block& b, std::size_t pairs) {
    const std::int32_t count = f.count, last = static_cast<std::int32_t>(pairs);
    std::int32_t* __restrict lows = b.low;
    std::int32_t* __restrict spans = b.span;
    std::int32_t* __restrict reaching = b.reaching;
    std::size_t listed = 0;
    for (std::size_t k = 0; k < pairs; k += kWideLanes) {
        unsigned mask;
        if constexpr (Halves) {
            mask = ReachLanes<List, kLanes>(b, count, last, k, lows, spans) |
                   ReachLanes<List, kLanes>(b, count, last, k + kLanes, lows, spans) << kLanes;
        } else {
            mask = ReachLanes<List, kWideLanes>(b, count, last, k, lows, spans);
        }
        if constexpr (List) {
            const WideInts at = __builtin_convertvector(Load<EightLanes>(kLaneLists.lanes[mask]), WideInts);
            Store(reaching + listed, at + static_cast<std::int32_t>(k));
            listed += kLaneLists.count[mask];
        }
    }
    return listed;
}

// The lanes whose height step is the jump or more either way (or not a
// number): such a pair keeps only its two ends. Handed back through a
// reference: clang refuses a call returning four-lane vectors in the plain
// processor build.
template <class Vector, class Masks>
DIRECT_ROAD_INLINE void Jumps(const Vector& dz, double zJump, Masks& jump) {
    jump = ~((dz < zJump) & (dz > -zJump));
}

// What a pair offers its two grid points: the height there moved by the Z
// shift, kEmpty where it misses, and "not a number" at the second one for a
// pair that takes the slow road.
template <class Lanes, class Masks>
DIRECT_ROAD_INLINE void Offers(const Frame& f, const Lanes& height0, const Masks& misses0,
                               const Lanes& height1, const Masks& misses1, const Masks& slow, Lanes& zLow,
                               Lanes& zNext) {
    const Lanes notANumber = Every<Lanes>(std::numeric_limits<double>::quiet_NaN());
    const Lanes empty = Every<Lanes>(kEmpty);
    const double shiftZ = f.shift_z;
    zLow = misses0 ? empty : height0 + shiftZ;
    zNext = slow ? notANumber : misses1 ? empty : height1 + shiftZ;
}

DIRECT_ROAD_INLINE void StoreOffers(const Frame& f, const Doubles& height0, const DoubleMasks& misses0,
                                    const Doubles& height1, const DoubleMasks& misses1,
                                    const DoubleMasks& slow, double* __restrict zLow,
                                    double* __restrict zNext) {
    Doubles low, next;
    Offers(f, height0, misses0, height1, misses1, slow, low, next);
    Store(zLow, low);
    Store(zNext, next);
}

// Four pairs (points x0, z0 to x1, z1 reaching grid points from `low`
// `span` more): what each offers its two grid points, and with Collect
// where they lie in the pair.
template <std::size_t N>
struct PairsOf {
    IntsOf<N> low, span;
    DoublesOf<N> x0, x1, z0, z1;
};
using FourPairs = PairsOf<kLanes>;

// Where a pair's two grid points (X gridLow and gridNext) lie in it (x0 to
// x0 + xSpan; one half where it has no width), and whether each lies beyond
// the pair (with the 0.001 tolerance) or is not a number.
template <class Lanes, class Masks>
DIRECT_ROAD_INLINE void PlacesBetween(const Lanes& gridLow, const Lanes& gridNext, const Lanes& x0,
                                      const Lanes& xSpan, Lanes& t0, Lanes& t1, Masks& outside0,
                                      Masks& outside1) {
    const Lanes half = Every<Lanes>(0.5);
    const Masks apart = xSpan != 0.0;
    t0 = apart ? (gridLow - x0) / xSpan : half;
    t1 = apart ? (gridNext - x0) / xSpan : half;
    outside0 = ~((t0 >= -kTolerance) & (t0 <= 1.0 + kTolerance));
    outside1 = ~((t1 >= -kTolerance) & (t1 <= 1.0 + kTolerance));
}

// The same, the grid points' X worked out from `lowAt`.
template <class Lanes, class Masks>
DIRECT_ROAD_INLINE void PlacesInPairs(const Frame& f, const Lanes& lowAt, const Lanes& x0, const Lanes& xSpan,
                                      Lanes& t0, Lanes& t1, Masks& outside0, Masks& outside1) {
    const double xMin = f.x_min, step = f.step, shiftX = f.shift_x;
    const Lanes gridLow = (xMin + lowAt * step) - shiftX;
    const Lanes gridNext = (xMin + (lowAt + 1.0) * step) - shiftX;
    PlacesBetween(gridLow, gridNext, x0, xSpan, t0, t1, outside0, outside1);
}

template <bool Collect>
DIRECT_ROAD_INLINE void OfferFour(const Frame& f, const FourPairs& four, double* __restrict zLow,
                                  double* __restrict zNext, double* __restrict tLow,
                                  double* __restrict tNext) {
    constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
    const Doubles notANumber = {kNotANumber, kNotANumber, kNotANumber, kNotANumber};
    const double zBottom = f.z_bottom, zTop = f.z_top;
    const Doubles &x0 = four.x0, &x1 = four.x1, &z0 = four.z0, &z1 = four.z1;
    const Doubles lowAt = Widen(four.low), reach = Widen(four.span);
    const DoubleMasks within = reach == 0.0, wide = reach > 1.0, broken = reach < 0.0;
    const Doubles dz = z1 - z0;
    DoubleMasks jump;
    Jumps(dz, f.z_jump, jump);
    const DoubleMasks breaks = broken | wide | jump;
    Doubles t0, t1;
    DoubleMasks outside0, outside1;
    PlacesInPairs(f, lowAt, x0, x1 - x0, t0, t1, outside0, outside1);
    // A pair within one grid point gives it the mean.
    const Doubles height0 = within ? (z0 + z1) / 2 : z0 + dz * t0;
    const Doubles height1 = z0 + dz * t1;
    const DoubleMasks misses0 = breaks | (~within & outside0) | (height0 < zBottom) | (height0 > zTop);
    const DoubleMasks misses1 = breaks | within | outside1 | (height1 < zBottom) | (height1 > zTop);
    StoreOffers(f, height0, misses0, height1, misses1, wide | (~broken & jump), zLow, zNext);
    if constexpr (Collect) {
        Store(tLow, misses0 ? notANumber : t0);
        Store(tNext, misses1 ? notANumber : t1);
    }
}

// Two neighbouring values at each of four places, as the first ones
// (v[a], v[b], v[c], v[d]) and the second ones (v[a + 1], ...): four loads of
// two lanes each, where one lane at a time would take eight.
DIRECT_ROAD_INLINE void LoadNeighbours(const double* v, std::int32_t a, std::int32_t b, std::int32_t c,
                                       std::int32_t d, Doubles& first, Doubles& second) {
    using Two = double __attribute__((vector_size(16)));
    const Doubles ac = __builtin_shufflevector(Load<Two>(v + a), Load<Two>(v + c), 0, 1, 2, 3);
    const Doubles bd = __builtin_shufflevector(Load<Two>(v + b), Load<Two>(v + d), 0, 1, 2, 3);
    first = __builtin_shufflevector(ac, bd, 0, 4, 2, 6);
    second = __builtin_shufflevector(ac, bd, 1, 5, 3, 7);
}

// The same for two places: two loads of two lanes each.
DIRECT_ROAD_INLINE void LoadNeighbours(const double* v, std::int32_t a, std::int32_t b, DoublesOf<2>& first,
                                       DoublesOf<2>& second) {
    using Two = DoublesOf<2>;
    const Two atA = Load<Two>(v + a), atB = Load<Two>(v + b);
    first = __builtin_shufflevector(atA, atB, 0, 2);
    second = __builtin_shufflevector(atA, atB, 1, 3);
}

// OfferFour for the pairs OfferSplit lists: each keeps the line and reaches
// two grid points or more, or lies within one and jumps; PlaceSplit sends a
// pair that takes the slow road there without reading its offers, so
// neither a mean nor a break is worked out here, and a miss offers "not a
// number" as the slow road's does. Each pair's two offers go side by side,
// to be placed as one; `anySlow` gathers the slow lanes.
template <std::size_t N>
DIRECT_ROAD_INLINE void OfferListed(const Frame& f, const PairsOf<N>& four, double* __restrict offers,
                                    MasksOf<N>& anySlow) {
    using Lanes = DoublesOf<N>;
    using Masks = MasksOf<N>;
    const double zBottom = f.z_bottom, zTop = f.z_top;
    const Lanes &x0 = four.x0, &x1 = four.x1, &z0 = four.z0, &z1 = four.z1;
    const Lanes dz = z1 - z0;
    // Below the jump in magnitude, false for a step that is not a number.
    const Lanes magnitude = BitCast<Lanes>(BitCast<Masks>(dz) & std::numeric_limits<std::int64_t>::max());
    const Masks slow = (WidenLanes<N>(four.span) > 1.0) | ~(magnitude < f.z_jump);
    // The X of both grid points from the grid's table (the same bits).
    Lanes gridLow, gridNext;
    if constexpr (N == kLanes) {
        LoadNeighbours(f.grid_x, four.low[0], four.low[1], four.low[2], four.low[3], gridLow, gridNext);
    } else {
        LoadNeighbours(f.grid_x, four.low[0], four.low[1], gridLow, gridNext);
    }
    Lanes t0, t1;
    Masks outside0, outside1;
    PlacesBetween(gridLow, gridNext, x0, x1 - x0, t0, t1, outside0, outside1);
    const Lanes height0 = z0 + dz * t0;
    const Lanes height1 = z0 + dz * t1;
    const Masks misses0 = outside0 | (height0 < zBottom) | (height0 > zTop);
    const Masks misses1 = outside1 | (height1 < zBottom) | (height1 > zTop);
    // All bits set: "not a number", which the maximum passes over.
    const Lanes zLow = BitCast<Lanes>(BitCast<Masks>(height0 + f.shift_z) | misses0);
    const Lanes zNext = BitCast<Lanes>(BitCast<Masks>(height1 + f.shift_z) | misses1);
    if constexpr (N == kLanes) {
        Store(offers, Doubles(__builtin_shufflevector(zLow, zNext, 0, 4, 1, 5)));
        Store(offers + kLanes, Doubles(__builtin_shufflevector(zLow, zNext, 2, 6, 3, 7)));
    } else {
        static_assert(N == 2);
        Store(offers, Lanes(__builtin_shufflevector(zLow, zNext, 0, 2)));
        Store(offers + 2, Lanes(__builtin_shufflevector(zLow, zNext, 1, 3)));
    }
    anySlow |= slow;
}

// What the pairs of a block (point k and k + 1) offer their grid points.
// Which pairs keep the line, and the grid points they reach: from `low`
// `span` more, or a span of -1 for a pair that breaks the line. Each pair
// of one or two grid points offers them a height, or kEmpty (or "not a
// number" at the second for a pair that takes the slow road: wider than one
// grid step, or a jump); with Collect also where the grid point lies in the
// pair, or "not a number" where it is left alone. Both grid points are
// worked out and the right ones kept, so no branch depends on the data.
// A height beyond the measuring range is no offer (one that is not a
// number would be passed over by the maximum).
template <bool Collect>
DIRECT_ROAD_INLINE void OfferEvery(const Frame& f, Block& b, std::size_t pairs) {
    for (std::size_t k = 0; k < pairs; k += kLanes) {
        FourPairs four{};
        four.low = Load<Ints>(b.low + k), four.span = Load<Ints>(b.span + k);
        Load(four.x0, b.x + k), Load(four.x1, b.x + k + 1), Load(four.z0, b.z + k),
            Load(four.z1, b.z + k + 1);
        OfferFour<Collect>(f, four, b.z_low + k, b.z_next + k, b.t_low + k, b.t_next + k);
    }
}

template <bool Collect>
DIRECT_ROAD_INLINE void OfferBody(const Frame& f, Block& b, std::size_t pairs) {
    ReachBody<false>(f, b, pairs);
    OfferEvery<Collect>(f, b, pairs);
}

// The lanes of a four-lane mask (each all ones or none) as the bits of a
// whole number (lane 0 the lowest).
DIRECT_ROAD_INLINE unsigned FourLaneBits(const DoubleMasks& mask) {
    return LaneBits(__builtin_convertvector(mask, Ints));
}

// The lanes set in each four-lane mask, in lane order (the entries past
// them are never read): one load lists a group of four.
using FourLaneList = std::array<std::int32_t, kLanes>;

constexpr std::array<FourLaneList, 16> MakeFourLaneLists() {
    std::array<FourLaneList, 16> lists{};
    for (std::uint32_t mask = 0; mask < 16; ++mask) {
        std::size_t n = 0;
        for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
            if ((mask >> lane) & 1U) {
                lists[mask][n++] = static_cast<std::int32_t>(lane);
            }
        }
    }
    return lists;
}

alignas(16) constexpr std::array<FourLaneList, 16> kFourLaneLists = MakeFourLaneLists();

// What four pairs (points x0, z0 to x1, z1, joined and not of the slow
// road where `usable`) offer grid points `low` + J and `low` + J + 1, side by
// side per pair, placed at once as one (two such grid points of one pair
// and the next never overlap along a line but where a grid point lies on a
// point). A pair that does not reach a grid point offers "not a number",
// which the maximum passes over; one within one grid point offers it the
// mean.
// N pairs at a time: four, or two in a build that works in halves.
template <std::int32_t J, std::size_t N>
DIRECT_ROAD_INLINE void SpreadFour(const Frame& f, const IntsOf<N>& low, const DoublesOf<N>& reach,
                                   const MasksOf<N>& usable, const DoublesOf<N>& x0, const DoublesOf<N>& x1,
                                   const DoublesOf<N>& z0, const DoublesOf<N>& z1, double* __restrict work) {
    using Two = double __attribute__((vector_size(16)));
    using Lanes = DoublesOf<N>;
    using Masks = MasksOf<N>;
    const double xMin = f.x_min, step = f.step, shiftX = f.shift_x, shiftZ = f.shift_z;
    const double zBottom = f.z_bottom, zTop = f.z_top;
    const Lanes half = Every<Lanes>(0.5);
    const Lanes lowAt = WidenLanes<N>(low);
    const Lanes dz = z1 - z0, xSpan = x1 - x0;
    const Masks apart = xSpan != 0.0;
    const Lanes t0 =
        apart ? (((xMin + (lowAt + static_cast<double>(J)) * step) - shiftX) - x0) / xSpan : half;
    const Lanes t1 =
        apart ? (((xMin + (lowAt + static_cast<double>(J + 1)) * step) - shiftX) - x0) / xSpan : half;
    Lanes height0 = z0 + dz * t0;
    const Lanes height1 = z0 + dz * t1;
    Masks kept0 = usable & (reach >= static_cast<double>(J)) & (t0 >= -kTolerance) & (t0 <= 1.0 + kTolerance);
    if constexpr (J == 0) {
        const Masks within = reach == 0.0;
        height0 = within ? (z0 + z1) / 2 : height0;
        kept0 |= usable & within;
    }
    const Masks kept1 =
        usable & (reach >= static_cast<double>(J + 1)) & (t1 >= -kTolerance) & (t1 <= 1.0 + kTolerance);
    const Masks missed0 = ~kept0 | (height0 < zBottom) | (height0 > zTop);
    const Masks missed1 = ~kept1 | (height1 < zBottom) | (height1 > zTop);
    // All bits set: "not a number".
    const Lanes offer0 = BitCast<Lanes>(BitCast<Masks>(height0 + shiftZ) | missed0);
    const Lanes offer1 = BitCast<Lanes>(BitCast<Masks>(height1 + shiftZ) | missed1);
    Two offers[N];
    if constexpr (N == kLanes) {
        const Doubles pairs01 = __builtin_shufflevector(offer0, offer1, 0, 4, 1, 5);
        const Doubles pairs23 = __builtin_shufflevector(offer0, offer1, 2, 6, 3, 7);
        offers[0] = __builtin_shufflevector(pairs01, pairs01, 0, 1);
        offers[1] = __builtin_shufflevector(pairs01, pairs01, 2, 3);
        offers[2] = __builtin_shufflevector(pairs23, pairs23, 0, 1);
        offers[3] = __builtin_shufflevector(pairs23, pairs23, 2, 3);
    } else {
        static_assert(N == 2);
        offers[0] = __builtin_shufflevector(offer0, offer1, 0, 2);
        offers[1] = __builtin_shufflevector(offer0, offer1, 1, 3);
    }
#pragma GCC unroll 4
    for (std::size_t lane = 0; lane < N; ++lane) {
        double* const at = work + low[lane] + J;
        const Two held = Load<Two>(at);
        Store(at, Two(offers[lane] > held ? offers[lane] : held));
    }
}

// Without brightness, a sparse line (most pairs reach two grid points or
// more): every pair's first two grid points, four pairs at a time, then
// the third and fourth of the pairs that reach them, listed. The pairs of
// the slow road (wider than four grid points, or a jump) are listed in
// `reaching`, for PlaceSlowList. No test of a lane's data takes a branch.
// The four-lane mask of two halves.
DIRECT_ROAD_INLINE DoubleMasks Joined(const MasksOf<2>& low, const MasksOf<2>& high) {
    return __builtin_shufflevector(low, high, 0, 1, 2, 3);
}

// Pairs k to k + N - 1 of OfferSpreadBody's first pass; answers the lanes
// that reach further than two grid points (and are not of the slow road).
template <std::size_t N>
DIRECT_ROAD_INLINE MasksOf<N> SpreadLanes(const Frame& f, const Block& b, std::size_t k, MasksOf<N>& anySlow,
                                          double* __restrict work) {
    using Lanes = DoublesOf<N>;
    using Masks = MasksOf<N>;
    const IntsOf<N> span = Load<IntsOf<N>>(b.span + k), low = Load<IntsOf<N>>(b.low + k);
    Lanes x0, x1, z0, z1;
    Load(x0, b.x + k), Load(x1, b.x + k + 1), Load(z0, b.z + k), Load(z1, b.z + k + 1);
    const Lanes reach = WidenLanes<N>(span);
    Masks jump;
    Jumps(z1 - z0, f.z_jump, jump);
    const Masks joined = reach >= 0.0;
    const Masks slow = joined & ((reach > 3.0) | jump);
    anySlow |= slow;
    const Masks usable = joined & ~slow;
    SpreadFour<0, N>(f, low, reach, usable, x0, x1, z0, z1, work);
    return usable & (reach > 1.0);
}

template <bool Halves>
DIRECT_ROAD_INLINE void OfferSpreadBody(const Frame& f, Block& b, std::size_t pairs,
                                        double* __restrict work) {
    const double zJump = f.z_jump;
    const std::int32_t* __restrict spans = b.span;
    const std::int32_t* __restrict lows = b.low;
    const double* __restrict xs = b.x;
    const double* __restrict zs = b.z;
    std::int32_t* __restrict further = b.reaching_at;
    std::size_t furtherCount = 0;
    constexpr std::size_t kPart = Halves ? kLanes / 2 : kLanes;
    MasksOf<kPart> slowLanes{};
    // A copy the offers' stores cannot reach, so its terms stay in registers.
    const Frame frame = f;
    for (std::size_t k = 0; k < pairs; k += kLanes) {
        DoubleMasks longer;
        if constexpr (Halves) {
            const MasksOf<kPart> low = SpreadLanes<kPart>(frame, b, k, slowLanes, work);
            longer = Joined(low, SpreadLanes<kPart>(frame, b, k + kPart, slowLanes, work));
        } else {
            longer = SpreadLanes<kPart>(frame, b, k, slowLanes, work);
        }
        const unsigned bits = FourLaneBits(longer);
        Store(further + furtherCount, Load<Ints>(kFourLaneLists[bits].data()) + static_cast<std::int32_t>(k));
        furtherCount += static_cast<std::size_t>(__builtin_popcount(bits));
    }
    bool anySlow = false;
    for (std::size_t lane = 0; lane < kPart; ++lane) {
        anySlow |= slowLanes[lane] != 0;
    }
    // The slow road is rare: its pairs are listed only where a block has one.
    std::size_t slowCount = 0;
    if (anySlow) [[unlikely]] {
        for (std::size_t k = 0; k < pairs; ++k) {
            const double dz = zs[k + 1] - zs[k];
            const bool jumps = !((dz < zJump) & (dz > -zJump));
            b.reaching[slowCount] = static_cast<std::int32_t>(k);
            slowCount += (spans[k] >= 0) & ((spans[k] > 3) | jumps) ? 1 : 0;
        }
    }
    b.slow_pairs = slowCount;
    // The last group repeats the last listed pair, which changes nothing.
    for (std::size_t j = furtherCount; j % kLanes != 0; ++j) {
        further[j] = further[furtherCount - 1];
    }
    const MasksOf<kPart> all = ~MasksOf<kPart>{};
    for (std::size_t j = 0; j < furtherCount; j += kLanes) {
        if constexpr (Halves) {
            for (std::size_t part = j; part < j + kLanes; part += kPart) {
                const std::int32_t k0 = further[part], k1 = further[part + 1];
                const IntsOf<kPart> low = {lows[k0], lows[k1]};
                const IntsOf<kPart> span = {spans[k0], spans[k1]};
                DoublesOf<kPart> x0, x1, z0, z1;
                LoadNeighbours(xs, k0, k1, x0, x1);
                LoadNeighbours(zs, k0, k1, z0, z1);
                SpreadFour<2, kPart>(frame, low, WidenLanes<kPart>(span), all, x0, x1, z0, z1, work);
            }
        } else {
            const std::int32_t k0 = further[j], k1 = further[j + 1], k2 = further[j + 2], k3 = further[j + 3];
            const Ints low = {lows[k0], lows[k1], lows[k2], lows[k3]};
            const Ints span = {spans[k0], spans[k1], spans[k2], spans[k3]};
            Doubles x0, x1, z0, z1;
            LoadNeighbours(xs, k0, k1, k2, k3, x0, x1);
            LoadNeighbours(zs, k0, k1, k2, k3, z0, z1);
            SpreadFour<2, kPart>(frame, low, Widen(span), all, x0, x1, z0, z1, work);
        }
    }
}

// What pair k of a row (two or three grid points, no jump, a width)
// offers its last grid point, as RowPoints works it out.
double LastOffer(const Frame& f, const Block& b, std::size_t k) {
    const double x0 = b.x[k], x1 = b.x[k + 1], z0 = b.z[k], z1 = b.z[k + 1];
    const double at = static_cast<double>(b.low[k] + b.span[k]);
    const double t = (((f.x_min + at * f.step) - f.shift_x) - x0) / (x1 - x0);
    const double height = z0 + (z1 - z0) * t;
    const bool kept = InT(t) & (height >= f.z_bottom) & (height <= f.z_top);
    return kept ? height + f.shift_z : std::numeric_limits<double>::quiet_NaN();
}

// Pairs k to k + N - 1 of SpreadRowBody's check: lanes not zero where a
// pair breaks the row (it does not reach two or three grid points or does
// not end where the next one starts or just before it), and in `shared`
// those whose last grid point the next pair starts at (a point lies on it).
// Whole numbers only: a jump or a pair of no width is found where RowPoints
// reads the pair anyway. Both conditions ask for a number of 0 or 1 (the
// span less one, and how far past this pair's end the next one starts), so
// the bits above the lowest of the two ORed tell both without a comparison.
template <std::size_t N>
DIRECT_ROAD_INLINE IntsOf<N> RowBreaks(const Block& b, std::size_t k, std::int32_t pairs, IntsOf<N>& shared) {
    using Whole = IntsOf<N>;
    const Whole span = Load<Whole>(b.span + k), low = Load<Whole>(b.low + k);
    const Whole own = LaneNumbers<N>() + static_cast<std::int32_t>(k);
    // The last pair has no next one to meet; the lanes past it are left out.
    const Whole ahead = Load<Whole>(b.low + k + 1) - (low + span);
    const Whole more = own + 1 < pairs;
    shared |= (ahead == 0) & more;
    return ((span - 1) | (ahead & more)) & ~1 & (own < pairs);
}

// Grid points i to i + N - 1 of a row (from its first one, `first`), each
// of the pair `owners` names: what the pair offers it onto the grid, kept
// where it is the larger. With Last, the lanes from `n` on offer nothing.
// A pair that jumps or has no width does not keep to the row: its lanes
// offer nothing and are cleared in `even`.
template <std::size_t N, bool Last>
DIRECT_ROAD_INLINE void RowPoints(const Frame& f, const Block& b, const std::int32_t* __restrict owners,
                                  std::int32_t first, std::int32_t i, std::int32_t n, double* __restrict work,
                                  MasksOf<N>& even) {
    using Lanes = DoublesOf<N>;
    using Masks = MasksOf<N>;
    Lanes x0, x1, z0, z1;
    if constexpr (N == kLanes) {
        const std::int32_t* const o = owners + i;
        LoadNeighbours(b.x, o[0], o[1], o[2], o[3], x0, x1);
        LoadNeighbours(b.z, o[0], o[1], o[2], o[3], z0, z1);
    } else {
        static_assert(N == 2);
        LoadNeighbours(b.x, owners[i], owners[i + 1], x0, x1);
        LoadNeighbours(b.z, owners[i], owners[i + 1], z0, z1);
    }
    Lanes gridX;
    Load(gridX, f.grid_x + first + i);
    const Lanes dx = x1 - x0, dz = z1 - z0;
    // Below the jump in magnitude: -jump < dz < jump, false for a step that
    // is not a number.
    const Lanes magnitude = BitCast<Lanes>(BitCast<Masks>(dz) & std::numeric_limits<std::int64_t>::max());
    const Masks keeps = (magnitude < f.z_jump) & (dx != 0.0);
    even &= keeps;
    const Lanes t = (gridX - x0) / dx;
    const Lanes height = z0 + dz * t;
    Masks kept =
        keeps & (t >= -kTolerance) & (t <= 1.0 + kTolerance) & (height >= f.z_bottom) & (height <= f.z_top);
    if constexpr (Last) {
        kept &= __builtin_convertvector(LaneNumbers<N>() + i < n, Masks);
    }
    // All bits set: "not a number", which the maximum passes over.
    const Lanes offer = BitCast<Lanes>(BitCast<Masks>(height + f.shift_z) | ~kept);
    Lanes held;
    Load(held, work + first + i);
    Store(work + first + i, Lanes(offer > held ? offer : held));
}

// Without brightness, a sparse line whose pairs each reach two or three
// grid points and end where the next one starts (as a line across the
// image at a grid finer than its columns does): each grid point is reached
// by one pair of the block (or two, where a point lies on it). The pair of
// each grid point is written down first, then the grid points are worked
// out four at a time, each once: no pass over the pairs again, no list, no
// branch on a lane's data. Answers false for a block that does not keep to
// that, having placed at most offers of pairs that keep to it, which the
// general road, taking the block then, places again to the same maximum.
template <bool Halves>
DIRECT_ROAD_INLINE bool SpreadRowBody(const Frame& f, Block& b, std::size_t pairs, double* __restrict work) {
    constexpr std::size_t kPart = Halves ? kLanes / 2 : kLanes;
    constexpr std::size_t kCheck = 2 * kLanes;
    // The pairs that break the line at the block's ends (where it leaves
    // the measuring area) are left out of the row.
    std::size_t from = 0, to = pairs;
    while (from < to && b.span[from] < 0) {
        ++from;
    }
    while (to > from && b.span[to - 1] < 0) {
        --to;
    }
    if (from == to) {
        return false;
    }
    const std::int32_t last = static_cast<std::int32_t>(to);
    // The pairs whose last grid point the next one starts at are listed
    // (each group stores eight entries), as ReachBody lists.
    IntsOf<kCheck> breaks{};
    std::int32_t* __restrict sharing = b.reaching;
    std::size_t shared = 0;
    for (std::size_t k = from; k < to; k += kCheck) {
        IntsOf<kCheck> at{};
        breaks |= RowBreaks<kCheck>(b, k, last, at);
        const unsigned mask = LaneBits(WideInts(at));
        const WideInts lanes = __builtin_convertvector(Load<EightLanes>(kLaneLists.lanes[mask]), WideInts);
        Store(sharing + shared, lanes + static_cast<std::int32_t>(k));
        shared += kLaneLists.count[mask];
    }
    if (!AllLanes(WideInts(breaks == 0))) {
        return false;
    }
    b.slow_pairs = 0;
    // Each pair's number from its first grid point on, in pair order: the
    // next pair's overwrites what lies past this one's last; the last one
    // also stands past the row's end, for the group that runs past it.
    const std::int32_t first = b.low[from];
    std::int32_t* __restrict owners = b.owner;
    Ints owner = Ints{} + static_cast<std::int32_t>(from);
    for (std::size_t k = from; k < to; ++k) {
        Store(owners + (b.low[k] - first), owner);
        owner += 1;
    }
    const std::int32_t n = b.low[to - 1] + b.span[to - 1] - first + 1;
    Store(owners + n, owner - 1);
    // A copy the grid's stores cannot reach, so its terms stay in registers.
    const Frame frame = f;
    constexpr auto kStep = static_cast<std::int32_t>(kPart);
    std::int32_t i = 0;
    MasksOf<kPart> even = Every<MasksOf<kPart>>(-1);
    for (; i + kStep <= n; i += kStep) {
        RowPoints<kPart, false>(frame, b, owners, first, i, n, work, even);
    }
    if (i < n) {
        RowPoints<kPart, true>(frame, b, owners, first, i, n, work, even);
    }
    bool allKeep = true;
    for (std::size_t lane = 0; lane < kPart; ++lane) {
        allKeep &= even[lane] != 0;
    }
    if (!allKeep) {
        return false;
    }
    // A grid point two pairs share has the next pair's offer: the one
    // before offers it too.
    for (std::size_t j = 0; j < shared; ++j) {
        const auto k = static_cast<std::size_t>(sharing[j]);
        Raise(work + b.low[k] + b.span[k], LastOffer(frame, b, k));
    }
    return true;
}

// Without brightness the order of the offers does not matter (the larger
// height wins), so the pairs go in two groups. Most pairs of a dense line
// hold a single grid point and offer it their mean: every pair is worked
// that way first, four at a time, with no division, and its mean goes onto
// the grid at once (the others offer "not a number", which the maximum
// passes over; one that jumps is listed for the slow road). Only the pairs
// that reach two grid points or more are then listed and worked in full,
// for PlaceSplit. Returns how many were listed, or kEveryPair where most
// pairs reach two grid points or more (a sparse line): OfferSpreadBody has
// then placed all but the pairs of the slow road.
constexpr std::size_t kEveryPair = ~std::size_t{0};

// Pairs k to k + N - 1 of OfferSplitBody's first pass: the mean of each
// within one grid point onto the grid, placed straight from the registers
// (not read back by a loop of their own); `slow` gathers the lanes within
// one grid point that jump.
template <std::size_t N>
DIRECT_ROAD_INLINE void PlaceMeans(const std::int32_t* __restrict spans, const double* __restrict zs,
                                   const std::int32_t* __restrict lows, std::size_t k, double shiftZ,
                                   double zJump, double zBottom, double zTop, double* __restrict work,
                                   MasksOf<N>& slow) {
    using Lanes = DoublesOf<N>;
    using Masks = MasksOf<N>;
    const IntsOf<N> span = Load<IntsOf<N>>(spans + k);
    Lanes z0, z1;
    Load(z0, zs + k), Load(z1, zs + k + 1);
    const Lanes reach = WidenLanes<N>(span);
    const Masks within = reach == 0.0;
    const Lanes dz = z1 - z0;
    Masks jump;
    Jumps(dz, zJump, jump);
    const Lanes mean = (z0 + z1) / 2;
    // A pair that jumps offers nothing here: it is listed for the slow road.
    // A miss offers "not a number" (all bits set).
    const Masks misses = ~within | jump | (mean < zBottom) | (mean > zTop);
    const Lanes offer = BitCast<Lanes>(BitCast<Masks>(mean + shiftZ) | misses);
    slow |= within & jump;
#pragma GCC unroll 4
    for (std::size_t lane = 0; lane < N; ++lane) {
        Raise(work + lows[k + lane], offer[lane]);
    }
}

template <bool Halves>
DIRECT_ROAD_INLINE std::size_t OfferSplitBody(const Frame& f, Block& b, std::size_t pairs,
                                              double* __restrict work) {
    // A block after a row is mostly one too: its pairs go without the list
    // of those that reach two grid points, which a row does not read.
    const bool tried = b.row_before;
    if (tried) {
        ReachBody<false, Halves>(f, b, pairs);
        if (SpreadRowBody<Halves>(f, b, pairs, work)) {
            return kEveryPair;
        }
    }
    std::size_t listed = ReachBody<true, Halves>(f, b, pairs);
    b.row_before = false;
    if (2 * listed > pairs) {
        b.row_before = !tried && SpreadRowBody<Halves>(f, b, pairs, work);
        if (!b.row_before) {
            OfferSpreadBody<Halves>(f, b, pairs, work);
        }
        return kEveryPair;
    }
    const double shiftZ = f.shift_z, zJump = f.z_jump, zBottom = f.z_bottom, zTop = f.z_top;
    const std::int32_t* __restrict spans = b.span;
    const double* __restrict zs = b.z;
    const std::int32_t* __restrict lows = b.low;
    constexpr std::size_t kPart = Halves ? kLanes / 2 : kLanes;
    MasksOf<kPart> slow{};
    for (std::size_t k = 0; k < pairs; k += kLanes) {
        for (std::size_t part = 0; part < kLanes; part += kPart) {
            PlaceMeans<kPart>(spans, zs, lows, k + part, shiftZ, zJump, zBottom, zTop, work, slow);
        }
    }
    bool anyJump = false;
    for (std::size_t lane = 0; lane < kPart; ++lane) {
        anyJump |= slow[lane] != 0;
    }
    std::int32_t* __restrict reaching = b.reaching;
    // A pair within one grid point that jumps takes the slow road with the
    // listed pairs.
    if (anyJump) [[unlikely]] {
        std::size_t n = listed;
        for (std::size_t k = 0; k < pairs; ++k) {
            const double dz = zs[k + 1] - zs[k];
            reaching[n] = static_cast<std::int32_t>(k);
            n += spans[k] == 0 && !(dz < zJump && dz > -zJump) ? 1 : 0;
        }
        listed = n;
    }
    // The last group repeats the last listed pair (its offers are not read).
    for (std::size_t j = listed; j % kLanes != 0; ++j) {
        reaching[j] = listed > 0 ? reaching[listed - 1] : 0;
    }
    // A copy the offers' stores cannot reach, so its terms stay in registers.
    const Frame frame = f;
    MasksOf<kPart> anySlow{};
    for (std::size_t j = 0; j < listed; j += kLanes) {
        if constexpr (Halves) {
            for (std::size_t part = j; part < j + kLanes; part += kPart) {
                const std::int32_t k0 = reaching[part], k1 = reaching[part + 1];
                PairsOf<kPart> two{};
                two.low = IntsOf<kPart>{b.low[k0], b.low[k1]};
                two.span = IntsOf<kPart>{b.span[k0], b.span[k1]};
                LoadNeighbours(b.x, k0, k1, two.x0, two.x1);
                LoadNeighbours(b.z, k0, k1, two.z0, two.z1);
                OfferListed(frame, two, b.reaching_offers + 2 * part, anySlow);
            }
        } else {
            const std::int32_t k0 = reaching[j], k1 = reaching[j + 1], k2 = reaching[j + 2],
                               k3 = reaching[j + 3];
            FourPairs four{};
            four.low = Ints{b.low[k0], b.low[k1], b.low[k2], b.low[k3]};
            four.span = Ints{b.span[k0], b.span[k1], b.span[k2], b.span[k3]};
            LoadNeighbours(b.x, k0, k1, k2, k3, four.x0, four.x1);
            LoadNeighbours(b.z, k0, k1, k2, k3, four.z0, four.z1);
            OfferListed(frame, four, b.reaching_offers + 2 * j, anySlow);
        }
    }
    bool anyWide = false;
    for (std::size_t lane = 0; lane < kPart; ++lane) {
        anyWide |= anySlow[lane] != 0;
    }
    b.reaching_slow = anyWide;
    return listed;
}

DIRECT_ROAD_CLONES(std::size_t, OfferSplit, (const Frame& f, Block& b, std::size_t pairs, double* work),
                   (f, b, pairs, work), OfferSplitBody<kHalves>(f, b, pairs, work))

DIRECT_ROAD_CLONES(void, OfferPairsWithPlaces, (const Frame& f, Block& b, std::size_t pairs), (f, b, pairs),
                   OfferBody<true>(f, b, pairs))

// The same value in every slot.
DIRECT_ROAD_INLINE void FillBody(double* __restrict values, std::size_t n, double value) {
    const Doubles lanes = {value, value, value, value};
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        Store(values + i, lanes);
    }
    for (; i < n; ++i) {
        values[i] = value;
    }
}

DIRECT_ROAD_CLONES(void, Fill, (double* values, std::size_t n, double value), (values, n, value),
                   FillBody(values, n, value))

// Rounding half away from zero with one truncation: the double just below
// one half is added with the value's sign. Below 2^52, a fraction under one
// half leaves the sum short of the next whole number by more than half the
// spacing of doubles there, so it stays short; from one half up the sum is
// at most 2^-54 short of it and rounds up to it (at exactly one half a tie,
// which goes to the even neighbour, the whole number).
constexpr double kBelowHalf = 0.5 - 0x1p-54;

// Rounded half away from zero, a value rounds into the code range exactly
// when it lies less than half a code beyond its limit.
constexpr double kCodeReach = CodeLimit16 + 0.5;

// The codes: round(value), half away from zero, or SInvalidValue16 beyond
// the code range (and for what is not a number), written inline, since the
// library call would cost more than the rest.
DIRECT_ROAD_INLINE std::int16_t Code(double z, double shift, double perCode) {
    const double value = (z - shift) * perCode;
    const double bounded = std::fabs(value) < kCodeReach ? value : SInvalidValue16;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(bounded + std::copysign(kBelowHalf, bounded)));
}

// Each of four values rounded half away from zero as Code rounds it,
// bounded first to the invalid code either way (a value that is not a
// number to its negative) by a maximum and a minimum: the conversion is
// then defined, and a value beyond the code range rounds beyond it.
// The half takes the value's sign bit, copied as a bit (no comparison of
// 64-bit lanes, which a 128-bit processor build may lack). With Halves on
// a processor with 128-bit conversions of its own, no bound: they give the
// lowest whole number for a value beyond 32 bits or not a number, which
// lies beyond the code range too, and the two bounds cost as much as the
// rounding there.
template <bool Halves>
DIRECT_ROAD_INLINE Ints FourRounded(const Doubles& z, double shift, double perCode) {
    constexpr double kBound = SInvalidValue16;
    const Doubles half = Every<Doubles>(kBelowHalf);
    const DoubleMasks sign = Splat<DoubleMasks>(std::numeric_limits<std::int64_t>::min());
    const Doubles value = (z - shift) * perCode;
#if defined(__SSE2__)
    if constexpr (Halves) {
        const Doubles nudged =
            value + BitCast<Doubles>((BitCast<DoubleMasks>(value) & sign) | BitCast<DoubleMasks>(half));
        const __m128d low = BitCast<__m128d>(DoublesOf<2>{nudged[0], nudged[1]});
        const __m128d high = BitCast<__m128d>(DoublesOf<2>{nudged[2], nudged[3]});
        return BitCast<Ints>(_mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high)));
    }
#endif
    const Doubles above = value > -kBound ? value : Every<Doubles>(-kBound);
    const Doubles bounded = above < kBound ? above : Every<Doubles>(kBound);
    const Doubles nudge =
        BitCast<Doubles>((BitCast<DoubleMasks>(bounded) & sign) | BitCast<DoubleMasks>(half));
    return __builtin_convertvector(bounded + nudge, Ints);
}

// Every rounded value lies within the invalid code: the values of two
// groups side by side in 16 bits, by the processor's saturating narrowing
// (one instruction, which then never saturates), or by keeping the half of
// each 32-bit lane that holds the low bits.
DIRECT_ROAD_INLINE EightShorts Narrow(const Ints& low, const Ints& high) {
#if defined(__SSE2__)
    return BitCast<EightShorts>(_mm_packs_epi32(BitCast<__m128i>(low), BitCast<__m128i>(high)));
#else
    constexpr int kLow = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 0 : 1;
    const EightShorts a = BitCast<EightShorts>(low), b = BitCast<EightShorts>(high);
    return __builtin_shufflevector(a, b, kLow, kLow + 2, kLow + 4, kLow + 6, kLow + 8, kLow + 10, kLow + 12,
                                   kLow + 14);
#endif
}

// The codes of eight values as Code gives them: rounded in double lanes,
// then told apart from the code range eight at a time in 16-bit lanes
// (a value rounds into it exactly when it rounds to within its limit).
template <bool Halves>
DIRECT_ROAD_INLINE EightShorts EightCodes(const Doubles& z0, const Doubles& z1, double shift,
                                          double perCode) {
    const EightShorts rounded =
        Narrow(FourRounded<Halves>(z0, shift, perCode), FourRounded<Halves>(z1, shift, perCode));
    const EightShorts limit = Every<EightShorts>(CodeLimit16);
    const EightShorts beyond = (rounded > limit) | (rounded < -limit);
    return beyond ? Every<EightShorts>(SInvalidValue16) : rounded;
}

// The heights of the profile (the grid points no pair reached become
// invalid) and, with `codes`, their codes in the same pass; each grid point
// read is emptied again for the next frame. Returns whether every Y value
// is +0.0 (all bits clear) already: they are read in this pass, where the
// loads cost next to nothing, since a profile nearly always comes back with
// them so, and writing them would take a pass of its own. Eight grid points
// at a time: their codes are narrowed to 16 bits together.
template <bool WithCodes, bool Halves>
DIRECT_ROAD_INLINE bool HeightsBody(double* __restrict work, double* __restrict z32,
                                    std::int16_t* __restrict codes, const double* __restrict y, std::size_t n,
                                    double shift, double perCode) {
    const Doubles empty = {kEmpty, kEmpty, kEmpty, kEmpty};
    const DoubleMasks toInvalid =
        Splat<DoubleMasks>(BitCast<std::int64_t>(kEmpty) ^ BitCast<std::int64_t>(InvalidValue));
    DoubleMasks yBits{};
    std::size_t i = 0;
    for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
        DoubleMasks y0, y1;
        Load(y0, y + i), Load(y1, y + i + kLanes);
        yBits |= y0 | y1;
        Doubles reached0, reached1;
        Load(reached0, work + i), Load(reached1, work + i + kLanes);
        Store(work + i, empty), Store(work + i + kLanes, empty);
        // An empty grid point holds kEmpty exactly: flipping the bits where
        // the two differ makes it invalid, without a selection.
        const Doubles z0 = BitCast<Doubles>(BitCast<DoubleMasks>(reached0) ^
                                            (BitCast<DoubleMasks>(reached0 == kEmpty) & toInvalid));
        const Doubles z1 = BitCast<Doubles>(BitCast<DoubleMasks>(reached1) ^
                                            (BitCast<DoubleMasks>(reached1 == kEmpty) & toInvalid));
        Store(z32 + i, z0), Store(z32 + i + kLanes, z1);
        if constexpr (WithCodes) {
            Store(codes + i, EightCodes<Halves>(z0, z1, shift, perCode));
        }
    }
    std::uint64_t yRest = 0;
    for (; i < n; ++i) {
        z32[i] = work[i] == kEmpty ? InvalidValue : work[i];
        work[i] = kEmpty;
        if constexpr (WithCodes) {
            codes[i] = Code(z32[i], shift, perCode);
        }
        yRest |= BitCast<std::uint64_t>(y[i]);
    }
    return ((yBits[0] | yBits[1] | yBits[2] | yBits[3]) == 0) & (yRest == 0);
}

DIRECT_ROAD_CLONES(bool, Heights, (double* work, double* z32, const double* y, std::size_t n),
                   (work, z32, y, n), (HeightsBody<false, kHalves>(work, z32, nullptr, y, n, 0.0, 0.0)))

DIRECT_ROAD_CLONES(bool, HeightsAndCodes,
                   (double* work, double* z32, std::int16_t* codes, const double* y, std::size_t n,
                    double shift, double perCode),
                   (work, z32, codes, y, n, shift, perCode),
                   (HeightsBody<true, kHalves>(work, z32, codes, y, n, shift, perCode)))

// The X and Z codes of a profile by column, as Code gives them; an entry
// with either code invalid gets neither. Eight entries at a time.
template <bool Halves>
DIRECT_ROAD_INLINE void ColumnCodesBody(const double* __restrict x32, const double* __restrict z32,
                                        std::int16_t* __restrict xCodes, std::int16_t* __restrict zCodes,
                                        std::size_t n, double shiftX, double perX, double shiftZ,
                                        double perZ) {
    const EightShorts invalidCode = Every<EightShorts>(SInvalidValue16);
    std::size_t i = 0;
    for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
        Doubles x0, x1, z0, z1;
        Load(x0, x32 + i), Load(x1, x32 + i + kLanes), Load(z0, z32 + i), Load(z1, z32 + i + kLanes);
        const EightShorts x = EightCodes<Halves>(x0, x1, shiftX, perX),
                          z = EightCodes<Halves>(z0, z1, shiftZ, perZ);
        const EightShorts none = (x == invalidCode) | (z == invalidCode);
        Store(xCodes + i, none ? invalidCode : x);
        Store(zCodes + i, none ? invalidCode : z);
    }
    for (; i < n; ++i) {
        const std::int16_t x = Code(x32[i], shiftX, perX), z = Code(z32[i], shiftZ, perZ);
        const bool none = x == SInvalidValue16 || z == SInvalidValue16;
        xCodes[i] = none ? SInvalidValue16 : x;
        zCodes[i] = none ? SInvalidValue16 : z;
    }
}

DIRECT_ROAD_CLONES(void, ColumnCodes,
                   (const double* x32, const double* z32, std::int16_t* xCodes, std::int16_t* zCodes,
                    std::size_t n, double shiftX, double perX, double shiftZ, double perZ),
                   (x32, z32, xCodes, zCodes, n, shiftX, perX, shiftZ, perZ),
                   ColumnCodesBody<kHalves>(x32, z32, xCodes, zCodes, n, shiftX, perX, shiftZ, perZ))

// The heights of `work` into the profile (sized for them, Y values too)
// and, with a Z resolution, their codes; Y values are set to 0 unless all
// are already, and every grid point of `work` is emptied.
void EncodeWork(double* work, ProfileData& p) {
    const std::size_t n = p.profile_data_z32.size();
    double* y = p.y_values.data();
    const bool level = p.resolution_z == 0.0
                           ? Heights(work, p.profile_data_z32.data(), y, n)
                           : HeightsAndCodes(work, p.profile_data_z32.data(), p.profile_data_z.data(), y, n,
                                             p.alignment_shift_z, 1.0 / p.resolution_z);
    if (!level) {
        Fill(y, n, 0.0);
    }
}

std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
const std::uint32_t kNoPointBits = Bits(kNoPoint);

// The points of the list into plain arrays in walk order, in whatever
// column order and with however many candidates per column the list holds.
// An entry with no point is not even a break in the line: it is written and
// then overwritten by the next one. Eight entries at a time,
// checked a few groups together: every entry carries a point nearly always.
// The brightness only where Levels asks for it: without intensity nothing
// reads it.
template <bool Levels>
class PointGatherer {
public:
    PointGatherer(const ImgLightPointList& points, float* columns, float* rows, std::int32_t* brightness)
        : from_columns_(points.columns()),
          from_rows_(points.rows()),
          from_brightness_(points.brightness()),
          n_(points.size()),
          columns_(columns),
          rows_(rows),
          brightness_(brightness) {}

    template <bool Reversed>
    DIRECT_ROAD_INLINE void Run(std::size_t& size) {
        const std::size_t groups = n_ / kWideLanes, rest = n_ % kWideLanes;
        if constexpr (Reversed) {
            for (std::size_t g = groups; g > 0;) {
                const std::size_t low = g > kChunkGroups ? g - kChunkGroups : 0;
                Chunk<true>(rest + low * kWideLanes, rest + g * kWideLanes);
                g = low;
            }
            for (std::size_t i = rest; i-- > 0;) {
                One(i);
            }
        } else {
            for (std::size_t g = 0; g < groups; g += kChunkGroups) {
                Chunk<false>(g * kWideLanes, std::min(groups, g + kChunkGroups) * kWideLanes);
            }
            for (std::size_t i = groups * kWideLanes; i < n_; ++i) {
                One(i);
            }
        }
        size = kept_;
    }

private:
    // Entry i of the list.
    DIRECT_ROAD_INLINE void One(std::size_t i) {
        const float column = from_columns_[i], row = from_rows_[i];
        columns_[kept_] = column;
        rows_[kept_] = row;
        if constexpr (Levels) {
            brightness_[kept_] = from_brightness_[i];
        }
        // Compared as bits: the same answer as comparing the numbers (1e9
        // has one form), without the care a comparison of floats takes.
        kept_ += (Bits(column) != kNoPointBits && Bits(row) != kNoPointBits) ? 1 : 0;
    }

    // Groups of eight entries at a time, written whole as if every entry
    // carried a point; the one check of the chunk is whether they all did.
    // Where one did not, the chunk's entries are written again one at a time.
    static constexpr std::size_t kChunkGroups = 16;

    // Entries [from, to), whole groups, in walk order.
    template <bool Reversed>
    DIRECT_ROAD_INLINE void Chunk(std::size_t from, std::size_t to) {
        const std::size_t keptBefore = kept_;
        WideInts missing{};
        if constexpr (Reversed) {
            for (std::size_t at = to; at > from;) {
                at -= kWideLanes;
                missing |= Group<true>(at);
            }
        } else {
            for (std::size_t at = from; at < to; at += kWideLanes) {
                missing |= Group<false>(at);
            }
        }
        if (!AllLanes(missing == 0)) [[unlikely]] {
            kept_ = keptBefore;
            if constexpr (Reversed) {
                for (std::size_t i = to; i-- > from;) {
                    One(i);
                }
            } else {
                for (std::size_t i = from; i < to; ++i) {
                    One(i);
                }
            }
        }
    }

    // Entries at to at + 7 (in list order, or against it). Answers the
    // lanes with no point.
    template <bool Reversed>
    DIRECT_ROAD_INLINE WideInts Group(std::size_t at) {
        using EightBytes = std::uint8_t __attribute__((vector_size(kWideLanes)));
        const WideInts columnBits = Load<WideInts>(from_columns_ + at),
                       rowBits = Load<WideInts>(from_rows_ + at);
        const WideInts missing = (columnBits == static_cast<std::int32_t>(kNoPointBits)) |
                                 (rowBits == static_cast<std::int32_t>(kNoPointBits));
        WideInts level{};
        if constexpr (Levels) {
            level = __builtin_convertvector(Load<EightBytes>(from_brightness_ + at), WideInts);
        }
        if constexpr (Reversed) {
            Store(columns_ + kept_, __builtin_shufflevector(columnBits, columnBits, 7, 6, 5, 4, 3, 2, 1, 0));
            Store(rows_ + kept_, __builtin_shufflevector(rowBits, rowBits, 7, 6, 5, 4, 3, 2, 1, 0));
            if constexpr (Levels) {
                Store(brightness_ + kept_, __builtin_shufflevector(level, level, 7, 6, 5, 4, 3, 2, 1, 0));
            }
        } else {
            Store(columns_ + kept_, columnBits);
            Store(rows_ + kept_, rowBits);
            if constexpr (Levels) {
                Store(brightness_ + kept_, level);
            }
        }
        kept_ += kWideLanes;
        return missing;
    }

    const float* from_columns_;
    const float* from_rows_;
    const std::uint8_t* from_brightness_;
    std::size_t n_;
    float* columns_;
    float* rows_;
    std::int32_t* brightness_;
    std::size_t kept_ = 0;
};

// No brightness asked for: a frame without intensity.
template <bool Reversed>
DIRECT_ROAD_INLINE void GatherBody(const ImgLightPointList& points, float* columns, float* rows,
                                   std::int32_t* brightness, std::size_t& size) {
    brightness ? PointGatherer<true>(points, columns, rows, brightness).Run<Reversed>(size)
               : PointGatherer<false>(points, columns, rows, brightness).Run<Reversed>(size);
}

DIRECT_ROAD_CLONES(void, GatherForward,
                   (const ImgLightPointList& points, float* columns, float* rows, std::int32_t* brightness,
                    std::size_t& size),
                   (points, columns, rows, brightness, size),
                   GatherBody<false>(points, columns, rows, brightness, size))

DIRECT_ROAD_CLONES(void, GatherReversed,
                   (const ImgLightPointList& points, float* columns, float* rows, std::int32_t* brightness,
                    std::size_t& size),
                   (points, columns, rows, brightness, size),
                   GatherBody<true>(points, columns, rows, brightness, size))

// Pair k, which takes the slow road (wider than one grid step, or a jump),
// onto the grid.
template <bool Collect>
DIRECT_ROAD_INLINE void PlaceSlowPair(const Frame& f, const Block& b,
                                      const std::int32_t* __restrict brightness, std::size_t k,
                                      double* __restrict work, std::uint8_t* __restrict intensity) {
    const double zBottom = f.z_bottom, zTop = f.z_top, shiftZ = f.shift_z;
    const auto store = [&](std::int32_t i, double height, bool reached, double level) {
        const bool kept = reached & !(height < zBottom || height > zTop);
        const double candidate = kept ? height + shiftZ : kEmpty;
        work[i] = work[i] < candidate ? candidate : work[i];
        if constexpr (Collect) {
            intensity[i] = kept ? static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0)) : intensity[i];
        }
    };
    const std::int32_t lo = b.low[k];
    const double z0 = b.z[k], z1 = b.z[k + 1], x0 = b.x[k], x1 = b.x[k + 1];
    const std::int32_t b0 = brightness[k], b1 = brightness[k + 1];
    const std::int32_t hi = lo + b.span[k];
    if (b.span[k] > 4 || std::fabs(z1 - z0) >= f.z_jump) {
        store(lo, z0, true, b0);
        store(hi, z1, true, b1);
        return;
    }
    const double xSpan = x1 - x0;
    for (std::int32_t i = lo; i <= hi; ++i) {
        const double t = xSpan != 0.0 ? (GridX(i, f.x_min, f.step, f.shift_x) - x0) / xSpan : 0.5;
        store(i, z0 + (z1 - z0) * t, InT(t), std::trunc(b0 + (b1 - b0) * t));
    }
}

// Without brightness, where the order of the offers does not matter: pair
// k of the slow road keeps its two ends at once, or has the grid points it
// reaches listed (five written, as many as it reaches kept) for PlaceWide.
DIRECT_ROAD_INLINE void ListSlowPair(const Frame& f, Block& b, const std::int32_t* __restrict brightness,
                                     std::size_t k, double* __restrict work, std::size_t& listed) {
    if (b.span[k] > 4 || std::fabs(b.z[k + 1] - b.z[k]) >= f.z_jump) {
        PlaceSlowPair<false>(f, b, brightness, k, work, nullptr);
        return;
    }
    const std::int32_t lo = b.low[k];
    for (std::int32_t i = 0; i < 5; ++i) {
        b.wide_pair[listed + static_cast<std::size_t>(i)] = static_cast<std::int32_t>(k);
        b.wide_grid[listed + static_cast<std::size_t>(i)] = lo + i;
    }
    listed += static_cast<std::size_t>(b.span[k]) + 1;
}

// The listed grid points of the slow road, four at a time: what PlaceSlowPair
// works out for each, with one division for the four. The last group
// repeats the last grid point, which changes nothing.
DIRECT_ROAD_INLINE void PlaceWideBody(const Frame& f, Block& b, std::size_t listed, double* __restrict work) {
    for (std::size_t j = listed; j % kLanes != 0; ++j) {
        b.wide_pair[j] = b.wide_pair[listed - 1];
        b.wide_grid[j] = b.wide_grid[listed - 1];
    }
    const double xMin = f.x_min, step = f.step, shiftX = f.shift_x;
    const double zBottom = f.z_bottom, zTop = f.z_top, shiftZ = f.shift_z;
    const Doubles half = {0.5, 0.5, 0.5, 0.5};
    const Doubles empty = {kEmpty, kEmpty, kEmpty, kEmpty};
    for (std::size_t j = 0; j < listed; j += kLanes) {
        const std::int32_t* k = b.wide_pair + j;
        Doubles x0, x1, z0, z1;
        LoadNeighbours(b.x, k[0], k[1], k[2], k[3], x0, x1);
        LoadNeighbours(b.z, k[0], k[1], k[2], k[3], z0, z1);
        const Ints grid = Load<Ints>(b.wide_grid + j);
        const Doubles gridX = (xMin + Widen(grid) * step) - shiftX;
        const Doubles xSpan = x1 - x0;
        const DoubleMasks apart = xSpan != 0.0;
        const Doubles t = apart ? (gridX - x0) / xSpan : half;
        const Doubles height = z0 + (z1 - z0) * t;
        const DoubleMasks kept =
            (t >= -kTolerance) & (t <= 1.0 + kTolerance) & ~((height < zBottom) | (height > zTop));
        const Doubles offer = kept ? height + shiftZ : empty;
#pragma GCC unroll 4
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            Raise(work + grid[lane], offer[lane]);
        }
    }
}

DIRECT_ROAD_CLONES(void, PlaceWide, (const Frame& f, Block& b, std::size_t listed, double* work),
                   (f, b, listed, work), PlaceWideBody(f, b, listed, work))

// The pairs' heights and brightness onto the grid, in order: neighbouring
// pairs share grid points, the last brightness placed stays. A wide pair or
// a jump takes the slow road.
void Place(const Frame& f, Block& b, const std::int32_t* __restrict brightness, std::size_t pairs,
           double* __restrict work, std::uint8_t* __restrict intensity) {
    const std::int32_t* __restrict lows = b.low;
    const double* __restrict zLows = b.z_low;
    const double* __restrict zNexts = b.z_next;
    for (std::size_t k = 0; k < pairs; ++k) {
        const std::int32_t lo = lows[k];
        const double zLow = zLows[k], zNext = zNexts[k];
        if (zNext != zNext) [[unlikely]] {  // not a number: the slow road
            PlaceSlowPair<true>(f, b, brightness, k, work, intensity);
            continue;
        }
        Raise(work + lo, zLow);
        Raise(work + lo + 1, zNext);
        const std::int32_t b0 = brightness[k], b1 = brightness[k + 1];
        if (!std::isnan(b.t_low[k])) {
            const double level =
                b.span[k] == 0 ? std::trunc((b0 + b1) / 2.0) : std::trunc(b0 + (b1 - b0) * b.t_low[k]);
            intensity[lo] = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
        }
        if (!std::isnan(b.t_next[k])) {
            const double level = std::trunc(b0 + (b1 - b0) * b.t_next[k]);
            intensity[lo + 1] = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
        }
    }
}

// The pairs of the slow road that OfferSpreadBody listed onto the grid.
void PlaceSlowList(const Frame& f, Block& b, const std::int32_t* __restrict brightness,
                   double* __restrict work) {
    std::size_t wide = 0;
    for (std::size_t j = 0; j < b.slow_pairs; ++j) {
        ListSlowPair(f, b, brightness, static_cast<std::size_t>(b.reaching[j]), work, wide);
    }
    if (wide > 0) {
        PlaceWide(f, b, wide, work);
    }
}

// The listed pairs' two offers of OfferSplit onto the grid (it placed the
// means itself).
void PlaceSplit(const Frame& f, Block& b, const std::int32_t* __restrict brightness, std::size_t listed,
                double* __restrict work) {
    using Two = double __attribute__((vector_size(16)));
    const std::int32_t* __restrict lows = b.low;
    const std::int32_t* __restrict reaching = b.reaching;
    const double* __restrict offers = b.reaching_offers;
    // Both offers of a pair onto its two grid points as one maximum (an
    // offer that is not a number, or no larger, leaves the grid point as it
    // is); only a block with a slow pair looks at each pair first.
    const auto place = [&](std::size_t j) {
        double* const at = work + lows[reaching[j]];
        const Two offer = Load<Two>(offers + 2 * j), held = Load<Two>(at);
        Store(at, Two(offer > held ? offer : held));
    };
    if (!b.reaching_slow) {
        for (std::size_t j = 0; j < listed; ++j) {
            place(j);
        }
        return;
    }
    std::size_t wide = 0;
    for (std::size_t j = 0; j < listed; ++j) {
        const auto k = static_cast<std::size_t>(reaching[j]);
        const double dz = b.z[k + 1] - b.z[k];
        if (b.span[k] > 1 || !(dz < f.z_jump && dz > -f.z_jump)) [[unlikely]] {
            ListSlowPair(f, b, brightness, k, work, wide);
            continue;
        }
        place(j);
    }
    if (wide > 0) {
        PlaceWide(f, b, wide, work);
    }
}

// Eight candidates' four fields into their records: a transpose within
// each 128-bit half, whose halves then go where their records lie, so no
// step moves a lane across halves (which the build in halves does in place).
DIRECT_ROAD_INLINE void StoreRecords(std::int32_t* to, WideInts columns, WideInts rows, WideInts levels,
                                     WideInts sources) {
    // Then records 0 and 4, 1 and 5, 2 and 6, 3 and 7.
    TransposeHalves(columns, rows, levels, sources);
    Store(to, WideInts(__builtin_shufflevector(columns, rows, 0, 1, 2, 3, 8, 9, 10, 11)));
    Store(to + 8, WideInts(__builtin_shufflevector(levels, sources, 0, 1, 2, 3, 8, 9, 10, 11)));
    Store(to + 16, WideInts(__builtin_shufflevector(columns, rows, 4, 5, 6, 7, 12, 13, 14, 15)));
    Store(to + 24, WideInts(__builtin_shufflevector(levels, sources, 4, 5, 6, 7, 12, 13, 14, 15)));
}

// The four fields of eight records, StoreRecords undone the same way.
DIRECT_ROAD_INLINE void LoadRecords(const std::int32_t* from, WideInts& columns, WideInts& rows,
                                    WideInts& levels, WideInts& sources) {
    const WideInts v0 = Load<WideInts>(from), v1 = Load<WideInts>(from + 8);
    const WideInts v2 = Load<WideInts>(from + 16), v3 = Load<WideInts>(from + 24);
    // Records 0 and 4, 1 and 5, 2 and 6, 3 and 7.
    columns = __builtin_shufflevector(v0, v2, 0, 1, 2, 3, 8, 9, 10, 11);
    rows = __builtin_shufflevector(v0, v2, 4, 5, 6, 7, 12, 13, 14, 15);
    levels = __builtin_shufflevector(v1, v3, 0, 1, 2, 3, 8, 9, 10, 11);
    sources = __builtin_shufflevector(v1, v3, 4, 5, 6, 7, 12, 13, 14, 15);
    TransposeHalves(columns, rows, levels, sources);
}

// The listing's candidates eight at a time: their stored columns and rows
// and which lie on the cell grid (the sign bit set), from a block worked out
// already, with its millimetres as singles...
struct BlockEntries {
    const Block& b;
    DIRECT_ROAD_INLINE void Group(std::size_t i, WideInts& column, WideInts& row, WideInts& onGrid) const {
        const WideFloats affine = Load<WideFloats>(b.affine_column + i);
        column = Load<WideInts>(b.image_column + i), row = Load<WideInts>(b.image_row + i);
        onGrid = affine == affine;
    }
    DIRECT_ROAD_INLINE void Millimetres(std::size_t i, float* __restrict xs, float* __restrict zs) const {
        using Floats = FloatsOf<kLanes>;
        Doubles x0, x1, z0, z1;
        Load(x0, b.x + i), Load(x1, b.x + i + kLanes), Load(z0, b.z + i), Load(z1, b.z + i + kLanes);
        Store(xs + i, __builtin_convertvector(x0, Floats));
        Store(xs + i + kLanes, __builtin_convertvector(x1, Floats));
        Store(zs + i, __builtin_convertvector(z0, Floats));
        Store(zs + i + kLanes, __builtin_convertvector(z1, Floats));
    }
    DIRECT_ROAD_INLINE void Millimetre(std::size_t i, float* __restrict xs, float* __restrict zs) const {
        xs[i] = static_cast<float>(b.x[i]);
        zs[i] = static_cast<float>(b.z[i]);
    }
};

// ... or straight from the list's pixels, which no pass before has read:
// the listing of candidates most of which are never chosen then reads each
// once.
template <bool Roi, bool Half>
struct PixelEntries {
    PixelTerms<kWideLanes> terms;
    const float* columns;
    const float* rows;
    WideInts column_bound, row_bound;
    // Whether each lies on the grid from the bits of its pixel: those of a
    // float from +0 up rise with it, the others are negative, so a pixel
    // lies on the grid where neither the bits nor the bits' distance below
    // the limit's are, a whole-number test without a comparison of floats.
    // It takes -0 for off the grid, which only sends the block the exact
    // way.
    DIRECT_ROAD_INLINE void Group(std::size_t i, WideInts& column, WideInts& row, WideInts& onGrid) const {
        PixelValues<kWideLanes> v;
        v.column = Load<WideFloats>(columns + i), v.row = Load<WideFloats>(rows + i);
        if constexpr (Roi) {
            v.column += terms.roi_left, v.row += terms.roi_top;
        }
        if constexpr (Half) {
            v.column *= 2.0f, v.row *= 2.0f;
        }
        const WideInts columnBits = BitCast<WideInts>(v.column), rowBits = BitCast<WideInts>(v.row);
        // The distances wrap where the bits are negative (off already).
        const WideInts columnRoom =
            BitCast<WideInts>(BitCast<WideUints>(column_bound) - BitCast<WideUints>(columnBits));
        const WideInts rowRoom =
            BitCast<WideInts>(BitCast<WideUints>(row_bound) - BitCast<WideUints>(rowBits));
        const WideInts off = columnBits | columnRoom | rowBits | rowRoom;
        // Off the grid: 0, whose conversion is defined.
        const WideInts keep = ~(off >> 31);
        v.whole_column = __builtin_convertvector(BitCast<WideFloats>(columnBits & keep), WideInts);
        v.whole_row = __builtin_convertvector(BitCast<WideFloats>(rowBits & keep), WideInts);
        StoredPixels<Roi, Half, kWideLanes>(terms, v, column, row);
        onGrid = ~off;
    }
    DIRECT_ROAD_INLINE void Millimetres(std::size_t, float*, float*) const {}
    DIRECT_ROAD_INLINE void Millimetre(std::size_t, float*, float*) const {}
};

// The bytes of a mask of eight (each all ones or none) as bits, the first
// the lowest.
DIRECT_ROAD_INLINE unsigned ByteLaneBits(const EightLanes& mask) {
#if defined(__SSE2__)
    __m128i bytes = _mm_setzero_si128();
    std::memcpy(&bytes, &mask, sizeof mask);
    return static_cast<unsigned>(_mm_movemask_epi8(bytes)) & 0xFFU;
#else
    unsigned bits = 0;
    for (std::size_t lane = 0; lane < kWideLanes; ++lane) {
        bits |= (mask[lane] >> 7U) << lane;
    }
    return bits;
#endif
}

// Candidates [0, size) of `entries` as candidates `first` on, with their
// millimetres where the entries have them, when every one lies on the cell
// grid and no column lies before the one before (from `lastColumn`, which
// is moved on); false, with nothing to go by in what was written,
// otherwise. `distinct` is cleared where a column repeats the one before.
// Eight at a time: their four fields interleaved into the candidates'
// records, the brightness widened from the list's bytes (`levels`, with
// room past the end). Bit k of `brighter[g]` (g = 0 to size / 8) is set
// where candidate 8g + k is brighter than the one before it in the same
// column (`lastColumn` and `lastLevel` the one before the first): only a
// column with such a candidate is out of order.
template <class Entries>
DIRECT_ROAD_INLINE bool ListCandidatesBody(const Entries& entries, const std::uint8_t* __restrict levels,
                                           std::size_t size, std::size_t first,
                                           LineCandidate* __restrict candidates, float* __restrict xs,
                                           float* __restrict zs, std::uint8_t* __restrict brighter,
                                           std::int32_t& lastColumn, std::int32_t& lastLevel,
                                           bool& distinct) {
    static_assert(sizeof(LineCandidate) == 4 * sizeof(std::int32_t));
    std::int32_t* __restrict records = &candidates[0].column;
    // Moved on a group at a time: no lane move per group.
    WideInts sources = WideInts{0, 1, 2, 3, 4, 5, 6, 7} + static_cast<std::int32_t>(first);
    WideInts fails{}, repeats{};
    // The group before's columns; only its last lane is read.
    WideInts before = WideSplat(lastColumn);
    std::size_t i = 0;
    for (; i + kWideLanes <= size; i += kWideLanes) {
        WideInts columns, rows, onGrid;
        entries.Group(i, columns, rows, onGrid);
        const EightLanes levelBytes = Load<EightLanes>(levels + i);
        const WideInts level = __builtin_convertvector(levelBytes, WideInts);
        // Each column and level against the one before it, the first
        // group's first against the last of the block before; the levels as
        // bytes, whose mask is taken as bits straight away: fewer lane moves
        // than widening them to the columns' lanes.
        const WideInts previous = __builtin_shufflevector(columns, before, 15, 0, 1, 2, 3, 4, 5, 6);
        const EightLanes previousLevels =
            i == 0 ? __builtin_shufflevector(levelBytes, Every<EightLanes>(lastLevel), 8, 0, 1, 2, 3, 4, 5, 6)
                   : Load<EightLanes>(levels + i - 1);
        before = columns;
        const WideInts repeat = columns == previous;
        fails |= ~onGrid | (columns - previous);
        repeats |= repeat;
        brighter[i / kWideLanes] = static_cast<std::uint8_t>(
            LaneBits(repeat) & ByteLaneBits(EightLanes(levelBytes > previousLevels)));
        StoreRecords(records + 4 * i, columns, rows, level, sources);
        sources += static_cast<std::int32_t>(kWideLanes);
        entries.Millimetres(i, xs, zs);
    }
    bool fine = AllLanes(fails >= 0);
    distinct &= AllLanes(repeats == 0);
    std::int32_t beforeColumn = i > 0 ? before[kWideLanes - 1] : lastColumn;
    std::int32_t beforeLevel = i > 0 ? levels[i - 1] : lastLevel;
    if (i < size) {
        // The last group, part full, one at a time.
        alignas(32) std::int32_t columns[kWideLanes], rows[kWideLanes], onGrid[kWideLanes];
        {
            WideInts c, r, g;
            entries.Group(i, c, r, g);
            Store(columns, c), Store(rows, r), Store(onGrid, g);
        }
        unsigned tail = 0;
        for (std::size_t k = 0; i + k < size; ++k) {
            const std::int32_t column = columns[k], level = levels[i + k];
            fine &= onGrid[k] < 0 && column >= beforeColumn;
            distinct &= column != beforeColumn;
            tail |= (column == beforeColumn && level > beforeLevel ? 1U : 0U) << k;
            beforeColumn = column;
            beforeLevel = level;
            candidates[i + k] = {column, rows[k], level, static_cast<std::uint32_t>(first + i + k)};
            entries.Millimetre(i + k, xs, zs);
        }
        brighter[size / kWideLanes] = static_cast<std::uint8_t>(tail);
    }
    lastColumn = beforeColumn;
    lastLevel = beforeLevel;
    return fine;
}

DIRECT_ROAD_CLONES(bool, ListCandidates,
                   (const Block& b, const std::uint8_t* levels, std::size_t size, std::size_t first,
                    LineCandidate* candidates, float* xs, float* zs, std::uint8_t* brighter,
                    std::int32_t& lastColumn, std::int32_t& lastLevel, bool& distinct),
                   (b, levels, size, first, candidates, xs, zs, brighter, lastColumn, lastLevel, distinct),
                   ListCandidatesBody(BlockEntries{b}, levels, size, first, candidates, xs, zs, brighter,
                                      lastColumn, lastLevel, distinct))

// ListCandidatesBody from the list's pixels for the frame's settings.
template <bool Roi, bool Half>
DIRECT_ROAD_INLINE bool ListPixelsIn(const Frame& f, const float* columns, const float* rows,
                                     const std::uint8_t* levels, std::size_t size, std::size_t first,
                                     LineCandidate* candidates, std::uint8_t* brighter,
                                     std::int32_t& lastColumn, std::int32_t& lastLevel, bool& distinct) {
    // The bits of the largest floats below the limits (which are positive).
    const PixelEntries<Roi, Half> entries{PixelTermsOf<kWideLanes>(f), columns, rows,
                                          WideSplat(static_cast<std::int32_t>(Bits(f.column_limit)) - 1),
                                          WideSplat(static_cast<std::int32_t>(Bits(f.row_limit)) - 1)};
    return ListCandidatesBody(entries, levels, size, first, candidates, nullptr, nullptr, brighter,
                              lastColumn, lastLevel, distinct);
}

DIRECT_ROAD_INLINE bool ListPixelsBody(const Frame& f, const float* columns, const float* rows,
                                       const std::uint8_t* levels, std::size_t size, std::size_t first,
                                       LineCandidate* candidates, std::uint8_t* brighter,
                                       std::int32_t& lastColumn, std::int32_t& lastLevel, bool& distinct) {
    if (f.half) {
        return f.roi ? ListPixelsIn<true, true>(f, columns, rows, levels, size, first, candidates, brighter,
                                                lastColumn, lastLevel, distinct)
                     : ListPixelsIn<false, true>(f, columns, rows, levels, size, first, candidates, brighter,
                                                 lastColumn, lastLevel, distinct);
    }
    return f.roi ? ListPixelsIn<true, false>(f, columns, rows, levels, size, first, candidates, brighter,
                                             lastColumn, lastLevel, distinct)
                 : ListPixelsIn<false, false>(f, columns, rows, levels, size, first, candidates, brighter,
                                              lastColumn, lastLevel, distinct);
}

// ListCandidates of points the block holds no millimetres of, straight from
// their pixels.
DIRECT_ROAD_CLONES(bool, ListPixels,
                   (const Frame& f, const float* columns, const float* rows, const std::uint8_t* levels,
                    std::size_t size, std::size_t first, LineCandidate* candidates, std::uint8_t* brighter,
                    std::int32_t& lastColumn, std::int32_t& lastLevel, bool& distinct),
                   (f, columns, rows, levels, size, first, candidates, brighter, lastColumn, lastLevel,
                    distinct),
                   ListPixelsBody(f, columns, rows, levels, size, first, candidates, brighter, lastColumn,
                                  lastLevel, distinct))

// How many of the list's pixels from the first (size > 0) make a line the
// listing takes whole and the choice finds no break in: every one on the
// cell grid, each stored column one past the one before and each stored row
// fewer than `keep` rows from it; size where all do, the 64s before the
// first 64 that fail otherwise. The listing's own stored pixels, eight a
// step, none of them stored.
template <bool Roi>
DIRECT_ROAD_INLINE std::size_t PixelsRunOnIn(const Frame& f, const float* columns, const float* rows,
                                             std::size_t size, std::int32_t keep) {
    const PixelEntries<Roi, false> entries{PixelTermsOf<kWideLanes>(f), columns, rows,
                                           WideSplat(static_cast<std::int32_t>(Bits(f.column_limit)) - 1),
                                           WideSplat(static_cast<std::int32_t>(Bits(f.row_limit)) - 1)};
    // The group before's columns and rows (only their last lanes are read),
    // the first pixel's own before the first group: its pair fits.
    WideInts beforeColumns, beforeRows, onGrid;
    entries.Group(0, beforeColumns, beforeRows, onGrid);
    beforeColumns = WideSplat(beforeColumns[0] - 1), beforeRows = WideSplat(beforeRows[0]);
    // Set in a lane where a pixel there does not fit.
    WideInts misfits{};
    const auto add = [&](std::size_t i) {
        WideInts column, row;
        entries.Group(i, column, row, onGrid);
        const WideInts previousColumns =
            __builtin_shufflevector(column, beforeColumns, 15, 0, 1, 2, 3, 4, 5, 6);
        const WideInts previousRows = __builtin_shufflevector(row, beforeRows, 15, 0, 1, 2, 3, 4, 5, 6);
        beforeColumns = column, beforeRows = row;
        return (onGrid >= 0) | (column - previousColumns != 1) | ~Within(row - previousRows, keep - 1);
    };
    std::size_t i = 0;
    for (; i + kWideLanes <= size; i += kWideLanes) {
        misfits |= add(i);
        if (i % 64 == 64 - kWideLanes && !AllLanes(misfits == 0)) {
            return i / 64 * 64;
        }
    }
    if (i < size) {
        // The lanes past the last pixel fit.
        misfits |= add(i) & (LaneNumbers<kWideLanes>() < static_cast<std::int32_t>(size - i));
    }
    return AllLanes(misfits == 0) ? size : i / 64 * 64;
}

// PixelsRunOnIn for the frame's settings; a half-size frame's stored columns
// step by two, so none of them makes such a line.
DIRECT_ROAD_CLONES(std::size_t, PixelsRunOn,
                   (const Frame& f, const float* columns, const float* rows, std::size_t size,
                    std::int32_t keep),
                   (f, columns, rows, size, keep),
                   f.half  ? 0
                   : f.roi ? PixelsRunOnIn<true>(f, columns, rows, size, keep)
                           : PixelsRunOnIn<false>(f, columns, rows, size, keep))

// What CopyChosenBody carries over of each chosen point besides its record:
// nothing but whether the candidates follow one another in the list from
// the first one's on (a line of one candidate per column keeps every one),
// whose pixels the block's conversion then reads where the list holds them...
struct FollowingSources {
    std::uint32_t first;
    // Non-zero in a lane, or in `apart_one`, where one does not follow.
    WideUints& apart;
    std::uint32_t& apart_one;
    template <bool Halves>
    DIRECT_ROAD_INLINE void Group(Block&, std::size_t i, const WideInts& sources) const {
        const WideUints lanes = {0, 1, 2, 3, 4, 5, 6, 7};
        apart |= BitCast<WideUints>(sources) ^ (lanes + static_cast<std::uint32_t>(first + i));
    }
    DIRECT_ROAD_INLINE void One(Block&, std::size_t i, std::uint32_t source) const {
        apart_one |= source ^ static_cast<std::uint32_t>(first + i);
    }
};

// ... or nothing: the block's conversion gathers the pixels itself.
struct NothingCarried {
    template <bool Halves>
    DIRECT_ROAD_INLINE void Group(Block&, std::size_t, const WideInts&) const {}
    DIRECT_ROAD_INLINE void One(Block&, std::size_t, std::uint32_t) const {}
};

// Chosen points [0, size) of a line into a block, with what `carried`
// takes of the candidates they carry. Eight at a time: the records taken
// apart in vector lanes.
template <bool Halves, class Carried>
DIRECT_ROAD_INLINE void CopyChosenBody(const LineCandidate* __restrict line, const Carried& carried, Block& b,
                                       std::int32_t* __restrict brightness, std::size_t size) {
    static_assert(sizeof(LineCandidate) == 4 * sizeof(std::int32_t));
    const std::int32_t* __restrict records = &line[0].column;
    std::size_t i = 0;
    for (; i + kWideLanes <= size; i += kWideLanes) {
        WideInts columns, rows, levels, sources;
        LoadRecords(records + 4 * i, columns, rows, levels, sources);
        Store(b.image_column + i, columns);
        Store(b.image_row + i, rows);
        Store(brightness + i, levels);
        carried.template Group<Halves>(b, i, sources);
    }
    for (; i < size; ++i) {
        const LineCandidate& q = line[i];
        carried.One(b, i, q.source);
        b.image_column[i] = q.column, b.image_row[i] = q.row;
        brightness[i] = q.brightness;
    }
}

// The stored image coordinates of points i to i + 7 and which lie on the
// cell grid (all ones), from their pixels.
template <bool Roi, bool Half>
DIRECT_ROAD_INLINE void StoredEight(const PixelTerms<kWideLanes>& t, const float* columns, const float* rows,
                                    std::size_t i, WideInts& column, WideInts& row, WideInts& onGrid) {
    PixelValues<kWideLanes> v;
    ReadPixels<Roi, Half, kWideLanes>(t, columns, rows, i, v);
    StoredPixels<Roi, Half, kWideLanes>(t, v, column, row);
    onGrid = v.inside;
}

// Whether each pair of neighbours (k, k + 1) of points [0, pairs] may join
// the line: in neighbouring columns, rows within four, both on the cell
// grid. Straight from the pixels (with room for eight past the last point),
// eight pairs at a time, each group's points worked out once: the next
// group's first point is carried over in its lanes.
template <bool Roi, bool Half>
DIRECT_ROAD_INLINE void MarkJoinableIn(const Frame& f, const float* columns, const float* rows,
                                       std::size_t pairs, std::uint8_t* __restrict joinable) {
    const PixelTerms<kWideLanes> t = PixelTermsOf<kWideLanes>(f);
    WideInts column, row, onGrid;
    StoredEight<Roi, Half>(t, columns, rows, 0, column, row, onGrid);
    std::size_t k = 0;
    for (; k + kWideLanes <= pairs; k += kWideLanes) {
        WideInts nextColumn, nextRow, nextOnGrid;
        StoredEight<Roi, Half>(t, columns, rows, k + kWideLanes, nextColumn, nextRow, nextOnGrid);
        const WideInts joined =
            Within(column - __builtin_shufflevector(column, nextColumn, 1, 2, 3, 4, 5, 6, 7, 8), 1) &
            Within(row - __builtin_shufflevector(row, nextRow, 1, 2, 3, 4, 5, 6, 7, 8), 4) & onGrid &
            __builtin_shufflevector(onGrid, nextOnGrid, 1, 2, 3, 4, 5, 6, 7, 8);
        Store(joinable + k, __builtin_convertvector(joined & 1, EightLanes));
        column = nextColumn, row = nextRow, onGrid = nextOnGrid;
    }
    // The last pairs, whose points the group in hand holds.
    alignas(32) std::int32_t columnAt[kWideLanes], rowAt[kWideLanes], onGridAt[kWideLanes];
    Store(columnAt, column), Store(rowAt, row), Store(onGridAt, onGrid);
    for (std::size_t j = 0; k + j < pairs; ++j) {
        const bool near =
            std::abs(columnAt[j] - columnAt[j + 1]) <= 1 && std::abs(rowAt[j] - rowAt[j + 1]) <= 4;
        joinable[k + j] = static_cast<std::uint8_t>(near & (onGridAt[j] != 0) & (onGridAt[j + 1] != 0));
    }
}

DIRECT_ROAD_INLINE void MarkJoinableBody(const Frame& f, const float* columns, const float* rows,
                                         std::size_t pairs, std::uint8_t* joinable) {
    if (f.half) {
        f.roi ? MarkJoinableIn<true, true>(f, columns, rows, pairs, joinable)
              : MarkJoinableIn<false, true>(f, columns, rows, pairs, joinable);
    } else {
        f.roi ? MarkJoinableIn<true, false>(f, columns, rows, pairs, joinable)
              : MarkJoinableIn<false, false>(f, columns, rows, pairs, joinable);
    }
}

DIRECT_ROAD_CLONES(void, MarkJoinable,
                   (const Frame& f, const float* columns, const float* rows, std::size_t pairs,
                    std::uint8_t* joinable),
                   (f, columns, rows, pairs, joinable), MarkJoinableBody(f, columns, rows, pairs, joinable))

// The moves that pack four points of ThinPortable, by the 4-bit mask of
// the lanes that stay (lane 0 the lowest): two steps that bring them to the
// front in order, and how many stay. Each lane moves down by the number of
// lanes left out before it, first by one where that number is odd, then by
// two where it has its second bit; no staying lane is written over by
// another on the way. And, by the mask of the lanes whose column keeps its
// place on the grid, all ones in those lanes.
struct FourLanePacks {
    alignas(16) std::int32_t keep[16][kLanes];
    // Lane p takes lane p + 1 (first) or p + 2 (second) where all ones.
    alignas(16) std::int32_t first[16][kLanes];
    alignas(16) std::int32_t second[16][kLanes];
    std::uint8_t count[16];
};

constexpr FourLanePacks MakeFourLanePacks() {
    FourLanePacks packs{};
    for (std::uint32_t mask = 0; mask < 16; ++mask) {
        std::uint32_t out = 0;
        for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
            packs.keep[mask][lane] = (mask >> lane) & 1U ? -1 : 0;
            if (((mask >> lane) & 1U) == 0) {
                continue;
            }
            const std::uint32_t down = lane - out++;
            if (down & 1U) {
                packs.first[mask][lane - 1] = -1;
            }
            if (down & 2U) {
                packs.second[mask][lane - (down & 1U) - 2] = -1;
            }
        }
        packs.count[mask] = static_cast<std::uint8_t>(out);
    }
    return packs;
}

constexpr FourLanePacks kFourLanePacks = MakeFourLanePacks();

// The two steps of every mask, taken as PackFour takes them on the lanes'
// own numbers, leave the staying lanes at the front in order.
constexpr bool PacksInOrder(const FourLanePacks& packs) {
    for (std::uint32_t mask = 0; mask < 16; ++mask) {
        std::int32_t lanes[kLanes] = {0, 1, 2, 3};
        for (const auto* step : {&packs.first, &packs.second}) {
            const std::size_t by = step == &packs.first ? 1 : 2;
            std::int32_t moved[kLanes] = {};
            for (std::size_t p = 0; p < kLanes; ++p) {
                moved[p] = (*step)[mask][p] != 0 ? lanes[(p + by) % kLanes] : lanes[p];
            }
            for (std::size_t p = 0; p < kLanes; ++p) {
                lanes[p] = moved[p];
            }
        }
        std::uint32_t n = 0;
        for (std::int32_t lane = 0; lane < static_cast<std::int32_t>(kLanes); ++lane) {
            if ((mask >> lane) & 1U) {
                if (lanes[n++] != lane) {
                    return false;
                }
            }
        }
        if (n != packs.count[mask]) {
            return false;
        }
    }
    return true;
}
static_assert(PacksInOrder(kFourLanePacks));

// The staying lanes of `v` moved to the front by the two steps of their
// mask (the lanes past them hold anything). Each step takes the lanes
// turned round by one or two, a single lane move on either kind of
// processor; the lanes come round to where no mask takes them.
DIRECT_ROAD_INLINE Ints PackFour(Ints v, const Ints& first, const Ints& second) {
    v = (Ints{__builtin_shufflevector(v, v, 1, 2, 3, 0)} & first) | (v & ~first);
    return (Ints{__builtin_shufflevector(v, v, 2, 3, 0, 1)} & second) | (v & ~second);
}

// Four marks (each 0 or 1, the bytes of `word` in memory order) as the
// bits of a whole number, the first the lowest: no carry reaches the top
// byte, where the four meet.
DIRECT_ROAD_INLINE unsigned FourMarkBits(std::uint32_t word) {
    constexpr std::uint32_t kGather = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 0x01020408U : 0x08040201U;
    return (word * kGather) >> 24;
}

DIRECT_ROAD_INLINE std::uint32_t FourMarks(const std::uint8_t* marks) {
    std::uint32_t word;
    std::memcpy(&word, marks, sizeof word);
    return word;
}

// Points [0, n) thinned in place by the marks of their pairs (marks[k]: the
// pair of points k and k + 1 may join; marks[-1] and marks[n - 1] to
// marks[n + 7] are 0): a point stays where a pair on either side of it may
// join, and the last of a run left out stays too, its column off the grid.
// No branch on the marks: a frame's noise of its own would mislead one at
// nearly every point. Up to eight entries past the kept ones may be written
// (each array has that room). Answers how many stay. Without Levels the
// levels are left as they are: nothing reads them then.
// Four points at a time in vector lanes, packed by the steps of their mask
// (a build without a lane permutation has only fixed lane moves). Every
// point of a set is in registers before its kept ones go where they were
// or before.
template <bool Levels>
std::size_t ThinPortable(const std::uint8_t* marks, float* columns, float* rows, std::int32_t* levels,
                         std::size_t n) {
    const Ints offGrid =
        Splat<Ints>(static_cast<std::int32_t>(Bits(std::numeric_limits<float>::quiet_NaN())));
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; k += kLanes) {
        const std::uint32_t near = FourMarks(marks + k - 1) | FourMarks(marks + k);
        const unsigned keepBits = FourMarkBits(near), stay = FourMarkBits(near | FourMarks(marks + k + 1));
        const Ints keep = Load<Ints>(kFourLanePacks.keep[keepBits]);
        const Ints first = Load<Ints>(kFourLanePacks.first[stay]);
        const Ints second = Load<Ints>(kFourLanePacks.second[stay]);
        const Ints column = (Load<Ints>(columns + k) & keep) | (offGrid & ~keep);
        Store(columns + kept, PackFour(column, first, second));
        Store(rows + kept, PackFour(Load<Ints>(rows + k), first, second));
        if constexpr (Levels) {
            Store(levels + kept, PackFour(Load<Ints>(levels + k), first, second));
        }
        kept += kFourLanePacks.count[stay];
    }
    return kept;
}

#ifdef DIRECT_ROAD_WIDE
// Points k to k + 7 of ThinWide: their columns (off the grid where no pair
// on either side may join), rows and levels, the lanes of those that stay
// in order (kLaneLists), and how many. Built into ThinWide and handed back
// through references, as the 256-bit lanes must be there.
struct ThinLanes {
    WideInts column, row, level, lanes;
    std::size_t count;
};

template <bool Levels>
DIRECT_ROAD_INLINE void ThinGroup(const std::uint8_t* __restrict marks, const float* columns,
                                  const float* rows, const std::int32_t* levels, std::size_t k,
                                  ThinLanes& t) {
    const EightLanes none{};
    const EightLanes before = Load<EightLanes>(marks + k - 1), after = Load<EightLanes>(marks + k),
                     next = Load<EightLanes>(marks + k + 1);
    const WideInts keep = __builtin_convertvector((before | after) != none, WideInts);
    const WideInts stay = __builtin_convertvector((before | after | next) != none, WideInts);
    const WideInts offGrid =
        WideSplat(static_cast<std::int32_t>(Bits(std::numeric_limits<float>::quiet_NaN())));
    t.column = (BitCast<WideInts>(Load<WideFloats>(columns + k)) & keep) | (offGrid & ~keep);
    t.row = BitCast<WideInts>(Load<WideFloats>(rows + k));
    if constexpr (Levels) {
        t.level = Load<WideInts>(levels + k);
    }
    const unsigned mask = LaneBits(stay);
    t.lanes = __builtin_convertvector(Load<EightLanes>(kLaneLists.lanes[mask]), WideInts);
    t.count = kLaneLists.count[mask];
}

// The same eight points at a time with the processor's own lane
// permutation. Every point of a group is in registers before its kept ones
// go where they were or before.
template <bool Levels>
[[gnu::target("avx2")]] std::size_t ThinWide(const std::uint8_t* marks, float* columns, float* rows,
                                             std::int32_t* levels, std::size_t n) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; k += kWideLanes) {
        ThinLanes t;
        ThinGroup<Levels>(marks, columns, rows, levels, k, t);
        // Same-size vector casts: the bits as they are.
        const auto at = reinterpret_cast<__m256i>(t.lanes);
        Store(columns + kept, reinterpret_cast<WideFloats>(
                                  _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(t.column), at)));
        Store(rows + kept, reinterpret_cast<WideFloats>(
                               _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(t.row), at)));
        if constexpr (Levels) {
            Store(levels + kept, reinterpret_cast<WideInts>(
                                     _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(t.level), at)));
        }
        kept += t.count;
    }
    return kept;
}
#endif

// `levels` null: none are read.
std::size_t Thin(const std::uint8_t* marks, float* columns, float* rows, std::int32_t* levels,
                 std::size_t n) {
#ifdef DIRECT_ROAD_WIDE
    if (WideRoad()) {
        return levels != nullptr ? ThinWide<true>(marks, columns, rows, levels, n)
                                 : ThinWide<false>(marks, columns, rows, levels, n);
    }
#endif
    return levels != nullptr ? ThinPortable<true>(marks, columns, rows, levels, n)
                             : ThinPortable<false>(marks, columns, rows, levels, n);
}

// The chosen points' records into the block; whether their candidates
// follow one another in the list.
template <bool Halves>
DIRECT_ROAD_INLINE bool CopyChosenFollowingBody(const LineCandidate* line, Block& b, std::int32_t* brightness,
                                                std::size_t size) {
    WideUints apart{};
    std::uint32_t apartOne = 0;
    CopyChosenBody<Halves>(line, FollowingSources{line[0].source, apart, apartOne}, b, brightness, size);
    return AllLanes(BitCast<WideInts>(apart) == 0) && apartOne == 0;
}

DIRECT_ROAD_CLONES(bool, CopyChosenFollowing,
                   (const LineCandidate* line, Block& b, std::int32_t* brightness, std::size_t size),
                   (line, b, brightness, size), CopyChosenFollowingBody<kHalves>(line, b, brightness, size))

// The chosen points' records into the block.
DIRECT_ROAD_CLONES(void, CopyChosenRecords,
                   (const LineCandidate* line, Block& b, std::int32_t* brightness, std::size_t size),
                   (line, b, brightness, size),
                   CopyChosenBody<kHalves>(line, NothingCarried{}, b, brightness, size))

// The conversion of chosen points that follow one another in the list, from
// its own pixels...
DIRECT_ROAD_CLONES(void, ConvertChosen,
                   (const Frame& f, const float* columns, const float* rows, Block& b, std::size_t size),
                   (f, columns, rows, b, size),
                   (ConvertChosenWith<kHalves>(f, ListedPixels{columns, rows}, b, size)))

// ... or of any chosen points, their pixels gathered by their sources into
// `columns` and `rows`.
DIRECT_ROAD_CLONES(void, ConvertChosenGathered,
                   (const Frame& f, const LineCandidate* line, const float* columnsAt, const float* rowsAt,
                    float* columns, float* rows, Block& b, std::size_t size),
                   (f, line, columnsAt, rowsAt, columns, rows, b, size),
                   (ConvertChosenWith<kHalves>(f, GatheredPixels{line, columnsAt, rowsAt, columns, rows}, b,
                                               size)))

}  // namespace

DirectLineSampler::DirectLineSampler() : block_(std::make_unique<Block>()) {}

bool DirectLineSampler::UsePortableRoad(bool portable) {
    LineChoice::UsePortableMarks(portable);
    return portable_road.exchange(portable);
}

DirectLineSampler::~DirectLineSampler() = default;

std::int32_t DirectLineSampler::Sample(const ReconstructionImgLightLine& r, const ImgLightPointList& points,
                                       ProfileData& p, double step, std::int32_t sampleMethod,
                                       std::int32_t strategy, bool collect, std::uint32_t columns) {
    std::int32_t count = 0;
    const bool byColumn = sampleMethod == 0;
    if (sampleMethod != 1 && !byColumn) {
        return kNotServed;
    }
    // Heights beyond kLastValid would count as empty grid points there. A
    // grid of no point is left to the other road: every pair places its
    // offers on a grid point and the one after it.
    if (!byColumn && (!ReconstructionImgLightLine::UniformGridCount(
                          step, r.x_resolution_, r.measuring_area_[0], r.measuring_area_[1], count) ||
                      count < 1 || !(r.rotated_bounds_[3] + r.shift_z_ < kLastValid))) {
        return kNotServed;
    }
    // With a continuity strategy the points are chosen first.
    const bool choose = strategy == 3 || strategy == 8;
    if (!choose) {
        Gather(points, r.NeedsReversedOrder(), collect);
    }
    p.alignment_angle_x = r.angle_x_;
    p.alignment_angle_y = r.angle_y_;
    p.alignment_angle_z = r.angle_z_;
    p.alignment_shift_x = r.shift_x_;
    p.alignment_shift_y = r.shift_y_;
    p.alignment_shift_z = r.shift_z_;
    p.z_bottom = r.rotated_bounds_[2];
    p.z_top = r.rotated_bounds_[3];
    p.has_exposure_index = false;
    p.resolution_z = r.z_resolution_;

    const std::int32_t gridColumns = std::max(r.affine_columns_, 0), gridRows = std::max(r.affine_rows_, 0);
    // A grid without its cells refuses every point.
    const bool complete = static_cast<std::size_t>(gridColumns) * static_cast<std::size_t>(gridRows) > 0 &&
                          r.affine_grid_.size() >= static_cast<std::size_t>(gridColumns) * gridRows;
    static const AffineCell noCell{};
    Frame frame{};
    frame.cells = complete ? r.affine_grid_.data() : &noCell;
    frame.grid_columns = gridColumns;
    frame.small_grid = gridColumns <= 0x7FFF && gridRows <= 0x8000;
    frame.column_limit = complete ? static_cast<float>(gridColumns << kCellShift) : 0.0f;
    frame.row_limit = complete ? static_cast<float>(gridRows << kCellShift) : 0.0f;
    frame.roi_left = static_cast<float>(r.roi_left_);
    frame.roi_top = static_cast<float>(r.roi_top_);
    frame.roi = r.roi_active_;
    frame.half = r.down_sample_;
    frame.count = count;
    frame.x_min = r.measuring_area_[0];
    frame.shift_x = r.shift_x_;
    frame.shift_z = r.shift_z_;
    frame.step = step;
    frame.z_bottom = p.z_bottom;
    frame.z_top = p.z_top;
    frame.z_jump = 10.0 * step;
    if (byColumn) {
        PlaceByColumn(r, frame, points, p, strategy, collect, columns);
        return 1;
    }
    if (r.IsRotating()) {
        std::size_t total = 0;
        const LineCandidate* line = Line(frame, points, strategy, r.NeedsReversedOrder(), collect, total);
        SampleRotating(r, line, total, p, count, step, collect);
        return 1;
    }
    Layout(r, p, count, step, collect);
    frame.grid_x = GridXs(frame);
    const LineCandidate* line = nullptr;
    std::size_t total = size_;
    if (choose) {
        line = Pick(frame, points, strategy, r.NeedsReversedOrder(), false, total);
    } else if (!points.ColumnWalk()) {
        KeepJoinable(frame, collect);
        total = size_;
    }
    // Neighbouring blocks share a point, so the pair across them is not lost.
    for (std::size_t start = 0; start < total; start += kBlockPoints) {
        const std::size_t size = std::min(kBlockPoints + 1, total - start);
        if (collect) {
            RunBlock<true>(frame, line, start, size, p);
        } else {
            RunBlock<false>(frame, line, start, size, p);
        }
        if (start + size == total) {
            break;
        }
    }
    Encode(p);
    return 1;
}

void DirectLineSampler::PlaceByColumn(const ReconstructionImgLightLine& r, const Frame& f,
                                      const ImgLightPointList& points, ProfileData& p, std::int32_t strategy,
                                      bool collect, std::uint32_t columns) {
    const std::size_t n = columns;
    // The layout of a profile by column, as a cleared profile gets it: the
    // vectors keep their room, so a run allocates only while frames grow.
    p.Clear();
    p.resolution_x = r.x_resolution_;
    p.profile_data_x32.assign(n, InvalidValue);
    p.profile_data_z32.assign(n, InvalidValue);
    p.y_values.assign(n, 0.0);
    p.x_begin = r.rotated_bounds_[0];
    p.x_end = r.rotated_bounds_[1];
    if (collect) {
        p.has_intensity = true;
        p.intensity.assign(n, 0);
    }
    const double xMin = r.measuring_area_[0], xMax = r.measuring_area_[1];
    const double shiftX = r.shift_x_, shiftZ = r.shift_z_;
    double* const xs = p.profile_data_x32.data();
    double* const zs = p.profile_data_z32.data();
    std::uint8_t* const levels = collect ? p.intensity.data() : nullptr;
    // A point with both millimetres in range at its column within the
    // width takes the column's entry, a level one only inside the measuring
    // area; the brighter level of the points so placed stays. The tilt's
    // rotation is worked in single precision, as the point's millimetres.
    const bool rotating = r.IsRotating();
    const std::array<float, 9>& rot = r.tilt_rotation_;
    double* const ys = p.y_values.data();
    const auto place = [&](std::int32_t column, float x, float z, std::int32_t brightness) {
        const std::size_t j = static_cast<std::uint32_t>(column);
        if (j >= n || !(x <= kLastValid && z <= kLastValid)) {
            return;
        }
        if (rotating) {
            xs[j] = rot[0] * x + rot[2] * z + shiftX;
            ys[j] = rot[3] * x + rot[5] * z;
            zs[j] = rot[6] * x + rot[8] * z + shiftZ;
        } else {
            const double shifted = x + shiftX;
            if (!(shifted > xMin && shifted < xMax)) {
                return;
            }
            xs[j] = shifted;
            zs[j] = z + shiftZ;
        }
        if (levels != nullptr && static_cast<std::uint8_t>(brightness) > levels[j]) {
            levels[j] = static_cast<std::uint8_t>(brightness);
        }
    };
    std::size_t total = 0;
    const LineCandidate* line = Line(f, points, strategy, r.NeedsReversedOrder(), collect, total);
    for (std::size_t i = 0; i < total; ++i) {
        const LineCandidate& q = line[i];
        place(q.column, pick_x_[q.source], pick_z_[q.source], q.brightness);
    }
    // The profile's own encoding, which a profile without both resolutions
    // or of no entry does without.
    if (p.resolution_z == 0.0 || p.resolution_x == 0.0 || n == 0) {
        return;
    }
    p.profile_data_x.resize(n);
    p.profile_data_z.resize(n);
    ColumnCodes(xs, zs, p.profile_data_x.data(), p.profile_data_z.data(), n, p.alignment_shift_x,
                1.0 / p.resolution_x, p.alignment_shift_z, 1.0 / p.resolution_z);
}

namespace {

// The X of every grid point, as the grid is laid out.
void LayGrid(ProfileData& p, std::size_t n, double xMin, double step) {
    p.profile_data_x32.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        p.profile_data_x32[i] = xMin + static_cast<double>(i) * step;
    }
}

// The code of every height, as Code gives it, eight at a time.
template <bool Halves>
DIRECT_ROAD_INLINE void CodesBody(const double* __restrict z32, std::int16_t* __restrict codes, std::size_t n,
                                  double shift, double perCode) {
    std::size_t i = 0;
    for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
        Doubles z0, z1;
        Load(z0, z32 + i), Load(z1, z32 + i + kLanes);
        Store(codes + i, EightCodes<Halves>(z0, z1, shift, perCode));
    }
    for (; i < n; ++i) {
        codes[i] = Code(z32[i], shift, perCode);
    }
}

DIRECT_ROAD_CLONES(void, Codes,
                   (const double* z32, std::int16_t* codes, std::size_t n, double shift, double perCode),
                   (z32, codes, n, shift, perCode), CodesBody<kHalves>(z32, codes, n, shift, perCode))

}  // namespace

const LineCandidate* DirectLineSampler::Line(const Frame& f, const ImgLightPointList& points,
                                             std::int32_t strategy, bool reversed, bool collect,
                                             std::size_t& total) {
    if (strategy == 3 || strategy == 8) {
        return Pick(f, points, strategy, reversed, true, total);
    }
    if (candidates_.size() < size_) {
        candidates_.resize(size_);
    }
    if (pick_x_.size() < size_) {
        pick_x_.resize(size_);
        pick_z_.resize(size_);
    }
    Block& b = *block_;
    LineCandidate* __restrict candidates = candidates_.data();
    float* __restrict xs = pick_x_.data();
    float* __restrict zs = pick_z_.data();
    const std::int32_t* const brightness = brightness_.data();
    for (std::size_t start = 0; start < size_; start += kBlockPoints) {
        const std::size_t block = std::min(kBlockPoints, size_ - start);
        Convert(f, columns_at_ + start, rows_at_ + start, b, block, false);
        for (std::size_t i = 0; i < block; ++i) {
            const std::size_t at = start + i;
            candidates[at] = {b.image_column[i], b.image_row[i], collect ? brightness[at] : 0,
                              static_cast<std::uint32_t>(at)};
            xs[at] = static_cast<float>(b.x[i]);
            zs[at] = static_cast<float>(b.z[i]);
        }
    }
    total = size_;
    return candidates_.data();
}

void DirectLineSampler::SampleRotating(const ReconstructionImgLightLine& r, const LineCandidate* line,
                                       std::size_t total, ProfileData& p, std::int32_t count, double step,
                                       bool collect) {
    const std::size_t n = static_cast<std::size_t>(count);
    const double xMin = r.measuring_area_[0];
    // The layout of a uniform profile as a cleared profile gets it.
    p.Clear();
    p.resolution = step;
    p.uniform_sampling = true;
    p.has_intensity = collect;
    p.x_begin = xMin;
    p.x_end = xMin + count * step;
    p.profile_data_z32.assign(n, InvalidValue);
    LayGrid(p, n, xMin, step);
    p.y_values.assign(n, 0.0);
    if (collect) {
        p.intensity.assign(n, 0);
    }
    const std::array<float, 9>& rot = r.tilt_rotation_;
    const double shiftX = r.shift_x_, shiftZ = r.shift_z_, zBottom = p.z_bottom, zTop = p.z_top;
    const double* const gridX = p.profile_data_x32.data();
    double* const z32 = p.profile_data_z32.data();
    double* const ys = p.y_values.data();
    std::uint8_t* const levels = collect ? p.intensity.data() : nullptr;
    // A height within the measuring range; the larger one stays, the Y
    // value and level (the blend cut to a whole number, worked out only
    // when it is kept) are the last pair's.
    const auto store = [&](std::size_t i, double z, double y, double brightness) {
        if (z < zBottom || z > zTop) {
            return;
        }
        const double height = z + shiftZ;
        if (z32[i] > kLastValid || height > z32[i]) {
            z32[i] = height;
        }
        ys[i] = y;
        if (levels != nullptr) {
            levels[i] = static_cast<std::uint8_t>(std::clamp(std::trunc(brightness), 0.0, 255.0));
        }
    };
    // Each point rotated once, in single precision as its millimetres, and
    // its grid position; a refused point gets none, which breaks its pairs.
    if (turned_g_.size() < total) {
        turned_x_.resize(total), turned_z_.resize(total), turned_y_.resize(total), turned_g_.resize(total);
    }
    double* const txs = turned_x_.data();
    double* const tzs = turned_z_.data();
    double* const tys = turned_y_.data();
    double* const tgs = turned_g_.data();
    for (std::size_t k = 0; k < total; ++k) {
        const float x = pick_x_[line[k].source], z = pick_z_[line[k].source];
        const double turnedX = rot[0] * x + rot[2] * z;
        txs[k] = turnedX;
        tzs[k] = rot[6] * x + rot[8] * z;
        tys[k] = rot[3] * x + rot[5] * z;
        tgs[k] = x <= kLastValid && z <= kLastValid ? (turnedX + shiftX - xMin) / step
                                                    : std::numeric_limits<double>::quiet_NaN();
    }
    for (std::size_t k = 1; k < total; ++k) {
        const LineCandidate& a = line[k - 1];
        const LineCandidate& b = line[k];
        if (std::abs(a.column - b.column) > 1 || std::abs(a.row - b.row) > 4) {
            continue;
        }
        const double xp = txs[k - 1], zp = tzs[k - 1], yp = tys[k - 1];
        const double xq = txs[k], zq = tzs[k], yq = tys[k];
        const double gp = tgs[k - 1], gq = tgs[k];
        if (!(std::fabs(gp) < 1e9) || !(std::fabs(gq) < 1e9)) {
            continue;
        }
        // The first grid point rounds up, the last down, with the tolerance.
        std::int32_t lo = static_cast<std::int32_t>(gp), hi = static_cast<std::int32_t>(gq);
        lo += gp - lo > kTolerance ? 1 : 0;
        hi -= hi - gq > kTolerance ? 1 : 0;
        if (lo > hi) {
            std::swap(lo, hi);
        }
        if (lo < 0 || hi >= count) {
            continue;
        }
        const double ba = a.brightness, bb = b.brightness;
        if (lo == hi) {
            store(static_cast<std::size_t>(lo), (zp + zq) / 2, (yp + yq) / 2, (ba + bb) / 2.0);
            continue;
        }
        const double span = xq - xp;
        for (std::int32_t i = lo; i <= hi; ++i) {
            const double t = span != 0.0 ? (gridX[i] - shiftX - xp) / span : 0.5;
            if (!InT(t)) {
                continue;
            }
            store(static_cast<std::size_t>(i), zp + (zq - zp) * t, yp + (yq - yp) * t, ba + (bb - ba) * t);
        }
    }
    // The profile's own encoding: a code per height, with a Z resolution.
    if (p.resolution_z == 0.0) {
        return;
    }
    p.profile_data_z.resize(n);
    Codes(z32, p.profile_data_z.data(), n, p.alignment_shift_z, 1.0 / p.resolution_z);
}

void DirectLineSampler::Gather(const ImgLightPointList& points, bool reversed, bool levels) {
    // Room for the vector loops to run past the last point; it never
    // shrinks, so a run allocates only while its frames grow. The
    // brightness is sized even when unread: the slow pairs load it.
    const std::size_t room = points.size() + kWideLanes;
    if (column_.size() < room) {
        column_.resize(room);
        row_.resize(room);
        brightness_.resize(room);
    }
    // A column walk taken forward without brightness is already in the
    // form the blocks read, room past its end included.
    static_assert(ImgLightPointList::kSlack >= kWideLanes);
    if (points.ColumnWalk() && !reversed && !levels) {
        columns_at_ = points.columns();
        rows_at_ = points.rows();
        size_ = points.size();
        return;
    }
    columns_at_ = column_.data();
    rows_at_ = row_.data();
    std::int32_t* const brightness = levels ? brightness_.data() : nullptr;
    // Several candidates in a column, or columns out of order, sample as
    // they come: their pairs mostly break, which the blocks take in their
    // stride.
    reversed ? GatherReversed(points, column_.data(), row_.data(), brightness, size_)
             : GatherForward(points, column_.data(), row_.data(), brightness, size_);
}

const double* DirectLineSampler::GridXs(const Frame& f) {
    const std::array<double, 4> key = {static_cast<double>(f.count), f.x_min, f.step, f.shift_x};
    // Compared bit for bit: a key equal in value only lays the grid again.
    if (std::memcmp(key.data(), grid_key_.data(), sizeof key) != 0 || grid_x_.empty()) {
        const auto n = static_cast<std::size_t>(f.count);
        grid_x_.resize(n + kLanes);
        for (std::size_t i = 0; i < grid_x_.size(); ++i) {
            grid_x_[i] = GridX(static_cast<double>(i), f.x_min, f.step, f.shift_x);
        }
        grid_key_ = key;
    }
    return grid_x_.data();
}

void DirectLineSampler::Layout(const ReconstructionImgLightLine& r, ProfileData& p, std::int32_t count,
                               double step, bool collect) {
    const std::size_t n = static_cast<std::size_t>(count);
    const double xMin = r.measuring_area_[0];
    // The X grid only changes with the step or the measuring area.
    const bool gridFits =
        p.uniform_sampling && p.x_begin == xMin && p.resolution == step && p.profile_data_x32.size() == n;
    if (!gridFits) {
        LayGrid(p, n, xMin, step);
    }
    p.resolution = step;
    p.uniform_sampling = true;
    p.has_intensity = collect;
    p.x_begin = xMin;
    p.x_end = xMin + count * step;
    p.profile_data_x.clear();
    p.exposure_index.clear();
    p.profile_data_z32.resize(n);  // written with the codes
    if (p.resolution_z == 0.0) {
        p.profile_data_z.clear();  // no codes without a Z resolution
    } else {
        p.profile_data_z.resize(n);
    }
    // The last frame's encoding left every grid point empty, unless the
    // grid changed or that frame never reached its encoding.
    if (!work_empty_ || work_.size() != n + 1 + kLanes) {
        work_.resize(n + 1 + kLanes);
        Fill(work_.data(), n + 1 + kLanes, kEmpty);
    }
    work_empty_ = false;
    p.y_values.resize(n);  // zero after the encoding
    if (collect) {
        p.intensity.assign(n, 0);
    } else {
        p.intensity.clear();
    }
}

namespace {

// Stable order by column, brighter first within one (as XBAscendFF).
bool CandidateBefore(const LineCandidate& a, const LineCandidate& b) {
    // Whole tests joined bit by bit: a branch on the column alone would
    // miss wherever a column's count of candidates varies.
    return (a.column < b.column) | ((a.column == b.column) & (a.brightness > b.brightness));
}

// A list whose columns never fall (as a camera hands candidates over) only
// needs the candidates within each column ordered, which moving each back
// past the ones it goes before does without the buffer of a general
// stable sort.
void SortWithinColumns(LineCandidate* candidates, std::size_t n) {
    const auto before = CandidateBefore;
    for (std::size_t i = 1; i < n; ++i) {
        if (!before(candidates[i], candidates[i - 1])) {
            continue;
        }
        const LineCandidate moved = candidates[i];
        std::size_t j = i;
        for (; j > 0 && before(moved, candidates[j - 1]); --j) {
            candidates[j] = candidates[j - 1];
        }
        candidates[j] = moved;
    }
}

// SortWithinColumns for a list whose columns never fall, from the bits of
// the candidates brighter than the one before them in their column (see
// ListCandidatesBody), a byte to eight candidates: a column with no such
// candidate is in order already, one with one is ordered from it to the
// column's end. No branch per candidate, where SortWithinColumns' test
// misses wherever the data decide it. The bits are walked 64 at a time: a
// walk per byte misses on most bytes' count of marks, one in three or four
// columns of a noisy frame being marked. `brighter` holds eight bytes of
// room past the last group; bits from the n-th candidate on are dropped.
void SortMarkedColumns(LineCandidate* candidates, std::size_t n, const std::uint8_t* brighter) {
    const auto before = CandidateBefore;
    constexpr std::size_t kWord = 64;
    std::size_t done = 0;
    for (std::size_t w = 0; w < n; w += kWord) {
        const std::uint8_t* const bytes = brighter + w / kWideLanes;
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            bits |= std::uint64_t{bytes[k]} << (8 * k);
        }
        if (n - w < kWord) {
            bits &= (std::uint64_t{1} << (n - w)) - 1;
        }
        for (; bits != 0; bits &= bits - 1) {
            const std::size_t at = w + static_cast<std::size_t>(__builtin_ctzll(bits));
            if (at < done) {
                continue;  // its column is ordered already
            }
            // Most often the marked one ends its column and goes just before
            // the one before it (the column's first, or one as bright): the
            // two change places, as the general walk below would.
            const LineCandidate moved = candidates[at];
            if (at >= 2 && (at + 1 == n || candidates[at + 1].column != moved.column)) {
                const LineCandidate& second = candidates[at - 2];
                if ((second.column != moved.column) | (second.brightness >= moved.brightness)) {
                    candidates[at] = candidates[at - 1];
                    candidates[at - 1] = moved;
                    done = at + 1;
                    continue;
                }
            }
            std::size_t end = at + 1;
            while (end < n && candidates[end].column == candidates[at].column) {
                ++end;
            }
            for (std::size_t i = at; i < end; ++i) {
                const LineCandidate moved = candidates[i];
                std::size_t j = i;
                for (; j > 0 && before(moved, candidates[j - 1]); --j) {
                    candidates[j] = candidates[j - 1];
                }
                candidates[j] = moved;
            }
            done = end;
        }
    }
}

void SortByColumn(LineCandidate* candidates, std::size_t n) {
    bool rising = true;
    for (std::size_t i = 1; i < n; ++i) {
        rising &= candidates[i].column >= candidates[i - 1].column;
    }
    if (!rising) {
        std::stable_sort(candidates, candidates + n, CandidateBefore);
        return;
    }
    SortWithinColumns(candidates, n);
}

}  // namespace

const LineCandidate* DirectLineSampler::Pick(const Frame& f, const ImgLightPointList& points,
                                             std::int32_t strategy, bool reversed, bool millimetres,
                                             std::size_t& total) {
    // Room for the vector loops to run past the last point; the brightness
    // holds the chosen points' as they are sampled.
    const std::size_t room = points.size() + kWideLanes;
    if (brightness_.size() < room) {
        brightness_.resize(room);
    }
    if (millimetres && pick_x_.size() < room) {
        pick_x_.resize(room);
        pick_z_.resize(room);
    }
    // Eight bytes of room past the last group for SortMarkedColumns.
    if (brighter_.size() < room / kWideLanes + 9) {
        brighter_.resize(room / kWideLanes + 9);
    }
    // The list's own columns, rows and brightness (their room past the end
    // included): an entry with no point lies off the cell grid, so it is no
    // candidate either.
    static_assert(ImgLightPointList::kSlack >= kWideLanes);
    const std::size_t size = points.size();
    columns_at_ = points.columns();
    rows_at_ = points.rows();
    const std::uint8_t* const levels = points.brightness();
    levels_at_ = levels;
    // Worked out a block at a time; a point off the cell grid is no
    // candidate (written, then overwritten by the next one).
    if (candidates_.size() < size) {
        candidates_.resize(size);
    }
    Block& b = *block_;
    std::size_t n = 0;
    // Plain pointers: the stores would otherwise reload the vectors' own.
    LineCandidate* __restrict candidates = candidates_.data();
    float* __restrict xs = pick_x_.data();
    float* __restrict zs = pick_z_.data();
    // Whether the columns never fall from candidate to candidate, found
    // where every point of a block is a candidate, and whether they rise: a
    // frame so found needs its candidates ordered only within a column, or
    // (rising) no sort at all.
    bool rising = true, distinct = true;
    // Below every stored column (those are 16-bit), yet no difference with one overflows.
    std::int32_t lastColumn = -1, lastLevel = 0;
    // A candidate's source is its place in the list, where its millimetres
    // go. Where they are asked for, a frame whose first block has several
    // candidates in a column (most of which are not chosen) or columns out
    // of order has the millimetres of the points from the next block on
    // worked out only once they are chosen; where not, the blocks that
    // sample the chosen points work out every one of them.
    std::size_t later = millimetres ? size : 0;
    // A column walk that runs on from end to end, as a line across the image
    // mostly does: the choice keeps it as it is, which its first candidates
    // decide, so the rest are never listed (the blocks convert them from the
    // list's own pixels).
    constexpr std::size_t kLeadingCandidates = 64;
    const bool advanced = strategy == 8;
    // Where it breaks, the choice looks for the breaks only past the
    // candidates found to run on (a walk keeps the list's order).
    const std::size_t runsTo =
        !millimetres && !reversed && points.ColumnWalk() && size > 0
            ? PixelsRunOn(f, columns_at_, rows_at_, size, LineChoice::BreakRows(advanced))
            : 0;
    bool runsOn = runsTo == size && size > 0;
    if (runsOn) {
        const std::size_t listed = std::min(size, kLeadingCandidates);
        std::int32_t leadColumn = -1, leadLevel = 0;
        bool leadDistinct = true;
        runsOn = ListPixels(f, columns_at_, rows_at_, levels, listed, 0, candidates, brighter_.data(),
                            leadColumn, leadLevel, leadDistinct) &&
                 choice_.KeepsRunningLine(candidates, listed, advanced, chosen_);
    }
    const std::size_t unlisted = runsOn ? 0 : size;
    for (std::size_t start = 0; start < unlisted; start += kBlockPoints) {
        const std::size_t block = std::min(kBlockPoints, size - start);
        const bool now = start < later;
        // While the columns rise, n is start, a whole number of groups.
        bool listed = false;
        if (now) {
            Convert(f, columns_at_ + start, rows_at_ + start, b, block, false);
            listed =
                rising && ListCandidates(b, levels + start, block, n, candidates + n, xs + n, zs + n,
                                         brighter_.data() + n / kWideLanes, lastColumn, lastLevel, distinct);
        } else {
            listed = rising && ListPixels(f, columns_at_ + start, rows_at_ + start, levels + start, block, n,
                                          candidates + n, brighter_.data() + n / kWideLanes, lastColumn,
                                          lastLevel, distinct);
            if (!listed) {
                StoredCoordinates(f, columns_at_ + start, rows_at_ + start, b, block);
            }
        }
        if (listed) {
            n += block;
        } else {
            rising = false;
            for (std::size_t i = 0; i < block; ++i) {
                const float column = b.affine_column[i];
                const std::size_t at = start + i;
                candidates[n] = {b.image_column[i], b.image_row[i], levels[at],
                                 static_cast<std::uint32_t>(at)};
                if (now) {
                    xs[at] = static_cast<float>(b.x[i]);
                    zs[at] = static_cast<float>(b.z[i]);
                }
                n += column == column ? 1 : 0;
            }
        }
        if (start == 0 && (!rising || !distinct)) {
            later = std::min(later, block);
        }
    }
    LineCandidate* line = candidates_.data();
    LineChoice::Span rewritten{0, 0};
    if (runsOn) {
        n = size;
        rewritten = choice_.Rewritten();
    } else if (n > 0) {
        distinct &= rising;
        if (!rising) {
            SortByColumn(line, n);
        } else if (!distinct) {
            SortMarkedColumns(line, n, brighter_.data());
        }
        std::size_t chosen = 0;
        // Either the candidates themselves or chosen_, both this sampler's own.
        line =
            choice_.Choose(line, n, advanced, chosen_,
                           distinct ? LineChoice::Walk::kDistinctColumns : LineChoice::Walk::kSharedColumns,
                           chosen, distinct ? std::min(runsTo, n) : 0) == line
                ? line
                : chosen_.data();
        rewritten = choice_.Rewritten();
        n = chosen;
        if (later < size && millimetres) {
            ChosenMillimetres(f, line, n, later);
        }
    }
    // One candidate per column in list order, every point a candidate: the
    // chosen ones follow one another in the list wherever the choice keeps
    // them all, and are the list itself where it keeps them as they are.
    chosen_order_ = !distinct || reversed        ? ChosenOrder::kGathered
                    : line == candidates_.data() ? ChosenOrder::kAsListed
                                                 : ChosenOrder::kFollowing;
    rewritten_ = chosen_order_ == ChosenOrder::kAsListed ? rewritten : LineChoice::Span{0, 0};
    if (!millimetres) {
        // Room for a block and for the vector loops to run past its end.
        const std::size_t slots = kBlockPoints + 2 * kWideLanes;
        if (later_column_.size() < slots) {
            later_column_.resize(slots);
            later_row_.resize(slots);
        }
    }
    if (reversed) {
        std::reverse(line, line + n);
    }
    total = n;
    return line;
}

void DirectLineSampler::KeepJoinable(const Frame& f, bool levels) {
    if (size_ < 2) {
        return;
    }
    // A mark before the first pair and room past the last for Thin.
    if (joinable_.size() < size_ + kWideLanes + 2) {
        joinable_.resize(size_ + kWideLanes + 2);
    }
    joinable_[0] = 0;
    std::uint8_t* const joinable = joinable_.data() + 1;
    // A frame whose first block mostly pairs gains nothing.
    const std::size_t first = std::min(kBlockPoints, size_ - 1);
    MarkJoinable(f, column_.data(), row_.data(), first, joinable);
    if (4 * static_cast<std::size_t>(std::count(joinable, joinable + first, 1)) > 3 * first) {
        return;
    }
    MarkJoinable(f, column_.data() + first, row_.data() + first, size_ - 1 - first, joinable + first);
    std::fill(joinable + size_ - 1, joinable + size_ + kWideLanes, std::uint8_t{0});
    size_ = Thin(joinable, column_.data(), row_.data(), levels ? brightness_.data() : nullptr, size_);
}

void DirectLineSampler::ChosenMillimetres(const Frame& f, const LineCandidate* line, std::size_t n,
                                          std::size_t from) {
    // Room for the vector loops to run past the last point.
    constexpr std::size_t kRoom = kBlockPoints + 2 * kWideLanes;
    if (later_column_.size() < kRoom) {
        later_column_.resize(kRoom);
        later_row_.resize(kRoom);
        later_source_.resize(kRoom);
    }
    Block& b = *block_;
    float* const xs = pick_x_.data();
    float* const zs = pick_z_.data();
    std::size_t k = 0;
    while (k < n) {
        std::size_t m = 0;
        for (; k < n && m < kBlockPoints; ++k) {
            const std::uint32_t source = line[k].source;
            later_column_[m] = columns_at_[source];
            later_row_[m] = rows_at_[source];
            later_source_[m] = source;
            m += source >= from ? 1 : 0;
        }
        if (m == 0) {
            continue;
        }
        Convert(f, later_column_.data(), later_row_.data(), b, m, false);
        for (std::size_t i = 0; i < m; ++i) {
            xs[later_source_[i]] = static_cast<float>(b.x[i]);
            zs[later_source_[i]] = static_cast<float>(b.z[i]);
        }
    }
}

// Linear resampling of consecutive point pairs onto the uniform grid. A
// pair that breaks the line (gap, row jump, refused point) adds nothing; a
// pair wider than four grid points or with a height jump of ten steps or
// more keeps its two ends; a pair within one grid point gives its mean; the
// common pair reaches one or two grid points from its first one (`low`).
// The larger height wins a grid point that two pairs reach; its brightness
// is the last one kept there.
template <bool Collect>
void DirectLineSampler::RunBlock(const Frame& f, const LineCandidate* line, std::size_t start,
                                 std::size_t size, ProfileData& p) {
    Block& b = *block_;
    if (line == nullptr) {
        Convert(f, columns_at_ + start, rows_at_ + start, b, size, true);
    } else if (chosen_order_ == ChosenOrder::kAsListed) {
        // The list's own points, every one chosen as it is: converted as a
        // line of one point per column is.
        Convert(f, columns_at_ + start, rows_at_ + start, b, size, true);
        std::int32_t* const brightness = brightness_.data() + start;
        if constexpr (Collect) {
            for (std::size_t i = 0; i < size; ++i) {
                brightness[i] = levels_at_[start + i];
            }
        }
        // Those the choice wrote over (a midpoint) keep their candidate's
        // millimetres and take the rest from their records.
        for (std::size_t at = std::max(start, rewritten_.begin); at < std::min(start + size, rewritten_.end);
             ++at) {
            const LineCandidate& q = line[at];
            b.image_column[at - start] = q.column, b.image_row[at - start] = q.row;
            brightness[at - start] = q.brightness;
        }
    } else if (chosen_order_ == ChosenOrder::kFollowing &&
               CopyChosenFollowing(line + start, b, brightness_.data() + start, size)) {
        // Candidates that follow one another in the list (a midpoint keeps
        // the place of the choice it replaced): converted from the list's
        // own pixels, as a line of one point per column is.
        const std::uint32_t first = line[start].source;
        ConvertChosen(f, columns_at_ + first, rows_at_ + first, b, size);
    } else {
        // The pixels each chosen point carries its millimetres from, worked
        // out here once: the same arithmetic as for every candidate.
        CopyChosenRecords(line + start, b, brightness_.data() + start, size);
        ConvertChosenGathered(f, line + start, columns_at_, rows_at_, later_column_.data(), later_row_.data(),
                              b, size);
    }
    if (size < 2) {
        return;
    }
    const std::size_t pairs = size - 1;
    if constexpr (Collect) {
        OfferPairsWithPlaces(f, b, pairs);
        Place(f, b, brightness_.data() + start, pairs, work_.data(), p.intensity.data());
    } else {
        const std::size_t listed = OfferSplit(f, b, pairs, work_.data());
        if (listed == kEveryPair) {
            PlaceSlowList(f, b, brightness_.data() + start, work_.data());
        } else {
            PlaceSplit(f, b, brightness_.data() + start, listed, work_.data());
        }
    }
}

void DirectLineSampler::Encode(ProfileData& p) {
    EncodeWork(work_.data(), p);
    work_[p.profile_data_z32.size()] = kEmpty;
    work_empty_ = true;
}

void DirectLineSampler::EncodeHeights(std::vector<double> heights, ProfileData& p) {
    p.profile_data_z32.resize(heights.size());
    p.profile_data_z.resize(p.resolution_z == 0.0 ? 0 : heights.size());
    p.y_values.resize(heights.size());
    EncodeWork(heights.data(), p);
}

}  // namespace Quorvane::scan
