/*
 * Exercises the filter tool from settings to result: values are written into its input tree,
 * Refresh turns them into the filter input, Run filters a synthetic cloud, and GetPublishedCloud
 * shows the outcome. The first test follows the tree itself, whose filter groups and children
 * depend on the count and the chosen types. Others check results against numbers worked out by
 * hand, the life of the offer across failing runs, and a second tool that reads the offer. The
 * last two load stored settings that are incomplete or out of range.
 */
#include "Quorvane/Tools/surface/SurfaceFilter.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/surface/SurfaceDimension.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;

// columns x rows at 0.1 mm from (0, 0) with 16-bit codes of 1 µm about 5.
std::shared_ptr<scan::ScanPointCloudMesh> SurfaceFilterGrid(std::int32_t columns, std::int32_t rows,
                                                            const std::function<double(double, double)>& z) {
    // 20 x 20 cells span 0 .. 1.9 mm on both axes; the crop box and its anchor shift are chosen to
    // fit inside that.
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>(
        testing::SurfaceGrid(columns, rows, 0.1, 0.1, 0.0, 0.0, z));
    mesh->z_offset_ = 5.0;
    return mesh;
}

// Shortcuts into the tool's input tree. The lookups and the casts to references throw when an
// entry is absent or of another type, so a wrong tree fails the test at once.
class SurfaceFilterTest : public testing::FeatureToolTest {
protected:
    static GroupParameter& Input(const SurfaceFilter& tool, std::uint32_t index) {
        return dynamic_cast<GroupParameter&>(*tool.GetInputParameters().at(index));
    }
    static GroupParameter& FilterGroup(const SurfaceFilter& tool, std::uint32_t n) {
        // Filters count from 1 here, while the arrays in GetFilterInput count from 0.
        return Input(tool, SurfaceFilter::kFirstFilterInput + n - 1);
    }
    // A failed ASSERT ends this helper alone; the calling test goes on.
    static void Choose(parameter::Parameter& parameter, std::int32_t key) {
        ASSERT_TRUE(dynamic_cast<Int32ListOneActiveValueParameter&>(parameter).ActiveListItemByKey(key))
            << key;
    }
    static float FloatOf(const parameter::Parameter& parameter) {
        return std::get<1>(dynamic_cast<const parameter::FloatValueParameter&>(parameter).Value().first);
    }
    // Writes in place without a Refresh, so callers have to follow it with one.
    static void SetFloat(parameter::Parameter& parameter, float value) {
        std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(parameter).Value().first) = value;
    }
    // Filter n of the type, its children rebuilt.
    static void SetFilter(SurfaceFilter& tool, std::uint32_t n, std::int32_t type) {
        // Child 0 of a filter group is its type. The children after it depend on that type, so
        // references to them should not be kept across this call.
        Choose(*FilterGroup(tool, n).GetParameter(0), type);
        Refresh(tool);
    }
    static void SetCount(SurfaceFilter& tool, std::int32_t count) {
        Choose(*tool.GetInputParameters().at(SurfaceFilter::kFilterNumInput), count);
        Refresh(tool);
    }
    // "CropOnly" over X 0.3 .. 0.7, Y 0.5 .. 0.7.
    std::shared_ptr<SurfaceFilter> AddCropTool() {
        auto crop = AddTool<SurfaceFilter>();
        SetFilter(*crop, 1, 12);
        auto& region = Input(*crop, SurfaceFilter::kUseRegionInput);
        // The box is child 1 and exists once the checked group has been refreshed, hence the
        // Refresh before its values are written.
        region.SetChecked(true);
        Refresh(*crop);
        auto& box = dynamic_cast<GroupParameter&>(*region.GetParameter(1));
        // Corner x, y, z and then the sizes: X 0.3 + 0.4 = 0.7, Y 0.5 + 0.2 = 0.7, Z -10 + 40 =
        // 30.
        const double values[] = {0.3, 0.5, -10.0, 0.4, 0.2, 40.0, 0.0};
        for (std::uint32_t child = 0; child < 7; ++child) {
            testing::RawValueOf(*box.GetParameter(child)) = values[child];
        }
        Refresh(*crop);
        return crop;
    }
};

