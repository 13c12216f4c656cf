/*
 * Runs the strip tool on synthetic profiles and compares its outputs, feature, parameter tree,
 * drawn primitives and stored form with values worked out by hand. The fixture puts one tool into
 * a job; tests change its parameters, call job_.Edited so that the tool takes the change in, send
 * a frame and then read the results. A valid flag of 0 stands for a measured value and 1 for none.
 * Tests about failures first measure a good frame, so that a value left over from it would be
 * noticed.
 */
#include "Quorvane/Tools/profile/StripTool.h"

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

constexpr const char* kStripToolGuid = "99B705E7-D044-45AF-B4E8-AE7FC5B7DDE8";
// The line is tilted on purpose: a width along it differs from the plain X distance, 1.5 becoming
// about 1.5003, while the height still equals the raise.
constexpr double kStripLineSlope = 0.02;
constexpr double kStripLineBase = -1.0;

// A line z = 0.02 x - 1 over X 0 .. 30 with three blocks inside the default
// crop (X 10 .. 20) and clear of the default fit regions.
std::shared_ptr<scan::ProfileData> ThreeBlocks() {
    return std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.05, 601, [](double x) {
        const double line = kStripLineSlope * x + kStripLineBase;
        // The margin is half the 0.05 step, so samples on the limits count as inside whatever
        // their rounding. X 13.5 .. 15.0 therefore holds 31 samples.
        const auto within = [x](double from, double to) { return x > from - 0.025 && x < to + 0.025; };
        // The three blocks differ in height, 1.5, 2.0 and 2.5, so picking the wrong one shows in
        // Z, Height and Area as well as in X.
        if (within(13.5, 15.0)) {
            return line + 1.5;
        }
        if (within(16.0, 17.5)) {
            return line + 2.0;
        }
        return within(18.0, 19.5) ? line + 2.5 : line;
    }));
}

// The helpers reach the tool through tool_, so a test may put another tool there and go on using
// them.
class StripToolTest : public ::testing::Test {
protected:
    void SetUp() override { tool_ = job_.Add<StripTool>(kStripToolGuid); }

    // Gives null for an input that is not a group, which is why the source list and the maximum
    // gap are fetched with casts of their own.
    std::shared_ptr<parameter::GroupParameter> Input(std::uint32_t index) const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(index));
    }
    std::shared_ptr<parameter::GroupParameter> Child(std::uint32_t input, std::uint32_t child) const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(Input(input)->GetParameter(child));
    }
    // The child must be a list parameter. Edited comes last because changing a key can rebuild
    // regions and children, and the next lines of a test rely on that being done.
    void SetKey(std::uint32_t input, std::uint32_t child, int key) {
        std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
            Input(input)->GetParameter(child))
            ->ActiveListItemByKey(key);
        job_.Edited(*tool_);
    }
    // Writes the strip index, child 1 of the location input, directly into the stored value. Use
    // it in same plane mode, since switching to difference planes takes that child away.
    void SetIndex(int index) {
        std::get<0>(std::dynamic_pointer_cast<parameter::Int32ValueParameter>(
                        Input(StripTool::StripLocationInput)->GetParameter(1))
                        ->Value()) = index;
        job_.Edited(*tool_);
    }
    // X starts active and Z does not, so a test that reads the full set of values switches them on
    // first, together with the output feature.
    void ActivateAll() {
        for (std::uint32_t index = 0; index < StripTool::OutputCount; ++index) {
            OutputValue(*tool_, index).SetActive(true);
        }
        tool_->GetOutputFeatures().at(0)->SetActive(true);
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }
    parameter::Parameter& FeatureX() const {
        return *tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(0);
    }
    // Each call starts a drawing pass into a fresh batch, so the counts of one call never include
    // items from an earlier one.
    std::shared_ptr<primitive::PrimitiveBatch> Live() const {
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
        tool_->BeginPrimitiveBatch();
        EXPECT_TRUE(tool_->UpdatePrimitiveBatch(batch));
        return batch;
    }

    testing::EdgeToolJob job_;
    std::shared_ptr<StripTool> tool_;
};

