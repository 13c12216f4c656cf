/*
 * Checks the gap search in two ways: directly through process_data on made-up profiles, and
 * through a tool that runs in a test job. The profiles have 401 points from X 0 at one pitch, so
 * an index divided by ten is its X and expected gaps can be given as plain index pairs. The direct
 * tests cover thresholds and region limits; the fixture tests cover the number, its valid flag,
 * the drawing, the status codes and the stored form.
 */
#include "Quorvane/Tools/profile/FindGapTool.h"

#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kFindGapToolGuid = "43D788D3-EEB5-4F08-9486-B59DA3FC4A43";
// The expected results depend on this pitch: it turns the width threshold 2.0 into 21 points and
// the width filter 5.0 into 51. Another pitch moves every limit tested below.
constexpr double kFindGapPitch = 0.1;

// Level z = 0 over X 0 .. 40 with `missing` points missing from index 100.
scan::ProfileData FindGapFlatWithHole(int missing) {
    auto profile = testing::UniformProfile(0.0, kFindGapPitch, 401, [](double) { return 0.0; });
    // Zero leaves the profile whole. Up to 300 points can be taken out with a valid point still
    // left on the right, which a bounded gap needs; more than 301 would run past the end.
    for (int i = 100; i < 100 + missing; ++i) {
        profile.profile_data_z32[static_cast<std::size_t>(i)] = scan::InvalidValue;
    }
    return profile;
}

// Level z = 0 with a dip 2 deep over indices 200 .. 229 (X 20 .. 22.9).
scan::ProfileData FindGapFlatWithDip() {
    auto profile = testing::UniformProfile(0.0, kFindGapPitch, 401, [](double) { return 0.0; });
    for (std::size_t i = 200; i < 230; ++i) {
        profile.profile_data_z32[i] = -2.0;
    }
    return profile;
}

// The same values as the tool's own defaults, so each case changes only the setting it is about.
struct FindGapSettings {
    double widthThreshold = 2.0;
    double heightThreshold = 0.2;
    double heightMax = 1.0;
    double widthFilter = 5.0;
};

// Without a region argument the whole profile is searched. The difference profile is dropped, so a
// test that needs it calls process_data itself.
FindGapTool::GapList FindGapsOf(const scan::ProfileData& profile, const FindGapSettings& s,
                                std::pair<bool, MeasuringRegion::Rect> region = {false, {}}) {
    FindGapTool::GapList gaps;
    scan::ProfileData difference;
    FindGapTool::process_data(profile, region, s.widthFilter, {s.widthThreshold, s.heightThreshold},
                              s.heightMax, gaps, difference);
    return gaps;
}

TEST(FindGapSearch, MissingRunsCountWhenWiderThanTheThreshold) {
    struct Case {
        int missing;
        double widthThreshold;
        std::size_t gaps;
    };
    // 2.0 at 0.1 gives 21 points: 20 missing (e - s = 21) are no gap, 21 are.
    const Case cases[] = {{20, 2.0, 0}, {21, 2.0, 1}, {60, 2.0, 1}, {60, 0.04, 0}};
    // The last case finds nothing although 60 points are missing: 0.04 at this pitch comes to one
    // point, and the search needs at least two.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.missing << ' ' << c.widthThreshold);
        FindGapSettings settings;
        settings.widthThreshold = c.widthThreshold;
        settings.heightMax = 0.5;  // no dip search
        const auto gaps = FindGapsOf(FindGapFlatWithHole(c.missing), settings);
        ASSERT_EQ(gaps.size(), c.gaps);
        if (c.gaps == 1) {
            EXPECT_EQ(gaps[0], (std::vector<std::int32_t>{99, 100 + c.missing}));
        }
    }
}

TEST(FindGapSearch, DipsBelowTheMovingAverageCountWhenDeepEnough) {
    struct Case {
        double heightMax;
        double widthFilter;
        std::size_t gaps;
    };
    // The average over +-51 points stands about 1.4 above the dip's floor.
    const Case cases[] = {{1.0, 5.0, 1}, {0.5, 5.0, 0}, {0.51, 5.0, 1}, {2.0, 5.0, 0}, {1.0, 0.1, 0}};
    // With a rise of about 1.42 in the dip, a maximum of 2.0 is not reached. At 0.5 the dip search
    // is off, while 0.51 is just enough to start it. A filter of 0.1 comes to ceil(1.5) = 2
    // points, below the three required.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.heightMax << ' ' << c.widthFilter);
        FindGapSettings settings;
        settings.heightMax = c.heightMax;
        settings.widthFilter = c.widthFilter;
        const auto gaps = FindGapsOf(FindGapFlatWithDip(), settings);
        ASSERT_EQ(gaps.size(), c.gaps);
        if (c.gaps == 1) {
            // From the last normal point before the dip to the first after it.
            EXPECT_EQ(gaps[0], (std::vector<std::int32_t>{199, 230}));
        }
    }
}

