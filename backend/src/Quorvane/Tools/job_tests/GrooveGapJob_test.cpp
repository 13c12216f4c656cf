// The groove, edge groove and find-gap tools in a job on profiles the
// reconstruction makes from the simulated head's images of its built-in
// scene.

#include "Quorvane/Tools/job_tests/JobTestsTestSupport.h"
#include "Quorvane/Tools/profile/EdgeGrooveTool.h"
#include "Quorvane/Tools/profile/FindGapTool.h"
#include "Quorvane/Tools/profile/GrooveTool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

namespace grooveheadsim = Quorvane::testing::simulation;

constexpr const char* kGrooveKind = "A642665B-E8BC-48E6-BB82-838EBD5311E8";
constexpr const char* kEdgeGrooveKind = "9784252D-97F3-4CD9-B688-C5C7D2DDD379";
constexpr const char* kFindGapKind = "43D788D3-EEB5-4F08-9486-B59DA3FC4A43";
// The built-in scene: a plate 15 mm high over X -30 .. 30 with a groove 10
// wide and 8 deep at X 0, at belt 260 .. 320; a step from 5 to 20 mm at X 0
// on a part over X -30 .. 30, at belt 160 .. 220.
constexpr double kGroovedPlateBelt = 290.0;
constexpr double kShadowStepBelt = 190.0;
constexpr double kGrooveWidthTolerance = 0.3;  // mm: a grid step or two at each wall
constexpr double kGrooveDepthTolerance = 0.15;

grooveheadsim::SimScene SceneWithoutShadows() {
    grooveheadsim::SimScene scene = grooveheadsim::SimScene::Default();
    scene.occlusion = false;  // the walls hide none of the floor
    return scene;
}

TEST(GrooveGapJob, GrooveToolsMeasureTheGrooveInThePlate) {
    testing::SimulatedHeadJob job{SceneWithoutShadows()};
    auto groove = job.Add<GrooveTool>(kGrooveKind);
    for (std::uint32_t output = 0; output < GrooveTool::OutputCount; ++output) {
        testing::OutputOf(*groove, output).SetActive(true);
    }
    testing::PlaceRegion(groove->GetInputParameterByIndex(GrooveTool::RegionInput), -20.0, 0.0, 40.0, 25.0);
    // The plate's top on both sides of the groove carries the base line.
    const auto reference = groove->GetInputParameterByIndex(GrooveTool::ReferenceLineInput);
    const double fits[2][4] = {{-25.0, 12.0, 15.0, 6.0}, {10.0, 12.0, 15.0, 6.0}};
    for (std::uint32_t region = 0; region < 2; ++region) {
        for (std::uint32_t child = 0; child < 4; ++child) {
            testing::SetDouble(testing::ChildOf(testing::ChildOf(reference, region + 2), child),
                               fits[region][child]);
        }
    }
    job.Edited(*groove);

    auto edgeGroove = job.Add<EdgeGrooveTool>(kEdgeGrooveKind);
    testing::PlaceRegion(edgeGroove->GetInputParameterByIndex(EdgeGrooveTool::RegionInput), -15.0, 0.0, 30.0,
                         25.0);
    testing::SetFloat(edgeGroove->GetInputParameterByIndex(EdgeGrooveTool::HeightThresholdInput), 5.0F);
    // A grid point at a wall's foot may fall where no pair of line points
    // reaches; the step search bridges such a hole of one point.
    testing::SetFloat(edgeGroove->GetInputParameterByIndex(EdgeGrooveTool::MaxGapInput), 0.1F);
    testing::OutputOf(*edgeGroove, EdgeGrooveTool::Width).SetActive(true);
    job.Edited(*edgeGroove);

    job.Frame(job.head.AtBelt(kGroovedPlateBelt, 3));
    ASSERT_EQ(testing::StateOf(*groove, GrooveTool::Width), 0);
    EXPECT_NEAR(testing::ValueOf(*groove, GrooveTool::Width), 10.0, kGrooveWidthTolerance);
    EXPECT_NEAR(testing::ValueOf(*groove, GrooveTool::Depth), 8.0, kGrooveDepthTolerance);
    EXPECT_NEAR(testing::ValueOf(*groove, GrooveTool::MiddleX), 0.0, kGrooveWidthTolerance);
    EXPECT_NEAR(testing::ValueOf(*groove, GrooveTool::WeigthX), 0.0, kGrooveWidthTolerance);
    ASSERT_EQ(testing::StateOf(*edgeGroove, EdgeGrooveTool::Width), 0);
    EXPECT_NEAR(testing::ValueOf(*edgeGroove, EdgeGrooveTool::Width), 10.0, kGrooveWidthTolerance);
    EXPECT_NEAR(testing::ValueOf(*edgeGroove, EdgeGrooveTool::MiddleX), 0.0, kGrooveWidthTolerance);
}

TEST(GrooveGapJob, FindGapCountsTheShadowsBesideTheStep) {
    testing::SimulatedHeadJob job{grooveheadsim::SimScene::Default()};
    auto gaps = job.Add<FindGapTool>(kFindGapKind);
    testing::SetChecked(gaps->GetInputParameterByIndex(FindGapTool::RegionInput), false);
    // Runs of missing points only: no dips below the moving average.
    testing::SetFloat(gaps->GetInputParameterByIndex(FindGapTool::HeightMaxInput), 0.5F);
    job.Edited(*gaps);
    // The part's edges throw shadows the camera cannot see into: about 0.7 mm
    // beside its 5 mm edge at X -30 and about 2.8 mm beside its 20 mm edge at X 30.
    struct Case {
        float widthThreshold;
        double count;
    };
    for (const Case& c : {Case{2.0F, 1.0}, Case{0.5F, 2.0}, Case{3.0F, std::nan("")}}) {
        SCOPED_TRACE(c.widthThreshold);
        testing::SetFloat(gaps->GetInputParameterByIndex(FindGapTool::WidthThresholdInput), c.widthThreshold);
        job.Edited(*gaps);
        job.Frame(job.head.AtBelt(kShadowStepBelt, 5));
        if (std::isnan(c.count)) {
            EXPECT_EQ(testing::StateOf(*gaps, FindGapTool::Number), 1);
            continue;
        }
        ASSERT_EQ(testing::StateOf(*gaps, FindGapTool::Number), 0);
        EXPECT_EQ(testing::ValueOf(*gaps, FindGapTool::Number), c.count);
    }
}

}  // namespace
}  // namespace Quorvane::tools
