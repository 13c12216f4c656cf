// The continuity choice over candidates of distinct columns takes a line
// that runs on several candidates at a time, and over columns of several
// candidates takes whole columns a step where continuity holds; each must
// choose exactly what the plain step chooses, field by field, wherever the
// line breaks, is repaired or the two directions disagree.

#include "Quorvane/recon/LineChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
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

// A line over its brightest candidates, as a clean part with ghosts gives
// it: most columns' first candidate is the line's point, and the ghosts lie
// where the choice turns: as near as the point to the point before or after
// (a tie) or one row nearer, nine or ten rows from the point, the line
// stepping at the rules' limits (4, 5, 10, 11 rows) or jumping; lost
// columns with lone columns between them, columns of four, now and then a
// ghost brighter than the point. Columns from `firstColumn`, rows about
// `base`, so frames can cross the edge of what 16 bits hold; with
// `wrapping`, now and then the brightest candidate lies 2^16 rows off the
// line (the line's own row in 16 bits) and a dimmer one on it.
std::vector<LineCandidate> LeadingLine(std::mt19937& random, std::size_t columns, std::int32_t firstColumn,
                                       std::int32_t base, bool wrapping) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr std::int32_t kSteps[] = {0, 1, 2, 4, 5, 10, 11, 30};
    std::vector<std::int32_t> rows(columns), at(columns);
    std::int32_t row = base, column = firstColumn;
    for (std::size_t k = 0; k < columns; ++k) {
        const double gap = unit(random);
        column += gap < 0.06 ? 2 : (gap < 0.07 ? 3 : 1);
        const double kind = unit(random);
        const std::int32_t step = kind < 0.7 ? kSteps[random() % 3] : kSteps[3 + random() % 5];
        row += unit(random) < 0.5 ? step : -step;
        rows[k] = row;
        at[k] = column;
    }
    std::vector<LineCandidate> line;
    for (std::size_t k = 0; k < columns; ++k) {
        const std::int32_t point = rows[k];
        const std::int32_t before = k > 0 ? rows[k - 1] : point,
                           after = k + 1 < columns ? rows[k + 1] : point;
        std::vector<LineCandidate> here{{at[k], point, 200, 0}};
        if (wrapping && unit(random) < 0.1) {
            here.front().row += 65536;
            here.push_back({at[k], point, 100, 0});
        }
        const double draw = unit(random);
        const int ghosts = draw < 0.15 ? 0 : (draw < 0.6 ? 1 : (draw < 0.96 ? 2 : 3));
        for (int g = 0; g < ghosts; ++g) {
            const std::int32_t side = unit(random) < 0.5 ? -1 : 1;
            std::int32_t ghost = point;
            switch (random() % 7) {
                case 0:  // as near the point before as the point
                    ghost = before - (point - before);
                    break;
                case 1:  // as near the point after as the point
                    ghost = after - (point - after);
                    break;
                case 2:  // one row nearer the point before
                    ghost = point > before ? point - 1 : point + 1;
                    break;
                case 3:
                    ghost = point + side * 9;
                    break;
                case 4:
                    ghost = point + side * 10;
                    break;
                case 5:  // one row nearer the point after
                    ghost = point > after ? point - 1 : point + 1;
                    break;
                default:
                    ghost = point + static_cast<std::int32_t>((unit(random) - 0.5) * 60.0);
                    break;
            }
            const std::int32_t brightness = unit(random) < 0.08
                                                ? 200 + static_cast<std::int32_t>(random() % 2)
                                                : static_cast<std::int32_t>(random() % 200);
            here.push_back({at[k], ghost, brightness, 0});
        }
        std::stable_sort(here.begin(), here.end(), [](const LineCandidate& a, const LineCandidate& b) {
            return a.brightness > b.brightness;
        });
        for (LineCandidate& candidate : here) {
            candidate.source = static_cast<std::uint32_t>(line.size());
            line.push_back(candidate);
        }
    }
    return line;
}

