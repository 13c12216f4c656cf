/*
 * Runs the advanced area tool on made profiles and checks status, validity, values and drawing.
 * The fixture builds the tool in a job with its region switched off, and Run hands it a frame of
 * one profile or none. One test covers a measured part, the other the ways to end without a value.
 */
#include "Quorvane/Tools/profile/AdvancedAreaTool.h"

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

constexpr const char* kAdvancedToolGuid = "E6E6ADB3-FB77-42C0-8D47-F3A01E907AE7";

// X 0 .. 30 at 0.1 mm: a part over X 5 .. 15 at Z 1 with a 2 mm triangle on
// it around X 10, and a narrower part over X 20 .. 24; nothing elsewhere.
std::shared_ptr<scan::ProfileData> TwoParts() {
    // Every point starts at 1e9, and the loops then give the two parts real heights. Index i lies
    // at X = i / 10, so 50 to 150 is X 5 to 15.
    auto profile = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [](double) { return 1e9; }));
    for (int i = 50; i <= 150; ++i) {
        // The triangle peaks at index 100 with Z 1 + 2 = 3 and is back at Z 1 by indices 80 and
        // 120, a base of 4 mm.
        profile->profile_data_z32[static_cast<std::size_t>(i)] = 1.0 + std::max(0.0, 2.0 - std::abs(i - 100) / 10.0);
    }
    for (int i = 200; i <= 240; ++i) {
        profile->profile_data_z32[static_cast<std::size_t>(i)] = -3.0;
    }
    return profile;
}

class AdvancedAreaToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<AdvancedAreaTool>(kAdvancedToolGuid);
        // Unchecks the region so the whole profile is measured. The tool works from cached inputs,
        // so the edit is reported to the job before any run.
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(1))->SetChecked(false);
        job_.Edited(*tool_);
    }
    std::int32_t Run(const std::shared_ptr<scan::ProfileData>& profile) {
        Tool::ProfileGroup top{true, {}};
        if (profile) {
            // A null profile leaves the list empty, which gives a frame without data.
            std::get<1>(top).push_back(profile);
        }
        return tool_->Vek(top, {false, {}});
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }

    testing::EdgeToolJob job_;
    std::shared_ptr<AdvancedAreaTool> tool_;
};

TEST_F(AdvancedAreaToolTest, WidestPartAgainstItsChord) {
    EXPECT_EQ(Run(TwoParts()), kStatusOk);
    for (std::uint32_t index = 0; index < AdvancedAreaTool::OutputCount; ++index) {
        ASSERT_EQ(Valid(index), 0) << index;
    }
    // The part at X 5 to 15 is 10 mm wide against 4 mm for the other. Its chord runs flat at Z 1,
    // so the area above is the triangle, 4 * 2 / 2 = 4, and nothing lies below.
    EXPECT_NEAR(Value(AdvancedAreaTool::AreaUp), 4.0, 1e-9);
    EXPECT_NEAR(Value(AdvancedAreaTool::AreaDown), 0.0, 1e-9);
    EXPECT_NEAR(Value(AdvancedAreaTool::AreaAdd), 4.0, 1e-9);
    const auto batch = testing::DrawnBatch(*tool_);
    int areas = 0;
    for (const auto& item : batch->GetPrimitives()) {
        areas += std::dynamic_pointer_cast<primitive::RectCombinationAreaPrimitive>(item) ? 1 : 0;
    }
    // Three outputs are valid but just one area is drawn, because drawing follows each output's
    // active flag and not its validity.
    EXPECT_EQ(areas, 1);
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
}

TEST_F(AdvancedAreaToolTest, NoResultCases) {
    auto invalid = std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.1, 301, [](double) { return 1e9; }));
    EXPECT_EQ(Run(invalid), 8);
    EXPECT_EQ(Valid(AdvancedAreaTool::AreaUp), 1);
    EXPECT_FALSE(tool_->HasResult());

    // A lone point with a negative "Min Width": no chord, no value.
    auto lone = std::make_shared<scan::ProfileData>(*invalid);
    // Index 100 is the only point with a height, so a part can have no second point to span a
    // chord.
    lone->profile_data_z32[100] = 2.0;
    std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(tool_->GetInputParameterByIndex(4))
                    ->Value()
                    .first) = -5.0F;
    job_.Edited(*tool_);
    EXPECT_EQ(Run(lone), 8);
    EXPECT_EQ(Valid(AdvancedAreaTool::AreaUp), 1);
    EXPECT_TRUE(std::isnan(Value(AdvancedAreaTool::AreaUp)));

    auto offGrid = TwoParts();
    // The heights are those of the measurable profile; only the grid flag differs, so the status
    // comes from the grid check.
    offGrid->uniform_sampling = false;
    EXPECT_EQ(Run(offGrid), kStatusNotUniform);
    // No profile and two profiles both return the base status and not the no-result code, yet the
    // outputs stay invalid.
    EXPECT_EQ(Run(nullptr), kStatusOk);
    EXPECT_EQ(tool_->Vek({true, {TwoParts(), TwoParts()}}, {false, {}}), kStatusOk);
    EXPECT_EQ(Valid(AdvancedAreaTool::AreaUp), 1);

    // With every output inactive nothing is measured.
    for (std::uint32_t index = 0; index < AdvancedAreaTool::OutputCount; ++index) {
        OutputValue(*tool_, index).SetActive(false);
    }
    job_.Edited(*tool_);
    EXPECT_EQ(Run(TwoParts()), 8);
    // Drawing must stay finite even after frames that wrote NaN to the outputs.
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
}

}  // namespace
}  // namespace Quorvane::tools
