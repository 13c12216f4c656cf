/*
 * Checks the surface dimension tool on a small made-up plate whose two peaks and one pit have
 * known positions, so that each expected number can be worked out by hand. A test usually adds a
 * tool, changes its raw parameters, calls Refresh so that the tool takes them over, runs it on a
 * cloud and reads the outputs. The cases cover the defaults, the signs when the regions are
 * swapped, anchoring, the absolute value, the ways to get no result, and the exact drawings.
 */
#include "Quorvane/Tools/surface/SurfaceDimension.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceBatchTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;
using PositionDimension = SurfaceDimension;

// A plate at height 1 over -10 .. 10 at 0.1 mm, a peak of 5 at (-8, 2) in
// region 1, a peak of 3 at (7, -3) and a pit of 0.5 at (9, 4) in region 2.
std::shared_ptr<scan::ScanPointCloudMesh> DimensionTwoFeatureCloud() {
    // Column and row give the place as -10 + 0.1 * index: cell (20, 120) is at (-8, 2), (170, 70)
    // at (7, -3) and (190, 140) at (9, 4).
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>(
        testing::SurfaceGrid(201, 201, 0.1, 0.1, -10.0, -10.0, [](double, double) { return 1.0; }));
    testing::CellOf(*mesh, 20, 120) = 5.0F;
    testing::CellOf(*mesh, 170, 70) = 3.0F;
    testing::CellOf(*mesh, 190, 140) = 0.5F;
    return mesh;
}

// Adds short ways to reach the tool's parameters to the shared fixture. The casts are to
// references, so a parameter of the wrong type throws and fails the test instead of being skipped.
class SurfaceDimensionTest : public testing::FeatureToolTest {
protected:
    static GroupParameter& Region(const PositionDimension& tool, std::uint32_t input) {
        return dynamic_cast<GroupParameter&>(*tool.GetInputParameters().at(input));
    }
    // Writes the seven raw values in the order of the group's children. The tool measures with
    // them only after the next Refresh.
    static void SetBox(PositionDimension& tool, std::uint32_t input, const std::array<double, 7>& box) {
        for (std::uint32_t child = 0; child < 7; ++child) {
            testing::RawValueOf(*Region(tool, input).GetParameter(child)) = box[child];
        }
    }
    // The assertion catches a key that the list does not offer; without it the test would go on
    // with the previous kind.
    static void Kind(PositionDimension& tool, std::uint32_t input, std::int32_t kind) {
        ASSERT_TRUE(
            dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(*tool.GetInputParameters().at(input))
                .ActiveListItemByKey(kind));
    }
    // Reads the number after the output's processing steps, such as offset and absolute value,
    // whereas Value gives the measured one.
    static double Processed(const PositionDimension& tool, std::uint32_t key) {
        auto& value = dynamic_cast<parameter::DoubleValueParameter&>(Output(tool, key));
        return std::get<1>(std::get<2>(value.Value()));
    }
    // Expects both signs of a missing result on all outputs: state 1 and a value of NaN. Checking
    // the state alone would let an old number stay behind unnoticed.
    static void ExpectNoDimension(const PositionDimension& tool) {
        for (std::uint32_t key = 0; key < PositionDimension::OutputCount; ++key) {
            EXPECT_EQ(State(tool, key), 1) << key;
            EXPECT_TRUE(std::isnan(Value(tool, key))) << key;
        }
    }
};

// Three numbers for the corner and three for the size come first, so this box covers X -15 to -5
// and the next one X 5 to 15, both with Y -10 to 10 and Z 0 to 20. The left holds only the peak of
// 5, the right both the peak of 3 and the pit. They equal the defaults of a new tool in the test's
// measuring area.
constexpr std::array<double, 7> kDimensionLeftBox{-15.0, -10.0, 0.0, 10.0, 20.0, 20.0, 0.0};
constexpr std::array<double, 7> kDimensionRightBox{5.0, -10.0, 0.0, 10.0, 20.0, 20.0, 0.0};