// A clean line as a camera's noisy frame gives it: the line's point the
// brightest of its column, which holds up to `most` candidates, ghosts
// 15 to 60 rows off, a column lost now and then (`lost` of them), and the
// line stepping a row at most, rarely jumping, to the frame's last column:
// stretches of first candidates hundreds of columns long, some reaching
// the end.
std::vector<LineCandidate> LongStretchLine(std::mt19937& random, std::size_t columns, int most, double lost) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<LineCandidate> line;
    std::int32_t row = 600, column = 0;
    for (std::size_t k = 0; k < columns; ++k) {
        column += unit(random) < lost ? 2 : 1;
        const double kind = unit(random);
        row += kind < 0.3 ? -1 : (kind < 0.6 ? 1 : (kind < 0.998 ? 0 : 40));
        const auto add = [&](std::int32_t at, std::int32_t brightness) {
            line.push_back({column, at, brightness, static_cast<std::uint32_t>(line.size())});
        };
        add(row, 220);
        const int ghosts = static_cast<int>(random() % static_cast<unsigned>(most));
        for (int g = 0; g < ghosts; ++g) {
            const std::int32_t off = 15 + static_cast<std::int32_t>(random() % 46);
            add(row + (unit(random) < 0.5 ? -off : off), static_cast<std::int32_t>(random() % 200));
        }
    }
    return line;
}

// The plain step's choice, field by field, from the walk over columns,
// on `line`, twice: the second choice reuses what the first left behind.
void ExpectTheStepsChoice(const std::vector<LineCandidate>& line, const std::string& what) {
    const std::size_t n = line.size();
    for (const bool advanced : {false, true}) {
        LineChoice byColumns, plain;
        std::vector<LineCandidate> columnsRoom, stepRoom;
        std::size_t chosen = 0, stepped = 0;
        for (int again = 0; again < 2; ++again) {
            std::vector<LineCandidate> columnsLine = line, stepLine = line;
            const LineCandidate* byColumn = byColumns.Choose(columnsLine.data(), n, advanced, columnsRoom,
                                                             LineChoice::Walk::kSharedColumns, chosen);
            const LineCandidate* byStep =
                plain.Choose(stepLine.data(), n, advanced, stepRoom, LineChoice::Walk::kStepByStep, stepped);
            ASSERT_EQ(stepped, chosen) << what;
            for (std::size_t k = 0; k < chosen; ++k) {
                const std::string where =
                    what + (advanced ? " advanced" : "") + ", choice " + std::to_string(k);
                ASSERT_EQ(byColumn[k].column, byStep[k].column) << where;
                ASSERT_EQ(byColumn[k].row, byStep[k].row) << where;
                ASSERT_EQ(byColumn[k].brightness, byStep[k].brightness) << where;
                ASSERT_EQ(byColumn[k].source, byStep[k].source) << where;
            }
        }
    }
}

// `check(portable)` with the marks of either build, the build in use
// restored after.
template <class Check>
void WithEitherMarks(const Check& check) {
    for (const bool portable : {false, true}) {
        const bool before = LineChoice::UsePortableMarks(portable);
        check(portable);
        LineChoice::UsePortableMarks(before);
    }
}

// Over a line that runs on its brightest candidates the walk over columns
// takes whole stretches at once, marked in 16-bit lanes by either build;
// wherever a stretch starts or stops (the frame's edges, one column between
// lost ones, a tie, a step or ghost at a limit, columns and rows at the edge
// of 16 bits) it must choose what the plain step chooses.
TEST(LineChoiceColumns, TakesStretchesOfFirstCandidatesAsThePlainStep) {
    struct Place {
        std::int32_t firstColumn, base;
        bool wrapping;
    };
    // Columns and rows well inside 16 bits, rows and then columns across
    // the edge of what the marks take, below zero, rows 2^16 apart, and
    // next to column and row 0 (where margins left as zeros would continue
    // the line).
    const Place places[] = {{-3, 500, false}, {100, 8150, false}, {8150, 600, false}, {-8180, -8160, false},
                            {0, -30, false},  {10, 400, true},    {-1, 0, false}};
    WithEitherMarks([&](bool portable) {
        std::mt19937 random(20261221);
        for (int frame = 0; frame < 500; ++frame) {
            const std::size_t columns =
                frame < 40 ? static_cast<std::size_t>(frame + 1) : 40 + random() % 700;
            const Place& place = places[static_cast<std::size_t>(frame) % std::size(places)];
            ExpectTheStepsChoice(LeadingLine(random, columns, place.firstColumn, place.base, place.wrapping),
                                 std::string(portable ? "portable " : "") + "frame " + std::to_string(frame));
            if (HasFatalFailure()) {
                break;
            }
        }
    });
}

