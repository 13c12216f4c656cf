/*
 * Runs the V-groove tool inside a small job on generated profiles and checks its outputs, its
 * feature and its drawings. The fixture adds the tool, changes parameters the way an edit would
 * and sends frames through the job; a few tests call Vek directly to see the status it returns.
 * Many expected numbers follow from the generated groove shape: half-width 2, with the bottom and
 * depth chosen by each test.
 */
#include "Quorvane/Tools/profile/VShapeGrooveTool.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kVGrooveToolGuid = "07A50D7B-CD12-4D89-B29F-7CE116726C95";

// Level surface at 0 over X 0 .. 30 with V-grooves of half-width 2 (bottom, depth).
std::shared_ptr<scan::ProfileData> Grooves(std::initializer_list<std::pair<double, double>> grooves) {
    std::vector<std::pair<double, double>> list(grooves);
    // At a spacing of 0.05, 601 samples reach from 0 to 30. For a groove {15, 2} the height at x =
    // 14 is -2 * (1 - 1/2) = -1. Where grooves overlap their depths add up.
    return std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.05, 601, [list](double x) {
        double z = 0.0;
        for (const auto& [bottom, depth] : list) {
            const double off = std::fabs(x - bottom);
            z -= off < 2.0 ? depth * (1.0 - off / 2.0) : 0.0;
        }
        return z;
    }));
}

class VShapeGrooveToolTest : public ::testing::Test {
protected:
    void SetUp() override { tool_ = job_.Add<VShapeGrooveTool>(kVGrooveToolGuid); }

    std::shared_ptr<parameter::GroupParameter> Input(std::uint32_t index) const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(index));
    }
    // Child 0 is the selection type and child 2 the location point. The Edited call is what makes
    // the tool take over the new choice.
    void SetChoice(std::uint32_t child, int key) {
        std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
            Input(VShapeGrooveTool::LocationInput)->GetParameter(child))
            ->ActiveListItemByKey(key);
        job_.Edited(*tool_);
    }
    // Looked up anew on each call, because an edit makes the tool replace this parameter.
    std::shared_ptr<parameter::Int32ValueParameter> Index() const {
        return std::dynamic_pointer_cast<parameter::Int32ValueParameter>(
            Input(VShapeGrooveTool::LocationInput)->GetParameter(1));
    }
    // Writes straight into the stored value, so the new limit has no effect on the detector until
    // Edited is called.
    void SetLimit(std::uint32_t input, float value) {
        std::get<1>(
            std::dynamic_pointer_cast<parameter::FloatValueParameter>(tool_->GetInputParameterByIndex(input))
                ->Value()
                .first) = value;
        job_.Edited(*tool_);
    }
    void ActivateAll() {
        for (std::uint32_t index = 0; index < VShapeGrooveTool::OutputCount; ++index) {
            OutputValue(*tool_, index).SetActive(true);
        }
        tool_->GetOutputFeatures().at(0)->SetActive(true);
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }
    parameter::Parameter& FeatureZ() const {
        return *tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(1);
    }
    // Checks outputs and kept results together: the outputs are what other tools read, the results
    // are what gets drawn.
    void ExpectNoGroove() const {
        for (std::uint32_t index = 0; index < VShapeGrooveTool::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << index;
            EXPECT_TRUE(std::isnan(Value(index))) << index;
        }
        for (double value : tool_->ResultValues()) {
            EXPECT_TRUE(std::isnan(value));
        }
    }

    testing::EdgeToolJob job_;
    std::shared_ptr<VShapeGrooveTool> tool_;
};

