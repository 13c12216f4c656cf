/*
 * Runs the cone tool on synthetic grids whose apex and slope are known, and compares outputs,
 * states and drawn markers with them. The fixture supplies the job, and its helpers set the box
 * region, draw a batch and pick out the markers. In these tests output state 0 means valid and 1
 * not valid. Further cases cover a fit without a cone, a failed anchoring, a frame without cloud,
 * and storing and loading the tool.
 */
#include "Quorvane/Tools/surface/SurfaceCone.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/surface/SurfaceBatchNumbersTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;
using testing::SurfaceGrid;

// Degrees per radian, 180 / pi, for the result of std::atan.
constexpr double kConeDegree = 57.29577951308232;

// z = apex z - k rho about (apex x, apex y), 16 x 16 mm around the apex
// with the tip itself left out.
std::shared_ptr<scan::ScanPointCloudMesh> ConeMesh(double ax, double ay, double az, double k) {
    // 65 nodes at 0.25 mm span 64 * 0.25 = 16 mm, so the centre node lies exactly on the apex.
    return std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(65, 65, 0.25, 0.25, ax - 8.0, ay - 8.0, [=](double x, double y) {
            const double rho = std::hypot(x - ax, y - ay);
            // Nodes within 0.5 mm of the axis get NaN, so the fit has to find the apex from the
            // flank instead of reading it off a cell.
            return rho > 0.5 ? az - k * rho : std::nan("");
        }));
}

class SurfaceConeTest : public testing::FeatureToolTest {
protected:
    // The region group sits at input key 1. Both at() and the reference cast throw if the input is
    // missing or of another type, so a changed layout fails the test at once.
    static GroupParameter& RegionOf(const SurfaceCone& tool) {
        return dynamic_cast<GroupParameter&>(*tool.GetInputParameters().at(1));
    }
    // The box holds x, y, z, the three sizes and the Z angle, in the order of the child keys 0 to
    // 6. Refresh must come last, because the tool works from cached values and would otherwise run
    // with the old box.
    static void SetRegion(SurfaceCone& tool, const std::array<double, 7>& box, bool checked) {
        auto& region = RegionOf(tool);
        region.SetChecked(checked);
        for (std::uint32_t child = 0; child < 7; ++child) {
            testing::RawValueOf(*region.GetParameter(child)) = box[child];
        }
        Refresh(tool);
    }
    // Starts a new batch round before drawing, so that each call returns the primitives of the
    // tool's present state.
    static std::shared_ptr<primitive::PrimitiveBatch> Draw(SurfaceCone& tool) {
        tool.BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool.GetRunTimeGuid());
        EXPECT_TRUE(tool.UpdatePrimitiveBatch(batch));
        return batch;
    }
    // Filters by type, since the batch may hold other primitives as well; an empty result means
    // that no apex was marked.
    static std::vector<std::shared_ptr<primitive::PointMarker3DPrimitive>> Markers(
        const primitive::PrimitiveBatch& batch) {
        std::vector<std::shared_ptr<primitive::PointMarker3DPrimitive>> found;
        for (const auto& primitive : batch.GetPrimitives()) {
            if (auto marker = std::dynamic_pointer_cast<primitive::PointMarker3DPrimitive>(primitive)) {
                found.push_back(marker);
            }
        }
        return found;
    }
};

