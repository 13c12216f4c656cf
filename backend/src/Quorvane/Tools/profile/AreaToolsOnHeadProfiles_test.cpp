// The area, bounding box, roughness and closed area tools in one job, on
// profiles of the simulated head's built-in scene: a 10 mm plate over X -35
// .. -5 and a cylinder of 30 mm across over X -15 .. 15, lying on the belt.

#include "Quorvane/Tools/profile/AreaTool.h"
#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/BoundingboxTool.h"
#include "Quorvane/Tools/profile/BridgeValueTool.h"
#include "Quorvane/Tools/profile/ClosedAreaTool.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/records/ProfileData.h"
#include "stripcam/Simulation/SensorGeometry.h"
#include "stripcam/Simulation/SimScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;
using QuorvaneSDK::Simulation::SimScene;

constexpr double kPlateBeltY = 80.0;
constexpr double kCylinderBeltY = 490.0;

// Where each camera column of the head sees the scene's surface at one belt
// position: along the column's line in the laser plane, the crossing with
// the surface nearest the camera (what the camera sees first). The columns
// fall unevenly in X, as on the head.
scan::ProfileData HeadColumns(const SimScene& scene, double beltY) {
    const auto geometry = geometry::SensorGeometry::FromLayout(scene.layout);
    scan::ProfileData profile;
    if (!geometry) {
        return profile;
    }
    const auto& camera = geometry->CameraPosition();
    const double rows = static_cast<double>(scene.layout.image_height);
    // Height of the plane point over the surface, and the point.
    auto above = [&](double u, double v, geometry::PlanePoint& point) {
        const auto found = geometry->ToPlane({u, v});
        if (!found) {
            return std::nan("");
        }
        point = *found;
        return point.z - scene.HeightAt(point.x, beltY);
    };
    std::vector<std::pair<double, double>> points;
    for (std::uint32_t column = 0; column < scene.layout.image_width; ++column) {
        const double u = column;
        geometry::PlanePoint point;
        double bestDistance = 1e300;
        std::pair<double, double> best{0.0, 0.0};
        double previous = above(u, 0.0, point);
        for (double v = 2.0; v <= rows; v += 2.0) {
            const double current = above(u, v, point);
            if (previous * current < 0.0) {
                double low = v - 2.0;
                double high = v;
                for (int step = 0; step < 50; ++step) {
                    const double middle = 0.5 * (low + high);
                    ((above(u, middle, point) < 0.0) == (previous < 0.0) ? low : high) = middle;
                }
                above(u, 0.5 * (low + high), point);
                const double distance = std::hypot(point.x - camera[0], camera[1], point.z - camera[2]);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = {point.x, scene.HeightAt(point.x, beltY)};
                }
            }
            previous = current;
        }
        if (bestDistance < 1e300) {
            points.push_back(best);
        }
    }
    std::sort(points.begin(), points.end());
    for (const auto& [x, z] : points) {
        profile.profile_data_x32.push_back(x);
        profile.profile_data_z32.push_back(z);
    }
    profile.y_values.assign(points.size(), beltY);
    return profile;
}

// The head's columns sampled onto a 0.05 mm grid, as uniform spacing does;
// where the camera sees no surface (columns more than 0.5 mm apart) the grid
// has no point.
scan::ProfileData OnGrid(const scan::ProfileData& columns, double begin, double end) {
    const double pitch = 0.05;
    scan::ProfileData profile;
    profile.uniform_sampling = true;
    profile.resolution = pitch;
    profile.x_begin = begin;
    const auto& xs = columns.profile_data_x32;
    const auto& zs = columns.profile_data_z32;
    for (double x = begin; x <= end; x += pitch) {
        const auto after = std::lower_bound(xs.begin(), xs.end(), x);
        double z = 1e9;
        if (after != xs.begin() && after != xs.end() && *after - *(after - 1) <= 0.5) {
            const std::size_t i = static_cast<std::size_t>(after - xs.begin());
            const double t = (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
            z = zs[i - 1] + t * (zs[i] - zs[i - 1]);
        }
        profile.profile_data_x32.push_back(x);
        profile.profile_data_z32.push_back(z);
    }
    profile.x_end = begin + static_cast<double>(profile.profile_data_x32.size()) * pitch;
    profile.y_values.assign(profile.profile_data_x32.size(), 0.0);
    return profile;
}

class AreaToolsOnHeadProfilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& dimension = setting::CoreSettingManager::Instance().GetDataDimension();
        const auto& area = scene_.layout.area;
        dimension[0] = area.x_min, dimension[1] = area.x_max, dimension[2] = area.z_min, dimension[3] = area.z_max;
    }
    template <class ToolClass>
    std::shared_ptr<ToolClass> AddWithRegion(const char* guid, std::uint32_t regionInput, double x, double z,
                                             double width, double height) {
        auto tool = job_.Add<ToolClass>(guid);
        const auto region = tool->GetInputParameterByIndex(regionInput);
        std::dynamic_pointer_cast<parameter::GroupParameter>(region)->SetChecked(true);
        testing::PlaceRegionGroup(region, x, z, width, height);
        job_.Edited(*tool);
        return tool;
    }
    static double Value(const Tool& tool, std::uint32_t index) { return RawValueOf(OutputValue(tool, index)); }
    static int Valid(const Tool& tool, std::uint32_t index) { return OutputValue(tool, index).GetValid(); }

    SimScene scene_ = SimScene::Default();
    testing::EdgeToolJob job_;
};

