#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvane::scan {

// One candidate of a column for the continuity choice of the direct road:
// its stored image column and row, its brightness, and which point's
// millimetres it carries (a midpoint keeps those of the choice it replaces).
struct LineCandidate {
    std::int32_t column, row, brightness;
    std::uint32_t source;
};

// One candidate per column, by continuity along the line (strategy 3) or by
// the advanced rules in both directions (strategy 8): the choice the
// per-point road makes, rule for rule, with the current candidate held in
// registers rather than copied whole from point to point.
class LineChoice {
public:
    // How the choice walks the candidates; every walk chooses the same.
    enum class Walk {
        // No two candidates share a column: a line that runs on is taken
        // several candidates at a time.
        kDistinctColumns,
        // Columns of several candidates, each column's together: where
        // continuity holds, whole columns are taken a step.
        kSharedColumns,
        // Candidate by candidate, as the rules are written.
        kStepByStep,
    };

    // Candidates [begin, end) of a list.
    struct Span {
        std::size_t begin, end;
    };

    // `sorted`: n candidates by column, brighter first within one, in list
    // order among equals; n > 0. Answers the `chosen` candidates: the front
    // of `out` (grown to n when shorter, never shrunk), or `sorted` itself
    // where every candidate is chosen as it is but those of Rewritten(),
    // which the choice writes over in `sorted` (over distinct columns, a
    // midpoint where strategy 3 first repairs the line). Over distinct
    // columns, every pair of neighbours among the first `continued` (at
    // most n) is known to continue the line: no break is looked for there.
    const LineCandidate* Choose(LineCandidate* sorted, std::size_t n, bool advanced,
                                std::vector<LineCandidate>& out, Walk walk, std::size_t& chosen,
                                std::size_t continued = 0);

    // Rows apart at which two candidates in neighbouring columns break the
    // line.
    static constexpr std::int32_t BreakRows(bool advanced) { return advanced ? 11 : 5; }

    // The choice over a line of candidates in rising columns, each one past
    // the one before and fewer than BreakRows() rows from it, of which only
    // the first `listed` (at least one) are in `sorted`: true where it keeps
    // the whole line as it is but those of Rewritten() (listed ones), which
    // the listed ones alone decide; false where it needs more of them.
    bool KeepsRunningLine(LineCandidate* sorted, std::size_t listed, bool advanced,
                          std::vector<LineCandidate>& out);

    // The candidates the last choice wrote over in `sorted`; empty unless it
    // answered `sorted`.
    Span Rewritten() const { return rewritten_; }

    // Every choice of the process from now on marks the candidates with the
    // portable build (true) or, on a processor with 256-bit vectors, with
    // the build for those (false, the default); answers what held before.
    // For benchmarks and tests: both builds choose the same.
    static bool UsePortableMarks(bool portable);

private:
    template <bool Runs, bool Columns>
    std::size_t ChooseWith(LineCandidate* sorted, std::size_t n, bool advanced,
                           std::vector<LineCandidate>& out, std::size_t continued = 0);

    std::vector<LineCandidate> backward_;
    // Over shared columns: the candidates' columns and rows as 16-bit
    // numbers, and one bit per candidate where columns start and where each
    // pass is sure to take a column's first candidate, and where columns
    // past a lost one start.
    std::vector<std::int16_t> narrow_columns_, narrow_rows_;
    std::vector<std::uint64_t> starts_, gaps_, forward_leads_, backward_leads_;
    // The forward pass's stretches of first candidates, as triples of the
    // first and the past-last choice and the candidate chosen first.
    std::vector<std::size_t> forward_stretches_;
    // The backward pass's choices the same as the forward one's, as pairs
    // of the first and the past-last; the pass writes only their last.
    std::vector<std::size_t> agreed_;
    // The last choice kept every candidate as it was, but those of
    // rewritten_.
    bool kept_whole_ = false;
    Span rewritten_{0, 0};
};

// Reconciliation of the forward and backward choices of the advanced
// strategy: over a run where they disagree, the backward rows win when they
// lie nearer the rows on which both passes agree next to the run.
template <class Point>
void ReconcileChoices(Point* forward, const Point* backward, std::size_t n) {
    struct Run {
        std::size_t begin, end;
        int mark;
    };
    auto markAt = [&](std::size_t k) {
        const int d = static_cast<int>(forward[k].row) - static_cast<int>(backward[k].row);
        return d > 2 ? 1 : (d < -2 ? -1 : 0);
    };
    // Kept from frame to frame: no allocation per frame.
    thread_local std::vector<Run> runs;
    runs.clear();
    for (std::size_t k = 0; k < n;) {
        const int mark = markAt(k);
        std::size_t end = k + 1;
        while (end < n && markAt(end) == mark) {
            ++end;
        }
        // Short runs are noise; the last run is always kept.
        if (end - k > 3 || end == n) {
            if (!runs.empty() && runs.back().mark == mark) {
                runs.back().end = end;
            } else {
                runs.push_back({k, end, mark});
            }
        }
        k = end;
    }
    auto mean = [&](std::size_t k) { return (forward[k].row + backward[k].row) / 2.0; };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        if (run.mark == 0) {
            continue;
        }
        double forwardDistance = 0.0, backwardDistance = 0.0;
        bool compared = false;
        if (i > 0 && runs[i - 1].mark == 0) {
            const double reference = mean(runs[i - 1].end - 1);
            forwardDistance += std::fabs(forward[run.begin].row - reference);
            backwardDistance += std::fabs(backward[run.begin].row - reference);
            compared = true;
        }
        if (i + 1 < runs.size() && runs[i + 1].mark == 0) {
            const double reference = mean(runs[i + 1].begin);
            forwardDistance += std::fabs(forward[run.end - 1].row - reference);
            backwardDistance += std::fabs(backward[run.end - 1].row - reference);
            compared = true;
        }
        if (compared && backwardDistance < forwardDistance) {
            std::copy(backward + run.begin, backward + run.end, forward + run.begin);
        }
    }
}

}  // namespace Quorvane::scan
