/*
 * Runs frames through a boundingbox tool inside a small test job and checks its output values,
 * validity codes, point features and drawn primitives. The fixture starts with the features on and
 * the region off, and a test that changes parameters reports the edit to the job before sending
 * the next frame. Validity 0 marks a usable result; 1 goes with NaN outputs when there is no box.
 * Profiles are mostly uniform grids in which a height of 1e9 stands for a point that does not
 * count.
 */
#include "Quorvane/Tools/profile/BoundingboxTool.h"

#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kBoxToolGuid = "CFE07E6E-1D31-47F5-9489-EE0784B79806";

class BoundingboxToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<BoundingboxTool>(kBoxToolGuid);
        // The tests read features as well as outputs, so all of them are switched on before the
        // edit that SwitchRegion reports.
        for (std::uint32_t feature = 0; feature < BoundingboxTool::FeatureCount; ++feature) {
            testing::ActivateFeature(*tool_, feature);
        }
        SwitchRegion(false);
    }
    // Reporting the edit makes the tool act on the new check state at once: the last part of the
    // region test finds the group folded before another frame arrives.
    void SwitchRegion(bool on) {
        Region()->SetChecked(on);
        job_.Edited(*tool_);
    }
    // The cast gives null if the input is not a group, and callers use the result directly, so
    // kRegionInput has to stay the index of the region group.
    std::shared_ptr<parameter::GroupParameter> Region() const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(
            tool_->GetInputParameterByIndex(BoundingboxTool::kRegionInput));
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }
    // Features are held to their validity alone, because their coordinates may still be those of
    // an earlier box.
    void ExpectNoBox() const {
        for (std::uint32_t index = 0; index < BoundingboxTool::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << index;
            EXPECT_TRUE(std::isnan(Value(index))) << index;
        }
        for (std::uint32_t feature = 0; feature < BoundingboxTool::FeatureCount; ++feature) {
            EXPECT_EQ(testing::PointFeatureX(*tool_, feature).second, 1) << feature;
        }
    }

    testing::EdgeToolJob job_;
    std::shared_ptr<BoundingboxTool> tool_;
};

TEST_F(BoundingboxToolTest, SingleValidPointGivesAOneColumnBox) {
    auto profile = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [](double) { return 1e9; }));
    // Sample 120 lies at x = 120 * 0.1 = 12 and is the only one with a usable height.
    profile->profile_data_z32[120] = 3.0;
    job_.Frame(profile);
    for (std::uint32_t index = 0; index < BoundingboxTool::OutputCount; ++index) {
        // Stops the test on an invalid output, so that the comparisons below do not run on NaN.
        ASSERT_EQ(Valid(index), 0) << index;
    }
    EXPECT_NEAR(Value(BoundingboxTool::X), 12.0, 1e-9);
    EXPECT_NEAR(Value(BoundingboxTool::Z), 3.0, 1e-9);
    // A point on a grid fills a column one pitch wide and 0.001 high. Half of each goes to either
    // side: left is 12 - 0.05 = 11.95, top is 3 + 0.0005 = 3.0005.
    EXPECT_NEAR(Value(BoundingboxTool::Width), 0.1, 1e-9);
    EXPECT_NEAR(Value(BoundingboxTool::Height), 0.001, 1e-9);
    EXPECT_NEAR(Value(BoundingboxTool::GlobalX), 12.0, 1e-9);
    EXPECT_EQ(Value(BoundingboxTool::GlobalY), 0.0);
    EXPECT_EQ(Value(BoundingboxTool::GlobalAngle), 0.0);
    EXPECT_NEAR(Value(BoundingboxTool::LeftTopX), 11.95, 1e-9);
    EXPECT_NEAR(Value(BoundingboxTool::LeftTopZ), 3.0005, 1e-9);
    const auto corner = testing::PointFeatureX(*tool_, BoundingboxTool::CornerPoint);
    EXPECT_NEAR(corner.first, 11.95, 1e-9);
    EXPECT_EQ(corner.second, 0);
    // The corner feature is the lower left corner: its height is 3 - 0.0005, while the left top
    // outputs share its x.
    EXPECT_NEAR(testing::PointFeatureValue(*tool_, BoundingboxTool::CornerPoint, true).first, 2.9995, 1e-9);

    // Only "X" is active: the outline, the centre line, the marker and the text,
    // then the white markers of the centre and corner points.
    const auto batch = testing::DrawnBatch(*tool_);
    int lines = 0;
    int markers = 0;
    int texts = 0;
    for (const auto& item : batch->GetPrimitives()) {
        lines += std::dynamic_pointer_cast<primitive::LinePrimitive>(item) ? 1 : 0;
        markers += std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(item) ? 1 : 0;
        texts += std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item) ? 1 : 0;
    }
    // Four sides plus the centre line make five lines; one marker of the output and two of the
    // features make three.
    EXPECT_EQ(lines, 5);
    EXPECT_EQ(markers, 3);
    EXPECT_EQ(texts, 1);
}