// Takes the same three blocks through index from the left, index from the right and the three
// location points, then asks for a strip that does not exist.
TEST_F(StripToolTest, ChosenStripIsReportedFromEitherSideAndByItsPoint) {
    ActivateAll();
    // Turns a distance in X into one along the sloped line: sqrt(1 + 0.02 * 0.02) is about 1.0002.
    const double stretch = std::sqrt(1.0 + kStripLineSlope * kStripLineSlope);
    struct Case {
        int select;  // 0 Index Left, 1 Index Right
        int index;
        int location;  // 0 Top, 1 Left, 2 Right
        double x;
        double raise;
        double width;
    };
    // The index counts from 0 at the chosen side, so index 0 from the right is the block over 18
    // .. 19.5. Location Top gives the middle of the block, 14.25 for 13.5 .. 15.0, although its
    // surface still rises to the right; Left and Right give its first and last sample.
    const Case cases[] = {{0, 0, 0, 14.25, 1.5, 1.5},
                          {1, 0, 0, 18.75, 2.5, 1.5},
                          {0, 1, 0, 16.75, 2.0, 1.5},
                          {0, 0, 1, 13.5, 1.5, 1.5},
                          {0, 0, 2, 15.0, 1.5, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.select << ' ' << c.index << ' ' << c.location);
        SetKey(StripTool::StripLocationInput, 0, c.select);
        SetIndex(c.index);
        SetKey(StripTool::StripLocationInput, 2, c.location);
        job_.Frame(ThreeBlocks());
        for (std::uint32_t index = 0; index < StripTool::OutputCount; ++index) {
            ASSERT_EQ(Valid(index), 0) << index;
        }
        EXPECT_NEAR(Value(StripTool::X), c.x, 1e-9);
        // For the first case 0.02 * 14.25 - 1 + 1.5 = 0.785.
        EXPECT_NEAR(Value(StripTool::Z), kStripLineSlope * c.x + kStripLineBase + c.raise, 1e-9);
        EXPECT_NEAR(Value(StripTool::Width), c.width * stretch, 1e-9);
        EXPECT_NEAR(Value(StripTool::Height), c.raise, 1e-9);
        // Each of the 31 samples counts with a full step, edge samples included, so the area spans
        // 1.55 and not the 1.5 between the edges: 1.55 * 1.5 = 2.325 for the first block.
        EXPECT_NEAR(Value(StripTool::Area), 0.05 * 31 * c.raise, 1e-9);
        EXPECT_NEAR(RawValueOf(FeatureX()), c.x, 1e-9);
        EXPECT_EQ(FeatureX().GetValid(), 0);
        EXPECT_NEAR(tool_->ReferenceLines().same_plane_slope, kStripLineSlope, 1e-9);
    }

    // Beyond the strips found: nothing reported, the fitted line kept.
    SetIndex(3);
    job_.Frame(ThreeBlocks());
    for (std::uint32_t index = 0; index < StripTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1);
        EXPECT_TRUE(std::isnan(Value(index)));
    }
    EXPECT_TRUE(tool_->ReferenceLines().same_plane_valid);
    // The feature keeps the point last reported (the last case's), not as this frame's.
    EXPECT_NEAR(RawValueOf(FeatureX()), cases[4].x, 1e-9);
    EXPECT_EQ(FeatureX().GetValid(), 1);
}

