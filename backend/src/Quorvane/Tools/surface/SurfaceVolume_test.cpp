/*
 * Runs SurfaceVolume on small synthetic height grids and checks volume, area, thickness, output
 * states and drawing against hand-computed numbers. Grid helpers turn a height function into a
 * mesh, with NaN marking an empty cell, and the fixture builds a tool whose settings are in place
 * before a run. Settings are written into the parameters first, then Refresh is called, then Run,
 * and the outputs are read last. An output state of 0 is expected for a valid result and 1 for one
 * that is not.
 */
#include "Quorvane/Tools/surface/SurfaceVolume.h"

#include "Quorvane/Tools/PointCloud/CloudMeshTestSupport.h"
#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/surface/SurfaceBatchNumbersTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;

// A 20 x 20 grid at pitch 1 from (0, 0), empty but for the heights given.
std::shared_ptr<scan::ScanPointCloudMesh> VolumeCloud(const std::function<double(double, double)>& z) {
    return std::make_shared<scan::ScanPointCloudMesh>(testing::GridCloud(20, 20, 1.0, 1.0, 0.0, 0.0, z));
}

// side x side cells from (5, 5) at `height` (100 by default); the part
// left of x 10 at `left` when given.
std::shared_ptr<scan::ScanPointCloudMesh> Block(double height, double left = NAN, double side = 10.0) {
    return VolumeCloud([=](double x, double y) {
        // The upper bound is 4 + side because the first cell sits at 5: side 10 keeps 5 to 14 on
        // both axes, which is 100 cells.
        if (x < 5.0 || x > 4.0 + side || y < 5.0 || y > 4.0 + side) {
            // NAN is a float, so the cast is needed for both returns of the lambda to deduce the
            // same type.
            return static_cast<double>(NAN);
        }
        // The NaN default of `left` means not given, so the whole block takes `height`. With side
        // 10 a finite `left` covers x 5 to 9, 50 of the 100 cells.
        return x < 10.0 && std::isfinite(left) ? left : height;
    });
}

class SurfaceVolumeTest : public testing::FeatureToolTest {
protected:
    // Builds a tool that measures the whole cloud. The thickness location is chosen in a list
    // inside the Thick output, not among the inputs, and Refresh comes last so that the run sees
    // the settings made here.
    std::shared_ptr<SurfaceVolume> AddVolume(std::int32_t unit, std::int32_t location, bool edge = false) {
        auto tool = AddTool<SurfaceVolume>();
        // The whole cloud.
        dynamic_cast<GroupParameter&>(*tool->GetInputParameters().at(SurfaceVolume::RegionInput))
            .SetChecked(false);
        EXPECT_TRUE(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
                        *tool->GetInputParameters().at(SurfaceVolume::UnitInput))
                        .ActiveListItemByKey(unit));
        const auto thick = std::dynamic_pointer_cast<GroupParameter>(tool->GetOutputParameters().at(2));
        EXPECT_TRUE(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
                        *thick->GetParameter(ParameterUtility::GetUpExtParameterIndex()))
                        .ActiveListItemByKey(location));
        dynamic_cast<parameter::BooleanValueParameter&>(
            *tool->GetInputParameters().at(SurfaceVolume::UseEdgeInput))
            .Value() = edge;
        Refresh(*tool);
        return tool;
    }
};

