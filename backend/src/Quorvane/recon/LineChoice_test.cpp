// The continuity choice over candidates of distinct columns takes a line
// that runs on several candidates at a time, and over columns of several
// candidates takes whole columns a step where continuity holds; each must
// choose exactly what the plain step chooses, field by field, wherever the
// line breaks, is repaired or the two directions disagree.

#include "Quorvane/recon/LineChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Quorvane::scan::LineCandidate;
using Quorvane::scan::LineChoice;

// One candidate per column, columns rising with now and then a lost one: a
// smooth line with a little noise, lone outliers a few rows to far off, runs
// of them, and jumps of the whole line, from candidate `noisyFrom` to
// before `noisyTo`; outside those the line runs on without any of these.
std::vector<LineCandidate> DistinctColumnLine(std::mt19937& random, std::size_t n, std::size_t noisyFrom,
                                              std::size_t noisyTo) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<LineCandidate> line;
    double row = 400.0;
    std::int32_t column = 3;
    int outlierRun = 0;
    while (line.size() < n) {
        const bool clean = line.size() < noisyFrom || line.size() >= noisyTo;
        column += unit(random) < 0.04 && !clean ? 2 : 1;
        row += (unit(random) - 0.5) * 3.0;
        if (clean) {
            line.push_back({column, static_cast<std::int32_t>(row),
                            static_cast<std::int32_t>(unit(random) * 255.0),
                            static_cast<std::uint32_t>(line.size())});
            continue;
        }
        if (unit(random) < 0.01) {
            row += (unit(random) - 0.5) * 80.0;
        }
        if (outlierRun == 0 && unit(random) < 0.05) {
            outlierRun = unit(random) < 0.7 ? 1 : 2 + static_cast<int>(unit(random) * 4.0);
        }
        double at = row;
        if (outlierRun > 0) {
            --outlierRun;
            at += (unit(random) < 0.5 ? -1.0 : 1.0) * (4.0 + unit(random) * 26.0);
        }
        line.push_back({column, static_cast<std::int32_t>(at),
                        static_cast<std::int32_t>(unit(random) * 255.0),
                        static_cast<std::uint32_t>(line.size())});
    }
    return line;
}

// Several candidates to most columns, by column and brighter first within
// one, as a shiny part gives them: the line's own point (now and then lost,
// stepping near the rules' row limits, jumping, or a lone outlier), ghosts far off and some
// within a few rows of it, a column of
// more than four now and then, equal rows and brightness, lost columns and,
// with `far`, rows beyond what 16 bits hold.
std::vector<LineCandidate> SharedColumnLine(std::mt19937& random, std::size_t columns, bool far) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<LineCandidate> line;
    double row = far ? 40000.0 : 500.0;
    std::int32_t column = -3;
    for (std::size_t k = 0; k < columns; ++k) {
        column += unit(random) < 0.06 ? 2 : 1;
        // Mostly small steps, now and then one near the rules' row limits
        // (4, 5, 10, 11 rows) either way, and rarely a jump.
        const double kind = unit(random);
        const double step = kind < 0.8 ? (unit(random) - 0.5) * 3.0
                                       : (kind < 0.99 ? 3.0 + unit(random) * 10.0 : unit(random) * 40.0);
        row += unit(random) < 0.5 ? step : -step;
        std::vector<LineCandidate> here;
        if (unit(random) > 0.05) {
            // Now and then the column's brightest point is a lone outlier.
            const double off =
                unit(random) < 0.08 ? (unit(random) < 0.5 ? -1.0 : 1.0) * (8.0 + unit(random) * 20.0) : 0.0;
            here.push_back({column, static_cast<std::int32_t>(row + off),
                            150 + static_cast<std::int32_t>(unit(random) * 50.0), 0});
        }
        const double draw = unit(random);
        const int ghosts =
            draw < 0.1 ? 0 : (draw < 0.6 ? 1 : (draw < 0.95 ? 2 : 3 + static_cast<int>(unit(random) * 3.0)));
        for (int g = 0; g < ghosts; ++g) {
            const double spread = unit(random) < 0.3 ? 12.0 : 60.0;
            const std::int32_t at = unit(random) < 0.1 && !here.empty()
                                        ? here.front().row + (unit(random) < 0.5 ? -2 : 2)
                                        : static_cast<std::int32_t>(row + (unit(random) - 0.5) * spread);
            here.push_back({column, at, static_cast<std::int32_t>(unit(random) * 200.0), 0});
        }
        std::stable_sort(here.begin(), here.end(), [](const LineCandidate& a, const LineCandidate& b) {
            return a.brightness > b.brightness;
        });
        for (LineCandidate& candidate : here) {
            candidate.source = static_cast<std::uint32_t>(line.size());
            line.push_back(candidate);
        }
    }
    if (line.empty()) {
        line.push_back({0, 0, 0, 0});
    }
    return line;
}