// Goes through the inputs that give no measurement. The outputs turn to NaN and not valid, while
// the feature keeps its last point and loses just its valid flag.
TEST_F(StripToolTest, FramesThatCannotBeMeasuredLeaveNoEarlierValueStanding) {
    ActivateAll();
    // Run before each bad frame, so the checks after it tell a cleared value from one that was
    // never set.
    const auto good = [this] {
        job_.Frame(ThreeBlocks());
        ASSERT_EQ(Valid(StripTool::X), 0);
    };
    auto loose = ThreeBlocks();
    // Changes just the stated resolution; the samples stay 0.05 apart, and the tool answers with
    // kStatusNotUniform.
    loose->resolution = 0.0004;
    auto missing = ThreeBlocks();
    std::fill(missing->profile_data_z32.begin(), missing->profile_data_z32.end(), std::nan(""));

    good();
    job_.Frame(nullptr);  // no profile
    EXPECT_EQ(Valid(StripTool::Width), 1);
    EXPECT_TRUE(std::isnan(Value(StripTool::Width)));
    EXPECT_FALSE(tool_->ReferenceLines().same_plane_valid);

    // The feature keeps the last reported point, marked as not this frame's.
    good();
    const double lastX = RawValueOf(FeatureX());
    ASSERT_TRUE(std::isfinite(lastX));
    // The three steps are called by hand, in the order PreVek, Vek, PostVek, because the status
    // returned by Vek is checked here.
    tool_->PreVek();
    EXPECT_EQ(tool_->Vek({true, {loose}}, {}), kStatusNotUniform);
    tool_->PostVek();
    EXPECT_EQ(Valid(StripTool::X), 1);
    EXPECT_TRUE(std::isnan(Value(StripTool::X)));
    EXPECT_EQ(FeatureX().GetValid(), 1);
    EXPECT_EQ(RawValueOf(FeatureX()), lastX);

    // One profile has its full length but no Z value, the other has no samples. lastX stays the
    // right comparison in each round, because good() measures the same blocks again.
    for (const auto& profile : {missing, std::make_shared<scan::ProfileData>()}) {
        good();
        job_.Frame(profile);
        EXPECT_EQ(Valid(StripTool::Area), 1);
        EXPECT_TRUE(std::isnan(Value(StripTool::X)));
        EXPECT_EQ(FeatureX().GetValid(), 1);
        EXPECT_EQ(RawValueOf(FeatureX()), lastX);
    }

    // Two profiles at once are not measured either.
    good();
    tool_->PreVek();
    // The status is still kStatusOk, so a caller learns from the valid flags, not from the status,
    // that nothing was measured.
    EXPECT_EQ(tool_->Vek({true, {ThreeBlocks(), ThreeBlocks()}}, {}), kStatusOk);
    tool_->PostVek();
    EXPECT_EQ(Valid(StripTool::Height), 1);

    // A selected fit region without its rect dragger gives no result, no exception.
    good();
    // Dragger 3 belongs to the second of the two default fit regions. This block stands last
    // because the tool stays without it afterwards.
    tool_->RemoveRectDraggerPrimitive(3);
    EXPECT_NO_THROW(job_.Frame(ThreeBlocks()));
    EXPECT_EQ(Valid(StripTool::X), 1);
}

// Unlike the other failures, a lost anchor leaves the old numbers in the outputs. What changes is
// the valid flag, so readers must look at it before using a value.
TEST_F(StripToolTest, FailedAnchoringKeepsTheLastStripButNotAsValid) {
    ActivateAll();
    const auto producer = testing::AnchorXToNewProducer(job_, *tool_);
    // In the first frame the producer has nothing to offer yet when the strip tool runs. The
    // second frame can anchor to what the first one left, so it is the one that must be valid.
    job_.Frame(ThreeBlocks());  // the producer measures after the strip tool
    job_.Frame(ThreeBlocks());
    ASSERT_EQ(Valid(StripTool::X), 0);
    double values[StripTool::OutputCount];
    for (std::uint32_t index = 0; index < StripTool::OutputCount; ++index) {
        values[index] = Value(index);
    }
    const double featureX = RawValueOf(FeatureX());

    testing::LoseValue(*producer);
    tool_->PreVek();
    EXPECT_EQ(tool_->Vek({true, {ThreeBlocks()}}, {}), kStatusAnchoringFailed);
    tool_->PostVek();
    for (std::uint32_t index = 0; index < StripTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1) << index;
        // Compared exactly, without a tolerance: the values have to be the ones kept, not new ones
        // that come out close.
        EXPECT_EQ(Value(index), values[index]) << index;
    }
    EXPECT_EQ(FeatureX().GetValid(), 1);
    EXPECT_EQ(RawValueOf(FeatureX()), featureX);
}

