/*
 * Finds raised or sunken stretches by comparing the mean heights of two windows that slide along a
 * line a few cells apart, and copies the cells of those stretches into an otherwise empty cloud.
 * Each line is first bridged or filled in a scratch copy, then searched for starting and ending
 * steps, which are paired into segments. Rows and columns go through the same search, and a cell
 * found by either pass is kept. Both passes read the unchanged input, so neither one's result
 * affects the other.
 */
#include "Quorvane/Tools/surface/SurfaceRaiseFilter.h"

#include "Quorvane/Tools/surface/StreamCloudOffer.h"
#include "Quorvane/core/ParallelBlocks.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {

namespace {

// The height that marks an empty cell. 1e9 is exact in float as well as in double, so cells
// widened from the float grid can be compared with ==.
constexpr double kEmpty = 1e9;

// Changes the line in place. Within the scan, writes go only to cells behind the current position,
// so a bridged cell is never taken for a measured one.
void FillGaps(std::vector<double>& line, const SurfaceRaiseFilter::Settings& s, std::int32_t gapLimit,
              double interpolationLimit) {
    const auto n = static_cast<std::int32_t>(line.size());
    const double fill = s.nullFillValue;
    // Two valid cells around a single hole are 2 apart, so a smaller limit can bridge nothing.
    // Holes are then filled alike, wherever they lie in the line.
    if (gapLimit < 2) {
        if (s.includeNullEdges) {
            std::replace(line.begin(), line.end(), kEmpty, fill);
        }
        return;
    }
    std::int32_t last = -1;  // the last valid cell seen
    for (std::int32_t i = 0; i < n; ++i) {
        if (line[static_cast<std::size_t>(i)] == kEmpty) {
            continue;
        }
        if (last < 0) {
            if (s.includeNullEdges) {
                std::fill(line.begin(), line.begin() + i, fill);
            }
        } else if (i - last > 1) {
            const double a = line[static_cast<std::size_t>(last)];
            const double b = line[static_cast<std::size_t>(i)];
            const auto from = line.begin() + last + 1;
            const auto to = line.begin() + i;
            // The limit is a distance between valid cells, not a count of holes: with a limit of
            // 3, valid cells 28 and 31 bridge cells 29 and 30.
            if (i - last <= gapLimit) {
                // A small difference is treated as a slope: from 1.0 to 1.6 over three cells gives
                // 1.2 and 1.4. A larger one takes the higher side, which keeps the jump sharp
                // instead of spreading it into a ramp.
                if (std::fabs(b - a) < interpolationLimit) {
                    for (std::int32_t k = 1; k < i - last; ++k) {
                        line[static_cast<std::size_t>(last + k)] = a + k * (b - a) / (i - last);
                    }
                } else {
                    std::fill(from, to, std::max(a, b));
                }
            } else if (s.includeNullEdges) {
                std::fill(from, to, fill);
            }
        }
        last = i;
    }
    // Also covers a line without a valid cell: last is still -1, so the fill starts at cell 0.
    if (s.includeNullEdges) {
        std::fill(line.begin() + (last + 1), line.end(), fill);
    }
}

}  // namespace

std::int32_t SurfaceRaiseFilter::GapLimit(double gapLength, double pitch, std::int32_t length) {
    // The negated comparison also refuses a NaN pitch, which pitch <= 0.0 would let through.
    if (!(pitch > 0.0) || !std::isfinite(pitch) || !std::isfinite(gapLength)) {
        return 0;
    }
    // A gap of 1 mm at 0.5 mm gives ceil(2.5) = 3, so two holes can be bridged. The clamp has to
    // come before the cast, because converting a double outside the int range is undefined.
    const double cells = std::ceil(gapLength / pitch + 0.5);
    // No gap is longer than its line.
    return static_cast<std::int32_t>(std::clamp(cells, 0.0, static_cast<double>(std::max(length, 0))));
}

