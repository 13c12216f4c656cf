/*
 * Runs the tool in a small job on a synthetic ring of known radius, and checks which outputs it
 * offers, what they measure and what it draws. Tests write inputs through the fixture's helpers,
 * which end in Edited so that the tool takes the change up; Frame then runs a profile. Names and
 * count follow from the edit alone, while values need a run. Validity 0 marks a measured output;
 * one without a result has validity 1 and the value NaN.
 */
#include "Quorvane/Tools/profile/CircleRadiiTool.h"

#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/CircleTool.h"
#include "Quorvane/Tools/profile/CircleToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Quorvane::tools {
namespace {

using Radii = CircleRadiiTool;
constexpr const char* kRadiiToolGuid = "7170BA46-06CE-4AC2-A88B-486EEB746020";
constexpr const char* kRadiiCircleToolGuid = "03147DFF-DEBE-410F-9999-CF4E0E021801";
// The ring spans X 11..19 and Z -4..4, so it lies wholly inside the default region of X 10..20 and
// Z -5..5.
constexpr double kRadiiR = 4.0;
constexpr double kRadiiX = 15.0;
constexpr double kRadiiZ = 0.0;

// A ring of radius 4 about (15, 0), a point every quarter degree, off the
// grid; `spanDegrees` 180 gives its upper half only.
std::shared_ptr<scan::ProfileData> RadiiRing(double spanDegrees = 360.0) {
    std::vector<double> xs;
    std::vector<double> zs;
    // The 1e-9 lets the end angle itself in: 360 gives 1441 points with the last on the first, 180
    // gives 721 and so includes the point at 180 degrees.
    for (int i = 0; i * 0.25 < spanDegrees + 1e-9; ++i) {
        const double t = i * 0.25 * M_PI / 180.0;
        xs.push_back(kRadiiX + kRadiiR * std::cos(t));
        zs.push_back(kRadiiZ + kRadiiR * std::sin(t));
    }
    return std::make_shared<scan::ProfileData>(testing::PointProfile(xs, zs));
}

class CircleRadiiToolTest : public ::testing::Test {
protected:
    void SetUp() override { tool_ = job_.Add<Radii>(kRadiiToolGuid); }
    void SetAngles(float start, float step, float end) {
        const float values[3] = {start, step, end};
        // Relies on the start, step and end inputs having consecutive indexes, 4 to 6. Edited
        // follows after the loop, so the tool is not updated on a mix of old and new angles.
        for (std::uint32_t i = 0; i < 3; ++i) {
            std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(
                            tool_->GetInputParameterByIndex(Radii::AngleStartInput + i))
                            ->Value()
                            .first) = values[i];
        }
        job_.Edited(*tool_);
    }
    void Choose(std::uint32_t input, int key) {
        ASSERT_TRUE(testing::ChooseKey(tool_->GetInputParameterByIndex(input), key));
        job_.Edited(*tool_);
    }
    void RegionOff() {
        std::dynamic_pointer_cast<parameter::GroupParameter>(
            tool_->GetInputParameterByIndex(Radii::RegionInput))
            ->SetChecked(false);
        job_.Edited(*tool_);
    }
    std::size_t Count() const { return tool_->GetOutputParameters().size(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (std::uint32_t k = 0; k < Count(); ++k) {
            names.push_back(testing::OutputValue(*tool_, k).GetShowName());
        }
        return names;
    }
    double Value(std::uint32_t k) const { return testing::RawValueOf(testing::OutputValue(*tool_, k)); }
    int Valid(std::uint32_t k) const { return testing::OutputValue(*tool_, k).GetValid(); }
    // With no outputs the loop passes without checking anything, so callers need settings that
    // yield some.
    void ExpectNoValue(const char* what) const {
        for (std::uint32_t k = 0; k < Count(); ++k) {
            EXPECT_EQ(Valid(k), 1) << what << " output " << k;
            EXPECT_TRUE(std::isnan(Value(k))) << what << " output " << k;
        }
    }

    testing::EdgeToolJob job_;
    std::shared_ptr<Radii> tool_;
};

// The default start 0, step 90 and end 360 give four outputs, as 360 is the same direction as 0
// and is left out.
TEST_F(CircleRadiiToolTest, FullRingGivesItsRadiiAndDiameters) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"Radius at 0.000", "Radius at 90.000", "Radius at 180.000",
                                                 "Radius at 270.000"}));
    EXPECT_TRUE(testing::OutputValue(*tool_, 0).IsActive());
    EXPECT_FALSE(testing::OutputValue(*tool_, 1).IsActive());
    RegionOff();
    job_.Frame(RadiiRing());
    // Output 1 was found inactive above and is still measured: being shown and having a value are
    // separate.
    for (std::uint32_t k = 0; k < 4; ++k) {
        ASSERT_EQ(Valid(k), 0) << k;
        EXPECT_NEAR(Value(k), kRadiiR, 1e-9) << k;
    }

    Choose(Radii::OutputKindInput, Radii::RadiusAndDiameterKind);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"Radius at 0.000", "Diameter at 0.000", "Radius at 90.000",
                                        "Diameter at 90.000", "Radius at 180.000", "Diameter at 180.000",
                                        "Radius at 270.000", "Diameter at 270.000"}));
    job_.Frame(RadiiRing());
    for (std::uint32_t k = 0; k < 8; ++k) {
        ASSERT_EQ(Valid(k), 0) << k;
        // Outputs come in pairs per angle, so k / 2 is the angle's index and an odd k the
        // diameter: k = 5 is the diameter at 180, 4 + 4 = 8.
        EXPECT_NEAR(Value(k), k % 2 == 0 ? kRadiiR : 2.0 * kRadiiR, 1e-9) << k;
    }
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
}

