/*
 * Runs PositionTool in a small job on a synthetic trapezoid profile and checks its outputs, point
 * feature, drawings and status codes. The fixture's helpers change a parameter and then report the
 * edit to the job, because the tool searches with cached settings; job_.Frame then feeds one
 * profile through the tool. Expected numbers follow from the trapezoid and from a display range of
 * X 0..30 and Z -10..10. One test uses RegionPointPicker alone, and the last one calls the frame
 * steps by hand to see the returned status.
 */
#include "Quorvane/Tools/profile/PositionTool.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kPositionToolGuid = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";

// A trapezoid on a 0.1 grid over X 0..30: level 0, up to 5 between X 12
// and 14, level 5 to X 16, down to 0 at X 18.
std::shared_ptr<scan::ProfileData> PositionTrapezoid() {
    // The 301 samples run from X 0 to X 30. Each flank climbs 5 over a width of 2, hence the
    // factor 2.5, and the lower of the two ramps wins: at X 13 they give 2.5 and 5, so the level
    // is 2.5; at X 15 both are clamped to 5.
    return std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.1, 301, [](double x) {
        const double up = std::clamp((x - 12.0) * 2.5, 0.0, 5.0);
        const double down = std::clamp((18.0 - x) * 2.5, 0.0, 5.0);
        return std::min(up, down);
    }));
}

class PositionToolTest : public ::testing::Test {
protected:
    // Each test gets its own job and tool, so edits to mode, region or feature do not carry over.
    void SetUp() override { tool_ = job_.Add<PositionTool>(kPositionToolGuid); }

    std::shared_ptr<parameter::GroupParameter> Region() const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(
            tool_->GetInputParameterByIndex(PositionTool::kRegionIndex));
    }
    // The tool searches with the mode it cached, so choosing a list item has no effect on a frame
    // until the edit is reported.
    void SetMode(int mode) {
        std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
            tool_->GetInputParameterByIndex(PositionTool::kModeIndex))
            ->ActiveListItemByKey(mode);
        job_.Edited(*tool_);
    }
    void SetRegionOn(bool on) {
        Region()->SetChecked(on);
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }
    // Flag and number are both checked: a leftover coordinate behind an invalid flag would be a
    // failure too.
    void ExpectNone() const {
        for (std::uint32_t index : {PositionTool::X, PositionTool::Z}) {
            EXPECT_EQ(Valid(index), 1);
            EXPECT_TRUE(std::isnan(Value(index)));
        }
    }
    // Returns what one display pass adds to an empty batch; the tests rely on the order of the
    // primitives in it.
    std::shared_ptr<primitive::PrimitiveBatch> Draw(bool pinned) {
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
        tool_->BeginPrimitiveBatch();
        EXPECT_TRUE(pinned ? tool_->UpdatePinPrimitiveBatch(batch) : tool_->UpdatePrimitiveBatch(batch));
        return batch;
    }

    testing::EdgeToolJob job_;
    std::shared_ptr<PositionTool> tool_;
};

TEST_F(PositionToolTest, FreshToolTakesTheHighestPointOfItsDefaultSquare) {
    // Before any frame: nothing measured, not a measured 0.
    ExpectNone();
    EXPECT_EQ(tool_->Mode(), kMaxZPoint);
    EXPECT_TRUE(OutputValue(*tool_, PositionTool::X).IsActive());
    EXPECT_FALSE(OutputValue(*tool_, PositionTool::Z).IsActive());
    EXPECT_EQ(OutputValue(*tool_, PositionTool::X).GetTag(), 1u);
    EXPECT_EQ(OutputValue(*tool_, PositionTool::Z).GetTag(), 64u);
    // Default square: X 10..20, Z -5..5 on the range X 0..30, Z -10..10.
    const auto region = Region();
    EXPECT_TRUE(region->IsChecked());
    EXPECT_DOUBLE_EQ(RawValueOf(*region->GetParameter(0)), 10.0);
    EXPECT_DOUBLE_EQ(RawValueOf(*region->GetParameter(1)), -5.0);
    EXPECT_DOUBLE_EQ(RawValueOf(*region->GetParameter(2)), 10.0);
    EXPECT_DOUBLE_EQ(RawValueOf(*region->GetParameter(3)), 10.0);

    job_.Frame(PositionTrapezoid());
    ASSERT_EQ(Valid(PositionTool::X), 0);
    // Of the level top (X 14..16) the point of the larger X wins.
    EXPECT_NEAR(Value(PositionTool::X), 16.0, 1e-9);
    // The level top at Z 5 lies exactly on the upper edge of the square (-5 + 10), so points on
    // the border have to count as inside.
    EXPECT_NEAR(Value(PositionTool::Z), 5.0, 1e-9);
    EXPECT_EQ(Valid(PositionTool::Z), 0);
}

