/*
 * Checks each step of the mesh filter against results worked out by hand on tiny grids, and the
 * medians and means also against a slow window that is gathered and sorted afresh for every cell.
 * Grids are built from 16-bit codes, which also yields their float heights; a step then runs
 * either directly through its static form or through Filter after SetFilterMethod, and the codes
 * are read back by row or column. The random comparisons go cell by cell and cover holes, grid
 * edges, capped windows and repeated values. Two of them run between TaskFlowManager's StartUp and
 * ShutDown, on clouds tall enough to be split into blocks of rows. The last test covers the
 * helpers that work on float heights or plain float vectors.
 */
#include "Quorvane/scan/CloudFilter.h"

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace Quorvane::scan {
namespace {

// Empty cells are recognised by `>= E`, not by equality, so every code above the marker counts as
// empty too.
constexpr std::int16_t E = SInvalidValue16;

// A grid of 16-bit codes (rows of equal length) with its float heights.
ScanPointCloudMesh CodeGrid(const std::vector<std::vector<std::int16_t>>& rows, double xPitch = 1.0,
                            double yPitch = 1.0, double zUnit = 0.01) {
    ScanPointCloudMesh mesh;
    // The width comes from the first row alone while all rows are appended end to end, so a row of
    // another length would shift every cell after it. The check for no rows keeps front() off an
    // empty vector.
    mesh.height_ = static_cast<std::int32_t>(rows.size());
    mesh.width_ = rows.empty() ? 0 : static_cast<std::int32_t>(rows.front().size());
    mesh.x_pitch_ = xPitch;
    mesh.y_pitch_ = yPitch;
    mesh.z_pitch_ = zUnit;
    mesh.x_end_ = mesh.width_ * xPitch;
    mesh.y_end_ = mesh.height_ * yPitch;
    for (const auto& row : rows) {
        mesh.heights16_.insert(mesh.heights16_.end(), row.begin(), row.end());
    }
    // Builds the float heights from the codes and the z unit, so it has to come after both are
    // set. Filter applies no step to a grid without float heights.
    mesh.TransToPoints32();
    return mesh;
}

// Widening r before the multiplication keeps the offset from being computed in 32 bits. The braces
// build the vector from an iterator pair, that is, a copy of the row.
std::vector<std::int16_t> Row(const ScanPointCloudMesh& mesh, std::int32_t r) {
    const auto first = mesh.heights16_.begin() + static_cast<std::ptrdiff_t>(r) * mesh.width_;
    return {first, first + mesh.width_};
}

std::vector<std::int16_t> Column(const ScanPointCloudMesh& mesh, std::int32_t c) {
    std::vector<std::int16_t> column;
    for (std::int32_t r = 0; r < mesh.height_; ++r) {
        column.push_back(mesh.heights16_[static_cast<std::size_t>(r) * mesh.width_ + c]);
    }
    return column;
}

// One line of codes that is run twice, once as a single row and once as a single column, so one
// expectation holds for both directions.
struct GapCase {
    const char* name;
    std::vector<std::int16_t> line;
    std::int32_t window;
    std::vector<std::int16_t> expected;
};

// The window is compared with the distance between the two valid cells, not with the number of
// holes: {100, E, E, 130} spans 3. The slope is cut to whole counts before it is applied: (90 -
// 100) / 3 gives -3, hence 97 and 94, where cutting each interpolated height would give 96 and 93.
// From 300 counts on, which is 3 mm or three pitches, the gap is filled flat with the lower end
// instead.
TEST(CloudFilterGap, AlongOneLineFillsShortGapsBetweenValidCells) {
    // z unit 0.01 mm, pitch 1 mm: a step is 300 counts or more.
    const GapCase cases[] = {
        {"span equal to the window", {100, E, E, 130}, 3, {100, 110, 120, 130}},
        {"span one over the window", {100, E, E, E, 140}, 3, {100, E, E, E, 140}},
        {"slope truncated toward zero", {100, E, E, 90}, 3, {100, 97, 94, 90}},
        {"step of exactly three pitches", {100, E, 400}, 2, {100, 100, 400}},
        {"step takes the lower end", {500, E, E, 100}, 3, {500, 100, 100, 100}},
        {"ends stay empty", {E, 100, E, 102, E}, 5, {E, 100, 101, 102, E}},
        {"a closed gap's end opens the next", {10, E, 20, E, 40}, 2, {10, 15, 20, 30, 40}},
        {"codes above the marker are empty", {100, 32001, 104}, 2, {100, 102, 104}},
        {"window below 2 fills nothing", {100, E, 104}, 1, {100, E, 104}},
    };
    for (const auto& c : cases) {
        const ScanPointCloudMesh in = CodeGrid({c.line});
        ScanPointCloudMesh out = in;
        // A window of 0 switches the Y pass off, so a filled cell can only come from the X pass.
        CloudFilter::GapFull(in, out, c.window, 0);
        EXPECT_EQ(Row(out, 0), c.expected) << c.name << " (X)";
        // The same line as a column.
        std::vector<std::vector<std::int16_t>> column;
        for (const auto v : c.line) {
            column.push_back({v});
        }
        // Each code became a row of its own, which gives a grid one cell wide. The X window is 0
        // here, so the Y pass works alone.
        const ScanPointCloudMesh inY = CodeGrid(column);
        ScanPointCloudMesh outY = inY;
        CloudFilter::GapFull(inY, outY, 0, c.window);
        EXPECT_EQ(Column(outY, 0), c.expected) << c.name << " (Y)";
    }
}

TEST(CloudFilterGap, BothDirectionsNeedWindowsOfThreeAndAverageTheOverlap) {
    const std::vector<std::vector<std::int16_t>> grid{
        {E, 100, E},
        {100, E, 200},
        {E, 301, E},
    };
    const ScanPointCloudMesh in = CodeGrid(grid, 1.0, 1.0, 0.001);
    ScanPointCloudMesh out = in;
    // A window of 2 does fill a single hole when it is the only direction on, as the three-pitch
    // case above shows. The unchanged grid therefore comes from the rule for both directions, not
    // from the span.
    CloudFilter::GapFull(in, out, 2, 5);
    EXPECT_EQ(out.heights16_, in.heights16_) << "a window of 2 with the other on fills nothing";
    CloudFilter::GapFull(in, out, 3, 5);
    // X fills 150, Y fills 200.5: the centre takes trunc(350.5 / 2).
    EXPECT_EQ(Row(out, 1), (std::vector<std::int16_t>{100, 175, 200}));
    // The top row holds a single valid cell, and so do the two outer columns, so no corner lies
    // between two valid cells in either direction.
    EXPECT_EQ(Row(out, 0), Row(in, 0));

    // A cell only the Y pass reaches takes the Y value.
    const ScanPointCloudMesh column = CodeGrid({{E, 10, E}, {E, E, E}, {E, 21, E}}, 1.0, 1.0, 0.001);
    ScanPointCloudMesh filled = column;
    CloudFilter::GapFull(column, filled, 3, 3);
    // Row 1 has no valid cell, so X offers nothing. Y gives 10 + 11 / 2 = 15.5, cut to 15, and the
    // value is not halved as it would be in an average of two passes.
    EXPECT_EQ(Column(filled, 1), (std::vector<std::int16_t>{10, 15, 21}));
}

TEST(CloudFilterMedian, WindowsAndEvenCounts) {
    ScanPointCloudMesh in = CodeGrid({{10, 13, E}});
    ScanPointCloudMesh out = in;
    CloudFilter::MedianFiler(in, out, 2, 0);
    // Cell 0 sees 10 and 13: trunc(23 / 2); cell 2 stays empty.
    EXPECT_EQ(Row(out, 0), (std::vector<std::int16_t>{11, 11, E}));

    // A window of 4 spans five cells like 5.
    const ScanPointCloudMesh line = CodeGrid({{1, 9, 2, 8, 3, 7, 4}});
    // The half-window is the size shifted right by one, so 4 and 5 both reach two cells to each
    // side.
    ScanPointCloudMesh four = line;
    ScanPointCloudMesh five = line;
    CloudFilter::MedianFiler(line, four, 4, 0);
    CloudFilter::MedianFiler(line, five, 5, 0);
    EXPECT_EQ(four.heights16_, five.heights16_);
    EXPECT_EQ(Row(four, 0)[3], 7) << "median of 9, 2, 8, 3, 7";

    // One column: the half-window is 0.
    ScanPointCloudMesh narrow = CodeGrid({{5}, {50}, {7}});
    // The half-window is capped at half the width, and 1 / 2 is 0. Each cell then sees only
    // itself, although a window of 9 would otherwise reach four cells out.
    ScanPointCloudMesh narrowOut = narrow;
    CloudFilter::MedianFiler(narrow, narrowOut, 9, 0);
    EXPECT_EQ(narrowOut.heights16_, narrow.heights16_);

    // The in-place form gives the copy form's result.
    ScanPointCloudMesh inPlace = line;
    // Filtering in place must still read the unfiltered neighbours; if results already written
    // entered later windows, the two forms would differ. With one row the Y arm is capped to 0 and
    // adds nothing.
    CloudFilter::MedianFiler(inPlace, 3, 3);
    ScanPointCloudMesh copied = line;
    CloudFilter::MedianFiler(line, copied, 3, 3);
    EXPECT_EQ(inPlace.heights16_, copied.heights16_);
}

// Naive windows for the comparison with the incremental filters.
std::vector<std::int16_t> WindowValues(const ScanPointCloudMesh& m, std::int32_t c, std::int32_t r,
                                       std::int32_t nx, std::int32_t ny) {
    // Repeats the filter's cap of half the grid size. On the 37 x 29 grid it takes effect from nx
    // = 38 (19 cut to 18) and ny = 30 (15 cut to 14), so the larger windows of the sweep exercise
    // it.
    const std::int32_t hx = std::min(nx >> 1, m.width_ / 2);
    const std::int32_t hy = std::min(ny >> 1, m.height_ / 2);
    const auto at = [&](std::int32_t cc, std::int32_t rr) {
        return m.heights16_[static_cast<std::size_t>(rr) * m.width_ + cc];
    };
    std::vector<std::int16_t> values;
    if (nx >= 2) {
        for (std::int32_t cc = std::max(0, c - hx); cc <= std::min(m.width_ - 1, c + hx); ++cc) {
            values.push_back(at(cc, r));
        }
    }
    if (ny >= 2) {
        for (std::int32_t rr = std::max(0, r - hy); rr <= std::min(m.height_ - 1, r + hy); ++rr) {
            // The centre belongs to both arms of the cross but may count only once. The Y arm
            // skips it when the X arm has already supplied it, and includes it when X is off.
            if (rr != r || nx < 2) {
                values.push_back(at(c, rr));
            }
        }
    }
    // Holes are dropped rather than counted as a height, so the number of values varies from cell
    // to cell and may be even despite an odd window.
    values.erase(std::remove_if(values.begin(), values.end(), [](std::int16_t v) { return v >= E; }),
                 values.end());
    return values;
}

// Values in -spread .. spread; a small spread gives many equal values.
ScanPointCloudMesh RandomHoledGrid(std::mt19937& random, std::int32_t columns, std::int32_t rows,
                                   int spread) {
    // A spread of 3 leaves only seven different heights, so windows are full of ties. The
    // generators are seeded with constants, which makes a failure repeatable with the same
    // standard library.
    std::uniform_int_distribution<int> value(-spread, spread);
    std::bernoulli_distribution hole(0.15);
    std::vector<std::vector<std::int16_t>> grid(static_cast<std::size_t>(rows));
    for (auto& row : grid) {
        for (std::int32_t c = 0; c < columns; ++c) {
            row.push_back(hole(random) ? E : static_cast<std::int16_t>(value(random)));
        }
    }
    return CodeGrid(grid);
}

// Window sizes 2 to 63 are tried along X, along Y, as an even cross and as a cross whose Y window
// stays between 2 and 6, so arms of very different length meet in one window.
TEST(CloudFilterWindows, IncrementalMedianAndMeanMatchANaiveWindow) {
    std::mt19937 random(61);
    for (const int spread : {3000, 3}) {
        SCOPED_TRACE(spread);
        const ScanPointCloudMesh grid = RandomHoledGrid(random, 37, 29, spread);
        for (std::int32_t n = 2; n <= 63; ++n) {
            const std::pair<std::int32_t, std::int32_t> shapes[] = {{n, 0}, {0, n}, {n, n}, {n, 2 + n % 5}};
            for (const auto& [nx, ny] : shapes) {
                ScanPointCloudMesh median = grid;
                CloudFilter::MedianFiler(median, nx, ny);
                ScanPointCloudMesh mean = grid;
                // With Y alone this in-place form smooths the columns. The copy form would empty
                // outliers instead, and the naive mean below would not describe that.
                CloudFilter::MeanFilter(mean, nx, ny);
                for (std::int32_t r = 0; r < grid.height_; ++r) {
                    for (std::int32_t c = 0; c < grid.width_; ++c) {
                        const std::size_t k = static_cast<std::size_t>(r) * grid.width_ + c;
                        const std::int16_t centre = grid.heights16_[k];
                        // A hole is never filled by these two filters and keeps its exact code,
                        // whatever its neighbours hold.
                        if (centre >= E) {
                            ASSERT_EQ(median.heights16_[k], centre);
                            ASSERT_EQ(mean.heights16_[k], centre);
                            continue;
                        }
                        std::vector<std::int16_t> values = WindowValues(grid, c, r, nx, ny);
                        std::sort(values.begin(), values.end());
                        // The centre is valid at this point and always part of its own window, so
                        // count is at least 1. An even count is then at least 2, and neither the
                        // index count / 2 - 1 nor the division below can go wrong.
                        const std::size_t count = values.size();
                        const std::int16_t expectedMedian =
                            count % 2 == 1
                                ? values[count / 2]
                                : static_cast<std::int16_t>((values[count / 2 - 1] + values[count / 2]) / 2);
                        ASSERT_EQ(median.heights16_[k], expectedMedian)
                            << nx << " x " << ny << " at " << c << ", " << r;
                        // The count is cast to a signed type before dividing. Divided by a
                        // std::size_t, a negative sum would first turn into a huge unsigned
                        // number. Signed division cuts toward zero, as the filter does.
                        long long sum = 0;
                        for (const auto v : values) {
                            sum += v;
                        }
                        const std::int16_t expectedMean =
                            nx >= 2 && ny >= 2 && count <= 1
                                ? centre
                                : static_cast<std::int16_t>(sum / static_cast<long long>(count));
                        ASSERT_EQ(mean.heights16_[k], expectedMean)
                            << nx << " x " << ny << " at " << c << ", " << r;
                    }
                }
            }
        }
    }
}

// The median filter from one copy to another against a naive window.
void ExpectNaiveMedians(const ScanPointCloudMesh& grid, std::int32_t nx, std::int32_t ny) {
    // ASSERT macros leave only the function they stand in and need it to return void. Callers
    // therefore wrap this helper in ASSERT_NO_FATAL_FAILURE, so that they stop as well and name
    // the failing call.
    ScanPointCloudMesh median = grid;
    CloudFilter::MedianFiler(grid, median, nx, ny);
    for (std::int32_t r = 0; r < grid.height_; ++r) {
        for (std::int32_t c = 0; c < grid.width_; ++c) {
            const std::size_t k = static_cast<std::size_t>(r) * grid.width_ + c;
            // Holes are compared with their original code, so one marked by a code above the
            // marker must come through with that same code.
            if (grid.heights16_[k] >= E) {
                ASSERT_EQ(median.heights16_[k], grid.heights16_[k]);
                continue;
            }
            std::vector<std::int16_t> values = WindowValues(grid, c, r, nx, ny);
            std::sort(values.begin(), values.end());
            const std::size_t count = values.size();
            const auto expected =
                count % 2 == 1 ? values[count / 2]
                               : static_cast<std::int16_t>((values[count / 2 - 1] + values[count / 2]) / 2);
            ASSERT_EQ(median.heights16_[k], expected) << nx << " x " << ny << " at " << c << ", " << r;
        }
    }
}

TEST(CloudFilterWindows, BlocksOfRowsOnEveryCoreMatchANaiveWindow) {
    // Taller than a block of rows, so the arms of each block start mid-grid.
    TaskFlowManager::StartUp();
    std::mt19937 random(126);
    const ScanPointCloudMesh grid = RandomHoledGrid(random, 23, 203, 40);
    // On 23 columns a window of 63 is capped to 11 cells each side, while on 203 rows it keeps its
    // full 31, so vertical arms reach far across neighbouring rows. {9, 0} has no vertical arm at
    // all.
    for (const auto& shape : {std::pair{3, 3}, {9, 0}, {5, 63}, {63, 7}}) {
        const auto [nx, ny] = shape;
        ASSERT_NO_FATAL_FAILURE(ExpectNaiveMedians(grid, nx, ny));
    }
    TaskFlowManager::ShutDown();
}

TEST(CloudFilterWindows, CrossMedianKeepsExtremeCodesAndMatchesANaiveWindow) {
    // Codes at both ends of the valid range sit beside the runs' bounds; the
    // cloud is taller than a block of rows and wider than the widest arm.
    TaskFlowManager::StartUp();
    std::mt19937 random(2048);
    // The lowest 16-bit value and 31999 are both valid heights, so a median that used either one
    // as an out-of-band bound would lose real cells. -1, 0 and 1 cover the change of sign.
    const std::int16_t pool[] = {std::numeric_limits<std::int16_t>::min(), -32767, -1, 0, 1, 31998, 31999};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
    std::uniform_int_distribution<int> any(-32768, 31999);
    std::bernoulli_distribution hole(0.1);
    std::bernoulli_distribution extreme(0.3);
    std::vector<std::vector<std::int16_t>> rows(140);
    for (auto& row : rows) {
        for (std::int32_t c = 0; c < 150; ++c) {
            // One cell in ten is a hole, and about a third of the holes carry the largest 16-bit
            // value instead of the marker. Of the valid cells about three in ten come from the
            // pool, which makes ties at the extremes common.
            row.push_back(hole(random)      ? (extreme(random) ? std::numeric_limits<std::int16_t>::max() : E)
                          : extreme(random) ? pool[pick(random)]
                                            : static_cast<std::int16_t>(any(random)));
        }
    }
    const ScanPointCloudMesh grid = CodeGrid(rows);
    // The last two shapes go past the caps: on 150 columns and 140 rows, half-windows of 200 and
    // 150 shrink to 75 along X, and 150 shrinks to 70 along Y.
    const std::pair<std::int32_t, std::int32_t> shapes[] = {
        {3, 3}, {15, 15}, {63, 63}, {4, 4}, {63, 3}, {3, 63}, {2, 2}, {16, 62}, {400, 2}, {300, 300}};
    for (const auto& [nx, ny] : shapes) {
        ASSERT_NO_FATAL_FAILURE(ExpectNaiveMedians(grid, nx, ny));
    }
    TaskFlowManager::ShutDown();
}

TEST(CloudFilterMean, YAloneFirstRemovesOutliersElseSmoothsTheColumns) {
    // z unit 0.01 mm: 0.5 mm is 50 counts.
    const std::vector<std::vector<std::int16_t>> grid{
        {100, 100, 100},
        {100, 160, 100},
        {100, 100, 100},
        {100, 130, E},
    };
    const ScanPointCloudMesh in = CodeGrid(grid);
    CloudFilter filter;
    CloudFilter::FilterMethod method;
    method.mean_y_on = true;
    method.mean_y_size = 3.0;
    filter.SetFilterMethod(method, 1.0, 1.0);
    ScanPointCloudMesh out = in;
    filter.Filter(in, out);
    ScanPointCloudMesh expected = in;
    expected.heights16_[4] = E;  // 160 against a window mean of 106.7
    EXPECT_EQ(out.heights16_, expected.heights16_);

    // After a median the same setting smooths the columns.
    method.median_x_on = true;
    method.median_x_size = 1.0;  // a window of 1: the median changes nothing
    // The filter works from the method and windows stored by this call, so editing the local
    // struct has no effect until it is handed over again.
    filter.SetFilterMethod(method, 1.0, 1.0);
    ScanPointCloudMesh smoothed = in;
    filter.Filter(in, smoothed);
    // Each cell averages the valid cells of its column within one row: (100 + 160) / 2 = 130, 360
    // / 3 = 120, 390 / 3 = 130 and 230 / 2 = 115. Here 160 is smoothed rather than removed.
    EXPECT_EQ(Column(smoothed, 1), (std::vector<std::int16_t>{130, 120, 130, 115}));
}

TEST(CloudFilterMean, AFlatSurfaceKeepsItsCountsWhateverTheZUnit) {
    // {7, 7, 7} at z unit 0.1: the mean is 7. Summed in millimetres and
    // divided by 3 x 0.1 it would come to 6.999999999999999, cut to 6.
    for (const double zUnit : {0.1, 0.001, 0.01}) {
        SCOPED_TRACE(zUnit);
        const ScanPointCloudMesh in = CodeGrid({{7, 7, 7}}, 1.0, 1.0, zUnit);
        ScanPointCloudMesh along = in;
        CloudFilter::MeanFilter(in, along, 3, 0);
        EXPECT_EQ(Row(along, 0), (std::vector<std::int16_t>{7, 7, 7}));
        const ScanPointCloudMesh cross = CodeGrid({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}, 1.0, 1.0, zUnit);
        ScanPointCloudMesh both = cross;
        CloudFilter::MeanFilter(cross, both, 3, 3);
        EXPECT_EQ(both.heights16_, cross.heights16_);
    }
    // Unequal values still cut toward zero: (10 + 13) / 2 = 11, (-10 - 13) / 2 = -11.
    const ScanPointCloudMesh pair = CodeGrid({{10, 13}, {-10, -13}}, 1.0, 1.0, 0.1);
    // The negative row tells cutting from rounding down: -23 / 2 is -11.5, which rounding down
    // would turn into -12.
    ScanPointCloudMesh out = pair;
    CloudFilter::MeanFilter(pair, out, 2, 0);
    EXPECT_EQ(out.heights16_, (std::vector<std::int16_t>{11, 11, -11, -11}));
}

// A size of 1.5 mm at a pitch of 0.5 mm makes groups of 3. Ten columns hold three whole groups, so
// the last column is dropped and columns 0, 3 and 6 remain. The pitch grows to 1.5 and the end is
// derived from the new shape, 3.0 + 1.5 * 3 = 7.5.
TEST(CloudFilterDecimation, KeepsTheFirstCellOfEachGroupWithShapeAndIntensities) {
    std::vector<std::int16_t> codes;
    for (std::int16_t c = 0; c < 10; ++c) {
        codes.push_back(c);
    }
    ScanPointCloudMesh in = CodeGrid({codes, codes}, 0.5, 2.0);
    in.x_origin_ = 3.0;
    in.has_intensity_ = true;
    for (std::uint8_t i = 0; i < 20; ++i) {
        in.intensity_.push_back(i);
    }
    CloudFilter filter;
    CloudFilter::FilterMethod method;
    method.decimation_x_on = true;
    method.decimation_x_size = 1.5;
    filter.SetFilterMethod(method, 0.5, 2.0);
    ScanPointCloudMesh out = in;
    filter.Filter(in, out);
    // Filter changes the codes, the shape and the intensities but not the float heights, so these
    // must be rebuilt before they are read.
    out.TransToPoints32();
    EXPECT_EQ(out.width_, 3);
    EXPECT_EQ(out.height_, 2);
    EXPECT_DOUBLE_EQ(out.x_pitch_, 1.5);
    EXPECT_DOUBLE_EQ(out.x_origin_, 3.0);
    EXPECT_DOUBLE_EQ(out.x_end_, 3.0 + 1.5 * 3);
    EXPECT_DOUBLE_EQ(out.y_pitch_, 2.0);
    EXPECT_EQ(out.heights16_, (std::vector<std::int16_t>{0, 3, 6, 0, 3, 6}));
    // Intensities are numbered through both rows, so the second row starts at 10. The values 10,
    // 13 and 16 show that they are picked by the same cells as the heights.
    EXPECT_EQ(out.intensity_, (std::vector<std::uint8_t>{0, 3, 6, 10, 13, 16}));
    ASSERT_EQ(out.heights_.size(), 6u);
    // Index 4 in the new width of 3 is row 1, column 1. It holds code 3, and 3 * 0.01 mm is 0.03.
    EXPECT_FLOAT_EQ(out.heights_[4], 0.03F);

    // Both directions at once.
    ScanPointCloudMesh both = in;
    // Groups of 4 leave 10 / 4 = 2 columns, taken from cells 0 and 4, and groups of 2 leave one
    // row. Its pitch is 2.0 * 2, so the Y end is 4.0.
    CloudFilter::Decimation(both, 4, 2);
    EXPECT_EQ(both.width_, 2);
    EXPECT_EQ(both.height_, 1);
    EXPECT_EQ(both.heights16_, (std::vector<std::int16_t>{0, 4}));
    EXPECT_DOUBLE_EQ(both.y_end_, 4.0);
}

TEST(CloudFilterSettings, WindowsValidityAndUnusableGrids) {
    CloudFilter filter;
    CloudFilter::FilterMethod method;
    method.gap_x_on = true;
    method.gap_x_size = 1.5;  // 3 cells of 0.5 mm, below twice the pitch of 1
    method.median_y_on = true;
    method.median_y_size = 1.0;  // 2 cells of 0.5 mm
    filter.SetFilterMethod(method, 0.5, 0.5);
    EXPECT_TRUE(filter.valid());
    EXPECT_EQ(filter.WindowSizes(), (std::array<std::int32_t, 8>{3, 0, 0, 2, 0, 0, 0, 0}));
    // isValid compares sizes in millimetres, not cells: 1.5 along X and 1.0 along Y both miss 2.0.
    // The next two lines reach the limit exactly in one direction, which is enough.
    EXPECT_FALSE(filter.isValid(2.0, 2.0));
    EXPECT_TRUE(filter.isValid(1.5, 2.0));
    EXPECT_TRUE(filter.isValid(2.0, 1.0));

    const double unusable[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()};
    for (const double pitch : unusable) {
        // The direction of an unusable pitch is off, the other one stays.
        filter.SetFilterMethod(method, 0.5, pitch);
        EXPECT_TRUE(filter.isValid(0.0, 0.0)) << pitch;
        // The X gap of 1.5 misses 2.0, and the Y median is off, so it does not count even against
        // a spacing of 0.
        EXPECT_FALSE(filter.isValid(2.0, 0.0)) << pitch;
        EXPECT_EQ(filter.WindowSizes(), (std::array<std::int32_t, 8>{3, 0, 0, 0, 0, 0, 0, 0})) << pitch;
        filter.SetFilterMethod(method, pitch, pitch);
        EXPECT_FALSE(filter.isValid(0.0, 0.0)) << pitch;
        EXPECT_EQ(filter.WindowSizes(), (std::array<std::int32_t, 8>{})) << pitch;
    }
    // A grid whose own pitch is unusable gets no step.
    filter.SetFilterMethod(method, 1.0, 1.0);
    ScanPointCloudMesh noPitch = CodeGrid({{100, E, 130}}, 0.0, 1.0);
    // The filter itself was set with a pitch of 1, which gives the X gap a window of 2, enough for
    // the span of 2 in this row. It is the grid's own X pitch of 0 that keeps the hole open.
    ScanPointCloudMesh noPitchOut = noPitch;
    filter.Filter(noPitch, noPitchOut);
    EXPECT_EQ(noPitchOut.heights16_, noPitch.heights16_);

    // No float heights, or a z unit of 0: the output stays as it was.
    filter.SetFilterMethod(method, 1.0, 1.0);
    ScanPointCloudMesh in = CodeGrid({{100, E, E, 130}});
    in.heights_.clear();
    ScanPointCloudMesh out = in;
    filter.Filter(in, out);
    EXPECT_EQ(out.heights16_, in.heights16_);
    in = CodeGrid({{100, E, E, 130}}, 1.0, 1.0, 0.0);
    out = in;
    filter.Filter(in, out);
    EXPECT_EQ(out.heights16_, in.heights16_);
    // Fewer 16-bit heights than cells.
    in = CodeGrid({{100, E, E, 130}});
    // The shape now claims five cells while only four codes exist, so a step that indexed by width
    // would read past the end.
    in.width_ = 5;
    out = in;
    filter.Filter(in, out);
    EXPECT_EQ(out.heights16_, in.heights16_);
}

TEST(CloudFilterFloat, FloatMediansAndSorts) {
    ScanPointCloudMesh mesh;
    mesh.width_ = 4;
    mesh.height_ = 1;
    // Only shape and float heights are set, since this median does not use the codes. Cells 0 and
    // 1 both see 1 and 2 and give 1.5, untruncated; the hole stays, and the last cell sees only
    // itself.
    mesh.heights_ = {1.0F, 2.0F, 1e9F, 4.0F};
    CloudFilter::MedianFiler1(mesh, 2, 0);
    EXPECT_EQ(mesh.heights_, (std::vector<float>{1.5F, 1.5F, 1e9F, 4.0F}));

    // The cross on float heights, with half-windows past the grid's size.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(0, 4);
    std::bernoulli_distribution empty(0.2);
    ScanPointCloudMesh grid;
    grid.width_ = 9;
    grid.height_ = 7;
    for (std::int32_t k = 0; k < grid.width_ * grid.height_; ++k) {
        // The lowest and infinitely low heights beside the runs' lower bound.
        const float low[] = {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::lowest()};
        // Level 0 stands for the two extreme lows, which alternate with the cell index; the other
        // levels are 0.5 to 2.0. Few distinct heights again make ties frequent.
        const int l = level(random);
        grid.heights_.push_back(empty(random) ? 1e9F : l == 0 ? low[k % 2] : 0.5F * static_cast<float>(l));
    }
    // {20, 30} gives half-windows of 10 and 15 on a 9 x 7 grid. This median has no cap, so the
    // naive loops clip only at the grid's edges.
    const std::pair<std::int32_t, std::int32_t> crosses[] = {{2, 2}, {3, 6}, {7, 2}, {20, 30}};
    for (const auto& [nx, ny] : crosses) {
        ScanPointCloudMesh filtered = grid;
        CloudFilter::MedianFiler1(filtered, nx, ny);
        for (std::int32_t r = 0; r < grid.height_; ++r) {
            for (std::int32_t c = 0; c < grid.width_; ++c) {
                const auto at = [&](std::int32_t cc, std::int32_t rr) {
                    return grid.heights_[static_cast<std::size_t>(rr) * grid.width_ + cc];
                };
                const float centre = at(c, r);
                std::vector<float> values;
                for (std::int32_t cc = std::max(0, c - nx / 2); cc <= std::min(grid.width_ - 1, c + nx / 2);
                     ++cc) {
                    values.push_back(at(cc, r));
                }
                for (std::int32_t rr = std::max(0, r - ny / 2); rr <= std::min(grid.height_ - 1, r + ny / 2);
                     ++rr) {
                    if (rr != r) {
                        values.push_back(at(c, rr));
                    }
                }
                values.erase(std::remove(values.begin(), values.end(), 1e9F), values.end());
                std::sort(values.begin(), values.end());
                const std::size_t n = values.size();
                // Infinity occurs only with a negative sign, so averaging the middle pair never
                // yields NaN, which would make the equality check fail. 1e9 is exact in a float,
                // so holes can be found by plain equality.
                const float expected = centre == 1e9F ? 1e9F
                                       : n % 2 == 1   ? values[n / 2]
                                                      : (values[n / 2 - 1] + values[n / 2]) / 2.0F;
                ASSERT_EQ(filtered.heights_[static_cast<std::size_t>(r) * grid.width_ + c], expected)
                    << nx << " x " << ny << " at " << c << ", " << r;
            }
        }
    }

    // Half a window of 2 is one cell: the windows {5, 1}, {5, 1, 3}, {1, 3, 2} and {3, 2} give 3,
    // 3, 2 and 2.5.
    mesh.heights_ = {5.0F, 1.0F, 3.0F, 2.0F};
    CloudFilter::MedianFiler3(mesh, 2, 0);
    EXPECT_EQ(mesh.heights_, (std::vector<float>{3.0F, 3.0F, 2.0F, 2.5F}));

    for (auto sort : {&CloudFilter::Sort0, &CloudFilter::Sortq, &CloudFilter::SortQuick}) {
        // The shape still says 4 x 1 while there are seven heights, so the sorts must go by the
        // vector's length. The 1e9 marker is sorted like any other height and ends up last, and
        // the repeated 3 is kept.
        mesh.heights_ = {3.0F, -1.0F, 3.0F, 0.5F, 7.0F, 1e9F, 2.0F};
        sort(mesh);
        EXPECT_EQ(mesh.heights_, (std::vector<float>{-1.0F, 0.5F, 2.0F, 3.0F, 3.0F, 7.0F, 1e9F}));
    }
    // On ascending input a pivot taken from the front splits off one value at a time, so recursing
    // into every remainder would go thousands of calls deep.
    std::vector<float> sorted(5000);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        sorted[i] = static_cast<float>(i);
    }
    mesh.heights_ = sorted;
    CloudFilter::SortQuick(mesh);  // a sorted input does not recurse per element
    EXPECT_EQ(mesh.heights_, sorted);

    // getmid takes its bounds by non-const reference, so they need variables. mid is an output and
    // starts at -1, an index that cannot occur, so the checks prove it was written.
    std::int32_t low = 0, high = 3, mid = -1;
    EXPECT_FLOAT_EQ(getmid({4.0F, 1.0F, 3.0F, 2.0F}, low, high, mid), 2.5F);
    EXPECT_EQ(mid, 1);
    high = 4;
    // Five values put the middle at (0 + 4) / 2 = 2, where sorted order has 3. An odd count
    // returns that single value without averaging.
    EXPECT_FLOAT_EQ(getmid({9.0F, 4.0F, 1.0F, 3.0F, 2.0F}, low, high, mid), 3.0F);
    // {1, 2, 4, 3}: the first partition leaves 1 at 0, the second lands 2 on
    // the middle (1) with 4 beside it, so an even count gives (2 + 4) / 2.
    high = 3;
    EXPECT_FLOAT_EQ(getmid({1.0F, 2.0F, 4.0F, 3.0F}, low, high, mid), 3.0F);
    EXPECT_EQ(mid, 1);
}

}  // namespace
}  // namespace Quorvane::scan
