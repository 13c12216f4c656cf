// The surface height, volume and position tools in the project's default
// job on a cloud of the simulated head's step scene: a step from 2 to 6 mm
// at x 0. The height tool's measurement squares lie on the lower level and
// its reference squares on the upper one; the volume and the positions are
// read on the upper level and at its edge.

#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceHeight.h"
#include "Quorvane/Tools/surface/SurfacePosition.h"
#include "Quorvane/Tools/surface/SurfaceVolume.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>

#include <array>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;
using testing::RawValueOf;

constexpr const char* kHeightGuid = "ABCA9F86-C84A-4E8D-9E1F-2F91025E2361";
constexpr const char* kPositionGuid = "54C6DE3E-0020-47DA-9FF0-5BB0DA05001C";
constexpr const char* kVolumeGuid = "D923EA1E-B463-4C94-AABC-A5F62B9C4583";
// Both the scene and the expected results use these two heights, so they change together. The
// region height bands and the height tool's thresholds are plain numbers chosen to suit them.
constexpr double kStepLower = 2.0;
constexpr double kStepUpper = 6.0;
// A wall is read within a grid step or two of the head's X spacing.
constexpr double kStepWallTolerance = 0.5;

// The values are the low corner in X, Y and Z, then the three extents, then the turn. {3, -10, 4,
// 9, 20, 6, 0} thus covers X 3 .. 12, Y -10 .. 10 and Z 4 .. 10.
void SetMeasuringBox(Tool& tool, std::uint32_t input, const std::array<double, 7>& box) {
    auto& region = dynamic_cast<parameter::GroupParameter&>(*tool.GetInputParameters().at(input));
    for (std::uint32_t child = 0; child < 7; ++child) {
        RawValueOf(*region.GetParameter(child)) = box[child];
    }
}

// A refused key fails the test but returns from this helper only; the caller carries on.
void ChooseMeasuringKey(parameter::Parameter& list, std::int32_t key) {
    ASSERT_TRUE(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(list).ActiveListItemByKey(key));
}

void SetMeasuringFloat(parameter::Parameter& number, double value) {
    std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(number).Value().first) =
        static_cast<float>(value);
}

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. An invalid output
// fails the test under the tool's name and key, and its value is still handed back.
double MeasuredOnStep(const Tool& tool, std::uint32_t key) {
    EXPECT_EQ(testing::CloudToolOutput(tool, key).GetValid(), 0) << tool.GetName() << " " << key;
    return RawValueOf(testing::CloudToolOutput(tool, key));
}

class SurfaceMeasuringJob : public ::testing::Test {
protected:
    // Edits in two rounds: the position mode is chosen and passed to the job first, and the sizes
    // that go with it are set afterwards and passed on by the second Edited.
    std::shared_ptr<SurfaceHeight> AddHeight(testing::CloudJob& job, double maxThreshold) {
        auto height = job.Add<SurfaceHeight>(kHeightGuid);
        auto& inputs = height->GetInputParameters();
        // One column over x -6 .. 0, two rows of 10 mm.
        SetMeasuringBox(*height, SurfaceHeight::RegionInput, {-6.0, -10.0, -5.0, 6.0, 20.0, 20.0, 0.0});
        std::get<0>(
            dynamic_cast<parameter::Int32ValueParameter&>(*inputs.at(SurfaceHeight::ColumnsInput)).Value()) =
            1;
        std::get<0>(
            dynamic_cast<parameter::Int32ValueParameter&>(*inputs.at(SurfaceHeight::RowsInput)).Value()) = 2;
        auto& positions =
            dynamic_cast<parameter::GroupParameter&>(*inputs.at(SurfaceHeight::HeightPositionInput));
        ChooseMeasuringKey(*positions.GetParameter(0), 1);
        job.Edited(*height);
        // Squares of 2 mm from x -4 (lower level) and, 5 mm on, from x 1 (upper level).
        SetMeasuringFloat(*positions.GetParameter(1), 2.0);
        // The column's middle is x -3, so a 2 mm square there spans -4 .. -2 and its reference, 5
        // mm on, 1 .. 3. Both keep at least 1 mm from the wall at 0, more than the wall's reading
        // error.
        SetMeasuringFloat(*positions.GetParameter(2), 2.0);
        SetMeasuringFloat(*positions.GetParameter(3), 5.0);
        // The maximum is the only setting in which the two height tools of the test differ. It has
        // to stay above the minimum of 3.
        SetMeasuringFloat(*inputs.at(SurfaceHeight::MaxThresholdInput), maxThreshold);
        SetMeasuringFloat(*inputs.at(SurfaceHeight::MinThresholdInput), 3.0);
        job.Edited(*height);
        return height;
    }
    std::shared_ptr<SurfacePosition> AddPosition(testing::CloudJob& job, std::int32_t type,
                                                 const std::array<double, 7>& box) {
        auto position = job.Add<SurfacePosition>(kPositionGuid);
        ChooseMeasuringKey(*position->GetInputParameters().at(SurfacePosition::FeatureInput), type);
        SetMeasuringBox(*position, SurfacePosition::RegionInput, box);
        job.Edited(*position);
        return position;
    }
};

