// The continuity choice of the direct road. The rules are the per-point
// road's continuity pass, step for step; what differs is the form: the
// candidate in hand is four whole numbers the compiler keeps in registers,
// the rules are fixed per build of the pass, and nothing is captured by a
// closure, so the pass walks the candidates without going through memory.

#include "Quorvane/recon/LineChoice.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Quorvane::scan {
namespace {

// Backward choices within this many rows of the forward choice take it.
constexpr int kMirrorRowTolerance = 9;

// The point between a and b into target, which keeps its millimetres.
inline void Midpoint(LineCandidate& target, const LineCandidate& a, const LineCandidate& b) {
    target.column = (a.column + b.column) / 2;
    target.row = (a.row + b.row) / 2;
    target.brightness = a.brightness / 2 + b.brightness / 2;
}

// Eight lanes of whole numbers: the compiler's vector type, built as one
// 256-bit vector or as two halves.
using Lanes = std::int32_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline void LoadLanes(Lanes& v, const LineCandidate* at, std::size_t offset) {
    std::memcpy(&v, reinterpret_cast<const std::int32_t*>(at) + offset, sizeof v);
}

inline bool Same(const LineCandidate& a, const LineCandidate& b) {
    // Two words each, compared without a branch per field.
    std::uint64_t x[2], y[2];
    static_assert(sizeof x == sizeof(LineCandidate));
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

// The columns and rows of the eight candidates from `from` on, taken out of
// their records lane by lane.
[[gnu::always_inline]] inline void ColumnsAndRows(const LineCandidate* from, Lanes& columns, Lanes& rows) {
    static_assert(sizeof(LineCandidate) == 4 * sizeof(std::int32_t));
    Lanes v0, v1, v2, v3;
    LoadLanes(v0, from, 0), LoadLanes(v1, from, 8);
    LoadLanes(v2, from, 16), LoadLanes(v3, from, 24);
    const Lanes low = __builtin_shufflevector(v0, v1, 0, 4, 8, 12, 1, 5, 9, 13);
    const Lanes high = __builtin_shufflevector(v2, v3, 0, 4, 8, 12, 1, 5, 9, 13);
    columns = __builtin_shufflevector(low, high, 0, 1, 2, 3, 8, 9, 10, 11);
    rows = __builtin_shufflevector(low, high, 4, 5, 6, 7, 12, 13, 14, 15);
}

// Whether each of the eight pairs of neighbours from[k], from[k + 1]
// (k = 0 to 7) lies in neighbouring columns and less than `keep` rows apart:
// the columns and rows of nine candidates taken out of their records lane
// by lane.
inline bool EightPairsContinue(const LineCandidate* from, int keep) {
    Lanes columns, rows, nextColumns, nextRows;
    ColumnsAndRows(from, columns, rows);
    ColumnsAndRows(from + 1, nextColumns, nextRows);
    const Lanes dc = nextColumns - columns, dr = nextRows - rows;
    const Lanes fit = ((dc == 1) | (dc == -1)) & (dr < keep) & (dr > -keep);
    std::int32_t all = -1;
    for (int lane = 0; lane < 8; ++lane) {
        all &= fit[lane];
    }
    return all == -1;
}

// Lanes set where one of the eight pairs may break the line, none where
// each continues it with a column step of 1 (a line over distinct columns
// rises column by column; a step of -1 is left to the pair test), from the
// records' differences taken whole, two pairs to a vector: cheaper than
// taking the columns and rows out of the records, in either build.
[[gnu::always_inline]] inline void EightPairsApart(const LineCandidate* from, int keep, Lanes& apart) {
    static_assert(sizeof(LineCandidate) == 4 * sizeof(std::int32_t));
    using Unsigned = std::uint32_t __attribute__((vector_size(32)));
    // Lanes of column, row, brightness and source, twice. Moved by
    // `moved`, a column step of 1 lies at 0 and a row step of fewer than
    // `keep` rows either way from 0 to 2 * keep - 2, as unsigned numbers,
    // which the sign bit turned as well orders as signed ones: one compare
    // a vector. The other lanes never lie above `most`.
    constexpr std::uint32_t kSign = 0x80000000u;
    const auto rows = static_cast<std::uint32_t>(keep);
    const Unsigned moved = Unsigned{~0u, rows - 1, 0, 0, ~0u, rows - 1, 0, 0} + kSign;
    const Lanes most =
        reinterpret_cast<Lanes>(Unsigned{0, 2 * rows - 2, ~0u, ~0u, 0, 2 * rows - 2, ~0u, ~0u} ^ kSign);
    apart = Lanes{};
    for (std::size_t pair = 0; pair < 8; pair += 2) {
        Lanes here, next;
        LoadLanes(here, from + pair, 0);
        LoadLanes(next, from + pair + 1, 0);
        // Unsigned: the differences wrap as the plain step's do.
        const Unsigned at = reinterpret_cast<Unsigned>(next) - reinterpret_cast<Unsigned>(here) + moved;
        apart |= reinterpret_cast<Lanes>(at) > most;
    }
}

[[gnu::always_inline]] inline bool NoneSet(const Lanes& lanes) {
    std::uint64_t words[4];
    static_assert(sizeof words == sizeof lanes);
    std::memcpy(words, &lanes, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}

// The first and the last pair of neighbours (k, k + 1) of the n candidates
// that breaks the line (not in neighbouring columns or `keep` rows apart or
// more); n - 1 and no pair (first == n - 1) where none does. Several pairs
// a step while they all continue.
struct Breaks {
    std::size_t first, last;
    bool any;
};

// The pairs FindBreaksWith takes a step: the test of eight leaves time to
// spare.
constexpr std::size_t kBreakStep = 16;

// Sixteen pairs a step from the records' differences (EightPairsApart)
// while they all continue, each pair of a step that may not on its own. With
// Copy, the candidates from the first break's step on are copied into
// `copy` on the way, while they are at hand: a pass copies the rest of a
// line only after its last break, and a line with none is kept as it is.
template <bool Copy>
[[gnu::always_inline]] inline Breaks FindBreaksWith(const LineCandidate* candidates, std::size_t n, int keep,
                                                    LineCandidate* copy) {
    Breaks breaks{n > 0 ? n - 1 : 0, 0, false};
    const auto breaksAt = [&](std::size_t k) {
        const LineCandidate& a = candidates[k];
        const LineCandidate& b = candidates[k + 1];
        return std::abs(b.column - a.column) != 1 || std::abs(b.row - a.row) >= keep;
    };
    const auto note = [&](std::size_t k) {
        breaks.first = breaks.any ? breaks.first : k;
        breaks.last = k;
        breaks.any = true;
    };
    constexpr std::size_t kPairs = kBreakStep;
    std::size_t k = 0;
    for (; k + kPairs + 1 <= n; k += kPairs) {
        Lanes low, high;
        EightPairsApart(candidates + k, keep, low);
        EightPairsApart(candidates + k + 8, keep, high);
        if (!NoneSet(low | high)) {
            for (std::size_t pair = k; pair < k + kPairs; ++pair) {
                if (breaksAt(pair)) {
                    note(pair);
                }
            }
        }
        if constexpr (Copy) {
            if (breaks.any) {
                std::memcpy(copy + k, candidates + k, kPairs * sizeof(LineCandidate));
            }
        }
    }
    const std::size_t rest = k;
    for (; k + 1 < n; ++k) {
        if (breaksAt(k)) {
            note(k);
        }
    }
    if constexpr (Copy) {
        if (breaks.any) {
            std::memcpy(copy + rest, candidates + rest, (n - rest) * sizeof(LineCandidate));
        }
    }
    return breaks;
}

// The vector passes have a build for processors with 256-bit vectors,
// chosen per call unless the portable one is asked for; both give the same.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LINE_CHOICE_WIDE 1
#endif

std::atomic<bool> portable_marks{false};

// Whether this call takes the 256-bit build.
inline bool Wide() {
#ifdef LINE_CHOICE_WIDE
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide && !portable_marks.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

Breaks FindBreaksPortable(const LineCandidate* candidates, std::size_t n, int keep, LineCandidate* copy) {
    return copy != nullptr ? FindBreaksWith<true>(candidates, n, keep, copy)
                           : FindBreaksWith<false>(candidates, n, keep, copy);
}

#ifdef LINE_CHOICE_WIDE
[[gnu::target("avx2")]] Breaks FindBreaksWide(const LineCandidate* candidates, std::size_t n, int keep,
                                              LineCandidate* copy) {
    return copy != nullptr ? FindBreaksWith<true>(candidates, n, keep, copy)
                           : FindBreaksWith<false>(candidates, n, keep, copy);
}
#endif

// The breaks (FindBreaksWith), and where `copy` is not null the candidates
// from the first break's step on copied into it.
Breaks FindBreaks(const LineCandidate* candidates, std::size_t n, int keep, LineCandidate* copy) {
#ifdef LINE_CHOICE_WIDE
    if (Wide()) {
        return FindBreaksWide(candidates, n, keep, copy);
    }
#endif
    return FindBreaksPortable(candidates, n, keep, copy);
}

// Where a pass over shared columns is sure to take whole columns' first
// candidates, one bit per candidate (see MarkLeads): a line that runs on
// over its brightest candidates is then copied a stretch at a time, with
// no step waiting on the one before.
struct Leads {
    // Where each column starts; one more bit at n.
    const std::uint64_t* starts;
    // Clear at a column's start where the pass may choose otherwise there.
    const std::uint64_t* along;
    // The forward pass's stretches, as triples of its first and past-last
    // choice and the candidate it chose first (the forward pass lists them,
    // the backward pass reads them).
    std::vector<std::size_t>* stretches;
    // The backward pass's stretches, as pairs of its first and past-last
    // choice: choices the same both ways.
    std::vector<std::size_t>* agreed;
};

// Sixteen lanes of 16-bit whole numbers, and their compares.
using Shorts = std::int16_t __attribute__((vector_size(32)));

// Passed by reference throughout: a 256-bit vector by value would take
// another calling convention in the portable build.
[[gnu::always_inline]] inline void LoadShorts(Shorts& v, const std::int16_t* at) {
    std::memcpy(&v, at, sizeof v);
}

[[gnu::always_inline]] inline void Distance(Shorts& out, const Shorts& a, const Shorts& b) {
    // Rows within 16 bits of each other: the difference does not wrap.
    const Shorts d = a - b, sign = d >> 15;
    out = (d ^ sign) - sign;
}

[[gnu::always_inline]] inline void Select(Shorts& out, const Shorts& mask, const Shorts& a, const Shorts& b) {
    out = (a & mask) | (b & ~mask);
}

// One bit per lane of a mask of whole lanes.
[[gnu::always_inline]] inline std::uint32_t LaneBits(const Shorts& mask) {
#if defined(__SSE2__)
    __m128i low, high;
    std::memcpy(&low, &mask, sizeof low);
    std::memcpy(&high, reinterpret_cast<const char*>(&mask) + sizeof low, sizeof high);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
#else
    const Shorts weights = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, -32768};
    Shorts v = mask & weights;
    v |= __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    v |= __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11);
    v |= __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
    v |= __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    return static_cast<std::uint16_t>(v[0]);
#endif
}

// Columns and rows from -kNarrow to kNarrow - 1 leave every difference of
// two of them, and of them and the margins' columns, a 16-bit number.
constexpr std::uint32_t kNarrow = 8192;
// Room before and after the candidates' 16-bit columns and rows: what the
// marks read around a lane.
constexpr std::size_t kMargin = 16;

// The candidates' columns and rows as 16-bit numbers, from kMargin on in
// columns and rows (room for n + 16 and twice kMargin); false
// where one lies too far from zero for that. The margins hold columns apart
// from any candidate's and from each other, so no column there continues
// another.
[[gnu::always_inline]] inline bool NarrowColumnsAndRows(const LineCandidate* candidates, std::size_t n,
                                                        std::int16_t* columns, std::int16_t* rows) {
    const std::size_t after = kMargin + n;
    for (std::size_t k = 0; k < kMargin; ++k) {
        columns[k] = static_cast<std::int16_t>(-20000 - 2 * static_cast<int>(k));
        rows[k] = 0;
    }
    for (std::size_t k = after; k < after + 16 + kMargin; ++k) {
        columns[k] = static_cast<std::int16_t>(20000 + 2 * static_cast<int>(k - after));
        rows[k] = 0;
    }
    using Narrow = std::int16_t __attribute__((vector_size(16)));
    using Unsigned = std::uint32_t __attribute__((vector_size(32)));
    Unsigned outside{};
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        Lanes c, r;
        ColumnsAndRows(candidates + k, c, r);
        // Moved up by kNarrow, a value in range has no bit above the 14th.
        outside |= __builtin_convertvector(c, Unsigned) + kNarrow;
        outside |= __builtin_convertvector(r, Unsigned) + kNarrow;
        const Narrow nc = __builtin_convertvector(c, Narrow), nr = __builtin_convertvector(r, Narrow);
        std::memcpy(columns + kMargin + k, &nc, sizeof nc);
        std::memcpy(rows + kMargin + k, &nr, sizeof nr);
    }
    std::uint32_t moved = 0;
    for (int lane = 0; lane < 8; ++lane) {
        moved |= outside[lane];
    }
    for (; k < n; ++k) {
        const LineCandidate& c = candidates[k];
        moved |=
            (static_cast<std::uint32_t>(c.column) + kNarrow) | (static_cast<std::uint32_t>(c.row) + kNarrow);
        columns[kMargin + k] = static_cast<std::int16_t>(c.column);
        rows[kMargin + k] = static_cast<std::int16_t>(c.row);
    }
    return moved < 2 * kNarrow;
}

// Marks for the passes over shared columns of the n candidates whose
// columns and rows NarrowColumnsAndRows gave; words of 64 bits, room for
// n / 64 + 2 of each. A column's start is marked in `forward` where, with
// the line held and the pass's last choice the first candidate of the
// column before, the forward pass's step over whole columns (FollowNearest)
// chooses this column's first; in `backward` (when not null) where, the
// last choice this column's first and the forward pass's choice in the
// column before that column's first, the backward pass's step chooses that
// first. Past a lost column the marks go on as the step does (once
// MendLostColumns has mended them): such a column's first is marked, and
// the next from it as above, so a stretch may hold lost columns; it must
// not end on one (the line is lost there). `gaps` marks where the columns
// past a lost one start. Every other candidate is marked in both, except
// where the steps may not reach: from n - 3 on forward, below 4 backward.
[[gnu::always_inline]] inline void MarkLeads(const std::int16_t* columns, const std::int16_t* rows,
                                             std::size_t n, int close, std::uint64_t* starts,
                                             std::uint64_t* gaps, std::uint64_t* forward,
                                             std::uint64_t* backward) {
    const std::size_t words = n / 64 + 2;
    const Shorts closeRows = Shorts{} + static_cast<std::int16_t>(close);
    const Shorts sureRows = Shorts{} + static_cast<std::int16_t>(kMirrorRowTolerance / 2);
    // A word of each mark at a time, kept in registers and stored whole.
    std::uint64_t startsWord = 0, gapsWord = 0, forwardWord = 0, backwardWord = 0;
    for (std::size_t s = 0; s < n; s += 16) {
        const std::int16_t* c = columns + kMargin + s;
        const std::int16_t* r = rows + kMargin + s;
        Shorts cm4, cm3, cm2, cm1, c0, c1, c2, c3, rm3, rm2, rm1, r0, r1, r2, r3;
        LoadShorts(cm4, c - 4), LoadShorts(cm3, c - 3), LoadShorts(cm2, c - 2), LoadShorts(cm1, c - 1);
        LoadShorts(c0, c), LoadShorts(c1, c + 1), LoadShorts(c2, c + 2), LoadShorts(c3, c + 3);
        LoadShorts(rm3, r - 3), LoadShorts(rm2, r - 2), LoadShorts(rm1, r - 1);
        LoadShorts(r0, r), LoadShorts(r1, r + 1), LoadShorts(r2, r + 2), LoadShorts(r3, r + 3);
        // Whether each candidate shares the column of the one before.
        const Shorts em3 = cm3 == cm4, em2 = cm2 == cm3, em1 = cm1 == cm2, e0 = c0 == cm1, e1 = c1 == c0,
                     e2 = c2 == c1, e3 = c3 == c2;
        const Shorts start = ~e0, two = e1, three = e1 & e2, four = three & e3;
        // Forward: the first of the column before, found among the three
        // candidates before.
        Shorts last, d0, d1, d2;
        Select(last, ~em2, rm2, rm3);
        Select(last, ~em1, rm1, last);
        const Shorts found = ~(em1 & em2 & em3);
        Distance(d0, r0, last), Distance(d1, r1, last), Distance(d2, r2, last);
        const Shorts step = c0 - cm1, adjacent = step == 1, lost = start & (step > 1);
        // A lost column's brightest, which the step takes there whatever
        // came before: its first, unless MendLostColumns finds otherwise.
        const Shorts leads = (start & found & adjacent & ~four & (d0 <= closeRows) & ~(two & (d1 < d0)) &
                              ~(three & (d2 < d0))) |
                             (lost & ~four);
        const std::uint64_t shift = s % 64;
        startsWord |= static_cast<std::uint64_t>(LaneBits(start)) << shift;
        gapsWord |= static_cast<std::uint64_t>(LaneBits(lost)) << shift;
        forwardWord |= static_cast<std::uint64_t>(LaneBits(~start | leads)) << shift;
        if (backward != nullptr) {
            // Backward, marked at the start of the column after: the step
            // takes the forward choice within kSure rows of its last choice
            // (FollowNearest), so the first candidate of the column before
            // where the first ones lie that near.
            // Past a gap the step takes the column before (its brightest,
            // then the forward choice where near): its first where that is
            // the brightest and the forward choice.
            const Shorts takes = start & found & ((adjacent & (d0 <= sureRows)) | lost);
            backwardWord |= static_cast<std::uint64_t>(LaneBits(~start | takes)) << shift;
        }
        if (shift == 48 || s + 16 >= n) {
            starts[s / 64] = startsWord, gaps[s / 64] = gapsWord, forward[s / 64] = forwardWord;
            if (backward != nullptr) {
                backward[s / 64] = backwardWord;
            }
            startsWord = gapsWord = forwardWord = backwardWord = 0;
        }
    }
    // Nothing past the candidates (where n is a whole number of words, the
    // loop leaves the last word as the frame before did); the end counts as a
    // start.
    const std::size_t lastWord = n / 64;
    const std::uint64_t below = (std::uint64_t{1} << (n % 64)) - 1;
    starts[lastWord] = (starts[lastWord] & below) | (std::uint64_t{1} << (n % 64));
    gaps[lastWord] &= below;
    for (std::size_t w = lastWord + 1; w < words; ++w) {
        starts[w] = 0;
        gaps[w] = 0;
    }
    const std::size_t reach = n >= 3 ? n - 3 : 0;
    for (std::size_t k = reach; k < n; ++k) {
        forward[k / 64] &= ~(std::uint64_t{1} << (k % 64));
    }
    for (std::size_t w = lastWord + 1; w < words; ++w) {
        forward[w] = 0;
    }
    forward[lastWord] &= below;
    forward[0] &= ~std::uint64_t{1};
    if (backward != nullptr) {
        backward[0] &= ~std::uint64_t{15};
        backward[lastWord] &= below;
        for (std::size_t w = lastWord + 1; w < words; ++w) {
            backward[w] = 0;
        }
    }
}

// The marks of the n candidates (MarkLeads) into starts, forward and
// backward, through columns and rows; false, with none, where a column or
// row does not fit 16 bits. In either build (see Wide); both mark the same.

bool MarkPortable(const LineCandidate* candidates, std::size_t n, int close, std::int16_t* columns,
                  std::int16_t* rows, std::uint64_t* starts, std::uint64_t* gaps, std::uint64_t* forward,
                  std::uint64_t* backward) {
    if (!NarrowColumnsAndRows(candidates, n, columns, rows)) {
        return false;
    }
    MarkLeads(columns, rows, n, close, starts, gaps, forward, backward);
    return true;
}

#ifdef LINE_CHOICE_WIDE
[[gnu::target("avx2")]] bool MarkWide(const LineCandidate* candidates, std::size_t n, int close,
                                      std::int16_t* columns, std::int16_t* rows, std::uint64_t* starts,
                                      std::uint64_t* gaps, std::uint64_t* forward, std::uint64_t* backward) {
    if (!NarrowColumnsAndRows(candidates, n, columns, rows)) {
        return false;
    }
    MarkLeads(columns, rows, n, close, starts, gaps, forward, backward);
    return true;
}
#endif

// The first set bit after `at`; the end's is set.
inline std::size_t NextSet(const std::uint64_t* bits, std::size_t at) {
    std::size_t from = at + 1, w = from / 64;
    std::uint64_t x = bits[w] & (~std::uint64_t{0} << (from % 64));
    while (x == 0) {
        x = bits[++w];
    }
    return w * 64 + static_cast<std::size_t>(__builtin_ctzll(x));
}

// Mends the marks past lost columns (MarkLeads), which leave out what
// only lost columns need, few as they are: a lost column's mark is cleared
// where the step there may not take its first candidate (forward, whose
// step takes the first of the brightest: a brighter one follows it;
// backward, the column before the gap, whose step takes the last of the
// brightest: one as bright follows it too), and without the advanced rules
// (no backward marks) the next column's where it has one candidate only,
// which does not take up the line.
void MendLostColumns(const LineCandidate* candidates, std::size_t n, const std::uint64_t* starts,
                     const std::uint64_t* gaps, std::uint64_t* forward, std::uint64_t* backward) {
    // Whether one of the two candidates after `first` in its column is
    // brighter (with `ties`, or as bright).
    const auto outshone = [candidates, n](std::size_t first, bool ties) {
        const LineCandidate& c = candidates[first];
        const std::int32_t floor = c.brightness + (ties ? 0 : 1);
        bool outdone = false;
        for (std::size_t k = first + 1; k < n && k < first + 3 && candidates[k].column == c.column; ++k) {
            outdone |= candidates[k].brightness >= floor;
        }
        return outdone;
    };
    const auto unmark = [](std::uint64_t* bits, std::size_t at) {
        bits[at / 64] &= ~(std::uint64_t{1} << (at % 64));
    };
    for (std::size_t w = 0; w * 64 < n; ++w) {
        for (std::uint64_t x = gaps[w]; x != 0; x &= x - 1) {
            const std::size_t at = w * 64 + static_cast<std::size_t>(__builtin_ctzll(x));
            if (outshone(at, false)) {
                unmark(forward, at);
            }
            if (backward == nullptr) {
                // The next column has one candidate where the one after it
                // starts right after (the end counts as a start).
                const std::size_t next = NextSet(starts, at);
                if (next < n && ((starts[(next + 1) / 64] >> ((next + 1) % 64)) & 1) != 0) {
                    unmark(forward, next);
                }
            } else if (at >= 1) {
                // The column before the gap: its first among the three
                // candidates before `at` (where marked, it has no more).
                std::size_t first = at - 1;
                while (first > 0 && first + 3 > at &&
                       candidates[first - 1].column == candidates[at - 1].column) {
                    --first;
                }
                if (outshone(first, true)) {
                    unmark(backward, at);
                }
            }
        }
    }
}

bool Mark(const LineCandidate* candidates, std::size_t n, int close, std::int16_t* columns,
          std::int16_t* rows, std::uint64_t* starts, std::uint64_t* gaps, std::uint64_t* forward,
          std::uint64_t* backward) {
#ifdef LINE_CHOICE_WIDE
    const bool marked =
        Wide() ? MarkWide(candidates, n, close, columns, rows, starts, gaps, forward, backward)
               : MarkPortable(candidates, n, close, columns, rows, starts, gaps, forward, backward);
#else
    const bool marked = MarkPortable(candidates, n, close, columns, rows, starts, gaps, forward, backward);
#endif
    if (marked) {
        MendLostColumns(candidates, n, starts, gaps, forward, backward);
    }
    return marked;
}

// The first position from `from` on whose bit is clear; one is, past n.
inline std::size_t FirstClear(const std::uint64_t* bits, std::size_t from) {
    std::size_t w = from / 64;
    std::uint64_t x = ~bits[w] & (~std::uint64_t{0} << (from % 64));
    while (x == 0) {
        x = ~bits[++w];
    }
    return w * 64 + static_cast<std::size_t>(__builtin_ctzll(x));
}

// Whether every bit from `from` to `to` is set.
inline bool AllSetBetween(const std::uint64_t* bits, std::size_t from, std::size_t to) {
    const std::size_t last = to / 64;
    std::uint64_t missing = ~bits[from / 64] & (~std::uint64_t{0} << (from % 64));
    for (std::size_t w = from / 64; w < last; missing = ~bits[++w]) {
        if (missing != 0) {
            return false;
        }
    }
    return (missing & (~std::uint64_t{0} >> (63 - to % 64))) == 0;
}

// The last set bit before `at`, or `at` itself where none is.
inline std::size_t PreviousSet(const std::uint64_t* bits, std::size_t at) {
    if (at == 0) {
        return at;
    }
    std::size_t w = (at - 1) / 64;
    std::uint64_t x = bits[w] & (~std::uint64_t{0} >> (63 - (at - 1) % 64));
    while (x == 0) {
        if (w == 0) {
            return at;
        }
        x = bits[--w];
    }
    return w * 64 + 63 - static_cast<std::size_t>(__builtin_clzll(x));
}

// For each byte of marks, the places of its set bits, lowest first, one a
// byte, and how many there are (the passes' build has no instruction that
// counts bits).
struct BytePlaces {
    std::uint64_t places[256];
    std::uint8_t counts[256];
};

constexpr BytePlaces ListBytePlaces() {
    BytePlaces table{};
    for (int byte = 0; byte < 256; ++byte) {
        int count = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if ((byte >> bit) & 1) {
                table.places[byte] |= static_cast<std::uint64_t>(bit) << (8 * count++);
            }
        }
        table.counts[byte] = static_cast<std::uint8_t>(count);
    }
    return table;
}

