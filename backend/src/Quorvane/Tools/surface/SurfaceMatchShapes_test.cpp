/*
 * Runs the match shapes tool on synthetic height grids and checks its template file, outputs,
 * drawing and region. Each tool test builds a cloud with ShapeBlocks, and the run that teaches the
 * outline reports no checked samples, so a test that needs heights runs the tool again. The
 * template lives in one file of the working folder, so the fixture gives each test a folder of its
 * own; otherwise one test's outline would be the next one's template. Input changes are followed
 * by Refresh before the tool is examined. In the asserts an output state of 0 means a valid value
 * and 1 means none.
 */
#include "Quorvane/Tools/surface/SurfaceMatchShapes.h"

#include "Quorvane/Tools/PointCloud/CloudMatchShapes.h"
#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceBatchNumbersTestSupport.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/Primitives3D.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

namespace Quorvane::tools {
namespace {

using testing::SurfaceGrid;

// Degrees to radians; the turn and tilt of a block are given in degrees.
constexpr double kShapesRadians = 0.017453292519943295;

// A block standing on the reference plane z = 0: centre, sides, turn about
// Z, its top's height at the centre and the top's tilt along its length.
struct ShapeBlock {
    // Brace lists follow this order, with width before length: {0, 0, 6, 12, 0, 5} is 6 wide in Y
    // and 12 long in X, its top level at 5. Six values leave the tilt at 0.
    double cx, cy, width, length, turn, top, tilt = 0.0;
};

// 150 x 110 mm at 0.5 mm from (-75, -55): the samples stay a small part of it,
// so the mean height stays within the reference band around the plane.
std::shared_ptr<scan::ScanPointCloudMesh> ShapeBlocks(const std::vector<ShapeBlock>& blocks) {
    // With the default planeHigh of 0.2 the band leaves little room: five 6 x 12 blocks of height
    // 5 give a mean of 5 * 72 * 5 / 16500, about 0.11, while ten would give about 0.22 and leave
    // it.
    return std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(300, 220, 0.5, 0.5, -75.0, -55.0, [&](double x, double y) {
            // The first block of the list that covers the point decides its height, so blocks that
            // overlap are neither added nor merged.
            for (const ShapeBlock& b : blocks) {
                const double c = std::cos(b.turn * kShapesRadians), s = std::sin(b.turn * kShapesRadians);
                // The offset from the centre is turned back into the block's own axes: u runs
                // along its length, v across it. With a turn of 90, c is 0 and s is 1, so u
                // becomes y - cy and the length lies along Y.
                const double u = (x - b.cx) * c + (y - b.cy) * s;
                const double v = -(x - b.cx) * s + (y - b.cy) * c;
                if (std::fabs(u) <= b.length / 2 && std::fabs(v) <= b.width / 2) {
                    // The height given for the block holds at u = 0 only. A 12 long block with top
                    // 5 and tilt 15 runs from about 3.4 at one end to 6.6 at the other.
                    return b.top + std::tan(b.tilt * kShapesRadians) * u;
                }
            }
            return 0.0;
        }));
}

// Binary mode keeps the bytes as given, and truncation removes a longer earlier text. The stream
// closes on return, so a tool made afterwards reads the whole text.
void WriteTemplateText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A working folder of the test's own, put back afterwards.
class MatchShapesFolderTest : public testing::FeatureToolTest {
protected:
    // The old directory must be read before it is replaced, or TearDown would have nothing to
    // return to.
    void SetUp() override {
        FeatureToolTest::SetUp();
        previous_ = utility::filesystem::GetWorkingDirectory();
        utility::filesystem::SetWorkingDirectory(folder_.Path());
    }
    void TearDown() override {
        // A directory that was reported as "./" is set back as an empty string, any other as it
        // was read. This happens before folder_ is destroyed, since members outlive TearDown.
        utility::filesystem::SetWorkingDirectory(previous_ == "./" ? std::string() : previous_);
        FeatureToolTest::TearDown();
    }
    // The final Refresh makes the tool take over the sample count, which also fixes its number of
    // outputs: two plus one height per sample.
    std::shared_ptr<SurfaceMatchShapes> AddShapesTool(std::int32_t samples = 6) {
        auto tool = AddTool<SurfaceMatchShapes>();
        SetInt(*tool, SurfaceMatchShapes::SampleNumberInput, samples);
        Output(*tool, SurfaceMatchShapes::SampleNumOutput).SetActive(true);
        Refresh(*tool);
        return tool;
    }
    // Writes the parameter only; the tool's settings follow at the next Refresh. The cast to a
    // reference throws when the input is not an integer parameter.
    static void SetInt(Tool& tool, std::uint32_t input, std::int32_t value) {
        std::get<0>(
            dynamic_cast<parameter::Int32ValueParameter&>(*tool.GetInputParameters().at(input)).Value()) =
            value;
    }
    // Gathers the valid height outputs and sorts them, so that the tests do not depend on the
    // order in which samples are found. The count passed must not exceed the tool's height
    // outputs.
    static std::vector<double> Heights(const Tool& tool, std::int32_t samples) {
        std::vector<double> heights;
        for (std::int32_t k = 0; k < samples; ++k) {
            const auto key = static_cast<std::uint32_t>(SurfaceMatchShapes::FirstHeightOutput + k);
            if (State(tool, key) == 0) {
                heights.push_back(Value(tool, key));
            }
        }
        std::sort(heights.begin(), heights.end());
        return heights;
    }
    // Draws into a fresh batch through the pinned or the ordinary path. The returned pointers keep
    // the primitives alive after the batch is gone.
    static std::vector<std::shared_ptr<primitive::Primitive>> DrawShapes(SurfaceMatchShapes& tool,
                                                                         bool pinned) {
        tool.BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool.GetRunTimeGuid());
        if (pinned) {
            tool.UpdatePinPrimitiveBatch(batch);
        } else {
            tool.UpdatePrimitiveBatch(batch);
        }
        return {batch->GetPrimitives().begin(), batch->GetPrimitives().end()};
    }

