/*
 * Drives the surface curvature tool as a job would and checks its parameter tree, its fit results,
 * its stored form and the sharing of its residual cloud. The fixture creates a tool, registers it
 * in a test job and offers two steps the tests combine: Refresh turns parameter edits into tool
 * settings, and Run performs one measurement. An edit made through a parameter therefore needs a
 * Refresh before settings, children or results are checked. The JSON tests feed a stored tool into
 * a second instance, so they see what loading accepts, refuses or corrects.
 */
#include "Quorvane/Tools/surface/SurfaceCurvature.h"

#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <array>
#include <cmath>

namespace Quorvane::tools {
namespace {

using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using testing::MeshesOf;
using testing::SurfaceGrid;

constexpr const char* kCurvatureGuid = "5D01C326-1C9B-41D7-9F3A-2DE7487A7756";

// A missing key throws from at(), and an output that is not a double makes the reference cast
// throw, so a wrong output layout fails the test instead of reading something else.
DoubleValueParameter& TimeOutput(const Tool& tool, std::uint32_t index) {
    return dynamic_cast<DoubleValueParameter&>(
        *ParameterUtility::GetOutputValueParameter(tool.GetOutputParameters().at(index)));
}

// The number sits inside nested tuples: the first element of Value() holds the value part, and the
// second element of that is the number itself. The region edits below write through the same path.
double TimeValue(const Tool& tool, std::uint32_t index) {
    return std::get<1>(std::get<0>(TimeOutput(tool, index).Value()));
}

// Gives null when the parameter is not a group. Most callers dereference the result at once, so a
// changed tree layout shows up as a crash there rather than as a failed expectation.
std::shared_ptr<GroupParameter> GroupAt(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<GroupParameter>(parameter);
}

// ASSERT_TRUE returns from this helper alone, so after a failed activation the calling test still
// carries on. The helper must stay void for the macro to compile.
void Activate(const std::shared_ptr<parameter::Parameter>& list, std::int32_t key) {
    ASSERT_TRUE(std::dynamic_pointer_cast<Int32ListOneActiveValueParameter>(list)->ActiveListItemByKey(key));
}

// A bowl: order 2 takes its form away entirely.
std::shared_ptr<scan::ScanPointCloudMesh> Bowl() {
    // Height is a polynomial of degree two in x and y, for example 0.02*100 + 0.01*100 - 0.1*10 +
    // 2 = 4 at x = y = 10. An order 2 fit can therefore match it up to rounding.
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(60, 40, 0.5, 0.5, -15.0, -10.0,
                    [](double x, double y) { return 0.02 * x * x + 0.01 * y * y - 0.1 * x + 2.0; }));
    return mesh;
}

class SurfaceCurvatureTest : public ::testing::Test {
protected:
    std::shared_ptr<SurfaceCurvature> MakeTool() {
        auto tool = std::make_shared<SurfaceCurvature>(kCurvatureGuid, utility::UUID::GenerateUUID());
        // InitTool creates the parameters that Refresh then reads, so it has to come first. The
        // tool joins the job once its settings are in place.
        tool->InitTool();
        Refresh(*tool);
        job_.AppendTool(tool);
        return tool;
    }
    // An edit as the framework applies it, twice so that stale children settle.
    static void Refresh(SurfaceCurvature& tool) {
        for (int i = 0; i < 2; ++i) {
            tool.CacheParamers();
            tool.UpdateParams();
        }
        // The last UpdateParams may have added or removed children, so one more read brings the
        // tool's settings in line with the final tree.
        tool.CacheParamers();
    }
    static std::shared_ptr<GroupParameter> Advanced(const SurfaceCurvature& tool) {
        return GroupAt(tool.GetInputParameters().at(SurfaceCurvature::kAdvancedInput));
    }
    // Runs one full measurement in the order PreVek, Vek, PostVek and returns the status of Vek. A
    // null cloud is passed on as an empty mesh group, which is how the tests stage a run without
    // input.
    static std::int32_t Run(SurfaceCurvature& tool, const std::shared_ptr<scan::ScanPointCloudMesh>& cloud) {
        tool.PreVek();
        const auto status =
            tool.Vek(cloud ? MeshesOf(cloud) : Tool::MeshGroup(false, {}), Tool::MeshGroup(false, {}));
        tool.PostVek();
        return status;
    }

