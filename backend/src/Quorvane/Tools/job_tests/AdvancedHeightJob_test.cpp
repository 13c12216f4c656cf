// The advanced height tool in a job on profiles the reconstruction makes
// from the simulated head's images of the step of its built-in scene.

#include "Quorvane/Tools/job_tests/JobTestsTestSupport.h"
#include "Quorvane/Tools/profile/AdvancedHeightMasters.h"
#include "Quorvane/Tools/profile/AdvancedHeightTool.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

namespace heightsim = Quorvane::testing::simulation;

constexpr const char* kAdvancedHeightKind = "ED48A47B-9551-431A-A76D-671FF742D2EC";
// The built-in scene's step: X -30 .. 0 at 5 mm, X 0 .. 30 at 20 mm, at belt 160 .. 220.
constexpr double kHeightStepBelt = 190.0;
constexpr double kHeightStepTolerance = 0.15;  // mm in Z: the image road and the line noise

class AdvancedHeightJobTest : public ::testing::Test {
protected:
    void SetUp() override { AdvancedHeightMasters::Forget(); }
    void TearDown() override { AdvancedHeightMasters::Forget(); }

    testing::SimulatedHeadJob job_{heightsim::SimScene::Default()};
};

TEST_F(AdvancedHeightJobTest, UpperLevelStandsTheStepAboveTheBase) {
    auto height = job_.Add<AdvancedHeightTool>(kAdvancedHeightKind);
    const auto base = height->GetInputParameterByIndex(AdvancedHeightTool::BaseHeightInput);
    testing::SetChecked(base, true);
    job_.Edited(*height);
    testing::PlaceRegion(testing::ChildOf(base, 0), -15.0, 0.0, 10.0, 10.0);
    const auto position = height->GetInputParameterByIndex(AdvancedHeightTool::HeightPositionInput);
    testing::Choose(testing::ChildOf(position, 0), 1);
    job_.Edited(*height);
    testing::PlaceRegion(testing::ChildOf(position, 1), 5.0, 15.0, 10.0, 10.0);
    testing::Choose(testing::ChildOf(position, 2), 2);  // the median of the region
    testing::OutputOf(*height, AdvancedHeightTool::BaseHeight).SetActive(true);
    job_.Edited(*height);

    for (std::uint64_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        job_.Frame(job_.head.AtBelt(kHeightStepBelt + static_cast<double>(frame), frame));
        testing::ExpectMeasured({
            {"base height", *height, AdvancedHeightTool::BaseHeight, 5.0, kHeightStepTolerance},
            {"step height", *height, AdvancedHeightTool::Height1, 15.0, kHeightStepTolerance},
        });
    }
}

}  // namespace
}  // namespace Quorvane::tools
