#include "Quorvane/Tools/profile/AreaMath.h"

#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace Quorvane::tools {
namespace {

using testing::UniformProfile;

constexpr double kAreaInvalid = 1e9;

// X 0 .. 10 at 0.1 mm; the height comes from the point's index.
template <class Height>
scan::ProfileData IndexedProfile(Height&& height) {
    scan::ProfileData profile = UniformProfile(0.0, 0.1, 101, [](double) { return 0.0; });
    for (std::size_t i = 0; i < profile.profile_data_z32.size(); ++i) {
        profile.profile_data_z32[i] = height(static_cast<int>(i), profile.profile_data_x32[i]);
    }
    return profile;
}

// A 2 mm high bump over samples 30 .. 49 (X 3.0 .. 4.9), on a base z = k x.
scan::ProfileData RectangularBump(double k = 0.0) {
    return IndexedProfile([k](int i, double x) { return k * x + (i >= 30 && i < 50 ? 2.0 : 0.0); });
}

// The line z = slope x with samples first and last `offset` off it and the
// samples between them missing.
scan::ProfileData OffsetEndsOnLine(double slope, int first, int last, double offset) {
    return IndexedProfile([=](int i, double x) {
        if (i > first && i < last) {
            return kAreaInvalid;
        }
        return i == first || i == last ? slope * x + offset : slope * x;
    });
}

std::vector<const scan::ProfileData*> AreaPair(const scan::ProfileData* first,
                                               const scan::ProfileData* second) {
    return {first, second};
}

AreaMath::ActiveInputParm AreaSettings(std::int32_t side, std::int32_t baseline) {
    AreaMath::ActiveInputParm param;
    param.side = side;
    param.baseline = baseline;
    return param;
}

// Above the X axis with the maximum gap.
AreaMath AboveXAxis(double maxGap) {
    AreaMath math;
    AreaMath::ActiveInputParm param;
    param.max_gap = maxGap;
    math.SetInputParam(param);
    return math;
}

// Side 0 over a line fitted in the two regions, with the maximum gap.
AreaMath AboveFittedLine(double maxGap, const FitLine::Region& left, const FitLine::Region& right) {
    AreaMath math;
    auto param = AreaSettings(0, 1);
    param.max_gap = maxGap;
    math.SetInputParam(param);
    math.fit_line->SetFitRegion({true, {left, right}});
    return math;
}

TEST(AreaMathTest, BumpsAgainstTheXAxisFollowTheRectangleRule) {
    AreaMath math;
    AreaMath::GetArea rect;
    ASSERT_TRUE(math.Compute1(RectangularBump(), rect));
    EXPECT_NEAR(rect.area, 20 * 2.0 * 0.1, 1e-9);
    EXPECT_NEAR(rect.center_x, 3.95, 1e-9);
    EXPECT_NEAR(rect.center_z, 1.0, 1e-9);
    EXPECT_EQ(rect.segments.size(), 20u);

    // A unit triangle over X 4 .. 6: heights 0.1 .. 1 .. 0.1.
    const auto triangle =
        IndexedProfile([](int i, double) { return std::max(0.0, 1.0 - std::abs(i - 50) / 10.0); });
    AreaMath::GetArea tri;
    ASSERT_TRUE(math.Compute1(triangle, tri));
    EXPECT_NEAR(tri.area, 1.0, 1e-9);
    EXPECT_NEAR(tri.center_x, 5.0, 1e-9);
    EXPECT_NEAR(tri.center_z, 0.05 * (1.0 + 2.0 * 2.85), 1e-9);

    // Below the axis: the mirrored bump gives the same area.
    math.SetInputParam(AreaSettings(1, 0));
    const auto dent = IndexedProfile([](int i, double) { return i >= 30 && i < 50 ? -2.0 : 0.0; });
    AreaMath::GetArea below;
    ASSERT_TRUE(math.Compute1(dent, below));
    EXPECT_NEAR(below.area, 4.0, 1e-9);
    EXPECT_NEAR(below.center_z, -1.0, 1e-9);
}

TEST(AreaMathTest, FittedBaseLineMeasuresTheBumpOnATiltedProfile) {
    AreaMath math;
    math.SetInputParam(AreaSettings(0, 1));
    math.fit_line->SetFitRegion(
        {true, {FitLine::Region{0.0, -1.0, 2.5, 3.0}, FitLine::Region{6.0, -1.0, 4.0, 3.0}}});
    AreaMath::GetArea result;
    ASSERT_TRUE(math.Compute1(RectangularBump(0.1), result));
    EXPECT_NEAR(result.slope, 0.1, 1e-9);
    EXPECT_NEAR(result.intercept, 0.0, 1e-9);
    EXPECT_NEAR(result.area, 4.0, 1e-9);
    EXPECT_NEAR(result.center_x, 3.95, 1e-6);
    // The fit fails with fewer than two points in its regions: no area.
    math.fit_line->SetFitRegion({true, {FitLine::Region{50.0, -1.0, 1.0, 1.0}}});
    AreaMath::GetArea none;
    EXPECT_FALSE(math.Compute1(RectangularBump(0.1), none));
}

TEST(AreaMathTest, GapsUpToTheMaximumAreBridgedAndWiderOnesLeaveAHole) {
    // A plateau at 1 over samples 20 .. 79 with samples 40 .. 42 missing.
    const auto holed = IndexedProfile(
        [](int i, double) { return i >= 40 && i <= 42 ? kAreaInvalid : (i >= 20 && i < 80 ? 1.0 : 0.0); });
    AreaMath::GetArea bridged;
    ASSERT_TRUE(AboveXAxis(0.4).Compute1(holed, bridged));
    EXPECT_NEAR(bridged.area, 60 * 0.1, 1e-9);
    EXPECT_EQ(bridged.segments.size(), 60u);

    AreaMath::GetArea open;
    ASSERT_TRUE(AboveXAxis(0.2).Compute1(holed, open));
    EXPECT_NEAR(open.area, 57 * 0.1, 1e-9);
}

TEST(AreaMathTest, BridgedStripCountsFollowTheGapInSteps) {
    // Samples 50 (z 1) and 50 + gap (z 1 + gap) alone above the X axis.
    struct Case {
        int gap;
        std::vector<double> bridged;  // heights of the interpolated strips
    };
    const Case cases[] = {{1, {}}, {2, {2.0}}, {3, {2.0, 3.0}}};
    for (const Case& c : cases) {
        const auto profile = IndexedProfile([&c](int i, double) {
            if (i == 50) {
                return 1.0;
            }
            if (i == 50 + c.gap) {
                return 1.0 + c.gap;
            }
            return i > 50 && i < 50 + c.gap ? kAreaInvalid : 0.0;
        });
        AreaMath::GetArea result;
        ASSERT_TRUE(AboveXAxis(0.5).Compute1(profile, result)) << c.gap;
        double area = (1.0 + 1.0 + c.gap) * 0.1;
        for (double h : c.bridged) {
            area += h * 0.1;
        }
        EXPECT_NEAR(result.area, area, 1e-9) << c.gap;
        ASSERT_EQ(result.segments.size(), 2 + c.bridged.size()) << c.gap;
        for (std::size_t k = 0; k < c.bridged.size(); ++k) {
            const auto& strip = result.segments[1 + k];
            EXPECT_NEAR(strip[0], 5.0 + 0.1 * static_cast<double>(k + 1), 1e-9);
            EXPECT_EQ(strip[1], 0.0);
            EXPECT_NEAR(strip[3], c.bridged[k], 1e-9);
        }
    }
}

TEST(AreaMathTest, ASampleOnTheAxisEndsTheRunWithoutBridging) {
    // Height 1 over samples 40 .. 60 except sample 50, which lies on the axis.
    const auto profile =
        IndexedProfile([](int i, double) { return i >= 40 && i <= 60 && i != 50 ? 1.0 : 0.0; });
    AreaMath::GetArea result;
    ASSERT_TRUE(AboveXAxis(0.5).Compute1(profile, result));
    EXPECT_NEAR(result.area, 20 * 0.1, 1e-9);
    EXPECT_EQ(result.segments.size(), 20u);
    EXPECT_NEAR(result.center_z, 0.5, 1e-9);  // the area-weighted mean of z / 2
}

TEST(AreaMathTest, BridgedStripsAreMeasuredAtTheLaterSampleAndDrawnFromTheLineAtTheirOwnX) {
    // Line z = x; samples 50 and 54 stand 0.5 above it with 51 .. 53 missing.
    const auto profile = OffsetEndsOnLine(1.0, 50, 54, 0.5);
    const AreaMath math = AboveFittedLine(0.5, {0.0, -1.0, 3.0, 5.0}, {7.0, 6.0, 3.0, 5.0});
    AreaMath::GetArea result;
    ASSERT_TRUE(math.Compute1(profile, result));
    // Gap 0.4: n = ceil(4.5) = 5, three bridged strips at 5.1, 5.2, 5.3 with
    // heights 5.6, 5.7, 5.8 measured against b(5.4) = 5.4: 0.2, 0.3, 0.4.
    EXPECT_NEAR(result.area, 0.05 + (0.2 + 0.3 + 0.4) * 0.1 + 0.05, 1e-9);
    ASSERT_EQ(result.segments.size(), 5u);
    for (const auto& segment : result.segments) {
        EXPECT_NEAR(segment[1], segment[0], 1e-9);  // every strip starts on the line
        EXPECT_NEAR(segment[3] - segment[1], 0.5, 1e-9);
    }
    const double xSum = 0.05 * 5.0 + 0.02 * 5.1 + 0.03 * 5.2 + 0.04 * 5.3 + 0.05 * 5.4;
    const double zSum = 0.05 * 5.25 + 0.02 * 5.5 + 0.03 * 5.55 + 0.04 * 5.6 + 0.05 * 5.65;
    EXPECT_NEAR(result.center_x, xSum / 0.19, 1e-9);
    EXPECT_NEAR(result.center_z, zSum / 0.19, 1e-9);
}

TEST(AreaMathTest, BridgedStripBelowASteeplyRisingLineReducesTheArea) {
    // Line z = 10 x; samples 50 and 52 stand 0.5 above it with 51 missing.
    const auto profile = OffsetEndsOnLine(10.0, 50, 52, 0.5);
    AreaMath math = AboveFittedLine(0.2, {0.0, -1.0, 2.5, 30.0}, {7.0, 69.0, 3.0, 32.0});
    AreaMath::GetArea result;
    ASSERT_TRUE(math.Compute1(profile, result));
    // n = ceil(2.5) = 3: one strip at 5.1 of height 51.5, against b(5.2) = 52.
    EXPECT_NEAR(result.area, 0.05 - 0.05 + 0.05, 1e-9);
    EXPECT_EQ(result.segments.size(), 2u);  // the negative strip is not drawn

    // Below the line the same strip counts with its magnitude.
    const auto dent = OffsetEndsOnLine(10.0, 50, 52, -0.5);
    math.SetInputParam(AreaSettings(1, 1));
    AreaMath::GetArea below;
    ASSERT_TRUE(math.Compute1(dent, below));
    // Strip at 5.1 of height 50.5 against 52: |50.5 - 52| = 1.5.
    EXPECT_NEAR(below.area, 0.05 + 0.15 + 0.05, 1e-9);
    EXPECT_EQ(below.segments.size(), 3u);
}

TEST(AreaMathTest, TwoProfilesGiveTheAreaBetweenThemWhicheverIsHigher) {
    const auto low = UniformProfile(0.0, 0.1, 101, [](double) { return 1.0; });
    const auto high = UniformProfile(0.0, 0.1, 101, [](double) { return 3.0; });
    AreaMath math;
    const std::vector<std::vector<const scan::ProfileData*>> orders = {{&high, &low}, {&low, &high}};
    for (const auto& pair : orders) {
        AreaMath::GetArea result;
        ASSERT_TRUE(math.Compute1(pair, result));
        EXPECT_NEAR(result.area, 2.0 * 101 * 0.1, 1e-9);
        EXPECT_NEAR(result.center_x, 5.0, 1e-9);
        EXPECT_NEAR(result.center_z, 2.0, 1e-9);
        EXPECT_EQ(result.segments.size(), 101u);
    }
    // Filled gaps count as columns; a column of equal heights adds nothing.
    auto holed = high;
    holed.profile_data_z32[10] = kAreaInvalid;
    AreaMath::GetArea filled;
    ASSERT_TRUE(math.Compute1(AreaPair(&holed, &low), filled));
    EXPECT_NEAR(filled.area, 2.0 * 101 * 0.1, 1e-9);
    // Equal profiles: every column is drawn, the area is 0 and its centre no number.
    AreaMath::GetArea same;
    ASSERT_TRUE(math.Compute1(AreaPair(&low, &low), same));
    EXPECT_EQ(same.area, 0.0);
    EXPECT_EQ(same.segments.size(), 101u);
    EXPECT_TRUE(std::isnan(same.center_x));
    EXPECT_TRUE(std::isnan(same.center_z));
}

TEST(AreaMathTest, RegionLimitsColumnsAndZBand) {
    AreaMath math;
    AreaMath::ActiveInputParm param;
    param.region_enabled = true;
    // X 3.5 .. 20 cut at the last sample; Z 0 .. 5.
    param.region = {3.5, 0.0, 16.5, 5.0};
    math.SetInputParam(param);
    AreaMath::GetArea result;
    ASSERT_TRUE(math.Compute1(RectangularBump(), result));
    EXPECT_NEAR(result.area, 15 * 2.0 * 0.1, 1e-9);
    // A band below the bump takes nothing.
    param.region = {0.0, -1.0, 10.0, 1.5};
    math.SetInputParam(param);
    AreaMath::GetArea band;
    EXPECT_FALSE(math.Compute1(RectangularBump(), band));
    for (double x : {-30.0, 10.5}) {
        param.region = {x, -5.0, 10.0, 10.0};
        math.SetInputParam(param);
        AreaMath::GetArea outside;
        EXPECT_FALSE(math.Compute1(RectangularBump(), outside)) << x;
    }
}

TEST(AreaMathTest, NoAreaWithoutADrawnStripOrOnUnusableProfiles) {
    AreaMath math;
    AreaMath::GetArea thin;
    EXPECT_FALSE(math.Compute1(IndexedProfile([](int, double) { return 0.0005; }), thin));
    EXPECT_GT(thin.area, 0.0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    scan::ProfileData noGrid = RectangularBump();
    noGrid.resolution = 0.0;
    scan::ProfileData nanX = RectangularBump();
    for (auto& x : nanX.profile_data_x32) {
        x = nan;
    }
    scan::ProfileData shortZ = RectangularBump();
    shortZ.profile_data_z32.resize(10);
    const scan::ProfileData cases[] = {scan::ProfileData(),
                                       IndexedProfile([](int, double) { return kAreaInvalid; }),
                                       IndexedProfile([nan](int, double) { return nan; }),
                                       noGrid,
                                       nanX,
                                       shortZ};
    auto param = AreaSettings(0, 0);
    param.max_gap = std::numeric_limits<double>::infinity();
    math.SetInputParam(param);
    for (const auto& profile : cases) {
        AreaMath::GetArea result;
        EXPECT_FALSE(math.Compute1(profile, result));
        // Paired with itself, the short profile still has ten columns.
        if (&profile != &cases[std::size(cases) - 1]) {
            EXPECT_FALSE(math.Compute1(AreaPair(&profile, &profile), result));
        }
    }
    AreaMath::GetArea itself;
    ASSERT_TRUE(math.Compute1(AreaPair(&shortZ, &shortZ), itself));
    EXPECT_EQ(itself.segments.size(), 10u);
    // A short second profile is visited only as far as it goes.
    AreaMath::GetArea mixed;
    const auto full = UniformProfile(0.0, 0.1, 101, [](double) { return 1.0; });
    EXPECT_TRUE(math.Compute1(AreaPair(&full, &shortZ), mixed));
    EXPECT_EQ(mixed.segments.size(), 10u);
}

}  // namespace
}  // namespace Quorvane::tools
