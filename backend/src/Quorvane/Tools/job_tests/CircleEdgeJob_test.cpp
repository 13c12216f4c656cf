// The circle, radius-constraints, radii, ellipse and edge tools in a job on profiles
// the reconstruction makes from the simulated head's images of its built-in
// scene.

#include "Quorvane/Tools/job_tests/JobTestsTestSupport.h"
#include "Quorvane/Tools/profile/CircleRadiiTool.h"
#include "Quorvane/Tools/profile/CircleRadiusConstraintsTool.h"
#include "Quorvane/Tools/profile/CircleTool.h"
#include "Quorvane/Tools/profile/EdgeTool.h"
#include "Quorvane/Tools/profile/EllipseTool.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

namespace circlesim = Quorvane::testing::simulation;

// Each of these strings goes to job_.Add together with one tool class, so a string and its class
// must stay paired.
constexpr const char* kCircleKind = "03147DFF-DEBE-410F-9999-CF4E0E021801";
constexpr const char* kRadiusConstraintsKind = "59F82D4B-88DE-4B31-A56F-8DC980325A25";
constexpr const char* kEllipseKind = "DF22BE2E-4AD9-4ACE-B475-27FBA5C396D3";
constexpr const char* kEdgeKind = "9DC76884-883B-469C-B55D-2579E2B6B5B7";
constexpr const char* kRadiiKind = "7170BA46-06CE-4AC2-A88B-486EEB746020";
// The built-in scene: a cylinder of radius 15 lying on the belt about X 0 at
// belt 450 .. 530; a step from 5 to 20 mm high at X 0, at belt 160 .. 220.
constexpr double kCylinderBelt = 490.0;
constexpr double kEdgeStepBelt = 190.0;
constexpr double kCylinderRadius = 15.0;
constexpr double kCircleTolerance = 0.5;    // mm: a part of the arc only, with the line noise
constexpr double kEdgeStepTolerance = 0.3;  // mm: a grid step or two and the line noise

// GoogleTest builds a new fixture for each test, so a test starts with its own job and head and
// sees none of the tools another test added.
class CircleEdgeJobTest : public ::testing::Test {
protected:
    testing::SimulatedHeadJob job_{circlesim::SimScene::Default()};
};

// Three tools fit the same cylinder section in one frame. The free circle has to find centre and
// radius, the second tool is told the radius, and the ellipse is checked by its centre and its
// highest point.
TEST_F(CircleEdgeJobTest, CircleToolsFindTheCylinder) {
    auto circle = job_.Add<CircleTool>(kCircleKind);
    // Child 0 of the region selects its form and child 1 holds its numbers. The choice is applied
    // with Edited before the numbers are written further down; keep that order.
    testing::Choose(testing::ChildOf(circle->GetInputParameterByIndex(CircleTool::RegionInput), 0), 1);
    job_.Edited(*circle);
    auto fixed = job_.Add<CircleRadiusConstraintsTool>(kRadiusConstraintsKind);
    testing::Choose(testing::ChildOf(fixed->GetInputParameterByIndex(CircleFitTool::RegionInput), 0), 1);
    // The radius is an input here, so this tool is checked only for its centre.
    testing::SetFloat(fixed->GetInputParameterByIndex(CircleRadiusConstraintsTool::RadiusInput), 15.0F);
    job_.Edited(*fixed);
    // The top of the cylinder, above the belt.
    for (const auto& tool : {std::static_pointer_cast<Tool>(circle), std::static_pointer_cast<Tool>(fixed)}) {
        const auto region = testing::ChildOf(tool->GetInputParameterByIndex(CircleFitTool::RegionInput), 1);
        // Corner X and Z, then width and height: X -10 .. 10, Z 20 .. 32. At X 10 the surface is
        // at 15 + sqrt(225 - 100) = 26.2 and its top is at 30, so the arc lies inside with room to
        // spare and the belt at Z 0 stays out.
        const double values[4] = {-10.0, 20.0, 20.0, 12.0};
        for (std::uint32_t child = 0; child < 4; ++child) {
            testing::SetDouble(testing::ChildOf(region, child), values[child]);
        }
        job_.Edited(*tool);
    }
    auto ellipse = job_.Add<EllipseTool>(kEllipseKind);
    for (std::uint32_t output = 0; output < EllipseTool::OutputCount; ++output) {
        testing::OutputOf(*ellipse, output).SetActive(true);
    }
    // X -12 .. 12, Z 15 .. 32. At X 12 the arc is down to 15 + sqrt(225 - 144) = 24, so the
    // ellipse sees a longer arc than the circles do.
    testing::PlaceRegion(ellipse->GetInputParameterByIndex(EllipseTool::RegionInput), -12.0, 15.0, 24.0,
                         17.0);
    job_.Edited(*ellipse);
    // X is expected below as well, though the test does not switch it on.
    for (std::uint32_t output : {CircleFitTool::Z, CircleFitTool::Radius}) {
        testing::OutputOf(*circle, output).SetActive(true);
        testing::OutputOf(*fixed, output).SetActive(true);
    }
    job_.Edited(*circle);
    job_.Edited(*fixed);

    job_.Frame(job_.head.AtBelt(kCylinderBelt, 1));
    // The cylinder rests on the belt at Z 0, so its centre height equals its radius, 15, and its
    // top is at 30. An upper arc alone ties down an ellipse's centre height less firmly than a
    // circle's, hence the doubled tolerance there.
    testing::ExpectMeasured({
        {"circle X", *circle, CircleFitTool::X, 0.0, kCircleTolerance},
        {"circle Z", *circle, CircleFitTool::Z, kCylinderRadius, kCircleTolerance},
        {"circle radius", *circle, CircleFitTool::Radius, kCylinderRadius, kCircleTolerance},
        {"fixed radius X", *fixed, CircleFitTool::X, 0.0, kCircleTolerance},
        {"fixed radius Z", *fixed, CircleFitTool::Z, kCylinderRadius, kCircleTolerance},
        {"ellipse X", *ellipse, EllipseTool::EllipseX, 0.0, kCircleTolerance},
        {"ellipse Z", *ellipse, EllipseTool::EllipseZ, kCylinderRadius, 2.0 * kCircleTolerance},
        {"ellipse top", *ellipse, EllipseTool::ExtremeZ, 2.0 * kCylinderRadius, kCircleTolerance},
    });
}

