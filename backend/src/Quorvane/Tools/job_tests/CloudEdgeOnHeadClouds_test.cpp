// The point-cloud edge line and circle edge on clouds the generation module
// makes of the simulated head's step and hole scenes: the step's edge line
// and the hole's rim within what the reconstruction reads of an edge.

#include "Quorvane/Tools/PointCloud/CloudCircleEdge.h"
#include "Quorvane/Tools/PointCloud/CloudEdge.h"
#include "Quorvane/Tools/job_tests/SimulatedHeadClouds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;

// An edge reads within a grid step or two of the head's X spacing and the
// belt rows (0.5 mm) with the line noise.
constexpr double kHeadEdgeTolerance = 0.35;
constexpr double kHeadAngleTolerance = 1.0;  // degrees

// One 40 mm cloud of the scene, a row every rowPitch mm from belt 0.
std::shared_ptr<scan::ScanPointCloudMesh> HeadCloud(const SimScene& scene, double rowPitch = 0.25) {
    Quorvane::testing::SimulatedHeadClouds maker(scene);
    Quorvane::testing::CloudScan scan;
    scan.length = 40.0;
    scan.row_pitch = rowPitch;
    const auto clouds = maker.OfScene(scan);
    if (clouds.size() != 1) {
        return nullptr;
    }
    return clouds[0].mesh;
}

ToolEdge::edge HeadStepSearch() {
    ToolEdge::edge settings;
    settings.step_threshold = 1.0;
    settings.step_width = 0.4;
    settings.max_gap = 1.0;
    settings.direction = 3;
    return settings;
}

TEST(CloudEdgeOnHeadClouds, TheStepsEdgeLineRunsAlongTheBelt) {
    // A step from 3 to 8 mm whose upper level begins at X -5.
    SimScene scene;
    scene.parts = {{ScenePart::Kind::kStep, -20, 30, 0, 600, 3, 8, 15, 0, -1}};
    const auto mesh = HeadCloud(scene);
    ASSERT_NE(mesh, nullptr);
    const double yMiddle = (mesh->y_origin_ + mesh->y_end_) / 2.0;
    CloudEdge::MyStruct input;
    input.direction = 1;
    input.regions = {{-12.0, yMiddle - 15.0, 1.0, 14.0, 30.0, 10.0, 0.0}};
    input.edge_par = HeadStepSearch();
    input.path_spacing = 0.5;
    for (const double outliers : {0.0, 5.0}) {
        SCOPED_TRACE(outliers);
        input.outlier_fraction = outliers;
        CloudEdge edge;
        StraightLine::StraightLineResult line;
        CloudEdge::Points points;
        std::vector<bool> mask;
        CloudEdge::Arrow arrow;
        ASSERT_TRUE(edge.getCloudEdgeLine(*mesh, input, line, points, mask, arrow));
        ASSERT_GT(points.size(), 40u);
        EXPECT_NEAR(std::abs(line.angle), 90.0, kHeadAngleTolerance);
        double meanX = 0.0;
        for (const auto& p : points) {
            meanX += p.x;
        }
        meanX /= static_cast<double>(points.size());
        EXPECT_NEAR(meanX, -5.0, kHeadEdgeTolerance);
        EXPECT_LT(line.max_error - line.min_error, 2.0 * kHeadEdgeTolerance);
    }
}

TEST(CloudEdgeOnHeadClouds, TheHolesRimIsTheCircleEdge) {
    // A 6 mm plate over X -20 .. 10 with a hole of 12 mm diameter about X -5,
    // belt 20 (the cloud's middle row).
    SimScene scene;
    scene.parts = {{ScenePart::Kind::kHole, -20, 30, 0, 40, 6, 0, 12, 0, -1}};
    // Rows as fine as the head's X spacing allows, and twice as coarse.
    for (const double rowPitch : {0.25, 0.5}) {
        const auto mesh = HeadCloud(scene, rowPitch);
        ASSERT_NE(mesh, nullptr);
        const double yMiddle = (mesh->y_origin_ + mesh->y_end_) / 2.0;
        CloudEdge::MyStruct input;
        input.direction = 2;  // outward from the hole's floor
        input.regions = {{-11.0, yMiddle - 6.0, -1.0, 12.0, 12.0, 10.0, 0.0}};  // calipers over radius 4 .. 8
        input.edge_par = HeadStepSearch();
        input.path_spacing = 0.25;
        input.circle_side = 2;
        for (const std::int64_t type : {1, 2, 3}) {
            SCOPED_TRACE(::testing::Message() << "rows " << rowPitch << ", type " << type);
            CloudCircleEdge circle;
            CloudCircleEdge::CaliperPar par;
            par.caliper_count = 36;
            par.caliper_length = 4.0;
            par.caliper_width = 1.0;
            par.fit_type = type;
            input.outlier_fraction = type == 1 ? 5.0 : 0.0;
            const double nan = std::numeric_limits<double>::quiet_NaN();
            CloudCircleEdge::Centre centre{nan, nan};
            CloudCircleEdge::Radii radii{nan, nan};
            double height = nan;
            std::vector<bool> mask;
            CloudCircleEdge::Deviation lowest{}, highest{};
            CloudEdge::Points points;
            std::vector<CloudCircleEdge::Rectangle> calipers;
            circle.getCloudEdgeCircle(*mesh, input, par, centre, radii, height, mask, lowest, highest, points,
                                      calipers);
            ASSERT_GT(points.size(), 36u);
            EXPECT_NEAR(std::get<0>(centre), -5.0, kHeadEdgeTolerance);
            EXPECT_NEAR(std::get<1>(centre), yMiddle, kHeadEdgeTolerance);
            // The minimum circumscribed and zone circles answer to the farthest
            // points, so they get the tolerance once more.
            const double tolerance = type == 1 ? kHeadEdgeTolerance : 2.0 * kHeadEdgeTolerance;
            EXPECT_NEAR(std::get<0>(radii), 6.0, tolerance);
            EXPECT_NEAR(std::get<1>(radii), 6.0, tolerance);
            EXPECT_NEAR(height, 3.0, 0.5) << "half way up the rim, where the edge search puts its hits";
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