    Quorvane::testing::TestFolder folder_;
    std::string previous_;
};

TEST(MatchShapesTemplateTest, ReadsOnlyWholeTemplates) {
    struct Case {
        const char* text;
        bool read;
        std::array<std::int32_t, 2> second;  // the second point read
    };
    const std::vector<Case> cases{
        {R"({"points":[[1,2],[3,4],[5,6]]})", true, {3, 4}},
        {R"({"points":[[1,2],[3,4]]})", false, {}},
        {R"({"points":[]})", false, {}},
        {R"({"points":null})", false, {}},
        {R"({"points":3})", false, {}},
        {R"({"other":[[1,2],[3,4],[5,6]]})", false, {}},
        {R"([[1,2],[3,4],[5,6]])", false, {}},
        {R"({"points":[[1,2],[3,4],[5,6])", false, {}},
        {"not json", false, {}},
        // A missing second coordinate reads as 0, a third is not read.
        {R"({"points":[[1,2],[3],[5,6]]})", true, {3, 0}},
        {R"({"points":[[1,2],[3,4,5],[5,6]]})", true, {3, 4}},
        {R"({"points":[[1,2],[3,"4"],[5,6]]})", false, {}},
        {R"({"points":[[1,2],[3.5,4],[5,6]]})", true, {3, 4}},
        {R"({"points":[[1,2],[-3,4],[5,6]]})", true, {-3, 4}},
        {R"({"points":[[1,2],[3,70000],[5,6]]})", true, {3, 70000}},
        {R"({"points":[[1,2],[3,1e300],[5,6]]})", false, {}},
        {R"({"points":[[1,2],[3,99999999999999999999],[5,6]]})", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The point already there shows that the parser appends: a good text leaves {9, 9} in
        // front, and a refused one adds nothing, even when its first points were readable.
        MatchShapesPoints points{{9, 9}};
        EXPECT_EQ(ParseMatchShapesTemplate(c.text, points), c.read);
        if (c.read) {
            EXPECT_EQ(points, (MatchShapesPoints{{9, 9}, {1, 2}, c.second, {5, 6}}));
        } else {
            EXPECT_EQ(points, (MatchShapesPoints{{9, 9}}));
        }
    }
    EXPECT_EQ(MatchShapesTemplateText({{1, 2}, {3, 4}, {5, 6}}), R"({"points":[[1,2],[3,4],[5,6]]})");
    // An empty template is written as null, which the cases above show the parser refuses, so it
    // can never be read back as a template.
    EXPECT_EQ(MatchShapesTemplateText({}), R"({"points":null})");
}

TEST_F(MatchShapesFolderTest, TheTemplateFileRoundTrips) {
    EXPECT_EQ(MatchShapesFilePath(), folder_ / "cloud_match_shapes.data");
    MatchShapesPoints none;
    // With no file yet, reading and deleting both report false rather than fail.
    EXPECT_FALSE(GetMatchShapsesFile(none));
    EXPECT_FALSE(DelMatchShapesFile());
    const MatchShapesPoints points{{10, 4}, {11, 4}, {12, 5}, {11, 6}, {10, 5}};
    ASSERT_TRUE(SaveMatchShapsesFile(points));
    MatchShapesPoints read;
    ASSERT_TRUE(GetMatchShapsesFile(read));
    EXPECT_EQ(read, points);
    // A tool made now starts with it.
    EXPECT_TRUE(AddTool<SurfaceMatchShapes>()->HasTemplate());
    EXPECT_TRUE(DelMatchShapesFile());
    EXPECT_FALSE(utility::filesystem::FileExists(MatchShapesFilePath()));
    // A damaged file is no template: the tool teaches again.
    for (const char* bad :
         {R"({"points":[[1,2],[3,4]]})", R"({"points":[[1,2],[3,1e300],[5,6]]})", "{\"poi"}) {
        // The three texts fail for different reasons: too few points, a coordinate beyond 32 bits,
        // and JSON that breaks off.
        WriteTemplateText(MatchShapesFilePath(), bad);
        EXPECT_FALSE(AddTool<SurfaceMatchShapes>()->HasTemplate()) << bad;
    }
}

// Follows one block through both runs: the first stores its outline and counts the position, the
// second matches it and measures the height.
TEST_F(MatchShapesFolderTest, ABlockIsTaughtThenMatchedWithScoreZero) {
    const auto tool = AddShapesTool();
    EXPECT_FALSE(tool->HasTemplate());
    // Six samples give 2 + 6 outputs, with the heights at keys 2 to 7.
    ASSERT_EQ(tool->GetOutputParameters().size(), 8u);
    EXPECT_EQ(Output(*tool, 2).GetName(), "Sample Height {0}");
    const auto cloud = ShapeBlocks({{0.0, 0.0, 6.0, 12.0, 0.0, 5.0}});
    ASSERT_EQ(Run(*tool, cloud), 0);
    ASSERT_TRUE(tool->HasTemplate());
    EXPECT_EQ(State(*tool, 0), 0);
    EXPECT_EQ(Value(*tool, 0), 1.0);
    // Taught, not yet checked.
    EXPECT_EQ(State(*tool, 1), 1);
    EXPECT_EQ(State(*tool, 2), 1);
    ASSERT_EQ(tool->GetAccepted().size(), 1u);
    MatchShapesPoints stored;
    ASSERT_TRUE(GetMatchShapsesFile(stored));
    // The file and the tool's memory must hold the same outline, as a tool made later starts from
    // the file.
    EXPECT_EQ(stored, tool->GetTemplate());
    const auto taught = tool->GetTemplate();
    CloudMatchShapes::Contour model;
    for (const auto& [x, y] : taught) {
        model.emplace_back(x, y);
    }
    // cv::matchShapes returns a distance, so lower is closer and a contour with usable moments
    // scores exactly 0 against itself.
    EXPECT_EQ(cv::matchShapes(model, model, cv::CONTOURS_MATCH_I1, 0.0), 0.0);

    ASSERT_EQ(Run(*tool, cloud), 0);
    EXPECT_EQ(Value(*tool, 0), 1.0);
    EXPECT_EQ(State(*tool, 1), 0);
    EXPECT_EQ(Value(*tool, 1), 1.0);
    EXPECT_EQ(State(*tool, 2), 0);
    EXPECT_NEAR(Value(*tool, 2), 5.0, 1e-5);
    // One sample fills key 2; the height outputs left over must be invalid and hold NaN, not an
    // old number.
    for (std::uint32_t key = 3; key < 8; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
        EXPECT_TRUE(std::isnan(Value(*tool, key))) << key;
    }
    EXPECT_EQ(tool->GetAccepted().size(), 1u);
    EXPECT_TRUE(tool->GetRejected().empty());
    // Shown while "Position Num" is; pinned, the same primitives.
    const auto shown = DrawShapes(*tool, false);
    // Two sets of dots are expected although no outline was rejected, in line with
    // AddOutlinePoints, which adds a set even for no points.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const auto& p) { return p->GetType() == primitive::Primitive::Points3D; }),
              2);
    Output(*tool, 0).SetPin(true);
    Refresh(*tool);
    EXPECT_EQ(DrawShapes(*tool, true).size(), DrawShapes(*tool, false).size());
    // Both flags are cleared, so that neither the ordinary display nor the pin asks for the
    // outlines.
    Output(*tool, 0).SetActive(false);
    Output(*tool, 0).SetPin(false);
    Refresh(*tool);
    const auto hidden = DrawShapes(*tool, false);
    EXPECT_TRUE(std::none_of(hidden.begin(), hidden.end(), [](const auto& p) {
        return p->GetType() == primitive::Primitive::Points3D ||
               p->GetType() == primitive::Primitive::FloatValueWithChecked3D;
    }));
}

