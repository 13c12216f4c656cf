// The measurement tools in the project's default job, on profiles that the
// reconstruction makes from laser-line images of the simulated head. Each
// tool must give back what the parts' geometry says.
//
// Tolerances: X grid step 0.05 mm; heights from the image road within a
// few hundredths of a millimetre (the line noise). Where a rounded edge
// ends, its arc runs vertical: an edge point found 0.005 mm inside the end
// of a 2 mm radius already stands 0.14 mm higher.

#include "Quorvane/Tools/job_tests/JobTestsTestSupport.h"
#include "Quorvane/Tools/profile/FeatureCreateTool.h"
#include "Quorvane/Tools/profile/MachineSteelPlateCustom.h"
#include "Quorvane/Tools/profile/PanelTool.h"
#include "Quorvane/Tools/profile/QuorvaPartTool.h"
#include "Quorvane/Tools/profile/RoundCornerTool.h"
#include "Quorvane/Tools/profile/TemplateMatchingTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace Quorvane::tools {
namespace {

namespace sim = Quorvane::testing::simulation;
using testing::ChildOf;
using testing::ExpectMeasured;
using testing::StateOf;
using testing::ValueOf;

constexpr const char* kRoundCornerType = "6EF95653-949F-4954-9028-7A2CFFF7DD36";
constexpr const char* kPanelType = "A97A6314-B19E-48F1-8675-6B894FCAB068";
constexpr const char* kPartType = "5981D23E-6F33-401D-8AA1-32A541FEC23C";
constexpr const char* kTemplateType = "D0258448-DF76-407A-B0C4-989FC94DB264";
constexpr const char* kFeatureCreateType = "42C9269F-807E-4EA4-8431-E9917B8E197D";
constexpr const char* kSteelPlateType = "F96113CF-7915-4871-BCCE-01D34BED3D02";

constexpr double kPositionTolerance = 0.05;  // mm, one grid step
constexpr double kHeightTolerance = 0.03;    // mm, the line noise
// mm: sqrt(2 r d) for an edge found d inside a rounded end of radius r
constexpr double kArcEndHeightTolerance = 0.2;
constexpr double kDifferenceTolerance = 0.05;
constexpr double kAngleTolerance = 0.1;  // degrees
// The flush points stand in the middle of the surface window, which
// follows where the search sees the arc begin on the measured line.
constexpr double kSurfaceWindowTolerance = 0.2;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Belt positions of the scene's rows of parts (each row 100 mm long).
constexpr double kPanelsAt = 50.0;
constexpr double kBlocksAt = 150.0;
constexpr double kMasterAt = 250.0;
constexpr double kMovedAt = 350.0;
// How the master's copy lies against it.
constexpr double kMoveX = 1.5;
constexpr double kMoveZ = 1.0;

sim::ScenePart PartOnRow(sim::ScenePart::Kind kind, double row, double x, double width, double height,
                         double secondHeight = 0.0, double feature = 0.0) {
    sim::ScenePart part;
    part.kind = kind;
    part.x = x;
    part.width = width;
    part.y = row - 50.0;
    part.length = 100.0;
    part.height = height;
    part.second_height = secondHeight;
    part.feature = feature;
    part.reflectance = 0.8;
    return part;
}

// The parts on a dark belt (it shows no line), row by row:
// - two panels whose rounded edges face each other: the left one 4 mm high,
//   its edge a quarter circle of radius 2 from X -14 down to (-12, 2) (a
//   plate ending above the axis of a lying cylinder); the right one 3 mm
//   high, radius 1.5, from X -4.5 down to (-6, 1.5);
// - blocks: plates over X -30..-20 (5 mm) and -16..-4 (8 mm), a step over
//   X 2..22 from 4 to 10 mm at X 12;
// - a master shape: a step over X -20..10 from 6 to 12 mm at X -8 and a
//   plate over X 14..24 (9 mm); then the same moved by kMoveX and kMoveZ.
sim::SimScene MeasuredPartsScene() {
    using Kind = sim::ScenePart::Kind;
    sim::SimScene scene;
    scene.reflectance = 0.0;
    scene.parts = {
        PartOnRow(Kind::kPlate, kPanelsAt, -36.0, 22.0, 4.0),
        PartOnRow(Kind::kCylinder, kPanelsAt, -16.0, 4.0, 0.0),
        PartOnRow(Kind::kCylinder, kPanelsAt, -6.0, 3.0, 0.0),
        PartOnRow(Kind::kPlate, kPanelsAt, -4.5, 24.5, 3.0),
        PartOnRow(Kind::kPlate, kBlocksAt, -30.0, 10.0, 5.0),
        PartOnRow(Kind::kPlate, kBlocksAt, -16.0, 12.0, 8.0),
        PartOnRow(Kind::kStep, kBlocksAt, 2.0, 20.0, 4.0, 10.0, 10.0),
    };
    for (const auto& [row, dx, dz] :
         {std::tuple{kMasterAt, 0.0, 0.0}, std::tuple{kMovedAt, kMoveX, kMoveZ}}) {
        scene.parts.push_back(PartOnRow(Kind::kStep, row, -20.0 + dx, 30.0, 6.0 + dz, 12.0 + dz, 12.0));
        scene.parts.push_back(PartOnRow(Kind::kPlate, row, 14.0 + dx, 10.0, 9.0 + dz));
    }
    return scene;
}

constexpr int kFromLeft = 0;
constexpr int kFromRight = 1;
// Regions 15 mm wide from these X: each holds one rounded edge and the
// panel surface before it.
constexpr double kLeftRegionX = -24.0;
constexpr double kRightRegionX = -9.0;

class SimulatedHeadJobTest : public ::testing::Test {
protected:
    // A round corner tool searching from the side inside a region around
    // one edge, its features shared.
    std::shared_ptr<RoundCornerTool> AddRoundCorner(int fromSide, double regionX, float radius) {
        auto tool = job_.Add<RoundCornerTool>(kRoundCornerType);
        testing::Choose(tool->GetInputParameterByIndex(1), fromSide);
        const auto edge = tool->GetInputParameterByIndex(RoundCornerTool::kRegionIndex);
        testing::SetFloat(ChildOf(edge, 4), radius);
        testing::PlaceRegion(ChildOf(edge, 7), regionX, -5.0, 15.0, 15.0);
        testing::ActivateFeatures(*tool);
        job_.Edited(*tool);
        return tool;
    }
    // A panel tool with a region around each edge; the right panel's nominal radius is 1.5.
    std::shared_ptr<PanelTool> AddPanel() {
        auto panel = job_.Add<PanelTool>(kPanelType);
        const auto leftPanel = panel->GetInputParameterByIndex(PanelTool::kLeftRegion);
        const auto rightPanel = panel->GetInputParameterByIndex(PanelTool::kRightRegion);
        testing::PlaceRegion(ChildOf(leftPanel, 7), kLeftRegionX, -5.0, 15.0, 15.0);
        testing::PlaceRegion(ChildOf(rightPanel, 7), kRightRegionX, -5.0, 15.0, 15.0);
        testing::SetFloat(ChildOf(rightPanel, 4), 1.5F);
        job_.Edited(*panel);
        return panel;
    }
    // A feature create tool making the line through the two edge points.
    std::shared_ptr<FeatureCreateTool> AddJoin(const RoundCornerTool& first, const RoundCornerTool& second) {
        auto create = job_.Add<FeatureCreateTool>(kFeatureCreateType);
        for (const auto& [input, tool] : {std::pair{100u, &first}, std::pair{101u, &second}}) {
            testing::ChooseFeature(create->GetInputParameterByIndex(input),
                                   testing::FeatureGuid(*tool, RoundCornerTool::EdgePoint));
        }
        job_.Edited(*create);
        return create;
    }

