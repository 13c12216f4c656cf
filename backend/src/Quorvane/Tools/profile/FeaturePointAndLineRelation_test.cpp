/*
 * Runs the relation tool in a test job whose source publishes a point and a line, and checks the
 * outputs, the inputs of each type and the drawing. The fixture links both references once, then a
 * test sets the type and search, feeds a frame and reads the outputs. One tool lives through all
 * cases of a test, so a case has to set again whatever an earlier one changed. NaN as an expected
 * distance stands for no result.
 */
#include "Quorvane/Tools/profile/FeaturePointAndLineRelation.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineToolsTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <functional>

namespace Quorvane::tools {
namespace {

using testing::LineFeatureSource;
using testing::OutputOf;
using Relation = FeaturePointAndLineRelation;

constexpr const char* kRelationGuid = "3D550313-765E-4B17-8BB5-2B29FB70C52C";

// z = 0 on X 0 .. 39 (pitch 1) except the given heights.
std::shared_ptr<scan::ProfileData> RelationProfile(std::initializer_list<std::pair<int, double>> heights) {
    // Start 0 and pitch 1 make index and X the same number, so the tests can name points by X.
    // Indices must stay below 40, since the write is not range checked.
    auto profile = testing::UniformProfile(0.0, 1.0, 40, [](double) { return 0.0; });
    for (const auto& [index, z] : heights) {
        profile.profile_data_z32[static_cast<std::size_t>(index)] = z;
    }
    return std::make_shared<scan::ProfileData>(profile);
}

class RelationToolTest : public ::testing::Test {
protected:
    // The type is left at its default, Point To Line, so the region inputs do not exist until
    // SetType asks for a search.
    void SetUp() override {
        tool_ = job_.Add<FeaturePointAndLineRelation>(kRelationGuid);
        job_.ChooseFeature(*tool_, Relation::g_point_feature_ref_input_param_index_,
                           job_.source->Guid(LineFeatureSource::P1));
        job_.ChooseFeature(*tool_, Relation::g_line_ref_input_param_index_,
                           job_.source->Guid(LineFeatureSource::L1));
    }
    // Gives null for an input the current type does not have, which the tests use to check that
    // inputs are gone.
    std::shared_ptr<parameter::Parameter> Input(std::uint32_t index) const {
        return tool_->GetInputParameterByIndex(index);
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void SetType(int type) {
        ASSERT_TRUE(std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
                        Input(Relation::kTypeInput))
                        ->ActiveListItemByKey(type));
        job_.Edited(*tool_);
        job_.Edited(*tool_);
    }
    // The region from X `from`, `steps` pitches wide, Z -5 .. 5, and the filter.
    void SetSearch(double from, double steps, int filter, int direction) {
        // In the order of the region's children: X, Z, width, height. SetType must have chosen a
        // searching type first, or there is no region to fill.
        const double values[4] = {from, -5.0, steps, 10.0};
        for (std::uint32_t child = 0; child < 4; ++child) {
            testing::RawValueOf(*edge::ChildOf(Input(Relation::kRegionInput), child)) = values[child];
        }
        std::get<0>(std::dynamic_pointer_cast<parameter::Int32ValueParameter>(Input(Relation::kFilterInput))
                        ->Value()) = filter;
        ASSERT_TRUE(std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
                        Input(Relation::kSearchDirectionInput))
                        ->ActiveListItemByKey(direction));
        job_.Edited(*tool_);
    }

    testing::LineToolsJob job_;
    std::shared_ptr<FeaturePointAndLineRelation> tool_;
};

// Before its first run a new tool offers no value, not a measured 0.
TEST_F(RelationToolTest, NewToolOutputsHoldNoValue) {
    // NaN needs isnan here, since it compares unequal to itself.
    for (std::uint32_t output = Relation::Distance; output < Relation::OutputCount; ++output) {
        EXPECT_TRUE(std::isnan(OutputOf(*tool_, output).first)) << output;
        EXPECT_EQ(OutputOf(*tool_, output).second, 1) << output;
    }
}

TEST_F(RelationToolTest, PointToLineNeedsEveryValueMeasured) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        double distance;  // NaN: no result
    };
    // The cases change the source only when arrange is called, so building this table has no
    // effect on the job.
    const Case cases[] = {
        {"level line", [this] { job_.source->SetLine(LineFeatureSource::L1, 0, 2); }, 3.0},
        {"z = x from (1, 0)",
         [this] {
             // The point (1, 0) lies 1 below the line but only 1 / sqrt(2) away from it, which
             // tells perpendicular distance from height difference.
             job_.source->SetLine(LineFeatureSource::L1, 1, 0);
             job_.source->SetPoint(LineFeatureSource::P1, 1, 0);
         },
         std::sqrt(0.5)},
        // "is exist k" is not asked: |2 * 10 - 5 + 4| / sqrt(5).
        {"line marked without slope", [this] { job_.source->SetLine(LineFeatureSource::L1, 2, 4, false); },
         19.0 / std::sqrt(5.0)},
        {"point x without value", [this] { job_.source->SetValue(LineFeatureSource::P1, 0, 10, 1); }, NAN},
        {"slope without value", [this] { job_.source->SetValue(LineFeatureSource::L1, 1, 0, 1); }, NAN},
        {"slope not a number", [this] { job_.source->SetLine(LineFeatureSource::L1, NAN, 0); }, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the point (10, 5) and the line z = 2, which alone give |0 - 5 + 2|
        // = 3, so arrange needs to name only what differs.
        job_.source->SetPoint(LineFeatureSource::P1, 10, 5);
        job_.source->SetLine(LineFeatureSource::L1, 0, 2);
        c.arrange();
        job_.Frame(RelationProfile({}));
        const auto [value, valid] = OutputOf(*tool_, Relation::Distance);
        if (std::isnan(c.distance)) {
            testing::ExpectNoOutputs(*tool_);
        } else {
            EXPECT_EQ(valid, 0);
            EXPECT_NEAR(value, c.distance, 1e-12);
            // Point To Line finds no profile point, so X stays without value even when Distance is
            // good.
            EXPECT_EQ(OutputOf(*tool_, Relation::X).second, 1);
        }
    }
}