// Teaches from one block, then offers turned copies at other places and heights. Position Num
// counts every match, Sample Num only those whose top passes the checks.
TEST_F(MatchShapesFolderTest, TurnedCopiesAreCountedAndMeasured) {
    const auto tool = AddShapesTool(2);
    const ShapeBlock model{-30.0, -20.0, 6.0, 12.0, 0.0, 5.0};
    ASSERT_EQ(Run(*tool, ShapeBlocks({model})), 0);
    ASSERT_TRUE(tool->HasTemplate());
    const std::vector<ShapeBlock> copies{model,
                                         {0.0, -20.0, 6.0, 12.0, 30.0, 5.2},
                                         {30.0, -20.0, 6.0, 12.0, 90.0, 4.8},
                                         {-30.0, 15.0, 6.0, 12.0, 135.0, 5.1},
                                         // Tilted too much: matched, not accepted.
                                         {20.0, 18.0, 6.0, 12.0, 0.0, 5.0, 15.0}};
    ASSERT_EQ(Run(*tool, ShapeBlocks(copies)), 0);
    // All five blocks match in outline, but the last is tilted by 15 against a default angle
    // threshold of 10, which leaves four accepted.
    EXPECT_EQ(Value(*tool, 0), 5.0);
    EXPECT_EQ(Value(*tool, 1), 4.0);
    EXPECT_EQ(tool->GetAccepted().size(), 4u);
    EXPECT_EQ(tool->GetRejected().size(), 1u);
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    tool->UpdatePrimitiveBatch(batch);
    EXPECT_EQ(testing::NonFiniteNumbers(*batch), "");
    // GetHeights holds every accepted sample, also those for which there is no output.
    auto heights = tool->GetHeights();
    std::sort(heights.begin(), heights.end());
    ASSERT_EQ(heights.size(), 4u);
    const std::vector<double> tops{4.8, 5.0, 5.1, 5.2};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(heights[k], tops[k], 1e-4) << k;
    }
    // Two of the four heights fit in the two outputs.
    EXPECT_EQ(Heights(*tool, 2).size(), 2u);
    SetInt(*tool, SurfaceMatchShapes::SampleNumberInput, 6);
    Refresh(*tool);
    // The new outputs need a further run to be filled: four samples take keys 2 to 5 and leave 6
    // and 7 without a value.
    ASSERT_EQ(Run(*tool, ShapeBlocks(copies)), 0);
    const auto six = Heights(*tool, 6);
    ASSERT_EQ(six.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(six[k], tops[k], 1e-4) << k;
    }
    EXPECT_EQ(State(*tool, 6), 1);
    EXPECT_EQ(State(*tool, 7), 1);
    // Nothing that matches: no count, no heights.
    ASSERT_EQ(Run(*tool, ShapeBlocks({})), 0);
    // Finding nothing is not an error: the run returns 0, and the values of the run before must be
    // gone.
    EXPECT_EQ(State(*tool, 0), 1);
    EXPECT_EQ(State(*tool, 1), 1);
    EXPECT_EQ(State(*tool, 2), 1);
}

