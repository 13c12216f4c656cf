/*
 * Checks the matcher on synthetic profiles whose right answer is known in advance. Most cases
 * build a master, derive a measured profile from it by a known motion or shift, and expect compute
 * to return that motion and GetResult to report the remaining difference. The others call the
 * static helpers directly and pin down which grid positions stay missing and which inputs are
 * refused. Matcher prepares the object in the order that compute relies on.
 */
#include "Quorvane/Tools/profile/algorithms/TemplateMatch.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using Result = TemplateMatch::TemplateMatchResult;

constexpr double kInvalid = scan::InvalidValue;

// A non-flat, periodic master on X 0 .. 40 at 0.05 mm.
scan::ProfileData Master() {
    // The sine repeats about every 9 mm (2 pi / 0.7), while the ramp lifts each repeat by about
    // 0.45, so a shift by one period does not lay the profile onto itself.
    return testing::UniformProfile(0.0, 0.05, 800,
                                   [](double x) { return 2.0 * std::sin(x * 0.7) + 0.05 * x; });
}

TemplateMatch Matcher(const scan::ProfileData& master, int iterations = 3) {
    TemplateMatch match;
    match.master = master;
    match.master_valid = true;
    match.param->max_iteration = iterations;
    // Covers X 5 to 35 and Z -10 to 10, which leaves 5 mm of master free at either end; the shifts
    // used below are at most 0.5 mm, so the window still finds measured points.
    match.param->region = {true, {5.0, -10.0, 30.0, 20.0}};
    // Has to follow the assignments of master and region, since it reads both; changing either
    // afterwards would leave window_master stale.
    match.window_master_valid =
        TemplateMatch::LinearInterpolation(match.master, match.window_master, match.param->region);
    return match;
}

TEST(TemplateMatch, MovedMasterGivesItsMotionBack) {
    const scan::ProfileData master = Master();
    struct Case {
        double angle;
        double tx;
        double tz;
    };
    // Angles are in radians. The second case moves by exactly three grid steps (0.15 / 0.05); the
    // last two combine a turn with both shifts, with opposite signs.
    const Case cases[] = {{0.0, 0.0, 0.0}, {0.0, 0.15, 0.0}, {0.02, 0.3, -0.4}, {-0.015, -0.2, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.angle << " " << c.tx << " " << c.tz);
        // The measured profile is the master moved back; laying it onto the
        // master takes the forward motion.
        scan::ProfileData measured;
        TemplateMatch::TransProfile(master, measured, c.angle, c.tx, c.tz, false);
        // Allows 40 iterations instead of the default 3, so the turned cases have room to settle
        // before the tolerances are checked.
        TemplateMatch match = Matcher(master, 40);
        ASSERT_TRUE(match.window_master_valid);
        auto result = std::make_shared<Result>();
        ASSERT_TRUE(match.compute(measured, result));
        // Point pairs share their X, so a turn leaves up to about half a
        // grid step of X uncertain; without a turn the motion comes back whole.
        const double slack = c.angle == 0.0 ? 1e-6 : 0.03;
        EXPECT_NEAR(result->angle, c.angle, c.angle == 0.0 ? 1e-9 : 1e-3);
        EXPECT_NEAR(result->trans_x, c.tx, slack);
        EXPECT_NEAR(result->trans_z, c.tz, slack);

        scan::ProfileData aligned;
        scan::ProfileData difference;
        // GetResult compares and does not align, so the found motion is applied here first, with
        // forward true as the inverse of the false that built the measured profile.
        TemplateMatch::TransProfile(measured, aligned, result->angle, result->trans_x, result->trans_z, true);
        ASSERT_TRUE(match.GetResult(aligned, result, difference));
        EXPECT_LT(result->difference_average, c.angle == 0.0 ? 1e-6 : 0.03);
        EXPECT_GT(result->matching_score, 0.999);
        EXPECT_GE(result->variance, 0.0);
    }
}