TEST_F(CircleRadiiToolTest, AngleSettingsNameTheOutputs) {
    struct Case {
        float start, step, end;
        std::vector<std::string> names;
    };
    // The first case stops at 75 since 120 would pass the end of 100; the second starts beyond its
    // end and still offers the start angle. A step of 180 yields nothing. The cases share one
    // tool, so its outputs also have to shrink to none and grow again.
    const Case cases[] = {
        {30.0F, 45.0F, 100.0F, {"Radius at 30.000", "Radius at 75.000"}},
        {200.0F, 90.0F, 100.0F, {"Radius at 200.000"}},
        {0.0F,
         60.0F,
         360.0F,
         {"Radius at 0.000", "Radius at 60.000", "Radius at 120.000", "Radius at 180.000",
          "Radius at 240.000", "Radius at 300.000"}},
        {0.0F, 0.1F + 0.2F, 360.0F, {}},  // below the smallest step: nothing to measure
        {0.0F, 180.0F, 360.0F, {}},
        {0.0F, std::nanf(""), 360.0F, {}},
        {std::numeric_limits<float>::infinity(), 90.0F, 360.0F, {}},
        {0.0F, 1.0F, 360.0F, {}},  // 360 outputs, checked by count below
    };
    for (const Case& item : cases) {
        SetAngles(item.start, item.step, item.end);
        if (item.step == 1.0F) {
            EXPECT_EQ(Count(), 360u);
            EXPECT_EQ(Names().back(), "Radius at 359.000");
            continue;
        }
        EXPECT_EQ(Names(), item.names) << item.start << " " << item.step << " " << item.end;
        job_.Frame(RadiiRing());  // a run with no outputs, or a few, measures without fault
    }
}