// Stretches of many words of marks each, of one candidate a column (a
// word of starts) or several, ending anywhere in a word and at the end of
// the frame: copied whole they must give the plain step's choices.
TEST(LineChoiceColumns, TakesLongStretchesAsThePlainStep) {
    struct Kind {
        int most;
        double lost;
    };
    const Kind kinds[] = {{1, 0.0}, {1, 0.05}, {3, 0.0}, {3, 0.05}};
    WithEitherMarks([&](bool portable) {
        std::mt19937 random(20261222);
        for (int frame = 0; frame < 24; ++frame) {
            const Kind& kind = kinds[frame % 4];
            const std::size_t columns = 200 + random() % 4000;
            ExpectTheStepsChoice(LongStretchLine(random, columns, kind.most, kind.lost),
                                 std::string(portable ? "portable " : "") + "frame " + std::to_string(frame));
            if (HasFatalFailure()) {
                break;
            }
        }
    });
}

// Past a lost column the walk over columns chooses the gap's column and the
// one after it itself (both directions: the columns before a gap are the
// backward pass's columns after it; where that pass alone goes wrong for a
// column or two, the reconciliation hides it, which the longer random frames
// show). Each frame: a line running on at row
// 500 (from `leadRow` rows off it) into the columns given, each `step`
// columns after the one before (a step over 1 is a gap), with their
// candidates as rows off 500 and brightness, then, with `runsOn`, the line
// running on from the last column's first candidate.
TEST(LineChoiceColumns, GoesOnPastLostColumnsAsThePlainStep) {
    struct Column {
        std::int32_t step;
        std::vector<std::pair<std::int32_t, std::int32_t>> candidates;
    };
    struct Frame {
        const char* what;
        std::int32_t leadRow;
        std::vector<Column> columns;
        bool runsOn;
    };
    const Frame frames[] = {
        {"lone columns either side", 0, {{1, {{0, 200}}}, {2, {{1, 200}}}, {1, {{1, 200}}}}, true},
        {"a dimmer candidate nearer", 0, {{2, {{0, 200}, {25, 90}}}, {1, {{6, 200}, {2, 120}}}}, true},
        {"the third nearer", 0, {{2, {{0, 200}, {25, 90}}}, {1, {{6, 200}, {-9, 120}, {1, 40}}}}, true},
        {"the nearest two equally near", 0, {{2, {{0, 200}}}, {1, {{3, 200}, {-3, 150}}}}, true},
        {"equally bright near each other",
         0,
         {{1, {{0, 200}, {5, 200}}}, {2, {{0, 200}, {7, 200}, {-7, 200}}}, {1, {{2, 200}}}},
         true},
        {"equally bright far apart",
         0,
         {{1, {{0, 200}, {20, 200}}}, {2, {{0, 200}, {20, 200}}}, {1, {{18, 200}, {2, 150}}}},
         true},
        {"a brighter third",
         0,
         {{1, {{0, 150}, {3, 100}, {4, 200}}}, {2, {{0, 150}, {30, 100}, {4, 200}}}, {1, {{2, 200}}}},
         true},
        {"a brighter second",
         0,
         {{1, {{0, 150}, {3, 200}}}, {2, {{0, 150}, {30, 180}, {4, 200}}}, {1, {{2, 200}}}},
         true},
        {"the next column at the advanced limit", 0, {{2, {{0, 200}}}, {1, {{10, 200}, {-40, 100}}}}, true},
        {"the next column past the advanced limit", 0, {{2, {{0, 200}}}, {1, {{-30, 200}, {11, 100}}}}, true},
        {"the next column at the near limit", 0, {{2, {{0, 200}}}, {1, {{4, 200}, {30, 10}}}}, true},
        {"the next column past the near limit", 0, {{2, {{0, 200}}}, {1, {{-30, 200}, {5, 100}}}}, true},
        {"a lone candidate after the gap's column", 0, {{2, {{0, 200}, {30, 10}}}, {1, {{2, 200}}}}, true},
        {"lost again after one column", 0, {{2, {{0, 200}, {20, 50}}}, {2, {{1, 200}, {-20, 50}}}}, true},
        {"lost again after two columns",
         0,
         {{2, {{0, 200}}}, {1, {{1, 200}, {9, 60}}}, {2, {{1, 200}}}},
         true},
        {"four in the gap's column",
         0,
         {{2, {{0, 200}, {10, 150}, {-10, 100}, {30, 50}}}, {1, {{1, 200}}}},
         true},
        {"four in the column after",
         0,
         {{2, {{0, 200}}}, {1, {{3, 200}, {10, 150}, {-10, 100}, {0, 50}}}},
         true},
        {"three lost columns", 0, {{4, {{0, 200}, {-5, 100}}}, {1, {{1, 200}, {3, 100}}}}, true},
        {"the gap's column last", 0, {{2, {{0, 200}, {30, 10}}}}, false},
        {"the column after last", 0, {{2, {{0, 200}, {30, 10}}}, {1, {{1, 200}, {-4, 100}}}}, false},
        {"one column more",
         0,
         {{2, {{0, 200}}}, {1, {{1, 200}, {-4, 100}}}, {1, {{1, 200}, {-2, 90}}}},
         false},
        {"the forward choice pulls the backward one off the line",
         -11,
         {{1, {{-11, 200}, {-3, 150}}}, {1, {{0, 200}}}, {2, {{0, 200}}}},
         true},
        {"the forward choice near the backward one",
         -6,
         {{1, {{-6, 200}, {-1, 150}}}, {1, {{0, 200}}}, {2, {{1, 200}}}},
         true},
    };
    WithEitherMarks([&](bool portable) {
        for (const Frame& frame : frames) {
            std::vector<LineCandidate> line;
            const auto add = [&line](std::int32_t column, std::int32_t row, std::int32_t brightness) {
                line.push_back({column, row, brightness, static_cast<std::uint32_t>(line.size())});
            };
            std::int32_t column = 0;
            for (; column < 12; ++column) {
                add(column, 500 + frame.leadRow, 200);
                add(column, 560, 30);
            }
            for (const Column& c : frame.columns) {
                column += c.step;
                for (const auto& [row, brightness] : c.candidates) {
                    add(column, 500 + row, brightness);
                }
            }
            const std::int32_t lastRow = 500 + frame.columns.back().candidates.front().first;
            for (int k = 0; frame.runsOn && k < 12; ++k) {
                ++column;
                add(column, lastRow, 200);
                add(column, lastRow - 45, 20);
            }
            ExpectTheStepsChoice(line, std::string(portable ? "portable, " : "") + frame.what);
        }
    });
}

