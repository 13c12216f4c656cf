/*
 * Checks the strip search on synthetic profiles whose strips can be worked out by hand. RunStrip
 * drives the whole path through Strip::execute with new line fits, while the gap, edge and
 * minimum-width tests call one stage directly on small arrays. The expected numbers pin
 * conventions that are easy to change by accident: vertical or square heights, inclusive edge
 * indices, strict or non-strict limits, and what the outputs hold when a search cannot run.
 */
#include "Quorvane/Tools/profile/algorithms/Strip.h"

#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr double kStripNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kStripPitch = 0.1;
constexpr double kStripSlope = 0.05;
constexpr double kStripIntercept = 1.0;

// z = s x + t over X 0 .. 10 with blocks raised 2 over [2, 4] and 1.5 over [6, 7].
scan::ProfileData BlocksOnSlope() {
    return testing::UniformProfile(0.0, kStripPitch, 101, [](double x) {
        const double base = kStripSlope * x + kStripIntercept;
        // The limits sit half a pitch outside the block, so rounding in x cannot move a sample
        // across them: samples 2.0 to 4.0 are raised, 21 in all.
        if (x > 1.95 && x < 4.05) {
            return base + 2.0;
        }
        return x > 5.95 && x < 7.05 ? base + 1.5 : base;
    });
}

Par SamePlane() {
    Par settings;
    settings.threshold = 0.5;
    settings.min_width = 0.5;
    settings.min_height = 0.5;
    // The base between the blocks only, in a wide Z band.
    settings.same_plane_regions = {
        true, {{0.0, -50.0, 1.5, 100.0}, {4.5, -50.0, 1.0, 100.0}, {8.0, -50.0, 2.0, 100.0}}};
    return settings;
}

struct StripRun {
    std::vector<tool_result> results;
    line_result lines;
};

StripRun RunStrip(const scan::ProfileData& profile, const Par& settings) {
    StripRun run;
    // Each call makes a new FitLine, so the three roles share no fit state and no run inherits
    // from an earlier one.
    const auto fit = [] { return std::make_shared<FitLine>(); };
    Strip::execute(fit(), fit(), fit(), profile, settings, run.results, run.lines);
    return run;
}

TEST(Strip, BlocksOnASlopedLineComeOutLeftToRightWithHeightWidthAndArea) {
    const StripRun run = RunStrip(BlocksOnSlope(), SamePlane());
    ASSERT_TRUE(run.lines.same_plane_valid);
    EXPECT_NEAR(run.lines.same_plane_slope, kStripSlope, 1e-9);
    EXPECT_NEAR(run.lines.same_plane_intercept, kStripIntercept, 1e-9);
    ASSERT_EQ(run.results.size(), 2u);
    // Length along the line per unit of x, about 1.00125. Both ends of a block are raised equally,
    // so their feet shift alike and the first width is 2 * 1.00125 = 2.0025.
    const double stretch = std::sqrt(1.0 + kStripSlope * kStripSlope);
    struct Expected {
        double left;
        double right;
        double raise;
        int points;
    };
    const Expected expected[] = {{2.0, 4.0, 2.0, 21}, {6.0, 7.0, 1.5, 11}};
    for (std::size_t i = 0; i < 2; ++i) {
        const tool_result& strip = run.results[i];
        const Expected& e = expected[i];
        EXPECT_NEAR(strip.left_point[0], e.left, 1e-9);
        EXPECT_NEAR(strip.right_point[0], e.right, 1e-9);
        // Height is taken vertically here; measured square to the line, the first block would give
        // about 1.9975 and fail.
        EXPECT_NEAR(strip.height, e.raise, 1e-9);
        EXPECT_NEAR(strip.width, (e.right - e.left) * stretch, 1e-9);  // foot to foot along the line
        // Each sample counts for a whole pitch, both ends included: 0.1 * 21 * 2 = 4.2 for the
        // first block, not the 4.0 of length times raise.
        EXPECT_NEAR(strip.area, kStripPitch * e.points * e.raise, 1e-9);
        EXPECT_NEAR(strip.centre_point[0], (e.left + e.right) / 2.0, 1e-9);
        ASSERT_EQ(strip.points.size(), static_cast<std::size_t>(e.points));
        EXPECT_NEAR(strip.points[0].second[1], kStripSlope * e.left + kStripIntercept, 1e-9);
        // The foot lies on the line, square to it from the point.
        const auto& foot = strip.left_foot;
        EXPECT_NEAR(foot[1], kStripSlope * foot[0] + kStripIntercept, 1e-9);
        EXPECT_NEAR((strip.left_point[0] - foot[0]) + kStripSlope * (strip.left_point[1] - foot[1]), 0.0,
                    1e-9);
    }
}