    // Members are built in this order and destroyed in reverse, so the module scope is in place
    // before the job scope and outlives it.
    testing::CloudToolModulesScope modules_;
    testing::TestJobScope job_;
};

TEST_F(SurfaceCurvatureTest, ANewToolHasItsInputsAndOutputs) {
    const auto tool = MakeTool();
    EXPECT_EQ(tool->GetName(), "Surface Curvature tool");
    EXPECT_EQ(tool->GetToolType(), 41);
    const auto& inputs = tool->GetInputParameters();
    EXPECT_EQ(inputs.at(1)->GetName(), "Polynomial Order");
    // The active item is reported as a pair whose second part is the key, so a new tool starts at
    // order 0.
    EXPECT_EQ(
        std::dynamic_pointer_cast<Int32ListOneActiveValueParameter>(inputs.at(1))->GetActiveItemKey().second,
        0);
    EXPECT_EQ(inputs.at(2)->GetName(), "Show Advanced Parameters");
    // The advanced group starts without children; they appear after it is ticked and refreshed, as
    // the next test shows.
    EXPECT_TRUE(GroupAt(inputs.at(2))->GetParameters().empty());
    EXPECT_EQ(inputs.at(3)->GetName(), "Show Diff Point CLoud");
    EXPECT_EQ(inputs.at(3)->GetTag(), 0x10000U);
    ASSERT_EQ(tool->GetOutputParameters().size(), 3U);
    EXPECT_EQ(TimeOutput(*tool, 1).GetName(), "timeMTM:");
    EXPECT_EQ(tool->GetRegionRectangles().size(), 8U);
}

// Walks one tool through a chain of edits, each building on the state the previous one left, so
// the blocks cannot be reordered freely.
TEST_F(SurfaceCurvatureTest, AdvancedTreeFollowsTheMethodAndTheRegionCount) {
    const auto tool = MakeTool();
    Advanced(*tool)->SetChecked(true);
    Refresh(*tool);
    const auto advanced = Advanced(*tool);
    ASSERT_EQ(advanced->GetParameters().size(), 3U);
    EXPECT_EQ(advanced->GetParameter(0)->GetName(), "Sample Spacing");
    const auto exclude = GroupAt(advanced->GetParameter(1));
    exclude->SetChecked(true);
    Refresh(*tool);
    ASSERT_EQ(exclude->GetParameters().size(), 4U);
    EXPECT_EQ(exclude->GetParameter(1)->GetName(), "Iterative Steps");
    EXPECT_EQ(exclude->GetParameter(2)->GetUnitFlag(), "%");
    // Switching the method puts different parameters at the same indices: index 1 changes from
    // "Iterative Steps" to "Max Iterator Num". An update that merely added missing indices would
    // leave the old one in place. Switching back below must restore the first set as well.
    Activate(exclude->GetParameter(0), 1);
    Refresh(*tool);
    ASSERT_EQ(exclude->GetParameters().size(), 5U);
    EXPECT_EQ(exclude->GetParameter(1)->GetName(), "Max Iterator Num");
    EXPECT_EQ(exclude->GetParameter(3)->GetName(), "Positive Distance");
    EXPECT_EQ(exclude->GetParameter(4)->GetName(), "Use Negative Or Positive");
    Activate(exclude->GetParameter(0), 0);
    Refresh(*tool);
    EXPECT_EQ(exclude->GetParameters().size(), 4U);
    EXPECT_EQ(exclude->GetParameter(1)->GetName(), "Iterative Steps");

    const auto setting = GroupAt(advanced->GetParameter(2));
    Activate(setting->GetParameter(0), 3);
    Refresh(*tool);
    // The group holds the count list at index 0 and one child per region after it, so a count of 3
    // gives 4 children and region k sits at index k.
    ASSERT_EQ(setting->GetParameters().size(), 4U);
    EXPECT_EQ(setting->GetParameter(3)->GetName(), "Region 3");
    EXPECT_EQ(tool->GetCurvature().regionCount, 3);
    // Region 2 moves; lowering the count to 1 removes it, raising it again
    // brings back its last place.
    std::get<1>(std::get<0>(
        std::dynamic_pointer_cast<DoubleValueParameter>(GroupAt(setting->GetParameter(2))->GetParameter(0))
            ->Value())) = 12.5;
    Refresh(*tool);
    Activate(setting->GetParameter(0), 1);
    Refresh(*tool);
    EXPECT_EQ(setting->GetParameters().size(), 2U);
    // The dragger of a removed region still exists but is disabled; the call would have nothing to
    // dereference otherwise.
    EXPECT_FALSE(tool->GetCubeDragger(2)->IsEnabled());
    Activate(setting->GetParameter(0), 2);
    Refresh(*tool);
    // The group is fetched again because region 2 was taken out of the tree in between, and a
    // pointer kept from before might no longer be the child in use.
    const auto back = GroupAt(setting->GetParameter(2));
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(std::get<1>(std::get<0>(
                         std::dynamic_pointer_cast<DoubleValueParameter>(back->GetParameter(0))->Value())),
                     12.5);

    // Unchecking the advanced group fits the whole grid again.
    advanced->SetChecked(false);
    Refresh(*tool);
    EXPECT_TRUE(advanced->GetParameters().empty());
    EXPECT_FALSE(tool->GetCurvature().useRegions);
    EXPECT_EQ(tool->GetCurvature().sampleStep, 1);
    EXPECT_FALSE(tool->GetCurvature().rejectOutliers);
}

// Takes one tool through a good fit, a cloud without heights and no cloud at all, because what a
// run leaves behind depends on the run before it.
TEST_F(SurfaceCurvatureTest, OrderTwoTakesTheBowlAwayAndFailuresShowNothing) {
    const auto tool = MakeTool();
    Activate(tool->GetInputParameters().at(1), 2);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, Bowl()), 0);
    ASSERT_TRUE(tool->IsLastFitOk());
    for (std::uint32_t key = 0; key < 3; ++key) {
        // Valid is 0 for a good output and 1 for an invalid one, the reverse of a boolean reading.
        EXPECT_EQ(TimeOutput(*tool, key).GetValid(), 0);
        EXPECT_GE(TimeValue(*tool, key), 0.0);
        EXPECT_EQ(TimeValue(*tool, key), std::floor(TimeValue(*tool, key))) << "whole milliseconds";
    }
    const auto& residual = *tool->GetCurvature().residualCloud;
    // The tolerance leaves room for rounding in the float heights; a form the fit failed to remove
    // would leave residuals far above it.
    for (const float h : residual.heights_) {
        EXPECT_NEAR(h, 0.0F, 1e-4);
    }
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    EXPECT_EQ(tool->GetReGenPointClouds().size(), 1U);

    // Every height is NaN, so there is a cloud but nothing to fit. That differs from a null cloud:
    // the status stays 0 and the times become -1, while a null cloud gives status 2.
    const auto empty = std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(5, 5, 1.0, 1.0, 0.0, 0.0, [](double, double) { return std::nan(""); }));
    ASSERT_EQ(Run(*tool, empty), 0);
    for (std::uint32_t key = 0; key < 3; ++key) {
        EXPECT_EQ(TimeValue(*tool, key), -1.0);
        EXPECT_EQ(TimeOutput(*tool, key).GetValid(), 1);
    }
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    // The good fit drew one cloud, so an empty list here shows that a failed fit does not keep
    // drawing the old residual.
    EXPECT_TRUE(tool->GetReGenPointClouds().empty());
    EXPECT_EQ(Run(*tool, nullptr), 2);

    // Without a cloud the last fit's times stay, no longer valid.
    ASSERT_EQ(Run(*tool, Bowl()), 0);
    // The times are taken from a fresh good fit, since after the failed one they were all -1 and
    // could not show whether a run without a cloud keeps them.
    std::array<double, 3> before{};
    for (std::uint32_t key = 0; key < 3; ++key) {
        ASSERT_EQ(TimeOutput(*tool, key).GetValid(), 0);
        before[key] = TimeValue(*tool, key);
    }
    EXPECT_EQ(Run(*tool, nullptr), 2);
    for (std::uint32_t key = 0; key < 3; ++key) {
        EXPECT_EQ(TimeValue(*tool, key), before[key]) << key;
        EXPECT_EQ(TimeOutput(*tool, key).GetValid(), 1) << key;
    }
}

