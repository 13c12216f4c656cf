/*
 * Drives the tool as a job would: the fixture wires a feature source to the tool, a test moves the
 * source's points and lines, runs a frame and reads back outputs or drawn primitives. Expected
 * numbers follow from the positions given, with the signed difference taken as measured point
 * minus reference. The job carries its choices and values from one frame to the next within a
 * test, so later steps build on earlier ones. Validity 0 means a usable value and 1 means none.
 */
#include "Quorvane/Tools/profile/FeatureDimensionTool.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineToolsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Quorvane::tools {
namespace {

using testing::LineFeatureSource;
using testing::OutputOf;
using Dim = FeatureDimensionTool;

constexpr const char* kFeatureDimensionGuid = "D4E998ED-116F-4FF3-847F-2E1F3DB5E881";
// Marks an expected output as having no value; ExpectOutputs tests for it with isnan, because NaN
// compares unequal even to itself.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Googletest builds a new fixture for each TEST_F, so job and tool start afresh per test but not
// per table row.
class FeatureDimensionToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<FeatureDimensionTool>(kFeatureDimensionGuid);
        // The measured point is P1 from the start, so a test has to choose only the reference.
        job_.ChooseFeature(*tool_, Dim::g_point_feature_ref_input_param_index_,
                           job_.source->Guid(LineFeatureSource::P1));
    }
    // The same input accepts a point or a line, and a new choice replaces the old one; the tests
    // use this to switch between P2 and L1.
    void Reference(std::uint32_t feature) {
        job_.ChooseFeature(*tool_, Dim::g_reference_feature_ref_input_param_index_,
                           job_.source->Guid(feature));
    }
    // Outputs 0 .. 6 as expected; NaN stands for no value.
    void ExpectOutputs(const std::array<double, Dim::OutputCount>& expected) {
        for (std::uint32_t output = 0; output < Dim::OutputCount; ++output) {
            const auto [value, valid] = OutputOf(*tool_, output);
            // An output without value must fail on both counts: marked 1 and holding NaN. A stale
            // number marked invalid would not pass here.
            if (std::isnan(expected[output])) {
                EXPECT_EQ(valid, 1) << output;
                EXPECT_TRUE(std::isnan(value)) << output;
            } else {
                EXPECT_EQ(valid, 0) << output;
                EXPECT_NEAR(value, expected[output], 1e-5) << output;
            }
        }
    }

    // Declared before tool_, so it is destroyed after the fixture has let go of its tool pointer.
    testing::LineToolsJob job_;
    std::shared_ptr<FeatureDimensionTool> tool_;
};