TEST_F(PositionToolTest, EveryModeGivesItsPoint) {
    // The default square would hide both ends of the profile; with the region off, X 0 and X 30
    // can be found.
    SetRegionOn(false);
    struct Case {
        int mode;
        double x, z;
    };
    // Equal heights go to the larger X, which is why the minimum Z is expected at 30 and not at 0,
    // while of the two top bends the one at the smaller X, 14, is expected. The median is taken
    // for each axis on its own: the middle X is 15 and 242 of the 301 samples lie at level 0, so
    // (15, 0) is not a point of the profile, whose level at X 15 is 5.
    const Case cases[] = {
        {kMaxZPoint, 16.0, 5.0},
        {kMinZPoint, 30.0, 0.0},
        {kMaxXPoint, 30.0, 0.0},
        {kMinXPoint, 0.0, 0.0},
        {kAveragePoint, 15.0, 0.0},  // z not compared
        {kMedianPoint, 15.0, 0.0},
        // Of four bends of one angle, the ones at the short level top score highest.
        {kCornerPoint, 14.0, 5.0},
        {kLeftTopCornerPoint, 14.0, 5.0},
        {kLeftBottomCornerPoint, 12.0, 0.0},
        {kRightTopCornerPoint, 16.0, 5.0},
        {kRightBottomCornerPoint, 18.0, 0.0},
    };
    const auto profile = PositionTrapezoid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetMode(c.mode);
        job_.Frame(profile);
        ASSERT_EQ(Valid(PositionTool::X), 0);
        EXPECT_NEAR(Value(PositionTool::X), c.x, 1e-9);
        // The 0.0 in the table is only a filler for the average: the samples add up to 200, and
        // 200 / 301 is about 0.66.
        if (c.mode != kAveragePoint) {
            EXPECT_NEAR(Value(PositionTool::Z), c.z, 1e-9);
        }
    }
}

TEST_F(PositionToolTest, NothingToMeasureGivesNoValueNeverTheLastOne) {
    const auto good = PositionTrapezoid();
    auto invalid = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [](double) { return scan::InvalidValue; }));
    auto nan = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [](double) { return std::numeric_limits<double>::quiet_NaN(); }));
    // Three samples at X 14.0 to 14.2 and Z 1, inside the default square: enough for an extreme,
    // mean or median, too few for a corner.
    auto tiny = std::make_shared<scan::ProfileData>(testing::UniformProfile(14.0, 0.1, 3, [](double) { return 1.0; }));
    // Valid samples from X 40 on, all beyond the right edge of the region at X 20.
    auto outside =
        std::make_shared<scan::ProfileData>(testing::UniformProfile(40.0, 0.1, 300, [](double) { return 1.0; }));
    // Only the Z list is cut. Its 120 entries end at X 11.9 while the X values go on to 30, so a
    // loop bounded by the X list alone would run past the end of Z. No result is checked; the
    // frame just has to come through.
    auto ragged = PositionTrapezoid();
    ragged->profile_data_z32.resize(120);
    // The loop and the range test inside it rely on the mode keys being consecutive, with the
    // corner modes after kMedianPoint.
    for (int mode = kMaxXPoint; mode <= kRightBottomCornerPoint; ++mode) {
        SCOPED_TRACE(mode);
        SetMode(mode);
        for (const auto& bad : {std::shared_ptr<scan::ProfileData>(), invalid, nan, tiny, outside,
                                std::make_shared<scan::ProfileData>()}) {
            // A good frame comes before each bad one, so that a result left standing would show up
            // as valid.
            job_.Frame(good);
            job_.Frame(bad);
            if (bad == tiny && mode >= kMaxXPoint && mode <= kMedianPoint) {
                EXPECT_EQ(Valid(PositionTool::X), 0);  // three points are enough for these
                continue;
            }
            ExpectNone();
        }
        job_.Frame(ragged);  // reads only where both lists reach
    }
    job_.Frame(nullptr);
    // No value: labels at the centre of the range, no line or marker.
    const auto batch = Draw(false);
    // Only X is active on a fresh tool, so a single label is expected and none for Z.
    ASSERT_EQ(batch->GetPrimitives().size(), 1u);
    const auto label = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(batch->GetPrimitives()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->qualitifiled, 2);
    EXPECT_EQ(label->text_center_position, (primitive::Point2d{15.0, 0.0}));
}

