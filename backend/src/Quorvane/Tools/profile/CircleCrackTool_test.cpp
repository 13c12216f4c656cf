/*
 * Drives the circle crack tool on synthetic arcs and compares its outputs with angles and chords
 * worked out from the same circle. Frames go through the shared fixture, which adds the tool and
 * sets a gap threshold, while the no-result cases call PreVek, Vek and PostVek themselves to
 * choose the profile group. The last test bypasses the tool and its fit, handing a profile and a
 * ready circle to the static search. Throughout, a validity of 0 means the output holds a result
 * and 1 means it doesn't.
 */
#include "Quorvane/Tools/profile/CircleCrackTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/CircleToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr const char* kCrackToolGuid = "FBD162FD-9DD9-48C6-9E60-ABEE9D172D6B";

// The arc about (15, -2) of radius 5, its upper half (or its lower half),
// with the points of X 13.0 .. 13.5 missing or, with `bump`, lifted by it.
std::shared_ptr<scan::ProfileData> CrackedArc(bool lower, double bump = 0.0) {
    // 601 points at 0.05 cover X 0 to 30, so index 260 is X 13.0 and index 270 is X 13.5, the
    // eleven points changed below.
    auto arc = std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.05, 601, [lower](double x) {
        const double d = x - testing::kArcX;
        // Drops the points at the very ends of the arc, where rounding could make the square
        // root's argument negative and where a tiny X step is a large Z step.
        if (std::fabs(d) > testing::kArcR * 0.999) {
            return scan::InvalidValue;
        }
        const double h = std::sqrt(testing::kArcR * testing::kArcR - d * d);
        return lower ? testing::kArcZ - h : testing::kArcZ + h;
    }));
    for (std::size_t i = 260; i <= 270; ++i) {
        arc->profile_data_z32[i] = bump == 0.0 ? scan::InvalidValue : arc->profile_data_z32[i] + bump;
    }
    return arc;
}

// Angle of the arc point at x, from 0 to 360 degrees. atan2 gives negative angles below the
// centre, so those are moved up by a full turn: X 12.95 gives about 114.2 on the upper half and
// 245.8 on the lower one.
double ArcDegrees(double x, bool lower) {
    const double d = x - testing::kArcX;
    const double h = std::sqrt(testing::kArcR * testing::kArcR - d * d);
    const double degrees = std::atan2(lower ? -h : h, d) * 180.0 / M_PI;
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

class CircleCrackToolTest : public testing::CircleOutputsTest<CircleCrackTool> {
protected:
    void SetUp() override {
        AddTool(kCrackToolGuid);
        // At a spacing of 0.05 this gap is ten steps wide, enough for the crack of eleven points
        // that CrackedArc makes.
        SetFloat(CircleCrackTool::GapThresholdInput, 0.5F);
    }
};

TEST_F(CircleCrackToolTest, CracksAndBumpsAboveAndBelowTheCentreGiveMiddleEdgesWidthAndAngle) {
    struct Case {
        const char* what;
        bool lower;
        double bump;
    };
    // The fit drops a tenth of the points, more than the eleven lifted ones.
    SetFloat(CircleCrackTool::OutlierThresholdInput, 10.0F);
    // Each bump has the sign that moves its points away from the centre, up on the upper half and
    // down on the lower one. The arc has 199 valid points, so a tenth is about 19.
    const Case cases[] = {{"crack above", false, 0.0},
                          {"bump above", false, 0.3},
                          {"crack below", true, 0.0},
                          {"bump below", true, -0.3}};
    for (const Case& item : cases) {
        job_.Frame(CrackedArc(item.lower, item.bump));
        for (std::uint32_t index = 0; index < CircleCrackTool::OutputCount; ++index) {
            ASSERT_EQ(Valid(index), 0) << item.what << " output " << index;
        }
        // Bounded by the points at X 12.95 and 13.55.
        const double leftDegrees = ArcDegrees(12.95, item.lower);
        const double rightDegrees = ArcDegrees(13.55, item.lower);
        // The middle is taken by angle along the circle, not halfway in X: above the centre, 114.2
        // and 106.9 degrees give about 110.5.
        const double middle = (leftDegrees + rightDegrees) / 2.0;
        EXPECT_NEAR(Value(CircleCrackTool::LeftX), 12.95, 1e-6) << item.what;
        EXPECT_NEAR(Value(CircleCrackTool::RightX), 13.55, 1e-6) << item.what;
        EXPECT_NEAR(Value(CircleCrackTool::Angle), middle, 1e-6) << item.what;
        EXPECT_NEAR(Value(CircleCrackTool::MiddleX), testing::kArcX + 5.0 * std::cos(middle * M_PI / 180.0),
                    1e-6)
            << item.what;
        EXPECT_NEAR(Value(CircleCrackTool::MiddleZ), testing::kArcZ + 5.0 * std::sin(middle * M_PI / 180.0),
                    1e-6)
            << item.what;
        // Chord between the two edges, 2 R sin(angle / 2); dividing by 360 halves the angle and
        // turns it into radians. Some 7.35 degrees on radius 5 give about 0.64. Above the centre
        // the right edge has the smaller angle, hence the absolute value below.
        const double width = 10.0 * std::sin((rightDegrees - leftDegrees) * M_PI / 360.0);
        EXPECT_NEAR(Value(CircleCrackTool::Width), std::fabs(width), 1e-6) << item.what;
        EXPECT_EQ(item.lower, Value(CircleCrackTool::Angle) > 180.0) << item.what;
    }
}

TEST_F(CircleCrackToolTest, NoResultCasesLeaveTheOutputsWithoutValue) {
    auto notUniform = CrackedArc(false);
    notUniform->uniform_sampling = false;
    struct Case {
        const char* what;
        float gap;
        std::vector<std::shared_ptr<scan::ProfileData>> profiles;
        std::int32_t status;
    };
    // The bounding points lie 0.6 apart in X. That is more than twice 0.25, so that gap finds
    // nothing, while the 0.5 used elsewhere allows it. Only the profile without uniform sampling
    // changes the status; the other cases return OK with empty outputs.
    const Case cases[] = {
        {"no profile", 0.5F, {}, kStatusOk},
        {"two profiles", 0.5F, {CrackedArc(false), CrackedArc(false)}, kStatusOk},
        {"not uniform", 0.5F, {notUniform}, kStatusNotUniform},
        {"gap threshold of two spacings", 0.1F, {CrackedArc(false)}, kStatusOk},
        {"crack wider than twice the gap", 0.25F, {CrackedArc(false)}, kStatusOk},
        {"no crack", 0.5F, {testing::CircleArc()}, kStatusOk},
    };
    for (const Case& item : cases) {
        // The previous case leaves its own gap behind, so it is reset before a good frame fills
        // the outputs. The checks below then show that the run cleared real values, not that
        // nothing had been written yet.
        SetFloat(CircleCrackTool::GapThresholdInput, 0.5F);
        job_.Frame(CrackedArc(false));
        ASSERT_EQ(Valid(CircleCrackTool::MiddleX), 0) << item.what;
        SetFloat(CircleCrackTool::GapThresholdInput, item.gap);
        tool_->PreVek();
        EXPECT_EQ(tool_->Vek({true, item.profiles}, {}), item.status) << item.what;
        tool_->PostVek();
        for (std::uint32_t index = 0; index < CircleCrackTool::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << item.what << " output " << index;
            EXPECT_TRUE(std::isnan(Value(index))) << item.what << " output " << index;
        }
    }
}

// A frame whose anchoring fails: the outputs turn invalid and keep the last
// crack's values.
TEST_F(CircleCrackToolTest, AFailedAnchoringKeepsTheValuesAndMarksThemInvalid) {
    SetFloat(CircleCrackTool::OutlierThresholdInput, 10.0F);
    testing::XAnchoredTool anchored(job_, *tool_);
    ASSERT_EQ(anchored.Frame(0.0, CrackedArc(false)), kStatusOk);
    ASSERT_EQ(Valid(CircleCrackTool::MiddleX), 0);
    // Copies of the good frame's values. The exact comparison below would fail on NaN, which
    // equals nothing, so it also proves that the values were kept rather than cleared.
    std::array<double, CircleCrackTool::OutputCount> good{};
    for (std::uint32_t index = 0; index < CircleCrackTool::OutputCount; ++index) {
        good[index] = Value(index);
    }
    EXPECT_EQ(anchored.Frame(std::nan(""), CrackedArc(false)), kStatusAnchoringFailed);
    for (std::uint32_t index = 0; index < CircleCrackTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1) << index;
        EXPECT_EQ(Value(index), good[index]) << index;
    }
}