    testing::SimulatedHeadJob job_{MeasuredPartsScene()};
};

TEST_F(SimulatedHeadJobTest, EdgeToolsMeasureThePanelsAndFeatureCreateJoinsTheirEdges) {
    const auto left = AddRoundCorner(kFromLeft, kLeftRegionX, 2.0F);
    const auto right = AddRoundCorner(kFromRight, kRightRegionX, 1.5F);
    const auto panel = AddPanel();
    const auto create = AddJoin(*left, *right);
    job_.Frame(job_.head.AtBelt(kPanelsAt, 1));

    const double flatAngle = 0.0;
    const double joinAngle = std::atan2(1.5 - 2.0, -6.0 - -12.0) * kDegreesPerRadian;
    ExpectMeasured({
        {"left edge X", *left, RoundCornerTool::X, -12.0, kPositionTolerance},
        {"left edge Z", *left, RoundCornerTool::Z, 2.0, kArcEndHeightTolerance},
        {"left surface angle", *left, RoundCornerTool::Angle, flatAngle, kAngleTolerance},
        {"left radius", *left, RoundCornerTool::MeasureRadius, 2.0, kPositionTolerance},
        {"left centre X", *left, RoundCornerTool::MeasureCenterX, -14.0, kPositionTolerance},
        {"left centre Z", *left, RoundCornerTool::MeasureCenterZ, 2.0, kHeightTolerance},
        {"right edge X", *right, RoundCornerTool::X, -6.0, kPositionTolerance},
        {"right edge Z", *right, RoundCornerTool::Z, 1.5, kArcEndHeightTolerance},
        {"right radius", *right, RoundCornerTool::MeasureRadius, 1.5, kPositionTolerance},
        {"right centre X", *right, RoundCornerTool::MeasureCenterX, -4.5, kPositionTolerance},
        {"gap", *panel, PanelTool::Gap, 6.0, 2 * kPositionTolerance},
        {"flush", *panel, PanelTool::Flush, 1.0, kDifferenceTolerance},
        {"left gap X", *panel, PanelTool::LeftGapX, -12.0, kPositionTolerance},
        {"left gap Z", *panel, PanelTool::LeftGapZ, 2.0, kArcEndHeightTolerance},
        {"left flush X", *panel, PanelTool::LeftFlushX, -18.5, kSurfaceWindowTolerance},
        {"left flush Z", *panel, PanelTool::LeftFlushZ, 4.0, kHeightTolerance},
        {"right gap X", *panel, PanelTool::RightGapX, -6.0, kPositionTolerance},
        {"right flush X", *panel, PanelTool::RightFlushX, 0.0, kSurfaceWindowTolerance},
        {"right flush Z", *panel, PanelTool::RightFlushZ, 3.0, kHeightTolerance},
        {"left panel angle", *panel, PanelTool::LeftSurfaceAngle, flatAngle, kAngleTolerance},
        {"right panel angle", *panel, PanelTool::RightSurfaceAngle, flatAngle, kAngleTolerance},
        {"join X", *create, feature_creation::X, -9.0, kPositionTolerance},
        {"join Z", *create, feature_creation::Z, 1.75, kArcEndHeightTolerance},
        {"join angle", *create, feature_creation::YAngle, joinAngle, kAngleTolerance},
    });
}

TEST_F(SimulatedHeadJobTest, EdgeBesideItsRegionFailsCleanlyAndSoDoesWhatIsBuiltOnIt) {
    // The left corner tool looks where the belt shows no part.
    const auto left = AddRoundCorner(kFromLeft, 24.0, 2.0F);
    const auto right = AddRoundCorner(kFromRight, kRightRegionX, 1.5F);
    const auto panel = AddPanel();
    testing::PlaceRegion(ChildOf(panel->GetInputParameterByIndex(PanelTool::kLeftRegion), 7), 24.0, -5.0,
                         15.0, 15.0);
    job_.Edited(*panel);
    const auto create = AddJoin(*left, *right);
    job_.Frame(job_.head.AtBelt(kPanelsAt, 1));

    for (std::uint32_t index = 0; index < RoundCornerTool::OutputCount; ++index) {
        EXPECT_EQ(StateOf(*left, index), 1) << index;
        EXPECT_TRUE(std::isnan(ValueOf(*left, index))) << index;
    }
    for (std::uint32_t feature : {RoundCornerTool::EdgePoint, RoundCornerTool::CenterPoint}) {
        const auto& x = *left->GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(0);
        EXPECT_EQ(x.GetValid(), 1) << feature;
    }
    EXPECT_EQ(StateOf(*panel, PanelTool::Gap), 1);
    EXPECT_EQ(StateOf(*panel, PanelTool::Flush), 1);
    // A join of two points that fails keeps its values (none measured yet), as no result.
    for (std::uint32_t index = 0; index < feature_creation::OutputCount; ++index) {
        EXPECT_EQ(StateOf(*create, index), 1) << index;
        EXPECT_EQ(ValueOf(*create, index), 0.0) << index;
    }
    // The other corner, inside its region, still measures.
    EXPECT_EQ(StateOf(*right, RoundCornerTool::X), 0);
    EXPECT_NEAR(ValueOf(*right, RoundCornerTool::X), -6.0, kPositionTolerance);
}

TEST_F(SimulatedHeadJobTest, PartToolCountsAndLocatesTheBlocks) {
    const auto part = job_.Add<QuorvaPartTool>(kPartType);
    testing::SetDouble(part->GetInputParameterByIndex(2), 1.0);  // Gap Height
    testing::SetDouble(part->GetInputParameterByIndex(3), 1.0);  // Part Min Width
    testing::Choose(part->GetInputParameterByIndex(4), 2);       // Mean
    testing::SetInt(part->GetInputParameterByIndex(5), 5);       // Output Num
    job_.Edited(*part);
    job_.Frame(job_.head.AtBelt(kBlocksAt, 2));

    // Plates -30..-20 and -16..-4, the step's levels 2..12 and 12..22.
    ExpectMeasured({
        {"count", *part, 0, 4.0, 0.0},
        {"X 1", *part, 1, -25.0, kPositionTolerance},
        {"Z 1", *part, 2, 5.0, kHeightTolerance},
        {"X 2", *part, 3, -10.0, kPositionTolerance},
        {"Z 2", *part, 4, 8.0, kHeightTolerance},
        {"X 3", *part, 5, 7.0, kPositionTolerance},
        {"Z 3", *part, 6, 4.0, kHeightTolerance},
        {"X 4", *part, 7, 17.0, kPositionTolerance},
        {"Z 4", *part, 8, 10.0, kHeightTolerance},
    });
    EXPECT_EQ(StateOf(*part, 9), 1) << "no fifth part";
}

TEST_F(SimulatedHeadJobTest, TemplateMatchingGivesBackHowTheShapeMoved) {
    using Match = TemplateMatchingTool;
    const auto match = job_.Add<Match>(kTemplateType);
    // The whole profile, coarse search over +-5 mm, ten fine steps, differences.
    testing::SetChecked(match->GetInputParameterByIndex(3), false);
    for (std::uint32_t index : {4u, 5u, 9u}) {
        testing::SetChecked(match->GetInputParameterByIndex(index), true);
    }
    job_.Edited(*match);  // the switched-on groups get their settings
    testing::SetFloat(ChildOf(match->GetInputParameterByIndex(4), 0), 5.0F);
    testing::SetInt(ChildOf(match->GetInputParameterByIndex(5), 0), 10);
    job_.Edited(*match);

    const auto master = job_.head.AtBelt(kMasterAt, 3);
    job_.Frame(master);
    EXPECT_EQ(StateOf(*match, Match::TransformX), 1) << "nothing taught yet";
    testing::Choose(match->GetInputParameterByIndex(2), Match::Save);
    job_.Edited(*match);
    job_.Frame(master);  // writes the master below the test's private folder
    ASSERT_TRUE(match->Match().master_valid);
    EXPECT_TRUE(std::filesystem::exists(TemplateMasterStore::Folder() + "TemplateMatch_0.pdat"));
    EXPECT_NEAR(ValueOf(*match, Match::TransformX), 0.0, kPositionTolerance) << "the master against itself";

    // The tool reports the motion that lays the frame back onto the master.
    job_.Frame(job_.head.AtBelt(kMovedAt, 4));
    ExpectMeasured({
        {"X", *match, Match::TransformX, -kMoveX, kPositionTolerance},
        {"Z", *match, Match::TransformZ, -kMoveZ, kDifferenceTolerance},
        {"angle", *match, Match::TransformAngle, 0.0, kAngleTolerance},
    });
}

// A bent steel plate, 50 mm across: a middle face z = 0.1 x + 20 between
// the bends at X -10 and 10, a left face of slope 1 and a right face of
// slope -0.5. The bends show no line over 0.4 mm, so a part tool finds the
// faces and marks the bends with its highest points.
double BentPlate(double x) {
    if (std::fabs(x) > 25.0 || std::fabs(std::fabs(x) - 10.0) < 0.2) {
        return std::nan("");
    }
    if (x < -10.0) {
        return x + 29.0;
    }
    return x > 10.0 ? -0.5 * x + 26.0 : 0.1 * x + 20.0;
}

TEST_F(SimulatedHeadJobTest, SteelPlateMeasuresTheBentPlateBetweenTheMarkedBends) {
    const auto marks = job_.Add<QuorvaPartTool>(kPartType);
    testing::SetDouble(marks->GetInputParameterByIndex(1), 0.1);  // Gap Width
    testing::SetDouble(marks->GetInputParameterByIndex(3), 1.0);  // Part Min Width
    testing::SetInt(marks->GetInputParameterByIndex(5), 3);       // Output Num
    job_.Edited(*marks);
    testing::ActivateFeatures(*marks);
    job_.Edited(*marks);
    const auto plate = job_.Add<MachineSteelPlateCustom>(kSteelPlateType);
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        testing::ChooseFeature(plate->GetInputParameterByIndex(100 + slot),
                               testing::FeatureGuid(*marks, slot));
    }
    job_.Edited(*plate);
    const auto profile = job_.head.OfSurface(BentPlate);
    job_.Frame(profile);

