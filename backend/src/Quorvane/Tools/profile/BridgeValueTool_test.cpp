/*
 * Runs the roughness tool inside a test job and checks its output values, their valid state and
 * the primitives it draws. The tests edit input parameters, announce the change through Edited,
 * pass a profile through Frame and then read the outputs; state 0 goes with a value and state 1
 * with none. The fixture switches the region off before each test, so the whole profile is
 * measured until a test turns it on. Expected numbers come from a profile with ten known heights
 * or from a line of known slope.
 */
#include "Quorvane/Tools/profile/BridgeValueTool.h"

#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kRoughToolGuid = "C53A5D6D-93A4-4A47-9C0D-AAB99BFFE2F6";

// A profile off the grid across X 0 .. 30 whose heights cycle through 1 .. 10.
std::shared_ptr<scan::ProfileData> TenHeights() {
    // Since 7 and 10 share no factor, ten points in a row visit ten different heights: 1, 8, 5, 2,
    // 9, 6, 3, 10, 7, 4, then the same again. Sorting and the removal of duplicates both have work
    // to do.
    std::vector<double> xs;
    std::vector<double> zs;
    for (int i = 0; i <= 300; ++i) {
        xs.push_back(i * 0.1);
        zs.push_back(1.0 + (i * 7) % 10);
    }
    return std::make_shared<scan::ProfileData>(testing::PointProfile(xs, zs));
}

class BridgeValueToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<BridgeValueTool>(kRoughToolGuid);
        SwitchRegion(false);
    }
    void SwitchRegion(bool on) {
        std::dynamic_pointer_cast<parameter::GroupParameter>(
            tool_->GetInputParameterByIndex(BridgeValueTool::kRegionInput))
            ->SetChecked(on);
        job_.Edited(*tool_);
    }
    // Both limits are written before the single Edited call, so the tool is not told of a
    // half-changed pair.
    void SetLimits(float lower, float upper) {
        std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(tool_->GetInputParameterByIndex(1))
                        ->Value()
                        .first) = lower;
        std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(tool_->GetInputParameterByIndex(2))
                        ->Value()
                        .first) = upper;
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }

    testing::EdgeToolJob job_;
    std::shared_ptr<BridgeValueTool> tool_;
};

TEST_F(BridgeValueToolTest, BandOfTheDistinctHeightsOverTheWholeProfile) {
    EXPECT_FALSE(tool_->Settings().useRoi);
    job_.Frame(TenHeights());
    for (std::uint32_t index = 0; index < BridgeValueTool::OutputCount; ++index) {
        ASSERT_EQ(Valid(index), 0) << index;
    }
    // Duplicates carry no weight: (1 + ... + 10) / 10 = 5.5. The last of the 301 points repeats
    // height 1, so a plain mean over the points would be about 5.485.
    EXPECT_DOUBLE_EQ(Value(BridgeValueTool::Offset), 5.5);
    EXPECT_DOUBLE_EQ(Value(BridgeValueTool::Angle), 0.0);

    // Limits of 20 and 80 keep the heights 3 to 9: mean 6, spread 9 - 3 = 6, squared deviations
    // adding up to 28 and so sqrt(28 / 7) = 2, absolute deviations adding up to 12 over 7 values.
    SetLimits(20.0F, 80.0F);
    job_.Frame(TenHeights());
    EXPECT_DOUBLE_EQ(Value(BridgeValueTool::Offset), 6.0);
    EXPECT_DOUBLE_EQ(Value(BridgeValueTool::MaxHeightDifference), 6.0);
    EXPECT_DOUBLE_EQ(Value(BridgeValueTool::StdDev), 2.0);
    EXPECT_DOUBLE_EQ(Value(BridgeValueTool::AverageDeviation), 12.0 / 7.0);

    // Equal limits leave no ranks between them, so there is no band to measure.
    SetLimits(40.0F, 40.0F);
    job_.Frame(TenHeights());
    for (std::uint32_t index = 0; index < BridgeValueTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1) << index;
        EXPECT_TRUE(std::isnan(Value(index))) << index;
    }
    // Without a value only the text is drawn, at the middle of the range.
    const auto batch = testing::DrawnBatch(*tool_);
    ASSERT_EQ(batch->GetPrimitives().size(), 1u);
    const auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(batch->GetPrimitives().front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->value_tag, "BridgeValue:");
    EXPECT_EQ(text->qualitifiled, 2);
}