constexpr BytePlaces kBytePlaces = ListBytePlaces();

// The candidates at the set bits of `bits` from `from` to before `end`
// copied into out from j on, j moved past them; out has room for `room`.
// The places are listed a byte at a time, four words at a time, and then
// copied in one loop, four at a time: a loop over the bits of each word
// would end on a missed branch once a word.
inline void CopyAtSetBits(const std::uint64_t* bits, std::size_t from, std::size_t end,
                          const LineCandidate* candidates, LineCandidate* out, std::size_t& j,
                          std::size_t room) {
    // A chunk's places fit a byte.
    constexpr std::size_t kChunkWords = 4;
    constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
    // Room for a chunk's places and the last byte's whole store, and for
    // the places the last four copies read past the count.
    std::uint8_t places[kChunkWords * 64 + 8];
    const std::size_t firstWord = from / 64, lastWord = (end - 1) / 64;
    const std::uint64_t firstMask = ~std::uint64_t{0} << (from % 64);
    const std::uint64_t lastMask = end % 64 != 0 ? (std::uint64_t{1} << (end % 64)) - 1 : ~std::uint64_t{0};
    std::size_t w = firstWord, chosen = j;
    while (w <= lastWord) {
        const std::size_t chunk = w, stop = std::min(lastWord + 1, w + kChunkWords);
        std::size_t count = 0;
        for (; w < stop; ++w) {
            std::uint64_t x = bits[w];
            x &= w == firstWord ? firstMask : ~std::uint64_t{0};
            x &= w == lastWord ? lastMask : ~std::uint64_t{0};
            const std::uint64_t base = kEveryByte * ((w - chunk) * 64);
            for (unsigned byte = 0; byte < 8; ++byte) {
                const unsigned at = static_cast<unsigned>(x >> (8 * byte)) & 0xFF;
                // No byte's place reaches 256: no carry into the next.
                const std::uint64_t placed = kBytePlaces.places[at] + base + kEveryByte * (8 * byte);
                std::memcpy(places + count, &placed, sizeof placed);
                count += kBytePlaces.counts[at];
            }
        }
        const LineCandidate* at = candidates + chunk * 64;
        std::size_t k = 0;
        if (chosen + count + 3 < room) {
            // Past the count the copies read the chunk's first candidate
            // and write where the next choices go.
            std::memset(places + count, 0, 4);
            for (; k < count; k += 4) {
                out[chosen + k] = at[places[k]];
                out[chosen + k + 1] = at[places[k + 1]];
                out[chosen + k + 2] = at[places[k + 2]];
                out[chosen + k + 3] = at[places[k + 3]];
            }
        } else {
            for (; k < count; ++k) {
                out[chosen + k] = at[places[k]];
            }
        }
        chosen += count;
    }
    j = chosen;
}

