/*
 * Runs the surface height tool on a synthetic stepped cloud and checks its judgement, its measured
 * squares, its drawing and its loading from JSON. The fixture adds a tool with a known region, a 2
 * by 1 cell grid and its height squares; its setters write straight into the input parameters and
 * then refresh the tool, so that a later run works with the new values. Tests read the outcome as
 * a state (0 valid, 1 invalid) and a value (2 within the limits, 3 outside them, NaN for no
 * judgement). Height squares exist only after the number of regions is chosen, so that choice
 * comes before their values are set.
 */
#include "Quorvane/Tools/surface/SurfaceHeight.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceBatchNumbersTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using parameter::FloatValueParameter;
using parameter::GroupParameter;

// Over x 0 .. 20, y 0 .. 10 at 0.25 mm: in each 10 mm wide column the
// measurement square (x 4 .. 6 of the column) stands `step` above the
// reference square 3 mm further along +x.
std::shared_ptr<scan::ScanPointCloudMesh> SteppedCells(double step) {
    // 81 points at 0.25 mm span 20 mm and 41 span 10 mm. The edge at 6.5 falls between the
    // measurement square, which ends at 6, and the reference square, which starts at 7, so neither
    // square straddles the step. For x = 15, fmod gives 5 and the point is raised; for x = 18 it
    // gives 8 and the point stays at 2.0.
    return std::make_shared<scan::ScanPointCloudMesh>(testing::SurfaceGrid(
        81, 41, 0.25, 0.25, 0.0, 0.0,
        [step](double x, double) { return std::fmod(x, 10.0) < 6.5 ? 2.0 + step : 2.0; }));
}

// Helpers shared by the tests. They reach parameters by input index and concrete type, so a
// changed input order or parameter type shows up as a thrown exception rather than as a silently
// wrong setting.
class SurfaceHeightTest : public testing::FeatureToolTest {
protected:
    // The order matters: ChooseRegions creates the children that SetHeightChild then fills. Region
    // n owns children 3n + 1 to 3n + 3, so region 1 has children 4, 5 and 6, and child 0 stays the
    // region count. The 20 by 10 mm region split into 2 columns and 1 row gives two 10 mm wide
    // cells, which is the layout SteppedCells is built for.
    std::shared_ptr<SurfaceHeight> AddHeight(std::int32_t regions = 1) {
        auto tool = AddTool<SurfaceHeight>();
        SetRegion(*tool, {0.0, 0.0, -5.0, 20.0, 10.0, 20.0, 0.0});
        SetCount(*tool, SurfaceHeight::ColumnsInput, 2);
        SetCount(*tool, SurfaceHeight::RowsInput, 1);
        ChooseRegions(*tool, regions);
        for (std::int32_t n = 0; n < regions; ++n) {
            // Size 2, top distance 2 (squares from y 1), base distance 3.
            SetHeightChild(*tool, 3 * n + 1, 2.0);
            SetHeightChild(*tool, 3 * n + 2, 2.0);
            SetHeightChild(*tool, 3 * n + 3, 3.0);
        }
        return tool;
    }
    // Casting to a reference makes a parameter that is no group throw std::bad_cast, and at()
    // throws for an unknown index.
    static GroupParameter& Input(Tool& tool, std::uint32_t index) {
        return dynamic_cast<GroupParameter&>(*tool.GetInputParameters().at(index));
    }
    // The values go in child order: x, y and z of the start, the three sizes, then the rotation.
    // The refresh waits until they are all written, so the tool is not refreshed on a half-changed
    // region.
    static void SetRegion(Tool& tool, const std::vector<double>& values) {
        auto& group = Input(tool, SurfaceHeight::RegionInput);
        for (std::uint32_t child = 0; child < values.size(); ++child) {
            testing::RawValueOf(*group.GetParameter(child)) = values[child];
        }
        Refresh(tool);
    }
    static void SetCount(Tool& tool, std::uint32_t input, std::int32_t value) {
        std::get<0>(
            dynamic_cast<parameter::Int32ValueParameter&>(*tool.GetInputParameters().at(input)).Value()) =
            value;
        Refresh(tool);
    }
    // The number sits in the second element of the inner value and is stored as float, so the
    // double given here is narrowed.
    static void SetFloat(Tool& tool, std::uint32_t input, double value) {
        std::get<1>(dynamic_cast<FloatValueParameter&>(*tool.GetInputParameters().at(input)).Value().first) =
            static_cast<float>(value);
        Refresh(tool);
    }
    // The count is picked by list key, not by list position. A failed ASSERT leaves just this
    // helper, before the refresh, and the calling test carries on.
    static void ChooseRegions(Tool& tool, std::int32_t count) {
        auto& list = dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
            *Input(tool, SurfaceHeight::HeightPositionInput).GetParameter(0));
        ASSERT_TRUE(list.ActiveListItemByKey(count));
        Refresh(tool);
    }
    // Valid only for children that the chosen region count has already created.
    static void SetHeightChild(Tool& tool, std::uint32_t child, double value) {
        auto& number = dynamic_cast<FloatValueParameter&>(
            *Input(tool, SurfaceHeight::HeightPositionInput).GetParameter(child));
        std::get<1>(number.Value().first) = static_cast<float>(value);
        Refresh(tool);
    }
};