TEST_F(VShapeGrooveToolTest, MeasuresTheGrooveInItsRegionAndReportsTheChosenPoint) {
    ActivateAll();
    job_.Frame(Grooves({{15.0, 2.0}}));
    ASSERT_EQ(Valid(VShapeGrooveTool::X), 0);
    EXPECT_NEAR(Value(VShapeGrooveTool::X), 15.0, 1e-6);
    EXPECT_NEAR(Value(VShapeGrooveTool::Z), -2.0, 1e-6);
    // The corners can land a sample away from the true ones, so the width is allowed two steps of
    // 0.05 and a single corner one step. The bottom at 15 falls on a sample and is held much
    // tighter.
    EXPECT_NEAR(Value(VShapeGrooveTool::Width), 4.0, 0.1);
    EXPECT_NEAR(Value(VShapeGrooveTool::Depth), 2.0, 1e-6);
    EXPECT_NEAR(RawValueOf(FeatureZ()), -2.0, 1e-6);
    EXPECT_TRUE(tool_->Detector().use_roi_);
    EXPECT_DOUBLE_EQ(tool_->Detector().x_min_, 10.0);

    SetChoice(2, 1);  // LeftCorner
    job_.Frame(Grooves({{15.0, 2.0}}));
    EXPECT_NEAR(Value(VShapeGrooveTool::X), 13.0, 0.05);
    EXPECT_NEAR(Value(VShapeGrooveTool::Z), 0.0, 1e-9);
    // Choosing another point moves X and Z but leaves the depth alone.
    EXPECT_NEAR(Value(VShapeGrooveTool::Depth), 2.0, 1e-6);
}

TEST_F(VShapeGrooveToolTest, GroovesAreChosenByIndexAndIndexFollowsTheSelection) {
    EXPECT_FALSE(Index()->IsActive());
    SetChoice(0, 2);  // Index Right
    EXPECT_TRUE(Index()->IsActive());
    // The grooves span 11 to 15 and 15 to 19, so they touch at 15 and both lie in the default
    // region.
    const auto twoGrooves = [] { return Grooves({{13.0, 2.0}, {17.0, 1.0}}); };
    job_.Frame(twoGrooves());
    // The index is still 0, which counted from the right means the groove at 17; counted from the
    // left it means the one at 13.
    EXPECT_NEAR(Value(VShapeGrooveTool::X), 17.0, 1e-6);
    SetChoice(0, 1);  // Index Left
    job_.Frame(twoGrooves());
    EXPECT_NEAR(Value(VShapeGrooveTool::X), 13.0, 1e-6);
    // Indices start at 0, so with two grooves index 2 points past the last one.
    std::get<0>(Index()->Value()) = 2;
    job_.Edited(*tool_);
    job_.Frame(twoGrooves());
    ExpectNoGroove();
    SetChoice(0, 0);  // MaxDepth
    EXPECT_FALSE(Index()->IsActive());
}

TEST_F(VShapeGrooveToolTest, LimitsNoGrooveCanMeetGiveNoGroove) {
    SetLimit(VShapeGrooveTool::MaxWidthInput, 5.0F);
    // With both limits at 5 the maximum does not exceed the minimum, and the tool gives up before
    // it looks at the profile. With a minimum of 3 the groove of width 4 fits between them.
    SetLimit(VShapeGrooveTool::MinWidthInput, 5.0F);
    job_.Frame(Grooves({{15.0, 2.0}}));
    ExpectNoGroove();
    SetLimit(VShapeGrooveTool::MinWidthInput, 3.0F);
    job_.Frame(Grooves({{15.0, 2.0}}));
    EXPECT_EQ(Valid(VShapeGrooveTool::X), 0);
}

TEST_F(VShapeGrooveToolTest, FailedFramesLeaveNothingOfTheLastGroove) {
    ActivateAll();
    // Puts a valid groove in place before each failure, so that leftovers would show. An ASSERT
    // inside the lambda ends the lambda, not the test.
    const auto good = [this] {
        job_.Frame(Grooves({{15.0, 2.0}}));
        ASSERT_EQ(Valid(VShapeGrooveTool::Depth), 0);
    };
    good();
    job_.Frame(nullptr);
    ExpectNoGroove();
    EXPECT_EQ(FeatureZ().GetValid(), 1);
    EXPECT_TRUE(std::isnan(RawValueOf(FeatureZ())));

    good();
    auto loose = Grooves({{15.0, 2.0}});
    // A resolution of 0 is no uniform grid. Vek is called directly here because its return code is
    // checked.
    loose->resolution = 0.0;
    tool_->PreVek();
    EXPECT_EQ(tool_->Vek({true, {loose}}, {}), kStatusNotUniform);
    tool_->PostVek();
    ExpectNoGroove();

    good();
    job_.Frame(Grooves({}));  // level: no groove
    ExpectNoGroove();

    // Without its dragger the region keeps its last rectangle: still measured.
    good();
    // The region itself remains switched on, so the tool measures with the rectangle it read in
    // the frames before.
    tool_->RemoveRectDraggerPrimitive(1);
    EXPECT_NO_THROW(job_.Frame(Grooves({{15.0, 2.0}})));
    EXPECT_EQ(Valid(VShapeGrooveTool::X), 0);
}

