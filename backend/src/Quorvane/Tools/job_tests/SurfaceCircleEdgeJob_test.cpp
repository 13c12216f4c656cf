// The surface circle edge tool in the project's default job on a cloud of
// the simulated head's hole scene, measuring in the belt's plane that a
// plane tool of the job publishes: the hole's centre and radius within what
// the reconstruction reads of an edge, and no result once the plane's tool
// is deleted.

#include "Quorvane/Tools/PointCloud/FeatureCreatePlane.h"
#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceCircleEdge.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;
using testing::CloudJob;
using testing::RawValueOf;
using testing::SceneCloud;

constexpr const char* kCircleEdgeGuid = "65E8987C-808C-4AFF-AE77-295CB78F9592";
// An edge reads within a grid step or two of the head's X spacing and the
// belt rows with the line noise; the zone circle answers to the farthest
// points and gets it twice.
constexpr double kRimTolerance = 0.35;

void SetFloatInput(parameter::Parameter& parameter, float value) {
    std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(parameter).Value().first) = value;
}

void ChooseKey(parameter::Parameter& parameter, std::int32_t key) {
    ASSERT_TRUE(
        dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(parameter).ActiveListItemByKey(key));
}

// A 6 mm plate over X -20 .. 10 with a hole of 12 mm diameter about X -5
// at the cloud's middle row, scanned with a row every rowPitch mm.
void MeasureTheHolesRim(double rowPitch) {
    SimScene scene;
    scene.parts = {{ScenePart::Kind::kHole, -20, 30, 0, 40, 6, 0, 12, 0, -1}};
    Quorvane::testing::SimulatedHeadClouds maker(scene);
    Quorvane::testing::CloudScan scan;
    scan.length = testing::kJobCloudLength;
    scan.row_pitch = rowPitch;
    const auto clouds = maker.OfScene(scan);
    ASSERT_EQ(clouds.size(), 1u);
    const SceneCloud cloud{clouds[0].mesh, maker.Head().Geometry().GetMeasuringArea()};
    ASSERT_TRUE(cloud.mesh);
    CloudJob job(cloud.area, testing::kJobCloudLength);
    const double yMiddle = (cloud.mesh->y_origin_ + cloud.mesh->y_end_) / 2.0;

    auto belt = job.Add<FeatureCreatePlane>();
    belt->GetOutputFeatures().at(0)->SetActive(true);
    for (std::uint32_t input = FeatureCreatePlane::XAngleInput; input <= FeatureCreatePlane::DistanceInput;
         ++input) {
        SetFloatInput(*belt->GetInputParameters().at(input), 0.0F);
    }
    job.Edited(*belt);

    auto circle = job.Add<SurfaceCircleEdge>(kCircleEdgeGuid);
    for (auto& [index, feature] : circle->GetOutputFeatures()) {
        feature->SetActive(true);
    }
    auto& inputs = circle->GetInputParameters();
    auto& region = dynamic_cast<parameter::GroupParameter&>(*inputs.at(SurfaceCircleEdge::kRegionInput));
    // Calipers over radius 4 .. 8, searched outward from the hole's floor.
    const double box[] = {-11.0, yMiddle - 6.0, -1.0, 12.0, 12.0, 10.0, 0.0};
    for (std::uint32_t child = 0; child < 7; ++child) {
        RawValueOf(*region.GetParameter(child)) = box[child];
    }
    std::get<0>(
        dynamic_cast<parameter::Int32ValueParameter&>(*inputs.at(SurfaceCircleEdge::kCaliperCountInput))
            .Value()) = 36;
    SetFloatInput(*inputs.at(SurfaceCircleEdge::kCaliperLengthInput), 4.0F);
    SetFloatInput(*inputs.at(SurfaceCircleEdge::kCaliperWidthInput), 1.0F);
    ChooseKey(*inputs.at(SurfaceCircleEdge::kStepDirectionInput), 2);
    ChooseKey(*inputs.at(SurfaceCircleEdge::kSearchDirectionInput), 0);
    ChooseKey(*inputs.at(SurfaceCircleEdge::kMeasureTypeInput), 0);
    auto& advanced = dynamic_cast<parameter::GroupParameter&>(*inputs.at(SurfaceCircleEdge::kAdvancedInput));
    advanced.SetChecked(true);
    job.Edited(*circle);
    SetFloatInput(*advanced.GetParameter(2), 0.25F);  // path spacing
    SetFloatInput(*advanced.GetParameter(4), 1.0F);   // absolute threshold
    SetFloatInput(*advanced.GetParameter(7), 0.4F);   // step width
    SetFloatInput(*advanced.GetParameter(8), 1.0F);   // max gap
    job.Edited(*circle);
    job.Choose(advanced.GetParameter(SurfaceCircleEdge::kPlaneChild),
               belt->GetOutputFeatures().at(0)->GetRunTimeGuid());

    const auto fit = std::dynamic_pointer_cast<parameter::GroupParameter>(
        advanced.GetParameter(SurfaceCircleEdge::kFitChild));
    ASSERT_TRUE(fit);
    for (const std::uint8_t type :
         {SurfaceCircleEdge::FitLsc, SurfaceCircleEdge::FitMcc, SurfaceCircleEdge::FitMzc}) {
        SCOPED_TRACE(static_cast<int>(type));
        ChooseKey(*fit->GetParameter(0), type);
        // The least squares circle leaves out the 5 % of points the line
        // noise put farthest off.
        SetFloatInput(*inputs.at(SurfaceCircleEdge::kOutlierInput),
                      type == SurfaceCircleEdge::FitLsc ? 5.0F : 0.0F);
        job.Edited(*circle);
        job.Frame(cloud.mesh);
        const double tolerance = type == SurfaceCircleEdge::FitLsc ? kRimTolerance : 2.0 * kRimTolerance;
        for (const std::uint32_t key :
             {SurfaceCircleEdge::X, SurfaceCircleEdge::Y, SurfaceCircleEdge::Radius}) {
            ASSERT_EQ(testing::CloudToolOutput(*circle, key).GetValid(), 0) << key;
        }
        EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*circle, SurfaceCircleEdge::X)), -5.0, kRimTolerance);
        EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*circle, SurfaceCircleEdge::Y)), yMiddle,
                    kRimTolerance);
        EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*circle, SurfaceCircleEdge::Radius)), 6.0, tolerance);
        const auto& centre = *circle->GetOutputFeatures().at(1);
        EXPECT_NEAR(RawValueOf(*centre.GetSpecialParmeterByIndex(0)), -5.0, kRimTolerance);
        EXPECT_EQ(centre.GetSpecialParmeterByIndex(0)->GetValid(), 0);
    }

    // The plane's tool deleted: the next frame measures nothing.
    ASSERT_TRUE(job.job->RemoveTool(belt->GetRunTimeGuid()));
    belt.reset();
    job.Frame(cloud.mesh);
    EXPECT_EQ(testing::CloudToolOutput(*circle, SurfaceCircleEdge::X).GetValid(), 1);
    EXPECT_TRUE(std::isnan(RawValueOf(testing::CloudToolOutput(*circle, SurfaceCircleEdge::Radius))));
    EXPECT_EQ(circle->GetOutputFeatures().at(1)->GetSpecialParmeterByIndex(0)->GetValid(), 1);
}

TEST(SurfaceCircleEdgeJob, TheHolesRimInTheBeltsPlane) {
    // Rows as fine as the head's X spacing, so the rim is read as finely
    // across the belt as along it, and twice as coarse: the calipers off the
    // grid's axes must not read the rim a row off.
    for (const double rowPitch : {0.25, 0.5}) {
        SCOPED_TRACE(::testing::Message() << "rows every " << rowPitch << " mm");
        MeasureTheHolesRim(rowPitch);
    }
}

}  // namespace
}  // namespace Quorvane::tools
