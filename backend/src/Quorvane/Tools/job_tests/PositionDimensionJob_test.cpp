// The position and dimension tools in a job on profiles the reconstruction
// makes from the simulated head's images of the step of its built-in scene.

#include "Quorvane/Tools/job_tests/JobTestsTestSupport.h"
#include "Quorvane/Tools/profile/DimensionTool.h"
#include "Quorvane/Tools/profile/PositionTool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

namespace stepsim = Quorvane::testing::simulation;

constexpr const char* kPositionKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";
constexpr const char* kDimensionKind = "7C15B885-540B-4E00-B86D-CC0088E4A52B";
// The built-in scene's step: X -30 .. 0 at 5 mm, X 0 .. 30 at 20 mm, at belt 160 .. 220.
constexpr double kStepBelt = 190.0;
constexpr double kStepLineTolerance = 0.15;  // mm in Z: the image road and the line noise

class PositionDimensionJobTest : public ::testing::Test {
protected:
    testing::SimulatedHeadJob job_{stepsim::SimScene::Default()};
};

TEST_F(PositionDimensionJobTest, PositionAndDimensionToolsFindTheStepsEdgesWithinOnePitch) {
    auto top = job_.Add<PositionTool>(kPositionKind);
    auto corner = job_.Add<PositionTool>(kPositionKind);
    auto dimension = job_.Add<DimensionTool>(kDimensionKind);
    // Max Z over the upper level; the step's corners in a box around X 0.
    testing::PlaceRegion(top->GetInputParameterByIndex(PositionTool::kRegionIndex), 5.0, 10.0, 20.0, 15.0);
    testing::OutputOf(*top, PositionTool::Z).SetActive(true);
    job_.Edited(*top);
    testing::Choose(corner->GetInputParameterByIndex(PositionTool::kModeIndex), kLeftTopCornerPoint);
    testing::PlaceRegion(corner->GetInputParameterByIndex(PositionTool::kRegionIndex), -6.0, 1.0, 12.0, 23.0);
    testing::OutputOf(*corner, PositionTool::Z).SetActive(true);
    job_.Edited(*corner);
    // From the lower level (its highest point) to the head of the step; the
    // foot lies in the camera's shadow of the wall.
    testing::PlaceRegion(dimension->GetInputParameterByIndex(DimensionTool::kRegionIndex1), -10.0, 1.0, 8.0, 8.0);
    testing::Choose(dimension->GetInputParameterByIndex(DimensionTool::kModeIndex2), kLeftTopCornerPoint);
    testing::PlaceRegion(dimension->GetInputParameterByIndex(DimensionTool::kRegionIndex2), -6.0, 1.0, 12.0, 23.0);
    for (std::uint32_t output = 0; output < DimensionTool::OutputCount; ++output) {
        testing::OutputOf(*dimension, output).SetActive(true);
    }
    job_.Edited(*dimension);

    for (std::uint64_t frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const auto profile = job_.head.AtBelt(kStepBelt + static_cast<double>(frame), frame);
        ASSERT_NE(profile, nullptr);
        ASSERT_TRUE(profile->uniform_sampling);
        // One pitch, and the rounding of the grid's X.
        const double pitch = profile->resolution + 1e-9;
        job_.Frame(profile);
        EXPECT_GT(testing::ValueOf(*dimension, DimensionTool::Width), 2.0);
        testing::ExpectMeasured({
            {"top Z", *top, PositionTool::Z, 20.0, kStepLineTolerance},
            {"step head X", *corner, PositionTool::X, 0.0, pitch},
            {"step head Z", *corner, PositionTool::Z, 20.0, kStepLineTolerance},
            {"step height", *dimension, DimensionTool::Height, 15.0, 2.0 * kStepLineTolerance},
            {"step middle in Z", *dimension, DimensionTool::CenterZ, 12.5, kStepLineTolerance},
        });
    }
}

}  // namespace
}  // namespace Quorvane::tools