TEST_F(RelationToolTest, PointsToLineSearchesTheSmoothedRegion) {
    SetType(Relation::PointsToLine);
    ASSERT_TRUE(Input(Relation::kRegionInput));
    // With the line at z = -3 a distance is the height plus 3: 3 on the flat part, 7 at the lone
    // point of height 4.
    job_.source->SetLine(LineFeatureSource::L1, 0, -3);
    // Heights 2 at 12, 4 at 14 (a lone point), 1 at 30 outside the region.
    const auto profile = RelationProfile({{12, 2.0}, {14, 4.0}, {30, 1.0}, {16, scan::InvalidValue}});
    struct Case {
        const char* what;
        double from, steps;
        int filter, direction;
        double distance, x;  // NaN: no result
    };
    // Filter 10 takes five points to each side. At 17 the window is cut to 12 .. 19 and holds
    // seven present heights with sum 6, more than the 6 / 10 at 14. Filter 4 at 14 covers 12 ..
    // 16, where the missing 16 leaves 6 / 4. In the nearest case all flat points tie and the
    // first, 10, wins. The negative width comes with filter -20, so the span of -10 is not below
    // the filter and only the test for an empty span refuses it.
    const Case cases[] = {
        {"farthest, raw heights", 10, 10, 3, Relation::MaxDistance, 7, 14},
        {"nearest, raw heights", 10, 10, 3, Relation::MinDistance, 3, 10},
        {"9 steps are fewer than filter 10", 10, 9, 10, Relation::MaxDistance, NAN, NAN},
        // The window stops before the region's end and leaves out the missing point 16.
        {"10 steps reach filter 10", 10, 10, 10, Relation::MaxDistance, 3 + 6.0 / 7.0, 17},
        {"filter 4 averages five points", 10, 10, 4, Relation::MaxDistance, 3 + 6.0 / 4.0, 14},
        {"negative filter keeps the raw heights", 10, 10, -1, Relation::MaxDistance, 7, 14},
        {"negative width", 20, -10, -20, Relation::MaxDistance, NAN, NAN},
        {"beyond the profile", 60, 10, 3, Relation::MaxDistance, NAN, NAN},
    };
    // The line and profile stay the same throughout; only the search inputs change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSearch(c.from, c.steps, c.filter, c.direction);
        job_.Frame(profile);
        if (std::isnan(c.distance)) {
            testing::ExpectNoOutputs(*tool_);
            continue;
        }
        EXPECT_EQ(OutputOf(*tool_, Relation::Distance).second, 0);
        EXPECT_NEAR(OutputOf(*tool_, Relation::Distance).first, c.distance, 1e-9);
        EXPECT_EQ(OutputOf(*tool_, Relation::X).first, c.x);
    }
    // The line's states are not asked: a slope marked without value still
    // measures; a slope that is no number does not.
    SetSearch(10, 10, 3, Relation::MaxDistance);
    // The value 0 stays a number and only its state changes, so the result must equal the one of
    // the first case.
    job_.source->SetValue(LineFeatureSource::L1, 1, 0, 1);
    job_.Frame(profile);
    EXPECT_EQ(OutputOf(*tool_, Relation::Distance), std::make_pair(7.0, 0));
    EXPECT_EQ(OutputOf(*tool_, Relation::X), std::make_pair(14.0, 0));
    job_.source->SetLine(LineFeatureSource::L1, NAN, -3);
    job_.Frame(profile);
    testing::ExpectNoOutputs(*tool_);
}

