/*
 * Runs GrooveTool on synthetic height profiles and checks its outputs, its two edge-point
 * features, its fitted lines and what it draws. Tests change parameters or active flags, call
 * `job_.Edited` so the tool takes the change, push a profile with `job_.Frame`, and then read
 * results back. A valid flag of 0 means measured and 1 means not measured; the raw number is read
 * separately, because some failures clear it to NaN and others leave it standing. The expected
 * numbers come from the groove tables and the sample pitch, so those constants and the assertions
 * have to change together.
 */
#include "Quorvane/Tools/profile/GrooveTool.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>
#include <set>
#include <string>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kGrooveToolGuid = "A642665B-E8BC-48E6-BB82-838EBD5311E8";
// The groove edges used in the tests are multiples of this pitch, so every edge falls on a sample
// and edge positions can be compared exactly.
constexpr double kGrooveToolPitch = 0.125;

struct KnownGroove {
    double left;
    double right;
    double depth;
};
// Clear of the default fit squares (X 1.875 .. 5.625 and 9.375 .. 13.125).
constexpr KnownGroove kThreeGrooves[] = {{14.5, 16.0, 1.5}, {18.0, 20.0, 2.0}, {22.0, 24.5, 1.2}};

// Counts both edge samples: the first groove spans 1.5, so 1.5 / 0.125 + 1 = 13 points.
double GroovePointCount(const KnownGroove& groove) {
    return (groove.right - groove.left) / kGrooveToolPitch + 1.0;
}

// Level z = 0 over X 0 .. 30 with the three rectangular grooves.
std::shared_ptr<scan::ProfileData> LevelWithThreeGrooves() {
    // 241 samples at 0.125 end at X 30, since 240 steps * 0.125 = 30.
    return std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, kGrooveToolPitch, 241, [](double x) {
            for (const KnownGroove& groove : kThreeGrooves) {
                // The 0.01 margin takes in both edge samples despite rounding and stays far below
                // the pitch, so no neighbouring sample joins the floor.
                if (x > groove.left - 0.01 && x < groove.right + 0.01) {
                    return -groove.depth;
                }
            }
            return 0.0;
        }));
}

// A left plane at 0 up to X 10, a floor at -2 over [10, 14], a right plane at 0.5.
std::shared_ptr<scan::ProfileData> GrooveBetweenTwoLevels() {
    return std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, kGrooveToolPitch, 241, [](double x) {
            // The floor holds 33 samples, (14 - 10) / 0.125 + 1, with both edges included; the
            // area expected between two planes relies on that count.
            if (x > 9.99 && x < 14.01) {
                return -2.0;
            }
            return x < 10.0 ? 0.0 : 0.5;
        }));
}

// Holds one job with one groove tool. The helpers work on whatever `tool_` points to, so a test
// that builds another tool assigns it there before using them.
class GrooveToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<GrooveTool>(kGrooveToolGuid);
        Input(GrooveTool::RegionInput)->SetChecked(false);  // the whole profile
        job_.Edited(*tool_);
    }

    std::shared_ptr<parameter::GroupParameter> Input(std::uint32_t index) const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(index));
    }
    // Selects a list entry by its key and lets the job take the change. The assertion leaves only
    // this helper when the key is missing, so the test itself goes on without the edit.
    void SetKey(std::uint32_t input, std::uint32_t child, int key) {
        ASSERT_TRUE(std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
                        Input(input)->GetParameter(child))
                        ->ActiveListItemByKey(key));
        job_.Edited(*tool_);
    }
    // Writes the groove index, child 1 of the location group. That child is there only in
    // same-plane mode, so this cannot be called after switching to difference planes.
    void SetIndex(int index) {
        std::get<0>(std::dynamic_pointer_cast<parameter::Int32ValueParameter>(
                        Input(GrooveTool::GrooveLocationInput)->GetParameter(1))
                        ->Value()) = index;
        job_.Edited(*tool_);
    }
    // Turns on outputs and features alike. Without it "Middle X" is the only block the display
    // test finds, and values that are switched off could not be told from values that failed.
    void ActivateAll() {
        for (std::uint32_t index = 0; index < GrooveTool::OutputCount; ++index) {
            OutputValue(*tool_, index).SetActive(true);
        }
        for (auto& feature : tool_->GetOutputFeatures()) {
            feature.second->SetActive(true);
        }
        job_.Edited(*tool_);
    }
    // Reads the number whatever its valid flag says; pair it with `Valid` to know whether it was
    // measured.
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }
    // Feature 0 is the left edge point and feature 1 the right one; axis 0 is X and axis 1 is Z.
    parameter::Parameter& FeatureValue(std::uint32_t feature, std::uint32_t axis) const {
        return *tool_->GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(axis);
    }
    // Demands both the invalid flag and NaN for each output. It leaves the features out, because
    // their numbers may survive a failed frame.
    void ExpectAllInvalid() const {
        for (std::uint32_t index = 0; index < GrooveTool::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << index;
            EXPECT_TRUE(std::isnan(Value(index))) << index;
        }
    }
    // Collects one drawing pass into a fresh batch, so counts from an earlier pass cannot leak in.
    // `BeginPrimitiveBatch` comes first, before the update fills the batch.
    std::shared_ptr<primitive::PrimitiveBatch> Drawn() const {
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
        tool_->BeginPrimitiveBatch();
        EXPECT_TRUE(tool_->UpdatePrimitiveBatch(batch));
        return batch;
    }

    testing::EdgeToolJob job_;
    std::shared_ptr<GrooveTool> tool_;
};

