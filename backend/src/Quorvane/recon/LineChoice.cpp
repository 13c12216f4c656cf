// The continuity choice of the direct road. The rules are the per-point
// road's continuity pass, step for step; what differs is the form: the
// candidate in hand is four whole numbers the compiler keeps in registers,
// the rules are fixed per build of the pass, and nothing is captured by a
// closure, so the pass walks the candidates without going through memory.

#include "Quorvane/recon/LineChoice.h"

#include <cstdlib>
#include <cstring>
#include <utility>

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

inline void LoadLanes(Lanes& v, const LineCandidate* at, std::size_t offset) {
    std::memcpy(&v, reinterpret_cast<const std::int32_t*>(at) + offset, sizeof v);
}

inline bool Same(const LineCandidate& a, const LineCandidate& b) {
    return a.column == b.column && a.row == b.row && a.brightness == b.brightness && a.source == b.source;
}

// The columns and rows of the eight candidates from `from` on, taken out of
// their records lane by lane.
inline void ColumnsAndRows(const LineCandidate* from, Lanes& columns, Lanes& rows) {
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

// The first and the last pair of neighbours (k, k + 1) of the n candidates
// that breaks the line (not in neighbouring columns or `keep` rows apart or
// more); n - 1 and no pair (first == n - 1) where none does. Eight pairs a
// step while they all continue.
struct Breaks {
    std::size_t first, last;
    bool any;
};

Breaks FindBreaks(const LineCandidate* candidates, std::size_t n, int keep) {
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
    std::size_t k = 0;
    for (; k + 9 <= n; k += 8) {
        if (!EightPairsContinue(candidates + k, keep)) {
            for (std::size_t pair = k; pair < k + 8; ++pair) {
                if (breaksAt(pair)) {
                    note(pair);
                }
            }
        }
    }
    for (; k + 1 < n; ++k) {
        if (breaksAt(k)) {
            note(k);
        }
    }
    return breaks;
}

// What the passes over a line of several candidates to a column leave each
// other, column by column: where each column's candidates start (one more
// for the end), the candidate the forward pass chose in each (kNoCandidate
// where it chose a point between two), and where the backward pass would
// choose the forward choice as it comes.
constexpr std::uint32_t kNoCandidate = 0xFFFFFFFFu;

struct ColumnTrail {
    std::uint32_t* starts = nullptr;
    std::uint32_t* picked = nullptr;
    const std::uint8_t* follows = nullptr;
};

template <bool Noted>
inline void Repaired(const ColumnTrail& trail, std::size_t k) {
    if constexpr (Noted) {
        trail.picked[k] = kNoCandidate;
    }
}

// Rows as 16-bit numbers, eight lanes to a 128-bit vector.
using Shorts = std::int16_t __attribute__((vector_size(16)));
// Rows this far from zero leave every difference of two of them, and of
// their midpoints, a 16-bit number.
constexpr std::int32_t kNarrowRows = 8192;

// The candidates' rows into rows (room for n + 8) as 16-bit numbers; false
// where one is too far from zero for that.
bool NarrowRows(const LineCandidate* candidates, std::size_t n, std::int16_t* rows) {
    Lanes outside{};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        Lanes columns, wide;
        ColumnsAndRows(candidates + i, columns, wide);
        outside |= (wide < -kNarrowRows) | (wide >= kNarrowRows);
        const Shorts narrow = __builtin_convertvector(wide, Shorts);
        std::memcpy(rows + i, &narrow, sizeof narrow);
    }
    bool far = false;
    for (; i < n; ++i) {
        far |= candidates[i].row < -kNarrowRows || candidates[i].row >= kNarrowRows;
        rows[i] = static_cast<std::int16_t>(candidates[i].row);
    }
    for (int lane = 0; lane < 8; ++lane) {
        far |= outside[lane] != 0;
    }
    return !far;
}