TEST_F(SurfaceDimensionTest, ANewToolsRegionsAndOutputs) {
    auto tool = AddTool<PositionDimension>();
    EXPECT_EQ(tool->GetInputParameters().at(PositionDimension::kFeature1Input)->GetName(), "Feature 1");
    EXPECT_EQ(tool->GetInputParameters().at(PositionDimension::kFeature2Input)->GetName(), "Feature 2");
    // The measuring area is -20 .. 20 in X and Y and -10 .. 30 in Z.
    const std::array<double, 7> expected[] = {kDimensionLeftBox, kDimensionRightBox};
    const std::uint32_t inputs[] = {PositionDimension::kRegion1Input, PositionDimension::kRegion2Input};
    for (std::size_t r = 0; r < 2; ++r) {
        auto& group = Region(*tool, inputs[r]);
        EXPECT_TRUE(group.IsCheckable() && group.IsChecked());
        for (std::uint32_t child = 0; child < 7; ++child) {
            EXPECT_DOUBLE_EQ(testing::RawValueOf(*group.GetParameter(child)), expected[r][child]) << child;
        }
        // The dragger has the same index as the region's input, and it is there without a Refresh
        // by the test.
        EXPECT_TRUE(tool->IsCubeDraggerExisted(inputs[r]));
    }
    EXPECT_TRUE(tool->GetInputParm().useRegion1 && tool->GetInputParm().useRegion2);
    const char* const names[] = {"Width",         "Length",   "Height",   "Distance",
                                 "PlaneDistance", "Center X", "Center Y", "Center Z"};
    for (std::uint32_t key = 0; key < PositionDimension::OutputCount; ++key) {
        EXPECT_EQ(Output(*tool, key).GetName(), names[key]);
        EXPECT_EQ(Output(*tool, key).IsActive(), key == PositionDimension::Width);
        const auto& group = dynamic_cast<GroupParameter&>(*tool->GetOutputParameters().at(key));
        // The absolute switch is the second child of an output group, so only the first three
        // outputs may have something at index 1.
        EXPECT_EQ(static_cast<bool>(group.GetParameter(1)), key <= PositionDimension::Height)
            << "Absolute, " << key;
    }
    EXPECT_EQ(Output(*tool, PositionDimension::CenterZ).GetTag(), 0x4000u);

    // Unchecked, a region folds up and its box goes out of use.
    Region(*tool, PositionDimension::kRegion2Input).SetChecked(false);
    // Folding the group and clearing useRegion2 both happen on the refresh, not at the moment of
    // unchecking.
    Refresh(*tool);
    EXPECT_TRUE(Region(*tool, PositionDimension::kRegion2Input).IsCollapsed());
    EXPECT_FALSE(Region(*tool, PositionDimension::kRegion2Input).GetParameter(0)->IsActive());
    EXPECT_FALSE(tool->GetInputParm().useRegion2);
}