TEST_F(GrooveToolTest, ChosenGrooveIsMeasuredFromEitherSide) {
    ActivateAll();
    struct Case {
        int select;  // 0 Index Left, 1 Index Right
        int index;
        int groove;  // -1: none
    };
    // Counting from the right, index 0 is the third groove and index 2 the first. The cases
    // without a groove come last, after measured frames, so they also show that earlier values do
    // not stay behind.
    const Case cases[] = {{0, 0, 0}, {1, 0, 2}, {1, 2, 0}, {0, 1, 1}, {0, 3, -1}, {0, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.select << ' ' << c.index);
        SetKey(GrooveTool::GrooveLocationInput, 0, c.select);
        SetIndex(c.index);
        job_.Frame(LevelWithThreeGrooves());
        // The base line is fitted even when the index names no groove, so an empty result below
        // comes from the choice of groove and not from the fit.
        ASSERT_TRUE(tool_->FittedLines().same_plane_valid);
        if (c.groove < 0) {
            ExpectAllInvalid();
            EXPECT_EQ(FeatureValue(0, 0).GetValid(), 1);
            // A frame that is searched without finding the chosen groove clears the edge points to
            // NaN, unlike a frame that cannot be measured at all, which keeps their last numbers.
            EXPECT_TRUE(std::isnan(RawValueOf(FeatureValue(1, 0))));
            continue;
        }
        const KnownGroove& g = kThreeGrooves[c.groove];
        for (std::uint32_t index = 0; index < GrooveTool::OutputCount; ++index) {
            ASSERT_EQ(Valid(index), 0) << index;
        }
        EXPECT_DOUBLE_EQ(Value(GrooveTool::MiddleX), (g.left + g.right) / 2.0);
        EXPECT_DOUBLE_EQ(Value(GrooveTool::MiddleZ), -g.depth);
        EXPECT_DOUBLE_EQ(Value(GrooveTool::LeftX), g.left);
        EXPECT_DOUBLE_EQ(Value(GrooveTool::RightX), g.right);
        EXPECT_NEAR(Value(GrooveTool::Width), g.right - g.left, 1e-12);
        EXPECT_NEAR(Value(GrooveTool::Depth), g.depth, 1e-12);
        // The area is a sum over samples, each one pitch wide, not width times depth. For the
        // first groove that is 0.125 * 13 * 1.5 = 2.4375, where 1.5 * 1.5 would give 2.25.
        EXPECT_NEAR(Value(GrooveTool::Area), kGrooveToolPitch * GroovePointCount(g) * g.depth, 1e-9);
        EXPECT_NEAR(Value(GrooveTool::WeigthX), (g.left + g.right) / 2.0, 1e-9);
        // Always the second groove from the left minus the first.
        EXPECT_NEAR(Value(GrooveTool::WeigthXWidth), 19.0 - 15.25, 1e-9);
        EXPECT_DOUBLE_EQ(RawValueOf(FeatureValue(0, 0)), g.left);
        EXPECT_DOUBLE_EQ(RawValueOf(FeatureValue(1, 0)), g.right);
        EXPECT_DOUBLE_EQ(RawValueOf(FeatureValue(1, 1)), -g.depth);
        EXPECT_EQ(FeatureValue(1, 1).GetValid(), 0);
    }
}