// Backward, the column before a gap takes the last of its brightest
// candidates, the first of equals in the backward order: where its first
// has one as bright after it, no stretch may take the first there (frames'
// parts where the forward choice lies too far off to be taken instead): a
// column of two before the gap, and one of three whose second is as bright
// as the first and the third dimmer.
TEST(LineChoiceColumns, TakesTheLastOfEquallyBrightCandidatesBeforeAGapBackward) {
    struct Frame {
        const char* what;
        std::vector<std::array<std::int32_t, 3>> candidates;
    };
    const Frame frames[] = {
        {"two before the gap",
         {{440, 571, 200}, {440, 562, 103}, {441, 571, 200}, {441, 547, 195}, {441, 571, 27},
          {442, 572, 200}, {442, 568, 144}, {442, 546, 109}, {443, 570, 200}, {443, 574, 200},
          {443, 594, 179}, {443, 574, 51},  {444, 568, 200}, {444, 559, 200}, {445, 579, 200},
          {445, 580, 95},  {446, 581, 200}, {446, 582, 26},  {447, 581, 200}, {447, 581, 200},
          {447, 571, 47},  {448, 576, 200}, {448, 601, 98},  {449, 572, 200}, {449, 562, 71},
          {449, 582, 26},  {450, 574, 200}, {450, 564, 200}, {452, 569, 200}, {452, 579, 43},
          {453, 570, 200}, {453, 568, 163}, {453, 589, 141}}},
        {"three before the gap",
         {{305, -257, 200}, {305, -247, 94},  {305, -279, 17},  {306, -256, 200}, {306, -254, 143},
          {306, -278, 53},  {307, -255, 200}, {307, -257, 124}, {307, -256, 25},  {308, -250, 200},
          {308, -240, 91},  {309, -280, 200}, {309, -288, 156}, {310, -284, 200}, {310, -311, 200},
          {310, -275, 184}, {312, -286, 200}, {312, -277, 40},  {313, -288, 200}, {313, -284, 183},
          {313, -287, 86}}},
    };
    for (const Frame& frame : frames) {
        std::vector<LineCandidate> line;
        for (const auto& [column, row, brightness] : frame.candidates) {
            line.push_back({column, row, brightness, static_cast<std::uint32_t>(line.size())});
        }
        WithEitherMarks([&](bool portable) {
            ExpectTheStepsChoice(line, std::string(portable ? "portable, " : "256-bit, ") + frame.what);
        });
    }
}

