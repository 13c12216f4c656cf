/*
 * Runs the area tool in a test job and checks value, valid flag, status and polygon across edits
 * and frames. RingAround supplies the contour, and the fixture adds a new tool before each test.
 * Run calls Vek directly with at most one top profile, while job_.Frame lets the whole job run,
 * which is needed when another tool supplies the centre. The anchor test drives PreVek, Vek and
 * PostVek itself to control the order of the two tools.
 */
#include "Quorvane/Tools/profile/ClosedAreaTool.h"

#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/BoundingboxTool.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kClosedToolGuid = "5DE55A55-637A-4241-8349-A09F2776C3FF";
constexpr double kClosedToolPi = 3.14159265358979323846;

// A ring (or an arc of it) of radius 4 around (15, 0), off the grid.
std::shared_ptr<scan::ProfileData> RingAround(double spanDegrees = 360.0) {
    std::vector<double> xs;
    std::vector<double> zs;
    for (int i = 0; i < 720; ++i) {
        // The end of the span is left out, so a full ring has no duplicate point. A span of 270
        // degrees leaves an opening of a quarter turn.
        const double t = spanDegrees * i / 720.0 * kClosedToolPi / 180.0;
        xs.push_back(15.0 + 4.0 * std::cos(t));
        zs.push_back(4.0 * std::sin(t));
    }
    return std::make_shared<scan::ProfileData>(testing::PointProfile(xs, zs));
}

class ClosedAreaToolTest : public ::testing::Test {
protected:
    void SetUp() override { tool_ = job_.Add<ClosedAreaTool>(kClosedToolGuid); }
    // The stored number whatever the valid flag says, so a test can also see a value that was kept
    // but marked as no result.
    double Value() const { return RawValueOf(OutputValue(*tool_, 0)); }
    int Valid() const { return OutputValue(*tool_, 0).GetValid(); }
    std::int32_t Run(const std::shared_ptr<scan::ProfileData>& profile) {
        Tool::ProfileGroup top{true, {}};
        // A null profile gives an empty list, not a list with a null entry.
        if (profile) {
            std::get<1>(top).push_back(profile);
        }
        return tool_->Vek(top, {false, {}});
    }

    testing::EdgeToolJob job_;
    std::shared_ptr<ClosedAreaTool> tool_;
};

TEST_F(ClosedAreaToolTest, RingInsideTheDefaultRegion) {
    EXPECT_TRUE(tool_->Settings().region.first);
    EXPECT_EQ(Run(RingAround()), kStatusOk);
    ASSERT_EQ(Valid(), 0);
    // A ring of radius 4 has the area 16 pi, about 50.27. With the default rays of 1 degree the
    // inscribed polygon loses only about 0.003 of it.
    EXPECT_NEAR(Value(), kClosedToolPi * 16.0, 0.05);
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));

    const auto grid = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [](double) { return 1.0; }));
    // Comes after a measured frame on purpose: neither the area nor the polygon of the ring may
    // survive.
    EXPECT_EQ(Run(grid), kStatusOnUniformGrid);
    EXPECT_EQ(Valid(), 1);
    EXPECT_FALSE(tool_->HasPolygon());
}

TEST_F(ClosedAreaToolTest, CentreFromAnotherToolsPointFeature) {
    auto box = job_.Add<BoundingboxTool>("CFE07E6E-1D31-47F5-9489-EE0784B79806");
    testing::ActivateFeature(*box, BoundingboxTool::CenterPoint);
    std::dynamic_pointer_cast<parameter::GroupParameter>(box->GetInputParameterByIndex(1))->SetChecked(false);
    job_.Edited(*box);
    ASSERT_TRUE(testing::ChooseKey(tool_->GetInputParameterByIndex(ClosedAreaTool::CenterSelectionInput), 1));
    job_.Edited(*tool_);
    job_.Edited(*tool_);  // the next UpdateParams shows the choice list
    EXPECT_TRUE(tool_->GetInputParameterByIndex(ClosedAreaTool::InputCenterInput)->IsActive());

    // No feature chosen: no area, and no polygon.
    job_.Frame(RingAround());
    EXPECT_EQ(Valid(), 1);
    EXPECT_FALSE(tool_->HasPolygon());

    const auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        tool_->GetInputParameterByIndex(ClosedAreaTool::InputCenterInput));
    // The choice is keyed by the feature's run-time GUID, so the box and its active feature must
    // exist before this point.
    ASSERT_TRUE(list->ActiveListItemByKey(box->GetOutputFeatures().at(0)->GetRunTimeGuid()));
    job_.Edited(*tool_);
    job_.Frame(RingAround());  // the box runs first and places the centre
    ASSERT_EQ(Valid(), 0);
    // The ring spans 11 to 19 in X and -4 to 4 in Z, so the box centre is (15, 0), the ring's own
    // centre, and the area is that of the first test.
    EXPECT_NEAR(Value(), kClosedToolPi * 16.0, 0.05);
    EXPECT_EQ(tool_->Settings().center_mode, 1);
}