// With a single groove at 18 .. 20 the weighted centre still exists, but the distance between two
// centres has no second operand and has to be NaN.
TEST_F(GrooveToolTest, WeightedWidthNeedsTwoGrooves) {
    ActivateAll();
    job_.Frame(std::make_shared<scan::ProfileData>(testing::UniformProfile(
        0.0, kGrooveToolPitch, 241, [](double x) { return x > 17.99 && x < 20.01 ? -2.0 : 0.0; })));
    EXPECT_EQ(Valid(GrooveTool::WeigthX), 0);
    EXPECT_EQ(Valid(GrooveTool::WeigthXWidth), 1);
    EXPECT_TRUE(std::isnan(Value(GrooveTool::WeigthXWidth)));
}

TEST_F(GrooveToolTest, LocationKeysOfStoredToolsWriteOnlyTheLocatedPoint) {
    ActivateAll();
    const KnownGroove& g = kThreeGrooves[0];
    struct Case {
        int key;
        double x;  // NaN: no point output written
        double z;
    };
    const double none = std::nan("");
    // Keys 0, 1 and 2 put the centre, the left edge or the right edge into the Middle outputs:
    // 15.25, 14.5 or 16, each at Z -1.5. Key 7 stands for an entry that locates nothing.
    const Case cases[] = {{0, (g.left + g.right) / 2.0, -g.depth},
                          {1, g.left, -g.depth},
                          {2, g.right, -g.depth},
                          {7, none, none}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A stored list may carry keys the new list no longer offers.
        Input(GrooveTool::GrooveLocationInput)
            ->AddParameter(edge::MakeList("Location Point", {"Bottom", "Left", "Right", "Middle"}, 0), 2);
        auto list = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
            Input(GrooveTool::GrooveLocationInput)->GetParameter(2));
        // Each pass starts from a newly made list, so key 7 is added to it once.
        list->AddListValue(7, "Other", "Other");
        ASSERT_TRUE(list->ActiveListItemByKey(c.key));
        job_.Edited(*tool_);
        job_.Frame(LevelWithThreeGrooves());
        EXPECT_EQ(Valid(GrooveTool::MiddleX), std::isnan(c.x) ? 1 : 0);
        if (!std::isnan(c.x)) {
            EXPECT_DOUBLE_EQ(Value(GrooveTool::MiddleX), c.x);
            EXPECT_DOUBLE_EQ(Value(GrooveTool::MiddleZ), c.z);
        }
        // The loop relies on the outputs from `LeftX` to `RightZ` being numbered in one run.
        for (std::uint32_t index = GrooveTool::LeftX; index <= GrooveTool::RightZ; ++index) {
            EXPECT_EQ(Valid(index), 1) << index;
            EXPECT_TRUE(std::isnan(Value(index))) << index;
        }
        // The location key governs only the point outputs; the width is measured in all four
        // cases, including the one that writes no point.
        EXPECT_EQ(Valid(GrooveTool::Width), 0);
        // The edge-point features stay invalid too, although `ActivateAll` switched them on.
        EXPECT_EQ(FeatureValue(0, 0).GetValid(), 1);
    }
}

TEST_F(GrooveToolTest, DifferencePlanesReportTheGrooveBetweenThem) {
    ActivateAll();
    SetKey(GrooveTool::ReferenceLineInput, 0, 1);
    // Default squares: left X 1.875 .. 5.625, right X 16.875 .. 20.625, Z -1.875 .. 1.875.
    struct Case {
        int base;
        double depth;
    };
    // Base 0 measures from the left plane at 0, giving 0 - (-2) = 2.0; base 1 measures from the
    // right plane at 0.5, giving 2.5.
    for (const Case& c : {Case{0, 2.0}, Case{1, 2.5}}) {
        SCOPED_TRACE(c.base);
        SetKey(GrooveTool::GrooveLocationInput, 3, c.base);
        job_.Frame(GrooveBetweenTwoLevels());
        ASSERT_EQ(Valid(GrooveTool::Width), 0);
        // Each plane has its own fit here, in place of the single line shared by all regions in
        // same-plane mode.
        EXPECT_TRUE(tool_->FittedLines().left_valid && tool_->FittedLines().right_valid);
        EXPECT_DOUBLE_EQ(Value(GrooveTool::MiddleX), 12.0);  // the edge points' mean
        EXPECT_DOUBLE_EQ(Value(GrooveTool::MiddleZ), -2.0);
        EXPECT_DOUBLE_EQ(Value(GrooveTool::LeftX), 10.0);
        EXPECT_DOUBLE_EQ(Value(GrooveTool::RightX), 14.0);
        EXPECT_NEAR(Value(GrooveTool::Width), 4.0, 1e-12);
        EXPECT_NEAR(Value(GrooveTool::Depth), c.depth, 1e-12);
        // 33 floor samples give 0.125 * 33 * 2.0 = 8.25 for base 0 and 10.3125 for base 1.
        EXPECT_NEAR(Value(GrooveTool::Area), kGrooveToolPitch * 33 * c.depth, 1e-9);
        // No weighted centre is measured between two planes.
        EXPECT_EQ(Valid(GrooveTool::WeigthX), 1);
        EXPECT_EQ(Valid(GrooveTool::WeigthXWidth), 1);
    }
}