// In every row the expected judgement follows from the size of the step alone: 2 when it lies
// between the minimum and maximum thresholds, else 3. A step of 2.0 against a maximum of 1.0 gives
// 3, and 0.5 against a minimum of 0.6 gives 3 from the other side. The step of -2.0 passes limits
// of 1.0 to 3.0 because its magnitude is judged.
TEST_F(SurfaceHeightTest, AStepBetweenTheSquaresIsJudgedByTheThresholds) {
    struct Case {
        double step;
        double maxThreshold;
        double minThreshold;
        std::int32_t statistic;
        double judgement;
    };
    const Case cases[] = {
        {0.5, 1.0, 0.0, 0, 2.0}, {2.0, 1.0, 0.0, 0, 3.0},  {2.0, 3.0, 1.0, 1, 2.0},
        {2.0, 3.0, 2.5, 2, 3.0}, {-2.0, 3.0, 1.0, 0, 2.0}, {0.5, 1.0, 0.6, 0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // A new tool for each row keeps thresholds and the chosen statistic from leaking into the
        // next one.
        auto tool = AddHeight();
        SetFloat(*tool, SurfaceHeight::MaxThresholdInput, c.maxThreshold);
        SetFloat(*tool, SurfaceHeight::MinThresholdInput, c.minThreshold);
        ASSERT_TRUE(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
                        *tool->GetInputParameters().at(SurfaceHeight::HeightFeatureInput))
                        .ActiveListItemByKey(c.statistic));
        // The statistic was switched directly on the parameter, without one of the setters, so the
        // refresh has to be made by hand.
        Refresh(*tool);
        ASSERT_EQ(Run(*tool, SteppedCells(c.step)), kPointCloudStatusOk);
        EXPECT_EQ(State(*tool, 0), 0);
        EXPECT_EQ(Value(*tool, 0), c.judgement);
        ASSERT_EQ(tool->GetCellValues().size(), 1u);
        ASSERT_EQ(tool->GetCellValues()[0].size(), 2u);
        // Both cells hold the same step, so both must report it, and as a positive number even for
        // the sunken case.
        for (const double value : tool->GetCellValues()[0]) {
            EXPECT_NEAR(value, std::fabs(c.step), 1e-6);
        }
        const auto& squares = tool->GetMeasuredSquares()[0];
        // The flag stored with a square marks it as out of limits and has to agree with the
        // overall judgement.
        EXPECT_EQ(squares[0].first, c.judgement == 3.0);
        // Lower-left corner of the first cell's measurement square.
        EXPECT_DOUBLE_EQ(squares[0].second[0].first, 4.0);
        EXPECT_DOUBLE_EQ(squares[0].second[0].second, 1.0);
    }
}