TEST_F(SurfaceFilterTest, TheTreeFollowsTheCountAndTheTypes) {
    auto tool = AddTool<SurfaceFilter>();
    EXPECT_EQ(tool->GetInputParameters().size(), 5u);
    EXPECT_TRUE(Input(*tool, SurfaceFilter::kUseRegionInput).GetParameters().empty());
    EXPECT_EQ(Input(*tool, SurfaceFilter::kUseRegionInput).GetTag(), 65536u);
    // Held by reference through the changes below, so the tool must keep this group object while
    // the count goes to 3 and back.
    auto& first = FilterGroup(*tool, 1);
    ASSERT_TRUE(first.GetParameter(1));
    EXPECT_EQ(first.GetParameter(1)->GetName(), "Kernel Size");
    EXPECT_FLOAT_EQ(FloatOf(*first.GetParameter(1)), 5.0F);
    EXPECT_EQ(Output(*tool, 0).GetName(), "Processing Time");

    SetCount(*tool, 3);
    ASSERT_EQ(tool->GetInputParameters().size(), 7u);
    EXPECT_EQ(FilterGroup(*tool, 3).GetName(), "Filter 3");
    // An added filter starts with kernel size 0, unlike the first one with 5.
    EXPECT_FLOAT_EQ(FloatOf(*FilterGroup(*tool, 3).GetParameter(1)), 0.0F);
    SetCount(*tool, 1);
    EXPECT_EQ(tool->GetInputParameters().size(), 5u);

    struct TypeCase {
        std::int32_t type;
        std::vector<const char*> children;
    };
    const TypeCase types[] = {{8, {}},
                              {4, {"Symmetry", "Kernel Size"}},
                              {7, {"Use Nulls"}},
                              {10, {"High Percentile", "Low Percentile"}},
                              {11, {"Use Reference Region", "High Percentile", "Low Percentile"}}};
    for (const auto& c : types) {
        SCOPED_TRACE(c.type);
        SetFilter(*tool, 1, c.type);
        // The type list itself is the extra child.
        EXPECT_EQ(first.GetParameters().size(), c.children.size() + 1);
        for (std::uint32_t child = 0; child < c.children.size(); ++child) {
            ASSERT_TRUE(first.GetParameter(child + 1));
            EXPECT_EQ(first.GetParameter(child + 1)->GetName(), c.children[child]);
        }
        EXPECT_EQ(tool->GetFilterInput().kind[0], c.type);
    }
    // The loop ended on type 11, where the defaults are 30 and -30. Child 1 is the reference
    // region, so the percentiles sit at 2 and 3.
    EXPECT_FLOAT_EQ(FloatOf(*first.GetParameter(2)), 30.0F);
    EXPECT_FLOAT_EQ(FloatOf(*first.GetParameter(3)), -30.0F);
    // Checking the reference region gives it its box, region box 2.
    dynamic_cast<GroupParameter&>(*first.GetParameter(1)).SetChecked(true);
    Refresh(*tool);
    EXPECT_TRUE(dynamic_cast<GroupParameter&>(*first.GetParameter(1)).GetParameter(0));
    EXPECT_TRUE(tool->IsCubeDraggerExisted(2));
    EXPECT_TRUE(tool->GetFilterInput().referenceRegion[0].first);

    // The crop region comes and goes with "Use Region".
    auto& region = Input(*tool, SurfaceFilter::kUseRegionInput);
    region.SetChecked(true);
    Refresh(*tool);
    EXPECT_EQ(region.GetParameters().size(), 2u);
    EXPECT_TRUE(tool->GetFilterInput().useRegion);
    region.SetChecked(false);
    Refresh(*tool);
    EXPECT_TRUE(region.GetParameters().empty());
    EXPECT_FALSE(tool->GetFilterInput().useRegion);
}