// Where the backward pass over columns h = 0 .. columns - 2, having just
// chosen the forward choice of column h + 1 with continuity held, would
// choose the forward choice of column h: it is a candidate of h, h is the
// column right before, and of h's candidates (at most four) it is the
// nearest in rows to that last choice, within `close` rows, and the first
// so near in the backward order (the last in the list). That is the plain
// step's choice there, and continuity holds on. Eight columns at a time,
// one candidate place of each at a time; `rows` from NarrowRows.
void MarkFollowing(const std::int16_t* rows, const LineCandidate* forward, const ColumnTrail& trail,
                   std::size_t columns, int close, std::uint8_t* follows) {
    const std::uint32_t* starts = trail.starts;
    const std::uint32_t* picked = trail.picked;
    // Scores: the row distance (capped: any distance beyond `close` loses)
    // times four plus three less the candidate's place, so the smallest score
    // is the nearest and, among equals, the last.
    constexpr std::int16_t kCap = 4095, kNoScore = 32767;
    std::size_t h = 0;
    for (; h + 9 < columns; h += 8) {
        Lanes s, e, chosen;
        std::memcpy(&s, starts + h, sizeof s);
        std::memcpy(&e, starts + h + 1, sizeof e);
        std::memcpy(&chosen, picked + h, sizeof chosen);
        const Lanes count = e - s;
        Lanes ownColumn, ownRow, nextColumn, nextRow;
        ColumnsAndRows(forward + h, ownColumn, ownRow);
        ColumnsAndRows(forward + h + 1, nextColumn, nextRow);
        // Counts beyond four only need to stay beyond it.
        const Shorts counts = __builtin_convertvector(count < 5 ? count : Lanes{} + 5, Shorts);
        const Shorts next = __builtin_convertvector(nextRow, Shorts);
        const std::uint32_t* from = starts + h;
        Shorts best = Shorts{} + kNoScore;
        for (std::int16_t place = 0; place < 4; ++place) {
            // A place past a column's count reads the next column's rows
            // (or the room after the last), which the count leaves out.
            const Shorts row = {rows[from[0] + place], rows[from[1] + place], rows[from[2] + place],
                                rows[from[3] + place], rows[from[4] + place], rows[from[5] + place],
                                rows[from[6] + place], rows[from[7] + place]};
            Shorts distance = row - next;
            distance = distance > -distance ? distance : -distance;
            distance = distance < kCap ? distance : Shorts{} + kCap;
            const Shorts score = distance * 4 + static_cast<std::int16_t>(3 - place);
            const Shorts scored = Shorts{} + place < counts ? score : Shorts{} + kNoScore;
            best = scored < best ? scored : best;
        }
        const Lanes wideBest = __builtin_convertvector(best, Lanes);
        const Lanes ok = (chosen - s == 3 - (wideBest & 3)) & ((wideBest >> 2) <= close) & (count <= 4) &
                         (nextColumn - ownColumn == 1);
        using Bytes = std::uint8_t __attribute__((vector_size(8)));
        const Bytes marks = __builtin_convertvector(ok & 1, Bytes);
        std::memcpy(follows + h, &marks, sizeof marks);
    }
    for (; h + 1 < columns; ++h) {
        const std::uint32_t s = starts[h], count = starts[h + 1] - s;
        const LineCandidate& next = forward[h + 1];
        int best = kNoScore;
        for (std::uint32_t place = 0; place < count && place < 4; ++place) {
            const int distance = std::abs(rows[s + place] - next.row);
            best = std::min(best, std::min(distance, int{kCap}) * 4 + 3 - static_cast<int>(place));
        }
        follows[h] = picked[h] - s == static_cast<std::uint32_t>(3 - (best & 3)) && (best >> 2) <= close &&
                             count <= 4 && next.column - forward[h].column == 1
                         ? 1
                         : 0;
    }
    if (columns > 0) {
        follows[columns - 1] = 0;
    }
}