TEST_F(SurfaceHeightTest, HeightRegionsGrowAndShrinkWithRegionNum) {
    auto tool = AddTool<SurfaceHeight>();
    auto& positions = Input(*tool, SurfaceHeight::HeightPositionInput);
    // With no region chosen the group holds just the count; each region then adds three children,
    // so 2 regions make 1 + 3 * 2 = 7.
    EXPECT_EQ(positions.GetParameters().size(), 1u);
    ChooseRegions(*tool, 2);
    ASSERT_EQ(positions.GetParameters().size(), 7u);
    const char* names[] = {"Height 0 Top Distance", "Height 0 Size", "Height 0 Base Distance",
                           "Height 1 Top Distance", "Height 1 Size", "Height 1 Base Distance"};
    // Both regions start from the same defaults: 1 for the top distance, 2 for the size and 3 for
    // the base distance.
    const float values[] = {1.0F, 2.0F, 3.0F, 1.0F, 2.0F, 3.0F};
    for (std::uint32_t j = 1; j <= 6; ++j) {
        auto& child = dynamic_cast<FloatValueParameter&>(*positions.GetParameter(j));
        EXPECT_EQ(child.GetName(), names[j - 1]);
        EXPECT_EQ(std::get<1>(child.Value().first), values[j - 1]);
    }
    // Shrinking removes the three children of the dropped region and leaves 1 + 3 = 4.
    ChooseRegions(*tool, 1);
    EXPECT_EQ(positions.GetParameters().size(), 4u);
    EXPECT_EQ(tool->GetInputParm().regionCount, 1);

    // The percentile children exist only while filtering is ticked, and the mode follows the tick:
    // 2 with filtering, 1 without.
    auto& filtering = Input(*tool, SurfaceHeight::DataFilteringInput);
    filtering.SetChecked(true);
    Refresh(*tool);
    EXPECT_EQ(filtering.GetParameters().size(), 2u);
    EXPECT_EQ(tool->GetInputParm().mode, 2);
    EXPECT_DOUBLE_EQ(tool->GetInputParm().highPercent, 95.0);
    filtering.SetChecked(false);
    Refresh(*tool);
    EXPECT_TRUE(filtering.GetParameters().empty());
    EXPECT_EQ(tool->GetInputParm().mode, 1);
}