TEST(TemplateMatch, IdenticalProfilesMatchExactly) {
    const scan::ProfileData master = Master();
    TemplateMatch match = Matcher(master);
    auto result = std::make_shared<Result>();
    ASSERT_TRUE(match.compute(master, result));
    EXPECT_NEAR(result->angle, 0.0, 1e-9);
    EXPECT_NEAR(result->trans_x, 0.0, 1e-9);
    EXPECT_NEAR(result->trans_z, 0.0, 1e-9);
    scan::ProfileData difference;
    // The motion found is zero, so the master can go in as the aligned profile without being
    // moved.
    ASSERT_TRUE(match.GetResult(master, result, difference));
    EXPECT_NEAR(result->max_height_difference, 0.0, 1e-12);
    EXPECT_NEAR(result->matching_score, 1.0, 1e-12);
    EXPECT_EQ(result->standard_deviation, 0.0);
}

TEST(TemplateMatch, LevelProfilesStayFinite) {
    const scan::ProfileData master = testing::UniformProfile(0.0, 0.05, 800, [](double) { return 1.0; });
    const scan::ProfileData measured = testing::UniformProfile(0.0, 0.05, 800, [](double) { return 1.4; });
    TemplateMatch match = Matcher(master);
    // A level profile fits equally well at every X shift, so the coarse search would have nothing
    // to choose by.
    match.param->coarse_align = false;
    auto result = std::make_shared<Result>();
    ASSERT_TRUE(match.compute(measured, result));
    EXPECT_TRUE(std::isfinite(result->angle));
    EXPECT_TRUE(std::isfinite(result->trans_x));
    // Master height 1.0 minus measured height 1.4 gives -0.4.
    EXPECT_NEAR(result->trans_z, -0.4, 1e-9);
    scan::ProfileData difference;
    // The measured profile goes in unmoved on purpose of the check below: the 0.4 offset must
    // still be there as the average difference.
    ASSERT_TRUE(match.GetResult(measured, result, difference));
    EXPECT_NEAR(result->matching_score, 1.0, 1e-12);  // proportional heights
    EXPECT_NEAR(result->difference_average, 0.4, 1e-9);
    // A constant difference has no spread, and a variance rounded to just below zero would turn
    // its square root into NaN.
    EXPECT_GE(result->variance, 0.0);
    EXPECT_FALSE(std::isnan(result->standard_deviation));
}

TEST(TemplateMatch, CoarseSearchFindsWholeStepShiftsBothWays) {
    const scan::ProfileData master = Master();
    for (int steps : {-3, 3, 10}) {
        SCOPED_TRACE(steps);
        scan::ProfileData measured = master;
        for (std::size_t i = 0; i < measured.profile_data_z32.size(); ++i) {
            // Signed arithmetic is needed because steps can be negative: with -3, sample 0 would
            // come from -3 and becomes missing. With 10, samples 790 to 799 have no source and
            // become missing.
            const long long from = static_cast<long long>(i) + steps;
            measured.profile_data_z32[i] =
                from >= 0 && from < 800 ? master.profile_data_z32[static_cast<std::size_t>(from)] : kInvalid;
        }
        TemplateMatch match = Matcher(master);
        // Without the fine step the shift comes from the coarse search alone, so it must land on a
        // whole number of grid steps, such as 10 * 0.05 = 0.5 mm.
        match.param->fine_align = false;
        auto result = std::make_shared<Result>();
        ASSERT_TRUE(match.compute(measured, result));
        // Point i of the measured profile is master point i + steps.
        EXPECT_NEAR(result->trans_x, steps * 0.05, 1e-9);
    }
}

TEST(TemplateMatch, WindowCopyBridgesInnerGapsAndLeavesItsLastSampleMissing) {
    scan::ProfileData source = testing::UniformProfile(0.0, 1.0, 8, [](double x) { return x; });
    source.profile_data_z32[2] = kInvalid;
    source.profile_data_z32[3] = kInvalid;
    source.profile_data_z32[7] = 100.0;  // outside the Z band below
    scan::ProfileData copy;
    ASSERT_TRUE(TemplateMatch::LinearInterpolation(source, copy, {true, {0.0, -1.0, 7.0, 50.0}}));
    // Samples 2 and 3 lie on the line from 1 at sample 1 to 4 at sample 4, hence 2 and 3. Sample 7
    // falls outside the band of -1 to 49.
    const std::vector<double> expected = {0, 1, 2, 3, 4, 5, 6, kInvalid};
    EXPECT_EQ(copy.profile_data_z32, expected);
    // With sample 7 measured again and the region off, the last sample of the copy is still
    // expected to be missing.
    source.profile_data_z32[7] = 7.0;
    ASSERT_TRUE(TemplateMatch::LinearInterpolation(source, copy, {false, {}}));
    EXPECT_EQ(copy.profile_data_z32[6], 6.0);
    EXPECT_EQ(copy.profile_data_z32.back(), kInvalid);
    // A gap that only the last sample would close stays open.
    source.profile_data_z32[5] = kInvalid;
    source.profile_data_z32[6] = kInvalid;
    ASSERT_TRUE(TemplateMatch::LinearInterpolation(source, copy, {false, {}}));
    EXPECT_EQ(copy.profile_data_z32[5], kInvalid);
    EXPECT_EQ(copy.profile_data_z32[6], kInvalid);
    // Windows of two points or beside the profile.
    EXPECT_FALSE(TemplateMatch::LinearInterpolation(source, copy, {true, {20.0, -1.0, 5.0, 50.0}}));
    EXPECT_FALSE(TemplateMatch::LinearInterpolation(
        testing::UniformProfile(0.0, 1.0, 2, [](double) { return 0.0; }), copy, {false, {}}));
}

