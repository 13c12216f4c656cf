/*
 * Checks the part splitting and area integration of AdvancedArea on synthetic profiles whose
 * results can be worked out by hand. Most area checks go through a helper that runs Compute and
 * feeds its parts to Computearea, as production callers must. The remaining checks call the two
 * steps separately to look at part limits, tie-breaking and the refusal of unusable input.
 */
#include "Quorvane/Tools/profile/algorithms/AdvancedArea.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

using testing::UniformProfile;

struct Areas {
    bool ok = false;
    double above = 0.0;
    double below = 0.0;
    std::size_t segments = 0;
};

// A failed Compute leaves ok false and the areas at 0, so a caller can't tell from ok which of the
// two steps refused.
Areas Measure(const scan::ProfileData& profile, AdvancedArea& area) {
    Areas result;
    std::vector<AdvancedArea::PartResult> parts;
    if (!area.Compute(profile, parts)) {
        return result;
    }
    std::vector<AdvancedArea::Segment> up;
    std::vector<AdvancedArea::Segment> down;
    result.ok = area.Computearea(profile, parts, result.above, result.below, up, down);
    result.segments = up.size() + down.size();
    return result;
}

AdvancedArea Settings() {
    AdvancedArea area;
    // Gaps up to 0.5 are bridged, height jumps are not tested, and parts need a width of 1.0. The
    // order is gap width, gap height, minimum width, feature type.
    area.SetQuorvaPartParam({0.5, 0.0, 1.0, 0});
    return area;
}

TEST(AdvancedArea, RectangularAndTriangularBumpsGiveWidthTimesHeight) {
    AdvancedArea area = Settings();
    scan::ProfileData block =
        UniformProfile(0.0, 0.02, 1001, [](double x) { return (x >= 8.0 && x < 12.0) ? 2.0 : 0.0; });
    // Both bad samples lie on the plateau, at x = 10.00 and 10.02, so interpolation between
    // neighbours of height 2 restores the full block.
    block.profile_data_z32[500] = scan::InvalidValue;  // interpolated from its neighbours
    block.profile_data_z32[501] = std::numeric_limits<double>::quiet_NaN();
    Areas result = Measure(block, area);
    ASSERT_TRUE(result.ok);
    // The bump covers 200 samples of height 2 at pitch 0.02, which makes 8.
    EXPECT_NEAR(result.above, 4.0 * 2.0, 1e-9);
    EXPECT_NEAR(result.below, 0.0, 1e-9);
    // One part spans indexes 0 to 1000, and each sample after the first gives one segment, flat
    // ones included.
    EXPECT_EQ(result.segments, 1000u);

    const scan::ProfileData dent =
        UniformProfile(0.0, 0.02, 1001, [](double x) { return -std::max(0.0, 2.0 - std::fabs(x - 10.0)); });
    result = Measure(dent, area);
    ASSERT_TRUE(result.ok);
    // A triangle with base 4 and depth 2 has area 4. Its corners and tip fall on grid points, so
    // the sum over samples matches the exact area.
    EXPECT_NEAR(result.below, 4.0 * 2.0 / 2.0, 1e-9);
    EXPECT_NEAR(result.above, 0.0, 1e-9);
}

TEST(AdvancedArea, PartsSplitAtGapsAndKeepTheMinimumSpan) {
    // Points 0..49 and 100..149 of a flat line; the widths in index steps.
    scan::ProfileData profile = UniformProfile(0.0, 0.1, 150, [](double) { return 1.0; });
    for (std::size_t i = 50; i < 100; ++i) {
        profile.profile_data_z32[i] = scan::InvalidValue;
    }
    AdvancedArea area;
    // The gap limit is trunc(10) + 1 = 11 steps, while the hole from index 49 to 100 is 51 steps
    // wide, so the line splits in two.
    area.SetQuorvaPartParam({1.0, 0.0, 4.85, 2});  // W = trunc(48.5) + 1 = 49
    std::vector<AdvancedArea::PartResult> parts;
    ASSERT_TRUE(area.Compute(profile, parts));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].start_index, 0);
    EXPECT_EQ(parts[0].end_index, 49);
    EXPECT_NEAR(parts[0].x, 2.45, 1e-12);
    // Averaging uses up the counter, so stored parts carry 0.
    EXPECT_EQ(parts[1].point_count, 0);
    area.SetQuorvaPartParam({1.0, 0.0, 4.95, 2});  // W = 50: spans of 49 dropped
    ASSERT_TRUE(area.Compute(profile, parts));
    EXPECT_TRUE(parts.empty());
}

