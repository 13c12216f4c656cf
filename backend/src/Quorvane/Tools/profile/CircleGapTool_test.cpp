/*
 * Tests the circle gap tool on synthetic arcs of known centre and radius, so that the expected
 * bounds can be computed exactly. ShiftedArc lifts a run of points off the arc, the fixture adds a
 * gap tool with fixed thresholds, and the tests then run frames and read the outputs. Some tests
 * call PreVek, Vek and PostVek themselves because they need the returned status. The remaining
 * cases cover trimming, drawing, anchoring to an invalid output and refusal of incomplete stored
 * regions, the last two together with related circle tools.
 */
#include "Quorvane/Tools/profile/CircleGapTool.h"

#include "Quorvane/Tools/profile/CircleCrackTool.h"
#include "Quorvane/Tools/profile/CircleRadiiTool.h"

#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/CircleToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include "Quorvane/parameter/ListOneActiveValueParameter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace Quorvane::tools {
namespace {

constexpr const char* kGapToolGuid = "B475E5AA-60E5-482D-866A-6777BCB0DFE0";

// The two halves of the circle mirror each other about the centre's Z. An x further from the
// centre than the radius would give the root of a negative number, so callers keep within it.
double GapArcZ(double x, bool lower) {
    const double d = x - testing::kArcX;
    const double h = std::sqrt(testing::kArcR * testing::kArcR - d * d);
    return lower ? testing::kArcZ - h : testing::kArcZ + h;
}

// The arc about (15, -2) of radius 5 at 0.05 mm, its upper (or lower) half,
// with the points of profile indices first .. last moved by `shift` in Z
// (away from the centre when the sign points outward).
std::shared_ptr<scan::ProfileData> ShiftedArc(bool lower, std::size_t first, std::size_t last, double shift) {
    // Index i lies at X = 0.05 * i, so index 260 is X 13.0. The 0.999 limit keeps |x - 15| within
    // 4.995, which leaves indices 201 to 399, X 10.05 to 19.95, as 199 valid points.
    auto arc = std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.05, 601, [lower](double x) {
        return std::fabs(x - testing::kArcX) > testing::kArcR * 0.999 ? scan::InvalidValue
                                                                      : GapArcZ(x, lower);
    }));
    // Both ends are included, and the range must stay within the valid points, since the shift is
    // added without looking for the invalid marker.
    for (std::size_t i = first; i <= last; ++i) {
        arc->profile_data_z32[i] += shift;
    }
    return arc;
}

class CircleGapToolTest : public testing::CircleOutputsTest<CircleGapTool> {
protected:
    // These settings fit the usual bump of eleven points: a gap of 0.5 at 0.05 mm gives a width of
    // 11 positions, and 10 % of 199 points drops 20, more than the bump holds. At X 13.0 the 0.5
    // shift in Z leaves the point about 0.46 off the circle, well above the height of 0.2.
    void SetUp() override {
        AddTool(kGapToolGuid);
        SetFloat(CircleGapTool::GapThresholdInput, 0.5F);
        SetFloat(CircleGapTool::OutlierInput, 10.0F);
        SetFloat(CircleGapTool::HeightThresholdInput, 0.2F);
    }
};