TEST(FindGapSearch, RegionLimitsTheSearchAndTheDifferenceProfile) {
    FindGapSettings settings;
    // A region around the dip only, wide enough for the average.
    const MeasuringRegion::Rect around{12.0, -5.0, 20.0, 10.0};
    // The rectangle gives X, Z, width and height, so it covers X 12 to 32 and Z -5 to 5.
    FindGapTool::GapList gaps;
    scan::ProfileData difference;
    FindGapTool::process_data(FindGapFlatWithDip(), {true, around}, settings.widthFilter,
                              {settings.widthThreshold, settings.heightThreshold}, settings.heightMax, gaps,
                              difference);
    // The indices count from the start of the profile, not of the region, so they equal those
    // found without a region.
    EXPECT_EQ(gaps, (FindGapTool::GapList{{199, 230}}));
    ASSERT_EQ(difference.profile_data_z32.size(), 401U);
    EXPECT_TRUE(difference.uniform_sampling);
    EXPECT_EQ(difference.profile_data_z32[50], scan::InvalidValue);  // outside the region
    // The window around 215 holds 103 points, 30 of them at -2, so the average is -60 / 103, about
    // -0.58, and the difference is -0.58 + 2 = 1.42.
    EXPECT_NEAR(difference.profile_data_z32[215], 1.4, 0.2);
    // A region left of the profile searches its first point only.
    EXPECT_TRUE(FindGapsOf(FindGapFlatWithHole(60), settings, {true, {-50.0, -5.0, 10.0, 10.0}}).empty());
    // A band that leaves out the dip's floor makes the floor missing: a gap of missing points.
    EXPECT_EQ(FindGapsOf(FindGapFlatWithDip(), settings, {true, {12.0, -1.0, 20.0, 2.0}}),
              (FindGapTool::GapList{{199, 230}}));
}

class FindGapToolTest : public ::testing::Test {
protected:
    // Unchecks the region so that the tests search whole profiles. Edited follows each direct
    // change of a parameter, here and in the tests.
    void SetUp() override {
        tool_ = job_.Add<FindGapTool>(kFindGapToolGuid);
        std::dynamic_pointer_cast<parameter::GroupParameter>(
            tool_->GetInputParameterByIndex(FindGapTool::RegionInput))
            ->SetChecked(false);
        job_.Edited(*tool_);
    }
    double Number() const { return RawValueOf(OutputValue(*tool_, FindGapTool::Number)); }
    int NumberValid() const { return OutputValue(*tool_, FindGapTool::Number).GetValid(); }

    testing::EdgeToolJob job_;
    std::shared_ptr<FindGapTool> tool_;
};

// The profile holds one gap for each search: 30 missing points from 100 and the dip from 200. Both
// span 31 steps, more than the 21 required, and lie too far apart for the dip's average to open
// another gap beside the hole.
TEST_F(FindGapToolTest, CountsGapsAndDrawsALineAcrossEach) {
    auto profile = FindGapFlatWithDip();
    for (std::size_t i = 100; i < 130; ++i) {
        profile.profile_data_z32[i] = scan::InvalidValue;
    }
    std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
        tool_->GetInputParameterByIndex(FindGapTool::DifferenceProfileInput))
        ->Value() = true;
    job_.Edited(*tool_);
    job_.Frame(std::make_shared<scan::ProfileData>(profile));
    ASSERT_EQ(NumberValid(), 0);
    EXPECT_EQ(Number(), 2.0);
    std::size_t lines = 0;
    std::size_t points = 0;
    const auto batch = testing::DrawnBatch(*tool_);
    for (const auto& item : batch->GetPrimitives()) {
        if (const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item)) {
            ++lines;
            EXPECT_EQ(line->GetTargetRunTimeGuid(), tool_->GetRunTimeGuid());
            EXPECT_TRUE(line->start_arrow_visible && line->end_arrow_visible);
        }
        points += std::dynamic_pointer_cast<primitive::PointsPrimitive>(item) ? 1 : 0;
    }
    EXPECT_EQ(lines, 2U);
    EXPECT_EQ(points, 1U);

    // A level profile after one with two gaps shows that the old count is replaced by NaN and not
    // kept.
    job_.Frame(std::make_shared<scan::ProfileData>(FindGapFlatWithHole(0)));
    EXPECT_EQ(NumberValid(), 1);
    EXPECT_TRUE(std::isnan(Number()));
}

TEST_F(FindGapToolTest, TwoProfilesOrNoGridAreNotMeasured) {
    const auto profile = std::make_shared<scan::ProfileData>(FindGapFlatWithHole(60));
    // A measured frame comes first, so the NaN checked next must have been written by the refused
    // call.
    job_.Frame(profile);
    ASSERT_EQ(Number(), 1.0);
    tool_->PreVek();
    // Vek is called directly to see its return code. Two profiles give the same code as a profile
    // without a grid, and the literal pins its number.
    EXPECT_EQ(tool_->Vek({true, {profile, profile}}, {}), 8);
    tool_->PostVek();
    EXPECT_EQ(NumberValid(), 1);
    EXPECT_TRUE(std::isnan(Number()));

    auto loose = std::make_shared<scan::ProfileData>(FindGapFlatWithHole(60));
    // Only the pitch is spoiled; the heights still hold the gap that was counted above.
    loose->resolution = 0.0;
    tool_->PreVek();
    EXPECT_EQ(tool_->Vek({true, {loose}}, {}), kStatusNotUniform);
    tool_->PostVek();
    EXPECT_EQ(NumberValid(), 1);
}

TEST_F(FindGapToolTest, StoredToolWithoutItsRegionValuesIsRefused) {
    // The first result is for the stored form with its region values, the second for the one
    // without them.
    EXPECT_EQ(testing::ReadsStoredFormWithAndWithoutRegion(*tool_, kFindGapToolGuid),
              std::make_pair(true, false));
}

}  // namespace
}  // namespace Quorvane::tools