TEST_F(VShapeGrooveToolTest, FailedAnchorKeepsTheGrooveButNotAsValid) {
    ActivateAll();
    const auto producer = testing::AnchorXToNewProducer(job_, *tool_);
    ASSERT_TRUE(tool_->IsAnchoringValid());
    job_.Frame(Grooves({{15.0, 2.0}}));  // the producer measures after the groove tool
    job_.Frame(Grooves({{15.0, 2.0}}));
    ASSERT_EQ(Valid(VShapeGrooveTool::Depth), 0);
    const double depth = Value(VShapeGrooveTool::Depth);
    const double featureZ = RawValueOf(FeatureZ());

    // An invalid producer output is what makes the anchoring fail.
    producer->OutputValue()->SetValid(1);
    tool_->PreVek();
    // This profile has a groove of depth 4, so the depth would change from 2 if the tool measured
    // it despite the failure.
    EXPECT_EQ(tool_->Vek({true, {Grooves({{15.0, 4.0}})}}, {}), kStatusAnchoringFailed);
    tool_->PostVek();
    for (std::uint32_t index = 0; index < VShapeGrooveTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1) << index;
    }
    // Compared exactly, since the stored numbers must not be touched at all.
    EXPECT_EQ(Value(VShapeGrooveTool::Depth), depth);
    EXPECT_EQ(FeatureZ().GetValid(), 1);
    EXPECT_EQ(RawValueOf(FeatureZ()), featureZ);
}

TEST_F(VShapeGrooveToolTest, UncheckedRegionScansTheWholeProfile) {
    const auto region = Input(VShapeGrooveTool::RegionInput);
    // Unchecking has to reach three places: the group collapses, its children become inactive and
    // the detector drops the region.
    region->SetChecked(false);
    job_.Edited(*tool_);
    EXPECT_TRUE(region->IsCollapsed());
    EXPECT_FALSE(region->GetParameter(0)->IsActive());
    EXPECT_FALSE(tool_->Detector().use_roi_);
    job_.Frame(Grooves({{5.0, 2.0}}));  // outside the default region
    EXPECT_NEAR(Value(VShapeGrooveTool::X), 5.0, 1e-6);
}

