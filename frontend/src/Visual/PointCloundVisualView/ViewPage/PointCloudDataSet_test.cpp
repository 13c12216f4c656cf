/*
 * Checks the data set's arithmetic on clouds of one to three points whose results can be worked
 * out by hand. Heights lays the points out at x 0, 1, 2 and so on with scan y 0, so the x side is
 * the number of points less one and the display z side is flat. The tests then set modes, ranges
 * or boxes, finish the set and read its public fields.
 */
#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace Quorvane::visual;

// The grey 204 differs from the colours the tested height ranges produce, so a point that was not
// painted can be told from one that was.
pcl::PointXYZRGB At(float x, float height, float y) {
    pcl::PointXYZRGB p;
    p.x = x;
    p.y = height;
    p.z = y;
    p.r = p.g = p.b = 204;
    return p;
}

std::tuple<int, int, int> Bgr(const pcl::PointXYZRGB& p) {
    return {p.b, p.g, p.r};
}

std::shared_ptr<PointCloudDataSet> Heights(std::vector<float> heights, std::uint8_t colourMode) {
    auto set = std::make_shared<PointCloudDataSet>();
    set->color_mode = colourMode;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        set->AddPoint(At(static_cast<float>(i), heights[i], 0));
    }
    return set;
}

TEST(PointCloudDataSet, PointsKeepTheCloudOneRowHigh) {
    PointCloudDataSet set;
    EXPECT_EQ(set.cloud->width, 0u);
    set.AddPoint(At(0, 0, 0));
    set.AddPoint(At(1, 0, 0));
    EXPECT_EQ(set.cloud->width, 2u);
    EXPECT_EQ(set.cloud->height, 1u);
}

TEST(PointCloudDataSet, ColourFormulasByMode) {
    struct Case {
        const char* name;
        std::vector<float> heights;
        std::uint8_t mode;
        std::vector<std::tuple<int, int, int>> bgr;
    };
    // Height 5 of 0 to 10 is level 127.5, which rounds to 128 and so to pure green; height 10 is
    // level 255, green 1 and red 254. In mode 1 the middle is 64 + 127 = 191.
    const std::vector<Case> cases = {
        {"mode 0 over 0, 5, 10", {0, 5, 10}, 0, {{255, 0, 0}, {0, 255, 0}, {0, 1, 254}}},
        {"mode 0 flat", {3, 3}, 0, {{255, 0, 0}, {255, 0, 0}}},
        {"mode 1 over 0, 5, 10", {0, 5, 10}, 1, {{127, 127, 127}, {191, 191, 191}, {255, 255, 255}}},
        {"mode 1 flat gets one grey", {3, 3}, 1, {{127, 127, 127}, {127, 127, 127}}},
        {"mode 2 keeps the given grey", {0, 10}, 2, {{204, 204, 204}, {204, 204, 204}}},
        {"mode 3 keeps the given grey", {0, 10}, 3, {{204, 204, 204}, {204, 204, 204}}},
    };
    for (const Case& c : cases) {
        auto set = Heights(c.heights, c.mode);
        set->Finish();
        for (std::size_t i = 0; i < c.bgr.size(); ++i) {
            EXPECT_EQ(Bgr(set->cloud->points[i]), c.bgr[i]) << c.name << " point " << i;
        }
    }
}

TEST(PointCloudDataSet, LegendOfTheHeightRange) {
    auto set = Heights({0, 5, 10}, 0);
    set->Finish();
    EXPECT_FLOAT_EQ(set->legend[0].value, 0.0f);
    EXPECT_FLOAT_EQ(set->legend[19].value, 10.0f);
    EXPECT_EQ(std::make_tuple(set->legend[0].blue, set->legend[0].green, set->legend[0].red),
              std::make_tuple(255, 0, 0));
    EXPECT_EQ(std::make_tuple(set->legend[19].blue, set->legend[19].green, set->legend[19].red),
              std::make_tuple(0, 1, 254));
    // Mode 2 ignores the heights and fills the legend with legend_grey, which is 178 by default.
    auto grey = Heights({0, 10}, 2);
    grey->Finish();
    for (const auto& entry : grey->legend) {
        EXPECT_EQ(entry.green, 178);
    }
    auto flat = Heights({4, 4}, 1);
    flat->Finish();
    EXPECT_EQ(flat->legend[19].green, 127) << "a flat cloud divides by nothing";
}