TEST_F(GrooveToolTest, FramesThatCannotBeMeasuredLeaveNoValueStanding) {
    ActivateAll();
    double points[2][2] = {};
    // Runs before each failure so that every one starts from valid values; otherwise the invalid
    // state left by the previous failure would satisfy the checks. It also records the edge points
    // for the comparison afterwards.
    const auto good = [&] {
        job_.Frame(LevelWithThreeGrooves());
        ASSERT_EQ(Valid(GrooveTool::MiddleX), 0);
        ASSERT_EQ(FeatureValue(0, 0).GetValid(), 0);
        for (std::uint32_t feature : {0U, 1U}) {
            for (std::uint32_t axis : {0U, 1U}) {
                points[feature][axis] = RawValueOf(FeatureValue(feature, axis));
            }
        }
    };
    // The edge points keep the numbers of the last measured frame, invalid.
    const auto expectFailed = [&] {
        ExpectAllInvalid();
        EXPECT_FALSE(tool_->FittedLines().same_plane_valid);
        EXPECT_TRUE(std::isnan(tool_->FittedLines().same_plane_slope));
        for (std::uint32_t feature : {0U, 1U}) {
            for (std::uint32_t axis : {0U, 1U}) {
                EXPECT_EQ(FeatureValue(feature, axis).GetValid(), 1);
                EXPECT_EQ(RawValueOf(FeatureValue(feature, axis)), points[feature][axis]);
            }
        }
    };
    good();
    job_.Frame(nullptr);
    expectFailed();

    good();
    auto loose = LevelWithThreeGrooves();
    loose->resolution = 0.0004;  // not a usable grid step
    // `Vek` is called directly, between `PreVek` and `PostVek`, because the test needs the status
    // it returns.
    tool_->PreVek();
    EXPECT_EQ(tool_->Vek({true, {loose}}, {}), kStatusNotUniform);
    tool_->PostVek();
    expectFailed();

    good();
    tool_->PreVek();
    // Two profiles in one frame yield an ok status and still no measurement, so the status alone
    // does not tell whether values stand.
    EXPECT_EQ(tool_->Vek({true, {LevelWithThreeGrooves(), LevelWithThreeGrooves()}}, {}), kStatusOk);
    tool_->PostVek();
    expectFailed();

    // A counted fit region without its dragger: no result, no exception.
    good();
    // In same-plane mode a dragger carries the child number of its region in the reference group,
    // so 3 belongs to "Region 2".
    tool_->RemoveRectDraggerPrimitive(3);
    testing::RunConfluence(job_.job);
    EXPECT_NO_THROW(job_.Frame(LevelWithThreeGrooves()));
    // Only the missing value and the absence of an exception are required here, not the full set
    // of failure checks used above.
    EXPECT_EQ(Valid(GrooveTool::MiddleX), 1);
}

TEST_F(GrooveToolTest, FailedAnchorKeepsValuesButMarksOutputsAndFeaturesInvalid) {
    ActivateAll();
    const auto producer = testing::AnchorXToNewProducer(job_, *tool_);
    ASSERT_TRUE(tool_->IsAnchoringValid());
    job_.Frame(LevelWithThreeGrooves());  // the producer measures after the groove tool
    // The first frame leaves the producer with a measured value; the second lets the groove tool,
    // which runs earlier in the frame, use it.
    job_.Frame(LevelWithThreeGrooves());
    ASSERT_EQ(Valid(GrooveTool::LeftX), 0);

    // The anchor's value is not measured when the groove tool runs (before its producer).
    producer->OutputValue()->SetValid(1);
    tool_->PreVek();
    EXPECT_EQ(tool_->Vek({true, {LevelWithThreeGrooves()}}, {}), kStatusAnchoringFailed);
    tool_->PostVek();
    // `ExpectAllInvalid` does not fit here because it wants NaN, while a failed anchor only drops
    // the valid flags and keeps the numbers.
    for (std::uint32_t index = 0; index < GrooveTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1) << index;
    }
    // The left edge at 14.5 from the last good frame is still readable, in the output and in the
    // feature below.
    EXPECT_DOUBLE_EQ(Value(GrooveTool::LeftX), kThreeGrooves[0].left);
    for (std::uint32_t feature : {0U, 1U}) {
        EXPECT_EQ(FeatureValue(feature, 0).GetValid(), 1);
    }
    EXPECT_DOUBLE_EQ(RawValueOf(FeatureValue(0, 0)), kThreeGrooves[0].left);
}

