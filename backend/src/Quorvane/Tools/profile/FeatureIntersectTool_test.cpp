/*
 * Checks the meeting of two lines by setting their slope, offset and slope flag in a feature
 * source, running a frame and comparing outputs, the published point and the drawing. Most tests
 * begin from or include z = x and z = -x + 2, which meet squarely at (1, 1). Two kinds of failure
 * are kept apart: without a meeting the display values are cleared, after failed anchoring they
 * stay, and in both cases the outputs keep their numbers marked invalid. Validity 0 means usable
 * and 1 means not.
 */
#include "Quorvane/Tools/profile/FeatureIntersectTool.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineToolsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::LineFeatureSource;
using testing::OutputOf;

constexpr const char* kFeatureIntersectGuid = "0009B078-43DB-4BF1-B321-1A0C88C4DAAF";

// A new job and tool per test; within a test the lines and the angle range carry over from one
// case to the next.
class FeatureIntersectToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<FeatureIntersectTool>(kFeatureIntersectGuid);
        tool_->GetOutputFeatures().at(0)->SetActive(true);
        // Switched on here so that the drawing tests also get the angle's input lines, arc and
        // label.
        testing::OutputValue(*tool_, FeatureIntersectTool::Angle).SetActive(true);
        job_.Edited(*tool_);
        // L1 is the first line and L2 the reference. The order decides the sign of the angle,
        // which is direction 1 minus direction 2.
        job_.ChooseFeature(*tool_, FeatureIntersectTool::g_line_input_param_index_,
                           job_.source->Guid(LineFeatureSource::L1));
        job_.ChooseFeature(*tool_, FeatureIntersectTool::g_line_ref_input_param_index_,
                           job_.source->Guid(LineFeatureSource::L2));
    }
    // A failed assertion leaves only this helper, not the calling test.
    void SetAngleRange(int range) {
        ASSERT_TRUE(std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
                        edge::ChildOf(tool_->GetOutputParameters().at(FeatureIntersectTool::Angle),
                                      ParameterUtility::GetUpExtParameterIndex()))
                        ->ActiveListItemByKey(range));
        // The tool copies the chosen range in CacheParamers, so the change has to be announced
        // before the next frame.
        job_.Edited(*tool_);
    }

    testing::LineToolsJob job_;
    std::shared_ptr<FeatureIntersectTool> tool_;
};

TEST_F(FeatureIntersectToolTest, MeetsTwoLinesWithOrWithoutSlope) {
    // The flags e1 and e2 tell whether a line has a slope; where one is false, its k is NAN to
    // show that it is not used.
    struct Case {
        const char* what;
        double k1, b1;
        bool e1;
        double k2, b2;
        bool e2;
        int range;
        double x, z, angle, reference;
    };
    const Case cases[] = {
        {"square", 1, 0, true, -1, 2, true, 0, 1, 1, 90, -45},
        {"square, 0-180", 1, 0, true, -1, 2, true, 1, 1, 1, 90, -45},
        {"acute", 0.5, 0, true, 2, 1, true, 0, -2.0 / 3.0, -1.0 / 3.0, -36.86989764584402, 63.43494882292201},
        {"acute, 0-180", 0.5, 0, true, 2, 1, true, 1, -2.0 / 3.0, -1.0 / 3.0, 143.13010235415598,
         63.43494882292201},
        // A line without slope is taken at the middle of the x range -10 .. 30,
        // X 10, whatever its b: Z = b + k X of the other line.
        {"first upright", NAN, 4, false, 0, 3, true, 0, 10, 3, -90, 90},
        {"first upright, 0-180", NAN, 4, false, 0, 3, true, 1, 10, 3, 90, 90},
        {"second upright", 1, 0, true, NAN, -2, false, 0, 10, 10, -45, 90},
        {"second upright, 0-180", 1, 0, true, NAN, -2, false, 1, 10, 10, 135, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each row, since the range of the row before would otherwise still apply.
        SetAngleRange(c.range);
        job_.source->SetLine(LineFeatureSource::L1, c.k1, c.b1, c.e1);
        job_.source->SetLine(LineFeatureSource::L2, c.k2, c.b2, c.e2);
        job_.Frame(nullptr);
        EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::X).second, 0);
        EXPECT_NEAR(OutputOf(*tool_, FeatureIntersectTool::X).first, c.x, 1e-9);
        EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::Y), std::make_pair(0.0, 0));
        EXPECT_NEAR(OutputOf(*tool_, FeatureIntersectTool::Z).first, c.z, 1e-9);
        EXPECT_NEAR(OutputOf(*tool_, FeatureIntersectTool::Angle).first, c.angle, 1e-9);
        // Element 4 is the direction the angle arc is drawn from, which no output carries.
        EXPECT_NEAR(tool_->DisplayValues()[4], c.reference, 1e-9);
        // Value 0 of the published point is its X; value 1 is checked for validity.
        EXPECT_NEAR(testing::FeatureValueOf(*tool_, 0, 0).first, c.x, 1e-9);
        EXPECT_EQ(testing::FeatureValueOf(*tool_, 0, 1).second, 0);
    }
}

