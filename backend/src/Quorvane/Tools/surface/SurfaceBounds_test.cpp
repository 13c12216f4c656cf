/*
 * Runs the bounds tool on small synthetic clouds whose box is known beforehand and checks its
 * outputs, their validity, the drawing and the loading of stored trees. The fixture builds a tool
 * inside a test job, changes its parameters as a user would and then runs one frame through
 * PreVek, Vek and PostVek. Outputs are read by key, and a validity of 0 means valid while 1 means
 * not valid.
 */
#include "Quorvane/Tools/surface/SurfaceBounds.h"

#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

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

constexpr const char* kBoundsGuid = "878ABD1B-40ED-4C04-9EFE-B6F001C4C4C8";
constexpr double kBoundsDegree = 0.017453292519943295;

// Uses at and a reference cast, so a missing output or one of another type throws and fails the
// test instead of giving a wrong number.
DoubleValueParameter& BoundsOutput(const Tool& tool, std::uint32_t index) {
    return dynamic_cast<DoubleValueParameter&>(
        *ParameterUtility::GetOutputValueParameter(tool.GetOutputParameters().at(index)));
}

double BoundsValue(const Tool& tool, std::uint32_t index) {
    return std::get<1>(std::get<0>(BoundsOutput(tool, index).Value()));
}

// A 20 x 8 plate at height 3 centred on (30, 20), turned by degrees, in a
// 22 x 10 empty frame, with clutter at height 4 all around.
std::shared_ptr<scan::ScanPointCloudMesh> PlateWithClutter(double degrees) {
    // The grid has 301 points at a step of 0.2, so it covers 0 to 60 in both directions. The
    // inverse turn gives u along the plate's long side and v across it.
    const double c = std::cos(degrees * kBoundsDegree);
    const double s = std::sin(degrees * kBoundsDegree);
    return std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(301, 301, 0.2, 0.2, 0.0, 0.0, [=](double x, double y) {
            const double u = (x - 30.0) * c + (y - 20.0) * s;
            const double v = -(x - 30.0) * s + (y - 20.0) * c;
            // Unturned, the point (35, 20) has u = 5 and lies on the plate at 3, (40.8, 20) has u
            // = 10.8 and falls in the empty frame, and (42, 20) has u = 12 and is clutter at 4.
            if (std::fabs(u) <= 10.0 && std::fabs(v) <= 4.0) {
                return 3.0;
            }
            return std::fabs(u) <= 11.0 && std::fabs(v) <= 5.0 ? std::nan("") : 4.0;
        }));
}

class SurfaceBoundsTest : public ::testing::Test {
protected:
    std::shared_ptr<SurfaceBounds> MakeTool() {
        auto tool = std::make_shared<SurfaceBounds>(kBoundsGuid, utility::UUID::GenerateUUID());
        tool->InitTool();
        // The same order is needed after each change of the region: UpdateParams adjusts the tree
        // first, then CacheParamers reads it into the members that Vek uses.
        tool->UpdateParams();
        tool->CacheParamers();
        job_.AppendTool(tool);
        return tool;
    }
    // The seven values are corner x, y, z, the three sizes and the angle about z.
    static void SetRegion(SurfaceBounds& tool, const std::array<double, 7>& values, bool checked) {
        const auto group = std::dynamic_pointer_cast<GroupParameter>(tool.GetInputParameters().at(1));
        group->SetChecked(checked);
        for (std::uint32_t child = 0; child < 7; ++child) {
            std::get<1>(std::get<0>(
                std::dynamic_pointer_cast<DoubleValueParameter>(group->GetParameter(child))->Value())) =
                values[child];
        }
        tool.UpdateParams();
        tool.CacheParamers();
    }
    static void Choose(SurfaceBounds& tool, std::uint32_t input, std::int32_t key) {
        std::dynamic_pointer_cast<Int32ListOneActiveValueParameter>(tool.GetInputParameters().at(input))
            ->ActiveListItemByKey(key);
        tool.CacheParamers();
    }
    // A null cloud is passed on as an empty mesh group, which is how the tests get a frame without
    // input.
    static std::int32_t Run(SurfaceBounds& tool, const std::shared_ptr<scan::ScanPointCloudMesh>& cloud) {
        tool.PreVek();
        const auto status =
            tool.Vek(cloud ? MeshesOf(cloud) : Tool::MeshGroup(false, {}), Tool::MeshGroup(false, {}));
        tool.PostVek();
        return status;
    }

