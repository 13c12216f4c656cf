// The surface filter, edge and dimension tools in the project's default job
// on a cloud of the simulated head's step scene: the filter's cloud, taken
// by the other two through its stream, gives the step's edge and its
// height within what the reconstruction reads of a face and an edge.

#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceDimension.h"
#include "Quorvane/Tools/surface/SurfaceEdge.h"
#include "Quorvane/Tools/surface/SurfaceFilter.h"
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

constexpr const char* kStepFilterGuid = "B4583EF5-DCC4-4237-93A2-DDEF8D7E7B20";
constexpr const char* kStepEdgeGuid = "7AC8160F-0FB6-4A42-8A0C-9917D064CB7C";
constexpr const char* kStepDimensionGuid = "821646D2-07F3-49C1-AF0E-43F4A2CAB648";
// An edge reads within a grid step or two of the head's X spacing and the
// line noise; a face's mean within a cell's bound.
constexpr double kStepEdgeTolerance = 0.35;
constexpr double kStepAngleTolerance = 1.0;  // degrees

void ChooseStepKey(parameter::Parameter& parameter, std::int32_t key) {
    ASSERT_TRUE(
        dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(parameter).ActiveListItemByKey(key));
}

void SetStepFloat(parameter::Parameter& parameter, float value) {
    std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(parameter).Value().first) = value;
}

void SetStepBox(parameter::Parameter& group, const std::array<double, 7>& box) {
    auto& region = dynamic_cast<parameter::GroupParameter&>(group);
    for (std::uint32_t child = 0; child < 7; ++child) {
        RawValueOf(*region.GetParameter(child)) = box[child];
    }
}