TEST_F(SurfaceMeasuringJob, TheStepsHeightVolumeAndEdge) {
    SimScene scene;
    scene.occlusion = false;
    // The part starts at X -15 and its upper level 15 mm further on, which puts the wall at x 0
    // and the upper level over 0 .. 15.
    ScenePart step{ScenePart::Kind::kStep, -15, 30, 0, 600, kStepLower, kStepUpper, 15, 0, -1};
    scene.parts = {step};
    const testing::SceneCloud cloud = testing::CloudOfScene(scene, testing::kJobCloudLength);
    testing::CloudJob job(cloud.area, testing::kJobCloudLength);

    auto within = AddHeight(job, 5.0);
    auto beyond = AddHeight(job, 3.5);
    auto volume = job.Add<SurfaceVolume>(kVolumeGuid);
    // The upper level's cells of x 3 .. 12, y -10 .. 10.
    const std::array<double, 7> upper{3.0, -10.0, 4.0, 9.0, 20.0, 6.0, 0.0};
    SetMeasuringBox(*volume, SurfaceVolume::RegionInput, upper);
    job.Edited(*volume);
    // The band of Z 4 .. 10 shuts out the lower level at 2. Though the box begins at x -6, the
    // smallest X found in it is therefore the wall.
    auto edge = AddPosition(job, CloudPosition::kMinX, {-6.0, -10.0, 4.0, 12.0, 20.0, 6.0, 0.0});
    auto mean = AddPosition(job, CloudPosition::kAverage, upper);

    // One frame serves all five tools, so each has to be set up before it.
    job.Frame(cloud.mesh);
    // The step is 6 - 2 = 4 mm, inside 3 .. 5 for the first tool and above the 3.5 of the second,
    // so the same cells must give different results.
    EXPECT_EQ(MeasuredOnStep(*within, 0), 2.0);
    EXPECT_EQ(MeasuredOnStep(*beyond, 0), 3.0);
    // The sizes are asserted before indexing: one column outside, two rows inside.
    ASSERT_EQ(within->GetCellValues().size(), 1u);
    ASSERT_EQ(within->GetCellValues()[0].size(), 2u);
    // Each cell compares two squares, and both reading errors add up, hence twice the bound of a
    // flat cell.
    for (const double cell : within->GetCellValues()[0]) {
        EXPECT_NEAR(cell, kStepUpper - kStepLower, 2.0 * testing::kFlatCellBound);
    }
    const double area = MeasuredOnStep(*volume, SurfaceVolume::AreaOutput);
    EXPECT_NEAR(area, 9.0 * 20.0, 0.1 * 9.0 * 20.0);
    // Volume over measured area is the mean height, so cells missing from the cloud cancel out.
    // The expected 6 also shows that volume counts from height 0: from the region's floor at 4 it
    // would be 2.
    EXPECT_NEAR(MeasuredOnStep(*volume, SurfaceVolume::VolumeOutput) / area, kStepUpper,
                testing::kFlatCellBound);
    EXPECT_NEAR(MeasuredOnStep(*volume, SurfaceVolume::ThickOutput), kStepUpper,
                3.0 * testing::kFlatCellBound);
    EXPECT_NEAR(MeasuredOnStep(*edge, 0), 0.0, kStepWallTolerance);
    // The mean position is the middle of the upper region: (3 + 12) / 2 = 7.5 in X and 0 in Y.
    EXPECT_NEAR(MeasuredOnStep(*mean, 0), 7.5, kStepWallTolerance);
    EXPECT_NEAR(MeasuredOnStep(*mean, 1), 0.0, kStepWallTolerance);
    EXPECT_NEAR(MeasuredOnStep(*mean, 2), kStepUpper, testing::kFlatCellBound);
}

}  // namespace
}  // namespace Quorvane::tools