    ASSERT_EQ(ValueOf(*marks, 0), 3.0) << "three faces";
    // The widths run from the ends of the measured line to where the face lines meet.
    double first = NAN, last = NAN;
    for (std::size_t i = 0; i < profile->profile_data_z32.size(); ++i) {
        if (profile->profile_data_z32[i] <= 999999999.0) {
            last = profile->profile_data_x32[i];
            first = std::isnan(first) ? last : first;
        }
    }
    const double middle = std::atan(0.1) * kDegreesPerRadian;
    ExpectMeasured({
        {"left width", *plate, MachineSteelPlateCustom::LeftDistance, -10.0 - first, kDifferenceTolerance},
        {"right width", *plate, MachineSteelPlateCustom::RightDistance, last - 10.0, kDifferenceTolerance},
        {"width", *plate, MachineSteelPlateCustom::Distance, 20.0, kDifferenceTolerance},
        {"left bend", *plate, MachineSteelPlateCustom::LeftAngle, 45.0 - middle, kAngleTolerance},
        {"right bend", *plate, MachineSteelPlateCustom::RightAngle,
         middle + std::atan(0.5) * kDegreesPerRadian, kAngleTolerance},
        {"middle angle", *plate, MachineSteelPlateCustom::Angle, middle, kAngleTolerance},
    });
}

}  // namespace
}  // namespace Quorvane::tools