    // Declared before the job, so the modules are set up first and torn down last, after the job
    // and its tools have gone.
    testing::CloudToolModulesScope modules_;
    testing::TestJobScope job_;
};

TEST_F(SurfaceBoundsTest, ANewToolHasItsInputsAndOutputs) {
    const auto tool = MakeTool();
    EXPECT_EQ(tool->GetName(), "Surface Bounds 1 tool");
    EXPECT_EQ(tool->GetToolType(), 75);
    const auto region = std::dynamic_pointer_cast<GroupParameter>(tool->GetInputParameters().at(1));
    ASSERT_TRUE(region);
    EXPECT_EQ(region->GetParameters().size(), 7U);
    EXPECT_EQ(region->GetParameter(6)->GetName(), "Z Angle");
    EXPECT_EQ(tool->GetInputParameters().at(2)->GetName(), "Type");
    EXPECT_EQ(tool->GetInputParameters().at(3)->GetName(), "Angle Direction");
    ASSERT_EQ(tool->GetOutputParameters().size(), 10U);
    EXPECT_EQ(BoundsOutput(*tool, 3).GetName(), "Gravity X");
    EXPECT_EQ(BoundsOutput(*tool, 0).GetTag(), 0x1000U);
    EXPECT_EQ(BoundsOutput(*tool, 2).GetTag(), 0x4000U);
    // Only X starts active; Angle stands for the outputs that do not.
    EXPECT_TRUE(BoundsOutput(*tool, 0).IsActive());
    EXPECT_FALSE(BoundsOutput(*tool, 9).IsActive());
    EXPECT_TRUE(tool->IsRegionEnabled());
}

TEST_F(SurfaceBoundsTest, MeasuresThePlateAlsoWithATurnedRegion) {
    const auto tool = MakeTool();
    // The same plate and the same expected sides are used at both angles, so any difference in
    // width or length comes from the turning alone.
    for (const double degrees : {0.0, 30.0}) {
        SCOPED_TRACE(degrees);
        // The turned region's bounding box reaches into the clutter; the
        // region itself holds the plate alone.
        // The corner before turning about the centre is the centre minus half the sizes.
        SetRegion(*tool, {30.0 - 11.0, 20.0 - 5.0, 0.0, 22.0, 10.0, 10.0, degrees}, true);
        ASSERT_EQ(Run(*tool, PlateWithClutter(degrees)), 0);
        // The sides may miss the plate's edge by a little over two grid steps of 0.2, because only
        // grid points within the plate count. The centre averages this out and has a tighter
        // limit.
        EXPECT_NEAR(BoundsValue(*tool, 7), 20.0, 0.45);
        EXPECT_NEAR(BoundsValue(*tool, 6), 8.0, 0.45);
        // The plate is flat, so any height above zero would mean that clutter at 4 had been taken
        // in.
        EXPECT_NEAR(BoundsValue(*tool, 8), 0.0, 1e-6);
        EXPECT_NEAR(BoundsValue(*tool, 0), 30.0, 0.15);
        EXPECT_NEAR(BoundsValue(*tool, 4), 20.0, 0.15);
        EXPECT_NEAR(BoundsValue(*tool, 9), degrees, 1.0);
        EXPECT_EQ(BoundsOutput(*tool, 7).GetValid(), 0);
        EXPECT_EQ(tool->GetCorners().size(), 4U);
    }
}