TEST_F(CircleEdgeJobTest, RadiiToolMeasuresTheCylinderAroundTheFittedCentre) {
    // The circle tool's centre point is the radii tool's centre.
    auto circle = job_.Add<CircleTool>(kCircleKind);
    testing::Choose(testing::ChildOf(circle->GetInputParameterByIndex(CircleTool::RegionInput), 0), 1);
    job_.Edited(*circle);
    const auto region = testing::ChildOf(circle->GetInputParameterByIndex(CircleFitTool::RegionInput), 1);
    const double values[4] = {-10.0, 20.0, 20.0, 12.0};
    for (std::uint32_t child = 0; child < 4; ++child) {
        testing::SetDouble(testing::ChildOf(region, child), values[child]);
    }
    // The radii tool takes one of these features as its centre, so they are activated and applied
    // before that tool is added.
    testing::ActivateFeatures(*circle);
    job_.Edited(*circle);
    auto radii = job_.Add<CircleRadiiTool>(kRadiiKind);
    testing::PlaceRegion(radii->GetInputParameterByIndex(CircleRadiiTool::RegionInput), -12.0, 15.0, 24.0,
                         17.0);
    testing::Choose(radii->GetInputParameterByIndex(CircleRadiiTool::CenterSelectionInput), 1);
    testing::Choose(radii->GetInputParameterByIndex(CircleRadiiTool::SelectionInput),
                    CircleRadiiTool::EnableAll);
    // The top of the cylinder, seen from above: 60, 90 and 120 degrees.
    testing::SetFloat(radii->GetInputParameterByIndex(CircleRadiiTool::AngleStartInput), 60.0F);
    testing::SetFloat(radii->GetInputParameterByIndex(CircleRadiiTool::AngleStepInput), 30.0F);
    testing::SetFloat(radii->GetInputParameterByIndex(CircleRadiiTool::AngleEndInput), 120.0F);
    job_.Edited(*radii);
    // The centre is linked only after the selection of a centre input has been applied by the
    // Edited call above.
    testing::ChooseFeature(radii->GetInputParameterByIndex(CircleRadiiTool::InputCenterInput),
                           testing::FeatureGuid(*circle, 1));
    job_.Edited(*radii);
    // From 60 to 120 in steps of 30 gives (120 - 60) / 30 + 1 = 3 outputs. A wrong count ends the
    // test here, before outputs 0 to 2 are read.
    ASSERT_EQ(radii->GetOutputParameters().size(), 3u);

    // Both frames look at the same belt position under different frame numbers, and the radii are
    // read after the second.
    job_.Frame(job_.head.AtBelt(kCylinderBelt, 1));
    job_.Frame(job_.head.AtBelt(kCylinderBelt, 2));
    testing::ExpectMeasured({
        {"radius at 60", *radii, 0, kCylinderRadius, kCircleTolerance},
        {"radius at 90", *radii, 1, kCylinderRadius, kCircleTolerance},
        {"radius at 120", *radii, 2, kCylinderRadius, kCircleTolerance},
    });
}

TEST_F(CircleEdgeJobTest, EdgeToolFindsTheStep) {
    auto edge = job_.Add<EdgeTool>(kEdgeKind);
    testing::OutputOf(*edge, EdgeTool::StepHeight).SetActive(true);
    // X -10 .. 10 and Z 0 .. 25 take in both levels of the step, 5 and 20 mm, with the edge at the
    // middle of the window.
    testing::PlaceRegion(edge->GetInputParameterByIndex(EdgeTool::RegionInput), -10.0, 0.0, 20.0, 25.0);
    testing::SetFloat(edge->GetInputParameterByIndex(EdgeTool::StepWidthInput), 1.0F);
    testing::SetFloat(edge->GetInputParameterByIndex(EdgeTool::SmoothingInput), 1.0F);
    testing::SetFloat(edge->GetInputParameterByIndex(EdgeTool::MaxGapInput), 2.0F);
    job_.Edited(*edge);
    job_.Frame(job_.head.AtBelt(kEdgeStepBelt, 1));
    // The height is the difference of the levels, 20 - 5 = 15, and the edge's Z is half way
    // between them, (5 + 20) / 2 = 12.5.
    testing::ExpectMeasured({
        {"edge X", *edge, EdgeTool::X, 0.0, 1.0},
        {"edge height", *edge, EdgeTool::StepHeight, 15.0, kEdgeStepTolerance},
        {"edge Z", *edge, EdgeTool::Z, 12.5, kEdgeStepTolerance},
    });
}

}  // namespace
}  // namespace Quorvane::tools