TEST_F(SurfaceFilterTest, FiltersThePublishedCloud) {
    // A ramp of 1 µm a cell along X about 5 mm.
    const auto ramp = [](double x, double y) { return 5.0 + 0.01 * x + 0.02 * y; };
    auto tool = AddTool<SurfaceFilter>();
    tool->UpdateToolsConfluence();
    const auto input = SurfaceFilterGrid(20, 20, ramp);
    ASSERT_EQ(Run(*tool, input), kPointCloudStatusOk);
    const auto mean = tool->GetPublishedCloud();
    ASSERT_TRUE(mean);
    EXPECT_EQ(mean->width_, 20);
    EXPECT_EQ(mean->height_, 20);
    EXPECT_DOUBLE_EQ(mean->z_offset_, 5.0) << "the 16-bit copy keeps the source's heights";
    // Inside, a plane less its own mean is 0.
    EXPECT_NEAR(testing::CellOf(*mean, 10, 10), 0.0F, 1e-5F);
    EXPECT_EQ(mean->heights16_.size(), mean->heights_.size());
    EXPECT_EQ(State(*tool, 0), 0);
    EXPECT_GE(Value(*tool, 0), 0.0);
    EXPECT_EQ(Value(*tool, 0), std::floor(Value(*tool, 0))) << "whole milliseconds";

    // The same kernel in millimetres: 0.5 mm at 0.1 mm is 5 cells.
    Choose(*tool->GetInputParameters().at(SurfaceFilter::kKernelUnitsInput), 0);
    SetFloat(*FilterGroup(*tool, 1).GetParameter(1), 0.5F);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, input), kPointCloudStatusOk);
    // Equal in every cell: both ways of giving the size must come down to the same 5 cells.
    EXPECT_EQ(tool->GetPublishedCloud()->heights_, mean->heights_);
    EXPECT_NE(tool->GetPublishedCloud(), mean) << "a new cloud every run";

    // Percentile 90 / 10 of 100 valid cells: the 10 lowest and the 10 highest go.
    const auto distinct = SurfaceFilterGrid(10, 10, [](double x, double y) { return 10.0 * x + y; });
    auto percentile = AddTool<SurfaceFilter>();
    SetFilter(*percentile, 1, 10);
    ASSERT_EQ(Run(*percentile, distinct), kPointCloudStatusOk);
    const auto& cut = percentile->GetPublishedCloud()->heights_;
    EXPECT_EQ(std::count(cut.begin(), cut.end(), 1e9F), 20);
    EXPECT_EQ(cut[0], 1e9F);
    EXPECT_EQ(cut[99], 1e9F);

    // Negated, then masked with the input: its empty cell is empty again.
    auto holed = SurfaceFilterGrid(10, 10, [](double x, double y) { return 10.0 * x + y; });
    testing::CellOf(*holed, 3, 3) = 1e9F;
    auto masked = AddTool<SurfaceFilter>();
    SetCount(*masked, 2);
    SetFilter(*masked, 1, 7);
    // Order matters: filter 2 works on the negated heights but takes its empty cells from the
    // tool's input.
    SetFilter(*masked, 2, 13);
    ASSERT_EQ(Run(*masked, holed), kPointCloudStatusOk);
    EXPECT_EQ(testing::CellOf(*masked->GetPublishedCloud(), 3, 3), 1e9F);
    // -(2.0 + 0.1) = -2.1, so the mask leaves a filled cell with its negated height.
    EXPECT_FLOAT_EQ(testing::CellOf(*masked->GetPublishedCloud(), 2, 1), -(10.0F * 0.2F + 0.1F));

    // Crop only: exactly the box's block.
    auto crop = AddCropTool();
    ASSERT_EQ(Run(*crop, input), kPointCloudStatusOk);
    // Columns 3 to 7 and rows 5 to 7, with the cells on the box's edges included.
    EXPECT_EQ(crop->GetPublishedCloud()->width_, 5);
    EXPECT_EQ(crop->GetPublishedCloud()->height_, 3);

    // Equalised onto the area's third value as start and its sixth as span:
    // Y min -20 and Z max 30 stretch the valid heights onto -20 .. 10.
    auto equalize = AddTool<SurfaceFilter>();
    SetFilter(*equalize, 1, 8);
    ASSERT_EQ(Run(*equalize, distinct), kPointCloudStatusOk);
    const auto& spread = equalize->GetPublishedCloud()->heights_;
    // The lowest height, 0, lands on -20 and the highest, 9.9, on -20 + 30 = 10.
    EXPECT_FLOAT_EQ(*std::min_element(spread.begin(), spread.end()), -20.0F);
    EXPECT_FLOAT_EQ(*std::max_element(spread.begin(), spread.end()), 10.0F);
    // A measuring area changed since the settings were read is not seen by
    // the run; the next reading of the settings takes it (Y min 0, Z max 10).
    setting::CoreSettingManager::Instance().PointCloudMeasureArea = {-20.0, 20.0, 0.0, 20.0, -10.0, 10.0};
    ASSERT_EQ(Run(*equalize, distinct), kPointCloudStatusOk);
    const auto& kept = equalize->GetPublishedCloud()->heights_;
    EXPECT_FLOAT_EQ(*std::min_element(kept.begin(), kept.end()), -20.0F);
    equalize->CacheParamers();
    ASSERT_EQ(Run(*equalize, distinct), kPointCloudStatusOk);
    const auto& moved = equalize->GetPublishedCloud()->heights_;
    EXPECT_FLOAT_EQ(*std::min_element(moved.begin(), moved.end()), 0.0F);
    EXPECT_FLOAT_EQ(*std::max_element(moved.begin(), moved.end()), 10.0F);
}

