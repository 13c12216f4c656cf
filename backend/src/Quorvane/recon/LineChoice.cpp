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

// Whether each of the eight pairs of neighbours from[k], from[k + 1]
// (k = 0 to 7) lies in neighbouring columns and less than `keep` rows apart:
// the columns and rows of nine candidates taken out of their records lane
// by lane.
inline bool EightPairsContinue(const LineCandidate* from, int keep) {
    static_assert(sizeof(LineCandidate) == 4 * sizeof(std::int32_t));
    // The columns and rows of candidates first to first + 7.
    const auto columnsAndRows = [from](std::size_t first, Lanes& columns, Lanes& rows) {
        Lanes v0, v1, v2, v3;
        LoadLanes(v0, from + first, 0), LoadLanes(v1, from + first, 8);
        LoadLanes(v2, from + first, 16), LoadLanes(v3, from + first, 24);
        const Lanes low = __builtin_shufflevector(v0, v1, 0, 4, 8, 12, 1, 5, 9, 13);
        const Lanes high = __builtin_shufflevector(v2, v3, 0, 4, 8, 12, 1, 5, 9, 13);
        columns = __builtin_shufflevector(low, high, 0, 1, 2, 3, 8, 9, 10, 11);
        rows = __builtin_shufflevector(low, high, 4, 5, 6, 7, 12, 13, 14, 15);
    };
    Lanes columns, rows, nextColumns, nextRows;
    columnsAndRows(0, columns, rows);
    columnsAndRows(1, nextColumns, nextRows);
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
template <int Close, bool Backward>
std::size_t FollowNearest(const LineCandidate* candidates, std::size_t n, std::size_t i, LineCandidate* out,
                          std::size_t& j, const LineCandidate* mirror, std::size_t mirrored) {
    // The k-th candidate after the one at `at` in the pass's order.
    constexpr std::ptrdiff_t kStep = Backward ? -1 : 1;
    int column = out[j - 1].column, row = out[j - 1].row;
    // Three candidates after the first: a column of at most three then has
    // a column after it.
    while (i + 3 < n) {
        const LineCandidate* at = Backward ? candidates + (n - 1 - i) : candidates + i;
        const LineCandidate &first = at[0], &second = at[kStep], &third = at[2 * kStep];
        const int own = first.column;
        const bool two = second.column == own, three = two && third.column == own;
        const bool four = three && at[3 * kStep].column == own;
        const std::size_t count = 1 + (two ? 1 : 0) + (three ? 1 : 0);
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
                    continue;
                }
            }
        }
        // Distances past the column's count never win.
        constexpr int kFar = 1 << 30;
        const int d0 = std::abs(first.row - row);
        const int d1 = two ? std::abs(second.row - row) : kFar;
        const int d2 = three ? std::abs(third.row - row) : kFar;
        const int near01 = d1 < d0 ? d1 : d0;
        const int nearest = d2 < near01 ? d2 : near01;
        if (four || std::abs(own - column) > 1 || nearest > Close) {
            break;
        }
        LineCandidate choice = d2 < near01 ? third : (d1 < d0 ? second : first);
        if constexpr (Backward) {
            if (j < mirrored) {
                const LineCandidate& f = mirror[mirrored - 1 - j];
                if (f.column == choice.column && std::abs(f.row - choice.row) <= kMirrorRowTolerance) {
                    choice = f;
                }
            }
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
    }
    return i;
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
// continues the line. With Columns (candidates of a column together), the
// pass walks whole columns at a time where continuity holds (FollowNearest).
template <bool Advanced, bool Backward, bool Runs, bool Columns = false>
std::size_t Pass(const LineCandidate* candidates, std::size_t n, LineCandidate* out,
                 const LineCandidate* mirror, std::size_t mirrored, std::size_t tail) {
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
                i = FollowNearest<kClose, Backward>(candidates, n, i, out, j, mirror, mirrored);
                if (i != from) {
                    c = at(i);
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
    out[j++] = c;
    return j;
}

}  // namespace

template <bool Runs, bool Columns>
std::size_t LineChoice::ChooseWith(const LineCandidate* sorted, std::size_t n, bool advanced,
                                   std::vector<LineCandidate>& out) {
    // Grown only: a resize down and up again would clear the room each frame.
    if (out.size() < n) {
        out.resize(n);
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
        return Pass<false, false, Runs, Columns>(sorted, n, out.data(), nullptr, 0, forwardTail);
    }
    const std::size_t chosen =
        Pass<true, false, Runs, Columns>(sorted, n, out.data(), nullptr, 0, forwardTail);
    if (backward_.size() < n) {
        backward_.resize(n);
    }
    const std::size_t back = Pass<true, true, Runs, Columns>(sorted, n, backward_.data(), out.data(), chosen,
                                                             n - 1 - breaks.first);
    // Both passes choose one candidate in each column that has any, so the
    // lists match position by position; anything else is left unreconciled.
    if (back != chosen) {
        return chosen;
    }
    // The same choice both ways leaves nothing to reconcile: compared as the
    // backward pass left its choices, last column first, before turning
    // them round.
    const LineCandidate* const forward = out.data();
    const LineCandidate* const last = backward_.data() + chosen - 1;
    std::size_t same = 0;
    while (same < chosen && std::memcmp(forward + same, last - same, sizeof(LineCandidate)) == 0) {
        ++same;
    }
    if (same == chosen) {
        return chosen;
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

const LineCandidate* LineChoice::Choose(const LineCandidate* sorted, std::size_t n, bool advanced,
                                        std::vector<LineCandidate>& out, Walk walk, std::size_t& chosen) {
    kept_whole_ = false;
    switch (walk) {
        case Walk::kDistinctColumns:
            chosen = ChooseWith<true, false>(sorted, n, advanced, out);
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