TEST_F(SurfaceConeTest, ANewToolHasItsRegionAndOutputs) {
    const auto tool = AddTool<SurfaceCone>();
    EXPECT_EQ(tool->GetName(), "Surface Cone tool");
    EXPECT_EQ(tool->GetToolType(), 58);
    auto& region = RegionOf(*tool);
    ASSERT_EQ(region.GetParameters().size(), 7U);
    EXPECT_EQ(region.GetParameter(6)->GetName(), "Z Angle");
    // The default box runs from -10 over a size of 20, which centres it on the origin in Y.
    EXPECT_DOUBLE_EQ(testing::RawValueOf(*region.GetParameter(1)), -10.0);
    EXPECT_DOUBLE_EQ(testing::RawValueOf(*region.GetParameter(4)), 20.0);
    EXPECT_TRUE(tool->GetRegion().IsUsed());
    const std::array<const char*, 4> names{"X", "Y", "Z", "Angle"};
    const std::array<bool, 4> active{true, false, false, true};
    ASSERT_EQ(tool->GetOutputParameters().size(), 4U);
    for (std::uint32_t key = 0; key < 4; ++key) {
        EXPECT_EQ(Output(*tool, key).GetName(), names[key]);
        EXPECT_EQ(Output(*tool, key).IsActive(), active[key]) << key;
    }
    // Unchecking the group collapses it, deactivates its children and makes the tool fit the whole
    // cloud.
    SetRegion(*tool, {-10.0, -10.0, 0.0, 20.0, 20.0, 20.0, 0.0}, false);
    EXPECT_TRUE(region.IsCollapsed());
    EXPECT_FALSE(region.GetParameter(6)->IsActive());
    EXPECT_FALSE(tool->GetRegion().IsUsed());
}

TEST_F(SurfaceConeTest, ApexAndOpeningAngleOfKnownCones) {
    struct Case {
        double ax, ay, az, k;
        bool region;
    };
    // The slope k sets the full opening angle 2 * atan(1 / k): k = 1 gives 90 degrees, k = 2 about
    // 53.13 and k = 0.5 about 126.87. Only the last case uses its box, which covers x from -8 to
    // -2 while the apex is at x = -1.
    for (const Case& c : {Case{0.0, 0.0, 20.0, 1.0, false}, Case{2.0, -3.0, 15.0, 2.0, false},
                          Case{-1.0, 4.0, 25.0, 0.5, true}}) {
        SCOPED_TRACE(::testing::Message() << "k " << c.k);
        const auto tool = AddTool<SurfaceCone>();
        // A region off the apex still holds enough of the flank.
        SetRegion(*tool, {c.ax - 7.0, c.ay - 7.0, -100.0, 6.0, 14.0, 200.0, 0.0}, c.region);
        ASSERT_EQ(Run(*tool, ConeMesh(c.ax, c.ay, c.az, c.k)), kPointCloudStatusOk);
        EXPECT_NEAR(Value(*tool, SurfaceCone::X), c.ax, 1e-3);
        EXPECT_NEAR(Value(*tool, SurfaceCone::Y), c.ay, 1e-3);
        EXPECT_NEAR(Value(*tool, SurfaceCone::Z), c.az, 1e-3);
        EXPECT_NEAR(Value(*tool, SurfaceCone::Angle), 2.0 * std::atan(1.0 / c.k) * kConeDegree, 1e-2);
        for (std::uint32_t key = 0; key < 4; ++key) {
            EXPECT_EQ(State(*tool, key), 0) << key;
        }
        // Exactly one marker is expected, at the height of the fitted apex, not at the highest
        // measured cell.
        const auto markers = Markers(*Draw(*tool));
        ASSERT_EQ(markers.size(), 1U);
        EXPECT_EQ(markers[0]->GetTarget(), 0);
        EXPECT_NEAR(markers[0]->position[2], c.az, 1e-3);
    }
}