TEST_F(CircleRadiiToolTest, UpperHalfAroundAFeatureCentre) {
    // The circle tool fits the upper half and offers its centre as a point.
    auto circle = job_.Add<CircleTool>(kRadiiCircleToolGuid);
    testing::ActivateFeature(*circle, 1);
    job_.Edited(*circle);
    Choose(Radii::CenterSelectionInput, 1);
    Choose(Radii::OutputKindInput, Radii::RadiusAndDiameterKind);
    RegionOff();
    EXPECT_TRUE(tool_->GetInputParameterByIndex(Radii::InputCenterInput)->IsActive());
    const auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        tool_->GetInputParameterByIndex(Radii::InputCenterInput));
    ASSERT_TRUE(list->ActiveListItemByKey(circle->GetOutputFeatures().at(1)->GetRunTimeGuid()));
    job_.Edited(*tool_);
    // The radii tool was added first, so it runs before the circle tool has
    // placed this frame's centre: the second frame reads it.
    job_.Frame(RadiiRing(180.0));
    job_.Frame(RadiiRing(180.0));
    ASSERT_EQ(tool_->MeasurementInput().center_mode, 1);
    EXPECT_NEAR(tool_->MeasurementInput().center_x, kRadiiX, 1e-6);
    // Keys: radius and diameter at 0, 90, 180, 270.
    const double expected[8] = {kRadiiR, 2 * kRadiiR, kRadiiR, NAN, kRadiiR, 2 * kRadiiR, NAN, NAN};
    for (std::uint32_t k = 0; k < 8; ++k) {
        if (std::isnan(expected[k])) {
            EXPECT_EQ(Valid(k), 1) << k;
            EXPECT_TRUE(std::isnan(Value(k))) << k;
        } else {
            ASSERT_EQ(Valid(k), 0) << k;
            EXPECT_NEAR(Value(k), expected[k], 1e-6) << k;
        }
    }

    // The centre's tool leaves the job: its feature is never read again.
    circle->PreToolDestory();
    job_.job.RemoveTool(circle);
    // Drops the test's own reference, which would otherwise keep the circle tool alive through the
    // next frame.
    circle.reset();
    job_.Edited(*tool_);
    job_.Frame(RadiiRing(180.0));
    // The selection still asks for a feature, so the tool gives no value rather than turn to the
    // centre of the extremes.
    ExpectNoValue("centre tool removed");
}

TEST_F(CircleRadiiToolTest, NoResultCasesLeaveTheOutputsWithoutValue) {
    Choose(Radii::SelectionInput, Radii::EnableAll);
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<scan::ProfileData>> profiles;
        int centreSelection;
        bool regionOn;
    };
    const Case cases[] = {
        {"no profile", {}, 0, false},
        {"feature centre without a feature", {RadiiRing()}, 1, false},
        // The default region (X 10..20, Z -5..5) placed above the ring.
        {"no point in the region", {RadiiRing(180.0)}, 0, true},
    };
    const auto region = tool_->GetInputParameterByIndex(Radii::RegionInput);
    // Each case first measures a good frame, so that a value left standing from it would show up
    // as a failure. Centre and region are reset beforehand because the previous case may have
    // changed them.
    for (const Case& item : cases) {
        Choose(Radii::CenterSelectionInput, 0);
        std::dynamic_pointer_cast<parameter::GroupParameter>(region)->SetChecked(false);
        job_.Edited(*tool_);
        job_.Frame(RadiiRing());
        ASSERT_EQ(Valid(0), 0) << item.what;
        Choose(Radii::CenterSelectionInput, item.centreSelection);
        testing::PlaceRegionGroup(region, 10.0, 6.0, 10.0, 3.0);
        std::dynamic_pointer_cast<parameter::GroupParameter>(region)->SetChecked(item.regionOn);
        job_.Edited(*tool_);
        // The run is stepped by hand to read its status and to pass a list without a profile.
        // Having nothing to measure leaves the status OK; the outputs carry the missing result.
        tool_->PreVek();
        EXPECT_EQ(tool_->Vek({true, item.profiles}, {}), kStatusOk) << item.what;
        tool_->PostVek();
        ExpectNoValue(item.what);
        EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_)) << item.what;
    }
}

