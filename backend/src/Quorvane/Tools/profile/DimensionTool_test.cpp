/*
 * Puts the dimension tool in a job, feeds it profiles of two points or simple shapes, and checks
 * outputs, corrected values, validity flags and drawn primitives. The fixture's helpers share job_
 * and tool_: those that place regions or choose modes and shown outputs end in an edit of the job,
 * and Measure then runs a frame. Drawing is checked mainly by turning a batch into text through
 * Describe and comparing it with golden strings. Validity 0 stands for a measured value and 1 for
 * none, which goes with NaN.
 */
#include "Quorvane/Tools/profile/DimensionTool.h"

#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace Quorvane::tools {
namespace {

using testing::CorrectedValueOf;
using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kDimensionToolGuid = "7C15B885-540B-4E00-B86D-CC0088E4A52B";

// Two measured points only, off any grid.
std::shared_ptr<scan::ProfileData> TwoPoints(double x1, double z1, double x2, double z2) {
    // The X values need not ascend; several tests pass P1 to the right of P2 to get a negative
    // width.
    return std::make_shared<scan::ProfileData>(testing::PointProfile({x1, x2}, {z1, z2}));
}

// One line per primitive, in batch order: kind, geometry and binding.
std::string Describe(const primitive::PrimitiveBatch& batch, const std::string& guid) {
    // The stream prints six significant digits and keeps the sign of zero, so the golden strings
    // hold -1.33333 for -4/3 and -0 for a negated 0.
    std::ostringstream text;
    const auto point = [&text](const primitive::Point2d& p) { text << "(" << p[0] << "," << p[1] << ")"; };
    for (const auto& item : batch.GetPrimitives()) {
        // No golden string contains "unbound", so a match also shows that the primitives belong to
        // the output asked for.
        if (item->GetTargetRunTimeGuid() != guid || item->GetTarget() != 2) {
            text << "unbound ";
        }
        // The first cast that succeeds names the primitive, so a type derived from another one
        // tested here has to come before its base.
        if (auto marker = std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(item)) {
            text << "marker ";
            point(marker->position);
        } else if (auto dashed = std::dynamic_pointer_cast<primitive::LineDashedPrimitive>(item)) {
            text << "dashed ";
            point(dashed->start_point);
            point(dashed->end_point);
            text << " a" << dashed->color[3];
        } else if (auto tick = std::dynamic_pointer_cast<primitive::FixedPixLengthLinePrimitive>(item)) {
            text << "tick ";
            point(tick->start_point);
            point(tick->direction);
            text << " " << tick->pix_length;
        } else if (auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item)) {
            text << (line->start_arrow_visible && line->end_arrow_visible ? "arrowed " : "line ");
            point(line->start_point);
            point(line->end_point);
        } else if (auto label = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
            text << "label " << label->value_tag << label->float_value << " q" << label->qualitifiled << " ";
            point(label->text_center_position);
        } else {
            text << "other";
        }
        text << "\n";
    }
    return text.str();
}

class DimensionToolTest : public ::testing::Test {
protected:
    void SetUp() override { tool_ = job_.Add<DimensionTool>(kDimensionToolGuid); }