TEST(PointCloudDataSet, BoundsCentreAndScale) {
    auto set = Heights({0, 5, 10}, 0);
    set->fit = true;
    set->Finish();
    EXPECT_EQ(set->minimum, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(set->maximum, (std::array<float, 3>{2, 10, 0}));
    EXPECT_EQ(set->centre, (std::array<float, 3>{1, 5, 0}));
    // The sides are 2, 10 and 0, so the longest one is fitted into the default target of 50: 50 /
    // 10 = 5.
    EXPECT_FLOAT_EQ(set->display_scale, 5.0f);
    auto single = Heights({7}, 0);
    single->fit = true;
    single->Finish();
    EXPECT_FLOAT_EQ(single->display_scale, 1.0f) << "no extent, no division";
}

TEST(PointCloudDataSet, FixedColourRange) {
    auto set = Heights({0, 1, 5}, 0);
    // This call already finishes the set with the range 0 to 2. The next one returns before it
    // stores the 100.
    set->SetColorRange(1, 0, 2);
    set->SetColorRange(1, 0, 100);  // the same mode keeps the first range
    set->Finish();
    EXPECT_FLOAT_EQ(set->minimum[1], 0);
    EXPECT_FLOAT_EQ(set->maximum[1], 2);
    EXPECT_EQ(Bgr(set->cloud->points[2]), (std::tuple<int, int, int>{0, 1, 254})) << "clamped to the top";
    auto swapped = Heights({0, 5}, 0);
    swapped->SetColorRange(1, 10, 0);
    swapped->Finish();
    EXPECT_LE(swapped->minimum[1], swapped->maximum[1]);
}

TEST(PointCloudDataSet, ColourRangeBoxOfTheManipulator) {
    auto set = Heights({0, 5, 10}, 0);
    // The box spans x 0.5 to 2.5, scan y -1 to 1 and height 0 to 20, so it holds the points at x 1
    // and 2 with heights 5 and 10.
    ColorRangeBox box;
    box.min_x = 0.5;
    box.size_x = 2;
    box.min_y = -1;
    box.size_y = 2;
    box.min_z = 0;
    box.size_z = 20;
    // SetColorRange finishes at once and reads the box there, so the box has to be in place first.
    set->manipulator_box = box;
    set->SetColorRange(2, 0, 0);
    EXPECT_FALSE(set->proposed_box);
    EXPECT_FLOAT_EQ(set->minimum[0], 1);  // the point at x 0 is outside
    EXPECT_FLOAT_EQ(set->minimum[1], 5);

    auto empty = Heights({0, 5, 10}, 0);
    // A default box has size_x 0 and counts as empty. The proposal is made in colour range mode 0
    // too: 2, 10 and 0 become 2.5, 10.5 and 0.5, with the height as size_z.
    empty->manipulator_box = ColorRangeBox();
    empty->Finish();
    ASSERT_TRUE(empty->proposed_box);
    EXPECT_DOUBLE_EQ(empty->proposed_box->size_x, 2.5);
    EXPECT_DOUBLE_EQ(empty->proposed_box->size_z, 10.5);
    EXPECT_DOUBLE_EQ(empty->proposed_box->size_y, 0.5);

    auto outside = Heights({0, 5}, 0);
    // With no point inside, the bounds stay inverted until CloseBounds sets them to 0.
    ColorRangeBox far;
    far.min_x = 100;
    far.size_x = 1;
    outside->manipulator_box = far;
    outside->SetColorRange(2, 0, 0);
    EXPECT_LE(outside->minimum[0], outside->maximum[0]) << "no point inside: no inverted bounds";
}

TEST(PointCloudDataSet, EmptySetFinishedEarlyStillTakesItsPoints) {
    auto set = std::make_shared<PointCloudDataSet>();
    // Were the empty set's bounds closed at 0 here, the minimum x would stay 0 instead of becoming
    // 3.
    set->SetColorRange(1, 0, 10);  // the owner's finish before the job fills it
    set->AddPoint(At(3, 4, 5));
    set->Finish();
    EXPECT_FLOAT_EQ(set->minimum[0], 3);
    EXPECT_FLOAT_EQ(set->maximum[2], 5);
}

TEST(PointToolReGenPointCloudDataSet, OnePointIsItsOwnBounds) {
    PointToolReGenPointCloudDataSet set;
    set.AddPoint(At(1, 2, 3));
    set.Finish();
    EXPECT_EQ(set.minimum, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(set.maximum, (std::array<float, 3>{1, 2, 3}));
    // A single height is a flat range: the factor is 1 and the level 0, which is pure blue.
    EXPECT_EQ(Bgr(set.cloud->points[0]), (std::tuple<int, int, int>{255, 0, 0}));
}

}  // namespace