TEST_F(AreaToolsOnHeadProfilesTest, AreaAndBoxMeasureThePlate) {
    const scan::ProfileData columns = HeadColumns(scene_, kPlateBeltY);
    ASSERT_GT(columns.profile_data_x32.size(), 1000u);
    auto area = AddWithRegion<AreaTool>("6958CA86-EC85-4580-981C-1D9A77DFB7B3", AreaTool::RegionInput, -38.0, 1.0,
                                        36.0, 20.0);
    ASSERT_TRUE(testing::ChooseKey(area->GetInputParameterByIndex(AreaTool::BaseLineInput), 1));
    job_.Edited(*area);
    auto box = AddWithRegion<BoundingboxTool>("CFE07E6E-1D31-47F5-9489-EE0784B79806", BoundingboxTool::kRegionInput,
                                              -38.0, 9.5, 36.0, 10.0);
    OutputValue(*box, BoundingboxTool::Width).SetActive(true);
    job_.Edited(*box);

    job_.Frame(std::make_shared<scan::ProfileData>(OnGrid(columns, -39.0, 39.0)));
    ASSERT_EQ(Valid(*area, AreaTool::Area), 0);
    EXPECT_NEAR(Value(*area, AreaTool::Area), 300.0, 6.0);
    EXPECT_NEAR(Value(*area, AreaTool::CenterX), -20.0, 0.3);
    EXPECT_NEAR(Value(*area, AreaTool::CenterZ), 5.0, 0.05);
    ASSERT_EQ(Valid(*box, BoundingboxTool::Width), 0);
    EXPECT_NEAR(Value(*box, BoundingboxTool::Width), 30.0, 0.3);
    EXPECT_NEAR(Value(*box, BoundingboxTool::X), -20.0, 0.3);
    EXPECT_NEAR(Value(*box, BoundingboxTool::Z), 10.0, 0.3);
    EXPECT_TRUE(testing::AllPrimitivesFinite(*area));
    EXPECT_TRUE(testing::AllPrimitivesFinite(*box));
}

TEST_F(AreaToolsOnHeadProfilesTest, RoughnessOfThePlateAndClosedAreaOfTheCylinderOffTheGrid) {
    auto roughness = AddWithRegion<BridgeValueTool>("C53A5D6D-93A4-4A47-9C0D-AAB99BFFE2F6",
                                                    BridgeValueTool::kRegionInput, -33.0, 9.0, 26.0, 2.0);
    auto closed = AddWithRegion<ClosedAreaTool>("5DE55A55-637A-4241-8349-A09F2776C3FF", ClosedAreaTool::RegionInput,
                                                -20.0, 15.5, 40.0, 20.0);

    job_.Frame(std::make_shared<scan::ProfileData>(HeadColumns(scene_, kPlateBeltY)));
    ASSERT_EQ(Valid(*roughness, BridgeValueTool::Offset), 0);
    EXPECT_NEAR(Value(*roughness, BridgeValueTool::Offset), 10.0, 1e-6);
    EXPECT_NEAR(Value(*roughness, BridgeValueTool::MaxHeightDifference), 0.0, 1e-6);
    EXPECT_EQ(Valid(*closed, 0), 1);  // nothing of the plate reaches the closed-area region

    job_.Frame(std::make_shared<scan::ProfileData>(HeadColumns(scene_, kCylinderBeltY)));
    ASSERT_EQ(Valid(*closed, 0), 0);
    // The cylinder's cross-section above Z 15.5 is half the disc less a 0.5 mm
    // strip; the head does not see the far flank, across which the contour
    // closes straight.
    EXPECT_LT(Value(*closed, 0), 3.14159265358979323846 * 225.0 / 2.0 - 15.0);
    EXPECT_GT(Value(*closed, 0), 250.0);
    EXPECT_EQ(Valid(*roughness, BridgeValueTool::Offset), 1);  // the region holds no surface
    EXPECT_TRUE(testing::AllPrimitivesFinite(*closed));
    EXPECT_TRUE(testing::AllPrimitivesFinite(*roughness));
}

}  // namespace
}  // namespace Quorvane::tools
