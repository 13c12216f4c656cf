/*
 * Checks the roughness calculation on small profiles whose results can be worked out by hand.
 * Heights places the points one unit apart, and HeightMode sets the reference width to match, so
 * full coverage is the starting point and a test changes just the setting it is about. The cases
 * cover the rank band, the line mode, the coverage limit and input that yields no result.
 * MeasureResult is often reused between calls, so figures are read only after a call that returned
 * true.
 */
#include "Quorvane/Tools/profile/Bridgevalue.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

using testing::PointProfile;

// Points at X 0, 1, 2, ... with the given heights.
FitLine::ProfileList Heights(const std::vector<double>& zs) {
    std::vector<double> xs;
    for (std::size_t i = 0; i < zs.size(); ++i) {
        xs.push_back(static_cast<double>(i));
    }
    return {std::make_shared<scan::ProfileData>(PointProfile(xs, zs))};
}

// Height mode over the whole profile, judged against its own X span.
BridgeValue HeightMode(std::size_t points) {
    BridgeValue param;
    // Points one unit apart span one less than their number: 4 points reach from 0 to 3, and a
    // profile without invalid points leaves 0 percent uncovered.
    param.dataWidth = static_cast<double>(points - 1);
    return param;
}

TEST(BridgevalueTest, HeightModeCountsEachDistinctHeightOnce) {
    Bridgevalue bridge;
    MeasureResult result;
    // The distinct heights are 1 and 2, so the mean is 1.5; counting all four points would give
    // 1.25. Both values lie 0.5 from the mean, hence both deviations.
    ASSERT_TRUE(bridge.GetBridgevalue(Heights({1, 1, 1, 2}), HeightMode(4), result));
    EXPECT_DOUBLE_EQ(result.offset, 1.5);
    EXPECT_DOUBLE_EQ(result.maxHeightDifference, 1.0);
    EXPECT_DOUBLE_EQ(result.stdDev, 0.5);
    EXPECT_DOUBLE_EQ(result.averageDeviation, 0.5);
    EXPECT_DOUBLE_EQ(result.angle, 0.0);
}

TEST(BridgevalueTest, BandBetweenTheRankPercentages) {
    Bridgevalue bridge;
    auto param = HeightMode(10);
    param.lowerEdgeRankPercent = 80.0;
    param.upperEdgeRankPercent = 20.0;
    MeasureResult result;
    // The heights are shuffled because the ranks must refer to sorted values. Ranks 80 and 20 of
    // 10 values count 8 and 2 down from the top, which gives the edges 3 and 9.
    ASSERT_TRUE(bridge.GetBridgevalue(Heights({4, 1, 7, 10, 2, 9, 3, 6, 8, 5}), param, result));
    EXPECT_DOUBLE_EQ(result.offset, 6.0);
    EXPECT_DOUBLE_EQ(result.maxHeightDifference, 6.0);
    EXPECT_DOUBLE_EQ(result.maxValue, 9.0);
    EXPECT_DOUBLE_EQ(result.minValue, 3.0);
    EXPECT_DOUBLE_EQ(result.stdDev, 2.0);
    EXPECT_DOUBLE_EQ(result.averageDeviation, 12.0 / 7.0);

    // Both ranks now count 8 values, so nothing lies between them.
    param.upperEdgeRankPercent = 80.0;
    EXPECT_FALSE(bridge.GetBridgevalue(Heights({4, 1, 7, 10, 2, 9, 3, 6, 8, 5}), param, result));
    // Ranks beyond 0 .. 100 are taken at the bounds: the whole set.
    param.lowerEdgeRankPercent = 250.0;
    param.upperEdgeRankPercent = -40.0;
    ASSERT_TRUE(bridge.GetBridgevalue(Heights({4, 1, 7, 10, 2, 9, 3, 6, 8, 5}), param, result));
    EXPECT_DOUBLE_EQ(result.offset, 5.5);
}

TEST(BridgevalueTest, OneHeightIsAResultOnlyInHeightMode) {
    Bridgevalue bridge;
    MeasureResult result;
    // With the default ranks the one height is both edge and band, which height mode accepts with
    // zero spread.
    ASSERT_TRUE(bridge.GetBridgevalue(Heights({2, 2, 2}), HeightMode(3), result));
    EXPECT_DOUBLE_EQ(result.offset, 2.0);
    EXPECT_DOUBLE_EQ(result.stdDev, 0.0);
    auto line = HeightMode(3);
    // Line mode divides by the number of values less one, so one distinct distance is not enough.
    line.normalizeTilt = true;
    EXPECT_FALSE(bridge.GetBridgevalue(Heights({2, 2, 2}), line, result));
    EXPECT_FALSE(bridge.GetBridgevalue(Heights({2}), line, result));  // no line through one point
}

