/*
 * Checks the edge search on synthetic height profiles with evenly spaced samples, where the place
 * and height of the step are known beforehand. IdealStep builds the usual profile and EdgeSettings
 * the settings, and Search runs compute_edge on a result seeded with NaN, so a centre that is
 * still NaN means no edge was reported. Two tests call process_data directly to look at the
 * prepared heights and the list of gaps, and the last test also calls best and first on their own.
 * A height of 1e9 marks a missing sample throughout.
 */
#include "Quorvane/Tools/profile/algorithms/ToolEdge.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr double kEdgeNaN = std::numeric_limits<double>::quiet_NaN();
// Sample i lies at x = 0.1 * i, so a step between samples 50 and 51 has its centre at 5.05.
constexpr double kEdgePitch = 0.1;
constexpr double kEdgeHeight = 2.0;

// Level 0 up to sample 50 (x 5.0), level kEdgeHeight from sample 51: the step lies at x 5.05.
scan::ProfileData IdealStep(double low = 0.0, double high = kEdgeHeight) {
    // The limit 5.05 lies halfway between two samples, so rounding in the sample positions cannot
    // move a sample to the other side of the step.
    return testing::UniformProfile(0.0, kEdgePitch, 101, [=](double x) { return x < 5.05 ? low : high; });
}

// The cases below pin the codes: selection 0 takes the strongest step, 1 the first and 2 the last;
// direction 1 accepts rising steps, 2 falling ones and 3 both. Gap, region and fill settings keep
// their defaults unless a test sets them afterwards.
ToolEdge::edge EdgeSettings(double stepWidth, double smoothing, std::int32_t selection,
                            std::int32_t direction) {
    ToolEdge::edge settings;
    settings.step_threshold = 0.5;
    settings.step_width = stepWidth;
    settings.step_smoothing = smoothing;
    settings.selection = selection;
    settings.direction = direction;
    return settings;
}

ToolEdge::edge_result Search(const scan::ProfileData& profile, const ToolEdge::edge& settings) {
    ToolEdge::edge_result result;
    // Only these three fields are seeded; the levels and side positions mean something only once
    // an edge was found.
    result.center_x = result.center_z = result.step_height = kEdgeNaN;
    ToolEdge::compute_edge(profile, settings, result);
    return result;
}

TEST(ToolEdge, IdealStepGivesCentreHeightAndLevelsForEachSpan) {
    struct Case {
        double step_width;
        std::int32_t selection;
        // Width 0.3 spans three pitches, so the sample pairs 48/51, 49/52 and 50/53 all straddle
        // the step with the full height. Their centres are 4.95, 5.05 and 5.15, which is why the
        // strongest gives 4.95 and the last 5.15.
        double centre;
    };
    // Even spans put the centre on a sample; the strongest and the first
    // take the lowest passing centre, the last the highest.
    const Case cases[] = {{0.0, 0, 5.05}, {0.0, 2, 5.05}, {0.2, 0, 5.0}, {0.2, 1, 5.0},
                          {0.2, 2, 5.1},  {0.3, 0, 4.95}, {0.3, 2, 5.15}};
    for (const Case& c : cases) {
        // Smoothing must not change the outcome here: the averaged samples reach outward from the
        // pair, 46 to 50 on the left and 51 to 55 on the right for the narrowest span, so no mean
        // mixes the two levels.
        for (const double smoothing : {0.0, 0.5}) {
            SCOPED_TRACE(::testing::Message() << "width " << c.step_width << " selection " << c.selection
                                              << " smoothing " << smoothing);
            const auto result = Search(IdealStep(), EdgeSettings(c.step_width, smoothing, c.selection, 1));
            EXPECT_NEAR(result.center_x, c.centre, 1e-9);
            EXPECT_NEAR(result.step_height, kEdgeHeight, 1e-12);
            EXPECT_NEAR(result.left_z, 0.0, 1e-12);
            EXPECT_NEAR(result.right_z, kEdgeHeight, 1e-12);
            EXPECT_NEAR(result.center_z, kEdgeHeight / 2.0, 1e-12);
            // The sides follow the configured width, not the span compared: with width 0.0 samples
            // 50 and 51 are still compared, yet both sides are reported at the centre 5.05.
            EXPECT_NEAR(result.left_x, c.centre - c.step_width / 2.0, 1e-9);
            EXPECT_NEAR(result.right_x, c.centre + c.step_width / 2.0, 1e-9);
        }
    }
}