std::vector<SurfaceRaiseFilter::Segment> SurfaceRaiseFilter::LineSegments(std::vector<double> line,
                                                                          const Settings& s,
                                                                          std::int32_t gapLimit,
                                                                          double interpolationLimit) {
    FillGaps(line, s, gapLimit, interpolationLimit);
    const auto n = static_cast<std::int32_t>(line.size());
    const std::int32_t w = std::max(s.spaceWidth, 1);
    std::vector<Segment> segments;
    // A line needs more than three window widths of cells, so at least 16 for a width of 5. The
    // 64-bit product keeps a huge width from overflowing here, and lines that pass have widths
    // small enough for the int arithmetic below.
    if (!(n - 2 * static_cast<std::int64_t>(w) > w)) {
        return segments;
    }
    // Each window's mean over its own valid cells, in their order; the window
    // ending at e is the left window at e and the right one at e - 2w + 1, so
    // each is taken once.
    std::vector<double> means(static_cast<std::size_t>(n), 0.0);
    std::vector<char> counted(static_cast<std::size_t>(n), 0);
    for (std::int32_t e = w; e <= n - 2; ++e) {
        double total = 0.0;
        std::int32_t c = 0;
        // Adding 0 for an empty cell leaves the total as skipping it would.
        for (std::int32_t i = e - w + 1; i <= e; ++i) {
            const double v = line[static_cast<std::size_t>(i)];
            const bool valid = v != kEmpty;
            total += valid ? v : 0.0;
            c += valid ? 1 : 0;
        }
        if (c != 0) {
            means[static_cast<std::size_t>(e)] = total / c;
            counted[static_cast<std::size_t>(e)] = 1;
        }
    }
    // The mean of the window ending at last, when it holds a valid cell.
    const auto mean = [&](std::int32_t last, double& m) {
        const auto e = static_cast<std::size_t>(last);
        m = means[e];
        return counted[e] != 0;
    };
    std::vector<std::int32_t> starts, ends;
    // Without this test any other value would be searched as Down, since the choices below only
    // compare with Up.
    if (s.direction != Up && s.direction != Down) {
        return segments;  // no step is searched for
    }
    const double low = s.heightMin, high = s.heightMax;
    // The left window is p - w + 1 to p and the right one p + w to p + 2w - 1. A start is the
    // first cell after the left window, an end the last cell before the right one.
    for (std::int32_t p = w; p <= n - 2 * w - 1; ++p) {
        double left = 0.0, right = 0.0;
        if (!mean(p, left) || !mean(p + 2 * w - 1, right)) {
            continue;
        }
        const double rise = right - left, fall = left - right;
        const double toStart = s.direction == Up ? rise : fall;
        const double toEnd = s.direction == Up ? fall : rise;
        if (low < toStart && toStart < high) {
            starts.push_back(p + 1);
        }
        if (low < toEnd && toEnd < high) {
            ends.push_back(p + w - 1);
        }
    }
    if (starts.empty() || ends.empty()) {
        return segments;
    }
    // One step is seen from several positions, so its hits form a run; the last start and the
    // first end of a run are used. For a 30 mm plateau on cells 20 to 39, width 5 and range 20 to
    // 40, the starts are 15 to 21 and the ends 38 to 44, which gives 21 to 38.
    std::vector<std::int32_t> tails;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        if (starts[i + 1] - starts[i] > w) {
            tails.push_back(starts[i]);
        }
    }
    tails.push_back(starts.back());
    // Closes the interval after the final start, so that an end behind it can still match.
    tails.push_back(n - 1);
    std::vector<std::int32_t> heads{ends.front()};
    for (std::size_t i = 1; i < ends.size(); ++i) {
        if (ends[i] - ends[i - 1] > w) {
            heads.push_back(ends[i]);
        }
    }
    std::size_t cursor = 0;
    for (const std::int32_t e : heads) {
        // An end pairs with the start directly before it. Moving the cursor on lets a start be
        // used once, so a second end in the same interval is dropped.
        for (std::size_t i = cursor; i + 1 < tails.size(); ++i) {
            if (tails[i] < e && e < tails[i + 1]) {
                segments.emplace_back(tails[i], e);
                cursor = i + 1;
                break;
            }
        }
    }
    return segments;
}

