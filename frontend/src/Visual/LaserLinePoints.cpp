/*
 * Finds the row of a laser line in each column of a camera image, either from the pixels or from
 * points the sensor has already measured. DetectImageSpots takes the pixel way: windowed averages
 * and differences give the spots of each column, and the selection mode picks among them.
 * SelectLinePoints takes the sensor's points, sorts them by column and applies the same mode
 * numbers, with two walks that follow the line's continuity. Both give every column at least one
 * entry for a usable size, with row 0 where nothing was found. Nothing is kept between calls;
 * results go into the caller's vectors, which are cleared or replaced.
 */
#include "Visual/LaserLinePoints.h"

#include "command/ImageBufferObject.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Quorvane::visual {
namespace {

// Mode numbers of the sensor's spot selection.
constexpr int kBest = 0;
constexpr int kBottom = 1;
constexpr int kTop = 2;
constexpr int kContinuity = 3;
constexpr int kNone = 4;
constexpr int kFastTop = 7;
constexpr int kAdvanceContinuity = 8;
constexpr int kFastContinuity = 9;

// Larger than any image side the publications let through.
constexpr float kMaxSide = 65536.0f;
// Where the continuity walks start: far from every real point.
constexpr float kFar = -11.0f;
// Largest jump in rows between neighbouring columns that still counts as the same line: 5 for
// spots found in the image, 10 for the walks over sensor points.
constexpr float kSpotRows = 5.0f;
constexpr float kLineRows = 10.0f;

// Whole columns and rows of the size, or nothing for a size that is none.
std::optional<std::pair<int, int>> WholeSize(ImageSize size) {
    // Written as a negated condition so that NaN is refused as well, since each comparison with it
    // is false. Without this the casts below would be undefined.
    if (!(size.width >= 0 && size.width <= kMaxSide && size.height >= 0 && size.height <= kMaxSide)) {
        return std::nullopt;
    }
    return std::make_pair(static_cast<int>(size.width), static_cast<int>(size.height));
}

// Columns of a table mode: one pair per image column.
std::vector<ColumnPoint> FromTable(const std::vector<std::optional<float>>& table) {
    std::vector<ColumnPoint> result(table.size());
    for (std::size_t c = 0; c < table.size(); ++c) {
        // An empty entry becomes row 0, so a caller cannot tell a missing point from one measured
        // in row 0.
        result[c] = {static_cast<std::int32_t>(c), table[c].value_or(0.0f)};
    }
    return result;
}

void SetEntry(std::vector<std::optional<float>>& table, const LinePoint& point) {
    // The sign is tested before the cast, as a negative column would turn into a huge index. A
    // later point for the same column replaces the earlier one.
    if (point.column >= 0 && static_cast<std::size_t>(point.column) < table.size()) {
        table[static_cast<std::size_t>(point.column)] = point.row;
    }
}

// Every column at least once: its points in order, or (column, 0).
std::vector<ColumnPoint> FillGaps(int width, const std::vector<LinePoint>& sorted) {
    // Needs the points in ascending column order. For width 4 and points in columns 1, 1 and 3 the
    // result has five entries: (0, 0), both points of column 1, (2, 0) and the point of column 3.
    // Points beyond the width are dropped.
    std::vector<ColumnPoint> result;
    result.reserve(std::max<std::size_t>(static_cast<std::size_t>(width), sorted.size()));
    std::size_t p = 0;
    for (int k = 0; k < width; ++k) {
        while (p < sorted.size() && sorted[p].column < k) {
            ++p;
        }
        if (p < sorted.size() && sorted[p].column == k) {
            for (; p < sorted.size() && sorted[p].column == k; ++p) {
                result.push_back({k, sorted[p].row});
            }
        } else {
            result.push_back({k, 0.0f});
        }
    }
    return result;
}

// The limits are included, and two points in the same column can be near each other too.
bool Near(const LinePoint& a, const LinePoint& b, float rows) {
    return std::abs(a.column - b.column) <= 1 && std::fabs(a.row - b.row) <= rows;
}

LinePoint Between(std::int32_t column, const LinePoint& a, const LinePoint& b) {
    return {column, (a.row + b.row) / 2.0f, (a.intensity + b.intensity) / 2};
}

LinePoint Between(std::int32_t column, const LinePoint& a, const LinePoint& b, const LinePoint& c) {
    return {column, (a.row + b.row + c.row) / 3.0f, (a.intensity + b.intensity + c.intensity) / 3};
}

// Within a column the dimmer points come first, so the forward walk meets the brightest last and
// the backward walk meets it first. The list is taken by value, so the caller's order is kept.
std::vector<LinePoint> SortedForWalk(std::vector<LinePoint> points) {
    std::stable_sort(points.begin(), points.end(), [](const LinePoint& a, const LinePoint& b) {
        return a.column != b.column ? a.column < b.column : a.intensity < b.intensity;
    });
    return points;
}

// The continuity walk over sorted points, forwards (step +1) or backwards
// (step -1, columns mirrored). The backward walk consults the forward
// choices at the mirrored places.
std::vector<LinePoint> Walk(const std::vector<LinePoint>& sorted, int step,
                            const std::vector<LinePoint>* forward) {
    // Gives exactly one point for each distinct column of the input, in walking order. That makes
    // the forward and backward results equally long and lets their places be matched by index.
    std::vector<LinePoint> out;
    if (sorted.empty()) {
        return out;
    }
    const auto at = [&](std::size_t n) -> const LinePoint& {
        return step > 0 ? sorted[n] : sorted[sorted.size() - 1 - n];
    };
    // Means two columns further in the walking direction, so exactly one column lies between the
    // two points and its entry can be rewritten.
    const auto twoOn = [step](const LinePoint& later, const LinePoint& earlier) {
        return later.column == earlier.column + 2 * step;
    };
    LinePoint candidate = at(0);
    // Starts 11 columns before column 0, so no first point counts as continuing the line.
    LinePoint last{static_cast<std::int32_t>(kFar), kFar, 0};
    bool lastNear = false;
    for (std::size_t n = 1; n < sorted.size(); ++n) {
        const LinePoint& r = at(n);
        const std::size_t i = out.size();
        if (r.column == candidate.column) {
            // The previous column was a jump, and this spot fits the line from before it better
            // than the candidate does. With row 100, then a jump to 160, then spots at 150 and
            // 104, the last one becomes the candidate and the jump is rewritten to 102.
            if (!lastNear && i > 1 && twoOn(r, out[i - 2]) &&
                std::fabs(r.row - out[i - 2].row) < std::fabs(candidate.row - out[i - 2].row)) {
                out[i - 1] = Between(r.column - step, out[i - 2], r);
                candidate = r;
                last = out[i - 1];
            } else if (Near(candidate, last, kLineRows)) {
                // While the candidate continues the line, distance alone decides; for equal
                // distances the later spot wins.
                if (std::fabs(r.row - last.row) <= std::fabs(candidate.row - last.row)) {
                    candidate = r;
                }
            } else if (Near(r, last, kLineRows) || r.intensity > candidate.intensity) {
                candidate = r;
            }
            continue;
        }
        // The candidate's column is closed.
        const LinePoint* mirrored =
            forward != nullptr && forward->size() > i ? &(*forward)[forward->size() - i - 1] : nullptr;
        const auto bridges = [&] {
            return i >= 2 && twoOn(candidate, out[i - 2]) &&
                   std::fabs(candidate.row - out[i - 2].row) <= kLineRows;
        };
        // The column before was off the line, but this one returns to within 10 rows of the one
        // before that. The stray entry is replaced by the mean of its neighbours.
        if (!lastNear && bridges()) {
            out[i - 1] = Between(candidate.column - step, candidate, out[i - 2]);
        }
        // The forward walk's choice is taken over where it also continues the backward line. This
        // must precede the smoothing below, which uses the final candidate.
        if (mirrored != nullptr && i >= 1 && mirrored->column == candidate.column &&
            std::fabs(mirrored->row - out[i - 1].row) < kLineRows) {
            candidate = *mirrored;
        }
        // On an unbroken line the middle point is smoothed over three columns: rows 100, 106 and
        // 103 turn the 106 into 103.
        if (lastNear && bridges()) {
            out[i - 1] = Between(candidate.column - step, candidate, out[i - 1], out[i - 2]);
        }
        // A jump is stored all the same, but marked, so that the following columns can repair it.
        // The first column has nothing to compare with and counts as continuing.
        if (i > 0 && !Near(candidate, out[i - 1], kLineRows)) {
            if (mirrored != nullptr && mirrored->column == candidate.column) {
                candidate = *mirrored;
            }
            out.push_back(candidate);
            lastNear = false;
            // Looks one column ahead: if its first spot fits the line before the jump, the point
            // just stored is replaced at once by the mean of the two.
            if (twoOn(r, out[i - 1]) && std::fabs(r.row - out[i - 1].row) <= kLineRows) {
                out[i] = Between(r.column - step, out[i - 1], r);
            }
        } else {
            out.push_back(candidate);
            lastNear = true;
        }
        // Read back from the list because the stored point may have been rewritten just above.
        last = out.back();
        candidate = r;
    }
    // The last column has no successor to close it, so its candidate is added here, without
    // smoothing.
    out.push_back(candidate);
    return out;
}

int Sign(float forward, float backward) {
    // Differences of up to two rows count as agreement: 12 against 10 gives 0, 12.5 against 10
    // gives 1.
    const float d = forward - backward;
    return d > 2.0f ? 1 : (d < -2.0f ? -1 : 0);
}

struct Run {
    std::size_t start = 0;
    std::size_t end = 0;  // one past the last index
    int sign = 0;
};

// Mode 3 of the image path: per column the spot that continues the line.
void ContinuityOverSpots(const std::vector<ColumnSpot>& spots, std::vector<std::optional<float>>& table) {
    // Relies on the spots arriving column by column, as DetectColumnSpots delivers them, since a
    // column is closed by the first spot of another one.
    if (spots.empty()) {
        return;
    }
    const auto near = [](const ColumnSpot& a, const ColumnSpot& b) {
        return std::fabs(a.column - b.column) <= 1.0f && std::fabs(a.row - b.row) <= kSpotRows;
    };
    const auto choose = [&](const ColumnSpot& s) {
        SetEntry(table, {static_cast<std::int32_t>(s.column), s.row, s.intensity});
    };
    ColumnSpot candidate = spots.front();
    // Row and column both start at -11, so no first spot counts as near.
    ColumnSpot last{0, 0, kFar, kFar};
    for (std::size_t n = 1; n < spots.size(); ++n) {
        const ColumnSpot& s = spots[n];
        if (s.column == candidate.column) {
            // The first spot that continues the line is kept, even if a later one in the column
            // lies closer. Brightness counts as long as none continues it.
            if (!near(candidate, last) && (near(s, last) || s.intensity > candidate.intensity)) {
                candidate = s;
            }
            continue;
        }
        choose(candidate);
        last = candidate;
        candidate = s;
    }
    // No further spot follows to close the last column.
    choose(candidate);
}

}  // namespace

