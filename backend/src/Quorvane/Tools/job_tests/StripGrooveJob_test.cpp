// The strip and V-groove tools in a job on profiles the reconstruction
// makes from the simulated head's images of its built-in scene.

#include "Quorvane/Tools/job_tests/JobTestsTestSupport.h"
#include "Quorvane/Tools/profile/StripTool.h"
#include "Quorvane/Tools/profile/VShapeGrooveTool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

namespace headsim = Quorvane::testing::simulation;

constexpr const char* kStripKind = "99B705E7-D044-45AF-B4E8-AE7FC5B7DDE8";
constexpr const char* kVGrooveKind = "07A50D7B-CD12-4D89-B29F-7CE116726C95";
// The built-in scene: a plate over X -35 .. -5, 10 mm high, at belt 40 .. 120;
// a plate 15 mm high with a groove 10 wide and 8 deep at X 0, at belt 260 .. 320.
constexpr double kPlateBelt = 80.0;
constexpr double kGrooveBelt = 290.0;
constexpr double kStripWidthTolerance = 0.3;    // mm: a grid step or two at each edge
constexpr double kStripHeightTolerance = 0.15;  // mm: the image road and the line noise

class StripGrooveJobTest : public ::testing::Test {
protected:
    headsim::SimScene SceneWithVisibleBelt() {
        headsim::SimScene scene = headsim::SimScene::Default();
        scene.reflectance = 0.8;
        return scene;
    }
    testing::SimulatedHeadJob job_{SceneWithVisibleBelt()};
};

TEST_F(StripGrooveJobTest, StripToolMeasuresThePlateOnTheBelt) {
    auto strip = job_.Add<StripTool>(kStripKind);
    for (std::uint32_t output = 0; output < StripTool::OutputCount; ++output) {
        testing::OutputOf(*strip, output).SetActive(true);
    }
    testing::SetChecked(strip->GetInputParameterByIndex(StripTool::RegionInput), false);
    // The belt on both sides of the plate carries the reference line.
    const auto reference = strip->GetInputParameterByIndex(StripTool::ReferenceLineInput);
    const double fits[2][4] = {{-45.0, -2.0, 7.0, 4.0}, {2.0, -2.0, 10.0, 4.0}};
    for (std::uint32_t region = 0; region < 2; ++region) {
        for (std::uint32_t child = 0; child < 4; ++child) {
            testing::SetDouble(testing::ChildOf(testing::ChildOf(reference, region + 2), child),
                               fits[region][child]);
        }
    }
    job_.Edited(*strip);
    job_.Frame(job_.head.AtBelt(kPlateBelt, 1));
    ASSERT_EQ(testing::StateOf(*strip, StripTool::Width), 0);
    EXPECT_NEAR(testing::ValueOf(*strip, StripTool::Width), 30.0, kStripWidthTolerance);
    EXPECT_NEAR(testing::ValueOf(*strip, StripTool::Height), 10.0, kStripHeightTolerance);
    EXPECT_NEAR(testing::ValueOf(*strip, StripTool::X), -20.0, kStripWidthTolerance);
    EXPECT_NEAR(testing::ValueOf(*strip, StripTool::Z), 10.0, kStripHeightTolerance);
    EXPECT_NEAR(testing::ValueOf(*strip, StripTool::Area), 300.0,
                30.0 * kStripHeightTolerance + 10.0 * kStripWidthTolerance);
}

TEST_F(StripGrooveJobTest, VGrooveToolRunsOnTheGrooveSceneWithoutANonFiniteValue) {
    auto groove = job_.Add<VShapeGrooveTool>(kVGrooveKind);
    for (std::uint32_t output = 0; output < VShapeGrooveTool::OutputCount; ++output) {
        testing::OutputOf(*groove, output).SetActive(true);
    }
    testing::SetChecked(groove->GetInputParameterByIndex(VShapeGrooveTool::RegionInput), false);
    job_.Edited(*groove);
    for (std::uint64_t frame = 0; frame < 8; ++frame) {
        job_.Frame(job_.head.AtBelt(kGrooveBelt + static_cast<double>(frame), frame));
        for (std::uint32_t output = 0; output < VShapeGrooveTool::OutputCount; ++output) {
            const double value = testing::ValueOf(*groove, output);
            if (testing::StateOf(*groove, output) == 0) {
                EXPECT_TRUE(std::isfinite(value)) << frame << ' ' << output;
            } else {
                EXPECT_TRUE(std::isnan(value)) << frame << ' ' << output;
            }
        }
    }

    // A real V (slanted faces the scene's parts cannot make), seen through the same head.
    job_.Frame(job_.head.OfSurface(
        [](double x) { return 5.0 - (std::fabs(x) < 4.0 ? 3.0 * (1.0 - std::fabs(x) / 4.0) : 0.0); }));
    ASSERT_EQ(testing::StateOf(*groove, VShapeGrooveTool::Depth), 0);
    EXPECT_NEAR(testing::ValueOf(*groove, VShapeGrooveTool::X), 0.0, 0.1);
    EXPECT_NEAR(testing::ValueOf(*groove, VShapeGrooveTool::Z), 2.0, 0.15);
    EXPECT_NEAR(testing::ValueOf(*groove, VShapeGrooveTool::Depth), 3.0, 0.15);
    EXPECT_NEAR(testing::ValueOf(*groove, VShapeGrooveTool::Width), 8.0, 0.3);
}

}  // namespace
}  // namespace Quorvane::tools