TEST_F(SurfaceBoundsTest, RegularBoxAndItsDrawing) {
    const auto tool = MakeTool();
    SetRegion(*tool, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, false);
    Choose(*tool, SurfaceBounds::kTypeInput, 0);
    Choose(*tool, SurfaceBounds::kDirectionInput, 1);
    // Three columns and eleven rows at a step of 1 give a strip 2 wide and 10 long. Its long side
    // is at 90 degrees, and Down adds 180, hence the 270 below.
    const auto strip = std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(3, 11, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 1.0; }));
    ASSERT_EQ(Run(*tool, strip), 0);
    EXPECT_NEAR(BoundsValue(*tool, 9), 270.0, 1e-4);
    EXPECT_DOUBLE_EQ(BoundsValue(*tool, 7), 10.0);
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    ASSERT_EQ(batch->GetPrimitives().size(), 4U);
    // The long side runs along Y: the first line spans the 2 mm width.
    const auto line = std::dynamic_pointer_cast<primitive::Line3DPrimitive>(batch->GetPrimitives().front());
    ASSERT_TRUE(line);
    EXPECT_FLOAT_EQ(line->start_point[0] - line->end_point[0], 2.0F);
    EXPECT_FLOAT_EQ(line->start_point[2], 1.0F);
}

TEST_F(SurfaceBoundsTest, NoCloudKeepsValuesNotValidAndAnEmptyRegionInvalidates) {
    const auto tool = MakeTool();
    SetRegion(*tool, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, false);
    ASSERT_EQ(Run(*tool, PlateWithClutter(0.0)), 0);
    std::array<double, 10> before{};
    for (std::uint32_t key = 0; key < 10; ++key) {
        before[key] = BoundsValue(*tool, key);
        ASSERT_EQ(BoundsOutput(*tool, key).GetValid(), 0) << key;
    }
    // Without a cloud the old numbers remain readable but are marked as not valid.
    EXPECT_EQ(Run(*tool, nullptr), 2);
    for (std::uint32_t key = 0; key < 10; ++key) {
        EXPECT_DOUBLE_EQ(BoundsValue(*tool, key), before[key]) << key;
        EXPECT_EQ(BoundsOutput(*tool, key).GetValid(), 1) << key;
    }
    // This region lies far outside the grid, which ends at 60, so no point is left. The run itself
    // still reports 0, but every value becomes NaN.
    SetRegion(*tool, {500.0, 500.0, 0.0, 1.0, 1.0, 1.0, 0.0}, true);
    EXPECT_EQ(Run(*tool, PlateWithClutter(0.0)), 0);
    for (std::uint32_t key = 0; key < 10; ++key) {
        EXPECT_TRUE(std::isnan(BoundsValue(*tool, key))) << key;
        EXPECT_EQ(BoundsOutput(*tool, key).GetValid(), 1) << key;
    }
}

TEST_F(SurfaceBoundsTest, StoredToolWithoutARegionValueIsRefused) {
    const auto tool = MakeTool();
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    EXPECT_TRUE(SurfaceBounds(kBoundsGuid, "fresh").ConvertFromJsonValue(stored));
    for (auto& element : stored["input_parameters"]) {
        if (element["index"].asUInt() == 1) {
            for (auto& child : element["value"]["group"]) {
                if (child["index"].asUInt() == 6) {
                    // Moving child 6, the angle, to index 9 leaves the region with a gap where its
                    // seventh value should be, without making the JSON itself malformed.
                    child["index"] = 9;
                }
            }
        }
    }
    SurfaceBounds fresh(kBoundsGuid, "fresh");
    EXPECT_FALSE(fresh.ConvertFromJsonValue(stored));
    // A refused tree must not have changed the tool's identity on the way.
    EXPECT_EQ(fresh.GetRunTimeGuid(), "fresh");
    // Unticked, the region's values are not read: the tool loads.
    for (auto& element : stored["input_parameters"]) {
        if (element["index"].asUInt() == 1) {
            // The gap at child 6 is still there; only the tick differs from the tree that was
            // refused above.
            element["value"]["checked"] = false;
        }
    }
    EXPECT_TRUE(SurfaceBounds(kBoundsGuid, "fresh").ConvertFromJsonValue(stored));
}

}  // namespace
}  // namespace Quorvane::tools