void ColumnWindows(const std::uint8_t* pixels, int width, int height, int column, std::vector<int>& averages,
                   std::vector<int>& differences) {
    // Entry k of both lists belongs to row k + 3, the middle of seven rows. A height of 10 gives
    // four entries, for rows 3 to 6; a height below 7 gives none.
    averages.clear();
    differences.clear();
    if (height < 7) {
        return;
    }
    const std::size_t w = static_cast<std::size_t>(width);
    const std::uint8_t* first = pixels + column;
    const auto byte = [&](int r) { return static_cast<int>(first[static_cast<std::size_t>(r) * w]); };
    int window = 0;
    for (int r = 0; r < 7; ++r) {
        window += byte(r);
    }
    for (int j = 3; j <= height - 4; ++j) {
        if (j > 3) {
            // The sum slides down by one row, adding the new bottom byte and dropping the top one,
            // so each column costs one pass.
            window += byte(j + 3) - byte(j - 4);
        }
        averages.push_back(window / 7);
        // Positive where the image gets brighter towards higher rows, which is how the caller
        // recognises the start of a spot.
        differences.push_back(byte(j + 3) - byte(j - 3));
    }
}

void DetectColumnSpots(ImageSize size, const std::uint8_t* pixels, std::size_t count,
                       std::vector<ColumnSpot>& spots, const LaserSpotSettings& settings) {
    spots.clear();
    const auto whole = WholeSize(size);
    if (!whole || pixels == nullptr) {
        return;
    }
    const auto [width, height] = *whole;
    const std::size_t w = static_cast<std::size_t>(width);
    // The buffer may be larger than the image but not smaller. Below seven rows there would be no
    // window to read.
    if (count < w * static_cast<std::size_t>(height) || height < 7) {
        return;
    }
    const int threshold = settings.threshold;
    std::vector<int> averages, differences;
    for (int c = 0; c < width; ++c) {
        ColumnWindows(pixels, width, height, c, averages, differences);
        // State of the spot being followed: f is the steepest difference so far, h the level it
        // must stay above, g its starting row and n its number of rows. While f equals the
        // threshold, no spot is open.
        int f = threshold, h = 10, g = 0, n = 0;
        std::int64_t weighted = 0, sum = 0;
        for (int j = 3; j <= height - 4; ++j) {
            const int a = averages[static_cast<std::size_t>(j - 3)];
            const int d = differences[static_cast<std::size_t>(j - 3)];
            // A still steeper rise starts the spot again at this row, with the level just below
            // its average. Once the level has reached 180, the row is added to the spot instead.
            if (d > f && a > h) {
                if (h < 180) {
                    f = d;
                    g = j;
                    weighted = 0;
                    n = 1;
                    sum = a;
                    h = a - 1;
                    continue;
                }
            } else if (f <= threshold) {
                // No spot is open, so the row belongs to the background.
                continue;
            } else if (a <= h) {
                if (n < settings.width_max) {
                    // Every summed average lies above h, so the divisor is at least n.
                    const float row =
                        static_cast<float>(g) +
                        static_cast<float>(weighted) / static_cast<float>(sum - std::int64_t{n} * h);
                    spots.push_back({static_cast<std::int32_t>(sum / n), n, row, static_cast<float>(c)});
                }
                // Everything returns to its starting value, so the same column can yield further
                // spots. One still open at the last window is not reported.
                f = threshold;
                g = 0;
                weighted = 0;
                sum = 0;
                n = 0;
                h = 10;
                continue;
            }
            weighted += std::int64_t{j - g} * (a - h);
            n += 1;
            sum += a;
        }
    }
}

