// Laser-line points: spots found in synthetic camera images lie on the rows
// the line was drawn at, the running column values match OpenCV's box
// filter, and each selection mode picks what it names.

#include "Visual/LaserLinePoints.h"

#include "command/ImageBufferObject.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace Quorvane::visual;
using Quorvane::command::LightPoint;

// A grey image with a Gaussian line whose centre in column c is row(c).
template <class Row>
std::vector<std::uint8_t> LineImage(int width, int height, Row row, double peak = 200.0, double sigma = 1.6,
                                    int background = 4) {
    // The size_t cast comes before the multiplication, so the byte count is not computed in int.
    // Rows follow each other without padding, as the detectors take no stride.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const double d = r - row(c);
            // Background plus peak has to stay within 255, since the cast to a byte would wrap a
            // larger value. The defaults reach 4 + 200 = 204 at the line's centre.
            bytes[static_cast<std::size_t>(r) * width + c] = static_cast<std::uint8_t>(
                std::lround(background + peak * std::exp(-d * d / (2 * sigma * sigma))));
        }
    }
    return bytes;
}

// The argument order differs from the field order of LaserSpotSettings: the threshold and the
// maximum width come first in the struct, then the selection mode. The minimum width stays 0.
LaserSpotSettings Settings(int selection, int threshold = 20, int widthMax = 40) {
    return {threshold, widthMax, selection, 0};
}

TEST(LaserLineSpots, LinesAtSubPixelRowsAreFoundThere) {
    constexpr int kWidth = 80, kHeight = 120;
    // The bases start the line on a whole, quarter, half and three-quarter row. The slope of 0.07
    // then moves it 5.53 rows by column 79, so many sub-pixel positions are covered and the line
    // stays well inside the 120 rows.
    for (const double base : {30.0, 30.25, 30.5, 61.75}) {
        const auto row = [base](int c) { return base + 0.07 * c; };
        const auto bytes = LineImage(kWidth, kHeight, row);
        std::vector<ColumnSpot> spots;
        DetectColumnSpots({kWidth, kHeight}, bytes.data(), bytes.size(), spots, Settings(0));
        // Stops here on a wrong count, because the loop below would pass without checking anything
        // if no spot were found.
        ASSERT_EQ(spots.size(), static_cast<std::size_t>(kWidth)) << "one spot per column at base " << base;
        for (const ColumnSpot& s : spots) {
            EXPECT_NEAR(s.row, row(static_cast<int>(s.column)), 0.35) << "column " << s.column;
            EXPECT_GT(s.intensity, 20);
        }
    }
}

