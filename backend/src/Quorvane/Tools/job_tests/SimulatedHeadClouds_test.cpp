// Clouds of the simulated head's scenes through the generation pipeline:
// whole fixed-length clouds at the scene's heights, and with part detection
// one mesh per part of the scene with the part's dimensions, in time and
// encoder trigger.

#include "Quorvane/Tools/job_tests/SimulatedHeadClouds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Quorvane::testing {
namespace {

using Kind = simulation::ScenePart::Kind;

// Valid cells at or above `floor`: their X and Y extents and greatest height.
struct CloudExtent {
    double x_min = std::numeric_limits<double>::max();
    double x_max = std::numeric_limits<double>::lowest();
    double y_min = std::numeric_limits<double>::max();
    double y_max = std::numeric_limits<double>::lowest();
    double top = std::numeric_limits<double>::lowest();
    std::size_t cells = 0;
};

CloudExtent ExtentOf(const scan::ScanPointCloudMesh& mesh, double floor) {
    CloudExtent extent;
    for (std::int32_t row = 0; row < mesh.height_; ++row) {
        for (std::int32_t column = 0; column < mesh.width_; ++column) {
            double x = 0, y = 0, z = 0;
            if (!mesh.GetPoint(column, row, x, y, z) || z < floor) {
                continue;
            }
            extent.x_min = std::min(extent.x_min, x);
            extent.x_max = std::max(extent.x_max, x);
            extent.y_min = std::min(extent.y_min, y);
            extent.y_max = std::max(extent.y_max, y);
            extent.top = std::max(extent.top, z);
            ++extent.cells;
        }
    }
    return extent;
}

// The default scene without line noise.
simulation::SimScene QuietDefaultScene() {
    simulation::SimScene scene = simulation::SimScene::Default();
    scene.noise = 0.0;
    return scene;
}

TEST(SimulatedHeadClouds, FixedLengthGivesWholeCloudsAtTheSceneHeights) {
    // A plate along the whole belt: 10 mm over X -20 .. 10.
    simulation::SimScene scene;
    scene.noise = 0.0;
    scene.parts = {{Kind::kPlate, -20, 30, 0, 600, 10, 0, 0, 0, -1}};
    SimulatedHeadClouds maker(scene);
    CloudScan scan;
    scan.length = 20.0;
    scan.row_pitch = 0.5;
    const std::vector<SimulatedCloud> clouds = maker.OfScene(scan);
    ASSERT_EQ(clouds.size(), 1u);
    const scan::ScanPointCloudMesh& mesh = *clouds[0].mesh;
    EXPECT_EQ(clouds[0].sequence, FrameMemoryManager::kSequenceSingle);
    EXPECT_EQ(mesh.height_, 40) << "every configured row";
    EXPECT_NEAR(mesh.y_pitch_, 0.5, 1e-6);
    struct Probe {
        const char* what;
        double x;
        double height;
    };
    const Probe probes[] = {
        {"belt left", -30.0, 0.0}, {"plate", -10.0, 10.0}, {"plate", 5.0, 10.0}, {"belt right", 20.0, 0.0}};
    for (const Probe& probe : probes) {
        for (double y : {-9.0, 0.0, 9.0}) {
            SCOPED_TRACE(::testing::Message() << probe.what << " at x " << probe.x << ", y " << y);
            double z = 0;
            ASSERT_TRUE(mesh.GetPoint(probe.x, y, z));
            EXPECT_NEAR(z, probe.height, 0.05);
        }
    }
}

// A drawn surface, rising across and along the belt: the cloud holds its
// height wherever it is probed, the belt's start at the cloud's -length/2.
TEST(SimulatedHeadClouds, ADrawnSurfaceGivesACloudOfItsHeights) {
    const auto surface = [](double x, double belt) { return 5.0 + 0.1 * x + 0.1 * belt; };
    simulation::SimScene scene;
    scene.noise = 0.0;
    SimulatedHeadClouds maker(scene);
    CloudScan scan;
    scan.length = 20.0;
    scan.row_pitch = 0.5;
    const std::vector<SimulatedCloud> clouds = maker.OfSurface(surface, scan);
    ASSERT_EQ(clouds.size(), 1u);
    const scan::ScanPointCloudMesh& mesh = *clouds[0].mesh;
    EXPECT_EQ(mesh.height_, 40);
    for (double x : {-20.0, 0.0, 15.0}) {
        for (double y : {-9.0, 0.0, 9.0}) {
            SCOPED_TRACE(::testing::Message() << "x " << x << ", y " << y);
            double z = 0;
            ASSERT_TRUE(mesh.GetPoint(x, y, z));
            EXPECT_NEAR(z, surface(x, y + scan.length / 2.0), 0.1);
        }
    }
}

TEST(SimulatedHeadClouds, EachPartOfTheSceneBecomesOnePartWithItsDimensions) {
    const simulation::SimScene scene = QuietDefaultScene();
    SimulatedHeadClouds maker(scene);
    struct TriggerCase {
        const char* name;
        CloudScan::Trigger trigger;
    };
    for (const TriggerCase& t : {TriggerCase{"time", CloudScan::Trigger::kTime},
                                 TriggerCase{"encoder", CloudScan::Trigger::kEncoder}}) {
        SCOPED_TRACE(t.name);
        CloudScan scan;
        scan.trigger = t.trigger;
        scan.row_pitch = 1.0;
        scan.length = 600.0;
        scan.rows = 590;  // the whole belt; the last part ends 60 mm before its end
        scan.detection = true;
        scan.height_threshold = 2.0F;
        const std::vector<SimulatedCloud> clouds = maker.OfScene(scan);
        ASSERT_EQ(clouds.size(), scene.parts.size());
        // Parts finish in belt order.
        for (std::size_t p = 0; p < scene.parts.size(); ++p) {
            const simulation::ScenePart& part = scene.parts[p];
            SCOPED_TRACE(::testing::Message() << "scene part " << p);
            const CloudExtent extent = ExtentOf(*clouds[p].mesh, scan.height_threshold);
            ASSERT_GT(extent.cells, 0u);
            // Across the belt the line's edges fall within a column or two of
            // the part's; along it within a row of belt travel.
            EXPECT_NEAR(extent.x_max - extent.x_min, part.width, 0.5);
            EXPECT_NEAR(extent.y_max - extent.y_min, part.length, 2.0 * scan.row_pitch);
            EXPECT_NEAR(extent.top, simulation::SimScene::PartTop(part), 0.1);
        }
    }
}

}  // namespace
}  // namespace Quorvane::testing