TEST_F(RelationToolTest, RegionBoundsAreStrictAndTheFirstOfEqualDistancesWins) {
    SetType(Relation::PointsToLine);
    job_.source->SetLine(LineFeatureSource::L1, 0, 0);
    // Filter 3 keeps the raw heights; averaging would pull the 5 at 12 off the bound and break the
    // tie.
    SetSearch(10, 10, 3, Relation::MaxDistance);
    // Z 5 at 12 lies on the region's upper bound; 14 and 18 tie.
    job_.Frame(RelationProfile({{12, 5.0}, {14, 4.0}, {18, 4.0}}));
    EXPECT_EQ(OutputOf(*tool_, Relation::Distance), std::make_pair(4.0, 0));
    EXPECT_EQ(OutputOf(*tool_, Relation::X), std::make_pair(14.0, 0));
    EXPECT_EQ(OutputOf(*tool_, Relation::Z), std::make_pair(4.0, 0));
}

TEST_F(RelationToolTest, PointToPointsAndTheInputsOfEachType) {
    SetType(Relation::PointToPoints);
    EXPECT_FALSE(Input(Relation::g_line_ref_input_param_index_)->IsActive());
    // The point at 11 is 2 high and so 2 away, while 10 and 12 are both 1 away. The earlier one,
    // 10, is expected.
    job_.source->SetPoint(LineFeatureSource::P1, 11, 0);
    SetSearch(10, 10, 3, Relation::MinDistance);
    job_.Frame(RelationProfile({{11, 2.0}}));
    EXPECT_EQ(OutputOf(*tool_, Relation::Distance), std::make_pair(1.0, 0));
    EXPECT_EQ(OutputOf(*tool_, Relation::X).first, 10.0);

    // Back to Point To Line drops the region inputs and their dragger; the
    // filter and direction come back as they were.
    SetType(Relation::PointToLine);
    EXPECT_FALSE(Input(Relation::kRegionInput));
    EXPECT_FALSE(Input(Relation::kFilterInput));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(Relation::kRegionDragger));
    SetType(Relation::PointsToLine);
    // 3 was set by SetSearch above and differs from the default of 10, so it shows that the value
    // was kept rather than made anew.
    EXPECT_EQ(std::dynamic_pointer_cast<parameter::Int32ValueParameter>(Input(Relation::kFilterInput))
                  ->GetInt32Value(),
              3);
    EXPECT_EQ(edge::KeyOf(Input(Relation::kSearchDirectionInput), -1), Relation::MinDistance);
    EXPECT_TRUE(tool_->IsRectDraggerExisted(Relation::kRegionDragger));

    // A stored region without its four values is refused.
    std::dynamic_pointer_cast<parameter::GroupParameter>(Input(Relation::kRegionInput))->RemoveParameter(1);
    // Storing the damaged region still succeeds; it is the loading that must refuse it.
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));
    // A new tool does the loading, so the refusal cannot depend on what tool_ already holds.
    EXPECT_FALSE(std::make_shared<Relation>(kRelationGuid, utility::UUID::GenerateUUID())
                     ->ConvertFromJsonValue(stored));
}

// A line without slope is drawn upright through the middle of the X range
// (-10 .. 30), whatever k and b hold; the distance is |7 * 10 - 5 + 4| / sqrt(50).
TEST_F(RelationToolTest, DisplayDrawsAnUprightLineThroughTheMiddle) {
    job_.source->SetPoint(LineFeatureSource::P1, 10, 5);
    // The slope of 7 would draw a tilted line, so an upright one proves that the display asks
    // whether a slope exists. The distance still uses 7 and 4.
    job_.source->SetLine(LineFeatureSource::L1, 7, 4, false);
    job_.Frame(RelationProfile({}));
    const auto batch = testing::DrawTool(*tool_, false);
    // One marker for the point, one reference line and one label.
    ASSERT_EQ(batch->GetPrimitives().size(), 3U);
    const auto line = testing::PrimitivesOf<primitive::LinePrimitive>(*batch);
    ASSERT_EQ(line.size(), 1U);
    EXPECT_EQ(line[0]->start_point, (primitive::Point2d{10.0, 0.0}));
    EXPECT_EQ(line[0]->end_point, (primitive::Point2d{10.0, 50.0}));
    const auto label = testing::PrimitivesOf<primitive::FloatValueTextWithChecked>(*batch);
    EXPECT_NEAR(label[0]->float_value, 69.0 / std::sqrt(50.0), 1e-12);
    // Without a result only the label, marked.
    job_.Frame(nullptr);
    // The frame without a profile has cleared the distance, so the marker and line must go
    // although both references are still bound.
    const auto empty = testing::DrawTool(*tool_, false);
    ASSERT_EQ(empty->GetPrimitives().size(), 1U);
    EXPECT_EQ(testing::PrimitivesOf<primitive::FloatValueTextWithChecked>(*empty)[0]->qualitifiled, 2);
}

}  // namespace
}  // namespace Quorvane::tools
