// The continuity choice over candidates of distinct columns takes a line
// that runs on several candidates at a time; it must choose exactly what
// the plain step chooses, field by field, wherever the line breaks, is
// repaired or the two directions disagree.

#include "Quorvane/recon/LineChoice.h"

#include <gtest/gtest.h>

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
            const LineCandidate* byRuns = runs.Choose(line.data(), n, advanced, runsRoom, true, chosen);
            const LineCandidate* byStep = plain.Choose(line.data(), n, advanced, stepRoom, false, stepped);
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