TEST_F(SurfaceVolumeTest, VolumeAreaAndThicknessInBothUnits) {
    struct Case {
        const char* what;
        std::int32_t unit;
        double left;
        double volume, area, thick;
    };
    // 100 cells of 1 mm² at height 2 give 200 mm³ and 100 mm², which is 0.2 cm³ and 1 cm², with 2
    // mm becoming 0.2 cm. In the last case 50 cells at -2 and 50 at +2 still give 200, so heights
    // below zero count by their size and do not cancel.
    const Case cases[] = {
        {"mm", 1, NAN, 200.0, 100.0, 2.0},
        {"cm", 2, NAN, 0.2, 1.0, 0.2},
        {"heights -2 and +2 add", 1, -2.0, 200.0, 100.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tool = AddVolume(c.unit, CloudVolume::kMaxZ);
        ASSERT_EQ(Run(*tool, Block(2.0, c.left)), kPointCloudStatusOk);
        const double expected[] = {c.volume, c.area, c.thick};
        for (std::uint32_t key = 0; key < 3; ++key) {
            EXPECT_EQ(State(*tool, key), 0) << key;
            EXPECT_NEAR(Value(*tool, key), expected[key], 1e-9) << key;
        }
        // The limits keep the cubic and square millimetres in both units.
        const auto decision = std::dynamic_pointer_cast<GroupParameter>(
            std::dynamic_pointer_cast<GroupParameter>(tool->GetOutputParameters().at(0))
                ->GetParameter(ParameterUtility::GetDecisionParameterIndex()));
        EXPECT_EQ(decision->GetParameter(1)->GetUnitFlag(), "mm³");
        EXPECT_EQ(std::dynamic_pointer_cast<GroupParameter>(
                      std::dynamic_pointer_cast<GroupParameter>(tool->GetOutputParameters().at(1))
                          ->GetParameter(ParameterUtility::GetDecisionParameterIndex()))
                      ->GetParameter(0)
                      ->GetUnitFlag(),
                  "mm²");
    }
}

TEST_F(SurfaceVolumeTest, TheOutlineAddsHalfItsPointsAsCellsOfMeanHeight) {
    // 144 cells: the opening rounds the corners off, 40 points stay on the outline.
    const auto mesh = Block(2.0, NAN, 12.0);
    // The band from -10 to 30 takes in the block's height of 2. A 12 x 12 square has 44 border
    // cells, and without its four corners 40 are left.
    const std::int32_t outline = SurfaceVolume::OutlinePoints(*mesh, false, {}, -10.0, 30.0);
    ASSERT_EQ(outline, 40);
    auto tool = AddVolume(1, CloudVolume::kMaxZ, true);
    ASSERT_EQ(Run(*tool, mesh), kPointCloudStatusOk);
    EXPECT_EQ(tool->GetInputParm().edgePoints, 40);
    // Half of 40 outline points adds 20 cells of 1 mm², so the area is 164; at the mean height of
    // 2 the volume becomes 328.
    EXPECT_NEAR(Value(*tool, 1), 144.0 + 20.0, 1e-9);
    EXPECT_NEAR(Value(*tool, 0), 2.0 * (144.0 + 20.0), 1e-9);
}

TEST_F(SurfaceVolumeTest, NoResultAndAThicknessWithoutData) {
    // A ring: the 2-D centroid lies in its empty middle.
    const auto ring = VolumeCloud([](double x, double y) {
        // (9.5, 9.5) is the middle of coordinates 0 to 19, so the ring is symmetric about it and
        // its centroid falls where r is below 4 and no cell has data.
        const double r = std::hypot(x - 9.5, y - 9.5);
        return r > 4.0 && r < 8.0 ? 1.0 : static_cast<double>(NAN);
    });
    for (const std::int32_t unit : {1, 2}) {
        auto tool = AddVolume(unit, CloudVolume::kAreaCentre);
        ASSERT_EQ(Run(*tool, ring), kPointCloudStatusOk);
        EXPECT_EQ(State(*tool, 0), 0);
        EXPECT_EQ(State(*tool, 1), 0);
        EXPECT_EQ(State(*tool, 2), 1);
        EXPECT_TRUE(std::isnan(Value(*tool, 2)));
        EXPECT_TRUE(std::isnan(tool->GetDrawnLocation()[0]));
    }
    // No valid cell, and failed anchoring: every output invalid.
    auto tool = AddVolume(1, CloudVolume::kMaxZ);
    // A good run comes first, so the NaN values checked below must have replaced real results.
    ASSERT_EQ(Run(*tool, Block(2.0)), kPointCloudStatusOk);
    EXPECT_EQ(Run(*tool, VolumeCloud([](double, double) { return static_cast<double>(NAN); })),
              kPointCloudStatusOk);
    for (std::uint32_t key = 0; key < 3; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
        EXPECT_TRUE(std::isnan(Value(*tool, key))) << key;
    }
    // Without a cloud: last frame's values, no longer valid.
    ASSERT_EQ(Run(*tool, Block(2.0)), kPointCloudStatusOk);
    std::array<double, 3> before{};
    for (std::uint32_t key = 0; key < 3; ++key) {
        ASSERT_EQ(State(*tool, key), 0) << key;
        before[key] = Value(*tool, key);
    }
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    for (std::uint32_t key = 0; key < 3; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
        // Exact equality is intended: a run without a cloud changes the state and leaves the
        // stored number untouched.
        EXPECT_EQ(Value(*tool, key), before[key]) << key;
    }
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, Block(2.0)), kPointCloudStatusAnchoringFailed);
    for (std::uint32_t key = 0; key < 3; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
    }
}