TEST(SurfaceEdgeFilterDimensionJob, TheFilteredStepsEdgeAndHeight) {
    // A step from 3 to 8 mm whose upper level begins at X -5.
    SimScene scene;
    scene.parts = {{ScenePart::Kind::kStep, -20, 30, 0, 600, 3, 8, 15, 0, -1}};
    const testing::SceneCloud cloud = testing::CloudOfScene(scene, testing::kJobCloudLength);
    CloudJob job(cloud.area, testing::kJobCloudLength);
    const double yMiddle = (cloud.mesh->y_origin_ + cloud.mesh->y_end_) / 2.0;

    // An opening of 3 cells: what stands out of the faces goes, the step stays.
    auto filter = job.Add<SurfaceFilter>(kStepFilterGuid);
    auto& group = dynamic_cast<parameter::GroupParameter&>(
        *filter->GetInputParameters().at(SurfaceFilter::kFirstFilterInput));
    ChooseStepKey(*group.GetParameter(0), 2);
    job.Edited(*filter);
    SetStepFloat(*group.GetParameter(1), 3.0F);
    job.Edited(*filter);
    const std::string offered = CloudJob::OfferedCloud(*filter, 0x10000);
    ASSERT_FALSE(offered.empty()) << "the filter tool offers no cloud";

    auto edge = job.Add<SurfaceEdge>(kStepEdgeGuid);
    auto& edgeInputs = edge->GetInputParameters();
    auto& regions = dynamic_cast<parameter::GroupParameter&>(*edgeInputs.at(SurfaceEdge::kRegionInput));
    SetStepBox(*regions.GetParameter(1), {-12.0, yMiddle - 15.0, 1.0, 14.0, 30.0, 10.0, 0.0});
    SetStepFloat(*edgeInputs.at(SurfaceEdge::kPathSpacingInput), 0.5F);
    auto& detection = dynamic_cast<parameter::GroupParameter&>(*edgeInputs.at(SurfaceEdge::kDetectionInput));
    ChooseStepKey(*detection.GetParameter(2), 2);
    SetStepFloat(*detection.GetParameter(3), 1.0F);  // absolute threshold
    SetStepFloat(*detection.GetParameter(6), 0.4F);  // step width
    SetStepFloat(*detection.GetParameter(7), 1.0F);  // max gap
    for (const std::uint32_t key : {SurfaceEdge::ZAngle, SurfaceEdge::StepHeight}) {
        testing::CloudToolOutput(*edge, key).SetActive(true);
    }
    job.Edited(*edge);
    job.Choose(edge->GetReferenceParameters().at(1), offered);
    ASSERT_TRUE(edge->IsReferenceDataSource());

    // The mean height of each face, 4 mm either side of the step.
    auto dimension = job.Add<SurfaceDimension>(kStepDimensionGuid);
    auto& dimensionInputs = dimension->GetInputParameters();
    for (const std::uint32_t input : {SurfaceDimension::kFeature1Input, SurfaceDimension::kFeature2Input}) {
        ChooseStepKey(*dimensionInputs.at(input), CloudPosition::kAverage);
    }
    SetStepBox(*dimensionInputs.at(SurfaceDimension::kRegion1Input),
               {-15.0, yMiddle - 10.0, 0.0, 6.0, 20.0, 12.0, 0.0});
    SetStepBox(*dimensionInputs.at(SurfaceDimension::kRegion2Input),
               {-1.0, yMiddle - 10.0, 0.0, 6.0, 20.0, 12.0, 0.0});
    job.Edited(*dimension);
    job.Choose(dimension->GetReferenceParameters().at(1), offered);

    job.Frame(cloud.mesh);
    ASSERT_TRUE(filter->GetPublishedCloud());
    EXPECT_EQ(testing::CloudToolOutput(*filter, 0).GetValid(), 0);
    for (const std::uint32_t key : {SurfaceEdge::X, SurfaceEdge::ZAngle, SurfaceEdge::StepHeight}) {
        ASSERT_EQ(testing::CloudToolOutput(*edge, key).GetValid(), 0) << key;
    }
    EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*edge, SurfaceEdge::X)), -5.0, kStepEdgeTolerance);
    EXPECT_NEAR(std::abs(RawValueOf(testing::CloudToolOutput(*edge, SurfaceEdge::ZAngle))), 90.0,
                kStepAngleTolerance);
    EXPECT_NEAR(std::abs(RawValueOf(testing::CloudToolOutput(*edge, SurfaceEdge::StepHeight))), 5.0,
                2.0 * testing::kFlatCellBound);
    ASSERT_EQ(testing::CloudToolOutput(*dimension, SurfaceDimension::Height).GetValid(), 0);
    EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*dimension, SurfaceDimension::Height)), 5.0,
                testing::kFlatCellBound);
    EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*dimension, SurfaceDimension::Width)), 14.0,
                kStepEdgeTolerance);

    // A frame without a cloud: the filter offers none, so the edge tool has none.
    job.job->Vek(Tool::MeshGroup{false, {}}, Tool::MeshGroup{});
    EXPECT_FALSE(filter->GetPublishedCloud());
    EXPECT_EQ(edge->GetResult(), kPointCloudStatusNoInput);
    EXPECT_EQ(testing::CloudToolOutput(*edge, SurfaceEdge::X).GetValid(), 1);
    EXPECT_EQ(testing::CloudToolOutput(*dimension, SurfaceDimension::Height).GetValid(), 1);

    // The filter negates the heights: the edge tool finds the step in the
    // negated cloud, below the belt.
    ChooseStepKey(*group.GetParameter(0), 7);
    job.Edited(*filter);
    SetStepBox(*regions.GetParameter(1), {-12.0, yMiddle - 15.0, -11.0, 14.0, 30.0, 10.0, 0.0});
    testing::CloudToolOutput(*edge, SurfaceEdge::Z).SetActive(true);
    job.Edited(*edge);
    job.Frame(cloud.mesh);
    ASSERT_EQ(testing::CloudToolOutput(*edge, SurfaceEdge::Z).GetValid(), 0);
    EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*edge, SurfaceEdge::Z)), -5.5, 2.5);
    EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*edge, SurfaceEdge::X)), -5.0, kStepEdgeTolerance);
}

}  // namespace
}  // namespace Quorvane::tools