TEST_F(GrooveToolTest, WithEveryOutputOffNothingIsSearched) {
    // An active feature alone does not start a measurement; with "Middle X" switched off no line
    // is even fitted, and the feature stays invalid.
    tool_->GetOutputFeatures().at(0)->SetActive(true);
    OutputValue(*tool_, GrooveTool::MiddleX).SetActive(false);
    job_.Edited(*tool_);
    job_.Frame(LevelWithThreeGrooves());
    ExpectAllInvalid();
    EXPECT_FALSE(tool_->FittedLines().same_plane_valid);
    EXPECT_EQ(FeatureValue(0, 0).GetValid(), 1);
}

// Walks one tool through its modes in a fixed order. The later steps rest on the region count and
// groove index set earlier, so steps cannot be reordered freely.
TEST_F(GrooveToolTest, ModeChangesRebuildChildrenAndKeepRectangles) {
    const auto reference = Input(GrooveTool::ReferenceLineInput);
    const auto location = Input(GrooveTool::GrooveLocationInput);
    EXPECT_EQ(reference->GetParameter(1)->GetName(), "Same Plane Num");
    EXPECT_EQ(reference->GetParameter(3)->GetName(), "Region 2");
    EXPECT_EQ(location->GetParameter(2)->GetName(), "Location Point");

    // Keys of this list are one less than the region count: key 3 gives four regions, and the
    // fourth sits at child 5 because regions start at child 2.
    SetKey(GrooveTool::ReferenceLineInput, 1, 3);  // 4 Regions
    const auto region4 = std::dynamic_pointer_cast<parameter::GroupParameter>(reference->GetParameter(5));
    ASSERT_TRUE(region4);
    // 27.0 serves as a marker that must survive while the region is removed and brought back.
    RawValueOf(*region4->GetParameter(0)) = 27.0;
    job_.Edited(*tool_);
    SetKey(GrooveTool::ReferenceLineInput, 1, 0);  // 1 Region
    for (std::uint32_t child : {3U, 4U, 5U}) {
        EXPECT_FALSE(reference->IsParameterIndexExisted(child)) << child;
        EXPECT_FALSE(tool_->IsRectDraggerExisted(child)) << child;
    }
    SetKey(GrooveTool::ReferenceLineInput, 1, 3);
    // The region is looked up again instead of read through `region4`, so the value is checked on
    // the parameter now in the group.
    EXPECT_DOUBLE_EQ(
        RawValueOf(*std::dynamic_pointer_cast<parameter::GroupParameter>(reference->GetParameter(5))
                        ->GetParameter(0)),
        27.0);

    SetIndex(2);
    SetKey(GrooveTool::ReferenceLineInput, 0, 1);  // Difference Planes
    EXPECT_EQ(reference->GetParameter(1)->GetName(), "First Plane Num");
    EXPECT_EQ(reference->GetParameter(2)->GetName(), "Region 1(P1)");
    EXPECT_EQ(reference->GetParameter(4)->GetName(), "Second Plane Num");
    EXPECT_EQ(reference->GetParameter(5)->GetName(), "Region 1(P2)");
    // Each plane has a single region at first, so child 3, the place of a second region of the
    // first plane, is empty.
    EXPECT_FALSE(reference->IsParameterIndexExisted(3));
    for (std::uint32_t dragger : {2U, 3U, 4U, 5U, 7U, 9U}) {
        EXPECT_FALSE(tool_->IsRectDraggerExisted(dragger)) << dragger;
    }
    // The draggers of the two planes have numbers of their own, 6 and 8, and no longer match the
    // child numbers 2 and 5 of their regions.
    EXPECT_TRUE(tool_->IsRectDraggerExisted(6));
    EXPECT_TRUE(tool_->IsRectDraggerExisted(8));
    EXPECT_FALSE(location->IsParameterIndexExisted(0));
    EXPECT_FALSE(location->IsParameterIndexExisted(1));
    EXPECT_EQ(location->GetParameter(2)->GetName(), "Location Point");
    EXPECT_EQ(location->GetParameter(3)->GetName(), "Base Type");
    EXPECT_EQ(tool_->SearchSettings().strip_type, 1);

    // Back in same-plane mode the four regions and the index 2 return, though both were taken out
    // of the groups in between.
    SetKey(GrooveTool::ReferenceLineInput, 0, 0);
    EXPECT_TRUE(tool_->IsRectDraggerExisted(5));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(6));
    EXPECT_EQ(
        std::dynamic_pointer_cast<parameter::Int32ValueParameter>(location->GetParameter(1))->GetInt32Value(),
        2);

    const auto nullFill = Input(GrooveTool::NullFillInput);
    // The child of this group exists only while the group is checked, and the search setting
    // follows the same check.
    EXPECT_FALSE(nullFill->IsParameterIndexExisted(0));
    nullFill->SetChecked(true);
    job_.Edited(*tool_);
    EXPECT_TRUE(nullFill->IsParameterIndexExisted(0));
    EXPECT_TRUE(tool_->SearchSettings().null_fill);
}

