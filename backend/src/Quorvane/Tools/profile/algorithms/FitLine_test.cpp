#include "Quorvane/Tools/profile/algorithms/FitLine.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace Quorvane::tools {
namespace {

using testing::ListOf;
using testing::PointProfile;
using testing::UniformProfile;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// z = 0.5 x + 2 on [0, 10) at 0.02 mm, with a missing, a NaN and an inf point.
scan::ProfileData SlopedLine() {
    scan::ProfileData profile = UniformProfile(0.0, 0.02, 500, [](double x) { return 0.5 * x + 2.0; });
    profile.profile_data_z32[10] = scan::InvalidValue;
    profile.profile_data_z32[20] = kNaN;
    profile.profile_data_z32[30] = kInf;
    return profile;
}

enum class Fit { LeastSquares, OrthogonalOne, OrthogonalSeveral };

bool RunFit(const FitLine& fit, Fit which, const scan::ProfileData& profile, FitLine::LineParam& line) {
    switch (which) {
        case Fit::LeastSquares:
            return fit.GetFitLineResult1(ListOf(profile), line);
        case Fit::OrthogonalOne:
            return fit.GetFitLineResult2(profile, line);
        case Fit::OrthogonalSeveral:
            return fit.GetFitLineResult2(ListOf(profile), line);
    }
    return false;
}

class EveryFit : public ::testing::TestWithParam<Fit> {};

TEST_P(EveryFit, AllValidPointsGiveTheLine) {
    FitLine fit;
    FitLine::LineParam line;
    ASSERT_TRUE(RunFit(fit, GetParam(), SlopedLine(), line));
    EXPECT_NEAR(line.k, 0.5, 1e-9);
    EXPECT_NEAR(line.b, 2.0, 1e-9);
}

// Spikes above the line lie outside the Z bands; the bands hold the line.
TEST_P(EveryFit, ZBandsOfRectanglesDropSpikesOnGridAndPointPath) {
    scan::ProfileData profile = SlopedLine();
    for (std::size_t i = 5; i < profile.profile_data_z32.size(); i += 37) {
        profile.profile_data_z32[i] += 3.0;
    }
    FitLine fit;
    fit.SetFitRegion({true, {{6.0, 4.0, 3.9, 2.0}, {0.0, 1.9, 4.0, 2.2}}});
    ASSERT_EQ(fit.fit_regions.size(), 2u);
    EXPECT_EQ(fit.fit_regions[0], (FitLine::Bounds{0.0, 1.9, 4.0, 4.1}));
    for (bool uniform : {true, false}) {
        profile.uniform_sampling = uniform;
        FitLine::LineParam line;
        ASSERT_TRUE(RunFit(fit, GetParam(), profile, line)) << uniform;
        EXPECT_NEAR(line.k, 0.5, 1e-9) << uniform;
        EXPECT_NEAR(line.b, 2.0, 1e-9) << uniform;
    }
}

TEST_P(EveryFit, TwoPointsGiveTheirLineOnePointFails) {
    FitLine fit;
    FitLine::LineParam line;
    ASSERT_TRUE(RunFit(fit, GetParam(), PointProfile({1.0, 3.0}, {2.0, 3.0}), line));
    EXPECT_NEAR(line.k, 0.5, 1e-12);
    EXPECT_NEAR(line.b, 1.5, 1e-12);
    line = FitLine::LineParam{};
    line.k = 7.0;
    EXPECT_FALSE(RunFit(fit, GetParam(), PointProfile({1.0, 3.0}, {2.0, scan::InvalidValue}), line));
    EXPECT_EQ(line.k, 7.0);
}

// Inputs that give no line: false and the record as it was, never a
// non-finite success.
TEST_P(EveryFit, DegenerateInputsFail) {
    const double missing = scan::InvalidValue;
    struct Case {
        const char* what;
        scan::ProfileData profile;
        bool regions;
    };
    scan::ProfileData fineGrid = UniformProfile(0.0, 0.0005, 100, [](double x) { return x; });
    const Case cases[] = {
        {"empty", scan::ProfileData{}, false},
        {"all missing", PointProfile({0, 1, 2}, {missing, missing, missing}), false},
        {"NaN and inf", PointProfile({0, 1, 2}, {kNaN, kInf, -kInf}), false},
        {"identical", PointProfile({4, 4, 4, 4}, {2, 2, 2, 2}), false},
        {"regions enabled, none given", SlopedLine(), true},
        {"one region right of the grid", SlopedLine(), true},
    };
    for (const Case& c : cases) {
        if (GetParam() == Fit::OrthogonalSeveral && std::string(c.what) == "identical") {
            continue;  // the vertical guard's steep line, finite
        }
        FitLine fit;
        if (c.regions) {
            std::vector<FitLine::Region> regions;
            if (std::string(c.what) == "one region right of the grid") {
                regions.push_back({20.0, -100.0, 5.0, 200.0});
            }
            fit.SetFitRegion({true, regions});
        }
        FitLine::LineParam line;
        line.k = 3.0;
        line.b = 4.0;
        EXPECT_FALSE(RunFit(fit, GetParam(), c.profile, line)) << c.what;
        EXPECT_EQ(line.k, 3.0) << c.what;
        EXPECT_EQ(line.b, 4.0) << c.what;
    }
    // A pitch of 0.0005 is no grid: the regions are tested point by point.
    FitLine fit;
    fit.SetFitRegion({true, {{0.0, 0.0, 0.05, 1.0}}});
    FitLine::LineParam line;
    ASSERT_TRUE(RunFit(fit, GetParam(), fineGrid, line));
    EXPECT_NEAR(line.k, 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(FitLine, EveryFit,
                         ::testing::Values(Fit::LeastSquares, Fit::OrthogonalOne, Fit::OrthogonalSeveral));

TEST(FitLine, VerticalPointsGiveSteepLineOnlyInSeveralProfileOrthogonalFit) {
    const scan::ProfileData vertical = PointProfile({2.5, 2.5, 2.5}, {1.0, 2.0, 4.0});
    FitLine fit;
    FitLine::LineParam line;
    ASSERT_TRUE(fit.GetFitLineResult2(ListOf(vertical), line));
    EXPECT_EQ(line.k, 10000.0);
    EXPECT_EQ(line.b, -25000.0);
    EXPECT_EQ(line.fit_k, 10000.0);
    line = FitLine::LineParam{};
    EXPECT_FALSE(fit.GetFitLineResult2(vertical, line));
    EXPECT_FALSE(fit.GetFitLineResult1(ListOf(vertical), line));
    EXPECT_EQ(line.k, 0.0);
}

TEST(FitLine, IndexWindowUsesTheExactPitchWithHalfAMicrometreAtTheEdges) {
    int first = 0;
    int last = 0;
    FitLine::GetRectIndex(0.0, 0.0125, 2000, 12.5, 12.5, first, last);
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(last, 1000);
    FitLine::GetRectIndex(0.0, 0.02, 100, 1.0004, 1.0196, first, last);
    EXPECT_EQ(first, 50);
    EXPECT_EQ(last, 51);
    FitLine::GetRectIndex(0.0, 0.02, 100, 1.0006, 1.0194, first, last);
    EXPECT_EQ(first, 51);
    EXPECT_EQ(last, 50);
    FitLine::GetRectIndex(0.0, 0.02, 100, -5.0, 50.0, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 99);
    for (double pitch : {0.0005, 0.0, -0.02, kNaN}) {
        FitLine::GetRectIndex(0.0, pitch, 100, 0.0, 1.0, first, last);
        EXPECT_TRUE((IndexWindow{first, last}.Misses(100))) << pitch;
    }
}

// Two regions on one X window: the first band rejects the upper part, which
// the second band takes; a third region starts at the last index of the
// others. The second region ends at the last examined index (300) and is
// passed over; the third one's scan starts at that index, so the seam point
// is examined, and taken, a second time.
TEST(FitLine, LookAheadTakesPointsOfLaterBandsAndTheSeamPointTwice) {
    const scan::ProfileData profile = UniformProfile(0.0, 0.02, 500, [](double x) { return x; });
    FitLine fit;
    fit.SetFitRegion({true, {{0.0, -1.0, 6.0, 4.0}, {0.001, 3.0, 6.0, 4.0}, {6.0, -1.0, 4.0, 12.0}}});
    FitLine::LineParam line;
    line.collect_points = true;
    line.points.push_back(FitLine::PointEntry{-7, 0.0, 0.0});  // kept: the fit only appends
    ASSERT_TRUE(fit.GetFitLineResult2(ListOf(profile), line));
    EXPECT_NEAR(line.k, 1.0, 1e-9);
    EXPECT_NEAR(line.b, 0.0, 1e-9);
    ASSERT_EQ(line.points.size(), 502u);
    EXPECT_EQ(line.points.front().index, -7);
    std::map<int, int> seen;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
        ++seen[line.points[i].index];
    }
    EXPECT_EQ(seen.size(), 500u);
    for (const auto& [index, times] : seen) {
        EXPECT_EQ(times, index == 300 ? 2 : 1) << index;
    }
}

// Points 0..9 on z = x; point 5 lies off the line at z = 100. The first
// region's window is 0..5 with a band that rejects point 5, the second's
// 5..9 with a band that takes it: the seam point is examined again by the
// second region. The several-profile orthogonal fit passes over a region
// whose window ends exactly at the last examined index.
TEST(FitLine, SeamPointIsExaminedAgainByTheNextRegion) {
    scan::ProfileData profile = UniformProfile(0.0, 1.0, 10, [](double x) { return x; });
    profile.profile_data_z32[5] = 100.0;
    FitLine fit;
    fit.SetFitRegion({true, {{0.0, -1.0, 5.0, 11.0}, {5.0, -1.0, 4.0, 200.0}}});
    FitLine::LineParam line;
    line.collect_points = true;
    ASSERT_TRUE(fit.GetFitLineResult2(ListOf(profile), line));
    std::vector<int> indices;
    for (const FitLine::PointEntry& p : line.points) {
        indices.push_back(p.index);
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9}));