TEST_F(CircleGapToolTest, OutwardBumpsAboveAndBelowTheCentreGiveMiddleBoundsWidthAndAngle) {
    struct Case {
        const char* what;
        bool lower;
        double shift;
    };
    // Eleven points of X 13.0 .. 13.5 stand 0.5 off the circle; the bounds
    // are the points at X 12.95 and 13.55, back on it.
    const Case cases[] = {{"bump above", false, 0.5}, {"bump below", true, -0.5}};
    for (const Case& item : cases) {
        job_.Frame(ShiftedArc(item.lower, 260, 270, item.shift));
        for (std::uint32_t index = 0; index < CircleGapTool::OutputCount; ++index) {
            // Zero is the valid state; the loop stops the test early so that the values below are
            // not compared without a result.
            ASSERT_EQ(Valid(index), 0) << item.what << " output " << index;
        }
        // The bounds lie on the unshifted arc, so their Z comes straight from the circle's
        // equation.
        const double leftZ = GapArcZ(12.95, item.lower);
        const double rightZ = GapArcZ(13.55, item.lower);
        const double middleX = (12.95 + 13.55) / 2.0;
        const double middleZ = (leftZ + rightZ) / 2.0;
        EXPECT_NEAR(Value(CircleGapTool::LeftX), 12.95, 1e-9) << item.what;
        EXPECT_NEAR(Value(CircleGapTool::LeftZ), leftZ, 1e-9) << item.what;
        EXPECT_NEAR(Value(CircleGapTool::RightX), 13.55, 1e-9) << item.what;
        EXPECT_NEAR(Value(CircleGapTool::RightZ), rightZ, 1e-9) << item.what;
        EXPECT_NEAR(Value(CircleGapTool::MiddleX), middleX, 1e-9) << item.what;
        EXPECT_NEAR(Value(CircleGapTool::MiddleZ), middleZ, 1e-9) << item.what;
        // Width is the straight distance between the bounds, not the length of the arc.
        EXPECT_NEAR(Value(CircleGapTool::Width), std::hypot(13.55 - 12.95, rightZ - leftZ), 1e-9)
            << item.what;
        // atan2 gives -180 to 180 degrees while the tool reports 0 to 360, so negative angles are
        // turned by a full circle. The bump above comes out near 110.5 degrees and its mirror
        // image below near 249.5.
        double degrees = std::atan2(middleZ - testing::kArcZ, middleX - testing::kArcX) * 180.0 / M_PI;
        degrees += degrees < 0.0 ? 360.0 : 0.0;
        EXPECT_NEAR(Value(CircleGapTool::Angle), degrees, 1e-6) << item.what;
        EXPECT_EQ(item.lower, Value(CircleGapTool::Angle) > 180.0) << item.what;
    }
}

// Input the tool cannot measure leaves the outputs without value; a frame
// without a gap marks them invalid and leaves their values as they were.
TEST_F(CircleGapToolTest, NoResultCasesLeaveTheOutputsInvalid) {
    auto notUniform = ShiftedArc(false, 260, 270, 0.5);
    notUniform->uniform_sampling = false;
    struct Case {
        const char* what;
        float outlier;
        std::vector<std::shared_ptr<scan::ProfileData>> profiles;
        std::int32_t status;
        bool kept;
    };
    // The kept flag tells the two kinds of failure apart. The first three cases stop in Vek before
    // the search and clear the values; the others fail inside fit_circle. There, no outliers means
    // no seeds, a dent has negative distances that are not counted, and one lifted point is short
    // of the two that are needed.
    const Case cases[] = {
        {"no profile", 10.0F, {}, kStatusOk, false},
        {"two profiles",
         10.0F,
         {ShiftedArc(false, 260, 270, 0.5), ShiftedArc(false, 260, 270, 0.5)},
         kStatusOk,
         false},
        {"not uniform", 10.0F, {notUniform}, kStatusNotUniform, false},
        {"nothing dropped", 0.0F, {ShiftedArc(false, 260, 270, 0.5)}, kStatusOk, true},
        {"clean arc", 10.0F, {testing::CircleArc()}, kStatusOk, true},
        {"dent inside the circle", 10.0F, {ShiftedArc(false, 260, 270, -0.5)}, kStatusOk, true},
        {"one point off", 10.0F, {ShiftedArc(false, 265, 265, 0.5)}, kStatusOk, true},
        // Bounds 2W (22 positions) or more from the seed are not looked for.
        {"bump wider than the reach", 30.0F, {ShiftedArc(false, 240, 290, 0.5)}, kStatusOk, true},
        // The first collected position (X 10.05) is never a bound.
        {"bump next to the first point", 10.0F, {ShiftedArc(false, 202, 206, 3.0)}, kStatusOk, true},
    };
    // Each case first runs a good frame, so the outputs hold real values that the failing run can
    // either keep or clear.
    for (const Case& item : cases) {
        SetFloat(CircleGapTool::OutlierInput, 10.0F);
        job_.Frame(ShiftedArc(false, 260, 270, 0.5));
        ASSERT_EQ(Valid(CircleGapTool::MiddleX), 0) << item.what;
        std::array<double, CircleGapTool::OutputCount> good{};
        for (std::uint32_t index = 0; index < CircleGapTool::OutputCount; ++index) {
            good[index] = Value(index);
        }
        // The outlier setting changes only after the good frame, as that frame needs dropped
        // points to find its gap.
        SetFloat(CircleGapTool::OutlierInput, item.outlier);
        tool_->PreVek();
        // Called directly instead of through Frame to get at the returned status and to pass zero
        // or two profiles.
        EXPECT_EQ(tool_->Vek({true, item.profiles}, {}), item.status) << item.what;
        tool_->PostVek();
        for (std::uint32_t index = 0; index < CircleGapTool::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << item.what << " output " << index;
            if (item.kept) {
                // Compared exactly, because a kept value must not have been written again.
                EXPECT_EQ(Value(index), good[index]) << item.what << " output " << index;
            } else {
                EXPECT_TRUE(std::isnan(Value(index))) << item.what << " output " << index;
            }
        }
        EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_)) << item.what;
    }
}