TEST(LaserLineSpots, ColumnValuesMatchTheBoxFilter) {
    constexpr int kWidth = 23, kHeight = 41;
    // A fixed seed gives the same image on each run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    cv::Mat image(kHeight, kWidth, CV_8UC1);
    for (int r = 0; r < kHeight; ++r) {
        for (int c = 0; c < kWidth; ++c) {
            image.at<std::uint8_t>(r, c) = static_cast<std::uint8_t>(random() % 256);
        }
    }
    cv::Mat sums;
    // A kernel 1 wide and 7 high sums down the column. Without normalising, the sums stay whole
    // numbers, up to 7 * 255 = 1785, hence the 32-bit output. The border mode only touches the
    // first and last three rows, which are not compared.
    cv::boxFilter(image, sums, CV_32S, cv::Size(1, 7), cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
    std::vector<int> a, d;
    for (int c = 0; c < kWidth; ++c) {
        ColumnWindows(image.ptr<std::uint8_t>(0), kWidth, kHeight, c, a, d);
        ASSERT_EQ(a.size(), static_cast<std::size_t>(kHeight - 6));
        // Rows 3 to 37 have three neighbours on both sides, which gives 41 - 6 = 35 values; row j
        // is stored at index j - 3.
        for (int j = 3; j <= kHeight - 4; ++j) {
            EXPECT_EQ(a[j - 3], sums.at<int>(j, c) / 7) << "A at row " << j << " column " << c;
            // The bytes are promoted to int before subtracting, so a falling edge gives a negative
            // difference, down to -255.
            EXPECT_EQ(d[j - 3], image.at<std::uint8_t>(j + 3, c) - image.at<std::uint8_t>(j - 3, c));
        }
    }
    // Six rows cannot hold a 7-row window. Both vectors still carry the last column's values here,
    // so this also checks that old results are cleared.
    ColumnWindows(image.ptr<std::uint8_t>(0), kWidth, 6, 0, a, d);
    EXPECT_TRUE(a.empty());
}

// On a bright background the peak's baseline starts at 180 or more: a steeper
// step further up extends the peak instead of starting it again (a restart
// would give mean 226, width 4, row 13.27).
TEST(LaserLineSpots, OnABrightBaselineASteeperStepExtendsThePeak) {
    std::vector<std::uint8_t> column(10, 190);
    // These are rows 10 to 17. The differences at rows 7 to 14 become 5, 15, 30, 50, 65, 65, 60
    // and 50, so the first one above the threshold of 20 is at row 9 and steeper ones follow.
    for (const int v : {195, 205, 220, 240, 255, 255, 255, 255}) {
        column.push_back(static_cast<std::uint8_t>(v));
    }
    // Rows 18 to 29 drop to 0, which gives the peak its falling edge.
    column.resize(30, 0);
    std::vector<ColumnSpot> spots;
    DetectColumnSpots({1, 30}, column.data(), column.size(), spots, Settings(0, 20, 30));
    ASSERT_EQ(spots.size(), 1u);
    // The averages of rows 9 to 15 are 197, 204, 213, 222, 232, 240 and 211; their sum 1519 over 7
    // rows is 217. A restart at row 12 would average just the last four: 905 / 4 = 226 in whole
    // numbers.
    EXPECT_EQ(spots[0].intensity, 217);
    EXPECT_EQ(spots[0].width, 7);
    EXPECT_NEAR(spots[0].row, 12 + 19.0 / 21.0, 1e-4);
    EXPECT_EQ(spots[0].column, 0);
}

TEST(LaserLineSpots, SpotsAsWideAsTheMaximumAreDropped) {
    constexpr int kWidth = 4, kHeight = 80;
    const auto bytes = LineImage(
        kWidth, kHeight, [](int) { return 40.0; }, 200.0, 3.0);
    std::vector<ColumnSpot> spots;
    // A maximum of 100 exceeds the 80 rows of the image, so no spot can be dropped and its natural
    // width can be measured.
    DetectColumnSpots({kWidth, kHeight}, bytes.data(), bytes.size(), spots, Settings(0, 20, 100));
    ASSERT_EQ(spots.size(), 4u);
    const int width = spots.front().width;
    // Keeps the smallest limit tried below, width - 1, above zero.
    ASSERT_GT(width, 1);
    struct Case {
        int width_max;
        std::size_t spots;
    };
    // The limit is exclusive: a spot exactly as wide as the maximum is already dropped. The vector
    // is reused, so the zero counts also need each call to discard the earlier spots.
    for (const Case& k : {Case{width + 1, 4}, Case{width, 0}, Case{width - 1, 0}}) {
        DetectColumnSpots({kWidth, kHeight}, bytes.data(), bytes.size(), spots, Settings(0, 20, k.width_max));
        EXPECT_EQ(spots.size(), k.spots) << "spot width max " << k.width_max << ", spot width " << width;
    }
}

TEST(LaserLineSpots, ShortOrUnsizedImagesGiveNothing) {
    const std::vector<std::uint8_t> bytes(100, 200);
    // Starts with a pair in it, so the emptiness check below shows that a failed call clears the
    // result.
    std::vector<ColumnPoint> result{{1, 1}};
    EXPECT_FALSE(DetectImageSpots({0, 10}, bytes.data(), bytes.size(), result, Settings(4)));
    EXPECT_TRUE(result.empty());
    // 10 by 11 needs 110 bytes and 100 are given.
    EXPECT_FALSE(DetectImageSpots({10, 11}, bytes.data(), bytes.size(), result, Settings(4)));
    // NaN compares false with any number, so a plain "width <= 0" test would let it through.
    EXPECT_FALSE(DetectImageSpots({std::numeric_limits<float>::quiet_NaN(), 10}, bytes.data(), bytes.size(),
                                  result, Settings(4)));
    // Mode 4 without a spot: every column once, row 0.
    ASSERT_TRUE(DetectImageSpots({10, 10}, bytes.data(), bytes.size(), result, Settings(4)));
    ASSERT_EQ(result.size(), 10u);
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(result[c].column, c);
        EXPECT_EQ(result[c].row, 0.0f);
    }
}