// "Width" of a groove on a surface rising 0.1 per unit: corners L and R at
// different heights give the ticks (1, b) and (-1, -b) with b = (xR - xL) /
// (zL - zR), about 4 / -0.4 = -10, first at R, then at L.
TEST_F(VShapeGrooveToolTest, WidthTicksTakeTheSlopeOfThePerpendicularAsItStands) {
    // With Width as the sole active output the batch holds no ticks of another section, so the
    // count of four below is exact.
    for (std::uint32_t index = 0; index < VShapeGrooveTool::OutputCount; ++index) {
        OutputValue(*tool_, index).SetActive(index == VShapeGrooveTool::Width);
    }
    job_.Edited(*tool_);
    auto tilted = Grooves({{15.0, 2.0}});
    for (std::size_t i = 0; i < tilted->profile_data_z32.size(); ++i) {
        // The corners near 13 and 17 rise to about 1.3 and 1.7, while the groove keeps its width
        // of 4.
        tilted->profile_data_z32[i] += 0.1 * tilted->profile_data_x32[i];
    }
    job_.Frame(tilted);
    ASSERT_EQ(Valid(VShapeGrooveTool::Width), 0);
    const auto& r = tool_->ResultValues();
    const double b = (r[VShapeGrooveTool::RightX] - r[VShapeGrooveTool::LeftX]) /
                     (r[VShapeGrooveTool::LeftZ] - r[VShapeGrooveTool::RightZ]);
    // The tolerance is wide because a corner that lands a sample off changes both the width and
    // the small height difference.
    EXPECT_NEAR(b, -10.0, 1.0);
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    tool_->BeginPrimitiveBatch();
    ASSERT_TRUE(tool_->UpdatePrimitiveBatch(batch));
    const auto directions = testing::TickDirections(*batch);
    ASSERT_EQ(directions.size(), 4U);
    // Each end contributes a pair of opposite directions, so entries 0 and 1 belong to the right
    // corner and 2 and 3 to the left.
    for (std::size_t end = 0; end < 2; ++end) {
        EXPECT_DOUBLE_EQ(directions[2 * end][0], 1.0) << end;
        EXPECT_NEAR(directions[2 * end][1], b, 1e-9) << end;
        EXPECT_DOUBLE_EQ(directions[2 * end + 1][0], -1.0) << end;
        EXPECT_NEAR(directions[2 * end + 1][1], -b, 1e-9) << end;
    }
}

TEST_F(VShapeGrooveToolTest, DisplayHasOnlyFiniteCoordinatesAndNoGeometryWithoutAGroove) {
    ActivateAll();
    // Returns the number of lines and ticks drawn. Texts are checked for finite positions but not
    // counted, because the values are still written when there is no groove.
    const auto draw = [this] {
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
        tool_->BeginPrimitiveBatch();
        EXPECT_TRUE(tool_->UpdatePrimitiveBatch(batch));
        std::size_t geometry = 0;
        for (const auto& item : batch->GetPrimitives()) {
            if (const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item)) {
                ++geometry;
                // One NaN or infinite coordinate makes the whole sum not finite, so a single check
                // covers all four.
                EXPECT_TRUE(std::isfinite(line->start_point[0] + line->start_point[1] + line->end_point[0] +
                                          line->end_point[1]));
            } else if (const auto tick =
                           std::dynamic_pointer_cast<primitive::FixedPixLengthLinePrimitive>(item)) {
                ++geometry;
                EXPECT_TRUE(std::isfinite(tick->direction[0] + tick->direction[1] + tick->start_point[0]));
            } else if (const auto text =
                           std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
                EXPECT_TRUE(std::isfinite(text->text_center_position[0] + text->text_center_position[1]));
            }
        }
        return geometry;
    };
    // The result values are still the NaN set by the constructor.
    EXPECT_EQ(draw(), 0u);  // before the first frame
    // Level corners and a level bottom-to-foot line: unit ticks, never an infinite slope.
    job_.Frame(Grooves({{15.0, 2.0}}));
    EXPECT_GT(draw(), 0u);
    job_.Frame(nullptr);
    EXPECT_EQ(draw(), 0u);
}

TEST_F(VShapeGrooveToolTest, StoredToolWithoutItsRegionValuesIsRefused) {
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));
    // The unchanged copy is accepted first, which shows that the refusal below comes from the
    // shortened region alone.
    EXPECT_TRUE(std::make_shared<VShapeGrooveTool>(kVGrooveToolGuid, utility::UUID::GenerateUUID())
                    ->ConvertFromJsonValue(stored));
    for (auto& element : stored["input_parameters"]) {
        if (element["index"].asUInt() == VShapeGrooveTool::RegionInput) {
            // Keeps two of the region's four children, so part of the rectangle is gone.
            element["value"]["group"].resize(2);
        }
    }
    EXPECT_FALSE(std::make_shared<VShapeGrooveTool>(kVGrooveToolGuid, utility::UUID::GenerateUUID())
                     ->ConvertFromJsonValue(stored));
}

}  // namespace
}  // namespace Quorvane::tools