TEST_F(SurfaceFilterTest, TheCropBoxFollowsItsAnchorInEveryRun) {
    auto crop = AddCropTool();
    // The anchor starts at 0 and its output is changed below without a Refresh, so Run itself has
    // to move the box.
    const auto anchor = AnchorX(*crop, 0.0);
    const auto input = SurfaceFilterGrid(20, 20, [](double x, double) { return x; });
    ASSERT_EQ(Run(*crop, input), kPointCloudStatusOk);
    const double first = crop->GetPublishedCloud()->x_origin_;
    testing::RawValueOf(*anchor->OutputValue()) = 0.5;
    ASSERT_EQ(Run(*crop, input), kPointCloudStatusOk);
    // Moved by 0.5 the box spans X 0.8 .. 1.2, columns 8 to 12, still wholly on the grid, so the
    // width stays 5.
    EXPECT_EQ(crop->GetPublishedCloud()->width_, 5);
    EXPECT_NEAR(crop->GetPublishedCloud()->x_origin_ - first, 0.5, 1e-9);
}

TEST_F(SurfaceFilterTest, ARunWithoutACloudWithdrawsTheOffer) {
    auto tool = AddTool<SurfaceFilter>();
    tool->UpdateToolsConfluence();
    auto& shares = ToolParameterShareManager::Instance();
    const auto& region = Input(*tool, SurfaceFilter::kUseRegionInput);
    EXPECT_TRUE(shares.IsParameterRegisted(region.GetRunTimeGuid()));
    EXPECT_EQ(region.GetName(), "Use Region");
    const auto input = SurfaceFilterGrid(20, 20, [](double, double) { return 5.0; });
    ASSERT_EQ(Run(*tool, input), kPointCloudStatusOk);
    ASSERT_TRUE(tool->GetPublishedCloud());
    tool->ClearRealTimeResource();
    EXPECT_TRUE(tool->GetPublishedCloud()) << "the offered cloud outlives the run's data";
    ASSERT_EQ(State(*tool, 0), 0);
    // Kept so that the run without a cloud can be shown to change the state but not the number.
    const double took = Value(*tool, 0);
    // Without a cloud the last time stays, no longer valid.
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    EXPECT_FALSE(tool->GetPublishedCloud());
    EXPECT_EQ(State(*tool, 0), 1);
    EXPECT_EQ(Value(*tool, 0), took);
    ASSERT_EQ(Run(*tool, input), kPointCloudStatusOk);
    // Holding this cloud keeps its address from being reused, so the pointer comparison below is
    // reliable.
    const auto before = tool->GetPublishedCloud();
    // A failed anchoring is returned, and the cloud is filtered and offered
    // all the same, its time a value.
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, input), kPointCloudStatusAnchoringFailed);
    ASSERT_TRUE(tool->GetPublishedCloud());
    EXPECT_NE(tool->GetPublishedCloud(), before) << "this run's cloud, not the last one";
    EXPECT_EQ(State(*tool, 0), 0);
    // A tool that goes takes its offer with it.
    const std::string guid = region.GetRunTimeGuid();
    tool->PreToolDestory();
    EXPECT_FALSE(shares.IsParameterRegisted(guid));
}