TEST_F(BridgeValueToolTest, RegionFollowsItsSwitchAndGridProfilesAreRefused) {
    SwitchRegion(true);
    EXPECT_TRUE(tool_->Settings().useRoi);
    testing::PlaceRegionGroup(tool_->GetInputParameterByIndex(BridgeValueTool::kRegionInput), 5.0, 0.0, 10.0, 20.0);
    job_.Edited(*tool_);
    job_.Frame(TenHeights());
    ASSERT_EQ(Valid(BridgeValueTool::Offset), 0);
    EXPECT_DOUBLE_EQ(tool_->Settings().roiX, 5.0);
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));

    const auto grid =
        std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.1, 301, [](double) { return 1.0; }));
    // Calling Vek directly hands the test the returned status. The group shares the profile with
    // grid, so the new resolution set below reaches the tool without building another group.
    Tool::ProfileGroup top{true, {grid}};
    EXPECT_EQ(tool_->Vek(top, {false, {}}), kStatusOnUniformGrid);
    // The refusal must also withdraw the valid value left by the frame before.
    EXPECT_EQ(Valid(BridgeValueTool::Offset), 1);
    // The uniform-spacing flag alone refuses, also with a pitch of 0.
    grid->resolution = 0.0;
    EXPECT_EQ(tool_->Vek(top, {false, {}}), kStatusOnUniformGrid);
}

TEST_F(BridgeValueToolTest, TiltedSurfaceDrawsItsLinesAcrossTheRange) {
    std::dynamic_pointer_cast<parameter::BooleanValueParameter>(tool_->GetInputParameterByIndex(5))->Value() = true;
    for (std::uint32_t index = 0; index < BridgeValueTool::OutputCount; ++index) {
        OutputValue(*tool_, index).SetActive(true);
    }
    job_.Edited(*tool_);
    std::vector<double> xs;
    std::vector<double> zs;
    for (int i = 0; i <= 300; ++i) {
        xs.push_back(i * 0.1);
        // Over X 0 .. 30 the surface climbs from -30 to 30. The alternating 0.01 leaves at least
        // two distinct distances from the fitted line, which line mode needs for a result.
        zs.push_back(2.0 * xs.back() - 30.0 + (i % 2 == 0 ? 0.01 : -0.01));
    }
    job_.Frame(std::make_shared<scan::ProfileData>(testing::PointProfile(xs, zs)));
    ASSERT_EQ(Valid(BridgeValueTool::Angle), 0);
    EXPECT_NEAR(Value(BridgeValueTool::Angle), std::atan(2.0) * 180.0 / 3.14159265358979323846, 0.01);
    // The offset is the level at X = 0, hence -30, although the mean height is about 0.
    EXPECT_NEAR(Value(BridgeValueTool::Offset), -30.0, 0.01);
    // A steep line is drawn from the bottom to the top of the range.
    const auto batch = testing::DrawnBatch(*tool_);
    bool steep = false;
    for (const auto& item : batch->GetPrimitives()) {
        if (const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item)) {
            // The comparison is exact, so the line has to end on the limits themselves: z = 2x -
            // 30 meets -10 at x = 10 and 10 at x = 20.
            steep = steep || (line->start_point[1] == -10.0 && line->end_point[1] == 10.0);
        }
    }
    EXPECT_TRUE(steep);
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
}

TEST_F(BridgeValueToolTest, UnusableFramesLeaveNoValue) {
    const double nan = std::nan("");
    auto nanProfile = TenHeights();
    for (auto& z : nanProfile->profile_data_z32) {
        z = nan;
    }
    for (const auto& profile : {std::shared_ptr<scan::ProfileData>(), std::make_shared<scan::ProfileData>(), nanProfile}) {
        // A good frame goes first in each round, so the invalid state checked below comes from the
        // bad frame and not from the round before.
        job_.Frame(TenHeights());
        ASSERT_EQ(Valid(BridgeValueTool::Offset), 0);
        job_.Frame(profile);
        EXPECT_EQ(Valid(BridgeValueTool::Offset), 1);
        EXPECT_TRUE(std::isnan(Value(BridgeValueTool::Offset)));
        EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
    }
}

}  // namespace
}  // namespace Quorvane::tools