// A scene with three equal blocks gives no template, and the refusal leaves neither a file nor a
// state that blocks later teaching.
TEST_F(MatchShapesFolderTest, ThreeSamplesTeachNothing) {
    const auto tool = AddShapesTool();
    const auto three = ShapeBlocks({{-30.0, 0.0, 6.0, 12.0, 0.0, 5.0},
                                    {0.0, 0.0, 6.0, 12.0, 0.0, 5.0},
                                    {30.0, 0.0, 6.0, 12.0, 0.0, 5.0}});
    ASSERT_EQ(Run(*tool, three), 0);
    EXPECT_FALSE(tool->HasTemplate());
    EXPECT_EQ(State(*tool, 0), 1);
    EXPECT_FALSE(utility::filesystem::FileExists(MatchShapesFilePath()));
    // The next run tries again.
    ASSERT_EQ(Run(*tool, ShapeBlocks({{0.0, 0.0, 6.0, 12.0, 0.0, 5.0}})), 0);
    EXPECT_TRUE(tool->HasTemplate());
}

// Covers the clear switch and the limits put on integer settings.
TEST_F(MatchShapesFolderTest, ClearingForgetsTheTemplateAndSampleCountsFollowTheSetting) {
    const auto tool = AddShapesTool();
    const auto cloud = ShapeBlocks({{0.0, 0.0, 6.0, 12.0, 0.0, 5.0}});
    ASSERT_EQ(Run(*tool, cloud), 0);
    ASSERT_TRUE(utility::filesystem::FileExists(MatchShapesFilePath()));
    dynamic_cast<parameter::BooleanValueParameter&>(
        *tool->GetInputParameters().at(SurfaceMatchShapes::ClearTemplateInput))
        .Value() = true;
    // Refresh alone, without a run, drops the outline from memory and deletes the file.
    Refresh(*tool);
    EXPECT_FALSE(tool->HasTemplate());
    EXPECT_FALSE(utility::filesystem::FileExists(MatchShapesFilePath()));
    // While the switch stays on, a run succeeds but teaches nothing; only after it is turned off
    // does the same cloud give a template again.
    EXPECT_EQ(Run(*tool, cloud), 0);
    EXPECT_EQ(State(*tool, 0), 1);
    EXPECT_FALSE(tool->HasTemplate());
    dynamic_cast<parameter::BooleanValueParameter&>(
        *tool->GetInputParameters().at(SurfaceMatchShapes::ClearTemplateInput))
        .Value() = false;
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, cloud), 0);
    EXPECT_TRUE(tool->HasTemplate());

    SetInt(*tool, SurfaceMatchShapes::SampleNumberInput, 2);
    Refresh(*tool);
    EXPECT_EQ(tool->GetOutputParameters().size(), 4u);
    // The count is clamped to 0 .. kMostSamples: -3 becomes 0 and leaves the two fixed outputs,
    // and the largest integer becomes 1000 and gives 1002.
    SetInt(*tool, SurfaceMatchShapes::SampleNumberInput, -3);
    Refresh(*tool);
    EXPECT_EQ(tool->GetSettings().sampleNumber, 0);
    EXPECT_EQ(tool->GetOutputParameters().size(), 2u);
    SetInt(*tool, SurfaceMatchShapes::SampleNumberInput, std::numeric_limits<std::int32_t>::max());
    Refresh(*tool);
    EXPECT_EQ(tool->GetOutputParameters().size(), 2u + SurfaceMatchShapes::kMostSamples);
    // Element sizes a stored job makes negative or huge stay usable.
    SetInt(*tool, SurfaceMatchShapes::OpenXInput, -5);
    SetInt(*tool, SurfaceMatchShapes::CloseYInput, std::numeric_limits<std::int32_t>::max());
    Refresh(*tool);
    // Element sides are clamped in the same way, -5 to 0 and the largest integer to 1000, before
    // they reach the matcher.
    EXPECT_EQ(tool->GetMatcher().openWidth, 0);
    EXPECT_EQ(tool->GetMatcher().closeHeight, SurfaceMatchShapes::kLargestKernel);
}