// Settings that leave nothing to measure still end with status ok, but the output turns invalid
// and its value NaN.
TEST_F(SurfaceHeightTest, NoResultLeavesTheJudgementInvalid) {
    struct Case {
        const char* what;
        std::function<void(SurfaceHeight&)> set;
    };
    const Case cases[] = {
        {"no height region", [](SurfaceHeight& t) { ChooseRegions(t, 0); }},
        {"a turned region",
         [](SurfaceHeight& t) {
             SetRegion(t, {0.0, 0.0, -5.0, 20.0, 10.0, 20.0, 10.0});
         }},
        {"no column", [](SurfaceHeight& t) { SetCount(t, SurfaceHeight::ColumnsInput, 0); }},
        {"negative rows", [](SurfaceHeight& t) { SetCount(t, SurfaceHeight::RowsInput, -3); }},
        {"a height band above the cloud",
         [](SurfaceHeight& t) {
             // The band runs from z 10 to 15, while the cloud lies at 2.0 and 2.5, so no point
             // falls inside.
             SetRegion(t, {0.0, 0.0, 10.0, 20.0, 10.0, 5.0, 0.0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tool = AddHeight();
        // A good run comes first, so that the checks below prove an earlier valid judgement is
        // withdrawn and not merely absent.
        ASSERT_EQ(Run(*tool, SteppedCells(0.5)), kPointCloudStatusOk);
        ASSERT_EQ(State(*tool, 0), 0);
        c.set(*tool);
        EXPECT_EQ(Run(*tool, SteppedCells(0.5)), kPointCloudStatusOk);
        EXPECT_EQ(State(*tool, 0), 1);
        EXPECT_TRUE(std::isnan(Value(*tool, 0)));
        EXPECT_FALSE(tool->IsHeightOk());
    }
    // Without a cloud the last judgement stays, no longer valid; failed
    // anchoring withdraws it.
    auto tool = AddHeight();
    ASSERT_EQ(Run(*tool, SteppedCells(2.0)), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, 0), 0);
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    EXPECT_EQ(State(*tool, 0), 1);
    // The 3 from the 2.0 step survives a missing cloud; after failed anchoring the same output
    // reads NaN.
    EXPECT_EQ(Value(*tool, 0), 3.0);
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, SteppedCells(2.0)), kPointCloudStatusAnchoringFailed);
    EXPECT_EQ(State(*tool, 0), 1);
    EXPECT_TRUE(std::isnan(Value(*tool, 0)));
}

TEST_F(SurfaceHeightTest, OutOfLimitCellsAreDrawnAndNothingIsNotFinite) {
    auto tool = AddHeight();
    // A 2.0 step is out of limits under the default thresholds, which is what brings the red
    // squares into the count below.
    ASSERT_EQ(Run(*tool, SteppedCells(2.0)), kPointCloudStatusOk);
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>("height");
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    EXPECT_EQ(testing::NonFiniteNumbers(*batch), "");
    // Two grid cells, two cyan, two red and two blue squares, two texts.
    std::size_t polygons = 0, texts = 0;
    for (const auto& primitive : batch->GetPrimitives()) {
        polygons += primitive->GetType() == primitive::Primitive::Polygon3D ? 1 : 0;
        texts += primitive->GetType() == primitive::Primitive::FloatValueWithChecked3D ? 1 : 0;
    }
    EXPECT_EQ(polygons, 8u);
    EXPECT_EQ(texts, 2u);
}

// Each scenario edits its own copy of the stored JSON, so one kind of damage does not carry over
// into the next.
TEST_F(SurfaceHeightTest, AStoredToolWithADamagedCountOrRegion) {
    auto tool = AddHeight(2);
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    // Region Num 9: held to six, and a run that does not throw.
    Json::Value counted = stored;
    for (auto& input : counted["input_parameters"]) {
        if (input["index"].asUInt() == SurfaceHeight::HeightPositionInput) {
            auto& list = input["value"]["group"][0]["value"];
            // A copy of an existing list item keeps the layout the loader expects, so only the key
            // 9 is out of the ordinary. The item is added as well as made active, so the active
            // key does refer to an entry.
            Json::Value item = list["list"][0];
            item["index"] = 9;
            list["list"].append(item);
            list["active_index"] = 9;
        }
    }
    auto clamped = std::make_shared<SurfaceHeight>(tool->GetGuid(), utility::UUID::GenerateUUID());
    ASSERT_TRUE(clamped->ConvertFromJsonValue(counted));
    job_.AppendTool(clamped);
    Refresh(*clamped);
    clamped->PostConfluenceProcess();
    // The clamp shows in the cached settings after loading, which is what the run works from.
    EXPECT_EQ(clamped->GetInputParm().regionCount, 6);
    EXPECT_NO_THROW(Run(*clamped, SteppedCells(2.0)));

    Json::Value damaged = stored;
    for (auto& input : damaged["input_parameters"]) {
        if (input["index"].asUInt() == SurfaceHeight::RegionInput) {
            // Cuts the seven region values to three; as the region is still ticked, loading must
            // refuse the tool.
            input["value"]["group"].resize(3);
        }
    }
    auto refused = std::make_shared<SurfaceHeight>(tool->GetGuid(), utility::UUID::GenerateUUID());
    EXPECT_FALSE(refused->ConvertFromJsonValue(damaged));

    // Unticked, the region's values are not read: the tool loads, and ticked
    // later without them the region stays out of use.
    Json::Value unticked = damaged;
    for (auto& input : unticked["input_parameters"]) {
        if (input["index"].asUInt() == SurfaceHeight::RegionInput) {
            input["value"]["checked"] = false;
        }
    }
    auto loaded = std::make_shared<SurfaceHeight>(tool->GetGuid(), utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(unticked));
    job_.AppendTool(loaded);
    Refresh(*loaded);
    EXPECT_FALSE(loaded->GetInputParm().enabled);
    const auto region = std::dynamic_pointer_cast<GroupParameter>(
        loaded->GetInputParameters().at(SurfaceHeight::RegionInput));
    ASSERT_TRUE(region);
    // Ticking the region now asks for values that were not loaded, so the refresh must neither
    // throw nor put the region into use.
    region->SetChecked(true);
    EXPECT_NO_THROW(Refresh(*loaded));
    EXPECT_FALSE(loaded->GetInputParm().enabled);
    EXPECT_NO_THROW(Run(*loaded, SteppedCells(2.0)));
}

}  // namespace
}  // namespace Quorvane::tools