// The differences are position 2 minus position 1. For Max Z twice that is (7, -3, 3) - (-8, 2, 5)
// = (15, -5, -2); with the pit as second position it is (9, 4, 0.5) - (-8, 2, 5) = (17, 2, -4.5).
TEST_F(SurfaceDimensionTest, PositionsInTwoRegionsAndTheirSwap) {
    struct DimensionCase {
        const char* name;
        std::int32_t kind1, kind2;
        bool swapped;
        std::array<double, 3> delta;
    };
    const DimensionCase cases[] = {
        {"Max Z, Max Z", CloudPosition::kMaxZ, CloudPosition::kMaxZ, false, {15.0, -5.0, -2.0}},
        {"Max Z, Min Z", CloudPosition::kMaxZ, CloudPosition::kMinZ, false, {17.0, 2.0, -4.5}},
        {"swapped: Min Z, Max Z", CloudPosition::kMinZ, CloudPosition::kMaxZ, true, {-17.0, -2.0, 4.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tool = AddTool<PositionDimension>();
        // Swapping moves the boxes while the kinds are given per feature, so the third case finds
        // the same two points as the second in the other order, and all three signs turn round.
        SetBox(*tool, PositionDimension::kRegion1Input, c.swapped ? kDimensionRightBox : kDimensionLeftBox);
        SetBox(*tool, PositionDimension::kRegion2Input, c.swapped ? kDimensionLeftBox : kDimensionRightBox);
        Kind(*tool, PositionDimension::kFeature1Input, c.kind1);
        Kind(*tool, PositionDimension::kFeature2Input, c.kind2);
        Refresh(*tool);
        ASSERT_EQ(Run(*tool, DimensionTwoFeatureCloud()), kPointCloudStatusOk);
        for (std::uint32_t key = 0; key < PositionDimension::OutputCount; ++key) {
            ASSERT_EQ(State(*tool, key), 0) << key;
        }
        EXPECT_NEAR(Value(*tool, PositionDimension::Width), c.delta[0], 1e-9);
        EXPECT_NEAR(Value(*tool, PositionDimension::Length), c.delta[1], 1e-9);
        EXPECT_NEAR(Value(*tool, PositionDimension::Height), c.delta[2], 1e-6);
        // The expected distances come from the differences: for the first case the square root of
        // 225 + 25, about 15.81, and with the height of -2 the root of 254, about 15.94.
        const double plane = std::hypot(c.delta[0], c.delta[1]);
        EXPECT_NEAR(Value(*tool, PositionDimension::PlaneDistance), plane, 1e-9);
        EXPECT_NEAR(Value(*tool, PositionDimension::Distance), std::hypot(plane, c.delta[2]), 1e-6);
        // Only the pit case has other points, with the centre at X (-8 + 9) / 2 = 0.5 and Z (5 +
        // 0.5) / 2 = 2.75; the two peaks give -0.5 and 4.
        const bool pit = c.kind1 == CloudPosition::kMinZ || c.kind2 == CloudPosition::kMinZ;
        EXPECT_NEAR(Value(*tool, PositionDimension::CenterX), pit ? 0.5 : -0.5, 1e-9)
            << "the same either way round";
        EXPECT_NEAR(Value(*tool, PositionDimension::CenterZ), pit ? 2.75 : 4.0, 1e-6);
    }
}

// Shows that Vek reads the boxes after anchoring and does not keep the ones from the last Refresh,
// as no Refresh follows the change of the anchor.
TEST_F(SurfaceDimensionTest, TheRegionsFollowTheirAnchorInEveryRun) {
    auto tool = AddTool<PositionDimension>();
    SetBox(*tool, PositionDimension::kRegion1Input, kDimensionLeftBox);
    SetBox(*tool, PositionDimension::kRegion2Input, kDimensionRightBox);
    Refresh(*tool);
    const auto anchor = AnchorX(*tool, 0.0);
    // Cloud and anchor 6 mm on: the left peak has left the box where it was.
    auto moved = DimensionTwoFeatureCloud();
    // Both ends move together, so the cloud keeps its length and now covers X -4 to 16. The left
    // box at its old place, -15 to -5, would hold no point at all.
    moved->x_origin_ += 6.0;
    moved->x_end_ += 6.0;
    testing::RawValueOf(*anchor->OutputValue()) = 6.0;
    ASSERT_EQ(Run(*tool, moved), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, PositionDimension::Width), 0);
    // The peaks are now at X -2 and 13: their difference is still 15, while the centre moves by
    // the full 6 from -0.5 to 5.5. The centre thus proves that the moved cloud was measured.
    EXPECT_NEAR(Value(*tool, PositionDimension::Width), 15.0, 1e-9);
    EXPECT_NEAR(Value(*tool, PositionDimension::Height), -2.0, 1e-6);
    EXPECT_NEAR(Value(*tool, PositionDimension::CenterX), 5.5, 1e-9);
}

// Goes through a normal measurement, a run without a cloud and a flat mesh filled with 1e9, since
// a missing result leaves NaN in the values the drawing starts from.
TEST_F(SurfaceDimensionTest, NothingDrawnIsNotFinite) {
    auto tool = AddTool<PositionDimension>();
    SetBox(*tool, PositionDimension::kRegion1Input, kDimensionLeftBox);
    SetBox(*tool, PositionDimension::kRegion2Input, kDimensionRightBox);
    Refresh(*tool);
    ExpectFiniteDrawings(*tool, {DimensionTwoFeatureCloud(), nullptr,
                                 testing::MakeFlatMesh(201, 201, 0.1, 0.1, -10.0, -10.0, 1e9F)});
}

TEST_F(SurfaceDimensionTest, AbsoluteJudgesTheMagnitude) {
    auto tool = AddTool<PositionDimension>();
    // The boxes are swapped to get a negative width: position 1 is at X 7 and position 2 at X -8,
    // which gives -15. The length becomes 2 - (-3) = 5.
    SetBox(*tool, PositionDimension::kRegion1Input, kDimensionRightBox);
    SetBox(*tool, PositionDimension::kRegion2Input, kDimensionLeftBox);
    auto& width = dynamic_cast<GroupParameter&>(*tool->GetOutputParameters().at(PositionDimension::Width));
    dynamic_cast<parameter::BooleanValueParameter&>(*width.GetParameter(1)).Value() = true;
    Refresh(*tool);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, DimensionTwoFeatureCloud()), kPointCloudStatusOk);
    EXPECT_NEAR(Value(*tool, PositionDimension::Width), -15.0, 1e-9) << "the measured value keeps its sign";
    EXPECT_NEAR(Processed(*tool, PositionDimension::Width), 15.0, 1e-6);
    EXPECT_NEAR(Processed(*tool, PositionDimension::Length), 5.0, 1e-6) << "no Absolute ticked";

    // The magnitude is taken after the offset: |5 - 10|, not |5| - 10.
    auto& length = dynamic_cast<GroupParameter&>(*tool->GetOutputParameters().at(PositionDimension::Length));
    dynamic_cast<parameter::BooleanValueParameter&>(*length.GetParameter(1)).Value() = true;
    auto& filter =
        dynamic_cast<GroupParameter&>(*length.GetParameter(ParameterUtility::GetFilterDataParameterIndex()));
    // The offset of -10 turns the length of 5 into -5 before the magnitude is taken, so 5 comes
    // out; the other order would leave -5.
    std::get<1>(std::get<0>(dynamic_cast<parameter::FloatValueParameter&>(*filter.GetParameter(1)).Value())) =
        -10.0F;
    Refresh(*tool);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, DimensionTwoFeatureCloud()), kPointCloudStatusOk);
    EXPECT_NEAR(Value(*tool, PositionDimension::Length), 5.0, 1e-9);
    EXPECT_NEAR(Processed(*tool, PositionDimension::Length), 5.0, 1e-6);
}