// Each case first makes a good run on the same tool, so values left over from that run would show
// up as finite numbers in the checks after the second run.
TEST_F(SurfaceConeTest, NoConeLeavesNoValueAndNoMarker) {
    struct Case {
        const char* name;
        std::shared_ptr<scan::ScanPointCloudMesh> mesh;
        std::array<double, 7> box;
        bool anchoringFails;
        std::int32_t status;
    };
    // A tilted plane has plenty of cells but no apex, so the fit itself has to fail while the
    // run's status stays Ok.
    const auto plane = std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(40, 40, 0.5, 0.5, -10.0, -10.0, [](double x, double) { return 2.0 + 0.5 * x; }));
    const std::array<double, 7> around{-10.0, -10.0, -100.0, 20.0, 20.0, 200.0, 0.0};
    // The second box starts at z = 50, far above the cone's tip at 20, so no cell falls inside it.
    for (const Case& c :
         {Case{"a plane", plane, around, false, kPointCloudStatusOk},
          Case{"empty region", ConeMesh(0, 0, 20, 1), {-10.0, -10.0, 50.0, 20.0, 20.0, 5.0, 0.0}, false, 0},
          Case{"failed anchoring", ConeMesh(0, 0, 20, 1), around, true, kPointCloudStatusAnchoringFailed}}) {
        SCOPED_TRACE(c.name);
        const auto tool = AddTool<SurfaceCone>();
        SetRegion(*tool, around, true);
        ASSERT_EQ(Run(*tool, ConeMesh(0, 0, 20, 1)), kPointCloudStatusOk);
        ASSERT_EQ(State(*tool, SurfaceCone::Angle), 0);
        SetRegion(*tool, c.box, true);
        if (c.anchoringFails) {
            // Anchoring is broken only now, after the good run, which needed it to work.
            FailAnchoring(*tool);
        }
        EXPECT_EQ(Run(*tool, c.mesh), c.status);
        for (std::uint32_t key = 0; key < 4; ++key) {
            EXPECT_TRUE(std::isnan(Value(*tool, key))) << key;
            EXPECT_EQ(State(*tool, key), 1) << key;
        }
        const auto batch = Draw(*tool);
        EXPECT_TRUE(Markers(*batch).empty());
        // The outputs are NaN at this point, and none of that may reach the drawn primitives.
        EXPECT_EQ(testing::NonFiniteNumbers(*batch), "");
    }
    // A frame without cloud keeps the last apex and angle, no longer valid.
    const auto tool = AddTool<SurfaceCone>();
    SetRegion(*tool, around, false);
    ASSERT_EQ(Run(*tool, ConeMesh(0, 0, 20, 1)), kPointCloudStatusOk);
    // A null cloud takes the other path through Vek: the numbers from the good run stay, and only
    // the states change to 1.
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    EXPECT_NEAR(Value(*tool, SurfaceCone::X), 0.0, 1e-3);
    EXPECT_NEAR(Value(*tool, SurfaceCone::Y), 0.0, 1e-3);
    EXPECT_NEAR(Value(*tool, SurfaceCone::Z), 20.0, 1e-3);
    EXPECT_NEAR(Value(*tool, SurfaceCone::Angle), 90.0, 1e-2);
    for (std::uint32_t key = 0; key < 4; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
    }
}

TEST_F(SurfaceConeTest, AStoredToolComesBackAndOneWithoutTheZAngleIsRefused) {
    const auto tool = AddTool<SurfaceCone>();
    SetRegion(*tool, {-8.0, -8.0, -100.0, 16.0, 16.0, 200.0, 0.0}, true);
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    // The copy shares the stored tool's GUID but gets a run-time GUID of its own, so both can be
    // in the job together.
    auto loaded = std::make_shared<SurfaceCone>(tool->GetGuid(), utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    // Loading alone does not make the tool ready: it joins the job, refreshes its cached
    // parameters and finishes the confluence step before it runs.
    job_.AppendTool(loaded);
    Refresh(*loaded);
    loaded->PostConfluenceProcess();
    ASSERT_EQ(Run(*loaded, ConeMesh(0, 0, 20, 1)), kPointCloudStatusOk);
    EXPECT_NEAR(Value(*loaded, SurfaceCone::Angle), 90.0, 1e-2);

    // Renames the child key 6, the Z angle, to 9. The group still has seven entries, so the
    // refusal shows that the check looks for the keys and does not just count. The loops take
    // references, so the edit changes the stored tree itself.
    for (auto& input : stored["input_parameters"]) {
        if (input["index"].asUInt() == 1) {
            for (auto& child : input["value"]["group"]) {
                if (child["index"].asUInt() == 6) {
                    child["index"] = 9;
                }
            }
        }
    }
    SurfaceCone refused(tool->GetGuid(), "fresh");
    EXPECT_FALSE(refused.ConvertFromJsonValue(stored));
}

}  // namespace
}  // namespace Quorvane::tools
