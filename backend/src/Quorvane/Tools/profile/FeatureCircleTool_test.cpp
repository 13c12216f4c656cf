/*
 * Checks the gap calculation on its own, then the whole tool inside a small job whose source
 * publishes two circles. The fixture selects both circles, a test sets their numbers, and Frame
 * runs the tool so that the outputs can be read back. OutputOf gives a pair of value and status,
 * where 0 means measured and 1 means no valid result. The last test also looks at what the tool
 * draws, in drawing order.
 */
#include "Quorvane/Tools/profile/FeatureCircleTool.h"

#include "Quorvane/Tools/profile/LineToolsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Quorvane::tools {
namespace {

using testing::LineFeatureSource;
using testing::OutputOf;
using Point = FeatureCircleTool::Point;

constexpr const char* kFeatureCircleGuid = "39CF52FB-1D88-4264-892F-E34F443FF340";

TEST(FeatureCircleGapsTest, SideGapsAlongTheLineThroughTheCentres) {
    // Centres closer than 0.001 in x: the upright branch; equal gaps take the lower pair.
    const auto upright = FeatureCircleTool::SideGaps({0, 0, 10, 0}, {0.0005, 0, 12, 0});
    // Both circles are treated as standing at x 0: the lower edges are -10 and -12 and the upper
    // edges 10 and 12, so both gaps are 2. The 0.0005 between the centres does not show up in the
    // pairs either.
    EXPECT_FLOAT_EQ(upright.min_distance, 2.0F);
    EXPECT_FLOAT_EQ(upright.max_distance, 2.0F);
    EXPECT_EQ(upright.min_pair, (std::array<Point, 2>{Point{0, -10}, Point{0, -12}}));
    EXPECT_EQ(upright.max_pair, (std::array<Point, 2>{Point{0, 10}, Point{0, 12}}));
    const auto level = FeatureCircleTool::SideGaps({0, 0, 10, 0}, {1, 0, 12, 0});
    // With the centres 1 apart, the left edges are -10 and 1 - 12 = -11, a gap of 1, and the right
    // edges are 10 and 1 + 12 = 13, a gap of 3.
    EXPECT_FLOAT_EQ(level.min_distance, 1.0F);
    EXPECT_FLOAT_EQ(level.max_distance, 3.0F);
    EXPECT_EQ(level.min_pair, (std::array<Point, 2>{Point{-10, 0}, Point{-11, 0}}));
    EXPECT_EQ(level.max_pair, (std::array<Point, 2>{Point{10, 0}, Point{13, 0}}));
}

class FeatureCircleToolTest : public ::testing::Test {
protected:
    // Both references are bound here, so a test that only changes circle numbers need not select
    // anything again.
    void SetUp() override {
        tool_ = job_.Add<FeatureCircleTool>(kFeatureCircleGuid);
        job_.ChooseFeature(*tool_, FeatureCircleTool::g_circle_feature_ref_input_param_index1_,
                           job_.source->Guid(LineFeatureSource::C1));
        job_.ChooseFeature(*tool_, FeatureCircleTool::g_circle_feature_ref_input_param_index2_,
                           job_.source->Guid(LineFeatureSource::C2));
    }
    // One run of the tool in job order. Empty mesh groups are enough because the circles come from
    // the source and not from a cloud.
    void Frame() {
        tool_->PreVek();
        tool_->Vek(Tool::MeshGroup{}, Tool::MeshGroup{});
        tool_->PostVek();
    }