// The eight steps from i of a pass (see Pass) copied into out from j when
// they all continue the line; false, with nothing written, otherwise.
template <bool Backward>
[[gnu::noinline]] bool RunOn(const LineCandidate* candidates, std::size_t n, std::size_t i, LineCandidate* out,
                             std::size_t j, const LineCandidate* mirror, std::size_t mirrored, int keep) {
    if (!EightPairsContinue(Backward ? candidates + (n - i - 8) : candidates + (i - 1), keep)) {
        return false;
    }
    if (mirror != nullptr &&
        (j + 8 > mirrored ||
         std::memcmp(candidates + (n - i - 7), mirror + (mirrored - j - 8), 8 * sizeof(LineCandidate)) != 0)) {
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
// continues the line. With Columns (a line of several candidates to a
// column), the forward pass notes each column's first candidate and which
// candidate it chose; the backward pass takes the forward choice as it comes
// over the columns where `trail.follows` says it would choose it anyway.
template <bool Advanced, bool Backward, bool Runs, bool Columns = false>
std::size_t Pass(const LineCandidate* candidates, std::size_t n, LineCandidate* out,
                 const LineCandidate* mirror, std::size_t mirrored, std::size_t tail,
                 const ColumnTrail& trail = {}) {
    // A candidate continues the choice before; a lost column between two
    // choices is repaired; continuity is kept below this row difference.
    constexpr int kClose = Advanced ? 10 : 4;
    constexpr int kRepair = Advanced ? 10 : 4;
    constexpr int kKeep = Advanced ? 11 : 5;
    const auto at = [candidates, n](std::size_t i) -> const LineCandidate& {
        return Backward ? candidates[n - 1 - i] : candidates[i];
    };
    LineCandidate c = at(0);
    int pc = -11, pr = -11;
    bool continuous = false;
    std::size_t j = 0;
    // The candidate in hand by its place in the pass (Columns only).
    [[maybe_unused]] std::size_t held = 0;
    if constexpr (Columns && !Backward) {
        trail.starts[0] = 0;
    }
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
                        Repaired<Columns && !Backward>(trail, j - 1);
                        c = q;
                        held = i;
                        pc = out[j - 1].column;
                        pr = out[j - 1].row;
                    }
                }
                const LineCandidate& p = out[j - 2];
                if (std::abs(c.column - p.column) == 2 && std::abs(c.row - p.row) <= kRepair) {
                    Midpoint(out[j - 1], p, c);
                    Repaired<Columns && !Backward>(trail, j - 1);
                    pr = out[j - 1].row;
                    pc = out[j - 1].column;
                }
            }
            const bool adjacent = std::abs(c.column - pc) <= 1;
            if (adjacent && std::abs(c.row - pr) <= kClose) {
                continuous = true;
                if (std::abs(q.row - pr) < std::abs(c.row - pr)) {
                    c = q;
                    held = i;
                }
            } else if (adjacent && std::abs(q.row - pr) <= kClose) {
                c = q;
                held = i;
                continuous = true;
            } else if (q.brightness > c.brightness) {
                c = q;
                held = i;
            }
            continue;
        }
        if (mirror != nullptr && j < mirrored) {
            const LineCandidate& f = mirror[mirrored - 1 - j];
            if (f.column == c.column && std::abs(f.row - c.row) <= kMirrorRowTolerance) {
                c = f;
            }
        }
        // The last choice as it stands (pc, pr hold it unless it is
        // repaired here) and the new one, kept in registers: each column's
        // choice waits on the one before, so none goes through memory.
        int lastColumn = pc, lastRow = pr;
        if (j >= 2 && !continuous) {
            const LineCandidate& p = out[j - 2];
            continuous = std::abs(c.column - p.column) == 2 && std::abs(c.row - p.row) <= kRepair;
            if (continuous) {
                Midpoint(out[j - 1], p, c);
                Repaired<Columns && !Backward>(trail, j - 1);
                lastColumn = out[j - 1].column;
                lastRow = out[j - 1].row;
            }
        }
        LineCandidate choice = c;
        [[maybe_unused]] std::uint32_t picked = static_cast<std::uint32_t>(held);
        if (j > 0) {
            const bool continues = std::abs(c.column - lastColumn) <= 1 && std::abs(c.row - lastRow) < kKeep;
            if constexpr (Advanced) {
                continuous = continues;
                // An outlier between the last choice and a next candidate
                // that fits it again becomes their midpoint.
                if (!continues && std::abs(q.column - lastColumn) == 2 &&
                    std::abs(q.row - lastRow) <= kRepair) {
                    Midpoint(choice, out[j - 1], q);
                    picked = kNoCandidate;
                }
            } else if (!continues) {
                continuous = false;
            }
        }
        out[j] = choice;
        pr = choice.row;
        pc = choice.column;
        if constexpr (Columns && !Backward) {
            trail.picked[j] = picked;
            trail.starts[j + 1] = static_cast<std::uint32_t>(i);
        }
        ++j;
        c = q;
        held = i;
        if constexpr (Columns && Backward) {
            // Column h's candidates are next. Where this pass's last choice
            // is the forward one of the column before, it takes the forward
            // choice over each column that follows: continuity holds there,
            // and the plain step would choose that very candidate.
            std::size_t h = mirrored - 1 - j;
            if (continuous && j < mirrored && pc == mirror[h + 1].column && pr == mirror[h + 1].row) {
                const std::size_t from = h;
                for (; h > 0 && trail.follows[h] != 0; --h) {
                    out[j++] = mirror[h];
                }
                if (h != from) {
                    i = n - trail.starts[h + 1];
                    c = at(i);
                    held = i;
                    pc = out[j - 1].column;
                    pr = out[j - 1].row;
                }
            }
        }
    }
    if (mirror != nullptr && j < mirrored) {
        const LineCandidate& f = mirror[mirrored - 1 - j];
        if (f.column == c.column && std::abs(f.row - c.row) <= kMirrorRowTolerance) {
            c = f;
        }
    }
    if constexpr (Columns && !Backward) {
        trail.picked[j] = static_cast<std::uint32_t>(held);
        trail.starts[j + 1] = static_cast<std::uint32_t>(n);
    }
    out[j++] = c;
    return j;
}

}  // namespace