// Column 1 of a 3-column image holds a dim line at row 20 and a bright one at
// row 60; columns 0 and 2 hold only the dim one.
TEST(LaserLineSpots, ImageSelectionModes) {
    constexpr int kWidth = 3, kHeight = 100;
    auto bytes = LineImage(
        kWidth, kHeight, [](int) { return 20.0; }, 120.0);
    // Background 0, so that adding this image to the first does not raise the background a second
    // time.
    const auto bright = LineImage(
        kWidth, kHeight, [](int) { return 60.0; }, 220.0, 1.6, 0);
    for (int r = 0; r < kHeight; ++r) {
        const std::size_t i = static_cast<std::size_t>(r) * kWidth + 1;
        bytes[i] = static_cast<std::uint8_t>(std::min(255, bytes[i] + bright[i]));
    }
    struct Case {
        int mode;
        std::vector<float> rows;  // one pair per entry, column order
    };
    const float dim = 20, lit = 60;
    // Modes 0 to 3 give one pair per column, and -1 gives row 0 throughout. Modes 4 to 10 keep
    // both spots of column 1, so there are four pairs with the smaller row first.
    const Case cases[] = {
        {0, {dim, lit, dim}},      {1, {dim, dim, dim}},      {2, {dim, lit, dim}},
        {3, {dim, dim, dim}},      {-1, {0, 0, 0}},           {4, {dim, dim, lit, dim}},
        {5, {dim, dim, lit, dim}}, {6, {dim, dim, lit, dim}}, {7, {dim, dim, lit, dim}},
        {8, {dim, dim, lit, dim}}, {9, {dim, dim, lit, dim}}, {10, {dim, dim, lit, dim}},
    };
    for (const Case& k : cases) {
        std::vector<ColumnPoint> result;
        ASSERT_TRUE(
            DetectImageSpots({kWidth, kHeight}, bytes.data(), bytes.size(), result, Settings(k.mode)));
        ASSERT_EQ(result.size(), k.rows.size()) << "mode " << k.mode;
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_NEAR(result[i].row, k.rows[i], 0.5) << "mode " << k.mode << " pair " << i;
        }
    }
}

LightPoint P(float column, float row, std::uint8_t intensity = 100) {
    LightPoint p;
    p.x = column;
    p.y = row;
    p.value_b = intensity;
    return p;
}

std::vector<float> Rows(const std::vector<ColumnPoint>& result) {
    std::vector<float> rows;
    for (const ColumnPoint& p : result) {
        rows.push_back(p.row);
    }
    return rows;
}