    std::shared_ptr<parameter::GroupParameter> Group(std::uint32_t index) const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(index));
    }
    void SetMode(std::uint32_t index, int mode) {
        std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
            tool_->GetInputParameterByIndex(index))
            ->ActiveListItemByKey(mode);
        job_.Edited(*tool_);
    }
    // Regions around P1 and P2 (1 mm each way).
    void PlaceRegions(double x1, double z1, double x2, double z2) {
        const double corners[2][2] = {{x1, z1}, {x2, z2}};
        const std::uint32_t groups[2] = {DimensionTool::kRegionIndex1, DimensionTool::kRegionIndex2};
        for (int point = 0; point < 2; ++point) {
            const auto group = Group(groups[point]);
            // Children 0 and 1 are the lower left corner, 2 and 3 the size, so (4, 3) gets X 3 ..
            // 5 and Z 2 .. 4.
            RawValueOf(*group->GetParameter(0)) = corners[point][0] - 1.0;
            RawValueOf(*group->GetParameter(1)) = corners[point][1] - 1.0;
            RawValueOf(*group->GetParameter(2)) = 2.0;
            RawValueOf(*group->GetParameter(3)) = 2.0;
        }
        job_.Edited(*tool_);
    }
    // The outputs shown, all with limits -100 .. 100.
    void SetOutputs(std::initializer_list<std::uint32_t> active) {
        // All outputs are switched off first, so the list replaces the earlier choice and does not
        // add to it.
        for (std::uint32_t index = 0; index < DimensionTool::OutputCount; ++index) {
            OutputValue(*tool_, index).SetActive(false);
            const auto decision = std::dynamic_pointer_cast<parameter::GroupParameter>(
                std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetOutputParameters().at(index))
                    ->GetParameter(ParameterUtility::GetDecisionParameterIndex()));
            // Limits this wide let the measured values of the drawing tests pass, which is where
            // "q1" in the golden strings comes from.
            RawValueOf(*decision->GetParameter(0)) = -100.0;
            RawValueOf(*decision->GetParameter(1)) = 100.0;
        }
        for (std::uint32_t index : active) {
            OutputValue(*tool_, index).SetActive(true);
        }
        job_.Edited(*tool_);
    }
    void Measure(double x1, double z1, double x2, double z2) {
        PlaceRegions(x1, z1, x2, z2);
        job_.Frame(TwoPoints(x1, z1, x2, z2));
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }
    std::string Drawn(std::uint32_t output, bool pinned = false) {
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
        // An update outside an open batch is refused, so the batch is opened first.
        tool_->BeginPrimitiveBatch();
        EXPECT_TRUE(pinned ? tool_->UpdatePinPrimitiveBatch(batch) : tool_->UpdatePrimitiveBatch(batch));
        // The whole batch is described, whatever output is asked for; primitives of other outputs
        // come out marked "unbound".
        return Describe(*batch, OutputValue(*tool_, output).GetRunTimeGuid());
    }

    testing::EdgeToolJob job_;
    std::shared_ptr<DimensionTool> tool_;
};

TEST_F(DimensionToolTest, FreshToolMeasuresWidthBetweenTheHighestPointsOfItsSquares) {
    // Before any frame: nothing measured, not a measured 0.
    for (std::uint32_t index = 0; index < DimensionTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1);
        EXPECT_TRUE(std::isnan(Value(index)));
    }
    // Squares of 7.5 mm at X 3.75 and 18.75, Z -3.75 .. 3.75, folded.
    EXPECT_DOUBLE_EQ(RawValueOf(*Group(DimensionTool::kRegionIndex1)->GetParameter(0)), 3.75);
    EXPECT_DOUBLE_EQ(RawValueOf(*Group(DimensionTool::kRegionIndex2)->GetParameter(0)), 18.75);
    EXPECT_DOUBLE_EQ(RawValueOf(*Group(DimensionTool::kRegionIndex1)->GetParameter(1)), -3.75);
    EXPECT_DOUBLE_EQ(RawValueOf(*Group(DimensionTool::kRegionIndex1)->GetParameter(2)), 7.5);
    EXPECT_EQ(OutputValue(*tool_, DimensionTool::CenterX).GetTag(), 1u);
    EXPECT_EQ(OutputValue(*tool_, DimensionTool::CenterZ).GetTag(), 64u);

    // Two bumps: at X 6 (height 2) and at X 22 (height 1).
    job_.Frame(std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.1, 301, [](double x) {
        // Each bump is a triangle of slope 1. The first peak (6, 2) lies in the first square, X
        // 3.75 .. 11.25, the second (22, 1) in the other, X 18.75 .. 26.25, so the highest points
        // are the peaks.
        return std::max(0.0, 2.0 - std::fabs(x - 6.0)) + std::max(0.0, 1.0 - std::fabs(x - 22.0));
    })));
    ASSERT_EQ(Valid(DimensionTool::Width), 0);
    EXPECT_NEAR(Value(DimensionTool::Width), 16.0, 1e-9);
    // Width shown: Height and Distance are measured with it, from (6, 2) to (22, 1).
    EXPECT_EQ(Valid(DimensionTool::Height), 0);
    EXPECT_NEAR(Value(DimensionTool::Height), -1.0, 1e-9);
    EXPECT_EQ(Valid(DimensionTool::Distance), 0);
    EXPECT_NEAR(Value(DimensionTool::Distance), std::sqrt(257.0), 1e-9);
    // No centre output is shown, so this group is not computed although both points were found.
    for (std::uint32_t index : {DimensionTool::CenterX, DimensionTool::CenterZ}) {
        EXPECT_EQ(Valid(index), 1) << index;
        EXPECT_TRUE(std::isnan(Value(index))) << index;
    }
}