// The forward choice of the backward pass's j-th column takes the place
// of `choice` where it lies in that column within kMirrorRowTolerance rows.
inline void TakeForwardNear(LineCandidate& choice, const LineCandidate* mirror, std::size_t mirrored,
                            std::size_t j) {
    if (mirror != nullptr && j < mirrored) {
        const LineCandidate& f = mirror[mirrored - 1 - j];
        if (f.column == choice.column && std::abs(f.row - choice.row) <= kMirrorRowTolerance) {
            choice = f;
        }
    }
}

// Of a column's first candidates in a pass's order (`two`, `three`: whether
// it has a second and third), the one nearest `row`, the first of equals,
// and its distance.
inline const LineCandidate& NearestOf(const LineCandidate& first, const LineCandidate& second,
                                      const LineCandidate& third, bool two, bool three, int row,
                                      int& distance) {
    // Distances past the column's count never win.
    constexpr int kFar = 1 << 30;
    const int d0 = std::abs(first.row - row);
    const int d1 = two ? std::abs(second.row - row) : kFar;
    const int d2 = three ? std::abs(third.row - row) : kFar;
    const int near01 = d1 < d0 ? d1 : d0;
    distance = d2 < near01 ? d2 : near01;
    return d2 < near01 ? third : (d1 < d0 ? second : first);
}

