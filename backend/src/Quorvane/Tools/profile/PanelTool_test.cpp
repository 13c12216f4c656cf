/*
 * Measures a synthetic pair of panels with known edge points through a job and compares every
 * output with values worked out by hand. The fixture switches both search regions off, so a test
 * that needs one has to place it. Changes to parameters are written directly and take effect
 * through Edited, after which a new frame is needed for new output values. The last test works
 * without the fixture, because it checks the untouched default regions.
 */
#include "Quorvane/Tools/profile/PanelTool.h"

#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/PanelProfileTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::CorrectedValueOf;
using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kGuid = "A97A6314-B19E-48F1-8675-6B894FCAB068";

// Left panel at Z 0 with its edge point at (9, -2); right panel at Z -0.5
// with its edge point at (14.9, -2.5); X 0 .. 23.9.
std::shared_ptr<scan::ProfileData> Panels() {
    // 240 points at a step of 0.1 end at X 23.9. The edge points follow from the other numbers:
    // 7.0 + 2.0 = 9.0 on the left and 16.9 - 2.0 = 14.9 on the right, each 2.0 below its panel.
    return std::make_shared<scan::ProfileData>(testing::PanelPair(0.0, 0.1, 240, 7.0, 16.9, 2.0, -0.5));
}

class PanelToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<PanelTool>(kGuid);
        for (std::uint32_t group : {3u, 4u}) {
            // The default regions are laid out for the display range and not for this profile, so
            // they would cut the search.
            Region(group)->SetChecked(false);
        }
        job_.Edited(*tool_);
    }
    std::shared_ptr<parameter::GroupParameter> Region(std::uint32_t group) const {
        // Child 7 of a panel group is its region, whose children 0 to 3 are X, Z, width and
        // height.
        return std::dynamic_pointer_cast<parameter::GroupParameter>(
            std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(group))
                ->GetParameter(7));
    }
    // Ticks the region before the edit is announced, so that the check mark and the rectangle
    // reach the tool together.
    void PlaceRegion(std::uint32_t group, double x, double z, double w, double h) {
        auto region = Region(group);
        region->SetChecked(true);
        const double values[4] = {x, z, w, h};
        for (std::uint32_t child = 0; child < 4; ++child) {
            RawValueOf(*region->GetParameter(child)) = values[child];
        }
        job_.Edited(*tool_);
    }
    void Choose(const std::shared_ptr<parameter::Parameter>& list, int key) {
        std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(list)->ActiveListItemByKey(
            key);
        job_.Edited(*tool_);
    }
    std::shared_ptr<parameter::GroupParameter> Output(std::uint32_t index) const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetOutputParameters().at(index));
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }

    testing::EdgeToolJob job_;
    std::shared_ptr<PanelTool> tool_;
};

TEST_F(PanelToolTest, MirroredPanelsGiveGapAlongEveryAxisAndSignedFlush) {
    const double dx = 14.9 - 9.0;
    // The surfaces are level, so the first two axes both give the plain X distance of 5.9. The
    // direct distance includes the 0.5 step in height: the root of 5.9² + 0.5², about 5.92.
    const double gaps[3] = {dx, dx, std::hypot(dx, 0.5)};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        Choose(Output(PanelTool::Gap)->GetParameter(1), axis);
        job_.Frame(Panels());
        for (std::uint32_t index = 0; index < PanelTool::OutputCount; ++index) {
            ASSERT_EQ(Valid(index), 0) << index;
        }
        EXPECT_NEAR(Value(PanelTool::Gap), gaps[axis], 1e-5);
        // Positive here because the right panel lies 0.5 below the left reference. The axis has no
        // influence on flush, so it is checked for all three.
        EXPECT_NEAR(Value(PanelTool::Flush), 0.5, 1e-6);
    }
    EXPECT_NEAR(Value(PanelTool::LeftGapX), 9.0, 1e-6);
    EXPECT_NEAR(Value(PanelTool::LeftGapZ), -2.0, 1e-6);
    // The surface middles mirror each other within the profile: 2.5 from its start, and 23.9 - 2.5
    // = 21.4.
    EXPECT_NEAR(Value(PanelTool::LeftFlushX), 2.5, 1e-6);
    EXPECT_NEAR(Value(PanelTool::LeftFlushZ), 0.0, 1e-6);
    EXPECT_NEAR(Value(PanelTool::RightGapX), 14.9, 1e-6);
    EXPECT_NEAR(Value(PanelTool::RightGapZ), -2.5, 1e-6);
    EXPECT_NEAR(Value(PanelTool::RightFlushX), 21.4, 1e-6);
    EXPECT_NEAR(Value(PanelTool::RightFlushZ), -0.5, 1e-6);
    EXPECT_NEAR(Value(PanelTool::LeftSurfaceAngle), 0.0, 1e-6);
    EXPECT_NEAR(Value(PanelTool::RightSurfaceAngle), 0.0, 1e-6);
}