TEST(TemplateMatch, ResamplingSkipsPairsReachingOutsideTheGrid) {
    const scan::ProfileData source = testing::UniformProfile(0.0, 1.0, 5, [](double x) { return x; });
    scan::ProfileData moved;
    TemplateMatch::TransProfile(source, moved, 0.0, 0.5, 0.0, true);
    // Shifted by half a step: position 0 lies before the first moved point.
    EXPECT_EQ(moved.profile_data_z32[0], kInvalid);
    // The moved points sit at 0.5, 1.5 and so on with their old heights, so position 1 lies
    // halfway between heights 0 and 1 and gets 0.5.
    for (int i = 1; i < 5; ++i) {
        EXPECT_NEAR(moved.profile_data_z32[i], i - 0.5, 1e-12) << i;
    }
    EXPECT_EQ(moved.profile_data_x32.size(), 5u);

    // A steep profile turned a little: its moved points lie almost two
    // steps apart, so the first pair reaches from before the grid into it
    // and sets nothing; position 0 stays missing, position 1 comes from the
    // second pair.
    const scan::ProfileData steep = testing::UniformProfile(0.0, 1.0, 5, [](double x) { return -10.0 * x; });
    // The turn maps x to x cos - z sin + tx and z to x sin + z cos + tz. With z = -10x, points 0,
    // 1 and 2 land at about -1, 0.993 and 2.987.
    const double c = std::cos(0.1);
    const double s = std::sin(0.1);
    TemplateMatch::TransProfile(steep, moved, 0.1, -1.0, 0.0, true);
    const double x0 = -1.0;
    const double x1 = -1.0 + c + 10.0 * s;
    const double z1 = s - 10.0 * c;
    // Guards the geometry the case depends on: the first pair must start before position 0. The
    // later check on x1 makes sure position 1 falls inside the second pair.
    ASSERT_LT(std::ceil(x0), 0.0);
    EXPECT_EQ(moved.profile_data_z32[0], kInvalid);
    const double x2 = -1.0 + 2.0 * c + 20.0 * s;
    const double z2 = 2.0 * s - 20.0 * c;
    ASSERT_LT(x1, 1.0);
    EXPECT_NEAR(moved.profile_data_z32[1], z1 + (z2 - z1) * (1.0 - x1) / (x2 - x1), 1e-12);
}

TEST(TemplateMatch, RefusesGridsThatDoNotFitTheMaster) {
    const scan::ProfileData master = Master();
    TemplateMatch match = Matcher(master);
    auto result = std::make_shared<Result>();
    scan::ProfileData nearly = master;
    // The pitch error adds up to about 0.04 mm over 800 points. compute accepts that, while
    // GetResult, which compares sample by sample, does not.
    nearly.resolution += 0.00005;
    EXPECT_TRUE(match.compute(nearly, result));
    scan::ProfileData difference;
    EXPECT_FALSE(match.GetResult(nearly, result, difference));
    scan::ProfileData moved = master;
    // One grid step of offset in the origin is enough for compute to refuse.
    moved.x_begin += 0.05;
    EXPECT_FALSE(match.compute(moved, result));
    // master_valid is still true here, so the window flag alone must stop compute.
    match.window_master_valid = false;
    EXPECT_FALSE(match.compute(master, result));
}

}  // namespace
}  // namespace Quorvane::tools