// A pass's steps over whole columns (see Pass), from its candidate i on, the
// first of a column in the pass's order, with continuity held and the last
// choice out[j - 1]: while a column of at most three candidates lies next to
// the last choice's, is not the last column, and has a candidate within
// `Close` rows of the last choice, the plain step chooses its nearest, the
// first of equals in the pass's order (the backward pass: then the forward
// choice of that column where it is near), and holds continuity where that
// choice continues the line. A column's count comes from comparing the
// columns after its first, not from a branch per candidate, so only a column
// that stops the walk costs a missed branch. Answers where the walk stopped
// (the first candidate of a column), j moved on past its choices.
//
// With leads, where the last choice is the first candidate of its column,
// the columns `leads` marks on from there are taken a stretch at a time:
// their first candidates, which the step would choose one by one.
//
// Past a lost column the walk goes on as the plain step would: the column
// after the gap takes its brightest candidate (the first of equals; the
// backward pass then the forward choice where near) and loses continuity,
// which the column after that takes up again through its nearest candidate
// (the advanced rules; the others need a second candidate in it). Where it
// does not, the walk stops there with `continuous` cleared, the gap's
// column chosen.
template <int Close, bool Backward, bool Advanced>
std::size_t FollowNearest(const LineCandidate* candidates, std::size_t n, std::size_t i, LineCandidate* out,
                          std::size_t& j, const LineCandidate* mirror, std::size_t mirrored,
                          const Leads* leads, std::size_t& unread, bool& continuous) {
    // The k-th candidate after the one at `at` in the pass's order.
    constexpr std::ptrdiff_t kStep = Backward ? -1 : 1;
    int column = out[j - 1].column, row = out[j - 1].row;
    // Just after a stretch the next column is not marked.
    bool stretch = leads != nullptr;
    // Three candidates after the first: a column of at most three then has
    // a column after it.
    while (i + 3 < n) {
        if (stretch) {
            stretch = false;
            std::size_t taken = j;
            if constexpr (Backward) {
                // This column's candidates end at `last`; the last choice is
                // the first of the column after.
                const std::size_t last = n - 1 - i;
                if (Same(out[j - 1], candidates[last + 1])) {
                    // The columns starting from `clear` up to this one (a
                    // column's mark sits at the start of the next) where the
                    // forward choice is the first candidate too: known for
                    // as many as the forward stretches took on from its
                    // choice for this column, compared past them. Choices the same both ways are
                    // left unwritten but for the last, which the next steps
                    // read (continuity holds past a stretch, so no repair
                    // reaches further back); the rest is filled in only
                    // where the passes disagree elsewhere.
                    const std::size_t from = j;
                    // The forward stretch of this column's forward choice,
                    // if any: the stretches lie in the order of the choices,
                    // which this pass reads down.
                    std::size_t sure = 0, start = last + 1;
                    if (j < mirrored) {
                        const std::size_t place = mirrored - 1 - j;
                        // The last unread stretch's first and past-last
                        // choice and its first candidate.
                        const auto lastUnread = [&](std::size_t k) {
                            return (*leads->stretches)[3 * unread - 3 + k];
                        };
                        while (unread > 0 && lastUnread(0) > place) {
                            --unread;
                        }
                        if (unread > 0 && lastUnread(1) > place) {
                            sure = place - lastUnread(0) + 1;
                            start = lastUnread(2);
                        }
                    }
                    std::size_t w = last / 64, lowest = last + 1;
                    std::uint64_t within = ~std::uint64_t{0} >> (63 - last % 64);
                    std::uint64_t x = leads->starts[w] & within;
                    // The stretch ends at the first clear mark from the one
                    // at last + 1 down, looked for only in the words walked:
                    // the known columns mostly run out well before it.
                    bool on = ((leads->along[(last + 1) / 64] >> ((last + 1) % 64)) & 1) != 0;
                    if (on && sure > 0) {
                        // Where the stretch reaches the lowest known column
                        // (where the forward stretch took its first), every
                        // known column is taken at once and the walk goes on
                        // below it; elsewhere they are counted a word at a
                        // time.
                        if (start <= last && AllSetBetween(leads->along, start + 1, last + 1)) {
                            j += sure;
                            sure = 0;
                            lowest = start;
                            w = start / 64;
                            within = ~std::uint64_t{0} >> (63 - start % 64);
                            x = leads->starts[w] & within & ~(std::uint64_t{1} << (start % 64));
                        }
                    }
                    for (; on; within = ~std::uint64_t{0}) {
                        const std::uint64_t clear = ~leads->along[w] & within;
                        if (clear != 0) {
                            x &= ~std::uint64_t{0} << (63 - __builtin_clzll(clear));
                            on = false;
                        }
                        const auto count = static_cast<std::size_t>(__builtin_popcountll(x));
                        // The word's highest `sure` columns, taken at once.
                        std::uint64_t known = 0;
                        if (count <= sure) {
                            known = x;
                        } else if (sure > 0) {
                            known = x;
                            for (std::size_t drop = count - sure; drop > 0; --drop) {
                                known &= known - 1;
                            }
                        }
                        if (known != 0) {
                            const auto taken = static_cast<std::size_t>(__builtin_popcountll(known));
                            j += taken;
                            sure -= taken;
                            lowest = w * 64 + static_cast<std::size_t>(__builtin_ctzll(known));
                        }
                        // The rest highest first, each compared.
                        for (x &= ~known; x != 0;) {
                            const std::size_t bit = 63 - static_cast<std::size_t>(__builtin_clzll(x));
                            const std::size_t first = w * 64 + bit;
                            if (j >= mirrored || !Same(mirror[mirrored - 1 - j], candidates[first])) {
                                on = false;
                                break;
                            }
                            x &= ~(std::uint64_t{1} << bit);
                            lowest = first;
                            ++j;
                        }
                        x = on ? leads->starts[--w] : 0;
                    }
                    // A stretch that ends on a lost column (the column
                    // after it in the candidates' order lies past a gap)
                    // leaves it to the step, which loses the line there.
                    if (j != from &&
                        candidates[NextSet(leads->starts, lowest)].column - candidates[lowest].column > 1) {
                        --j;
                        lowest = NextSet(leads->starts, lowest);
                    }
                    if (j != from) {
                        out[j - 1] = mirror[mirrored - j];
                    }
                    i = n - lowest;
                    if (j != from) {
                        leads->agreed->push_back(from);
                        leads->agreed->push_back(j);
                    }
                }
            } else {
                if (Same(out[j - 1], candidates[PreviousSet(leads->starts, i)])) {
                    // The columns starting from here to before `clear`.
                    const std::size_t clear = FirstClear(leads->along, i);
                    if (clear > i) {
                        const std::size_t from = j, first = i;
                        CopyAtSetBits(leads->starts, i, clear, candidates, out, j, n);
                        i = NextSet(leads->starts, clear - 1);
                        // A stretch that ends on a lost column leaves it to
                        // the step, which loses the line there.
                        if (out[j - 1].column - out[j - 2].column > 1) {
                            --j;
                            i = PreviousSet(leads->starts, i);
                        }
                        if (j > from) {
                            leads->stretches->push_back(from);
                            leads->stretches->push_back(j);
                            leads->stretches->push_back(first);
                        }
                    }
                }
            }
            if (j != taken) {
                column = out[j - 1].column;
                row = out[j - 1].row;
                continue;
            }
        }
        const LineCandidate* at = Backward ? candidates + (n - 1 - i) : candidates + i;
        const LineCandidate &first = at[0], &second = at[kStep], &third = at[2 * kStep];
        const int own = first.column;
        const bool two = second.column == own, three = two && third.column == own;
        const bool four = three && at[3 * kStep].column == own;
        const std::size_t count = 1 + (two ? 1 : 0) + (three ? 1 : 0);
        if (std::abs(own - column) > 1 && !four) {
            // A lost column: two or more candidates past the last choice
            // (the repairs reach one column only), so neither this column
            // nor the next is repaired or made a midpoint.
            // Picked by address: a record a select would go through memory.
            const LineCandidate* pick = &first;
            pick = two && second.brightness > pick->brightness ? &second : pick;
            pick = three && third.brightness > pick->brightness ? &third : pick;
            LineCandidate brightest = *pick;
            if constexpr (Backward) {
                TakeForwardNear(brightest, mirror, mirrored, j);
            }
            out[j++] = brightest;
            column = own;
            row = brightest.row;
            i += count;
            continuous = false;
            if (i + 3 >= n) {
                return i;
            }
            const LineCandidate* next = Backward ? candidates + (n - 1 - i) : candidates + i;
            const LineCandidate &a = next[0], &b = next[kStep], &c = next[2 * kStep];
            const bool twoNext = b.column == a.column, threeNext = twoNext && c.column == a.column;
            // Without the advanced rules a lone candidate does not take up
            // continuity, however near.
            if ((threeNext && next[3 * kStep].column == a.column) || std::abs(a.column - column) > 1 ||
                (!Advanced && !twoNext)) {
                return i;
            }
            int distance = 0;
            LineCandidate choice = NearestOf(a, b, c, twoNext, threeNext, row, distance);
            if (distance > Close) {
                return i;
            }
            if constexpr (Backward) {
                TakeForwardNear(choice, mirror, mirrored, j);
                if (std::abs(choice.row - row) > Close) {
                    return i;
                }
            }
            out[j++] = choice;
            column = choice.column;
            row = choice.row;
            i += 1 + (twoNext ? 1 : 0) + (threeNext ? 1 : 0);
            continuous = true;
            stretch = leads != nullptr;
            continue;
        }
        if constexpr (Backward) {
            // The forward choice of this column, a candidate of it within
            // kSure rows of the last choice, is chosen without the search:
            // the nearest candidate then lies within kSure rows of the last
            // choice too, so within twice that of the forward choice, which
            // it takes, and the line continues.
            constexpr int kSure = kMirrorRowTolerance / 2;
            static_assert(2 * kSure <= kMirrorRowTolerance && kSure <= Close);
            if (j < mirrored) {
                const LineCandidate& f = mirror[mirrored - 1 - j];
                if (!four && f.column == own && std::abs(own - column) <= 1 &&
                    std::abs(f.row - row) <= kSure &&
                    (f.row == first.row || (two && f.row == second.row) || (three && f.row == third.row))) {
                    out[j++] = f;
                    column = own;
                    row = f.row;
                    i += count;
                    stretch = leads != nullptr;
                    continue;
                }
            }
        }
        int nearest = 0;
        LineCandidate choice = NearestOf(first, second, third, two, three, row, nearest);
        if (four || std::abs(own - column) > 1 || nearest > Close) {
            break;
        }
        if constexpr (Backward) {
            TakeForwardNear(choice, mirror, mirrored, j);
            // The forward choice may not continue the line; the plain step
            // then takes the column.
            if (std::abs(choice.column - column) > 1 || std::abs(choice.row - row) > Close) {
                break;
            }
        }
        out[j++] = choice;
        column = choice.column;
        row = choice.row;
        i += count;
        stretch = leads != nullptr;
    }
    return i;
}