    testing::LineToolsJob job_;
    std::shared_ptr<FeatureCircleTool> tool_;
};

TEST_F(FeatureCircleToolTest, CentreOffsetsAndGapsOfTwoPublishedCircles) {
    EXPECT_EQ(tool_->GetToolClassify(), Tool::ClassifyPointCloud);
    // SetCircle takes x, y, z and then the radius, whereas FeatureCircleTool::Circle lists the
    // radius before z.
    job_.source->SetCircle(LineFeatureSource::C1, 0, 0, 0, 10);
    job_.source->SetCircle(LineFeatureSource::C2, 3, 4, 10, 12);
    Frame();
    // The order follows the Output enum: offsets 3 and 4, centre distance sqrt(9 + 16) = 5, height
    // difference 10. The first two zeros are fillers that the loop skips, because the gaps are
    // compared with a tolerance below.
    const double expected[FeatureCircleTool::OutputCount] = {0, 0, 3, 4, 5, 10};
    for (std::uint32_t output = FeatureCircleTool::DiffX; output < FeatureCircleTool::OutputCount; ++output) {
        EXPECT_EQ(OutputOf(*tool_, output), std::make_pair(expected[output], 0)) << output;
    }
    // Along the centre line: circle 1 at -10 and 10, circle 2 at 5 - 12 and 5 + 12.
    EXPECT_NEAR(OutputOf(*tool_, FeatureCircleTool::MinDistance).first, 3.0, 1e-5);
    // The near pair is -10 and -7, 3 apart; the far pair is 10 and 17, 7 apart.
    EXPECT_NEAR(OutputOf(*tool_, FeatureCircleTool::MaxDistance).first, 7.0, 1e-5);
}

// Before its first run a new tool offers no value, not a measured 0.
TEST_F(FeatureCircleToolTest, NewToolOutputsHoldNoValue) {
    for (std::uint32_t output = 0; output < FeatureCircleTool::OutputCount; ++output) {
        EXPECT_TRUE(std::isnan(OutputOf(*tool_, output).first)) << output;
        EXPECT_EQ(OutputOf(*tool_, output).second, 1) << output;
    }
}

TEST_F(FeatureCircleToolTest, NoResultWithoutTwoUsableCircles) {
    // Each case spoils one thing after a good frame, so a failure points at a single condition.
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // The status case leaves the radius at a usable 10 and sets only its status to 1, which shows
    // that a good number alone does not pass. Value index 3 is the radius and index 0 the centre
    // x.
    const Case cases[] = {
        {"second circle unselected",
         [this] {
             job_.ChooseFeature(*tool_, FeatureCircleTool::g_circle_feature_ref_input_param_index2_, "");
         }},
        {"radius without value", [this] { job_.source->SetValue(LineFeatureSource::C1, 3, 10, 1); }},
        {"radius not a number", [this] { job_.source->SetValue(LineFeatureSource::C1, 3, NAN); }},
        {"negative radius", [this] { job_.source->SetValue(LineFeatureSource::C2, 3, -1); }},
        {"centre infinite", [this] { job_.source->SetValue(LineFeatureSource::C2, 0, INFINITY); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selection and numbers are restored on every round, since the case before may have
        // cleared the second reference or left a bad value in the source.
        job_.ChooseFeature(*tool_, FeatureCircleTool::g_circle_feature_ref_input_param_index2_,
                           job_.source->Guid(LineFeatureSource::C2));
        job_.source->SetCircle(LineFeatureSource::C1, 0, 0, 0, 10);
        job_.source->SetCircle(LineFeatureSource::C2, 1, 0, 0, 12);
        Frame();
        // The frame must be valid first; otherwise the gaps remembered below would not prove that
        // a failed run keeps the last measured numbers.
        ASSERT_EQ(OutputOf(*tool_, FeatureCircleTool::MinDistance).second, 0);
        const double gaps[2] = {OutputOf(*tool_, FeatureCircleTool::MinDistance).first,
                                OutputOf(*tool_, FeatureCircleTool::MaxDistance).first};
        c.arrange();
        Frame();
        // The two gaps keep their numbers, invalid; the rest has no value.
        EXPECT_EQ(OutputOf(*tool_, FeatureCircleTool::MinDistance), std::make_pair(gaps[0], 1));
        EXPECT_EQ(OutputOf(*tool_, FeatureCircleTool::MaxDistance), std::make_pair(gaps[1], 1));
        for (std::uint32_t output = FeatureCircleTool::DiffX; output < FeatureCircleTool::OutputCount;
             ++output) {
            EXPECT_TRUE(std::isnan(OutputOf(*tool_, output).first)) << output;
            EXPECT_EQ(OutputOf(*tool_, output).second, 1) << output;
        }
        EXPECT_TRUE(std::isnan(tool_->Centres()[0][0]));
    }
}

TEST_F(FeatureCircleToolTest, DrawsTheOutlinesAndTheGapOfEachActiveOutput) {
    job_.source->SetCircle(LineFeatureSource::C1, 0, 0, 0, 10);
    job_.source->SetCircle(LineFeatureSource::C2, 1, 0, 0, 12);
    // With a single active output, one gap is drawn and there is one run-time GUID that all items
    // can carry.
    testing::OutputValue(*tool_, FeatureCircleTool::MinDistance).SetActive(false);
    testing::OutputValue(*tool_, FeatureCircleTool::MaxDistance).SetActive(true);
    job_.Edited(*tool_);
    Frame();
    const auto batch = testing::DrawTool(*tool_, false);
    const auto& items = batch->GetPrimitives();
    // The positions are part of the check: an outline comes first, a gap marker is third, and the
    // gap line and its label close the list.
    ASSERT_EQ(items.size(), 7U);
    const auto outline = std::dynamic_pointer_cast<primitive::Circle3DPrimitive>(items[0]);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->GetTarget(), 1);
    EXPECT_EQ(outline->radius, 10.0F);
    const auto marker = std::dynamic_pointer_cast<primitive::PointMarker3DPrimitive>(items[2]);
    ASSERT_TRUE(marker);
    // The larger gap runs from x 10 on the first circle to x 13 on the second, so this marker sits
    // at 10 and the label reads 3.
    EXPECT_EQ(marker->position, (primitive::Point3f{10.0F, 0.0F, 0.0F}));
    EXPECT_EQ(marker->GetTarget(), 2);
    const auto gap = std::dynamic_pointer_cast<primitive::Line3DPrimitive>(items[5]);
    ASSERT_TRUE(gap);
    EXPECT_TRUE(gap->start_arrow_visible && gap->end_arrow_visible);
    const auto label = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked3D>(items[6]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->value_tag, "Z:");
    EXPECT_NEAR(label->float_value, 3.0, 1e-5);
    for (const auto& item : items) {
        EXPECT_EQ(item->GetTargetRunTimeGuid(),
                  testing::OutputValue(*tool_, FeatureCircleTool::MaxDistance).GetRunTimeGuid());
    }
    // Without a second circle only the label, marked.
    job_.ChooseFeature(*tool_, FeatureCircleTool::g_circle_feature_ref_input_param_index2_, "");
    Frame();
    const auto empty = testing::DrawTool(*tool_, false);
    ASSERT_EQ(empty->GetPrimitives().size(), 1U);
}

}  // namespace
}  // namespace Quorvane::tools