TEST(Strip, BridgingCountsDifferBetweenWholeProfileAndRegion) {
    // max gap 0.5 at pitch 0.1: ceil(5.5) = 6 on the whole profile, round(5.0) = 5 in a region.
    struct Case {
        // Samples a and b are the valid neighbours, so a span of 6 means five missing points.
        int span;  // b - a of the gap
        bool region;
        bool null_fill;
        bool recorded;
    };
    const Case cases[] = {{6, false, false, false},
                          {7, false, false, true},
                          {5, true, false, false},
                          {6, true, false, true},
                          {7, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "span " << c.span << (c.region ? " region" : " whole"));
        auto profile = testing::UniformProfile(0.0, kStripPitch, 60, [](double x) { return 0.02 * x; });
        for (int i = 21; i < 20 + c.span; ++i) {
            profile.profile_data_z32[static_cast<std::size_t>(i)] = 1e9;
        }
        Par settings;
        settings.max_gap = 0.5;
        settings.null_fill = c.null_fill;
        settings.null_fill_value = -3.0;
        settings.region_enabled = c.region ? 1.0 : 0.0;
        // The region reaches x = 5.9, the last of the 60 samples, so cropping drops nothing and
        // indices agree between both modes.
        settings.region = {0.0, -10.0, 5.9, 20.0};
        Strip::GapList gaps;
        std::vector<double> x;
        std::vector<double> z;
        Strip::process_data(profile, settings, gaps, x, z);
        ASSERT_EQ(z.size(), 60u);
        ASSERT_EQ(x.size(), 60u);
        if (c.recorded) {
            ASSERT_EQ(gaps.size(), 1u);
            // A recorded gap is named by its valid neighbours, {20, 27} for a span of 7, and its
            // samples keep the missing marker.
            EXPECT_EQ(gaps[0], (std::vector<int>{20, 20 + c.span}));
            EXPECT_EQ(z[21], 1e9);
        } else {
            EXPECT_TRUE(gaps.empty());
            // A bridged sample lies back on z = 0.02 x. Null filling writes its fixed value even
            // for the span of 7, which is too wide to bridge.
            EXPECT_NEAR(z[21], c.null_fill ? -3.0 : 0.02 * 2.1, 1e-12);
        }
    }
}