TEST_F(DimensionToolTest, MeasuresBetweenTheTwoPointsAndJudgesAbsoluteWidth) {
    SetOutputs({DimensionTool::Width, DimensionTool::Height, DimensionTool::Distance, DimensionTool::CenterX,
                DimensionTool::CenterZ});
    // P1 lies right of and above P2, so both spans are negative and a lost sign would show.
    Measure(10.0, 5.0, 4.0, 2.0);
    EXPECT_DOUBLE_EQ(Value(DimensionTool::Width), -6.0);
    EXPECT_DOUBLE_EQ(Value(DimensionTool::Height), -3.0);
    EXPECT_DOUBLE_EQ(Value(DimensionTool::Distance), std::sqrt(45.0));
    EXPECT_DOUBLE_EQ(Value(DimensionTool::CenterX), 7.0);
    EXPECT_DOUBLE_EQ(Value(DimensionTool::CenterZ), 3.5);
    EXPECT_DOUBLE_EQ(CorrectedValueOf(OutputValue(*tool_, DimensionTool::Width)), -6.0);

    // "Absolute" on Width: the corrected value and the decision see 6, the value stays -6.
    auto width = std::dynamic_pointer_cast<parameter::GroupParameter>(
        tool_->GetOutputParameters().at(DimensionTool::Width));
    std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
        width->GetParameter(ParameterUtility::GetUpExtParameterIndex()))
        ->Value() = true;
    const auto decision = std::dynamic_pointer_cast<parameter::GroupParameter>(
        width->GetParameter(ParameterUtility::GetDecisionParameterIndex()));
    // -6 lies outside 5 .. 7 and 6 inside, so the output can qualify only if the absolute value is
    // judged.
    RawValueOf(*decision->GetParameter(0)) = 5.0;
    RawValueOf(*decision->GetParameter(1)) = 7.0;
    job_.Edited(*tool_);
    job_.Frame(TwoPoints(10.0, 5.0, 4.0, 2.0));
    EXPECT_DOUBLE_EQ(Value(DimensionTool::Width), -6.0);
    EXPECT_DOUBLE_EQ(CorrectedValueOf(OutputValue(*tool_, DimensionTool::Width)), 6.0);
    EXPECT_TRUE(OutputValue(*tool_, DimensionTool::Width).IsQualified());
    // Height has its own switch, still off, so its corrected value keeps the sign.
    EXPECT_DOUBLE_EQ(CorrectedValueOf(OutputValue(*tool_, DimensionTool::Height)), -3.0);
}

TEST_F(DimensionToolTest, AMissingPointLeavesEveryOutputWithoutValue) {
    SetOutputs({DimensionTool::CenterX});
    Measure(10.0, 5.0, 4.0, 2.0);
    EXPECT_DOUBLE_EQ(Value(DimensionTool::CenterX), 7.0);
    EXPECT_EQ(Valid(DimensionTool::CenterZ), 0);  // measured with Center X
    EXPECT_DOUBLE_EQ(Value(DimensionTool::CenterZ), 3.5);
    EXPECT_EQ(Valid(DimensionTool::Width), 1);  // no span output shown: not computed
    // In turn: P2 outside its region, no profile, an empty profile, an invalid Z and a NaN Z. The
    // null entry is spelled as a shared_ptr because a bare nullptr would leave the list without
    // one element type.
    for (const auto& profile :
         {TwoPoints(10.0, 5.0, 40.0, 2.0), std::shared_ptr<scan::ProfileData>(),
          std::make_shared<scan::ProfileData>(), TwoPoints(10.0, 5.0, 4.0, scan::InvalidValue),
          TwoPoints(10.0, 5.0, 4.0, std::nan(""))}) {
        // A good frame before each bad one gives the outputs numbers that the bad one has to
        // clear.
        job_.Frame(TwoPoints(10.0, 5.0, 4.0, 2.0));
        job_.Frame(profile);
        for (std::uint32_t index = 0; index < DimensionTool::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << index;
            EXPECT_TRUE(std::isnan(Value(index))) << index;
        }
    }
    // Corner modes on two points find nothing either.
    SetMode(DimensionTool::kModeIndex1, kCornerPoint);
    job_.Frame(TwoPoints(10.0, 5.0, 4.0, 2.0));
    EXPECT_EQ(Valid(DimensionTool::CenterX), 1);
}