bool DetectImageSpots(ImageSize size, const std::uint8_t* pixels, std::size_t count,
                      std::vector<ColumnPoint>& result, const LaserSpotSettings& settings) {
    result.clear();
    const auto whole = WholeSize(size);
    // An empty image is reported as a failure here, whereas DetectColumnSpots just returns no
    // spots for it.
    if (!whole || whole->first == 0 || whole->second == 0 || pixels == nullptr ||
        count < static_cast<std::size_t>(whole->first) * static_cast<std::size_t>(whole->second)) {
        return false;
    }
    const int width = whole->first;
    std::vector<ColumnSpot> spots;
    DetectColumnSpots(size, pixels, count, spots, settings);
    const int mode = settings.selection;
    // These modes keep every spot, so a column may appear more than once. FillGaps can be used
    // without sorting because the spots already come in column order.
    if (mode >= kNone) {
        std::vector<LinePoint> points;
        points.reserve(spots.size());
        for (const ColumnSpot& s : spots) {
            points.push_back({static_cast<std::int32_t>(s.column), s.row, s.intensity});
        }
        result = FillGaps(width, points);
        return true;
    }
    std::vector<std::optional<float>> table(static_cast<std::size_t>(width));
    if (mode == kContinuity) {
        ContinuityOverSpots(spots, table);
    } else if (mode >= kBest) {
        std::vector<std::optional<ColumnSpot>> best(table.size());
        for (const ColumnSpot& s : spots) {
            // The column comes from the loop over the image's width, so it always fits the table.
            auto& entry = best[static_cast<std::size_t>(s.column)];
            // For equal values the strict comparisons keep the first spot, the one with the lower
            // row. Bottom means the smallest row number and top the largest.
            if (!entry || (mode == kBest && s.intensity > entry->intensity) ||
                (mode == kBottom && s.row < entry->row) || (mode == kTop && s.row > entry->row)) {
                entry = s;
            }
        }
        for (std::size_t c = 0; c < best.size(); ++c) {
            if (best[c]) {
                table[c] = best[c]->row;
            }
        }
    }
    result = FromTable(table);
    return true;
}

