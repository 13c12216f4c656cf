/*
 * Checks the radius tool on computed cylinder crowns, for which the right radius is known, and on
 * inputs that must give none. The helpers write the region box and the three counts into the
 * parameter tree and refresh the tool, so that the next Run uses them. The failure cases measure a
 * good cylinder first, which proves that the later state 1 belongs to the second run. The last
 * test sends a tool through JSON and back.
 */
#include "Quorvane/Tools/surface/SurfaceCylinder.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;
using parameter::Int32ValueParameter;
using testing::SurfaceGrid;

// Radians in one degree.
constexpr double kCylinderToolDegree = 0.017453292519943295;

// The upper part of a cylinder of the radius about the axis through
// (2, 0, -3) in the XY plane, turned by degrees away from Y; the crown
// 0.8 radius to either side of the axis.
std::shared_ptr<scan::ScanPointCloudMesh> CylinderMesh(double radius, double degrees) {
    const double c = std::cos(degrees * kCylinderToolDegree);
    const double s = std::sin(degrees * kCylinderToolDegree);
    return std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(121, 121, 0.25, 0.25, -13.0, -15.0, [=](double x, double y) {
            // Signed distance from the axis in the XY plane. At 0 degrees it is x - 2, so the axis
            // runs along Y.
            const double across = (x - 2.0) * c - y * s;
            // Cells farther out become NaN, that is, they hold no point. For radius 12 the surface
            // falls from z = 9 at the crown to about 4.2 at the edge, where the distance is 9.6
            // and the root 7.2.
            return std::fabs(across) < 0.8 * radius ? -3.0 + std::sqrt(radius * radius - across * across)
                                                    : std::nan("");
        }));
}

class SurfaceCylinderTest : public testing::FeatureToolTest {
protected:
    // Both at() and the reference cast throw, so a tree of the wrong shape stops the test at once.
    static GroupParameter& RegionOf(const SurfaceCylinder& tool) {
        return dynamic_cast<GroupParameter&>(*tool.GetInputParameters().at(1));
    }
    // The seven values go in by child index: position, sizes, then angle. They are written even
    // when the region is left unchecked.
    static void SetRegion(SurfaceCylinder& tool, const std::array<double, 7>& box, bool checked) {
        auto& region = RegionOf(tool);
        region.SetChecked(checked);
        for (std::uint32_t child = 0; child < 7; ++child) {
            testing::RawValueOf(*region.GetParameter(child)) = box[child];
        }
        Refresh(tool);
    }
    static void SetSampling(SurfaceCylinder& tool, const std::array<int, 3>& counts) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            // Input 2 + k matches kSampleXInput to kWindowSizeInput. The raw write puts no limit
            // on the number, which lets the tests store 0 or -1.
            std::get<0>(dynamic_cast<Int32ValueParameter&>(*tool.GetInputParameters().at(2 + k)).Value()) =
                counts[k];
        }
        Refresh(tool);
    }
};

const std::array<double, 7> kAroundCylinder{-20.0, -20.0, -50.0, 40.0, 40.0, 100.0, 0.0};

TEST_F(SurfaceCylinderTest, ANewToolHasItsRegionSamplingAndRadius) {
    const auto tool = AddTool<SurfaceCylinder>();
    EXPECT_EQ(tool->GetName(), "Surface Cylinder tool");
    EXPECT_EQ(tool->GetToolType(), 57);
    ASSERT_EQ(RegionOf(*tool).GetParameters().size(), 7U);
    EXPECT_TRUE(tool->GetRegion().IsUsed());
    const std::array<const char*, 3> names{"Sample X", "Sample Y", "Window Size"};
    for (std::uint32_t k = 0; k < 3; ++k) {
        const auto& count = dynamic_cast<Int32ValueParameter&>(*tool->GetInputParameters().at(2 + k));
        EXPECT_EQ(count.GetName(), names[k]);
        EXPECT_EQ(count.GetInt32Value(), 3);
        EXPECT_EQ(count.GetUnitFlag(), "pts");
    }
    EXPECT_EQ(tool->GetSampling(), (SurfaceCylinder::Sampling{3, 3, 3}));
    ASSERT_EQ(tool->GetOutputParameters().size(), 1U);
    EXPECT_EQ(Output(*tool, 0).GetName(), "Radius");
    EXPECT_TRUE(Output(*tool, 0).IsActive());
    // Unchecking the region also folds its group, and the tool then stops using the box.
    SetRegion(*tool, kAroundCylinder, false);
    EXPECT_TRUE(RegionOf(*tool).IsCollapsed());
    EXPECT_FALSE(tool->GetRegion().IsUsed());
}