// Takes one tool through the ways of having no result. Valid runs come before the missing cloud
// and before the failed anchoring, so both have real numbers to clear away.
TEST_F(SurfaceDimensionTest, NoPositionNoCloudAndFailedAnchoringLeaveNothingValid) {
    auto tool = AddTool<PositionDimension>();
    const auto cloud = DimensionTwoFeatureCloud();
    ASSERT_EQ(Run(*tool, cloud), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, PositionDimension::Width), 0);
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    ExpectNoDimension(*tool);
    // A region off the cloud finds nothing.
    SetBox(*tool, PositionDimension::kRegion2Input, {50.0, 50.0, 0.0, 5.0, 5.0, 5.0, 0.0});
    Refresh(*tool);
    // The cloud ends at 10 in X and Y while the box starts at 50. The status stays Ok, because a
    // position that is not found shows only in the outputs.
    EXPECT_EQ(Run(*tool, cloud), kPointCloudStatusOk);
    ExpectNoDimension(*tool);
    // Both regions off: the whole cloud twice, no difference.
    Region(*tool, PositionDimension::kRegion1Input).SetChecked(false);
    Region(*tool, PositionDimension::kRegion2Input).SetChecked(false);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, cloud), kPointCloudStatusOk);
    // Both features take Max Z, so both find the peak of 5, and the distance is exactly 0. It is
    // also a valid result again after the two failures.
    EXPECT_EQ(State(*tool, PositionDimension::Distance), 0);
    EXPECT_DOUBLE_EQ(Value(*tool, PositionDimension::Distance), 0.0);
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, cloud), kPointCloudStatusAnchoringFailed);
    ExpectNoDimension(*tool);
}