// Beside a line without slope no state of either line is asked: the other
// line z = -x + 2, marked without value, still meets X 10 at Z -8.
TEST_F(FeatureIntersectToolTest, AnUprightLineMeetsWhateverTheStates) {
    job_.source->SetLine(LineFeatureSource::L1, 0, 1, false);
    // At X 10 this line is at -10 + 2 = -8.
    job_.source->SetLine(LineFeatureSource::L2, -1, 2);
    // Value 2 is b. It is marked without value on both lines while the numbers stay readable, and
    // the upright path uses those numbers.
    job_.source->SetValue(LineFeatureSource::L1, 2, 1.0, 1);
    job_.source->SetValue(LineFeatureSource::L2, 2, 2.0, 1);
    job_.Frame(nullptr);
    EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::X), std::make_pair(10.0, 0));
    EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::Z), std::make_pair(-8.0, 0));
    // Line 1 upright, k2 = -1 <= 0: |theta2| - 90 = -45.
    EXPECT_NEAR(OutputOf(*tool_, FeatureIntersectTool::Angle).first, -45.0, 1e-9);
}

// Before its first run a new tool offers no value, not a measured 0.
TEST_F(FeatureIntersectToolTest, NewToolOutputsHoldNoValue) {
    // No frame has run, so this sees what InitTool wrote.
    for (std::uint32_t output = 0; output < FeatureIntersectTool::OutputCount; ++output) {
        EXPECT_TRUE(std::isnan(OutputOf(*tool_, output).first)) << output;
        EXPECT_EQ(OutputOf(*tool_, output).second, 1) << output;
    }
}

TEST_F(FeatureIntersectToolTest, NoMeetingWithoutUsableLines) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // With two sloped lines the marks do count, so a slope marked 1 stops the meeting, unlike
    // beside an upright line. Two upright lines have no single meeting even though their b differ.
    const Case cases[] = {
        {"both upright",
         [this] {
             job_.source->SetLine(LineFeatureSource::L1, 0, 1, false);
             job_.source->SetLine(LineFeatureSource::L2, 0, 2, false);
         }},
        {"a slope without value", [this] { job_.source->SetValue(LineFeatureSource::L2, 1, 1.0, 1); }},
        {"reference left empty",
         [this] { job_.ChooseFeature(*tool_, FeatureIntersectTool::g_line_ref_input_param_index_, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Chosen again for each case, because a case may have emptied the reference.
        job_.ChooseFeature(*tool_, FeatureIntersectTool::g_line_ref_input_param_index_,
                           job_.source->Guid(LineFeatureSource::L2));
        job_.source->SetLine(LineFeatureSource::L1, 1, 0);
        job_.source->SetLine(LineFeatureSource::L2, -1, 2);
        job_.Frame(nullptr);
        // Each case starts from a valid meeting at (1, 1), so the numbers kept below are known to
        // come from this run.
        ASSERT_EQ(OutputOf(*tool_, FeatureIntersectTool::X), std::make_pair(1.0, 0));
        c.arrange();
        job_.Frame(nullptr);
        // The outputs keep their last numbers, none of them as valid.
        EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::X), std::make_pair(1.0, 1));
        EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::Y), std::make_pair(0.0, 1));
        EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::Z), std::make_pair(1.0, 1));
        EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::Angle), std::make_pair(90.0, 1));
        // The outputs keep their numbers, but the display values are cleared, so the drawing has
        // no old position to use.
        EXPECT_TRUE(std::isnan(tool_->DisplayValues()[0]));
        testing::ExpectNoFeatures(*tool_);
        // The cleared display values are NaN, and none of them may reach a primitive.
        testing::ExpectFiniteDrawing(*testing::DrawTool(*tool_, false));
    }
}

