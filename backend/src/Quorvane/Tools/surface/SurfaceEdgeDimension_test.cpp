/*
 * Runs the edge dimension tool on a made-up cloud of three plateaus whose heights and gaps are
 * known, and checks its outputs, their states and the drawn lines. The fixture writes straight
 * into the tool's input parameters, and a Refresh then has the tool take them over before a run.
 * The tests cover the number of outputs, the measured values, what remains after a run without a
 * result, finite drawings, and storing and loading. Several of them run one tool repeatedly, so
 * the order of the steps within a test matters.
 */
#include "Quorvane/Tools/surface/SurfaceEdgeDimension.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <array>
#include <cmath>

namespace Quorvane::tools {
namespace {

using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ValueParameter;
using Dimension = SurfaceEdgeDimension;

// Plateaus at 1, 2 and 3 mm over x 0 .. 4, 6 .. 10 and 13 .. 16 (gaps of 2
// and 3 mm), nothing beyond; 4 mm along y.
std::shared_ptr<scan::ScanPointCloudMesh> Plateaus() {
    // 201 by 41 points at a pitch of 0.1 cover x from 0 to 20 and y from 0 to 4, the same ground
    // as the region that MakeDimensionTool sets.
    return std::make_shared<scan::ScanPointCloudMesh>(
        testing::SurfaceGrid(201, 41, 0.1, 0.1, 0.0, 0.0, [](double x, double) {
            // Multiples of 0.1 are not exact in binary. The small margin keeps a column that lies
            // on a plateau's edge on that plateau, so the gaps measure exactly 2 and 3.
            if (x <= 4.0 + 1e-9) {
                return 1.0;
            }
            if (x >= 6.0 - 1e-9 && x <= 10.0 + 1e-9) {
                return 2.0;
            }
            if (x >= 13.0 - 1e-9 && x <= 16.0 + 1e-9) {
                return 3.0;
            }
            // Not a number stands for a cell without data, which is what makes a gap.
            return std::nan("");
        }));
}

class SurfaceEdgeDimensionTest : public testing::FeatureToolTest {
protected:
    std::shared_ptr<Dimension> MakeDimensionTool() {
        auto tool = AddTool<Dimension>();
        const auto group = std::dynamic_pointer_cast<GroupParameter>(tool->GetInputParameters().at(1));
        // The region's seven values in child order. They start at z -5 with a height of 10, which
        // takes in the plateaus at 1, 2 and 3.
        const double box[] = {0.0, 0.0, -5.0, 20.0, 4.0, 10.0, 0.0};
        for (std::uint32_t child = 0; child < 7; ++child) {
            testing::RawValueOf(*group->GetParameter(child)) = box[child];
        }
        SetFloat(*tool, Dimension::kPathWidthInput, 1.0F);
        // Wider than the pitch of 0.1 but narrower than the smaller gap of 2, so neighbouring
        // points stay connected and the plateaus stay apart.
        SetFloat(*tool, Dimension::kMaxGapInput, 0.5F);
        Refresh(*tool);
        return tool;
    }
    // Only writes the parameter; the caller has to call Refresh before the tool uses the value.
    // SetNumber does that itself.
    static void SetFloat(Dimension& tool, std::uint32_t input, float value) {
        std::get<1>(dynamic_cast<FloatValueParameter&>(*tool.GetInputParameters().at(input)).Value().first) =
            value;
    }
    static void SetNumber(Dimension& tool, int value) {
        std::get<0>(dynamic_cast<Int32ValueParameter&>(*tool.GetInputParameters().at(Dimension::kNumberInput))
                        .Value()) = value;
        Refresh(tool);
    }
    // Draws into a fresh batch and counts the lines. Cyan is added to and not reset, so the caller
    // starts it at zero.
    static std::size_t Lines(Dimension& tool, std::size_t* cyan = nullptr) {
        tool.BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool.GetRunTimeGuid());
        EXPECT_TRUE(tool.UpdatePrimitiveBatch(batch));
        std::size_t lines = 0;
        for (const auto& item : batch->GetPrimitives()) {
            if (item->GetType() == primitive::Primitive::Line3D) {
                ++lines;
                const auto& line = dynamic_cast<const primitive::Line3DPrimitive&>(*item);
                // The red component tells the two colours apart: 0 for cyan, 1 for red.
                if (cyan != nullptr && line.color[0] == 0.0F) {
                    ++*cyan;
                }
            }
        }
        return lines;
    }
};

TEST_F(SurfaceEdgeDimensionTest, OutputsFollowTheNumberOfParts) {
    auto tool = AddTool<Dimension>();
    const char* const names[] = {"Height 1", "Height 2", "Height 3", "Width 1", "Width 2"};
    ASSERT_EQ(tool->GetOutputParameters().size(), 5u);
    for (std::uint32_t key = 0; key < 5; ++key) {
        EXPECT_EQ(Output(*tool, key).GetName(), names[key]);
        EXPECT_EQ(Output(*tool, key).IsActive(), key < 3);
    }
    struct CountCase {
        int number;
        std::size_t outputs;
    };
    // n parts give 2n - 1 outputs, so 5 gives 9. Zero and negative numbers give none, and 100000
    // is cut to 100 parts, hence 199.
    const CountCase cases[] = {{5, 9}, {3, 5}, {1, 1}, {0, 0}, {-4, 0}, {100000, 199}};
    for (const auto& c : cases) {
        SetNumber(*tool, c.number);
        ASSERT_EQ(tool->GetOutputParameters().size(), c.outputs) << c.number;
        for (std::uint32_t key = 0; key < c.outputs; ++key) {
            // Recovers the number of parts from the number of outputs: (9 + 1) / 2 is 5, so keys 0
            // to 4 are heights. For 100000 this gives the clamped 100.
            const auto n = (c.outputs + 1) / 2;
            EXPECT_EQ(Output(*tool, key).GetName(), key < n ? "Height {0}" : "Width {0}") << key;
            EXPECT_EQ(Output(*tool, key).IsActive(), key < n);
        }
    }
    // The same count again keeps the outputs as they are.
    SetNumber(*tool, 3);
    // A rebuilt output would be a new object with its own identifier, so an unchanged one shows
    // that nothing was rebuilt.
    const std::string guid = Output(*tool, 4).GetRunTimeGuid();
    SetNumber(*tool, 3);
    EXPECT_EQ(Output(*tool, 4).GetRunTimeGuid(), guid);
}

TEST_F(SurfaceEdgeDimensionTest, PlateausGiveHeightsAndGapWidths) {
    auto tool = MakeDimensionTool();
    ASSERT_EQ(Run(*tool, Plateaus()), kPointCloudStatusOk);
    // Three heights and then the two widths, in output order.
    const double expected[] = {1.0, 2.0, 3.0, 2.0, 3.0};
    for (std::uint32_t key = 0; key < 5; ++key) {
        EXPECT_EQ(State(*tool, key), 0) << key;
        EXPECT_NEAR(Value(*tool, key), expected[key], 1e-6) << key;
    }
    std::size_t cyan = 0;
    // Each path crosses both gaps and so gives two lines.
    EXPECT_EQ(Lines(*tool, &cyan), 2 * tool->GetPathWidths().size());
    EXPECT_EQ(cyan, tool->GetPathWidths().size()) << "only the 2 mm gap is at the nominal width";

    // Four parts asked for: no path has three gaps, nothing is measured;
    // every output keeps the value it had, marked not valid.
    SetNumber(*tool, 4);
    // Four parts make seven new outputs. Their values are noted before the run to show that it
    // changes the states alone.
    std::array<double, 7> held{};
    for (std::uint32_t key = 0; key < 7; ++key) {
        held[key] = Value(*tool, key);
    }
    ASSERT_EQ(Run(*tool, Plateaus()), kPointCloudStatusOk);
    for (std::uint32_t key = 0; key < 7; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
        EXPECT_EQ(Value(*tool, key), held[key]) << key;
    }
    EXPECT_EQ(Lines(*tool), 0u);

    // "Number" changed between runs: the last run's gaps are drawn by their
    // own count, and the next run fills the new outputs.
    SetNumber(*tool, 3);
    ASSERT_EQ(Run(*tool, Plateaus()), kPointCloudStatusOk);
    // The outputs shrink to three at once, while the stored paths still hold two gaps each until
    // the next run.
    SetNumber(*tool, 2);
    EXPECT_EQ(Lines(*tool), 2 * tool->GetPathWidths().size());
    ASSERT_EQ(Run(*tool, Plateaus()), kPointCloudStatusOk);
    EXPECT_EQ(State(*tool, 0), 1) << "no path has exactly one gap";
    // A single part has no gap beside it, so one height output remains and no line is drawn.
    SetNumber(*tool, 1);
    ASSERT_EQ(Run(*tool, Plateaus()), kPointCloudStatusOk);
    EXPECT_EQ(tool->GetOutputParameters().size(), 1u);
    EXPECT_EQ(Lines(*tool), 0u);
}

TEST_F(SurfaceEdgeDimensionTest, NoCloudNoGapsAndFailedAnchoringGiveNoResult) {
    auto tool = MakeDimensionTool();
    ASSERT_EQ(Run(*tool, Plateaus()), kPointCloudStatusOk);
    // Heights 1, 2, 3 and widths 2, 3 stay, marked not valid.
    const double measured[] = {1.0, 2.0, 3.0, 2.0, 3.0};
    // Expects the first run's numbers still in the outputs, with state 1 telling that they are not
    // from a valid result.
    const auto expectKept = [&] {
        for (std::uint32_t key = 0; key < 5; ++key) {
            EXPECT_EQ(State(*tool, key), 1) << key;
            EXPECT_NEAR(Value(*tool, key), measured[key], 1e-6) << key;
        }
    };
    const auto paths = tool->GetPathWidths().size();
    // Guards the comparisons below, which would prove nothing if the first run had found no path.
    ASSERT_GT(paths, 0u);
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    expectKept();
    // The last run's gaps stay drawn.
    EXPECT_EQ(tool->GetPathWidths().size(), paths);
    EXPECT_EQ(tool->GetEdgePoints().size(), paths);
    // A flat cloud without holes has no gap to measure, yet the run itself counts as successful.
    EXPECT_EQ(Run(*tool, testing::MakeFlatMesh(200, 40, 0.1, 0.1, 0.0, 0.0, 1.0F)), kPointCloudStatusOk);
    expectKept();
    // A max gap of at most half the pitch: no path yields anything.
    SetFloat(*tool, Dimension::kMaxGapInput, 0.04F);
    Refresh(*tool);
    EXPECT_EQ(Run(*tool, Plateaus()), kPointCloudStatusOk);
    EXPECT_EQ(State(*tool, 3), 1);
    // The working gap is restored before anchoring is made to fail, so that the anchoring is the
    // only reason left for a missing result.
    SetFloat(*tool, Dimension::kMaxGapInput, 0.5F);
    Refresh(*tool);
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, Plateaus()), kPointCloudStatusAnchoringFailed);
    expectKept();
}