// Covers a region that is switched on but lacks one of its seven values, for which the tool must
// not fall back to measuring the whole cloud.
TEST_F(SurfaceDimensionTest, ARegionWithoutItsValuesMeasuresNothing) {
    auto tool = AddTool<PositionDimension>();
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    // A fresh tool filled from the stored values is needed: the first one already has its boxes,
    // and CacheParamers would go on using them.
    auto copy = std::make_shared<PositionDimension>("5B2C8E71-9D34-4F0A-8C61-2E7D9A0B3C4F", "copy");
    ASSERT_TRUE(copy->ConvertFromJsonValue(stored));
    // One child fewer is enough to keep the box from being made, while the group itself stays
    // checked.
    Region(*copy, PositionDimension::kRegion2Input).RemoveParameter(4);
    EXPECT_NO_THROW(copy->CacheParamers());
    EXPECT_EQ(Run(*copy, DimensionTwoFeatureCloud()), kPointCloudStatusOk);
    ExpectNoDimension(*copy);
}

TEST_F(SurfaceDimensionTest, DrawsItsDimensionsShownAndPinned) {
    auto tool = AddTool<PositionDimension>();
    // Height is pinned but not active and Center Z is active but not pinned, so each batch must
    // leave out what belongs only to the other. Width is active from the start.
    Output(*tool, PositionDimension::Height).SetPin(true);
    Output(*tool, PositionDimension::CenterZ).SetActive(true);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, DimensionTwoFeatureCloud()), kPointCloudStatusOk);
    tool->BeginPrimitiveBatch();
    auto shown = std::make_shared<primitive::PrimitiveBatch>("shown");
    // The expected text follows the order of drawing: outputs by key, and within each the thin
    // line, the dimension line, the markers and then the label.
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(shown));
    // P1 (-8, 2, 5), P2 (7, -3, 3), centre (-0.5, -0.5, 4); outside the
    // default limits of 0 .. 0 the labels carry the decision 0.
    EXPECT_EQ(testing::DrawnBatch(*shown),
              "2 line c0 (7,-3,3) (7,2,5)\n"
              "2 line<> c0 (-8,2,5) (7,2,5)\n"
              "2 marker (-8,2,5)\n"
              "2 marker (7,-3,3)\n"
              "2 label Width:15 q0 (-0.5,2,5)\n"
              "2 line c0 (-0.5,-0.5,4) (-0.5,-0.5,-10)\n"
              "2 marker (-8,2,5)\n"
              "2 marker (7,-3,3)\n"
              "2 marker (-0.5,-0.5,4)\n"
              "2 label Z:4 q0 (-0.4,-0.4,3.9)\n");
    auto pinned = std::make_shared<primitive::PrimitiveBatch>("pinned");
    ASSERT_TRUE(tool->UpdatePinPrimitiveBatch(pinned));
    // Only Height is pinned. Its label is at half the height between 5 and 3, moved by 0.1 in X
    // and Y from P1.
    EXPECT_EQ(testing::DrawnBatch(*pinned),
              "2p line c0 (7,-3,3) (-8,2,3)\n"
              "2p line<> c0 (-8,2,5) (-8,2,3)\n"
              "2p marker (-8,2,5)\n"
              "2p marker (7,-3,3)\n"
              "2p label Height:-2 q0 (-7.9,2.1,4)\n");

    // No result: each shown output only its label, at the area's centre.
    ASSERT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    auto none = std::make_shared<primitive::PrimitiveBatch>("none");
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(none));
    // Lines and markers are gone and both labels share one place, the middle of X and Y -20 to 20
    // and Z -10 to 30. Without a value they carry the decision 2 in place of 0.
    EXPECT_EQ(testing::DrawnBatch(*none), "2 label Width:nan q2 (0,0,10)\n2 label Z:nan q2 (0,0,10)\n");
}

}  // namespace
}  // namespace Quorvane::tools