TEST_F(FeatureIntersectToolTest, FailedAnchoringKeepsTheMeetingButNotAsValid) {
    job_.source->SetLine(LineFeatureSource::L1, 1, 0);
    job_.source->SetLine(LineFeatureSource::L2, -1, 2);
    job_.AnchorToSource(*tool_);
    job_.Frame(nullptr);
    ASSERT_EQ(OutputOf(*tool_, FeatureIntersectTool::X), std::make_pair(1.0, 0));
    job_.FailAnchor();
    // Would move the meeting to x = (0 - 4) / (-1 - 1) = 2, so the 1 expected below shows that
    // nothing was computed after the anchoring failed.
    job_.source->SetLine(LineFeatureSource::L2, -1, 4);
    job_.Frame(nullptr);
    EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::X), std::make_pair(1.0, 1));
    EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::Z), std::make_pair(1.0, 1));
    EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::Angle), std::make_pair(90.0, 1));
    // Unlike a run without a meeting, failed anchoring keeps the display values.
    EXPECT_EQ(tool_->DisplayValues()[0], 1.0);
    // The published point follows the outputs: same position, marked invalid.
    EXPECT_EQ(testing::FeatureValueOf(*tool_, 0, 0), std::make_pair(1.0, 1));
    EXPECT_EQ(testing::FeatureValueOf(*tool_, 0, 1), std::make_pair(1.0, 1));
    testing::ExpectFiniteDrawing(*testing::DrawTool(*tool_, false));
}

TEST_F(FeatureIntersectToolTest, ParallelLinesKeepAValidAngleOfZeroAndItsLabelAtTheCentre) {
    job_.source->SetLine(LineFeatureSource::L1, 0.5, 0);
    job_.source->SetLine(LineFeatureSource::L2, 0.5, 3);
    job_.Frame(nullptr);
    for (const std::uint32_t output :
         {FeatureIntersectTool::X, FeatureIntersectTool::Y, FeatureIntersectTool::Z}) {
        EXPECT_EQ(OutputOf(*tool_, output).second, 1) << output;
    }
    // The angle is a real result here, 0 and valid, although there is no point.
    EXPECT_EQ(OutputOf(*tool_, FeatureIntersectTool::Angle), std::make_pair(0.0, 0));
    const auto batch = testing::DrawTool(*tool_, false);
    testing::ExpectFiniteDrawing(*batch);
    // An arc needs a centre, and parallel lines have none.
    EXPECT_TRUE(testing::PrimitivesOf<primitive::ArcPrimitive>(*batch).empty());
    // The two input lines under Angle, and four labels at the centre.
    EXPECT_EQ(testing::PrimitivesOf<primitive::LinePrimitive>(*batch).size(), 2U);
    for (const auto& label : testing::PrimitivesOf<primitive::FloatValueTextWithChecked>(*batch)) {
        EXPECT_EQ(label->text_center_position, (primitive::Point2d{10.0, 25.0})) << label->value_tag;
    }
    // An upright input line is drawn through the middle of the x range.
    job_.source->SetLine(LineFeatureSource::L1, 0, 4, false);
    // The level line z = 3 meets the upright one at (10, 3).
    job_.source->SetLine(LineFeatureSource::L2, 0, 3);
    job_.Frame(nullptr);
    const auto upright = testing::DrawTool(*tool_, false);
    const auto lines = testing::PrimitivesOf<primitive::LinePrimitive>(*upright);
    // The X output draws first: its own vertical through the meeting, then the two input lines.
    // The first two both stand at X 10, and other active outputs may add more lines.
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(lines[0]->start_point, (primitive::Point2d{10.0, 0.0}));
    EXPECT_EQ(lines[1]->start_point, (primitive::Point2d{10.0, 0.0}));
    EXPECT_EQ(lines[1]->end_point, (primitive::Point2d{10.0, 50.0}));
    // Only Angle draws an arc, and (10, 3) lies inside the display range, which the arc requires.
    EXPECT_EQ(testing::PrimitivesOf<primitive::ArcPrimitive>(*upright).size(), 1U);
}

}  // namespace
}  // namespace Quorvane::tools