// Either build of the marks, rows past 16 bits among the frames.
TEST(LineChoiceColumns, ChoosesAsThePlainStepOverSharedColumns) {
    WithEitherMarks([&](bool portable) {
        std::mt19937 random(20261220);
        for (int frame = 0; frame < 400; ++frame) {
            const std::size_t columns =
                frame < 30 ? static_cast<std::size_t>(frame + 1) : 2 + random() % 1200;
            ExpectTheStepsChoice(SharedColumnLine(random, columns, frame % 10 == 9),
                                 std::string(portable ? "portable " : "") + "frame " + std::to_string(frame));
            if (HasFatalFailure()) {
                break;
            }
        }
    });
}

// Whether `list` holds what `was` held outside `rewritten`, field by field.
bool Unchanged(const std::vector<LineCandidate>& list, const std::vector<LineCandidate>& was,
               LineChoice::Span rewritten) {
    for (std::size_t k = 0; k < list.size(); ++k) {
        const LineCandidate &a = list[k], &b = was[k];
        const bool same =
            a.column == b.column && a.row == b.row && a.brightness == b.brightness && a.source == b.source;
        if (!same && (k < rewritten.begin || k >= rewritten.end)) {
            return false;
        }
    }
    return true;
}

// Choices over distinct columns kept from frame to frame, with what they
// leave in their rooms: each frame's choice must not lean on the last one's.
struct DistinctChoices {
    LineChoice runs[2];
    std::vector<LineCandidate> rooms[2];
};