// With the right side as reference the sign of flush turns to -0.5. The absolute option leaves
// this raw value alone and acts on the corrected one, which becomes 0.5.
TEST_F(PanelToolTest, RightReferenceWithAbsoluteDecidesOnTheMagnitude) {
    Choose(tool_->GetInputParameterByIndex(1), 1);
    std::dynamic_pointer_cast<parameter::BooleanValueParameter>(Output(PanelTool::Flush)->GetParameter(1))
        ->Value() = true;
    job_.Edited(*tool_);
    job_.Frame(Panels());
    ASSERT_EQ(Valid(PanelTool::Flush), 0);
    EXPECT_NEAR(Value(PanelTool::Flush), -0.5, 1e-6);
    EXPECT_NEAR(CorrectedValueOf(OutputValue(*tool_, PanelTool::Flush)), 0.5, 1e-6);
}

TEST_F(PanelToolTest, GapAtTheLimitFailsEveryOutputButKeepsTheirValues) {
    // A limit of 1.5 is below the gap of 5.9, so the measurement is refused although both corners
    // are present in the profile.
    std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(tool_->GetInputParameterByIndex(2))
                    ->Value()
                    .first) = 1.5F;
    job_.Edited(*tool_);
    job_.Frame(Panels());
    for (std::uint32_t index = 0; index < PanelTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1) << index;
    }
    // Without a limit the same frame measures.
    std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(tool_->GetInputParameterByIndex(2))
                    ->Value()
                    .first) = 0.0F;
    job_.Edited(*tool_);
    job_.Frame(Panels());
    EXPECT_EQ(Valid(PanelTool::Gap), 0);
}

TEST_F(PanelToolTest, RegionsCutEachSearchAndSwitchingOffStopsTheCut) {
    // The left region covers X 0 to 10 and the right one 13.9 to 23.9, so each contains its own
    // edge point, at 9 and 14.9, and the result is the same as without regions.
    PlaceRegion(3, 0.0, -5.0, 10.0, 10.0);
    PlaceRegion(4, 13.9, -5.0, 10.0, 10.0);
    job_.Frame(Panels());
    ASSERT_EQ(Valid(PanelTool::Gap), 0);
    EXPECT_NEAR(Value(PanelTool::LeftGapX), 9.0, 1e-6);
    EXPECT_TRUE(tool_->Measurement().left_corner->region_enabled);

    // A right region beside the right panel: nothing measured, the left
    // corner is still drawn.
    PlaceRegion(4, 0.0, -5.0, 5.0, 10.0);
    job_.Frame(Panels());
    EXPECT_EQ(Valid(PanelTool::Gap), 1);
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    tool_->BeginPrimitiveBatch();
    ASSERT_TRUE(tool_->UpdatePrimitiveBatch(batch));
    int circles = 0;
    for (const auto& item : batch->GetPrimitives()) {
        if (auto label = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
            EXPECT_EQ(label->value_tag, "Z:");
            // Quality 2 is what the label shows for an output without a valid result.
            EXPECT_EQ(label->qualitifiled, 2);
        }
        circles += std::dynamic_pointer_cast<primitive::CirclePrimitive>(item) ? 1 : 0;
    }
    // The corners are drawn once for each output shown, so a single circle means that one output
    // is on display and that only the left corner was found.
    EXPECT_EQ(circles, 1);

    Region(4)->SetChecked(false);
    job_.Edited(*tool_);
    EXPECT_TRUE(Region(4)->IsCollapsed());
    EXPECT_FALSE(Region(4)->GetParameter(0)->IsActive());
    // Checked before the next frame: the edit alone has to stop the cut, without waiting for a
    // measurement.
    EXPECT_FALSE(tool_->Measurement().right_corner->region_enabled);
    job_.Frame(Panels());
    EXPECT_EQ(Valid(PanelTool::Gap), 0);
}

TEST(PanelToolDefaults, RegionsAreStoredByTheirCorner) {
    testing::EdgeToolJob job;  // X 0 .. 30, Z -10 .. 10
    auto tool = job.Add<PanelTool>(kGuid);
    // Each row is X, Z, width and height. The sides are a quarter of the X range, 30 / 4 = 7.5,
    // and the rows hold corners, not centres, which would be at X 3.75 and 18.75.
    const double expected[2][4] = {{0.0, -7.5, 7.5, 7.5}, {15.0, -7.5, 7.5, 7.5}};
    for (std::uint32_t side = 0; side < 2; ++side) {
        const auto region = std::dynamic_pointer_cast<parameter::GroupParameter>(
            std::dynamic_pointer_cast<parameter::GroupParameter>(tool->GetInputParameterByIndex(3 + side))
                ->GetParameter(7));
        for (std::uint32_t child = 0; child < 4; ++child) {
            EXPECT_DOUBLE_EQ(RawValueOf(*region->GetParameter(child)), expected[side][child])
                << side << child;
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
