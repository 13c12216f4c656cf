// The continuity choice of the direct road. The rules are the per-point
// road's continuity pass, step for step; what differs is the form: the
// candidate in hand is four whole numbers the compiler keeps in registers,
// the rules are fixed per build of the pass, and nothing is captured by a
// closure, so the pass walks the candidates without going through memory.

#include "Quorvane/recon/LineChoice.h"

#include <cstdlib>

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

// One pass over the candidates (against their order with Backward); with
// a mirror (the forward choice), a backward choice close to it takes it.
// Returns how many were chosen into out (room for every candidate).
template <bool Advanced, bool Backward>
std::size_t Pass(const LineCandidate* candidates, std::size_t n, LineCandidate* out,
                 const LineCandidate* mirror, std::size_t mirrored) {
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
        if (j >= 2 && !continuous) {
            const LineCandidate& p = out[j - 2];
            continuous = std::abs(c.column - p.column) == 2 && std::abs(c.row - p.row) <= kRepair;
            if (continuous) {
                Midpoint(out[j - 1], p, c);
            }
        }
        out[j] = c;
        if (j > 0) {
            const LineCandidate& o = out[j - 1];
            const bool continues = std::abs(c.column - o.column) <= 1 && std::abs(c.row - o.row) < kKeep;
            if constexpr (Advanced) {
                continuous = continues;
                // An outlier between the last choice and a next candidate
                // that fits it again becomes their midpoint.
                if (!continues && std::abs(q.column - o.column) == 2 && std::abs(q.row - o.row) <= kRepair) {
                    Midpoint(out[j], o, q);
                }
            } else if (!continues) {
                continuous = false;
            }
        }
        pr = out[j].row;
        pc = out[j].column;
        ++j;
        c = q;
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

std::size_t LineChoice::Choose(const LineCandidate* sorted, std::size_t n, bool advanced,
                               std::vector<LineCandidate>& out) {
    // Grown only: a resize down and up again would clear the room each frame.
    if (out.size() < n) {
        out.resize(n);
    }
    if (!advanced) {
        return Pass<false, false>(sorted, n, out.data(), nullptr, 0);
    }
    const std::size_t chosen = Pass<true, false>(sorted, n, out.data(), nullptr, 0);
    if (backward_.size() < n) {
        backward_.resize(n);
    }
    const std::size_t back = Pass<true, true>(sorted, n, backward_.data(), out.data(), chosen);
    std::reverse(backward_.begin(), backward_.begin() + static_cast<std::ptrdiff_t>(back));
    // Both passes choose one candidate in each column that has any, so the
    // lists match position by position; anything else is left unreconciled.
    if (back != chosen) {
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

}  // namespace Quorvane::scan