TEST_F(SurfaceFilterTest, AToolReadingTheOfferMeasuresTheFilteredCloudOrNothing) {
    auto filter = AddTool<SurfaceFilter>();
    SetFilter(*filter, 1, 7);
    filter->UpdateToolsConfluence();
    auto reader = AddTool<SurfaceDimension>();
    // The first round lets the reader list the offers so that one can be chosen; the second one
    // below makes it take up the choice.
    RunConfluence(job_);
    const auto streams = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        reader->GetReferenceParameters().at(1));
    ASSERT_TRUE(streams);
    // Streams are listed under the run-time GUID of the parameter that shares them.
    ASSERT_TRUE(
        streams->ActiveListItemByKey(Input(*filter, SurfaceFilter::kUseRegionInput).GetRunTimeGuid()));
    RunConfluence(job_);
    ASSERT_TRUE(reader->IsReferenceDataSource());
    const auto input = SurfaceFilterGrid(20, 20, [](double x, double) { return x; });
    const Tool::MeshGroup top(true, {input});

    ASSERT_EQ(Run(*filter, input), kPointCloudStatusOk);
    const auto read = reader->GetVekPointCloudData(top, {});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front(), filter->GetPublishedCloud()) << "the negated cloud, not the input";
    EXPECT_EQ(Run(*reader, input), kPointCloudStatusOk);

    // A filter run whose anchoring failed still offers its filtered cloud.
    FailAnchoring(*filter);
    ASSERT_EQ(Run(*filter, input), kPointCloudStatusAnchoringFailed);
    const auto failed = reader->GetVekPointCloudData(top, {});
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front(), filter->GetPublishedCloud());

    // A filter run without input offers nothing: the reader measures nothing
    // rather than the last frame's cloud.
    ASSERT_EQ(Run(*filter, nullptr), kPointCloudStatusNoInput);
    // top still holds the input, so an empty result shows that the reader does not fall back on
    // it.
    EXPECT_TRUE(reader->GetVekPointCloudData(top, {}).empty());
    EXPECT_EQ(Run(*reader, input), kPointCloudStatusNoInput);
    EXPECT_EQ(State(*reader, SurfaceDimension::Height), 1);
}