// A damaged job whose order list carries an item past the nine it offers:
// such an order would size the power lists below zero or the normal
// equations past any memory, so it is held to the nearest order offered.
TEST_F(SurfaceCurvatureTest, AStoredOrderOutsideTheListIsHeldToIt) {
    // Pairs a stored order with the one the tool must use: values below the list go to 0 and
    // values above it to 8, with -1 and 9 just past either end.
    struct Case {
        std::int32_t stored;
        int used;
    };
    for (const Case c : {Case{-3, 0}, Case{-1, 0}, Case{9, 8}, Case{1000, 8}}) {
        SCOPED_TRACE(c.stored);
        const auto tool = MakeTool();
        const auto list =
            std::dynamic_pointer_cast<Int32ListOneActiveValueParameter>(tool->GetInputParameters().at(1));
        // The key is first added as a list item so that it can be made active and written to JSON
        // like any offered order.
        list->AddListValue(c.stored, std::to_string(c.stored), " " + std::to_string(c.stored));
        Activate(list, c.stored);
        Json::Value stored;
        ASSERT_TRUE(tool->ConvertToJsonValue(stored));
        // The second tool gets its parameters from the JSON alone, without InitTool, as MakeTool
        // is not used for it.
        auto loaded = std::make_shared<SurfaceCurvature>(kCurvatureGuid, utility::UUID::GenerateUUID());
        ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
        Refresh(*loaded);
        EXPECT_EQ(loaded->GetCurvature().order, c.used);
        ASSERT_EQ(Run(*loaded, Bowl()), 0);
        EXPECT_TRUE(loaded->IsLastFitOk());
    }
}