bool SelectLinePoints(ImageSize size, const std::vector<command::LightPoint>& points,
                      std::vector<ColumnPoint>& result, const LaserSpotSettings& settings) {
    result.clear();
    const auto whole = WholeSize(size);
    if (!whole) {
        // Unlike DetectImageSpots, an unusable size is no failure here: the caller gets true and
        // an empty result.
        return true;
    }
    const int width = whole->first;
    std::vector<LinePoint> usable;
    usable.reserve(points.size());
    for (const command::LightPoint& p : points) {
        // As the sensor sent them they would index the column table.
        if (std::isfinite(p.x) && p.x >= 0.0f && p.x < static_cast<float>(width)) {
            usable.push_back({static_cast<std::int32_t>(p.x), p.y, p.value_b});
        }
    }
    // The stable sort keeps the sensor's order within a column, which decides the choice in the
    // simple modes below.
    std::stable_sort(usable.begin(), usable.end(),
                     [](const LinePoint& a, const LinePoint& b) { return a.column < b.column; });
    const int mode = settings.selection;
    if (mode >= kNone && mode <= kFastTop) {
        result = FillGaps(width, usable);
        return true;
    }
    std::vector<std::optional<float>> table(static_cast<std::size_t>(width));
    if (mode == kContinuity || mode == kFastContinuity || mode == kAdvanceContinuity) {
        std::vector<LinePoint> chosen;
        if (mode == kAdvanceContinuity) {
            SelectSpotsByContinuityWithRepair(usable, chosen);
        } else {
            SelectSpotsByContinuity(usable, chosen);
        }
        for (const LinePoint& p : chosen) {
            SetEntry(table, p);
        }
    } else if (mode <= kTop) {
        for (const LinePoint& p : usable) {
            SetEntry(table, p);
        }
    }
    result = FromTable(table);
    return true;
}