TEST_F(SurfaceEdgeDimensionTest, NothingDrawnIsNotFinite) {
    auto tool = MakeDimensionTool();
    // One cloud with gaps, no cloud at all and one without gaps, so the drawing is checked with
    // and without a measurement.
    ExpectFiniteDrawings(*tool,
                         {Plateaus(), nullptr, testing::MakeFlatMesh(200, 40, 0.1, 0.1, 0.0, 0.0, 1.0F)});
}

TEST_F(SurfaceEdgeDimensionTest, AStoredToolComesBackAndADamagedOneIsRefused) {
    auto tool = MakeDimensionTool();
    SetNumber(*tool, 3);
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    // The copy shares the tool's type but needs its own run time identifier, since both end up in
    // the same job.
    auto loaded = std::make_shared<Dimension>(tool->GetGuid(), utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    job_.AppendTool(loaded);
    Refresh(*loaded);
    loaded->PostConfluenceProcess();
    ASSERT_EQ(Run(*loaded, Plateaus()), kPointCloudStatusOk);
    // Output 4 is the second width. Getting 3 from it shows that the inputs needed for the
    // measurement came back from the stored tree.
    EXPECT_NEAR(Value(*loaded, 4), 3.0, 1e-6);

    Json::Value damaged = stored;
    for (auto& input : damaged["input_parameters"]) {
        if (input["index"].asUInt() == Dimension::kRegionInput) {
            // Leaves three of the region's seven values, so the check of the tree stops at region
            // value 3 and the load is refused.
            input["value"]["group"].resize(3);
        }
    }
    auto refused = std::make_shared<Dimension>(tool->GetGuid(), utility::UUID::GenerateUUID());
    EXPECT_FALSE(refused->ConvertFromJsonValue(damaged));
}

}  // namespace
}  // namespace Quorvane::tools