TEST_F(SurfaceCurvatureTest, ShowDiffPublishesAndOffersTheResidual) {
    const auto tool = MakeTool();
    const auto diff = GroupAt(tool->GetInputParameters().at(SurfaceCurvature::kShowDiffInput));
    diff->SetChecked(true);
    Refresh(*tool);
    // The offer is checked after this call each time, both when the group is ticked and when it is
    // unticked.
    tool->UpdateToolsConfluence();
    auto& shares = ToolParameterShareManager::Instance();
    EXPECT_TRUE(shares.IsParameterRegisted(diff->GetRunTimeGuid()));
    ASSERT_EQ(Run(*tool, Bowl()), 0);
    const auto shared = tool->GetSharedCloud();
    ASSERT_TRUE(shared);
    // The residual in z units (0.001 mm) as 16-bit heights.
    ASSERT_EQ(shared->heights16_.size(), shared->heights_.size());
    // The division is cut toward zero, not rounded: a residual of 0.0127 mm gives 12.7 units and
    // is stored as 12.
    EXPECT_EQ(shared->heights16_[0], static_cast<std::int16_t>(shared->heights_[0] / 0.001));
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    // With the group ticked a second cloud is drawn beside the one that the bowl test counts with
    // it unticked.
    EXPECT_EQ(tool->GetReGenPointClouds().size(), 2U);
    diff->SetChecked(false);
    Refresh(*tool);
    tool->UpdateToolsConfluence();
    EXPECT_FALSE(shares.IsParameterRegisted(diff->GetRunTimeGuid()));
    tool->ClearRealTimeResource();
    // Clearing drops the tool's own residual but leaves the shared cloud, which consumers may
    // still be reading.
    EXPECT_FALSE(tool->GetCurvature().residualCloud);
    EXPECT_TRUE(tool->GetSharedCloud());

    // A removed tool's residual is no longer offered.
    diff->SetChecked(true);
    Refresh(*tool);
    tool->UpdateToolsConfluence();
    ASSERT_TRUE(shares.IsParameterRegisted(diff->GetRunTimeGuid()));
    tool->PreToolDestory();
    EXPECT_FALSE(shares.IsParameterRegisted(diff->GetRunTimeGuid()));
}

TEST_F(SurfaceCurvatureTest, StoredRegionWithoutAValueIsRefused) {
    const auto tool = MakeTool();
    Advanced(*tool)->SetChecked(true);
    Refresh(*tool);
    Activate(GroupAt(Advanced(*tool)->GetParameter(2))->GetParameter(0), 1);
    Refresh(*tool);
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    // The untouched JSON must load first; otherwise the refusal further down could have a cause
    // other than the dropped value.
    EXPECT_TRUE(SurfaceCurvature(kCurvatureGuid, "fresh").ConvertFromJsonValue(stored));
    // Drop "Height" of region 1.
    bool dropped = false;
    // The loops walk input 2 (advanced), child 2 (region settings), region 1 and its value 5. They
    // take references, so the edit changes the stored tree itself.
    for (auto& input : stored["input_parameters"]) {
        if (input["index"].asUInt() != 2) {
            continue;
        }
        for (auto& child : input["value"]["group"]) {
            if (child["index"].asUInt() != 2) {
                continue;
            }
            for (auto& region : child["value"]["group"]) {
                if (region["index"].asUInt() == 1) {
                    for (auto& value : region["value"]["group"]) {
                        if (value["index"].asUInt() == 5) {
                            // Moving the value to index 9 keeps the number of entries the same, so
                            // a check that merely counted them would miss the gap at 5.
                            value["index"] = 9;
                            dropped = true;
                        }
                    }
                }
            }
        }
    }
    ASSERT_TRUE(dropped);
    SurfaceCurvature fresh(kCurvatureGuid, "fresh");
    EXPECT_FALSE(fresh.ConvertFromJsonValue(stored));

    // A region not in use is not read: "Region Num" 0, or the group unticked.
    for (const bool unticked : {false, true}) {
        // Each pass copies the damaged JSON, so the missing value is still there and loading
        // succeeds because the region is out of use.
        Json::Value unused = stored;
        for (auto& input : unused["input_parameters"]) {
            if (input["index"].asUInt() != 2) {
                continue;
            }
            if (unticked) {
                input["value"]["checked"] = false;
                continue;
            }
            for (auto& child : input["value"]["group"]) {
                if (child["index"].asUInt() == 2) {
                    // The count list is reached by its position in the array, where it is the
                    // first entry of the region settings.
                    child["value"]["group"][0]["value"]["active_index"] = 0;
                }
            }
        }
        EXPECT_TRUE(SurfaceCurvature(kCurvatureGuid, "fresh").ConvertFromJsonValue(unused)) << unticked;
    }
}

}  // namespace
}  // namespace Quorvane::tools