TEST_F(DimensionToolTest, FailedAnchoringGivesNoValueAndDrawsTheLabelOnly) {
    SetOutputs({DimensionTool::Width});
    const auto producer = testing::AnchorXToNewProducer(job_, *tool_);
    Measure(0.0, 0.0, 4.0, 3.0);  // the producer measures after the dimension tool
    // The second pass is needed because the producer has a value to anchor by only after the
    // first.
    Measure(0.0, 0.0, 4.0, 3.0);
    ASSERT_EQ(Valid(DimensionTool::Width), 0);

    testing::LoseValue(*producer);
    // Called step by step so that the status Vek returns can be compared.
    tool_->PreVek();
    EXPECT_EQ(tool_->Vek({true, {TwoPoints(0.0, 0.0, 4.0, 3.0)}}, {}), kStatusAnchoringFailed);
    tool_->PostVek();
    for (std::uint32_t index = 0; index < DimensionTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1) << index;
        EXPECT_TRUE(std::isnan(Value(index))) << index;
    }
    // Markers belong to the geometry, which is left out for an invalid output; the label is added
    // either way.
    EXPECT_EQ(Drawn(DimensionTool::Width).find("marker"), std::string::npos);
    EXPECT_NE(Drawn(DimensionTool::Width).find("label Width:"), std::string::npos);
}

TEST_F(DimensionToolTest, BottomCornersOnlyGiveNoRightTopCorner) {
    // The second corner has Z 6, above the fresh squares, which end at Z 3.75, so the regions are
    // switched off to let the whole profile count.
    Group(DimensionTool::kRegionIndex1)->SetChecked(false);
    Group(DimensionTool::kRegionIndex2)->SetChecked(false);
    job_.Edited(*tool_);
    EXPECT_TRUE(Group(DimensionTool::kRegionIndex1)->IsCollapsed());
    // Unchecking has turned the children inactive, while the group stays folded as InitTool left
    // it.
    EXPECT_FALSE(Group(DimensionTool::kRegionIndex1)->GetParameter(0)->IsActive());
    // A level run that bends upwards twice: bottom corners at X 10 and 20.
    const auto profile =
        std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.1, 301, [](double x) {
            // Slopes 0, 0.6 and 3 meet without a jump, as 0.6 * 10 = 6, and both bends turn
            // upwards.
            return x < 10.0 ? 0.0 : (x < 20.0 ? 0.6 * (x - 10.0) : 6.0 + 3.0 * (x - 20.0));
        }));
    // There is no top corner here. The second mode would find its corner, yet one missing point
    // leaves the width without value.
    SetMode(DimensionTool::kModeIndex1, kRightTopCornerPoint);
    SetMode(DimensionTool::kModeIndex2, kRightBottomCornerPoint);
    job_.Frame(profile);
    EXPECT_EQ(Valid(DimensionTool::Width), 1);
    SetMode(DimensionTool::kModeIndex1, kLeftBottomCornerPoint);
    job_.Frame(profile);
    ASSERT_EQ(Valid(DimensionTool::Width), 0);
    // 20 - 10, with a tolerance of one sample step because a corner can be found one point off.
    EXPECT_NEAR(Value(DimensionTool::Width), 10.0, 0.1 + 1e-9);
}