TEST_F(GrooveToolTest, NewToolDefaults) {
    auto& dimension = setting::CoreSettingManager::Instance().GetDataDimension();
    // Set before the tool is added because the defaults are derived from these ranges, X -50 .. 50
    // and Z 100 .. 160. The tool from `SetUp` was built earlier, so a second one is needed.
    dimension[0] = -50, dimension[1] = 50, dimension[2] = 100, dimension[3] = 160;
    tool_ = job_.Add<GrooveTool>(kGrooveToolGuid);
    const auto region = Input(GrooveTool::RegionInput);
    // A 30 by 30 region centred in the field: -15 + 15 = 0 in X and 115 + 15 = 130 in Z.
    const double expected[] = {-15.0, 115.0, 30.0, 30.0};
    for (std::uint32_t child = 0; child < 4; ++child) {
        EXPECT_DOUBLE_EQ(RawValueOf(*region->GetParameter(child)), expected[child]) << child;
        EXPECT_TRUE(region->GetParameter(child)->IsActive());
    }
    // Fit squares of an eighth of the X range, centred in Z less a sixteenth of it.
    const auto region2 = std::dynamic_pointer_cast<parameter::GroupParameter>(
        Input(GrooveTool::ReferenceLineInput)->GetParameter(3));
    // This gives 31.25 - 50 = -18.75. In Z, 130 - 6.25 = 123.75 is the edge of a square of side
    // 12.5 centred at 130.
    EXPECT_DOUBLE_EQ(RawValueOf(*region2->GetParameter(0)), 100 * 0.3125 - 50);
    EXPECT_DOUBLE_EQ(RawValueOf(*region2->GetParameter(1)), -100 * 0.0625 + 130);
    EXPECT_DOUBLE_EQ(RawValueOf(*region2->GetParameter(2)), 12.5);
    const auto threshold = std::dynamic_pointer_cast<parameter::FloatValueParameter>(
        tool_->GetInputParameterByIndex(GrooveTool::ThresholdInput));
    EXPECT_EQ(threshold->GetName(), "Groove Threshold");
    EXPECT_FLOAT_EQ(std::get<1>(threshold->Value().first), 0.2F);
    EXPECT_EQ(OutputValue(*tool_, GrooveTool::MiddleX).GetTag(), 1U);
    EXPECT_EQ(OutputValue(*tool_, GrooveTool::MiddleZ).GetTag(), 64U);
    // The spelling belongs to the output's name, so correcting it in the tool fails here.
    EXPECT_EQ(OutputValue(*tool_, GrooveTool::WeigthX).GetName(), "Weigth X");
    EXPECT_EQ(tool_->GetOutputFeatures().size(), 2U);
}

TEST_F(GrooveToolTest, StoredToolMeasuresAsTheOneItWasStoredFrom) {
    ActivateAll();
    SetKey(GrooveTool::ReferenceLineInput, 1, 2);   // 3 Regions
    // Index 1 from the right is the middle groove, so X is 19.0 before and after loading. The
    // settings differ from those of a new tool, so a load that ignored them would show.
    SetKey(GrooveTool::GrooveLocationInput, 0, 1);  // Index Right
    SetIndex(1);
    job_.Frame(LevelWithThreeGrooves());
    ASSERT_EQ(Valid(GrooveTool::MiddleX), 0);
    const double x = Value(GrooveTool::MiddleX);
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));

    job_.job.RemoveTool(tool_);
    // The loaded tool keeps the tool GUID but gets a new run-time one, so only the JSON connects
    // it with the removed tool.
    auto loaded = std::make_shared<GrooveTool>(kGrooveToolGuid, utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    // The stored parameters are cached and applied before the tool joins the job, and the
    // confluence run comes after that.
    loaded->CacheParamers();
    loaded->UpdateParams();
    job_.job.AppendTool(loaded);
    testing::RunConfluence(job_.job);
    tool_ = loaded;
    for (std::uint32_t dragger = 2; dragger <= 4; ++dragger) {
        EXPECT_TRUE(tool_->IsRectDraggerExisted(dragger)) << dragger;
    }
    // Three regions take draggers 2 to 4; number 5 would mean a fourth.
    EXPECT_FALSE(tool_->IsRectDraggerExisted(5));
    job_.Frame(LevelWithThreeGrooves());
    ASSERT_EQ(Valid(GrooveTool::MiddleX), 0);
    EXPECT_DOUBLE_EQ(Value(GrooveTool::MiddleX), x);
    EXPECT_EQ(tool_->SearchSettings().same_plane_regions.second.size(), 3U);
}