TEST(LineChoiceColumns, ChoosesAsThePlainStepOverSharedColumns) {
    std::mt19937 random(20261220);
    for (int frame = 0; frame < 400; ++frame) {
        const std::size_t columns = frame < 30 ? static_cast<std::size_t>(frame + 1) : 2 + random() % 1200;
        const std::vector<LineCandidate> line = SharedColumnLine(random, columns, frame % 10 == 9);
        const std::size_t n = line.size();
        for (const bool advanced : {false, true}) {
            LineChoice byColumns, plain;
            std::vector<LineCandidate> columnsRoom, stepRoom;
            std::size_t chosen = 0, stepped = 0;
            // Twice: the second choice reuses what the first left behind.
            for (int again = 0; again < 2; ++again) {
                const LineCandidate* byColumn = byColumns.Choose(line.data(), n, advanced, columnsRoom,
                                                                 LineChoice::Walk::kSharedColumns, chosen);
                const LineCandidate* byStep =
                    plain.Choose(line.data(), n, advanced, stepRoom, LineChoice::Walk::kStepByStep, stepped);
                ASSERT_EQ(stepped, chosen);
                for (std::size_t k = 0; k < chosen; ++k) {
                    const std::string where = "frame " + std::to_string(frame) +
                                              (advanced ? " advanced" : "") + ", choice " + std::to_string(k);
                    ASSERT_EQ(byColumn[k].column, byStep[k].column) << where;
                    ASSERT_EQ(byColumn[k].row, byStep[k].row) << where;
                    ASSERT_EQ(byColumn[k].brightness, byStep[k].brightness) << where;
                    ASSERT_EQ(byColumn[k].source, byStep[k].source) << where;
                }
            }
        }
    }
}

TEST(LineChoiceRuns, ChoosesAsThePlainStepOverDistinctColumns) {
    std::mt19937 random(20261219);
    for (int frame = 0; frame < 300; ++frame) {
        const std::size_t n = frame < 20 ? static_cast<std::size_t>(frame + 1) : 9 + random() % 1500;
        // Lines that break throughout, that run on end to end, and that run
        // on after, before, or after and before a noisy stretch.
        const std::size_t a = random() % n, b = a + random() % (n - a + 1);
        const std::pair<std::size_t, std::size_t> noisy[] = {{0, n}, {0, 0}, {0, a}, {a, n}, {a, b}};
        const auto [noisyFrom, noisyTo] = noisy[frame % 5];
        const std::vector<LineCandidate> line = DistinctColumnLine(random, n, noisyFrom, noisyTo);
        for (const bool advanced : {false, true}) {
            LineChoice runs, plain;
            std::vector<LineCandidate> runsRoom, stepRoom;
            std::size_t chosen = 0, stepped = 0;
            const LineCandidate* byRuns =
                runs.Choose(line.data(), n, advanced, runsRoom, LineChoice::Walk::kDistinctColumns, chosen);
            const LineCandidate* byStep =
                plain.Choose(line.data(), n, advanced, stepRoom, LineChoice::Walk::kStepByStep, stepped);
            ASSERT_EQ(stepped, chosen);
            for (std::size_t k = 0; k < chosen; ++k) {
                const std::string where = "frame " + std::to_string(frame) + (advanced ? " advanced" : "") +
                                          ", choice " + std::to_string(k);
                ASSERT_EQ(byRuns[k].column, byStep[k].column) << where;
                ASSERT_EQ(byRuns[k].row, byStep[k].row) << where;
                ASSERT_EQ(byRuns[k].brightness, byStep[k].brightness) << where;
                ASSERT_EQ(byRuns[k].source, byStep[k].source) << where;
            }
        }
    }
}

}  // namespace