// The eight steps from i of a pass (see Pass) copied into out from j when
// they all continue the line; false, with nothing written, otherwise.
template <bool Backward>
[[gnu::noinline]] bool RunOn(const LineCandidate* candidates, std::size_t n, std::size_t i,
                             LineCandidate* out, std::size_t j, const LineCandidate* mirror,
                             std::size_t mirrored, int keep) {
    if (!EightPairsContinue(Backward ? candidates + (n - i - 8) : candidates + (i - 1), keep)) {
        return false;
    }
    if (mirror != nullptr &&
        (j + 8 > mirrored || std::memcmp(candidates + (n - i - 7), mirror + (mirrored - j - 8),
                                         8 * sizeof(LineCandidate)) != 0)) {
        return false;
    }
    for (std::size_t k = 0; k < 8; ++k) {
        out[j + k] = Backward ? candidates[n - i - k] : candidates[i - 1 + k];
    }
    return true;
}

// One pass over the candidates (against their order with Backward); with
// a mirror (the forward choice), a backward choice close to it takes it.
// Returns how many were chosen into out (room for every candidate).
// With Runs, every pair of neighbours in the pass's order from `tail` on
// continues the line; with `keptFrom` (forward, over distinct columns) the
// rest of a line that runs on to the end is not written into out, where its
// first place goes into *keptFrom (n where the pass wrote every choice):
// those candidates are chosen as they are. With Columns (candidates
// of a column together), the pass walks whole columns at a time where
// continuity holds (FollowNearest).
template <bool Advanced, bool Backward, bool Runs, bool Columns = false>
std::size_t Pass(const LineCandidate* candidates, std::size_t n, LineCandidate* out,
                 const LineCandidate* mirror, std::size_t mirrored, std::size_t tail,
                 const Leads* leads = nullptr, std::size_t* keptFrom = nullptr) {
    // A candidate continues the choice before; a lost column between two
    // choices is repaired; continuity is kept below this row difference.
    constexpr int kClose = Advanced ? 10 : 4;
    constexpr int kRepair = Advanced ? 10 : 4;
    constexpr int kKeep = LineChoice::BreakRows(Advanced);
    const auto at = [candidates, n](std::size_t i) -> const LineCandidate& {
        return Backward ? candidates[n - 1 - i] : candidates[i];
    };
    if (keptFrom != nullptr) {
        *keptFrom = n;
    }
    // The forward stretches the backward pass has not read down past yet.
    std::size_t unread = Backward && leads != nullptr ? leads->stretches->size() / 3 : 0;
    LineCandidate c = at(0);
    int pc = -11, pr = -11;
    bool continuous = false;
    std::size_t j = 0;
    for (std::size_t i = 1; i < n; ++i) {
        // Eight steps at once where the line runs on: continuity held, the
        // candidate in hand the one before i, which continues the last
        // choice, and each of the next eight in the column after the one
        // before and close to it (the mirror, where it reaches, giving back
        // the same candidates). Each such step chooses the candidate in hand
        // and keeps continuity, so the eight are copied as they come. Only
        // in a pass over candidates of distinct columns: the pass over a
        // noisy line (several candidates to a column) keeps the plain step.
        const bool inHand = Runs && continuous && j > 0 && std::abs(at(i).column - c.column) == 1 &&
                            Same(c, at(i - 1)) && std::abs(c.column - out[j - 1].column) <= 1 &&
                            std::abs(c.row - out[j - 1].row) < kKeep;
        // Where the line runs on to the end, every step left is such a
        // step: the rest is copied as it comes.
        if (inHand && i - 1 >= tail) {
            const std::size_t rest = n - i + 1;
            if (mirror == nullptr ||
                (j + rest <= mirrored && std::memcmp(candidates, mirror + (mirrored - j - rest),
                                                     rest * sizeof(LineCandidate)) == 0)) {
                // Over distinct columns a candidate's choice lies at its
                // own place (j is i - 1).
                if (keptFrom != nullptr) {
                    *keptFrom = j;
                    return j + rest;
                }
                for (std::size_t k = 0; k < rest; ++k) {
                    out[j + k] = at(i - 1 + k);
                }
                return j + rest;
            }
        }
        if (inHand && i + 8 <= n && RunOn<Backward>(candidates, n, i, out, j, mirror, mirrored, kKeep)) {
            j += 8;
            i += 7;
            c = at(i);
            pr = out[j - 1].row;
            pc = out[j - 1].column;
            continue;
        }
        const LineCandidate q = at(i);
        if (q.column == c.column) {
            if (j >= 2 && !continuous) {
                // Continuity lost: a candidate of this column nearer to the
                // choice before last makes the last one their midpoint.
                if constexpr (Advanced) {
                    const LineCandidate& p = out[j - 2];
                    if (std::abs(c.column - p.column) == 2 &&
                        std::abs(q.row - p.row) < std::abs(c.row - p.row)) {
                        Midpoint(out[j - 1], p, c);
                        c = q;
                        pc = out[j - 1].column;
                        pr = out[j - 1].row;
                    }
                }
                const LineCandidate& p = out[j - 2];
                if (std::abs(c.column - p.column) == 2 && std::abs(c.row - p.row) <= kRepair) {
                    Midpoint(out[j - 1], p, c);
                    pr = out[j - 1].row;
                    pc = out[j - 1].column;
                }
            }
            const bool adjacent = std::abs(c.column - pc) <= 1;
            if (adjacent && std::abs(c.row - pr) <= kClose) {
                continuous = true;
                if (std::abs(q.row - pr) < std::abs(c.row - pr)) {
                    c = q;
                }
            } else if (adjacent && std::abs(q.row - pr) <= kClose) {
                c = q;
                continuous = true;
            } else if (q.brightness > c.brightness) {
                c = q;
            }
            continue;
        }
        TakeForwardNear(c, mirror, mirrored, j);
        // The last choice as it stands (pc, pr hold it unless it is
        // repaired here) and the new one, kept in registers: each column's
        // choice waits on the one before, so none goes through memory.
        int lastColumn = pc, lastRow = pr;
        if (j >= 2 && !continuous) {
            const LineCandidate& p = out[j - 2];
            continuous = std::abs(c.column - p.column) == 2 && std::abs(c.row - p.row) <= kRepair;
            if (continuous) {
                Midpoint(out[j - 1], p, c);
                lastColumn = out[j - 1].column;
                lastRow = out[j - 1].row;
            }
        }
        LineCandidate choice = c;
        if (j > 0) {
            const bool continues = std::abs(c.column - lastColumn) <= 1 && std::abs(c.row - lastRow) < kKeep;
            if constexpr (Advanced) {
                continuous = continues;
                // An outlier between the last choice and a next candidate
                // that fits it again becomes their midpoint.
                if (!continues && std::abs(q.column - lastColumn) == 2 &&
                    std::abs(q.row - lastRow) <= kRepair) {
                    Midpoint(choice, out[j - 1], q);
                }
            } else if (!continues) {
                continuous = false;
            }
        }
        out[j] = choice;
        pr = choice.row;
        pc = choice.column;
        ++j;
        c = q;
        if constexpr (Columns) {
            if (continuous) {
                const std::size_t from = i;
                i = FollowNearest<kClose, Backward, Advanced>(candidates, n, i, out, j, mirror, mirrored,
                                                              leads, unread, continuous);
                if (i != from) {
                    c = at(i);
                    pc = out[j - 1].column;
                    pr = out[j - 1].row;
                }
            }
        }
    }
    TakeForwardNear(c, mirror, mirrored, j);
    out[j++] = c;
    return j;
}

