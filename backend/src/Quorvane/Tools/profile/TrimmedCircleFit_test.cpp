/*
 * Checks the trimmed circle fit on generated profiles whose circle is known: recovery behind
 * outliers, region limits, the rounding of the dropped share, and inputs that have no circle. The
 * tests go through one helper that discards the collected points, so they judge the return value
 * and the circle alone.
 */
#include "Quorvane/Tools/profile/TrimmedCircleFit.h"

#include "Quorvane/Tools/profile/CircleToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using Rounding = TrimmedCircleFit::TrimRounding;
// The flag is false, so the zero rectangle is not applied.
const TrimmedCircleFit::Region kWholeProfile{false, {0.0, 0.0, 0.0, 0.0}};

bool RunTrimmedFit(const scan::ProfileData& profile, const TrimmedCircleFit::Region& region, double percent,
                   Rounding rounding, TrimmedCircleFit::CircleValues& circle) {
    TrimmedCircleFit::Points points;
    return TrimmedCircleFit::Fit(profile, region, percent, rounding, circle, points);
}

TEST(TrimmedCircleFitTest, DroppingTheWorstPointsRecoversTheArcBehindOutliersAndGaps) {
    // The arc at 0.05 mm (about 200 points), a 1e9 run and ten points lifted by 0.5.
    auto arc = testing::CircleArc();
    // These ten samples are skipped as not measured and do not count toward the share that is
    // trimmed.
    for (std::size_t i = 250; i < 260; ++i) {
        arc->profile_data_z32[i] = scan::InvalidValue;
    }
    for (std::size_t i = 300; i < 310; ++i) {
        arc->profile_data_z32[i] += 0.5;
    }
    TrimmedCircleFit::CircleValues circle{};
    ASSERT_TRUE(RunTrimmedFit(*arc, kWholeProfile, 0.0, Rounding::TowardZero, circle));
    EXPECT_GT(std::fabs(std::get<2>(circle) - testing::kArcR), 1e-3);  // the lifted points pull it
    // Ten percent of roughly 190 usable points is about 19, enough to take out all ten lifted
    // points along with a few good ones.
    ASSERT_TRUE(RunTrimmedFit(*arc, kWholeProfile, 10.0, Rounding::TowardZero, circle));
    EXPECT_NEAR(std::get<0>(circle), testing::kArcX, 1e-6);
    EXPECT_NEAR(std::get<1>(circle), testing::kArcZ, 1e-6);
    EXPECT_NEAR(std::get<2>(circle), testing::kArcR, 1e-6);

    // A region: its edges included, a missing window fails.
    const TrimmedCircleFit::Region left{true, {10.0, -10.0, 4.0, 20.0}};
    ASSERT_TRUE(RunTrimmedFit(*testing::CircleArc(), left, 0.0, Rounding::TowardZero, circle));
    EXPECT_NEAR(std::get<2>(circle), testing::kArcR, 1e-6);
    // The window spans 10.01 to 10.03, narrower than one 0.05 step, so no sample falls inside it.
    const TrimmedCircleFit::Region between{true, {10.01, -10.0, 0.02, 20.0}};
    EXPECT_FALSE(RunTrimmedFit(*testing::CircleArc(), between, 0.0, Rounding::TowardZero, circle));
    // The window would run from 14 back to 12.
    const TrimmedCircleFit::Region negativeWidth{true, {14.0, -10.0, -2.0, 20.0}};
    EXPECT_FALSE(RunTrimmedFit(*testing::CircleArc(), negativeWidth, 0.0, Rounding::TowardZero, circle));
    // The x window is a normal one here, but no height is both at least 10 and at most -10, so no
    // points are collected and the fit stops at the point count.
    const TrimmedCircleFit::Region negativeHeight{true, {10.0, 10.0, 10.0, -20.0}};
    EXPECT_FALSE(RunTrimmedFit(*testing::CircleArc(), negativeHeight, 0.0, Rounding::TowardZero, circle));
}

TEST(TrimmedCircleFitTest, TrimCountRoundsPerToolAndNeverFitsMorePointsThanItHas) {
    // Four points on the unit circle about (1, 0), on a 1 mm grid with gaps.
    const auto four = testing::UniformProfile(0.0, 0.5, 5, [](double x) {
        return x == 1.5 || x == 0.5 ? std::sqrt(0.75)
                                    : (x == 1.0 ? scan::InvalidValue : (x == 0.0 ? 0.0 : 0.0));
    });
    TrimmedCircleFit::CircleValues circle{};
    // Ten percent of four points is 0.4, which both roundings turn into 0, so all four stay.
    EXPECT_TRUE(RunTrimmedFit(four, kWholeProfile, 10.0, Rounding::TowardZero, circle));
    EXPECT_NEAR(std::get<2>(circle), 1.0, 1e-9);
    EXPECT_TRUE(RunTrimmedFit(four, kWholeProfile, 10.0, Rounding::HalfAwayFromZero, circle));
    // Fifteen percent is 0.6: toward zero still drops nothing, while rounding drops one point and
    // the three that remain are refused by the second solve.
    EXPECT_TRUE(RunTrimmedFit(four, kWholeProfile, 15.0, Rounding::TowardZero, circle));
    EXPECT_FALSE(RunTrimmedFit(four, kWholeProfile, 15.0, Rounding::HalfAwayFromZero, circle));
    // A negative share drops nothing; a share above 100 % leaves one point, too few.
    EXPECT_TRUE(RunTrimmedFit(four, kWholeProfile, -50.0, Rounding::TowardZero, circle));
    // The share exceeds the point count and is capped at one less than it, so the second solve
    // gets a single point.
    EXPECT_FALSE(RunTrimmedFit(*testing::CircleArc(), kWholeProfile, 250.0, Rounding::TowardZero, circle));
}

TEST(TrimmedCircleFitTest, ProfilesWithoutACircleFail) {
    // A hundred points pass the minimum count, so it is the solve that has to turn down a straight
    // line.
    const auto line = testing::UniformProfile(0.0, 0.1, 100, [](double x) { return 0.5 * x; });
    const auto coincident = testing::UniformProfile(0.0, 0.1, 100, [](double) { return 1.0; });
    auto sameX = coincident;
    // Only the x values are overwritten; the fields that describe the grid stay as they were.
    sameX.profile_data_x32.assign(sameX.profile_data_x32.size(), 2.0);  // every point at (2, 1)
    auto notUniform = *testing::CircleArc();
    notUniform.uniform_sampling = false;
    const auto fine = *testing::CircleArc(0.0004);
    const scan::ProfileData empty;
    const std::pair<const char*, const scan::ProfileData*> cases[] = {{"line", &line},
                                                                      {"one place", &sameX},
                                                                      {"not uniform", &notUniform},
                                                                      {"too fine", &fine},
                                                                      {"empty", &empty}};
    for (const auto& [what, profile] : cases) {
        TrimmedCircleFit::CircleValues circle{};
        EXPECT_FALSE(RunTrimmedFit(*profile, kWholeProfile, 0.0, Rounding::TowardZero, circle)) << what;
    }
}

}  // namespace
}  // namespace Quorvane::tools