// The primitives of one output, one line each: kind and points.
std::string DescribeBox(const primitive::PrimitiveBatch& batch) {
    // The default stream format keeps six significant digits, which hides rounding noise, and
    // prints a negative zero as "-0", so the expected texts contain that too.
    std::ostringstream text;
    for (const auto& item : batch.GetPrimitives()) {
        // Ticks are tried before lines, so a tick that also casts to a line is still listed as a
        // tick. Primitives of other kinds are passed over without a trace.
        if (const auto tick = std::dynamic_pointer_cast<primitive::FixedPixLengthLinePrimitive>(item)) {
            text << "tick (" << tick->start_point[0] << "," << tick->start_point[1] << ")("
                 << tick->direction[0] << "," << tick->direction[1] << ")\n";
        } else if (const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item)) {
            text << (line->start_arrow_visible && line->end_arrow_visible ? "arrowed (" : "line (")
                 << line->start_point[0] << "," << line->start_point[1] << ")(" << line->end_point[0] << ","
                 << line->end_point[1] << ")\n";
        } else if (const auto marker = std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(item)) {
            text << "marker (" << marker->position[0] << "," << marker->position[1] << ")\n";
        } else if (const auto label = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
            text << "label " << label->value_tag << "\n";
        }
    }
    return text.str();
}

// Points (10, 1) and (20, 3) on a 1 mm grid: left 9.5, right 20.5, top
// 3.0005, bottom 0.9995, middle z 0.9995 + 2.001 / 2 = 2, centre x 15.
TEST_F(BoundingboxToolTest, WidthAndHeightDrawTheirEndsInOrder) {
    // Active features would add their own markers to the batch and break the exact text
    // comparison.
    for (std::uint32_t feature = 0; feature < BoundingboxTool::FeatureCount; ++feature) {
        tool_->GetOutputFeatures().at(feature)->SetActive(false);
    }
    auto profile = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 1.0, 31, [](double) { return 1e9; }));
    profile->profile_data_z32[10] = 1.0;
    profile->profile_data_z32[20] = 3.0;
    const std::string outline =
        "line (9.5,3.0005)(20.5,3.0005)\nline (20.5,3.0005)(20.5,0.9995)\n"
        "line (20.5,0.9995)(9.5,0.9995)\nline (9.5,3.0005)(9.5,0.9995)\n";
    struct Case {
        std::uint32_t output;
        std::string drawn;
    };
    // The whole text is compared, so drawing order counts. Height marks its top end first, yet its
    // arrow runs from bottom to top. Each end has two ticks pointing in opposite directions, at
    // right angles to the measured length.
    const Case cases[] = {
        {BoundingboxTool::Width, outline + "marker (9.5,2)\ntick (9.5,2)(0,-1)\ntick (9.5,2)(-0,1)\n"
                                           "marker (20.5,2)\ntick (20.5,2)(0,-1)\ntick (20.5,2)(-0,1)\n"
                                           "arrowed (9.5,2)(20.5,2)\nlabel Width:\n"},
        {BoundingboxTool::Height, outline +
                                      "marker (15,3.0005)\ntick (15,3.0005)(-1,0)\ntick (15,3.0005)(1,-0)\n"
                                      "marker (15,0.9995)\ntick (15,0.9995)(-1,0)\ntick (15,0.9995)(1,-0)\n"
                                      "arrowed (15,0.9995)(15,3.0005)\nlabel Height:\n"},
    };
    for (const Case& c : cases) {
        for (std::uint32_t index = 0; index < BoundingboxTool::OutputCount; ++index) {
            // With one output active at a time, the batch holds the primitives of that output
            // alone.
            OutputValue(*tool_, index).SetActive(index == c.output);
        }
        job_.Edited(*tool_);
        job_.Frame(profile);
        EXPECT_EQ(DescribeBox(*testing::DrawnBatch(*tool_)), c.drawn) << c.output;
    }
}