TEST_F(SurfaceFilterTest, AStoredTreeMissingGroupsAndBoxesStillRuns) {
    auto tool = AddTool<SurfaceFilter>();
    SetCount(*tool, 3);
    // Type 11 gives filter 2 a reference region, which gets its box in the Refresh below once it
    // is checked.
    SetFilter(*tool, 2, 11);
    dynamic_cast<GroupParameter&>(*FilterGroup(*tool, 2).GetParameter(1)).SetChecked(true);
    Input(*tool, SurfaceFilter::kUseRegionInput).SetChecked(true);
    Refresh(*tool);
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    auto copy = std::make_shared<SurfaceFilter>("5B2C8E71-9D34-4F0A-8C61-2E7D9A0B3C4F", "copy");
    // The stored tree is complete; the damage is done to the loaded copy before CacheParamers is
    // called on it.
    ASSERT_TRUE(copy->ConvertFromJsonValue(stored));
    // Filter 3's group, the crop box's values and the reference box are lost.
    copy->GetInputParameters().erase(SurfaceFilter::kFirstFilterInput + 2);
    dynamic_cast<GroupParameter&>(*Input(*copy, SurfaceFilter::kUseRegionInput).GetParameter(1))
        .RemoveParameter(6);
    dynamic_cast<GroupParameter&>(*FilterGroup(*copy, 2).GetParameter(1)).ClearAllParameters();
    EXPECT_NO_THROW(copy->CacheParamers());
    EXPECT_NO_THROW(copy->PostConfluenceProcess());
    // The checkbox is still on, but a box with a missing value turns the region off instead of
    // cropping with what is left.
    EXPECT_FALSE(copy->GetFilterInput().useRegion);
    EXPECT_FALSE(copy->GetFilterInput().referenceRegion[1].first);
    // The lost filter group, crop value and reference box together must not stop the run, although
    // the stored count says 3.
    EXPECT_EQ(Run(*copy, SurfaceFilterGrid(20, 20, [](double, double) { return 5.0; })), kPointCloudStatusOk);
    EXPECT_TRUE(copy->GetPublishedCloud());
}

// A stored count past the seven filters is held to seven; 0 runs none and
// publishes the input as it came.
TEST_F(SurfaceFilterTest, AStoredFilterCountIsTakenUpToSeven) {
    struct CountCase {
        std::int32_t stored;
        std::int32_t count;
        std::size_t inputs;  // the source, three settings and a group per filter
        float height;        // at cell (10, 10) of a flat 5 mm input
    };
    // The inputs are the four fixed ones plus the count as held: 4 + 7 = 11 and 4 + 0 = 4.
    const CountCase cases[] = {
        {9, 7, 11u, 0.0F},  // the first "Mean" takes the flat heights to 0
        {0, 0, 4u, 5.0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        auto tool = AddTool<SurfaceFilter>();
        Json::Value stored;
        // Stored from a tool with one filter, so loading 9 has to add six groups and loading 0 has
        // to drop one.
        ASSERT_TRUE(tool->ConvertToJsonValue(stored));
        for (auto& entry : stored["input_parameters"]) {
            if (entry["index"].asUInt() == SurfaceFilter::kFilterNumInput) {
                // An existing entry is copied and given the stored key, so that active_index below
                // names an entry that is in the list.
                Json::Value item = entry["value"]["list"][0];
                item["index"] = c.stored;
                entry["value"]["list"].append(item);
                entry["value"]["active_index"] = c.stored;
            }
        }
        auto copy = std::make_shared<SurfaceFilter>("5B2C8E71-9D34-4F0A-8C61-2E7D9A0B3C4F", "copy");
        ASSERT_TRUE(copy->ConvertFromJsonValue(stored));
        EXPECT_NO_THROW(Refresh(*copy));
        EXPECT_EQ(copy->GetFilterInput().stepCount, c.count);
        EXPECT_EQ(copy->GetInputParameters().size(), c.inputs);
        EXPECT_TRUE(copy->GetInputParameters().count(SurfaceFilter::kFilterNumInput))
            << "\"Filter Num\" stays";
        ASSERT_EQ(Run(*copy, SurfaceFilterGrid(20, 20, [](double, double) { return 5.0; })),
                  kPointCloudStatusOk);
        ASSERT_TRUE(copy->GetPublishedCloud());
        // Flat 5 less its mean is 0, and the filters after the first must leave it there; with no
        // filter the height stays 5.
        EXPECT_NEAR(testing::CellOf(*copy->GetPublishedCloud(), 10, 10), c.height, 1e-5F);
    }
}

}  // namespace
}  // namespace Quorvane::tools
