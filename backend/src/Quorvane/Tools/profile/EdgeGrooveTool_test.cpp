/*
 * The tests run the tool on synthetic profiles of 301 points spaced 0.1 apart and compare its
 * outputs, status and drawing with values worked out by hand. The fixture puts one tool into a
 * job, and most tests push profiles through job_.Frame. Where the status returned by Vek matters,
 * PreVek, Vek and PostVek are called directly in that order. Validity 0 stands for a measured
 * value and 1 for none.
 */
#include "Quorvane/Tools/profile/EdgeGrooveTool.h"

#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kEdgeGrooveToolGuid = "9784252D-97F3-4CD9-B688-C5C7D2DDD379";

// X 0 .. 30 at 0.1: z 0 with a floor `depth` down over [5, 25).
std::shared_ptr<scan::ProfileData> GrooveBetweenWalls(double depth) {
    // The limits sit just below 5 and 25 so that rounding in the computed X cannot move a grid
    // point across them. The last high point is then at 4.9 and the first low one at 5.0, which
    // puts the edge centre at 4.95.
    return std::make_shared<scan::ProfileData>(testing::UniformProfile(
        0.0, 0.1, 301, [depth](double x) { return x > 4.999 && x < 24.999 ? -depth : 0.0; }));
}

// Level z = 0 with its points over X 9.1 .. 20.9 missing.
std::shared_ptr<scan::ProfileData> GrooveWithMissingFloor() {
    auto profile = testing::UniformProfile(0.0, 0.1, 301, [](double) { return 0.0; });
    // Indices 91 to 209 are X 9.1 to 20.9, so the nearest points left are index 90 at 9.0 and
    // index 210 at 21.0. Those are the ends the tool should report.
    for (std::size_t i = 91; i <= 209; ++i) {
        profile.profile_data_z32[i] = scan::InvalidValue;
    }
    return std::make_shared<scan::ProfileData>(profile);
}

// Holds one tool with the default thresholds, width 5 and height 10, which the expected results
// depend on. Changes to the inputs are followed by job_.Edited before the next frame is run.
class EdgeGrooveToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<EdgeGrooveTool>(kEdgeGrooveToolGuid);
        // With the region unchecked, the expected values need not allow for any limits it would
        // set.
        Group(EdgeGrooveTool::RegionInput)->SetChecked(false);
        for (std::uint32_t index = 0; index < EdgeGrooveTool::OutputCount; ++index) {
            // DrawResults skips an output whose view is not active, so the drawing test needs
            // this.
            OutputValue(*tool_, index).SetActive(true);
        }
        job_.Edited(*tool_);
    }
    void SetFloat(std::uint32_t input, float value) {
        testing::SetFloatInput(*tool_, input, value);
        job_.Edited(*tool_);
    }
    std::shared_ptr<parameter::GroupParameter> Group(std::uint32_t input) const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(input));
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }

    testing::EdgeToolJob job_;
    std::shared_ptr<EdgeGrooveTool> tool_;
};