void SelectSpotsByContinuity(const std::vector<LinePoint>& points, std::vector<LinePoint>& chosen) {
    chosen = Walk(SortedForWalk(points), 1, nullptr);
}

void SelectSpotsByContinuityWithRepair(const std::vector<LinePoint>& points, std::vector<LinePoint>& chosen) {
    const std::vector<LinePoint> sorted = SortedForWalk(points);
    // The backward walk reads the forward result, so the order of these two lines is fixed.
    std::vector<LinePoint> forward = Walk(sorted, 1, nullptr);
    std::vector<LinePoint> backward = Walk(sorted, -1, &forward);
    // After turning it round, index k means the same column in both lists, which the comparison
    // below needs.
    std::reverse(backward.begin(), backward.end());
    const std::size_t n = std::min(forward.size(), backward.size());
    std::vector<Run> runs;
    for (std::size_t k = 0; k < n; ++k) {
        // Cuts the columns into runs where the forward walk lies above, below or level with the
        // backward one.
        const int s = Sign(forward[k].row, backward[k].row);
        if (runs.empty() || runs.back().sign != s) {
            runs.push_back({k, k + 1, s});
        } else {
            runs.back().end = k + 1;
        }
    }
    std::vector<Run> kept;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        // Runs of up to three columns are ignored, except the last. Equal neighbours then grow
        // together across the gap: level for 0 to 9, one side for 10 and 11, level again for 12 to
        // 30 becomes a single run from 0 to 30.
        if (runs[r].end - runs[r].start <= 3 && r + 1 != runs.size()) {
            continue;
        }
        if (!kept.empty() && kept.back().sign == runs[r].sign) {
            kept.back().end = runs[r].end;
        } else {
            kept.push_back(runs[r]);
        }
    }
    const auto agreed = [&](std::size_t k) { return (forward[k].row + backward[k].row) / 2.0f; };
    // The first and last runs are left as the forward walk had them, because they lack a neighbour
    // on one side.
    for (std::size_t r = 1; r + 1 < kept.size(); ++r) {
        const Run& run = kept[r];
        float forwardOff = 0, backwardOff = 0;
        int comparisons = 0;
        // Where the walks agree next to the run, their mean row is the reference. Each walk is
        // measured by how far it jumps from there at the run's edge.
        if (kept[r - 1].sign == 0) {
            const float h1 = agreed(kept[r - 1].end - 1);
            forwardOff += std::fabs(forward[run.start].row - h1);
            backwardOff += std::fabs(backward[run.start].row - h1);
            ++comparisons;
        }
        if (kept[r + 1].sign == 0) {
            const float h2 = agreed(kept[r + 1].start);
            forwardOff += std::fabs(forward[run.end - 1].row - h2);
            backwardOff += std::fabs(backward[run.end - 1].row - h2);
            ++comparisons;
        }
        // The backward rows replace the forward ones when they join on better. With an agreed row
        // of 100, a forward start at 160 and a backward one at 103, 60 against 3 decides for
        // backward; a tie keeps forward.
        if (comparisons > 0 && forwardOff > backwardOff) {
            std::copy(backward.begin() + static_cast<std::ptrdiff_t>(run.start),
                      backward.begin() + static_cast<std::ptrdiff_t>(run.end),
                      forward.begin() + static_cast<std::ptrdiff_t>(run.start));
        }
    }
    chosen = std::move(forward);
}

}  // namespace Quorvane::visual