TEST_F(SurfaceCylinderTest, RadiusOfCylindersOnTurnedAxes) {
    struct Case {
        double radius;
        double degrees;
        std::array<int, 3> sampling;
        bool region;
    };
    // The axis is turned to both sides, with and without the region and with different steps and
    // windows; the radius must not depend on these choices.
    for (const Case& c : {Case{12.0, 0.0, {3, 3, 5}, false}, Case{12.0, 25.0, {2, 2, 5}, true},
                          Case{8.0, 40.0, {3, 3, 3}, true}, Case{10.0, -30.0, {3, 3, 5}, false}}) {
        SCOPED_TRACE(::testing::Message() << "radius " << c.radius << " at " << c.degrees << " degrees");
        // A new tool for each case, so no radius or setting carries over.
        const auto tool = AddTool<SurfaceCylinder>();
        SetRegion(*tool, kAroundCylinder, c.region);
        SetSampling(*tool, c.sampling);
        ASSERT_EQ(Run(*tool, CylinderMesh(c.radius, c.degrees)), kPointCloudStatusOk);
        EXPECT_NEAR(Value(*tool, 0), c.radius, 0.01);
        EXPECT_EQ(State(*tool, 0), 0);
    }
}

TEST_F(SurfaceCylinderTest, NoCylinderLeavesNoRadius) {
    struct Case {
        const char* name;
        std::shared_ptr<scan::ScanPointCloudMesh> mesh;
        std::array<double, 7> box;
        std::array<int, 3> sampling;
        bool anchoringFails;
        std::int32_t status;
    };
    const auto flat = testing::MakeFlatMesh(40, 40, 0.5, 0.5, -10.0, -10.0, 2.0F);
    const std::array<int, 3> usual{3, 3, 5};
    // A plane, an empty box and counts below 1 all return status 0, since the cloud itself was
    // fine; only failed anchoring changes the status.
    for (const Case& c : {Case{"a plane", flat, kAroundCylinder, usual, false, 0},
                          Case{"empty region",
                               CylinderMesh(12.0, 0.0),
                               {-20.0, -20.0, 50.0, 40.0, 40.0, 5.0, 0.0},
                               usual,
                               false,
                               0},
                          Case{"sample x 0", CylinderMesh(12.0, 0.0), kAroundCylinder, {0, 3, 5}, false, 0},
                          Case{"sample y -1", CylinderMesh(12.0, 0.0), kAroundCylinder, {3, -1, 5}, false, 0},
                          Case{"window 0", CylinderMesh(12.0, 0.0), kAroundCylinder, {3, 3, 0}, false, 0},
                          Case{"failed anchoring", CylinderMesh(12.0, 0.0), kAroundCylinder, usual, true,
                               kPointCloudStatusAnchoringFailed}}) {
        SCOPED_TRACE(c.name);
        const auto tool = AddTool<SurfaceCylinder>();
        SetRegion(*tool, kAroundCylinder, true);
        SetSampling(*tool, usual);
        // Leaves a valid radius behind; without it a tool that never wrote its output could pass
        // the checks below.
        ASSERT_EQ(Run(*tool, CylinderMesh(12.0, 0.0)), kPointCloudStatusOk);
        ASSERT_EQ(State(*tool, 0), 0);
        SetRegion(*tool, c.box, true);
        SetSampling(*tool, c.sampling);
        // Set only now, as the first run needs its anchoring to succeed.
        if (c.anchoringFails) {
            FailAnchoring(*tool);
        }
        EXPECT_EQ(Run(*tool, c.mesh), c.status);
        EXPECT_TRUE(std::isnan(Value(*tool, 0)));
        EXPECT_EQ(State(*tool, 0), 1);
    }
    // A frame without cloud keeps the last radius, no longer valid.
    const auto tool = AddTool<SurfaceCylinder>();
    SetSampling(*tool, usual);
    SetRegion(*tool, kAroundCylinder, true);
    ASSERT_EQ(Run(*tool, CylinderMesh(12.0, 0.0)), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, 0), 0);
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    // Here the number survives, in contrast to the NaN of the cases above, so readers must go by
    // the state.
    EXPECT_NEAR(Value(*tool, 0), 12.0, 0.01);
    EXPECT_EQ(State(*tool, 0), 1);
}

TEST_F(SurfaceCylinderTest, AStoredToolComesBackAndOneWithoutACountIsRefused) {
    const auto tool = AddTool<SurfaceCylinder>();
    // Differs from the default of 3, 3, 3, so the comparison after loading cannot succeed on
    // defaults.
    SetSampling(*tool, {2, 2, 5});
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    auto loaded = std::make_shared<SurfaceCylinder>(tool->GetGuid(), utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    job_.AppendTool(loaded);
    // The loaded tree reaches GetSampling only through the cached copy, which this call renews.
    Refresh(*loaded);
    loaded->PostConfluenceProcess();
    EXPECT_EQ(loaded->GetSampling(), (SurfaceCylinder::Sampling{2, 2, 5}));

    Json::Value damaged = stored;
    for (auto& input : damaged["input_parameters"]) {
        // The Window Size input stays in the JSON but under an index where the tool does not look
        // for it.
        if (input["index"].asUInt() == SurfaceCylinder::kWindowSizeInput) {
            input["index"] = 9;
        }
    }
    SurfaceCylinder refused(tool->GetGuid(), "fresh");
    EXPECT_FALSE(refused.ConvertFromJsonValue(damaged));
    // InitTool was not called on this tool, so an empty map shows that nothing of the refused tree
    // was kept.
    EXPECT_TRUE(refused.GetInputParameters().empty());
}

}  // namespace
}  // namespace Quorvane::tools