TEST(ToolEdge, SmoothingAveragesTheValidLevelsOnEachSide) {
    // Spikes beside the step disturb single samples but not five-sample means.
    auto profile = IdealStep();
    profile.profile_data_z32[52] = 4.0;  // right side, 2nd of five
    profile.profile_data_z32[48] = 1e9;  // left side: left out of the mean
    const auto result = Search(profile, EdgeSettings(0.0, 0.5, 0, 1));
    // The pair 50/51 still wins with 2.4 - 0. One sample further right the left mean takes in a
    // 2.0 and becomes 2.0 / 4 = 0.5, leaving 1.9; one further left the right mean takes in a 0 and
    // drops to 2.0.
    EXPECT_NEAR(result.center_x, 5.05, 1e-9);
    EXPECT_NEAR(result.right_z, (4.0 * kEdgeHeight + 4.0) / 5.0, 1e-12);
    EXPECT_NEAR(result.left_z, 0.0, 1e-12);
}

TEST(ToolEdge, ThresholdDirectionAndRegionCases) {
    struct Case {
        const char* name;
        scan::ProfileData profile;
        ToolEdge::edge settings;
        double centre;  // NaN: no edge
    };
    auto atThreshold = EdgeSettings(0.0, 0.0, 0, 1);
    // A step of exactly 2.0 against a threshold of 2.0 must give no edge: the height has to exceed
    // the threshold.
    atThreshold.step_threshold = kEdgeHeight;
    // A plateau of height 2.0 between 3.05 and 7.05, so the rise and the fall are equally strong
    // and only the selection rule decides between them.
    auto bothWays = testing::UniformProfile(0.0, kEdgePitch, 101,
                                            [](double x) { return x < 3.05 ? 0.0 : (x < 7.05 ? 2.0 : 0.0); });
    auto narrowRegion = EdgeSettings(0.3, 0.0, 0, 1);
    narrowRegion.region_enabled = true;
    narrowRegion.region_x = 4.9;
    // The region runs from 4.9 to 5.2, exactly the span of 0.3, and that is not enough room for a
    // search.
    narrowRegion.region_width = 0.3;
    narrowRegion.region_z = -10.0;
    narrowRegion.region_height = 20.0;
    auto region = narrowRegion;
    // From 4.9 to 5.5 the pair 48/51 falls outside because sample 48 lies at 4.8. The first pair
    // that fits is 49/52, so the expected centre is 5.05 and not 4.95 as without a region.
    region.region_width = 0.6;
    auto bandExcludesTop = region;
    bandExcludesTop.region_height = 11.0;  // z up to 1: the upper level is cut away
    auto nullFilled = EdgeSettings(0.0, 0.0, 1, 3);
    nullFilled.null_fill = true;
    // Samples 21 and 22 are missing and take the height 3.0, so the first step is the rise from
    // sample 20 to 21, centred at 2.05.
    nullFilled.null_fill_value = 3.0;
    auto holes = testing::UniformProfile(0.0, kEdgePitch, 101,
                                         [](double x) { return x > 2.0 && x < 2.3 ? 1e9 : 0.0; });
    Case cases[] = {
        {"step equal to the threshold", IdealStep(), atThreshold, kEdgeNaN},
        {"rising step, falling asked", IdealStep(), EdgeSettings(0.0, 0.0, 0, 2), kEdgeNaN},
        {"falling step, falling asked", IdealStep(2.0, 0.0), EdgeSettings(0.0, 0.0, 0, 2), 5.05},
        {"direction not known", IdealStep(), EdgeSettings(0.0, 0.0, 0, 7), kEdgeNaN},
        {"equal rise and fall: the fall", bothWays, EdgeSettings(0.0, 0.0, 0, 3), 7.05},
        {"first of either", bothWays, EdgeSettings(0.0, 0.0, 1, 3), 3.05},
        {"last of either", bothWays, EdgeSettings(0.0, 0.0, 2, 3), 7.05},
        {"region no wider than the span", IdealStep(), narrowRegion, kEdgeNaN},
        {"region around the step", IdealStep(), region, 5.05},
        {"region band cuts the upper level", IdealStep(), bandExcludesTop, kEdgeNaN},
        {"filled gap steps up to the fill", holes, nullFilled, 2.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = Search(c.profile, c.settings);
        if (std::isnan(c.centre)) {
            EXPECT_TRUE(std::isnan(result.center_x)) << result.center_x;
        } else {
            EXPECT_NEAR(result.center_x, c.centre, 1e-9);
        }
    }
}

TEST(ToolEdge, GapsAreInterpolatedFilledLowOrRecordedByTheirLength) {
    // Bridging count ceil(0.25 / 0.1 + 0.5) = 3.
    struct Case {
        const char* name;
        double left;
        double right;
        // With a bridging count of 3, two missing points leave neighbours 20 and 23 three pitches
        // apart and are bridged; three missing points put them four apart, which is too far.
        int missing;  // points missing after sample 20
        bool null_fill;
        // Interpolation goes one third of the way from sample 20 to 23: 1.0 + 0.2 / 3. It applies
        // while the height change stays within three pitches, 0.3; a change of 0.5 takes the lower
        // of the two heights instead.
        double expected_middle;  // z at sample 21 after preparation
        bool recorded;
    };
    const Case cases[] = {
        {"short gap, small change: interpolated", 1.0, 1.2, 2, false, 1.0 + 0.2 / 3.0, false},
        {"short gap, change over three pitches: the lower side", 1.0, 1.5, 2, false, 1.0, false},
        {"short gap falling: the lower side", 2.0, 1.0, 2, false, 1.0, false},
        {"long gap: recorded", 1.0, 1.2, 3, false, 1e9, true},
        {"long gap with null fill", 1.0, 1.2, 3, true, -4.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto profile = testing::UniformProfile(0.0, kEdgePitch, 40,
                                               [&](double x) { return x < 2.05 ? c.left : c.right; });
        for (int i = 21; i <= 20 + c.missing; ++i) {
            profile.profile_data_z32[static_cast<std::size_t>(i)] = 1e9;
        }
        ToolEdge::edge settings = EdgeSettings(0.0, 0.0, 0, 3);
        settings.max_gap = 0.25;
        settings.null_fill = c.null_fill;
        settings.null_fill_value = -4.0;
        ToolEdge::GapList gaps;
        std::vector<double> x;
        std::vector<double> z;
        ToolEdge::process_data(profile, settings, gaps, x, z);
        ASSERT_EQ(z.size(), 40u);
        EXPECT_NEAR(z[21], c.expected_middle, 1e-12);
        EXPECT_EQ(gaps.size(), c.recorded ? 1u : 0u);
        // The x output stays empty for this uniform profile, while z keeps one height per sample.
        EXPECT_TRUE(x.empty());
    }
}

TEST(ToolEdge, RecordedGapsCountInTheWholeProfileAndEndsTakeTheFill) {
    // Missing are samples 31 to 37 in the middle, 0 to 2 at the start and 57 to 59 at the end.
    auto profile = testing::UniformProfile(0.0, kEdgePitch, 60, [](double x) {
        return (x > 3.05 && x < 3.75) || x < 0.25 || x > 5.65 ? 1e9 : 0.0;
    });
    ToolEdge::edge settings;
    settings.region_enabled = true;
    settings.region_x = 1.0;
    settings.region_width = 4.0;
    settings.region_z = -1.0;
    settings.region_height = 2.0;
    settings.max_gap = 0.2;
    ToolEdge::GapList gaps;
    std::vector<double> x;
    std::vector<double> z;
    ToolEdge::process_data(profile, settings, gaps, x, z);
    ASSERT_EQ(gaps.size(), 1u);
    // A recorded gap names the valid samples on both sides of it. The region starts at sample 10,
    // so indices counted from there would read 20 and 28.
    EXPECT_EQ(gaps[0], (std::vector<int>{30, 38}));

    settings.region_enabled = false;
    settings.null_fill = true;
    settings.null_fill_value = 7.0;
    // Emptied so that the check below speaks of the second call alone.
    gaps.clear();
    ToolEdge::process_data(profile, settings, gaps, x, z);
    EXPECT_TRUE(gaps.empty());
    EXPECT_EQ(z.front(), 7.0);
    EXPECT_EQ(z.back(), 7.0);
    EXPECT_EQ(z[33], 7.0);
}

TEST(ToolEdge, ProfilesThatCannotBeSearchedLeaveTheResultUntouched) {
    auto allMissing = IdealStep();
    std::fill(allMissing.profile_data_z32.begin(), allMissing.profile_data_z32.end(), 1e9);
    auto notNumbers = IdealStep();
    std::fill(notNumbers.profile_data_z32.begin(), notNumbers.profile_data_z32.end(), kEdgeNaN);
    auto flatPitch = IdealStep();
    flatPitch.resolution = 0.0004;
    auto shortZ = IdealStep();
    shortZ.profile_data_z32.resize(3);
    // This region covers x 50 to 55, while the profile ends at 10.0.
    auto outside = EdgeSettings(0.0, 0.0, 0, 3);
    outside.region_enabled = true;
    outside.region_x = 50.0;
    outside.region_width = 5.0;
    outside.region_height = 5.0;
    auto negativeWidth = EdgeSettings(-0.2, 0.0, 0, 3);
    auto hugeCounts = EdgeSettings(1e300, 1e300, 0, 3);
    hugeCounts.max_gap = 1e300;
    auto nanCounts = EdgeSettings(kEdgeNaN, kEdgeNaN, 0, 3);
    nanCounts.max_gap = kEdgeNaN;
    nanCounts.null_fill = true;
    const std::pair<scan::ProfileData, ToolEdge::edge> cases[] = {
        {scan::ProfileData{}, EdgeSettings(0.0, 0.0, 0, 3)},
        {allMissing, EdgeSettings(0.0, 0.5, 0, 3)},
        {notNumbers, EdgeSettings(0.2, 0.5, 1, 3)},
        {flatPitch, EdgeSettings(0.0, 0.0, 0, 3)},
        {shortZ, EdgeSettings(0.3, 0.0, 2, 3)},
        {IdealStep(), outside},
        {IdealStep(), negativeWidth},
        {IdealStep(), hugeCounts},
        {IdealStep(), nanCounts},
    };
    int index = 0;
    for (const auto& [profile, settings] : cases) {
        SCOPED_TRACE(index++);
        const auto result = Search(profile, settings);
        EXPECT_TRUE(std::isnan(result.center_x));
    }
    // The selection rules alone do not read outside the array for any span.
    std::vector<double> z(4, 0.0);
    ToolEdge::edge_result result;
    result.center_x = kEdgeNaN;
    // Four equal heights hold no step above the 0.5 threshold, so the centre must stay NaN; the
    // point is the index arguments at the last element and before the first.
    ToolEdge::best(z, 3, 3, EdgeSettings(0.0, 0.0, 0, 3), 0.0, kEdgePitch, 0, result);
    ToolEdge::first(z, -1, 1, EdgeSettings(0.0, 0.0, 0, 3), 0.0, kEdgePitch, 0, result);
    EXPECT_TRUE(std::isnan(result.center_x));
}

}  // namespace
}  // namespace Quorvane::tools
