/*
 * Runs the curve strip tool in a small job on a synthetic slope with a raised band, and compares
 * outputs, validity flags, the fitter's order and the drawn primitives with numbers worked out by
 * hand. The fixture sets the tool up with its region unchecked, a straight base and all outputs
 * active; the tests then change inputs or the profile and run frames. An input change is followed
 * by Edited on the job before the next frame, so that the tool takes it up.
 */
#include "Quorvane/Tools/profile/CurveStrip.h"

#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/LinePolyGet.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kCurveStripGuid = "8019334A-DEBF-435C-BA75-5A7C7585B969";

// z = 0.5 x over X 0 .. 30 at 0.1, +-0.02 alternating by index, raised 3
// over indices 100 .. 160 (X 10 .. 16), with the points `holeFrom` ..
// `holeFrom` + 5 missing when asked.
std::shared_ptr<scan::ProfileData> CurveStripBandOnSlope(int holeFrom = -1) {
    auto profile = testing::UniformProfile(0.0, 0.1, 301, [](double x) { return 0.5 * x; });
    for (std::size_t i = 0; i < profile.profile_data_z32.size(); ++i) {
        // Index 100 gives 5 + 0.02 + 3 = 8.02 and index 160 gives 8 + 0.02 + 3 = 11.02. Both ends
        // of the band have even indices, so the noise drops out of the height difference between
        // them.
        profile.profile_data_z32[i] += (i % 2 == 0 ? 0.02 : -0.02) + (i >= 100 && i <= 160 ? 3.0 : 0.0);
        // The sign test matters: with the default -1 the range alone would blank indices 0 to 4.
        if (holeFrom >= 0 && static_cast<int>(i) >= holeFrom && static_cast<int>(i) <= holeFrom + 5) {
            profile.profile_data_z32[i] = scan::InvalidValue;
        }
    }
    return std::make_shared<scan::ProfileData>(profile);
}

class CurveStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<CurveStrip>(kCurveStripGuid);
        std::dynamic_pointer_cast<parameter::GroupParameter>(
            tool_->GetInputParameterByIndex(CurveStrip::RegionInput))
            ->SetChecked(false);
        SetFloat(CurveStrip::OutlierInput, 30.0F);  // the band is a fifth of the points
        SetCount(CurveStrip::OrderInput, 1);        // a straight base: exact answers
        for (std::uint32_t index = 0; index < CurveStrip::OutputCount; ++index) {
            OutputValue(*tool_, index).SetActive(true);
        }
        job_.Edited(*tool_);
    }
    void SetFloat(std::uint32_t input, float value) {
        testing::SetFloatInput(*tool_, input, value);
        job_.Edited(*tool_);
    }
    void SetCount(std::uint32_t input, int value) {
        std::get<0>(
            std::dynamic_pointer_cast<parameter::Int32ValueParameter>(tool_->GetInputParameterByIndex(input))
                ->Value()) = value;
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    // 0 means a measured value and 1 means none, so it does not read as a boolean.
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }
    // Flag and number are both checked, as the flag alone would also pass with an old number still
    // behind it.
    void ExpectNoStrip() const {
        for (std::uint32_t index = 0; index < CurveStrip::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << index;
            EXPECT_TRUE(std::isnan(Value(index))) << index;
        }
    }

    testing::EdgeToolJob job_;
    std::shared_ptr<CurveStrip> tool_;
};

TEST_F(CurveStripTest, StripOnASlopeGivesEndsChordAndNormal) {
    job_.Frame(CurveStripBandOnSlope());
    for (std::uint32_t index = 0; index < CurveStrip::OutputCount; ++index) {
        ASSERT_EQ(Valid(index), 0) << index;
    }
    EXPECT_NEAR(Value(CurveStrip::LeftX), 10.0, 1e-9);
    EXPECT_NEAR(Value(CurveStrip::RightX), 16.0, 1e-9);
    EXPECT_NEAR(Value(CurveStrip::MiddleX), 13.0, 1e-9);
    EXPECT_NEAR(Value(CurveStrip::LeftZ), 8.02, 1e-9);
    // 6.5 + 0.02 + 3 at index 130, which is also the mean of the ends, (8.02 + 11.02) / 2.
    EXPECT_NEAR(Value(CurveStrip::MiddleZ), 9.52, 1e-9);
    EXPECT_NEAR(Value(CurveStrip::Width), std::hypot(6.0, 3.0), 1e-9);
    // Square to the chord of the line of slope 0.5, pointing up and back.
    EXPECT_NEAR(Value(CurveStrip::Angle), 90.0 + std::atan(0.5) * 180.0 / M_PI, 0.05);
}