TEST_F(GrooveToolTest, StoredToolWithoutItsRegionValuesIsRefused) {
    // The stored form reads back when the region values are present and is refused when they are
    // missing.
    EXPECT_EQ(testing::ReadsStoredFormWithAndWithoutRegion(*tool_, kGrooveToolGuid),
              std::make_pair(true, false));
}

// Tallies of what one drawing pass put on target 2, sorted by the kind of primitive and, for
// lines, by colour.
struct GrooveDrawnCounts {
    std::size_t labels = 0;
    std::size_t cyan = 0;
    std::size_t yellow = 0;
    std::size_t markers = 0;
    std::size_t ticks = 0;
    std::size_t areas = 0;
};

GrooveDrawnCounts CountGrooveDrawing(const primitive::PrimitiveBatch& batch) {
    GrooveDrawnCounts counts;
    for (const auto& item : batch.GetPrimitives()) {
        // Primitives for other targets are left out, so they do not affect the expected counts.
        if (item->GetTarget() != 2) {
            continue;
        }
        // Lines are sorted by their red component alone: 0 counts as cyan and everything else as
        // yellow. A new line colour would fall into one of the two without notice.
        if (const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item)) {
            EXPECT_TRUE(std::isfinite(line->start_point[0]) && std::isfinite(line->end_point[1]));
            (line->color[0] == 0.0F ? counts.cyan : counts.yellow)++;
        } else if (const auto tick =
                       std::dynamic_pointer_cast<primitive::FixedPixLengthLinePrimitive>(item)) {
            EXPECT_TRUE(std::isfinite(tick->direction[0]) && std::isfinite(tick->direction[1]));
            EXPECT_FLOAT_EQ(tick->pix_length, 30.0F);
            ++counts.ticks;
        }
        counts.labels += std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item) ? 1 : 0;
        counts.markers += std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(item) ? 1 : 0;
        counts.areas += std::dynamic_pointer_cast<primitive::RectCombinationAreaPrimitive>(item) ? 1 : 0;
    }
    return counts;
}

TEST_F(GrooveToolTest, DimensionTicksStartWithTheDirectionToTheRight) {
    // The grooves on a line rising 0.05 per unit.
    auto tilted = LevelWithThreeGrooves();
    // The slope lifts the profile by up to 1.5 at X 30. Floor and base line rise together, so the
    // grooves keep their vertical depth.
    for (std::size_t i = 0; i < tilted->profile_data_z32.size(); ++i) {
        tilted->profile_data_z32[i] += 0.05 * tilted->profile_data_x32[i];
    }
    // Width alone is drawn, so the four ticks expected below are its own, two at each foot.
    OutputValue(*tool_, GrooveTool::MiddleX).SetActive(false);
    OutputValue(*tool_, GrooveTool::Width).SetActive(true);
    job_.Edited(*tool_);
    job_.Frame(tilted);
    ASSERT_EQ(OutputValue(*tool_, GrooveTool::Width).GetValid(), 0);
    const auto directions = testing::TickDirections(*Drawn());
    ASSERT_EQ(directions.size(), 4U);
    // Square to the base line: A = (1, -1 / 0.05) first, then B = -A, at each foot.
    for (std::size_t foot = 0; foot < 2; ++foot) {
        EXPECT_NEAR(directions[2 * foot][0], 1.0, 1e-6) << foot;
        EXPECT_NEAR(directions[2 * foot][1], -20.0, 1e-3) << foot;
        EXPECT_NEAR(directions[2 * foot + 1][0], -1.0, 1e-6) << foot;
        EXPECT_NEAR(directions[2 * foot + 1][1], 20.0, 1e-3) << foot;
    }
}