    // Window 0..0 ends at the starting index 0: the least-squares fit takes
    // point 0 (moved to z = 1), the several-profile orthogonal fit passes
    // over it.
    profile.profile_data_z32[0] = 1.0;
    FitLine single;
    single.SetFitRegion({true, {{0.0, -1.0, 0.2, 2.0}, {3.0, -1.0, 1.0, 10.0}}});
    FitLine::LineParam ls;
    ASSERT_TRUE(single.GetFitLineResult1(ListOf(profile), ls));  // (0, 1), (3, 3), (4, 4)
    EXPECT_NEAR(ls.k, 19.0 / 26.0, 1e-12);
    EXPECT_NEAR(ls.b, 75.0 / 78.0, 1e-12);
    FitLine::LineParam ortho;
    ortho.collect_points = true;
    ASSERT_TRUE(single.GetFitLineResult2(ListOf(profile), ortho));
    EXPECT_NEAR(ortho.k, 1.0, 1e-12);
    EXPECT_NEAR(ortho.b, 0.0, 1e-12);
    ASSERT_EQ(ortho.points.size(), 2u);  // points 3 and 4 only
    EXPECT_EQ(ortho.points[0].index, 3);
    EXPECT_EQ(ortho.points[1].index, 4);
}

TEST(FitLine, ShorterLaterProfileIsReadOnlyWithinItsLength) {
    const scan::ProfileData longer = UniformProfile(0.0, 0.02, 500, [](double x) { return 2.0 * x; });
    const scan::ProfileData shorter = UniformProfile(0.0, 0.02, 100, [](double x) { return 2.0 * x; });
    FitLine fit;
    fit.SetFitRegion({true, {{0.0, -100.0, 9.0, 200.0}}});
    FitLine::LineParam line;
    ASSERT_TRUE(fit.GetFitLineResult1(
        {std::make_shared<scan::ProfileData>(longer), std::make_shared<scan::ProfileData>(shorter), nullptr},
        line));
    EXPECT_NEAR(line.k, 2.0, 1e-9);
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The fits sum their points in one pass without gathering them; a fit that
// also collects its points takes every point through the region walk one by
// one. Both give the same line, bit for bit, on profiles with missing, NaN
// and infinite points, with no region, an empty region list, one region
// (its window at or beyond the profile's ends) and two, on the grid and
// off it, over one to three profiles of different lengths.
TEST(FitLine, SumsInOnePassGiveTheLineOfThePointByPointWalk) {
    std::mt19937 random(20261220);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double odd[] = {kNaN, kInf, -kInf, scan::InvalidValue};
    int fitted = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const bool grid = trial % 3 != 0;
        const int boxes = trial % 4 == 3 ? 2 : trial % 4;  // 0 means no region
        const double oddShare = 0.05 * ((trial / 4) % 4);
        FitLine::ProfileList profiles;
        const int count = 1 + trial % 3;
        for (int p = 0; p < count; ++p) {
            const std::size_t n = static_cast<std::size_t>(unit(random) * 700);
            const double slope = unit(random) * 4.0 - 2.0;
            scan::ProfileData profile = UniformProfile(-3.0, 0.01, n, [&](double x) {
                return unit(random) < oddShare ? odd[static_cast<int>(unit(random) * 4) % 4]
                                               : slope * x + 1.0 + unit(random) * 0.01;
            });
            profile.uniform_sampling = grid;
            if (!grid && unit(random) < 0.5 && n > 0) {
                profile.profile_data_x32[static_cast<std::size_t>(unit(random) * n) % n] = kNaN;
            }
            profiles.push_back(std::make_shared<scan::ProfileData>(profile));
        }
        std::vector<FitLine::Region> regions;
        for (int b = 0; b < std::max(boxes, 1) - (trial % 8 == 1 ? 1 : 0); ++b) {
            // X from before the start to beyond the end; Z bands that cut some points.
            regions.emplace_back(unit(random) * 10.0 - 5.0, unit(random) * 4.0 - 4.0, unit(random) * 8.0,
                                 unit(random) * 8.0);
        }
        FitLine fit;
        fit.SetFitRegion({boxes != 0, regions});
        FitLine::LineParam summed;
        FitLine::LineParam walked;
        walked.collect_points = true;
        SCOPED_TRACE(::testing::Message() << "trial " << trial);
        const bool sumsFit = fit.GetFitLineResult2(profiles, summed);
        ASSERT_EQ(sumsFit, fit.GetFitLineResult2(profiles, walked));
        if (sumsFit) {
            ++fitted;
            EXPECT_TRUE(SameBits(summed.k, walked.k)) << summed.k << " " << walked.k;
            EXPECT_TRUE(SameBits(summed.b, walked.b)) << summed.b << " " << walked.b;
        }
    }
    EXPECT_GT(fitted, 100);
}

}  // namespace
}  // namespace Quorvane::tools