TEST_F(MatchShapesFolderTest, NoCloudAndFailedAnchoringLeaveNoValue) {
    const auto tool = AddShapesTool();
    const auto cloud = ShapeBlocks({{0.0, 0.0, 6.0, 12.0, 0.0, 5.0}});
    ASSERT_EQ(Run(*tool, cloud), 0);
    // The second run is needed because the first only teaches; Sample Num must be valid here for
    // its loss below to mean anything.
    ASSERT_EQ(Run(*tool, cloud), 0);
    ASSERT_EQ(State(*tool, 1), 0);
    EXPECT_EQ(Run(*tool, nullptr), 2);
    for (std::uint32_t key = 0; key < 3; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
    }
    // Without this run the outputs would still be invalid from the missing cloud, and the loop
    // below would show nothing about anchoring.
    ASSERT_EQ(Run(*tool, cloud), 0);
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, cloud), 4);
    for (std::uint32_t key = 0; key < 3; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
    }
}

TEST_F(MatchShapesFolderTest, ARegionLimitsTheSearch) {
    const auto tool = AddShapesTool();
    auto& region = dynamic_cast<parameter::GroupParameter&>(
        *tool->GetInputParameters().at(SurfaceMatchShapes::RegionInput));
    region.SetChecked(true);
    // The region takes effect, and its dragger appears, only once Refresh has read the checked
    // group.
    Refresh(*tool);
    ASSERT_TRUE(tool->IsRegionUsed());
    EXPECT_TRUE(tool->IsCubeDraggerExisted(SurfaceMatchShapes::kRegionDragger));
    // Region -40 .. 0 by -30 .. 10: of three blocks only the first lies inside.
    const double box[] = {-40.0, -30.0, -1.0, 40.0, 40.0, 20.0, 0.0};
    // The first three children are the lower corner and the next three the sizes, so X runs from
    // -40 to -40 + 40 = 0 and Z from -1 to 19.
    for (std::uint32_t child = 0; child < 7; ++child) {
        testing::RawValueOf(*region.GetParameter(child)) = box[child];
    }
    Refresh(*tool);
    const auto cloud = ShapeBlocks({{-20.0, -10.0, 6.0, 12.0, 0.0, 5.0},
                                    {20.0, -10.0, 6.0, 12.0, 0.0, 5.0},
                                    {20.0, 25.0, 6.0, 12.0, 0.0, 5.0}});
    ASSERT_EQ(Run(*tool, cloud), 0);
    // This already shows that the region is applied: three blocks in view would have taught
    // nothing.
    EXPECT_TRUE(tool->HasTemplate());
    ASSERT_EQ(Run(*tool, cloud), 0);
    EXPECT_EQ(Value(*tool, 0), 1.0);
    // A region beside the grid: no value.
    testing::RawValueOf(*region.GetParameter(0)) = 500.0;
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, cloud), 0);
    EXPECT_EQ(State(*tool, 0), 1);
}

}  // namespace
}  // namespace Quorvane::tools