// The choice over distinct columns, field by field the plain step's, with
// the breaks found by either build; where it answers the list itself, the
// list is left as it was but for the span it says it wrote over (a block
// converts the others from the list's own pixels). With `keptWhole`,
// whether the list itself was answered without the advanced rules
// (strategy 3).
void ExpectTheStepsChoiceOverDistinctColumns(DistinctChoices& kept, const std::vector<LineCandidate>& line,
                                             const std::string& what, bool* keptWhole = nullptr) {
    const std::size_t n = line.size();
    for (const bool advanced : {false, true}) {
        LineChoice& runs = kept.runs[advanced ? 1 : 0];
        std::vector<LineCandidate>& runsRoom = kept.rooms[advanced ? 1 : 0];
        LineChoice plain;
        std::vector<LineCandidate> stepRoom;
        std::size_t chosen = 0, stepped = 0;
        std::vector<LineCandidate> runsLine = line, stepLine = line;
        const LineCandidate* byRuns =
            runs.Choose(runsLine.data(), n, advanced, runsRoom, LineChoice::Walk::kDistinctColumns, chosen);
        const LineCandidate* byStep =
            plain.Choose(stepLine.data(), n, advanced, stepRoom, LineChoice::Walk::kStepByStep, stepped);
        const std::string which = what + (advanced ? " advanced" : "");
        ASSERT_TRUE(Unchanged(stepLine, line, {0, 0})) << which;
        const LineChoice::Span rewritten = runs.Rewritten();
        const bool itself = byRuns == runsLine.data();
        ASSERT_TRUE(Unchanged(runsLine, line, itself ? rewritten : LineChoice::Span{0, 0})) << which;
        if (!itself || advanced) {
            ASSERT_EQ(rewritten.begin, rewritten.end) << which;
        }
        if (keptWhole != nullptr && !advanced) {
            *keptWhole = itself;
        }
        ASSERT_EQ(stepped, chosen) << what;
        for (std::size_t k = 0; k < chosen; ++k) {
            const std::string where = what + (advanced ? " advanced" : "") + ", choice " + std::to_string(k);
            ASSERT_EQ(byRuns[k].column, byStep[k].column) << where;
            ASSERT_EQ(byRuns[k].row, byStep[k].row) << where;
            ASSERT_EQ(byRuns[k].brightness, byStep[k].brightness) << where;
            ASSERT_EQ(byRuns[k].source, byStep[k].source) << where;
        }
    }
}

TEST(LineChoiceRuns, ChoosesAsThePlainStepOverDistinctColumns) {
    WithEitherMarks([&](bool portable) {
        std::mt19937 random(20261219);
        DistinctChoices kept;
        for (int frame = 0; frame < 300; ++frame) {
            const std::size_t n = frame < 20 ? static_cast<std::size_t>(frame + 1) : 9 + random() % 1500;
            // Lines that break throughout, that run on end to end, and that run
            // on after, before, or after and before a noisy stretch.
            const std::size_t a = random() % n, b = a + random() % (n - a + 1);
            const std::pair<std::size_t, std::size_t> noisy[] = {{0, n}, {0, 0}, {0, a}, {a, n}, {a, b}};
            const auto [noisyFrom, noisyTo] = noisy[frame % 5];
            ExpectTheStepsChoiceOverDistinctColumns(
                kept, DistinctColumnLine(random, n, noisyFrom, noisyTo),
                std::string(portable ? "portable " : "") + "frame " + std::to_string(frame));
            if (HasFatalFailure()) {
                break;
            }
        }
    });
}

// Without the advanced rules a line with no break is the list itself but
// the midpoint where the pass first repairs it (rows two columns apart
// within four): the line climbs three rows a column up to candidate `flat`
// and runs level after it, which puts the repair there, from the first
// place it can lie at to past the last one the pass reaches, or nowhere;
// with the brightness even a level line's midpoint is the candidate itself.
TEST(LineChoiceRuns, KeepsALineWithNoBreakAsItIsButItsMidpoint) {
    WithEitherMarks([&](bool portable) {
        DistinctChoices kept;
        for (const std::size_t n : {1, 2, 3, 4, 5, 6, 16, 17, 18, 19, 40, 300}) {
            for (std::size_t flat = 0; flat <= n; flat += n < 40 || flat % 16 < 3 || flat + 5 > n ? 1 : 7) {
                for (const bool even : {false, true}) {
                    std::vector<LineCandidate> line;
                    for (std::size_t k = 0; k < n; ++k) {
                        const auto climbed = static_cast<std::int32_t>(3 * std::min(k, flat));
                        const std::int32_t brightness =
                            even ? 120 : static_cast<std::int32_t>(90 + k * 37 % 101);
                        line.push_back({static_cast<std::int32_t>(20 + k), 300 + climbed, brightness,
                                        static_cast<std::uint32_t>(k)});
                    }
                    const std::string what = std::string(portable ? "portable " : "") + std::to_string(n) +
                                             " candidates, level from " + std::to_string(flat) +
                                             (even ? ", even" : "");
                    bool keptWhole = false;
                    ExpectTheStepsChoiceOverDistinctColumns(kept, line, what, &keptWhole);
                    if (HasFatalFailure()) {
                        return;
                    }
                    // The pass takes the rest as it is once continuity holds past the repair.
                    EXPECT_EQ(keptWhole, std::max<std::size_t>(flat, 1) + 4 <= n) << what;
                }
            }
        }
    });
}