TEST_F(SurfaceVolumeTest, ARegionCountsItsBandAndTheDrawingStaysFinite) {
    auto tool = AddVolume(1, CloudVolume::kMaxZ);
    auto& region = dynamic_cast<GroupParameter&>(*tool->GetInputParameters().at(SurfaceVolume::RegionInput));
    region.SetChecked(true);
    // The box starts at 4.5 and extends 5 in x and 10 in y, so its edges fall half a pitch between
    // cells: x 5 to 9 and y 5 to 14, 50 cells.
    const double box[] = {4.5, 4.5, 0.0, 5.0, 10.0, 5.0, 0.0};
    for (std::uint32_t child = 0; child < 7; ++child) {
        testing::RawValueOf(*region.GetParameter(child)) = box[child];
    }
    Refresh(*tool);
    for (std::uint32_t key = 0; key < 3; ++key) {
        Output(*tool, key).SetActive(true);
    }
    Refresh(*tool);
    // x 5 .. 9 of the block: 50 cells at 2, the left half at -2 outside the band.
    ASSERT_EQ(Run(*tool, Block(2.0)), kPointCloudStatusOk);
    EXPECT_NEAR(Value(*tool, 1), 50.0, 1e-9);
    EXPECT_NEAR(Value(*tool, 0), 100.0, 1e-9);
    // The cells of the box now all lie at -2, below its band, so the volume has nothing to measure
    // and turns invalid.
    ASSERT_EQ(Run(*tool, Block(2.0, -2.0)), kPointCloudStatusOk);
    EXPECT_EQ(State(*tool, 0), 1);
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>("volume");
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    // Three texts at the centre, no thickness line.
    ASSERT_EQ(batch->GetPrimitives().size(), 3u);
    // The run before left no valid thickness, so its location is NaN; this checks that no such
    // coordinate reaches the batch.
    EXPECT_EQ(testing::NonFiniteNumbers(*batch), "");
    ASSERT_EQ(Run(*tool, Block(2.0)), kPointCloudStatusOk);
    batch = std::make_shared<primitive::PrimitiveBatch>("volume");
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    // The thickness line and its two markers join the texts.
    EXPECT_EQ(batch->GetPrimitives().size(), 6u);

    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    for (auto& input : stored["input_parameters"]) {
        if (input["index"].asUInt() == SurfaceVolume::RegionInput) {
            // The region is stored as seven values; cutting the group to six must make loading
            // fail.
            input["value"]["group"].resize(6);
        }
    }
    auto refused = std::make_shared<SurfaceVolume>(tool->GetGuid(), utility::UUID::GenerateUUID());
    EXPECT_FALSE(refused->ConvertFromJsonValue(stored));
}

}  // namespace
}  // namespace Quorvane::tools