template <bool Runs>
std::size_t LineChoice::ChooseWith(const LineCandidate* sorted, std::size_t n, bool advanced,
                                   std::vector<LineCandidate>& out) {
    // Grown only: a resize down and up again would clear the room each frame.
    if (out.size() < n) {
        out.resize(n);
    }
    if (!Runs && advanced && by_columns_) {
        return ChooseByColumns(sorted, n, out);
    }
    // Where the line runs on, the passes copy it from the first step that
    // holds continuity on; the pairs are scored once for both.
    Breaks breaks{n - 1, 0, true};
    if constexpr (Runs) {
        breaks = FindBreaks(sorted, n, advanced ? 11 : 5);
    }
    const std::size_t forwardTail = breaks.any ? breaks.last + 1 : 0;
    // Advanced: a line that runs on end to end keeps every candidate both
    // ways.
    if (advanced && Runs && !breaks.any) {
        kept_whole_ = true;
        return n;
    }
    if (!advanced) {
        return Pass<false, false, Runs>(sorted, n, out.data(), nullptr, 0, forwardTail);
    }
    const std::size_t chosen = Pass<true, false, Runs>(sorted, n, out.data(), nullptr, 0, forwardTail);
    if (backward_.size() < n) {
        backward_.resize(n);
    }
    const std::size_t back =
        Pass<true, true, Runs>(sorted, n, backward_.data(), out.data(), chosen, n - 1 - breaks.first);
    std::reverse(backward_.begin(), backward_.begin() + static_cast<std::ptrdiff_t>(back));
    return Reconcile(out, chosen, back);
}

std::size_t LineChoice::ChooseByColumns(const LineCandidate* sorted, std::size_t n,
                                        std::vector<LineCandidate>& out) {
    // One more start for the end, and room for the eight columns at a time.
    if (starts_.size() < n + 9) {
        starts_.resize(n + 9);
        picked_.resize(n + 8);
        follows_.resize(n + 8);
    }
    if (rows_.size() < n + 8) {
        rows_.resize(n + 8);
    }
    ColumnTrail trail{starts_.data(), picked_.data(), follows_.data()};
    const bool narrow = NarrowRows(sorted, n, rows_.data());
    const std::size_t chosen = Pass<true, false, false, true>(sorted, n, out.data(), nullptr, 0, 0, trail);
    if (narrow) {
        MarkFollowing(rows_.data(), out.data(), trail, chosen, 10, follows_.data());
    } else {
        std::fill(follows_.begin(), follows_.begin() + static_cast<std::ptrdiff_t>(chosen), 0);
    }
    if (backward_.size() < n) {
        backward_.resize(n);
    }
    const std::size_t back =
        Pass<true, true, false, true>(sorted, n, backward_.data(), out.data(), chosen, 0, trail);
    std::reverse(backward_.begin(), backward_.begin() + static_cast<std::ptrdiff_t>(back));
    return Reconcile(out, chosen, back);
}

std::size_t LineChoice::Reconcile(std::vector<LineCandidate>& out, std::size_t chosen, std::size_t back) {
    // Both passes choose one candidate in each column that has any, so the
    // lists match position by position; anything else is left unreconciled.
    if (back != chosen) {
        return chosen;
    }
    // The same choice both ways leaves nothing to reconcile.
    if (std::memcmp(out.data(), backward_.data(), chosen * sizeof(LineCandidate)) == 0) {
        return chosen;
    }
    for (std::size_t k = 0; k < chosen; ++k) {
        if (out[k].column != backward_[k].column) {
            return chosen;
        }
    }
    ReconcileChoices(out.data(), backward_.data(), chosen);
    return chosen;
}

const LineCandidate* LineChoice::Choose(const LineCandidate* sorted, std::size_t n, bool advanced,
                                        std::vector<LineCandidate>& out, Walk walk, std::size_t& chosen) {
    kept_whole_ = false;
    by_columns_ = walk == Walk::kSharedColumns;
    chosen = walk == Walk::kDistinctColumns ? ChooseWith<true>(sorted, n, advanced, out)
                                            : ChooseWith<false>(sorted, n, advanced, out);
    return kept_whole_ ? sorted : out.data();
}

}  // namespace Quorvane::scan