// Runs both searches through one table. The walls 15 deep pass the height threshold of 10, while
// those 8 deep fail it and have no missing points to fall back on. The missing floor has no step
// at all, but its run of 21.0 - 9.0 = 12 exceeds the width threshold of 5. With null edges
// included, the same profile must give nothing.
TEST_F(EdgeGrooveToolTest, WallsOrAMissingFloorGiveTheGroove) {
    struct Case {
        const char* name;
        std::shared_ptr<scan::ProfileData> profile;
        float stepWidth;
        bool includeNull;
        double left;  // NaN: no groove
        double right;
        double width;
    };
    const double none = std::nan("");
    const Case cases[] = {
        // Feet half a step width outside the edge centres 4.95 and 24.95.
        {"walls 15 deep", GrooveBetweenWalls(15.0), 0.0F, false, 4.95, 24.95, 20.0},
        {"walls, step width 1", GrooveBetweenWalls(15.0), 1.0F, false, 4.0, 25.0, 21.0},
        {"walls 8 deep", GrooveBetweenWalls(8.0), 0.0F, false, none, none, none},
        // A gap has no walls: its width is 0.
        {"missing floor", GrooveWithMissingFloor(), 0.0F, false, 9.0, 21.0, 0.0},
        {"missing floor filled", GrooveWithMissingFloor(), 0.0F, true, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one tool, so both settings are written every time; otherwise a case
        // would inherit them from the one before.
        SetFloat(EdgeGrooveTool::StepWidthInput, c.stepWidth);
        Group(EdgeGrooveTool::NullEdgesInput)->SetChecked(c.includeNull);
        job_.Edited(*tool_);
        job_.Frame(c.profile);
        if (std::isnan(c.left)) {
            // A failure must reach all eight outputs, so that none still shows the groove of an
            // earlier case.
            for (std::uint32_t index = 0; index < EdgeGrooveTool::OutputCount; ++index) {
                EXPECT_EQ(Valid(index), 1) << index;
                EXPECT_TRUE(std::isnan(Value(index))) << index;
            }
            continue;
        }
        for (std::uint32_t index = 0; index < EdgeGrooveTool::OutputCount; ++index) {
            // An assertion rather than an expectation: the numbers below mean nothing if an output
            // is invalid.
            ASSERT_EQ(Valid(index), 0) << index;
        }
        EXPECT_NEAR(Value(EdgeGrooveTool::LeftX), c.left, 1e-9);
        EXPECT_NEAR(Value(EdgeGrooveTool::RightX), c.right, 1e-9);
        EXPECT_NEAR(Value(EdgeGrooveTool::LeftZ), 0.0, 1e-12);
        EXPECT_NEAR(Value(EdgeGrooveTool::MiddleX), (c.left + c.right) / 2.0, 1e-9);
        EXPECT_NEAR(Value(EdgeGrooveTool::MiddleZ), 0.0, 1e-12);
        EXPECT_NEAR(Value(EdgeGrooveTool::Distance), c.right - c.left, 1e-9);
        EXPECT_NEAR(Value(EdgeGrooveTool::Width), c.width, 1e-9);
    }
}

// A ridge 15 high has both edges with enough height, but in the wrong order. The rising edge near
// 4.95 minus the falling one near 24.95 is about -20, which fails the width test, and no points
// are missing for the second search.
TEST_F(EdgeGrooveToolTest, RisingBeforeFallingIsNoGroove) {
    job_.Frame(std::make_shared<scan::ProfileData>(testing::UniformProfile(
        0.0, 0.1, 301, [](double x) { return x > 4.999 && x < 24.999 ? 15.0 : 0.0; })));
    EXPECT_EQ(Valid(EdgeGrooveTool::MiddleX), 1);
    EXPECT_TRUE(std::isnan(Value(EdgeGrooveTool::Width)));
    // FindWalls switches the direction to rising for its second search, so this shows that it is
    // put back even when no groove is found.
    EXPECT_EQ(tool_->SearchSettings().direction, 2);  // left at falling
}

TEST_F(EdgeGrooveToolTest, FramesThatCannotBeMeasuredLeaveNoValue) {
    job_.Frame(GrooveBetweenWalls(15.0));
    // Proves that the outputs were valid first, so the invalid ones below come from the rejected
    // frame and not from the initial state.
    ASSERT_EQ(Valid(EdgeGrooveTool::Width), 0);
    auto loose = GrooveBetweenWalls(15.0);
    loose->uniform_sampling = false;
    tool_->PreVek();
    EXPECT_EQ(tool_->Vek({true, {loose}}, {}), kStatusNotUniform);
    tool_->PostVek();
    EXPECT_EQ(Valid(EdgeGrooveTool::Width), 1);
    EXPECT_TRUE(std::isnan(Value(EdgeGrooveTool::MiddleX)));

    // Makes the outputs valid again before the next rejected frame.
    job_.Frame(GrooveBetweenWalls(15.0));
    tool_->PreVek();
    // Two profiles in one group cannot be measured, yet the status stays that of the base class;
    // only the outputs turn invalid.
    EXPECT_EQ(tool_->Vek({true, {GrooveBetweenWalls(15.0), GrooveBetweenWalls(15.0)}}, {}), kStatusOk);
    tool_->PostVek();
    EXPECT_EQ(Valid(EdgeGrooveTool::Distance), 1);
}

TEST_F(EdgeGrooveToolTest, InputsAndOutputsAsDeclared) {
    const char* inputs[] = {"Region",         "Width Threshold",    "Height Threshold",
                            "Step Threshold", "Step Smoothing",     "Step Width",
                            "Max Gap",        "Include Null Edges", "Show Detail"};
    // The keys start at 1, and the names must come in the order of the Input enum, since InitTool
    // numbers the parameters as it appends them.
    for (std::uint32_t key = 1; key <= 9; ++key) {
        EXPECT_EQ(tool_->GetInputParameterByIndex(key)->GetName(), inputs[key - 1]) << key;
    }
    const auto thresholds = std::dynamic_pointer_cast<parameter::FloatValueParameter>(
        tool_->GetInputParameterByIndex(EdgeGrooveTool::HeightThresholdInput));
    EXPECT_FLOAT_EQ(std::get<1>(thresholds->Value().first), 10.0F);
    EXPECT_EQ(OutputValue(*tool_, EdgeGrooveTool::Width).GetName(), "Width");
    EXPECT_EQ(OutputValue(*tool_, EdgeGrooveTool::MiddleZ).GetTag(), 64U);
    EXPECT_TRUE(tool_->GetOutputFeatures().empty());
}

// The groove has its middle at (14.95, 0) and a width of 20, so the line must run from Z 0 - 20 =
// -20 up to 0.
TEST_F(EdgeGrooveToolTest, WidthIsDrawnAsAVerticalLineEndingAtTheMiddle) {
    job_.Frame(GrooveBetweenWalls(15.0));
    const auto batch = testing::DrawnBatch(*tool_);
    const std::string widthGuid = OutputValue(*tool_, EdgeGrooveTool::Width).GetRunTimeGuid();
    std::size_t widthLines = 0;
    std::size_t texts = 0;
    for (const auto& item : batch->GetPrimitives()) {
        texts += std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item) ? 1 : 0;
        const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item);
        // The middle and distance outputs draw lines as well, so only those carrying the width
        // output's identifier are counted.
        if (!line || item->GetTargetRunTimeGuid() != widthGuid) {
            continue;
        }
        ++widthLines;
        EXPECT_NEAR(line->start_point[0], 14.95, 1e-9);
        EXPECT_NEAR(line->start_point[1], -20.0, 1e-9);
        EXPECT_NEAR(line->end_point[1], 0.0, 1e-12);
        EXPECT_TRUE(line->start_arrow_visible && line->end_arrow_visible);
    }
    EXPECT_EQ(widthLines, 1U);
    EXPECT_EQ(texts, 2U);  // "Distance" and "Width" have no text
}

TEST_F(EdgeGrooveToolTest, StoredToolWithoutItsRegionValuesIsRefused) {
    // The pair holds the result of reading with the region first and without it second; the
    // refusal comes from the check in ConvertFromJsonValue.
    EXPECT_EQ(testing::ReadsStoredFormWithAndWithoutRegion(*tool_, kEdgeGrooveToolGuid),
              std::make_pair(true, false));
}

}  // namespace
}  // namespace Quorvane::tools