// Chosen [0, count) over the same places of `list` where they differ;
// answers the places written over (an empty span where none is).
LineChoice::Span WriteOver(LineCandidate* list, const LineCandidate* chosen, std::size_t count) {
    LineChoice::Span written{0, 0};
    for (std::size_t k = 0; k < count; ++k) {
        if (!Same(list[k], chosen[k])) {
            list[k] = chosen[k];
            written.begin = written.end == 0 ? k : written.begin;
            written.end = k + 1;
        }
    }
    return written;
}

}  // namespace

template <bool Runs, bool Columns>
std::size_t LineChoice::ChooseWith(LineCandidate* sorted, std::size_t n, bool advanced,
                                   std::vector<LineCandidate>& out, std::size_t continued) {
    // Grown only: a resize down and up again would clear the room each frame.
    if (out.size() < n) {
        out.resize(n);
    }
    // Where the line runs on, the passes copy it from the first step that
    // holds continuity on; the pairs are scored once for both.
    Breaks breaks{n - 1, 0, true};
    if constexpr (Runs) {
        // Without the advanced rules the one pass mostly keeps the
        // candidates as they are: copied while the breaks are looked for.
        // From the step at or before the first pair not known to continue:
        // the same steps, so the same copy.
        const std::size_t skip = continued > 1 ? (continued - 1) / kBreakStep * kBreakStep : 0;
        breaks =
            FindBreaks(sorted + skip, n - skip, BreakRows(advanced), advanced ? nullptr : out.data() + skip);
        breaks.first += skip;
        breaks.last += breaks.any ? skip : 0;
    }
    const std::size_t forwardTail = breaks.any ? breaks.last + 1 : 0;
    // Over shared columns, the stretches each pass is sure to take as
    // their first candidates.
    Leads leadsForward{}, leadsBackward{};
    const Leads* forwardLeads = nullptr;
    const Leads* backwardLeads = nullptr;
    if constexpr (Columns) {
        const std::size_t room = kMargin + n + 16 + kMargin, words = n / 64 + 2;
        if (narrow_columns_.size() < room) {
            narrow_columns_.resize(room);
            narrow_rows_.resize(room);
        }
        if (starts_.size() < words) {
            starts_.resize(words);
            gaps_.resize(words);
            forward_leads_.resize(words);
            backward_leads_.resize(words);
        }
        if (Mark(sorted, n, advanced ? 10 : 4, narrow_columns_.data(), narrow_rows_.data(), starts_.data(),
                 gaps_.data(), forward_leads_.data(), advanced ? backward_leads_.data() : nullptr)) {
            forward_stretches_.clear();
            agreed_.clear();
            leadsForward = {starts_.data(), forward_leads_.data(), &forward_stretches_, &agreed_};
            leadsBackward = {starts_.data(), backward_leads_.data(), &forward_stretches_, &agreed_};
            forwardLeads = &leadsForward;
            backwardLeads = advanced ? &leadsBackward : nullptr;
        }
    }
    // Advanced: a line that runs on end to end keeps every candidate both
    // ways.
    if (advanced && Runs && !breaks.any) {
        kept_whole_ = true;
        return n;
    }
    if (!advanced) {
        std::size_t keptFrom = n;
        const std::size_t chosen = Pass<false, false, Runs, Columns>(
            sorted, n, out.data(), nullptr, 0, forwardTail, forwardLeads, Runs ? &keptFrom : nullptr);
        // The pass leaves the candidates from keptFrom on out of `out`:
        // FindBreaks copied them there where the line breaks; a line with
        // no break is the list itself but for what the pass chose otherwise
        // before them (a midpoint where it first repairs the line).
        if (Runs && !breaks.any && keptFrom < n) {
            rewritten_ = WriteOver(sorted, out.data(), keptFrom);
            kept_whole_ = true;
        }
        return chosen;
    }
    const std::size_t chosen =
        Pass<true, false, Runs, Columns>(sorted, n, out.data(), nullptr, 0, forwardTail, forwardLeads);
    if (backward_.size() < n) {
        backward_.resize(n);
    }
    const std::size_t back = Pass<true, true, Runs, Columns>(sorted, n, backward_.data(), out.data(), chosen,
                                                             n - 1 - breaks.first, backwardLeads);
    // Both passes choose one candidate in each column that has any, so the
    // lists match position by position; anything else is left unreconciled.
    if (back != chosen) {
        return chosen;
    }
    // The same choice both ways leaves nothing to reconcile: compared as the
    // backward pass left its choices, last column first, before turning
    // them round; its stretches are the same by how they were taken.
    const LineCandidate* const forward = out.data() + chosen - 1;
    const LineCandidate* const backward = backward_.data();
    bool same = true;
    std::size_t k = 0;
    const auto compareTo = [&](std::size_t end) {
        for (; k < end && same; k += 8) {
            const std::size_t stop = std::min(end, k + 8);
            // Eight at a time, one branch for the eight.
            for (std::size_t m = k; m < stop; ++m) {
                same &= Same(backward[m], forward[-static_cast<std::ptrdiff_t>(m)]);
            }
        }
        k = end;
    };
    if (backwardLeads != nullptr) {
        for (std::size_t a = 0; a + 1 < agreed_.size() && same; a += 2) {
            compareTo(agreed_[a]);
            k = agreed_[a + 1];
        }
    }
    compareTo(chosen);
    if (same) {
        return chosen;
    }
    // The backward stretches left unwritten are the forward choices.
    if (backwardLeads != nullptr) {
        for (std::size_t a = 0; a + 1 < agreed_.size(); a += 2) {
            for (std::size_t m = agreed_[a]; m < agreed_[a + 1]; ++m) {
                backward_[m] = forward[-static_cast<std::ptrdiff_t>(m)];
            }
        }
    }
    std::reverse(backward_.begin(), backward_.begin() + static_cast<std::ptrdiff_t>(back));
    for (std::size_t k = 0; k < chosen; ++k) {
        if (out[k].column != backward_[k].column) {
            return chosen;
        }
    }
    ReconcileChoices(out.data(), backward_.data(), chosen);
    return chosen;
}