TEST_F(DimensionToolTest, DrawsWidthHeightAndDistanceAsGoldenBatches) {
    SetOutputs({DimensionTool::Width});
    Measure(0.0, 0.0, 4.0, 3.0);
    // The label sits 0.1 left of the middle and 0.1 below P1's Z: 4 / 2 - 0.1 = 1.9 and 0 - 0.1 =
    // -0.1. The second tick of a pair is the first negated, hence the -0.
    EXPECT_EQ(Drawn(DimensionTool::Width),
              "marker (0,0)\nmarker (4,3)\ndashed (4,3)(4,0) a0.5\n"
              "tick (4,0)(0,-1) 30\ntick (4,0)(-0,1) 30\ntick (0,0)(0,-1) 30\ntick (0,0)(-0,1) 30\n"
              "arrowed (0,0)(4,0)\nlabel Width:4 q1 (1.9,-0.1)\n");

    SetOutputs({DimensionTool::Distance});
    Measure(0.0, 0.0, 4.0, 3.0);
    // s = 4 / (0 - 3) = -1.33333, and the label stands 0.1 below the midpoint, at 1.5 - 0.1 = 1.4.
    EXPECT_EQ(Drawn(DimensionTool::Distance),
              "marker (0,0)\nmarker (4,3)\n"
              "tick (4,3)(1,-1.33333) 30\ntick (4,3)(-1,1.33333) 30\n"
              "tick (0,0)(1,-1.33333) 30\ntick (0,0)(-1,1.33333) 30\n"
              "arrowed (0,0)(4,3)\nlabel Distance:5 q1 (2,1.4)\n");

    // A level pair, and one whose s = (x2 - x1) / (z1 - z2) is -1, shows its
    // two markers and the label only.
    Measure(0.0, 1.0, 5.0, 1.0);
    // The Z values differ by less than 1e-6, so s is set to -1 without a division.
    EXPECT_EQ(Drawn(DimensionTool::Distance), "marker (0,1)\nmarker (5,1)\nlabel Distance:5 q1 (2.5,0.9)\n");
    Measure(0.0, 0.0, 3.0, 3.0);
    EXPECT_EQ(Drawn(DimensionTool::Distance),
              "marker (0,0)\nmarker (3,3)\nlabel Distance:4.24264 q1 (1.5,1.4)\n");
    // s = 1 (P2 below and right of P1): ticks along (1, 1), line from P2.
    Measure(0.0, 3.0, 3.0, 0.0);
    EXPECT_EQ(Drawn(DimensionTool::Distance),
              "marker (0,3)\nmarker (3,0)\n"
              "tick (3,0)(1,1) 30\ntick (3,0)(-1,-1) 30\ntick (0,3)(1,1) 30\ntick (0,3)(-1,-1) 30\n"
              "arrowed (3,0)(0,3)\nlabel Distance:4.24264 q1 (1.5,1.4)\n");

    SetOutputs({DimensionTool::Height});
    Measure(0.0, 3.0, 2.0, 1.0);
    // The value is signed, 1 - 3 = -2, while the arrowed line runs from the lower Z to the higher
    // one.
    EXPECT_EQ(Drawn(DimensionTool::Height),
              "marker (0,3)\nmarker (2,1)\ndashed (2,1)(0,1) a0.5\n"
              "tick (0,1)(-1,0) 30\ntick (0,1)(1,-0) 30\ntick (0,3)(-1,0) 30\ntick (0,3)(1,-0) 30\n"
              "arrowed (0,1)(0,3)\nlabel Height:-2 q1 (0.1,2.1)\n");
}