TEST(Strip, DifferencePlanesMeasureAgainstTheChosenBase) {
    // Left level 0, a part at 2 over [3, 7], right level 0.5.
    const auto profile = testing::UniformProfile(
        0.0, kStripPitch, 101, [](double x) { return x > 2.95 && x < 7.05 ? 2.0 : (x < 5.0 ? 0.0 : 0.5); });
    Par settings;
    settings.strip_type = 1;
    settings.threshold = 0.3;
    settings.left_line_regions = {true, {{0.0, -10.0, 2.5, 20.0}}};
    settings.right_line_regions = {true, {{7.5, -10.0, 2.5, 20.0}}};
    const double slope = 0.5 / 4.0;
    // Dividing by this, about 1.0078, turns a vertical distance into one square to the sloped
    // base. The level top from 3 to 7 also shortens by it when projected, so the width is 4 /
    // stretch, not 4 * stretch.
    const double stretch = std::sqrt(1.0 + slope * slope);
    struct Case {
        area_type base;
        double height;
        double width;
        double area;
    };
    // The one-sided bases are level, so the residual is constant and the areas are 8.2 and 6.15.
    // Against the sloped base the residuals average 1.75, and 41 * 1.75 = 71.75: area sums
    // vertical residuals although height is measured square to the base.
    const Case cases[] = {{area_type::left_line, 2.0, 4.0, kStripPitch * 41 * 2.0},
                          {area_type::right_line, 1.5, 4.0, kStripPitch * 41 * 1.5},
                          {area_type::left_and_right, 2.0 / stretch, 4.0 / stretch, kStripPitch * 71.75}};
    // Base 2 is the line through (3, 0) and (7, 0.5): residuals 2.375 - x / 8 over the 41 points.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.base));
        settings.base_type = c.base;
        const StripRun run = RunStrip(profile, settings);
        ASSERT_TRUE(run.lines.left_valid && run.lines.right_valid);
        EXPECT_NEAR(run.lines.right_intercept, 0.5, 1e-9);
        ASSERT_EQ(run.results.size(), 1u);
        const tool_result& strip = run.results[0];
        EXPECT_NEAR(strip.left_point[0], 3.0, 1e-9);
        EXPECT_NEAR(strip.right_point[0], 7.0, 1e-9);
        EXPECT_NEAR(strip.height, c.height, 1e-9);
        EXPECT_NEAR(strip.width, c.width, 1e-9);
        EXPECT_NEAR(strip.area, c.area, 1e-9);
        EXPECT_NEAR(strip.centre_point[0], 3.0, 1e-9);  // the first greatest distance
    }
    // Equal reference heights: the base is level.
    const auto level = testing::UniformProfile(0.0, kStripPitch, 101,
                                               [](double x) { return x > 2.95 && x < 7.05 ? 2.0 : 0.0; });
    settings.base_type = area_type::left_and_right;
    const StripRun run = RunStrip(level, settings);
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_NEAR(run.results[0].height, 2.0, 1e-12);
    EXPECT_NEAR(run.results[0].width, 4.0, 1e-9);
}