// Five columns along row 50; column 2 also holds a brighter reflection at
// row 90 sent before the line point, column 4 has nothing.
TEST(LaserLineSelection, SensorSelectionModes) {
    // The reflection is both brighter and earlier in the list than the line point of its column. A
    // mode that keeps one point must still give 52, and modes 4 to 7 must give 90 before 52, the
    // order sent rather than the order of rows.
    const std::vector<LightPoint> points{P(0, 50), P(1, 51), P(2, 90, 200), P(2, 52), P(3, 53)};
    struct Case {
        int mode;
        std::vector<float> rows;
    };
    // Unlike with image bytes, mode 10 selects nothing here and behaves like the unknown mode 42:
    // the call succeeds with row 0 in each column.
    const Case cases[] = {
        {0, {50, 51, 52, 53, 0}},     {1, {50, 51, 52, 53, 0}},     {2, {50, 51, 52, 53, 0}},
        {-3, {50, 51, 52, 53, 0}},    {3, {50, 51, 52, 53, 0}},     {9, {50, 51, 52, 53, 0}},
        {8, {50, 51, 52, 53, 0}},     {4, {50, 51, 90, 52, 53, 0}}, {5, {50, 51, 90, 52, 53, 0}},
        {6, {50, 51, 90, 52, 53, 0}}, {7, {50, 51, 90, 52, 53, 0}}, {10, {0, 0, 0, 0, 0}},
        {42, {0, 0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        std::vector<ColumnPoint> result;
        ASSERT_TRUE(SelectLinePoints({5, 100}, points, result, Settings(k.mode)));
        EXPECT_EQ(Rows(result), k.rows) << "mode " << k.mode;
        for (std::size_t i = 1; i < result.size(); ++i) {
            // Equal neighbours are allowed, as modes 4 to 7 return column 2 twice.
            EXPECT_LE(result[i - 1].column, result[i].column);
        }
    }
}

TEST(LaserLineSelection, ColumnsOutsideTheImageAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // With a width of 4 the last valid column is 3, so 4 is the first one beyond. 4e9 does not fit
    // a 32-bit int, so the range has to be checked before the column is converted. Just the point
    // in column 1 remains.
    const std::vector<LightPoint> points{P(-1, 9), P(nan, 9),  P(inf, 9), P(-inf, 9),
                                         P(4, 9),  P(4e9f, 9), P(1, 7)};
    for (const int mode : {0, 3, 4, 8, 9}) {
        std::vector<ColumnPoint> result;
        ASSERT_TRUE(SelectLinePoints({4, 10}, points, result, Settings(mode)));
        EXPECT_EQ(Rows(result), (std::vector<float>{0, 7, 0, 0})) << "mode " << mode;
    }
}

TEST(LaserLineSelection, FastContinuityReplacesAnOutlierBetweenAgreeingNeighbours) {
    std::vector<LightPoint> points;
    for (int c = 0; c < 9; ++c) {
        // Column 4 would lie at row 42 on this slope but is put at 80.
        points.push_back(P(static_cast<float>(c), c == 4 ? 80.0f : 40.0f + 0.5f * c));
    }
    std::vector<ColumnPoint> result;
    SelectLinePoints({9, 100}, points, result, Settings(9));
    ASSERT_EQ(result.size(), 9u);
    // The outlier becomes the mean of columns 3 and 5, (41.5 + 42.5) / 2 = 42, while those two
    // keep their own rows.
    EXPECT_NEAR(result[4].row, (41.5f + 42.5f) / 2.0f, 1e-4);
    EXPECT_FLOAT_EQ(result[3].row, 41.5f);
    EXPECT_FLOAT_EQ(result[5].row, 42.5f);
}

TEST(LaserLineSelection, AdvanceContinuityTakesTheBackwardWalkWhereTheForwardOneLockedOn) {
    // The line runs along row 40 with a gap over columns 3 to 5; a brighter
    // reflection rising from row 64 fills the gap and goes on to column 9,
    // so the forward walk follows it out of the gap and the backward walk
    // stays on the line.
    std::vector<LightPoint> points;
    for (int c = 0; c < 16; ++c) {
        if (c < 3 || c > 5) {
            points.push_back(P(static_cast<float>(c), 40.0f, 100));
        }
        if (c >= 3 && c <= 9) {
            // Rows 64 to 70 over columns 3 to 9, so columns 6 to 9 hold both a line point and a
            // brighter reflection point.
            points.push_back(P(static_cast<float>(c), 61.0f + c, 200));
        }
    }
    std::vector<ColumnPoint> forward, repaired;
    SelectLinePoints({16, 100}, points, forward, Settings(9));
    SelectLinePoints({16, 100}, points, repaired, Settings(8));
    ASSERT_EQ(repaired.size(), 16u);
    int forwardOnReflection = 0;
    for (int c = 6; c <= 9; ++c) {
        forwardOnReflection += forward[c].row > 60.0f ? 1 : 0;
        EXPECT_NEAR(repaired[c].row, 40.0f, 0.01) << "column " << c;
    }
    // Columns where the line has no rival, before the gap and after the reflection ends. Columns 3
    // to 5 are not checked, as the line has no point there.
    for (int c : {0, 1, 2, 10, 15}) {
        EXPECT_NEAR(repaired[c].row, 40.0f, 0.01) << "column " << c;
    }
    // All four contested columns must be on the reflection in the forward walk; otherwise the
    // repaired rows would prove nothing about the backward walk.
    EXPECT_GE(forwardOnReflection, 4) << "the case needs a forward walk that locks on";
}

TEST(LaserLineSelection, EqualIntensitiesKeepTheSpotFoundFirst) {
    // Two equally bright lines in every column; mode 0 keeps the smaller row.
    constexpr int kWidth = 2, kHeight = 100;
    auto a = LineImage(kWidth, kHeight, [](int) { return 25.0; });
    const auto b = LineImage(
        kWidth, kHeight, [](int) { return 70.0; }, 200.0, 1.6, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The lines are 45 rows apart and do not overlap, so both peak at 4 + 200 = 204 and
        // neither wins by brightness.
        a[i] = static_cast<std::uint8_t>(std::min(255, a[i] + b[i]));
    }
    std::vector<ColumnPoint> result;
    ASSERT_TRUE(DetectImageSpots({kWidth, kHeight}, a.data(), a.size(), result, Settings(0)));
    ASSERT_EQ(result.size(), 2u);
    EXPECT_NEAR(result[0].row, 25.0f, 0.5);
    EXPECT_NEAR(result[1].row, 25.0f, 0.5);
}

}  // namespace