TEST_F(FeatureDimensionToolTest, DimensionsToAPointAndToLines) {
    struct Case {
        const char* what;
        std::function<void()> reference;
        double px, pz;
        std::array<double, Dim::OutputCount> expected;
    };
    const double root13 = std::sqrt(13.0);
    // Order matters. The level and upright rows choose no reference and rely on L1 chosen by the
    // "line z = x" row, and "b without value" relies on L1 still having no slope from the row
    // above it.
    const Case cases[] = {
        {"point",
         [this] {
             // P (3, 5) against (1, 2): width 3 - 1 = 2, height 5 - 2 = 3, distance sqrt(4 + 9),
             // centre (2, 3.5).
             job_.source->SetPoint(LineFeatureSource::P2, 1, 2);
             Reference(LineFeatureSource::P2);
         },
         3,
         5,
         {2, 0, 3, root13, root13, 2, 3.5}},
        {"line z = x",
         [this] {
             // P (0, 1) against z = x: at height 1 the line is at X 1, so width is 0 - 1 = -1; at
             // X 0 it is at Z 0, so height is 1. The perpendicular distance is 1 / sqrt(2), and a
             // line gives no centre.
             job_.source->SetLine(LineFeatureSource::L1, 1, 0);
             Reference(LineFeatureSource::L1);
         },
         0,
         1,
         {-1, 0, 1, std::sqrt(0.5), std::sqrt(0.5), kNone, kNone}},
        {"level line above",
         [this] { job_.source->SetLine(LineFeatureSource::L1, 0, 2); },
         4,
         5,
         {kNone, 0, 3, 3, 3, kNone, kNone}},
        {"level line below",
         [this] { job_.source->SetLine(LineFeatureSource::L1, 0, 2); },
         4,
         1,
         {kNone, 0, -1, -1, -1, kNone, kNone}},
        // A line without slope is taken at the middle of the x range -10 .. 30,
        // X 10, whatever its k and b hold or how they are marked: 4 - 10 = -6.
        {"upright line, b 99",
         [this] { job_.source->SetLine(LineFeatureSource::L1, 99, 99, false); },
         4,
         7,
         {-6, 0, kNone, -6, -6, kNone, kNone}},
        {"upright line, b without value",
         [this] { job_.source->SetValue(LineFeatureSource::L1, 2, 10, 1); },
         4,
         7,
         {-6, 0, kNone, -6, -6, kNone, kNone}},
        {"reference point without value",
         [this] {
             // Value 0 of P2 is marked 1 while its number stays finite, so it is the mark and not
             // the number that empties all outputs.
             job_.source->SetValue(LineFeatureSource::P2, 0, 1, 1);
             Reference(LineFeatureSource::P2);
         },
         3,
         5,
         {kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.reference();
        // The measured point is set after the reference is arranged and before the frame, so both
        // belong to the same run.
        job_.source->SetPoint(LineFeatureSource::P1, c.px, c.pz);
        job_.Frame(nullptr);
        ExpectOutputs(c.expected);
    }
}

TEST_F(FeatureDimensionToolTest, NothingWithoutFeaturesOrAfterFailedAnchoring) {
    // An empty guid takes the point away, leaving nothing to measure from.
    job_.ChooseFeature(*tool_, Dim::g_point_feature_ref_input_param_index_, "");
    job_.Frame(nullptr);
    testing::ExpectNoOutputs(*tool_);
    job_.ChooseFeature(*tool_, Dim::g_point_feature_ref_input_param_index_,
                       job_.source->Guid(LineFeatureSource::P1));
    Reference(LineFeatureSource::P2);
    job_.source->SetPoint(LineFeatureSource::P1, 3, 5);
    job_.source->SetPoint(LineFeatureSource::P2, 1, 2);
    job_.AnchorToSource(*tool_);
    job_.Frame(nullptr);
    // A valid width of 3 - 1 = 2 first, so the empty outputs below can come only from the failed
    // anchoring: both points keep their values.
    ASSERT_EQ(OutputOf(*tool_, Dim::Width), std::make_pair(2.0, 0));
    job_.FailAnchor();
    job_.Frame(nullptr);
    testing::ExpectNoOutputs(*tool_);
}

TEST_F(FeatureDimensionToolTest, AbsoluteJudgesTheMagnitudeAndKeepsTheSignedValue) {
    // The switch hangs below the Width output as a child parameter; Height has its own and is left
    // alone here.
    const auto absolute = std::dynamic_pointer_cast<parameter::BooleanValueParameter>(edge::ChildOf(
        tool_->GetOutputParameters().at(Dim::Width), ParameterUtility::GetUpExtParameterIndex()));
    ASSERT_TRUE(absolute);
    absolute->Value() = true;
    job_.Edited(*tool_);
    job_.source->SetPoint(LineFeatureSource::P1, 1, 5);
    job_.source->SetPoint(LineFeatureSource::P2, 3, 2);
    Reference(LineFeatureSource::P2);
    job_.Frame(nullptr);
    // 1 - 3 = -2 stays the published value; only the corrected value, the one that is judged,
    // becomes 2.
    EXPECT_EQ(OutputOf(*tool_, Dim::Width), std::make_pair(-2.0, 0));
    EXPECT_EQ(testing::CorrectedValueOf(testing::OutputValue(*tool_, Dim::Width)), 2.0);
    // Height is 5 - 2 = 3, already positive, so it reads the same with or without the switch.
    EXPECT_EQ(testing::CorrectedValueOf(testing::OutputValue(*tool_, Dim::Height)), 3.0);
}

TEST_F(FeatureDimensionToolTest, DrawsMarkersMeasuringLinesAndTheReference) {
    job_.source->SetPoint(LineFeatureSource::P1, 3, 5);
    job_.source->SetPoint(LineFeatureSource::P2, 1, 2);
    Reference(LineFeatureSource::P2);
    // Starts at Length, which leaves Width as the one active output, so the batch holds its
    // primitives and no others.
    for (std::uint32_t output = Dim::Length; output < Dim::OutputCount; ++output) {
        testing::OutputValue(*tool_, output).SetActive(false);
    }
    job_.Edited(*tool_);
    job_.Frame(nullptr);
    const auto width = testing::DrawTool(*tool_, false);
    // The checks below account for eight of the nine: two markers, one dashed line, four short
    // lines of fixed pixel length and one arrow.
    ASSERT_EQ(width->GetPrimitives().size(), 9U);
    const auto markers = testing::PrimitivesOf<primitive::CircleMakerPrimitive>(*width);
    ASSERT_EQ(markers.size(), 2U);
    EXPECT_EQ(markers[1]->position, (primitive::Point2d{1.0, 2.0}));
    const auto dashed = testing::PrimitivesOf<primitive::LineDashedPrimitive>(*width);
    ASSERT_EQ(dashed.size(), 1U);
    // The corner (1, 5) takes X from the reference and Z from the measured point; the dashed line
    // and the arrow both end there, so the arrow spans the width at the height of P.
    EXPECT_EQ(dashed[0]->end_point, (primitive::Point2d{1.0, 5.0}));
    EXPECT_EQ(testing::PrimitivesOf<primitive::FixedPixLengthLinePrimitive>(*width).size(), 4U);
    const auto arrow = testing::PrimitivesOf<primitive::LinePrimitive>(*width);
    ASSERT_EQ(arrow.size(), 1U);
    EXPECT_TRUE(arrow[0]->start_arrow_visible && arrow[0]->end_arrow_visible);
    EXPECT_EQ(arrow[0]->end_point, (primitive::Point2d{1.0, 5.0}));

    // Distance to the line z = x: P, the foot, the segment, the line across the range.
    testing::OutputValue(*tool_, Dim::Width).SetActive(false);
    // Width is off and Distance on, so what is drawn next belongs to Distance alone.
    testing::OutputValue(*tool_, Dim::Distance).SetActive(true);
    job_.Edited(*tool_);
    job_.source->SetLine(LineFeatureSource::L1, 1, 0);
    Reference(LineFeatureSource::L1);
    job_.source->SetPoint(LineFeatureSource::P1, 0, 1);
    job_.Frame(nullptr);
    const auto distance = testing::DrawTool(*tool_, false);
    const auto distanceMarkers = testing::PrimitivesOf<primitive::CircleMakerPrimitive>(*distance);
    ASSERT_EQ(distanceMarkers.size(), 2U);
    // The foot of the perpendicular from (0, 1) on z = x is ((0 + 1) / 2, (0 + 1) / 2).
    EXPECT_EQ(distanceMarkers[1]->position, (primitive::Point2d{0.5, 0.5}));
    const auto lines = testing::PrimitivesOf<primitive::LinePrimitive>(*distance);
    // With a sloped reference the measuring segment comes first and the cyan reference second; the
    // upright case below has them the other way round, so the indices are not interchangeable.
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1]->color, kGeometryCyan);
    EXPECT_EQ(lines[1]->start_point, (primitive::Point2d{0.0, 0.0}));
    // The reference is cut at the Z range 0 .. 50, not at the X range, so its end lies at X 50,
    // beyond 30.
    EXPECT_EQ(lines[1]->end_point, (primitive::Point2d{50.0, 50.0}));
    const auto labels = testing::PrimitivesOf<primitive::FloatValueTextWithChecked>(*distance);
    ASSERT_EQ(labels.size(), 1U);
    EXPECT_EQ(labels[0]->value_tag, "Distance:");
    // The middle of the display range: (-10 + 30) / 2 = 10 and (0 + 50) / 2 = 25.
    EXPECT_EQ(labels[0]->text_center_position, (primitive::Point2d{10.0, 25.0}));

    // A line without slope, P = (4, 7): marker P, the reference upright through
    // the middle of the x range (10), marker B = (10, 7), the segment P -> B.
    job_.source->SetLine(LineFeatureSource::L1, 0, 99, false);
    job_.source->SetPoint(LineFeatureSource::P1, 4, 7);
    job_.Frame(nullptr);
    const auto upright = testing::DrawTool(*tool_, false);
    const auto uprightMarkers = testing::PrimitivesOf<primitive::CircleMakerPrimitive>(*upright);
    ASSERT_EQ(uprightMarkers.size(), 2U);
    EXPECT_EQ(uprightMarkers[0]->position, (primitive::Point2d{4.0, 7.0}));
    EXPECT_EQ(uprightMarkers[1]->position, (primitive::Point2d{10.0, 7.0}));
    const auto uprightLines = testing::PrimitivesOf<primitive::LinePrimitive>(*upright);
    ASSERT_EQ(uprightLines.size(), 2U);
    EXPECT_EQ(uprightLines[0]->color, kGeometryCyan);
    // The b of 99 leaves no trace: the reference stands at X 10 over the full height 0 .. 50.
    EXPECT_EQ(uprightLines[0]->start_point, (primitive::Point2d{10.0, 0.0}));
    EXPECT_EQ(uprightLines[0]->end_point, (primitive::Point2d{10.0, 50.0}));
    EXPECT_EQ(uprightLines[1]->start_point, (primitive::Point2d{4.0, 7.0}));
    EXPECT_EQ(uprightLines[1]->end_point, (primitive::Point2d{10.0, 7.0}));
}

}  // namespace
}  // namespace Quorvane::tools