TEST(CircleCrackSearchTest, RunsClosedByTheLastPointOrNotOpenedByAPresentPointAreNoCracks) {
    // Over X 0 to 2.9 the circle departs from z = 0 by at most about 0.004, so the points at z = 0
    // count as present and only the invalid ones form runs.
    const TrimmedCircleFit::CircleValues flat{0.0, -1000.0, 1000.0};  // the line z = 0, nearly
    auto profile = testing::UniformProfile(0.0, 0.1, 30, [](double) { return 0.0; });
    for (std::size_t i = 0; i < 5; ++i) {
        profile.profile_data_z32[i] = scan::InvalidValue;  // no present point before it
    }
    for (std::size_t i = 10; i < 17; ++i) {
        profile.profile_data_z32[i] = scan::InvalidValue;  // closed by index 17
    }
    for (std::size_t i = 22; i < 29; ++i) {
        profile.profile_data_z32[i] = scan::InvalidValue;  // closed by the last point
    }
    CircleCrackTool::CrackList cracks;
    CircleCrackTool::Process(profile, {{false, {0.0, 0.0, 0.0, 0.0}}, 0.5}, cracks, flat);
    // Of the three runs only the middle one has a present point before it and a closing point that
    // isn't the profile's last, index 29. It is reported by its neighbours 9 and 17, not by the
    // missing indices 10 to 16.
    ASSERT_EQ(cracks.size(), 1u);
    EXPECT_EQ(cracks[0], (std::vector<std::uint32_t>{9, 17}));
    // m = trunc(ceil(g / 0.1 + 0.5) * 0.5): g = 0.25 gives trunc(1.5) = 1, no
    // crack at all; g = 0.26 gives 2, and the run of 8 is reported.
    for (const auto& [gap, found] : {std::pair{0.25, 0u}, std::pair{0.26, 1u}}) {
        CircleCrackTool::CrackList some;
        CircleCrackTool::Process(profile, {{false, {0.0, 0.0, 0.0, 0.0}}, gap}, some, flat);
        EXPECT_EQ(some.size(), found) << gap;
    }
}

}  // namespace
}  // namespace Quorvane::tools