// The pairs of neighbours among the first candidates known to continue the
// line: the choice looks for breaks only past them and chooses what it
// chooses knowing nothing, told of every such candidate (from none to all,
// around the steps of sixteen pairs) on lines that run on and then break
// throughout, or run on end to end.
TEST(LineChoiceRuns, ChoosesAlikeToldWhereTheLineIsKnownToContinue) {
    WithEitherMarks([&](bool portable) {
        std::mt19937 random(20261222);
        for (int frame = 0; frame < 60; ++frame) {
            const std::size_t n = 2 + random() % 700;
            const std::size_t from = frame % 4 == 0 ? n : random() % n;
            const std::vector<LineCandidate> line = DistinctColumnLine(random, n, from, n);
            for (const bool advanced : {false, true}) {
                // Candidates whose pairs all continue, from the first on.
                std::size_t runs = 1;
                while (runs < n && line[runs].column - line[runs - 1].column == 1 &&
                       std::abs(line[runs].row - line[runs - 1].row) < LineChoice::BreakRows(advanced)) {
                    ++runs;
                }
                LineChoice unaware;
                std::vector<LineCandidate> unawareLine = line, unawareRoom;
                std::size_t expected = 0;
                const LineCandidate* const byUnaware =
                    unaware.Choose(unawareLine.data(), n, advanced, unawareRoom,
                                   LineChoice::Walk::kDistinctColumns, expected);
                for (const std::size_t continued : {runs, runs - 1, runs / 2, runs > 17 ? runs - 17 : 0}) {
                    const std::string what = std::string(portable ? "portable " : "") + "frame " +
                                             std::to_string(frame) + ", " + std::to_string(continued) +
                                             " of " + std::to_string(runs) + " continued" +
                                             (advanced ? ", advanced" : "");
                    LineChoice told;
                    std::vector<LineCandidate> toldLine = line, toldRoom;
                    std::size_t chosen = 0;
                    const LineCandidate* const byTold =
                        told.Choose(toldLine.data(), n, advanced, toldRoom,
                                    LineChoice::Walk::kDistinctColumns, chosen, continued);
                    ASSERT_EQ(chosen, expected) << what;
                    ASSERT_EQ(byTold == toldLine.data(), byUnaware == unawareLine.data()) << what;
                    ASSERT_EQ(told.Rewritten().begin, unaware.Rewritten().begin) << what;
                    ASSERT_EQ(told.Rewritten().end, unaware.Rewritten().end) << what;
                    ASSERT_TRUE(Unchanged(toldLine, unawareLine, {0, 0})) << what;
                    ASSERT_TRUE(Unchanged(std::vector<LineCandidate>(byTold, byTold + chosen),
                                          std::vector<LineCandidate>(byUnaware, byUnaware + chosen), {0, 0}))
                        << what;
                }
            }
        }
    });
}