TEST(RegionPointPicker, UnknownModesFindNothing) {
    const RegionPointPicker picker;
    const auto profiles = testing::ListOf(*PositionTrapezoid());
    double x = 7.0;
    double z = 7.0;
    // This success shows that the profile can be searched, so the failures below come from the
    // mode alone.
    EXPECT_TRUE(picker.Pick(kMaxZPoint, profiles, x, z));
    for (int mode : {-1, 11, 1000}) {
        x = z = 7.0;
        EXPECT_FALSE(picker.Pick(mode, profiles, x, z)) << mode;
        // A failed Pick leaves the caller's x as it was, so callers must go by the return value.
        EXPECT_EQ(x, 7.0);
    }
    // A bare list, or null entries only, reach no search.
    EXPECT_FALSE(picker.Pick(kCornerPoint, {nullptr}, x, z));
    EXPECT_FALSE(picker.Pick(kCornerPoint, {}, x, z));
}

TEST_F(PositionToolTest, RegionEditsReachTheSearchAtOnceAndUncheckingSwitchesItOff) {
    const auto profile = PositionTrapezoid();
    // Moved onto the rising flank (X 12..13), taken at CacheParamers without a confluence.
    RawValueOf(*Region()->GetParameter(0)) = 12.0;
    RawValueOf(*Region()->GetParameter(2)) = 1.0;
    tool_->CacheParamers();
    job_.Frame(profile);
    ASSERT_EQ(Valid(PositionTool::X), 0);
    EXPECT_NEAR(Value(PositionTool::X), 13.0, 1e-9);
    // The right edge of the narrowed region is the highest point on the rising flank: (13 - 12) *
    // 2.5 = 2.5.
    EXPECT_NEAR(Value(PositionTool::Z), 2.5, 1e-9);

    SetRegionOn(false);
    EXPECT_TRUE(Region()->IsCollapsed());
    EXPECT_FALSE(Region()->GetParameter(0)->IsActive());
    EXPECT_FALSE(tool_->Picker().RegionEnabled());
    job_.Frame(profile);
    // The group still holds the narrow X 12..13, yet the top at X 16 is found again, so an
    // unchecked region no longer limits the search.
    EXPECT_NEAR(Value(PositionTool::X), 16.0, 1e-9);
}