TEST_F(CircleRadiiToolTest, SelectionSwitchesEveryOutputAndStaysInForce) {
    Choose(Radii::SelectionInput, Radii::EnableAll);
    for (std::uint32_t k = 0; k < Count(); ++k) {
        EXPECT_TRUE(testing::OutputValue(*tool_, k).IsActive()) << k;
    }
    // Switching one output off by hand does not last: with EnableAll in force the next edit turns
    // it on again.
    testing::OutputValue(*tool_, 2).SetActive(false);
    job_.Edited(*tool_);
    EXPECT_TRUE(testing::OutputValue(*tool_, 2).IsActive());
    // Outputs that remain keep their GUIDs when the angles change.
    const std::string guid = testing::OutputValue(*tool_, 1).GetRunTimeGuid();
    SetAngles(0.0F, 45.0F, 360.0F);
    ASSERT_EQ(Count(), 8u);
    // Outputs are matched by position, not by angle: output 1 moves from 90 to 45 degrees and
    // keeps its GUID.
    EXPECT_EQ(testing::OutputValue(*tool_, 1).GetRunTimeGuid(), guid);
    EXPECT_EQ(testing::OutputValue(*tool_, 1).GetShowName(), "Radius at 45.000");
    Choose(Radii::SelectionInput, Radii::DisableAll);
    for (std::uint32_t k = 0; k < Count(); ++k) {
        EXPECT_FALSE(testing::OutputValue(*tool_, k).IsActive()) << k;
    }
}

TEST_F(CircleRadiiToolTest, DrawsTheCentreThePointsAndALabelPerShownOutput) {
    Choose(Radii::OutputKindInput, Radii::RadiusAndDiameterKind);
    RegionOff();
    // The selection is left at Custom here, which lets these choices by hand survive the edit.
    testing::OutputValue(*tool_, 0).SetActive(false);
    testing::OutputValue(*tool_, 3).SetActive(true);  // diameter at 90
    testing::OutputValue(*tool_, 4).SetPin(true);     // radius at 180
    job_.Edited(*tool_);
    job_.Frame(RadiiRing());
    const auto guid3 = testing::OutputValue(*tool_, 3).GetRunTimeGuid();
    const auto live = testing::DrawnBatch(*tool_);
    const int marker = primitive::Primitive::CircleMaker;
    const int line = primitive::Primitive::Line;
    const int text = primitive::Primitive::FloatValueWithChecked;
    std::vector<int> kinds;
    for (const auto& item : live->GetPrimitives()) {
        // The kind is stored before the checks, so a size of 1 means the first primitive, the
        // centre marker, which has target 0 instead of 2.
        kinds.push_back(item->GetType());
        EXPECT_EQ(item->GetTarget(), kinds.size() == 1 ? 0 : 2);
        if (kinds.size() > 1) {
            EXPECT_EQ(item->GetTargetRunTimeGuid(), guid3);
        }
    }
    // After the centre marker, a diameter draws a marker and a line for each of its two ends, then
    // its label.
    EXPECT_EQ(kinds, (std::vector<int>{marker, marker, line, marker, line, text}));
    const auto ends = std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(live->GetPrimitives()[1]);
    ASSERT_TRUE(ends);
    EXPECT_NEAR(ends->position[0], kRadiiX, 1e-9);
    EXPECT_NEAR(ends->position[1], kRadiiZ + kRadiiR, 1e-9);
    EXPECT_EQ(ends->marker_size, 2);

    const auto pinned = testing::DrawnBatch(*tool_, true);
    kinds.clear();
    for (const auto& item : pinned->GetPrimitives()) {
        kinds.push_back(item->GetType());
        EXPECT_TRUE(item->IsPin());
    }
    // A radius has one end, hence a single marker and line after the centre. Output 4 appears here
    // because it is pinned, though the live batch left it out.
    EXPECT_EQ(kinds, (std::vector<int>{marker, marker, line, text}));
}

}  // namespace
}  // namespace Quorvane::tools