bool LineChoice::KeepsRunningLine(LineCandidate* sorted, std::size_t listed, bool advanced,
                                  std::vector<LineCandidate>& out) {
    // Such a line breaks nowhere: the advanced rules keep it whole, the
    // plain pass once continuity holds, which the listed ones show where it
    // holds among them (the pass never looks past the step that finds it).
    std::size_t chosen = 0;
    return Choose(sorted, listed, advanced, out, Walk::kDistinctColumns, chosen) == sorted;
}

bool LineChoice::UsePortableMarks(bool portable) {
    return portable_marks.exchange(portable);
}

const LineCandidate* LineChoice::Choose(LineCandidate* sorted, std::size_t n, bool advanced,
                                        std::vector<LineCandidate>& out, Walk walk, std::size_t& chosen,
                                        std::size_t continued) {
    kept_whole_ = false;
    rewritten_ = {0, 0};
    switch (walk) {
        case Walk::kDistinctColumns:
            chosen = ChooseWith<true, false>(sorted, n, advanced, out, continued);
            break;
        case Walk::kSharedColumns:
            chosen = ChooseWith<false, true>(sorted, n, advanced, out);
            break;
        case Walk::kStepByStep:
            chosen = ChooseWith<false, false>(sorted, n, advanced, out);
            break;
    }
    return kept_whole_ ? sorted : out.data();
}

}  // namespace Quorvane::scan