TEST_F(PositionToolTest, ThePointFeatureFollowsTheOutputsOnlyWhileActive) {
    auto& feature = *tool_->GetOutputFeatures().at(0);
    EXPECT_EQ(feature.GetSpecialParmeterByIndex(0)->GetValid(), 1);
    job_.Frame(PositionTrapezoid());
    EXPECT_EQ(feature.GetSpecialParmeterByIndex(0)->GetValid(), 1);  // not active: not written
    // Activating the feature is not enough by itself: its handles are bound when the tool caches
    // its parameters, so the edit has to be reported before the next frame.
    feature.SetActive(true);
    job_.Edited(*tool_);
    job_.Frame(PositionTrapezoid());
    EXPECT_NEAR(RawValueOf(*feature.GetSpecialParmeterByIndex(0)), 16.0, 1e-9);
    EXPECT_NEAR(RawValueOf(*feature.GetSpecialParmeterByIndex(1)), 5.0, 1e-9);
    EXPECT_EQ(feature.GetSpecialParmeterByIndex(1)->GetValid(), 0);

    auto batch = Draw(false);
    // X line, X marker, X text, then the white feature marker.
    ASSERT_EQ(batch->GetPrimitives().size(), 4u);
    const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(batch->GetPrimitives()[0]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->start_point, (primitive::Point2d{16.0, -10.0}));
    EXPECT_EQ(line->end_point, (primitive::Point2d{16.0, 10.0}));
    const auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(batch->GetPrimitives()[2]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->value_tag, "X:");
    // The label sits 0.1 to the right of and 0.1 below the point (16, 5), clear of the marker.
    EXPECT_NEAR(text->text_center_position[0], 16.1, 1e-12);
    EXPECT_NEAR(text->text_center_position[1], 4.9, 1e-12);
    const auto marker = batch->GetPrimitives()[3];
    EXPECT_EQ(marker->GetTarget(), 1);
    EXPECT_EQ(marker->GetTargetRunTimeGuid(), feature.GetRunTimeGuid());

    // Z pinned but not active: only the pinned display draws it, the feature marker never.
    OutputValue(*tool_, PositionTool::Z).SetPin(true);
    job_.Edited(*tool_);
    const auto pinned = Draw(true);
    // Line, marker and text of Z. X is active but not pinned, so it adds nothing to this pass.
    ASSERT_EQ(pinned->GetPrimitives().size(), 3u);
    for (const auto& item : pinned->GetPrimitives()) {
        EXPECT_EQ(item->GetTargetRunTimeGuid(), OutputValue(*tool_, PositionTool::Z).GetRunTimeGuid());
        EXPECT_TRUE(item->IsPin());
    }

    // Nothing found: the feature is marked, not left at the last point.
    job_.Frame(nullptr);
    EXPECT_EQ(feature.GetSpecialParmeterByIndex(0)->GetValid(), 1);
    EXPECT_TRUE(std::isnan(RawValueOf(*feature.GetSpecialParmeterByIndex(0))));
}

TEST_F(PositionToolTest, FailedAnchoringGivesStatusFourAndNoValue) {
    // A first position tool finds nothing (its region lies above the profile);
    // the second one is anchored to its X.
    auto source = tool_;
    // The source region now covers Z 8..9, above the level top at 5, so its search comes back
    // empty.
    RawValueOf(*Region()->GetParameter(1)) = 8.0;
    RawValueOf(*Region()->GetParameter(3)) = 1.0;
    job_.Edited(*source);
    auto anchored = job_.Add<PositionTool>(kPositionToolGuid);
    const auto references = std::dynamic_pointer_cast<parameter::GroupParameter>(
        anchored->GetReferenceParameters().at(0));
    const auto xList = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        references->GetParameter(0));
    ASSERT_TRUE(xList->ActiveListItemByKey(OutputValue(*source, PositionTool::X).GetRunTimeGuid()));
    job_.Edited(*anchored);
    // The anchoring counts as valid because the reference is set; whether the source has a
    // measured value shows only when a frame runs.
    ASSERT_TRUE(anchored->IsAnchoringValid());
    const auto profile = PositionTrapezoid();
    // The steps are called by hand to see what Vek returns. The source must finish first, since
    // the second tool is anchored to the X it writes.
    source->PreVek();
    // Finding no point is not an error for the source itself; only the tool anchored to its
    // missing value reports a failure.
    EXPECT_EQ(source->Vek({true, {profile}}, {}), kStatusOk);
    source->PostVek();
    anchored->PreVek();
    EXPECT_EQ(anchored->Vek({true, {profile}}, {}), kStatusAnchoringFailed);
    anchored->PostVek();
    EXPECT_EQ(OutputValue(*anchored, PositionTool::X).GetValid(), 1);
    EXPECT_TRUE(std::isnan(RawValueOf(OutputValue(*anchored, PositionTool::X))));
}

}  // namespace
}  // namespace Quorvane::tools