TEST_F(DimensionToolTest, DrawsCentresAndPinnedOutputsApart) {
    SetOutputs({DimensionTool::CenterX, DimensionTool::CenterZ});
    Measure(0.0, 0.0, 4.0, 3.0);
    // Both centre outputs are in the batch, so a part of the text is searched for: a block whose
    // lines carry no "unbound" can only belong to the output asked for.
    const std::string centreX = Drawn(DimensionTool::CenterX);
    EXPECT_NE(
        centreX.find("dashed (0,0)(4,3) a0.5\nline (2,-10)(2,10)\nmarker (2,1.5)\nlabel X:2 q1 (2.1,1.4)"),
        std::string::npos)
        << centreX;
    const std::string centreZ = Drawn(DimensionTool::CenterZ);
    EXPECT_NE(centreZ.find(
                  "dashed (0,0)(4,3) a0.5\nline (0,1.5)(30,1.5)\nmarker (2,1.5)\nlabel Z:1.5 q1 (2.1,1.4)"),
              std::string::npos)
        << centreZ;

    // Distance pinned but not active: only in the pinned batch.
    OutputValue(*tool_, DimensionTool::Distance).SetPin(true);
    // The pin is set on the parameter; the tool draws by its cached views, which this edit
    // refreshes.
    job_.Edited(*tool_);
    job_.Frame(TwoPoints(0.0, 0.0, 4.0, 3.0));
    EXPECT_EQ(Drawn(DimensionTool::Distance).find("Distance"), std::string::npos);
    auto pinned = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    ASSERT_TRUE(tool_->UpdatePinPrimitiveBatch(pinned));
    ASSERT_FALSE(pinned->GetPrimitives().empty());
    for (const auto& item : pinned->GetPrimitives()) {
        EXPECT_EQ(item->GetTargetRunTimeGuid(),
                  OutputValue(*tool_, DimensionTool::Distance).GetRunTimeGuid());
        EXPECT_TRUE(item->IsPin());
    }

    // Nothing found, all active: five labels at the centre of the range.
    SetOutputs({DimensionTool::Width, DimensionTool::Height, DimensionTool::Distance, DimensionTool::CenterX,
                DimensionTool::CenterZ});
    job_.Frame(nullptr);
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    tool_->BeginPrimitiveBatch();
    ASSERT_TRUE(tool_->UpdatePrimitiveBatch(batch));
    // One label per output and nothing else, since geometry needs a valid value. The pinned
    // Distance adds nothing, as this is the batch of active outputs.
    ASSERT_EQ(batch->GetPrimitives().size(), 5u);
    for (const auto& item : batch->GetPrimitives()) {
        const auto label = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->qualitifiled, 2);
        EXPECT_EQ(label->text_center_position, (primitive::Point2d{15.0, 0.0}));
    }
    // A batch the base refuses gets nothing.
    tool_->EndPrimitiveBatch();
    auto refused = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    EXPECT_FALSE(tool_->UpdatePrimitiveBatch(refused));
    EXPECT_TRUE(refused->GetPrimitives().empty());
}

TEST_F(DimensionToolTest, StoredToolMeasuresAsTheOneItWasStoredFrom) {
    SetOutputs({DimensionTool::Width, DimensionTool::CenterZ});
    // The region of P2 holds one point, so lowest and highest are the same and the expected
    // numbers do not change with the mode.
    SetMode(DimensionTool::kModeIndex2, kMinZPoint);
    auto width = std::dynamic_pointer_cast<parameter::GroupParameter>(
        tool_->GetOutputParameters().at(DimensionTool::Width));
    std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
        width->GetParameter(ParameterUtility::GetUpExtParameterIndex()))
        ->Value() = true;
    Measure(10.0, 5.0, 4.0, 2.0);
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));

    // The first tool leaves the job before the loaded one joins, so the two do not measure side by
    // side.
    job_.job.RemoveTool(tool_);
    auto loaded = std::make_shared<DimensionTool>(kDimensionToolGuid, utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    // These calls take the loaded parameters into the cached members before the tool joins the
    // job.
    loaded->CacheParamers();
    loaded->UpdateParams();
    job_.job.AppendTool(loaded);
    // PostConfluenceProcess places the regions, and the dragger checks below rely on that.
    testing::RunConfluence(job_.job);
    // Value and the other helpers read through tool_, so it has to point to the loaded tool.
    tool_ = loaded;
    EXPECT_TRUE(tool_->IsRectDraggerExisted(DimensionTool::kRegionIndex1));
    EXPECT_TRUE(tool_->IsRectDraggerExisted(DimensionTool::kRegionIndex2));
    // No region is placed here: the tool finds both points only if the stored regions came back.
    job_.Frame(TwoPoints(10.0, 5.0, 4.0, 2.0));
    EXPECT_DOUBLE_EQ(Value(DimensionTool::Width), -6.0);
    // 6 shows that the "Absolute" switch was stored as well.
    EXPECT_DOUBLE_EQ(CorrectedValueOf(OutputValue(*tool_, DimensionTool::Width)), 6.0);
    EXPECT_DOUBLE_EQ(Value(DimensionTool::CenterZ), 3.5);
    // Measured with the shown Width and Center Z.
    EXPECT_DOUBLE_EQ(Value(DimensionTool::Height), -3.0);
    EXPECT_DOUBLE_EQ(Value(DimensionTool::CenterX), 7.0);
}

}  // namespace
}  // namespace Quorvane::tools