// X is the one output that has to be switched off here, the others being off already. The
// reference line stays invalid too, so even the line fit is left out.
TEST_F(StripToolTest, WithEveryOutputOffNothingIsSearched) {
    OutputValue(*tool_, StripTool::X).SetActive(false);
    job_.Edited(*tool_);
    job_.Frame(ThreeBlocks());
    for (std::uint32_t index = 0; index < StripTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1);
        EXPECT_TRUE(std::isnan(Value(index)));
    }
    EXPECT_FALSE(tool_->ReferenceLines().same_plane_valid);
}

TEST_F(StripToolTest, DefaultsFollowTheMeasuringRange) {
    // The range has to be set before the tool is added, as the defaults are worked out from it;
    // that is why the tool from SetUp is replaced.
    auto& dimension = setting::CoreSettingManager::Instance().GetDataDimension();
    dimension[0] = -50, dimension[1] = 50, dimension[2] = 100, dimension[3] = 160;
    tool_ = job_.Add<StripTool>(kStripToolGuid);
    const auto region = Input(StripTool::RegionInput);
    // The crop is centred on the range: -15 + 15 = 0 is the middle of X -50 .. 50, and 115 + 15 =
    // 130 the middle of Z 100 .. 160.
    const double expected[] = {-15.0, 115.0, 30.0, 30.0};
    for (std::uint32_t child = 0; child < 4; ++child) {
        EXPECT_DOUBLE_EQ(RawValueOf(*region->GetParameter(child)), expected[child]) << child;
    }
    const auto reference = Input(StripTool::ReferenceLineInput);
    EXPECT_EQ(reference->GetParameter(1)->GetName(), "Same Plane Num");
    for (std::uint32_t child : {2U, 3U}) {
        const auto group = Child(StripTool::ReferenceLineInput, child);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->GetName(), "Region " + std::to_string(child - 1));
        // The squares have an eighth of the X span as side, 100 / 8 = 12.5. The first starts half
        // a side inside the range, -50 + 6.25 = -43.75, the second two sides further on at -18.75,
        // and both are centred on Z 130.
        EXPECT_DOUBLE_EQ(RawValueOf(*group->GetParameter(0)), child == 2 ? -43.75 : -18.75);
        EXPECT_DOUBLE_EQ(RawValueOf(*group->GetParameter(1)), 123.75);
        EXPECT_DOUBLE_EQ(RawValueOf(*group->GetParameter(2)), 12.5);
        EXPECT_TRUE(tool_->IsRectDraggerExisted(child));
    }
    EXPECT_FALSE(reference->IsParameterIndexExisted(4));
    const auto maxGap = std::dynamic_pointer_cast<parameter::FloatValueParameter>(
        tool_->GetInputParameterByIndex(StripTool::MaxGapInput));
    EXPECT_FLOAT_EQ(std::get<2>(maxGap->Value().second), 60.0F);
    EXPECT_TRUE(OutputValue(*tool_, StripTool::X).IsActive());
    EXPECT_FALSE(OutputValue(*tool_, StripTool::Z).IsActive());
    EXPECT_EQ(OutputValue(*tool_, StripTool::Z).GetTag(), 64u);
    // The combined top-and-bottom source is never offered.
    const auto sources = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
        tool_->GetInputParameterByIndex(0));
    EXPECT_FALSE(sources->ActiveListItemByKey(2));
}