TEST_F(ClosedAreaToolTest, MaxGapWidthComesAndGoesWithItsSwitch) {
    const auto maxGap = std::dynamic_pointer_cast<parameter::GroupParameter>(
        tool_->GetInputParameterByIndex(ClosedAreaTool::UseMaxGapInput));
    EXPECT_FALSE(maxGap->IsParameterIndexExisted(0));
    maxGap->SetChecked(true);
    job_.Edited(*tool_);
    job_.Edited(*tool_);
    ASSERT_TRUE(maxGap->IsParameterIndexExisted(0));
    // The fallback 0 differs from the expected 1, so a missing width cannot pass for the default.
    EXPECT_FLOAT_EQ(edge::FloatOf(maxGap->GetParameter(0), 0.0F), 1.0F);
    EXPECT_TRUE(tool_->Settings().max_gap.first);

    // Three quarters of the ring: the opening is wider than 1 mm.
    job_.Frame(RingAround(270.0));
    // The opening is a chord of 4 * sqrt(2), about 5.7 mm, while vertices 1 degree apart are only
    // about 0.07 mm from each other.
    EXPECT_EQ(Valid(), 1);
    EXPECT_TRUE(std::isnan(Value()));
    EXPECT_TRUE(tool_->HasPolygon());
    int lines = 0;
    const auto batch = testing::DrawnBatch(*tool_);
    for (const auto& item : batch->GetPrimitives()) {
        lines += std::dynamic_pointer_cast<primitive::LinePrimitive>(item) ? 1 : 0;
    }
    // Rays of 1 degree over 270 degrees leave roughly 270 short edges. More than 100 lines show
    // that these are drawn although the contour has no area.
    EXPECT_GT(lines, 100);
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));

    maxGap->SetChecked(false);
    // One edit is enough, because UpdateParams reads the check mark directly and not a cached
    // copy.
    job_.Edited(*tool_);
    EXPECT_FALSE(maxGap->IsParameterIndexExisted(0));
}

TEST_F(ClosedAreaToolTest, UnusableFramesGiveNoArea) {
    const double nan = std::nan("");
    auto nanRing = RingAround();
    // Only the heights are lost; the X values stay finite, so the points must be rejected for Z
    // alone.
    for (auto& z : nanRing->profile_data_z32) {
        z = nan;
    }
    for (const auto& profile :
         {std::shared_ptr<scan::ProfileData>(), std::make_shared<scan::ProfileData>(), nanRing}) {
        // A good frame precedes each unusable one. The NaN and the flag must therefore come from
        // the unusable frame and cannot be left over from the case before.
        Run(RingAround());
        ASSERT_EQ(Valid(), 0);
        // The status stays ok: a missing area is reported by the valid flag only.
        EXPECT_EQ(Run(profile), kStatusOk);
        EXPECT_EQ(Valid(), 1);
        EXPECT_TRUE(std::isnan(Value()));
        EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
    }
}

// Anchored in X to a tool without a value: status 4, and the area of the
// frame before is shown as no result, its polygon still drawn.
TEST_F(ClosedAreaToolTest, AnchorWithoutValueGivesStatusFourAndNoArea) {
    auto anchor = Quorvane::tools::testing::MakeTestTool();
    anchor->OutputValue()->SetTag(1);
    // The anchor joins the job before the edits below, so that its output can be chosen by key;
    // the edit after the choice takes it over.
    job_.job.AppendTool(anchor);
    const auto references =
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetReferenceParameters().at(0));
    const auto xAnchors =
        std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(references->GetParameter(0));
    job_.Edited(*tool_);
    ASSERT_TRUE(xAnchors->ActiveListItemByKey(anchor->OutputValue()->GetRunTimeGuid()));
    job_.Edited(*tool_);

    // As the job runs a frame: the anchor first, then the anchored tool.
    const auto frame = [&](double anchorValue) {
        // The value must be set and the anchor completely run before the tool's PreVek, so that
        // the tool works with the anchor of this frame.
        anchor->SetFixedValue(anchorValue);
        anchor->PreVek();
        anchor->Vek({}, {});
        anchor->PostVek();
        tool_->PreVek();
        const std::int32_t status = Run(RingAround());
        tool_->PostVek();
        return status;
    };
    EXPECT_EQ(frame(0.0), kStatusOk);
    ASSERT_EQ(Valid(), 0) << "anchored at 0 the ring is still measured";
    const double area = Value();
    const std::size_t vertices = tool_->ShownPolygon().vertex_x.size();

    EXPECT_EQ(frame(std::nan("")), kStatusAnchoringFailed);
    EXPECT_EQ(Valid(), 1);
    // Exact equality holds because a failed anchor changes only the flag and nothing is computed
    // again.
    EXPECT_EQ(Value(), area);
    EXPECT_TRUE(tool_->HasPolygon());
    EXPECT_EQ(tool_->ShownPolygon().vertex_x.size(), vertices);

    // The region follows its anchor from frame to frame: 20 mm to the right
    // it holds no point of the ring.
    EXPECT_EQ(frame(0.0), kStatusOk);
    EXPECT_EQ(Valid(), 0);
    EXPECT_EQ(frame(20.0), kStatusOk);
    EXPECT_EQ(Valid(), 1);
    // Back at 0 the ring is measured again, so the shift of 20 mm was replaced and not added up.
    EXPECT_EQ(frame(0.0), kStatusOk);
    EXPECT_EQ(Valid(), 0);
}

}  // namespace
}  // namespace Quorvane::tools