std::shared_ptr<scan::ScanPointCloudMesh> SurfaceRaiseFilter::Filter(const scan::ScanPointCloudMesh& input,
                                                                     const Settings& settings) {
    auto out = StreamCloudOffer::HeaderOf(input);
    const std::size_t cells = input.CellCount();
    out->heights_.assign(cells, static_cast<float>(kEmpty));
    out->intensity_.assign(cells, 0);
    if (cells == 0 || input.heights_.size() != cells) {
        return out;
    }
    const std::int32_t columns = input.width_, rows = input.height_;
    const std::int64_t twice = 2 * static_cast<std::int64_t>(settings.spaceWidth);
    // A width too large for one direction leaves the whole cloud empty, even if the other
    // direction is long enough to search.
    if (twice > columns || twice > rows) {
        return out;
    }
    const bool intensity = input.has_intensity_ && input.intensity_.size() == cells;
    // When both passes keep a cell they write the same input values, so the result is their union.
    // A bridged cell gets its empty input height back, but also its input intensity.
    const auto keep = [&](std::size_t index) {
        out->heights_[index] = input.heights_[index];
        if (intensity) {
            out->intensity_[index] = input.intensity_[index];
        }
    };
    // Bridged steps are told from jumps by three X pitches on both passes.
    const double interpolationLimit = 3.0 * input.x_pitch_;
    // Every line is its own: rows in blocks, then columns in strips read a
    // row of the strip at a time. Each line writes only its own cells.
    constexpr std::int32_t kLinesPerBlock = 16;
    const std::int32_t rowGap = GapLimit(settings.gapLength, input.x_pitch_, columns);
    ForEachBlock(BlockCount(static_cast<std::size_t>(rows), kLinesPerBlock), [&](std::size_t block) {
        std::vector<double> line(static_cast<std::size_t>(columns));
        const auto first = static_cast<std::int32_t>(block) * kLinesPerBlock;
        for (std::int32_t r = first; r < std::min(rows, first + kLinesPerBlock); ++r) {
            const std::size_t base = static_cast<std::size_t>(r) * columns;
            std::copy(input.heights_.begin() + static_cast<std::ptrdiff_t>(base),
                      input.heights_.begin() + static_cast<std::ptrdiff_t>(base + columns), line.begin());
            // The line is copied into the call, so this buffer stays usable for the next row.
            for (const auto& [a, b] : LineSegments(line, settings, rowGap, interpolationLimit)) {
                for (std::int32_t c = a; c <= b; ++c) {
                    keep(base + c);
                }
            }
        }
    });
    const std::int32_t columnGap = GapLimit(settings.gapLength, input.y_pitch_, rows);
    ForEachBlock(BlockCount(static_cast<std::size_t>(columns), kLinesPerBlock), [&](std::size_t strip) {
        const auto first = static_cast<std::int32_t>(strip) * kLinesPerBlock;
        const std::int32_t width = std::min(columns - first, kLinesPerBlock);
        std::vector<std::vector<double>> lines(static_cast<std::size_t>(width),
                                               std::vector<double>(static_cast<std::size_t>(rows)));
        for (std::int32_t r = 0; r < rows; ++r) {
            const float* row = input.heights_.data() + static_cast<std::size_t>(r) * columns + first;
            for (std::int32_t k = 0; k < width; ++k) {
                lines[static_cast<std::size_t>(k)][static_cast<std::size_t>(r)] = row[k];
            }
        }
        for (std::int32_t k = 0; k < width; ++k) {
            const std::int32_t c = first + k;
            // Each column buffer is searched once, so it can be moved instead of copied.
            for (const auto& [a, b] : LineSegments(std::move(lines[static_cast<std::size_t>(k)]), settings,
                                                   columnGap, interpolationLimit)) {
                for (std::int32_t r = a; r <= b; ++r) {
                    keep(static_cast<std::size_t>(r) * columns + c);
                }
            }
        }
    });
    return out;
}

}  // namespace Quorvane::tools