TEST_F(StripToolTest, ModeChangesRebuildRegionsAndLocationChildren) {
    const auto reference = Input(StripTool::ReferenceLineInput);
    // Key n stands for n + 1 regions, and region k sits at child k + 1 with a dragger of the same
    // number. Key 3 thus fills children 2 .. 5, and key 1 leaves 2 and 3.
    SetKey(StripTool::ReferenceLineInput, 1, 3);  // 4 Regions
    EXPECT_TRUE(reference->IsParameterIndexExisted(5));
    EXPECT_TRUE(tool_->IsRectDraggerExisted(5));
    SetKey(StripTool::ReferenceLineInput, 1, 1);  // 2 Regions
    EXPECT_FALSE(reference->IsParameterIndexExisted(4));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(4));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(5));
    // Four regions again before the mode is switched, so that the way back can show that this
    // count was remembered.
    SetKey(StripTool::ReferenceLineInput, 1, 3);
    EXPECT_TRUE(tool_->IsRectDraggerExisted(4));

    SetIndex(2);
    SetKey(StripTool::ReferenceLineInput, 0, 1);  // Difference Planes
    EXPECT_EQ(reference->GetParameter(1)->GetName(), "First Plane Num");
    EXPECT_EQ(reference->GetParameter(2)->GetName(), "Region 1(P1)");
    EXPECT_EQ(reference->GetParameter(4)->GetName(), "Second Plane Num");
    EXPECT_EQ(reference->GetParameter(5)->GetName(), "Region 1(P2)");
    EXPECT_FALSE(reference->IsParameterIndexExisted(3));
    // In this mode dragger numbers no longer equal child indices: the same plane keeps 2 .. 5 for
    // itself and the two planes use others, such as 6 and 8. The two sets must not overlap, or a
    // switch would leave a dragger of the wrong mode standing.
    for (std::uint32_t dragger : {2U, 3U, 4U, 5U}) {
        EXPECT_FALSE(tool_->IsRectDraggerExisted(dragger)) << dragger;
    }
    EXPECT_TRUE(tool_->IsRectDraggerExisted(6));
    EXPECT_TRUE(tool_->IsRectDraggerExisted(8));
    const auto location = Input(StripTool::StripLocationInput);
    // Side and index have no meaning with a single strip between two lines, so these children go.
    // The location point keeps index 2, and code that looks it up by index works in both modes.
    EXPECT_FALSE(location->IsParameterIndexExisted(0));
    EXPECT_FALSE(location->IsParameterIndexExisted(1));
    EXPECT_EQ(location->GetParameter(2)->GetName(), "Location Point");
    EXPECT_EQ(location->GetParameter(3)->GetName(), "Base Type");
    EXPECT_EQ(tool_->SearchSettings().strip_type, 1);

    // Back to the same plane: its four regions and the remembered index return.
    SetKey(StripTool::ReferenceLineInput, 0, 0);
    EXPECT_TRUE(tool_->IsRectDraggerExisted(5));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(6));
    EXPECT_EQ(
        std::dynamic_pointer_cast<parameter::Int32ValueParameter>(location->GetParameter(1))->GetInt32Value(),
        2);

    const auto nullFill = Input(StripTool::NullFillInput);
    // The child of this group exists only while the box is checked, unlike the crop region below,
    // whose children stay and merely become inactive.
    nullFill->SetChecked(true);
    job_.Edited(*tool_);
    EXPECT_TRUE(nullFill->IsParameterIndexExisted(0));
    EXPECT_TRUE(tool_->SearchSettings().null_fill);
    nullFill->SetChecked(false);
    job_.Edited(*tool_);
    EXPECT_FALSE(nullFill->IsParameterIndexExisted(0));

    const auto region = Input(StripTool::RegionInput);
    region->SetChecked(false);
    job_.Edited(*tool_);
    EXPECT_TRUE(region->IsCollapsed());
    EXPECT_FALSE(region->GetParameter(0)->IsActive());
    EXPECT_EQ(tool_->SearchSettings().region_enabled, 0.0);
}

// Covers the mode with one fitted line on each side and a single strip between them.
TEST_F(StripToolTest, DifferencePlanesMeasureOneStripBetweenTwoLines) {
    ActivateAll();
    SetKey(StripTool::ReferenceLineInput, 0, 1);
    // Default left and right fit squares: X 1.875 .. 5.625 and 9.375 .. 13.125 in Z -1.875 .. 1.875.
    job_.Frame(std::make_shared<scan::ProfileData>(testing::UniformProfile(
        0.0, 0.05, 601, [](double x) { return x > 13.975 && x < 16.025 ? 1.5 : 0.0; })));
    ASSERT_EQ(Valid(StripTool::Width), 0);
    // The raised samples run from 14 to 16, the limits in the profile lying half a step outside
    // them. The lines are level, so the width is simply 16 - 14.
    EXPECT_NEAR(Value(StripTool::Width), 2.0, 1e-9);
    EXPECT_NEAR(Value(StripTool::Height), 1.5, 1e-9);
    EXPECT_NEAR(Value(StripTool::X), 14.0, 1e-9);  // the first highest point
}