TEST(AdvancedArea, EqualSpansTakeTheLeftPartAndAChordOnTheProfileHasNoArea) {
    // Points 0..10 level at 1; a gap; points 30..40 at 1 with a peak of 3 at 35.
    scan::ProfileData profile = UniformProfile(0.0, 0.1, 41, [](double) { return 1.0; });
    for (std::size_t i = 11; i < 30; ++i) {
        profile.profile_data_z32[i] = scan::InvalidValue;
    }
    // The peak sits in the right part. Choosing that part by mistake would give a nonzero area
    // below.
    profile.profile_data_z32[35] = 3.0;
    AdvancedArea area;
    area.SetQuorvaPartParam({0.5, 0.0, 0.5, 0});  // G = W = 6 index steps
    std::vector<AdvancedArea::PartResult> parts;
    ASSERT_TRUE(area.Compute(profile, parts));
    ASSERT_EQ(parts.size(), 2u);
    // Starting at -1 proves that the areas are reset and not merely left at zero.
    double above = -1.0;
    double below = -1.0;
    std::vector<AdvancedArea::Segment> up;
    std::vector<AdvancedArea::Segment> down;
    ASSERT_TRUE(area.Computearea(profile, parts, above, below, up, down));
    EXPECT_EQ(area.base_part.start_index, 0);
    EXPECT_EQ(area.base_part.end_index, 10);
    EXPECT_EQ(above, 0.0);
    EXPECT_EQ(below, 0.0);
    // Points on the chord count as below, with no height.
    EXPECT_TRUE(up.empty());
    EXPECT_EQ(down.size(), 10u);

    // The mean point of a part of three points.
    AdvancedArea mean;
    // Zero widths still give limits of one step, so adjacent points join and the span of 2 is
    // kept.
    mean.SetQuorvaPartParam({0.0, 0.0, 0.0, 2});
    std::size_t i = 0;
    const double zs[] = {1.0, 2.0, 3.0};
    ASSERT_TRUE(mean.Compute(UniformProfile(0.0, 0.1, 3, [&](double) { return zs[i++]; }), parts));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NEAR(parts[0].x, 0.1, 1e-12);
    EXPECT_NEAR(parts[0].z, 2.0, 1e-12);
}

TEST(AdvancedArea, DegenerateInputsFail) {
    const auto flat = [](double) { return 1.0; };
    struct Case {
        const char* what;
        scan::ProfileData profile;
    };
    scan::ProfileData notUniform = UniformProfile(0.0, 0.02, 100, flat);
    notUniform.uniform_sampling = false;
    scan::ProfileData allMissing = UniformProfile(0.0, 0.02, 100, [](double) { return scan::InvalidValue; });
    scan::ProfileData nanZ = UniformProfile(0.0, 0.02, 100, [](double) { return std::nan(""); });
    scan::ProfileData onePoint = UniformProfile(0.0, 0.02, 100, flat);
    // Only index 0 stays measured.
    std::fill(onePoint.profile_data_z32.begin() + 1, onePoint.profile_data_z32.end(), scan::InvalidValue);
    const Case cases[] = {
        {"empty", scan::ProfileData{}},
        {"not uniform", notUniform},
        {"pitch 0.0005", UniformProfile(0.0, 0.0005, 100, flat)},
        {"all missing", allMissing},
        {"NaN Z", nanZ},
        {"one point", onePoint},
    };
    for (const Case& c : cases) {
        AdvancedArea area;
        // The minimum width of -1.0 lets a single point through as a part, so that case reaches
        // the chord check in Computearea instead of ending with an empty list.
        area.SetQuorvaPartParam({0.5, 0.0, -1.0, 0});
        EXPECT_FALSE(Measure(c.profile, area).ok) << c.what;
    }
    AdvancedArea area = Settings();
    // The profile ends at x = 1.98, so the region starting at 50 holds no sample and Compute
    // itself fails.
    area.SetRegion({true, {50.0, 0.0, 5.0, 5.0}});  // right of the profile
    std::vector<AdvancedArea::PartResult> parts;
    EXPECT_FALSE(area.Compute(UniformProfile(0.0, 0.02, 100, flat), parts));
    double above = 0.0;
    double below = 0.0;
    std::vector<AdvancedArea::Segment> up;
    std::vector<AdvancedArea::Segment> down;
    // An empty part list is refused even though the profile is good.
    EXPECT_FALSE(area.Computearea(UniformProfile(0.0, 0.02, 100, flat), {}, above, below, up, down));
}

}  // namespace
}  // namespace Quorvane::tools