TEST_F(BoundingboxToolTest, TooFewPointsOrAnEmptyRegionGiveNoBox) {
    // Three loose points are too few for a box, whereas one valid point was enough on the grid
    // above.
    job_.Frame(std::make_shared<scan::ProfileData>(testing::PointProfile({1.0, 2.0, 3.0}, {1.0, 2.0, 1.0})));
    ExpectNoBox();

    SwitchRegion(true);
    testing::PlaceRegionGroup(Region(), 20.0, 5.0, 5.0, 2.0);
    // SwitchRegion reported its edit before the region was placed, so the new position needs an
    // edit of its own.
    job_.Edited(*tool_);
    job_.Frame(std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [](double) { return 1.0; })));
    ExpectNoBox();
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));

    // Unchecking turns the dragger off, folds the group and measures everything.
    SwitchRegion(false);
    EXPECT_TRUE(Region()->IsCollapsed());
    EXPECT_FALSE(Region()->GetParameter(0)->IsActive());
    job_.Frame(std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [](double) { return 1.0; })));
    EXPECT_EQ(Valid(BoundingboxTool::Width), 0);
    // 301 points at pitch 0.1 span 30.0, and half a pitch at each end makes 30.1.
    EXPECT_NEAR(Value(BoundingboxTool::Width), 30.1, 1e-9);
}

TEST_F(BoundingboxToolTest, UnusableFramesNeverLeaveAValue) {
    const double nan = std::nan("");
    auto nanX = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 50, [](double) { return 1.0; }));
    for (auto& x : nanX->profile_data_x32) {
        x = nan;
    }
    auto shortZ = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 50, [](double) { return 1.0; }));
    // Clearing x while the heights stay leaves arrays of different length.
    shortZ->profile_data_x32.clear();
    for (const auto& profile :
         {std::shared_ptr<scan::ProfileData>(), std::make_shared<scan::ProfileData>(), nanX, shortZ}) {
        // Each round starts with a good frame, so there is a real result that the unusable frame
        // could wrongly leave behind.
        job_.Frame(std::make_shared<scan::ProfileData>(
            testing::UniformProfile(0.0, 0.1, 50, [](double) { return 1.0; })));
        ASSERT_EQ(Valid(BoundingboxTool::X), 0);
        // Indices 2 and 0 are LeftTopPoint and CenterPoint. Their values are kept for an exact
        // comparison after the unusable frame.
        const double leftTop = testing::PointFeatureX(*tool_, 2).first;
        const double centre = testing::PointFeatureX(*tool_, 0).first;
        job_.Frame(profile);
        ExpectNoBox();
        // The last box's corners stay, invalid; without a profile its centre too.
        EXPECT_EQ(testing::PointFeatureX(*tool_, 2).first, leftTop);
        if (!profile) {
            EXPECT_EQ(testing::PointFeatureX(*tool_, 0).first, centre);
        }
        EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
    }
}

}  // namespace
}  // namespace Quorvane::tools