TEST_F(StripToolTest, WidthTicksThroughBothFeetStartToTheRight) {
    // Leaves Width as the active output, so the four directions read below are its ticks, two at
    // each foot.
    OutputValue(*tool_, StripTool::X).SetActive(false);
    OutputValue(*tool_, StripTool::Width).SetActive(true);
    SetKey(StripTool::ReferenceLineInput, 0, 1);
    // With this base type the tick direction is computed from the feet and not from a fitted
    // slope, which is the branch under test.
    SetKey(StripTool::StripLocationInput, 3, 2);  // "Left And Right"
    // Falling 0.02 per unit, with a strip 1.5 high over X 14 .. 16.
    job_.Frame(std::make_shared<scan::ProfileData>(testing::UniformProfile(
        0.0, 0.05, 601, [](double x) { return -0.02 * x + (x > 13.975 && x < 16.025 ? 1.5 : 0.0); })));
    ASSERT_EQ(Valid(StripTool::Width), 0);
    const auto directions = testing::TickDirections(*Live());
    ASSERT_EQ(directions.size(), 4U);
    // Square to the feet's line of slope s = -0.02: d1 = (1, -1 / s) = (1, 50), then d2 = -d1.
    for (std::size_t foot = 0; foot < 2; ++foot) {
        EXPECT_NEAR(directions[2 * foot][0], 1.0, 1e-9) << foot;
        // The looser tolerance is needed because -1 / s magnifies errors: near s = -0.02 a small
        // error in the slope grows by 1 / (s * s) = 2500.
        EXPECT_NEAR(directions[2 * foot][1], 50.0, 1e-3) << foot;
        EXPECT_NEAR(directions[2 * foot + 1][0], -1.0, 1e-9) << foot;
        EXPECT_NEAR(directions[2 * foot + 1][1], -50.0, 1e-3) << foot;
    }
}

TEST_F(StripToolTest, DisplayDrawsOnlyWhatWasMeasured) {
    // Counts items by target: those of target 1 are the feature's, whatever their type, and those
    // of target 2 the outputs'. Others are passed over. Extension ticks do not add to the line
    // count, which the expected numbers below depend on.
    const auto targeted = [](const primitive::PrimitiveBatch& batch) {
        std::size_t lines = 0, texts = 0, markers = 0, features = 0;
        for (const auto& item : batch.GetPrimitives()) {
            if (item->GetTarget() == 1) {
                ++features;
                continue;
            }
            if (item->GetTarget() != 2) {
                continue;
            }
            lines += std::dynamic_pointer_cast<primitive::LinePrimitive>(item) ? 1 : 0;
            markers += std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(item) ? 1 : 0;
            if (const auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
                ++texts;
                EXPECT_TRUE(std::isfinite(text->text_center_position[0]));
            }
        }
        return std::array<std::size_t, 4>{lines, texts, markers, features};
    };
    // Before the first frame: the text alone, at the range centre.
    EXPECT_EQ(targeted(*Live()), (std::array<std::size_t, 4>{0, 1, 0, 0}));

    tool_->GetOutputFeatures().at(0)->SetActive(true);
    job_.Edited(*tool_);
    job_.Frame(ThreeBlocks());
    const auto batch = Live();
    // Reference line and cross-hair, the marker, and the white feature marker.
    EXPECT_EQ(targeted(*batch), (std::array<std::size_t, 4>{2, 1, 1, 1}));
    for (const auto& item : batch->GetPrimitives()) {
        if (const auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
            // The reported X of 14.25 plus the 0.1 by which the text stands beside the point.
            EXPECT_NEAR(text->text_center_position[0], 14.35, 1e-9);
            EXPECT_EQ(text->qualitifiled, 0);
        }
    }

    OutputValue(*tool_, StripTool::Width).SetActive(true);
    OutputValue(*tool_, StripTool::Height).SetActive(true);
    OutputValue(*tool_, StripTool::X).SetActive(false);
    job_.Edited(*tool_);
    job_.Frame(ThreeBlocks());
    // Each of the two draws the reference line and its dimension line.
    EXPECT_EQ(targeted(*Live())[0], 4u);

    job_.Frame(std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.05, 601, [](double x) { return kStripLineSlope * x; })));
    // Without a strip: the texts, and the feature marker at the last reported point.
    EXPECT_EQ(targeted(*Live()), (std::array<std::size_t, 4>{0, 2, 0, 1}));

    // Area is pinned but not active, which shows that a pin alone is enough for an output to be
    // measured and drawn.
    OutputValue(*tool_, StripTool::Area).SetPin(true);
    job_.Edited(*tool_);
    job_.Frame(ThreeBlocks());
    auto pinned = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    ASSERT_TRUE(tool_->UpdatePinPrimitiveBatch(pinned));
    std::size_t areas = 0;
    for (const auto& item : pinned->GetPrimitives()) {
        if (const auto area = std::dynamic_pointer_cast<primitive::RectCombinationAreaPrimitive>(item)) {
            ++areas;
            // One entry for each sample of the first block, X 13.5 .. 15.0 in steps of 0.05.
            EXPECT_EQ(area->points.size(), 31u);
            EXPECT_TRUE(area->IsPin());
        }
    }
    EXPECT_EQ(areas, 1u);
}