// A line with no break decided from its first candidates: the line of the
// test before, `listed` of its candidates from the first one to past the
// repair; wherever the first ones keep the line, the choice over the whole
// of it keeps it as it is too, with the same midpoint, and they keep it
// wherever the repair lies among them (the advanced rules: always).
TEST(LineChoiceRuns, DecidesALineWithNoBreakFromItsFirstCandidates) {
    WithEitherMarks([&](bool portable) {
        const std::size_t n = 300;
        for (const std::size_t flat : {0, 1, 2, 3, 4, 10, 63, 64, 200, 300}) {
            for (const std::size_t listed : {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{5},
                                             std::size_t{8}, flat + 3, flat + 4, flat + 5, n}) {
                if (listed > n) {
                    continue;
                }
                for (const bool advanced : {false, true}) {
                    std::vector<LineCandidate> line;
                    for (std::size_t k = 0; k < n; ++k) {
                        const auto climbed = static_cast<std::int32_t>(3 * std::min(k, flat));
                        line.push_back({static_cast<std::int32_t>(20 + k), 300 + climbed,
                                        static_cast<std::int32_t>(90 + k * 37 % 101),
                                        static_cast<std::uint32_t>(k)});
                    }
                    const std::string what = std::string(portable ? "portable " : "") + "level from " +
                                             std::to_string(flat) + ", " + std::to_string(listed) +
                                             " listed" + (advanced ? ", advanced" : "");
                    LineChoice lead, whole;
                    std::vector<LineCandidate> leadRoom, wholeRoom;
                    std::vector<LineCandidate> leadLine = line, wholeLine = line;
                    const bool keeps = lead.KeepsRunningLine(leadLine.data(), listed, advanced, leadRoom);
                    EXPECT_EQ(keeps, advanced || std::max<std::size_t>(flat, 1) + 4 <= listed) << what;
                    if (!keeps) {
                        continue;
                    }
                    std::size_t chosen = 0;
                    ASSERT_EQ(whole.Choose(wholeLine.data(), n, advanced, wholeRoom,
                                           LineChoice::Walk::kDistinctColumns, chosen),
                              wholeLine.data())
                        << what;
                    ASSERT_EQ(chosen, n) << what;
                    ASSERT_EQ(lead.Rewritten().begin, whole.Rewritten().begin) << what;
                    ASSERT_EQ(lead.Rewritten().end, whole.Rewritten().end) << what;
                    ASSERT_LE(lead.Rewritten().end, listed) << what;
                    // Written over alike, and only there.
                    ASSERT_TRUE(Unchanged(leadLine, wholeLine, {0, 0})) << what;
                    ASSERT_TRUE(Unchanged(leadLine, line, lead.Rewritten())) << what;
                }
            }
        }
    });
}

// A line of distinct columns whose every step lies at or next to a limit of
// the rules (rows 4, 5, 10, 11 apart either way, a lost column), one pair
// at a time at each place of the vector tests' steps, on a line that
// otherwise runs on: each such pair continues the line or breaks it just
// as the plain step says.
TEST(LineChoiceRuns, BreaksAtTheRulesLimitsAsThePlainStep) {
    struct Step {
        std::int32_t columns, rows;
    };
    const Step steps[] = {{1, 4},   {1, -4}, {1, 5},   {1, -5}, {1, 6},   {1, -6}, {1, 10},
                          {1, -10}, {1, 11}, {1, -11}, {1, 12}, {1, -12}, {2, 0},  {3, 1}};
    WithEitherMarks([&](bool portable) {
        DistinctChoices kept;
        for (const Step& step : steps) {
            // Every pair, the first and the last among them.
            for (std::size_t at = 0; at + 1 < 48; ++at) {
                std::vector<LineCandidate> line;
                std::int32_t column = 7, row = 300;
                for (std::size_t k = 0; k < 48; ++k) {
                    const bool odd = k == at + 1;
                    column += odd ? step.columns : 1;
                    row += odd ? step.rows : (k % 3 == 0 ? 1 : 0);
                    line.push_back(
                        {column, row, static_cast<std::int32_t>(100 + k), static_cast<std::uint32_t>(k)});
                }
                ExpectTheStepsChoiceOverDistinctColumns(
                    kept, line,
                    std::string(portable ? "portable " : "") + "step " + std::to_string(step.columns) + "/" +
                        std::to_string(step.rows) + " after " + std::to_string(at));
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    });
}

}  // namespace