TEST_F(CurveStripTest, SettingsThatFindNoStripOrChangeIt) {
    struct Case {
        const char* name;
        int iterations;
        float gapThreshold;
        int holeFrom;
        double right;  // NaN: no strip
    };
    // The hole covers indices 161 to 166, X 16.1 to 16.6. Once filled it counts as strip and the
    // right end moves to 16.6; a threshold of 0.14 is less than two columns, so the hole stays and
    // the end remains at 16.0.
    const Case cases[] = {
        {"no iterations", 0, 0.0F, -1, std::nan("")},
        // Six points missing right of the band: 0.7 gives 7 columns and fills them.
        {"hole filled", 10, 0.7F, 161, 16.6},
        {"hole left", 10, 0.14F, 161, 16.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCount(CurveStrip::IterationsInput, c.iterations);
        SetFloat(CurveStrip::GapThresholdInput, c.gapThreshold);
        job_.Frame(CurveStripBandOnSlope(c.holeFrom));
        // NaN equals nothing, itself included, so the marker has to be tested with isnan.
        if (std::isnan(c.right)) {
            ExpectNoStrip();
            continue;
        }
        ASSERT_EQ(Valid(CurveStrip::RightX), 0);
        EXPECT_NEAR(Value(CurveStrip::RightX), c.right, 1e-9);
    }
}

// "Order Num" goes to the fitter as it stands; a degree that gives no
// polynomial (below 0, or beyond what a system can hold) gives no strip.
TEST_F(CurveStripTest, OrderGoesToTheFitterAsItIs) {
    // No frame runs in this loop: the edit alone has to bring the order to the fitter.
    for (const int order : {-3, 0, 4, 11, 20, 50}) {
        SetCount(CurveStrip::OrderInput, order);
        EXPECT_EQ(tool_->Fitter().order, order) << order;
    }
    // Order 4 measures this profile, so the missing widths below come from the order and not from
    // the data.
    SetCount(CurveStrip::OrderInput, 4);
    job_.Frame(CurveStripBandOnSlope());
    EXPECT_EQ(Valid(CurveStrip::Width), 0);
    for (const int order : {-3, 1000000, std::numeric_limits<std::int32_t>::max()}) {
        SetCount(CurveStrip::OrderInput, order);
        job_.Frame(CurveStripBandOnSlope());
        EXPECT_EQ(Valid(CurveStrip::Width), 1) << order;
    }
}

TEST_F(CurveStripTest, ProfilesItCannotMeasureLeaveNoValue) {
    // A good frame comes first so that there are values to be cleared.
    job_.Frame(CurveStripBandOnSlope());
    ASSERT_EQ(Valid(CurveStrip::Width), 0);
    tool_->PreVek();
    // Two profiles in one group are more than the tool measures. The three steps are called by
    // hand to pass such a group.
    tool_->Vek({true, {CurveStripBandOnSlope(), CurveStripBandOnSlope()}}, {});
    tool_->PostVek();
    ExpectNoStrip();

    job_.Frame(CurveStripBandOnSlope());
    auto loose = CurveStripBandOnSlope();
    loose->uniform_sampling = false;
    job_.Frame(loose);
    ExpectNoStrip();
}

TEST_F(CurveStripTest, LabelsBeforeTheFirstStripStandAtTheFieldsCentre) {
    // No frame has run, so the outputs hold no value and no line may be drawn.
    const auto batch = testing::DrawnBatch(*tool_);
    std::size_t texts = 0;
    for (const auto& item : batch->GetPrimitives()) {
        if (const auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
            ++texts;
            EXPECT_DOUBLE_EQ(text->text_center_position[0], 15.0);  // the job's field is X 0 .. 30
            EXPECT_DOUBLE_EQ(text->text_center_position[1], 0.0);
        }
        EXPECT_FALSE(std::dynamic_pointer_cast<primitive::LinePrimitive>(item));
    }
    EXPECT_EQ(texts, 2U);
}

TEST_F(CurveStripTest, WidthIsDrawnBetweenTheEnds) {
    for (std::uint32_t index = 0; index < CurveStrip::OutputCount; ++index) {
        OutputValue(*tool_, index).SetActive(index == CurveStrip::Width);
    }
    job_.Edited(*tool_);
    job_.Frame(CurveStripBandOnSlope());
    const auto batch = testing::DrawnBatch(*tool_);
    std::size_t markers = 0;
    std::size_t lines = 0;
    for (const auto& item : batch->GetPrimitives()) {
        markers += std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(item) ? 1 : 0;
        if (const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item)) {
            ++lines;
            EXPECT_NEAR(line->start_point[0], 10.0, 1e-9);
            EXPECT_NEAR(line->end_point[0], 16.0, 1e-9);
            EXPECT_TRUE(line->start_arrow_visible && line->end_arrow_visible);
        }
    }
    EXPECT_EQ(markers, 2U);
    EXPECT_EQ(lines, 1U);
}

TEST_F(CurveStripTest, StoredToolWithoutItsRegionValuesIsRefused) {
    // The first of the pair is the result for the complete stored form, the second for the one
    // without the region values.
    EXPECT_EQ(testing::ReadsStoredFormWithAndWithoutRegion(*tool_, kCurveStripGuid),
              std::make_pair(true, false));
}

}  // namespace
}  // namespace Quorvane::tools