TEST_F(StripToolTest, StoredToolMeasuresAsTheOneItWasStoredFrom) {
    ActivateAll();
    // Three regions instead of the default two, so a load that fell back to the defaults would be
    // noticed.
    SetKey(StripTool::ReferenceLineInput, 1, 2);  // 3 Regions
    SetKey(StripTool::StripLocationInput, 0, 1);  // Index Right
    job_.Frame(ThreeBlocks());
    ASSERT_EQ(Valid(StripTool::X), 0);
    const double x = Value(StripTool::X);
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));

    // The old tool leaves the job before the loaded one enters. The loaded one takes over its
    // parameters with CacheParamers and UpdateParams before it is appended, and the confluence
    // runs before the first frame.
    job_.job.RemoveTool(tool_);
    auto loaded = std::make_shared<StripTool>(kStripToolGuid, utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    loaded->CacheParamers();
    loaded->UpdateParams();
    job_.job.AppendTool(loaded);
    testing::RunConfluence(job_.job);
    tool_ = loaded;
    // Draggers 2 .. 4 belong to the three regions, and dragger 1 has to come back with them.
    for (std::uint32_t dragger = 1; dragger <= 4; ++dragger) {
        EXPECT_TRUE(tool_->IsRectDraggerExisted(dragger)) << dragger;
    }
    job_.Frame(ThreeBlocks());
    ASSERT_EQ(Valid(StripTool::X), 0);
    EXPECT_DOUBLE_EQ(Value(StripTool::X), x);
    EXPECT_EQ(tool_->SearchSettings().same_plane_regions.second.size(), 3u);
}

TEST_F(StripToolTest, StoredToolWithoutItsRegionValuesIsRefused) {
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));
    auto fresh = std::make_shared<StripTool>(kStripToolGuid, utility::UUID::GenerateUUID());
    // The unchanged text must load first; this proves that the refusal below comes from the
    // removed values and nothing else.
    EXPECT_TRUE(fresh->ConvertFromJsonValue(stored));
    for (auto& element : stored["input_parameters"]) {
        if (element["index"].asUInt() == StripTool::RegionInput) {
            // Removes just the children of the crop region and leaves the input itself in place,
            // so a missing part has to be noticed inside an input that is present.
            element["value"].removeMember("group");
        }
    }
    auto broken = std::make_shared<StripTool>(kStripToolGuid, utility::UUID::GenerateUUID());
    EXPECT_FALSE(broken->ConvertFromJsonValue(stored));
}

}  // namespace
}  // namespace Quorvane::tools