TEST(CircleGapSearchTest, TrimCountRoundsHalfAwayFromZero) {
    // 199 points, 0.3 % of them is 0.597: rounded to one dropped point, the
    // worst of the single lifted one; truncated it would be none.
    TrimmedCircleFit::CircleValues circle{};
    CircleGapTool::Point middle;
    CircleGapTool::Point left;
    CircleGapTool::Point right;
    const auto twoLifted = ShiftedArc(false, 265, 266, 0.5);
    // Indices 265 and 266 are X 13.25 and 13.30, so the nearest points back on the circle are
    // 13.20 and 13.35. A gap of 0.2 gives a width of 5 positions, and the two lifted points just
    // meet the minimum of two.
    EXPECT_TRUE(CircleGapTool::fit_circle(*twoLifted, {0.3, 0.2, 0.2}, {false, {0.0, 0.0, 0.0, 0.0}}, circle,
                                          middle, left, right));
    EXPECT_NEAR(left.first, 13.20, 1e-9);
    EXPECT_NEAR(right.first, 13.35, 1e-9);
    // With 0.2 % the count is 0.398, which rounds to zero, so there is no seed and no gap.
    EXPECT_FALSE(CircleGapTool::fit_circle(*twoLifted, {0.2, 0.2, 0.2}, {false, {0.0, 0.0, 0.0, 0.0}}, circle,
                                           middle, left, right));
}

TEST_F(CircleGapToolTest, DrawsTheMiddleBoundsAndCentreOnlyWhileAGapIsFound) {
    // Output 0 alone stays active, so each primitive in the batch must carry its identifier.
    for (std::uint32_t index = 1; index < CircleGapTool::OutputCount; ++index) {
        testing::OutputValue(*tool_, index).SetActive(false);
    }
    job_.Edited(*tool_);
    job_.Frame(ShiftedArc(false, 260, 270, 0.5));
    ASSERT_EQ(Valid(CircleGapTool::MiddleX), 0);
    std::vector<int> kinds;
    const auto found = testing::DrawnBatch(*tool_);
    for (const auto& item : found->GetPrimitives()) {
        kinds.push_back(item->GetType());
        EXPECT_EQ(item->GetTargetRunTimeGuid(), testing::OutputValue(*tool_, 0).GetRunTimeGuid());
    }
    const int text = primitive::Primitive::FloatValueWithChecked;
    const int line = primitive::Primitive::Line;
    const int marker = primitive::Primitive::CircleMaker;
    // The comparison includes the order in which the primitives are added, so a change in drawing
    // order fails here too.
    EXPECT_EQ(kinds, (std::vector<int>{text, line, marker, marker, marker, marker, line}));

    job_.Frame(testing::CircleArc());
    const auto batch = testing::DrawnBatch(*tool_);
    // Without a gap the text is all that remains, and it shows state 2, the one for an output
    // without a valid result.
    ASSERT_EQ(batch->GetPrimitives().size(), 1u);
    const auto label =
        std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(batch->GetPrimitives()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->qualitifiled, 2);
    // None of the outputs has been pinned, so the pinned pass must stay empty.
    EXPECT_TRUE(testing::DrawnBatch(*tool_, true)->GetPrimitives().empty());
}