TEST(BridgevalueTest, TiltedPlaneGivesItsAngleAndLevel) {
    std::vector<double> zs;
    for (int i = 0; i < 41; ++i) {
        // The points alternate 0.01 above and below z = 0.5x + 3, which makes the vertical spread
        // 0.02. Measured at right angles to the line it shrinks by sqrt(1 + 0.25).
        zs.push_back(0.5 * i + 3.0 + (i % 2 == 0 ? 0.01 : -0.01));
    }
    Bridgevalue bridge;
    auto param = HeightMode(41);
    param.normalizeTilt = true;
    MeasureResult result;
    ASSERT_TRUE(bridge.GetBridgevalue(Heights(zs), param, result));
    EXPECT_NEAR(result.angle, std::atan(0.5) * 180.0 / 3.14159265358979323846, 0.01);
    EXPECT_NEAR(result.slope, 0.5, 1e-3);
    EXPECT_NEAR(result.offset, 3.0, 0.01);
    EXPECT_NEAR(result.maxHeightDifference, 0.02 / std::sqrt(1.25), 1e-3);
}

TEST(BridgevalueTest, CoverageOfTheRegionAndItsLimit) {
    // X 0 .. 10; invalid at 4 and 5 leave 3 mm of the 10 mm region open.
    std::vector<double> zs(11, 1.0);
    zs[4] = zs[5] = 1e9;
    zs[8] = 1.5;
    BridgeValue param;
    param.useRoi = true;
    param.roiX = 0.0;
    param.roiZ = 0.0;
    param.roiWidth = 10.0;
    param.roiHeight = 5.0;
    Bridgevalue bridge;
    MeasureResult result;
    // The runs 0 .. 3 and 6 .. 10 cover 3 + 4 = 7 of 10. The open 3 is more than twice the spacing
    // of 1, so the share is 30 percent, between the two limits tried here.
    param.nullWidthPercent = 29.5;
    EXPECT_FALSE(bridge.GetBridgevalue(Heights(zs), param, result));
    param.nullWidthPercent = 30.5;
    EXPECT_TRUE(bridge.GetBridgevalue(Heights(zs), param, result));
    // One missing point is within twice the largest spacing.
    zs[4] = 1.0;
    // The runs 0 .. 4 and 6 .. 10 now cover 8. The open 2 equals twice the spacing, so the share
    // drops to 0 and passes even a limit of 0.
    param.nullWidthPercent = 0.0;
    EXPECT_TRUE(bridge.GetBridgevalue(Heights(zs), param, result));
}

TEST(BridgevalueTest, AShareWithoutReferenceWidthPasses) {
    Bridgevalue bridge;
    MeasureResult result;
    // No region and no reference width: the share is minus infinity ...
    const BridgeValue noWidth;
    ASSERT_TRUE(bridge.GetBridgevalue(Heights({1, 2, 3}), noWidth, result));
    EXPECT_DOUBLE_EQ(result.offset, 2.0);
    // ... or, with no run of two points, not a number; either passes.
    ASSERT_TRUE(bridge.GetBridgevalue(Heights({1, 1e9, 3}), noWidth, result));
    EXPECT_DOUBLE_EQ(result.offset, 2.0);
    EXPECT_DOUBLE_EQ(result.maxHeightDifference, 2.0);
}

TEST(BridgevalueTest, UnusableInputGivesNoResult) {
    Bridgevalue bridge;
    MeasureResult result;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Neither invalid heights, nor an empty list, nor a null profile leaves a value to rank.
    EXPECT_FALSE(bridge.GetBridgevalue(Heights({nan, 1e9, nan}), HeightMode(3), result));
    EXPECT_FALSE(bridge.GetBridgevalue({}, HeightMode(3), result));
    EXPECT_FALSE(bridge.GetBridgevalue({nullptr}, HeightMode(3), result));
    auto limits = HeightMode(3);
    limits.lowerEdgeRankPercent = nan;
    EXPECT_FALSE(bridge.GetBridgevalue(Heights({1, 2, 3}), limits, result));
    auto spread = HeightMode(3);
    // The heights spread over 3 - 1 = 2, more than the 1.5 allowed.
    spread.maxHeightDifference = 1.5;
    EXPECT_FALSE(bridge.GetBridgevalue(Heights({1, 2, 3}), spread, result));
}

}  // namespace
}  // namespace Quorvane::tools