TEST_F(GrooveToolTest, DisplayDrawsEachMeasuredBlock) {
    job_.Frame(LevelWithThreeGrooves());
    auto counts = CountGrooveDrawing(*Drawn());
    // "Middle X" alone: its label, the base line, the guide line and three markers.
    EXPECT_EQ(counts.labels, 1U);
    EXPECT_EQ(counts.cyan, 1U);
    EXPECT_EQ(counts.yellow, 1U);
    EXPECT_EQ(counts.markers, 3U);

    // Turns "Middle X" off and the other three on in one pass.
    for (std::uint32_t index :
         {GrooveTool::MiddleX, GrooveTool::Width, GrooveTool::Depth, GrooveTool::Area}) {
        OutputValue(*tool_, index).SetActive(index != GrooveTool::MiddleX);
    }
    job_.Edited(*tool_);
    job_.Frame(LevelWithThreeGrooves());
    const auto batch = Drawn();
    counts = CountGrooveDrawing(*batch);
    // Width and depth: four ticks and a dimension line each; the area its shade.
    EXPECT_EQ(counts.labels, 3U);
    // One base line for each of the three active blocks.
    EXPECT_EQ(counts.cyan, 3U);
    EXPECT_EQ(counts.ticks, 8U);
    EXPECT_EQ(counts.yellow, 2U);
    EXPECT_EQ(counts.areas, 1U);
    for (const auto& item : batch->GetPrimitives()) {
        if (const auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
            EXPECT_TRUE(text->value_tag == "Width:" || text->value_tag == "Height:" ||
                        text->value_tag == "Area:");
            if (text->value_tag == "Height:") {
                // The depth label sits in the middle of the first groove: X (14.5 + 16) / 2 =
                // 15.25 and Z half of -1.5.
                EXPECT_NEAR(text->text_center_position[0], 15.25, 1e-9);
                EXPECT_NEAR(text->text_center_position[1], -0.75, 1e-9);
            }
        } else if (const auto tick =
                       std::dynamic_pointer_cast<primitive::FixedPixLengthLinePrimitive>(item)) {
            // Square to the level base line, or along it.
            EXPECT_NEAR(std::fabs(tick->direction[0]) + std::fabs(tick->direction[1]), 1.0, 1e-12);
        }
    }

    // Every block measured: each draws the base line once, bound to its own output.
    ActivateAll();
    job_.Frame(LevelWithThreeGrooves());
    std::set<std::string> boundTo;
    const auto everything = Drawn();
    for (const auto& item : everything->GetPrimitives()) {
        const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item);
        if (line && line->color[0] == 0.0F) {
            boundTo.insert(line->GetTargetRunTimeGuid());
        }
    }
    // Ten different targets and ten cyan lines together prove that no two blocks share a base
    // line.
    EXPECT_EQ(boundTo.size(), 10U);
    EXPECT_EQ(CountGrooveDrawing(*everything).cyan, 10U);

    // No groove: labels alone, at the field's centre.
    job_.Frame(std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, kGrooveToolPitch, 241, [](double) { return 0.0; })));
    counts = CountGrooveDrawing(*Drawn());
    EXPECT_EQ(counts.labels, 9U);  // "Weigth X" has none
    EXPECT_EQ(counts.cyan + counts.yellow + counts.ticks + counts.areas, 0U);
}

TEST_F(GrooveToolTest, DisplayBetweenPlanesJoinsTheFeetAndSkipsAnUnmeasuredWeightedX) {
    // Switching to difference planes leaves the weighted X unmeasured, even though it is made
    // active below.
    SetKey(GrooveTool::ReferenceLineInput, 0, 1);
    SetKey(GrooveTool::GrooveLocationInput, 3, 2);  // Left And Right
    OutputValue(*tool_, GrooveTool::MiddleX).SetActive(false);
    OutputValue(*tool_, GrooveTool::WeigthX).SetActive(true);
    OutputValue(*tool_, GrooveTool::Area).SetActive(true);
    job_.Edited(*tool_);
    job_.Frame(GrooveBetweenTwoLevels());
    ASSERT_EQ(Valid(GrooveTool::Area), 0);
    const auto counts = CountGrooveDrawing(*Drawn());
    // The area's label and shade, the two fitted lines and the line through both feet.
    EXPECT_EQ(counts.labels, 1U);
    EXPECT_EQ(counts.areas, 1U);
    EXPECT_EQ(counts.cyan, 3U);
    EXPECT_EQ(counts.yellow, 0U);
}

}  // namespace
}  // namespace Quorvane::tools