// Tools anchored in X to the middle of a gap tool that found nothing:
// status 4 and every output invalid; the gap tool keeps its outputs' values,
// the radii tool has none.
TEST_F(CircleGapToolTest, AnchorWithoutValueGivesStatusFourAndInvalidOutputs) {
    const std::pair<const char*, std::shared_ptr<Tool>> anchoredTools[] = {
        {"gap", job_.Add<CircleGapTool>(kGapToolGuid)},
        {"radii", job_.Add<CircleRadiiTool>("7170BA46-06CE-4AC2-A88B-486EEB746020")},
    };
    const auto profile = testing::CircleArc();
    for (const auto& [what, anchored] : anchoredTools) {
        // Reference group 0 holds the anchor lists, and its child 0 is the one for X.
        const auto references =
            std::dynamic_pointer_cast<parameter::GroupParameter>(anchored->GetReferenceParameters().at(0));
        const auto xList = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            references->GetParameter(0));
        ASSERT_TRUE(
            xList->ActiveListItemByKey(testing::OutputValue(*tool_, CircleGapTool::MiddleX).GetRunTimeGuid()))
            << what;
        // The anchored tool has to take up the changed selection before it runs.
        job_.Edited(*anchored);
        // The gap tool runs first on the clean arc, because its invalid middle is what makes the
        // anchored tool fail.
        tool_->PreVek();
        EXPECT_EQ(tool_->Vek({true, {profile}}, {}), kStatusOk) << what;
        tool_->PostVek();
        ASSERT_EQ(Valid(CircleGapTool::MiddleX), 1) << what;
        // Taken before the anchored tool runs, to tell later whether the failed run wrote to its
        // outputs.
        std::map<std::uint32_t, double> before;
        for (const auto& [index, output] : anchored->GetOutputParameters()) {
            before[index] = testing::RawValueOf(testing::OutputValue(*anchored, index));
        }
        anchored->PreVek();
        EXPECT_EQ(anchored->Vek({true, {profile}}, {}), kStatusAnchoringFailed) << what;
        anchored->PostVek();
        const bool kept = std::string(what) == "gap";
        for (const auto& [index, output] : anchored->GetOutputParameters()) {
            EXPECT_EQ(testing::OutputValue(*anchored, index).GetValid(), 1) << what << " output " << index;
            const double value = testing::RawValueOf(testing::OutputValue(*anchored, index));
            if (kept) {
                EXPECT_EQ(value, before[index]) << what << " output " << index;
            } else {
                EXPECT_TRUE(std::isnan(value)) << what << " output " << index;
            }
        }
    }
}

// A stored crack, gap or radii tool whose region group lacks a value is not
// read; nothing would bind its dragger.
TEST(CircleToolsStoredRegionTest, RegionWithoutItsValuesIsRefused) {
    testing::EdgeToolJob job;
    // Factories rather than tools, since every read below goes into a new tool that holds nothing
    // from the one that was stored.
    const std::pair<const char*, std::function<std::shared_ptr<Tool>()>> kinds[] = {
        {"crack",
         [] {
             return std::make_shared<CircleCrackTool>("FBD162FD-9DD9-48C6-9E60-ABEE9D172D6B",
                                                      utility::UUID::GenerateUUID());
         }},
        {"gap", [] { return std::make_shared<CircleGapTool>(kGapToolGuid, utility::UUID::GenerateUUID()); }},
        {"radii",
         [] {
             return std::make_shared<CircleRadiiTool>("7170BA46-06CE-4AC2-A88B-486EEB746020",
                                                      utility::UUID::GenerateUUID());
         }},
    };
    for (const auto& [what, make] : kinds) {
        const auto tool = make();
        tool->InitTool();
        Json::Value stored;
        ASSERT_TRUE(tool->ConvertToJsonValue(stored)) << what;
        // The complete form must be readable, otherwise the refusal below would prove nothing
        // about the missing value.
        EXPECT_TRUE(make()->ConvertFromJsonValue(stored)) << what;
        // Input 1 is the region group in all three tools; removing child 3 takes away one of its
        // four values.
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool->GetInputParameterByIndex(1))
            ->RemoveParameter(3);
        Json::Value partial;
        ASSERT_TRUE(tool->ConvertToJsonValue(partial)) << what;
        EXPECT_FALSE(make()->ConvertFromJsonValue(partial)) << what;
    }
}

}  // namespace
}  // namespace Quorvane::tools