TEST(Strip, EdgeListFollowsRunsThresholdAndOpenEnds) {
    const std::vector<double> x{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        const char* name;
        std::vector<double> z;
        Strip::GapList gaps;
        std::vector<int> edges;
    };
    // Edges come in pairs of first and last index above the threshold, both inclusive, so a single
    // point gives {2, 2}. In the fourth case the gap's valid neighbours 2 and 5 end one strip and
    // begin the next. In the last, the gap cuts sample 0 off from the rest, and it is dropped
    // although it stands above.
    const Case cases[] = {
        {"all above: one strip", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {}, {0, 9}},
        {"exactly at the threshold is not above", {0, 1, 2, 1, 0, 0, 0, 0, 0, 0}, {}, {2, 2}},
        {"starts above, ends above", {2, 2, 0, 0, 2, 2, 0, 0, 2, 2}, {}, {0, 1, 4, 5, 8, 9}},
        {"a recorded gap splits a strip", {2, 2, 2, 1e9, 1e9, 2, 2, 2, 0, 0}, {{2, 5}}, {0, 2, 5, 7}},
        {"a run of one point gives nothing", {2, 1e9, 1e9, 0, 0, 0, 0, 0, 0, 0}, {{0, 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // find_edge adds an entry at each end of the list it is given, here {0, 0} and {9, 9}, so
        // it works on a copy of the case's list.
        Strip::GapList gaps = c.gaps;
        std::vector<int> edges;
        Strip::find_edge(x, c.z, gaps, 0.0, 0.0, 1.0, edges);
        EXPECT_EQ(edges, c.edges);
        EXPECT_EQ(gaps.front(), (std::vector<int>{0, 0}));
        EXPECT_EQ(gaps.back(), (std::vector<int>{9, 9}));
    }
}

TEST(Strip, MinimumWidthIsStrictForSamePlaneOnlyAndDifferenceBasesMayBeFlat) {
    const std::vector<double> x{0, 1, 2, 3, 4};
    const std::vector<double> z{0, 2, 2, 2, 0};
    std::vector<tool_result> results;
    // The strip runs from x = 1 to 3, so a limit of 2.0 rejects it and 1.99 accepts it. Minimum
    // height comes before minimum width here; find_difference_strip takes them the other way
    // round.
    Strip::find_same_strip(x, z, 0.0, 0.0, 1.0, {1, 3}, 0.5, 2.0, results);
    EXPECT_TRUE(results.empty());
    Strip::find_same_strip(x, z, 0.0, 0.0, 1.0, {1, 3}, 0.5, 1.99, results);
    EXPECT_EQ(results.size(), 1u);

    results.clear();
    // The same width of 2 passes a limit of 2.0 in this search.
    Strip::find_difference_strip(x, z, 0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 0.5, area_type::left_line, results);
    ASSERT_EQ(results.size(), 1u);
    // A right base through the strip's top: nothing stands above it.
    results.clear();
    const std::vector<double> top{0, 2, 2, 2, 0};
    // Against the right line at z = 2 the top has residual 0, which exceeds the threshold of -1,
    // while the outer points at -2 do not. The strip has height 0, and a minimum height of 0 lets
    // it through.
    Strip::find_difference_strip(x, top, 0.0, 0.0, 0.0, 2.0, -1.0, 0.0, 0.0, area_type::right_line, results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].height, 0.0);
    EXPECT_EQ(results[0].area, 0.0);
    EXPECT_TRUE(results[0].points.empty());
    EXPECT_EQ(results[0].centre_point, results[0].left_point);
    // Results are appended, not replaced: the list still holds the strip from the call before, so
    // a size of 1 shows that minimum height 0.1 refused this one.
    Strip::find_difference_strip(x, top, 0.0, 0.0, 0.0, 2.0, -1.0, 0.0, 0.1, area_type::right_line, results);
    EXPECT_EQ(results.size(), 1u);
}

TEST(Strip, ProfilesThatCannotBeSearchedGiveNoStripsAndNoFault) {
    auto allMissing = BlocksOnSlope();
    std::fill(allMissing.profile_data_z32.begin(), allMissing.profile_data_z32.end(), 1e9);
    auto notNumbers = BlocksOnSlope();
    std::fill(notNumbers.profile_data_z32.begin() + 40, notNumbers.profile_data_z32.end(), kStripNaN);
    auto flatPitch = BlocksOnSlope();
    flatPitch.resolution = 0.0;
    auto shortZ = BlocksOnSlope();
    shortZ.profile_data_z32.resize(2);
    auto outside = SamePlane();
    outside.region_enabled = 1.0;
    // The profile ends at x = 10, so this region holds no sample.
    outside.region = {50.0, 0.0, 5.0, 5.0};
    auto unknownType = SamePlane();
    unknownType.strip_type = 5;
    auto difference = SamePlane();
    difference.strip_type = 1;
    difference.left_line_regions = {true, {{0.0, -50.0, 1.5, 100.0}}};
    difference.right_line_regions = {true, {{8.0, -50.0, 2.0, 100.0}}};
    const std::pair<scan::ProfileData, Par> cases[] = {
        {scan::ProfileData{}, SamePlane()}, {allMissing, SamePlane()},      {allMissing, difference},
        {notNumbers, SamePlane()},          {flatPitch, SamePlane()},       {shortZ, difference},
        {BlocksOnSlope(), outside},         {BlocksOnSlope(), unknownType},
    };
    int index = 0;
    for (const auto& [profile, settings] : cases) {
        SCOPED_TRACE(index++);
        const StripRun run = RunStrip(profile, settings);
        // An empty list passes; a strip that does come out must have finite measures.
        for (const tool_result& strip : run.results) {
            EXPECT_TRUE(std::isfinite(strip.height) && std::isfinite(strip.width) &&
                        std::isfinite(strip.area));
        }
    }
    // A failed fit reports its line as missing; an empty crop leaves the lines alone.
    EXPECT_FALSE(RunStrip(allMissing, SamePlane()).lines.same_plane_valid);
    // A failed difference-planes fit shows as a NaN slope, whereas the empty crop checked next
    // leaves the slope at line_result's initial 0.
    EXPECT_TRUE(std::isnan(RunStrip(allMissing, difference).lines.left_slope));
    EXPECT_EQ(RunStrip(BlocksOnSlope(), outside).lines.same_plane_slope, 0.0);
    // A null fit counts as a failed one.
    std::vector<tool_result> results;
    line_result lines;
    Strip::execute(nullptr, nullptr, nullptr, BlocksOnSlope(), SamePlane(), results, lines);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(lines.same_plane_valid);
}

}  // namespace
}  // namespace Quorvane::tools
