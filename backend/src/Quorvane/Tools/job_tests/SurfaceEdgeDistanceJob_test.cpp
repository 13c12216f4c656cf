// The surface edge distance tool in the project's default job on a cloud
// of the simulated head's groove scene: the two walls of the groove are
// its edges, their distance the groove's width, in the cloud's plan and in
// the belt's plane that a plane tool of the job publishes.

#include "Quorvane/Tools/PointCloud/FeatureCreatePlane.h"
#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceEdgeDistance.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;
using testing::RawValueOf;

constexpr const char* kEdgeDistanceGuid = "556DDDE5-24DD-4707-A5AA-F2DF4B7A812D";
// Each wall is read within a grid step or two of the head's X spacing.
constexpr double kGrooveWidthTolerance = 0.5;
constexpr double kWallAngleTolerance = 1.0;  // degrees

void SetDistanceFloat(parameter::Parameter& parameter, float value) {
    std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(parameter).Value().first) = value;
}

TEST(SurfaceEdgeDistanceJob, TheGroovesWallsLieItsWidthApart) {
    // A 6 mm plate over X -20 .. 10 with a groove 6 mm wide and 4 mm deep
    // about X -5: walls at X -8 and -2 along the belt.
    SimScene scene;
    scene.occlusion = false;
    scene.parts = {{ScenePart::Kind::kGroove, -20, 30, 0, 40, 6, 0, 6, 4, -1}};
    const testing::SceneCloud cloud = testing::CloudOfScene(scene, testing::kJobCloudLength);
    testing::CloudJob job(cloud.area, testing::kJobCloudLength);
    const double yMiddle = (cloud.mesh->y_origin_ + cloud.mesh->y_end_) / 2.0;

    auto belt = job.Add<FeatureCreatePlane>();
    belt->GetOutputFeatures().at(0)->SetActive(true);
    for (std::uint32_t input = FeatureCreatePlane::XAngleInput; input <= FeatureCreatePlane::DistanceInput;
         ++input) {
        SetDistanceFloat(*belt->GetInputParameters().at(input), 0.0F);
    }
    job.Edited(*belt);

    auto distance = job.Add<SurfaceEdgeDistance>(kEdgeDistanceGuid);
    auto& inputs = distance->GetInputParameters();
    const std::array<std::pair<std::uint32_t, std::array<double, 6>>, 2> regions{
        {{SurfaceEdgeDistance::kLeftRegionInput, {-11.0, yMiddle - 8.0, -1.0, 6.0, 16.0, 10.0}},
         {SurfaceEdgeDistance::kRightRegionInput, {-5.0, yMiddle - 8.0, -1.0, 6.0, 16.0, 10.0}}}};
    for (const auto& [input, box] : regions) {
        auto& group = dynamic_cast<parameter::GroupParameter&>(*inputs.at(input));
        for (std::uint32_t child = 0; child < 6; ++child) {
            RawValueOf(*group.GetParameter(child)) = box[child];
        }
    }
    SetDistanceFloat(*inputs.at(SurfaceEdgeDistance::kPathSpacingInput), 0.5F);
    auto& detection =
        dynamic_cast<parameter::GroupParameter&>(*inputs.at(SurfaceEdgeDistance::kDetectionInput));
    ASSERT_TRUE(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(*detection.GetParameter(2))
                    .ActiveListItemByKey(2));
    SetDistanceFloat(*detection.GetParameter(3), 1.0F);  // absolute threshold
    SetDistanceFloat(*detection.GetParameter(6), 0.4F);  // step width
    SetDistanceFloat(*detection.GetParameter(7), 1.0F);  // max gap
    job.Edited(*distance);

    job.Frame(cloud.mesh);
    ASSERT_EQ(testing::CloudToolOutput(*distance, SurfaceEdgeDistance::Distance).GetValid(), 0);
    EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*distance, SurfaceEdgeDistance::Distance)), 6.0,
                kGrooveWidthTolerance);
    EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*distance, SurfaceEdgeDistance::Angle)), 0.0,
                kWallAngleTolerance);

    job.Choose(inputs.at(SurfaceEdgeDistance::kPlaneInput),
               belt->GetOutputFeatures().at(0)->GetRunTimeGuid());
    job.Frame(cloud.mesh);
    ASSERT_EQ(testing::CloudToolOutput(*distance, SurfaceEdgeDistance::Distance).GetValid(), 0);
    EXPECT_NEAR(std::abs(RawValueOf(testing::CloudToolOutput(*distance, SurfaceEdgeDistance::Distance))), 6.0,
                kGrooveWidthTolerance);
}

}  // namespace
}  // namespace Quorvane::tools
