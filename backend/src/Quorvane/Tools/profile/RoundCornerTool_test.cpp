/*
 * Runs the round corner tool in a test job on computed profiles whose edge point, angle and circle
 * are known beforehand. The fixture edits parameters and reports each edit to the job, then a test
 * feeds a frame and compares the outputs, features or drawn primitives. The cases cover both
 * search directions, turned surfaces, frames that cannot be measured, a skipped circle fit and the
 * two display batches.
 */
#include "Quorvane/Tools/profile/RoundCornerTool.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/PanelProfileTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kRoundCornerGuid = "6EF95653-949F-4954-9028-7A2CFFF7DD36";
constexpr double kR = 2.0;
constexpr double kPi = 3.14159265358979323846;

// A level surface (length 7 before its edge) with a quarter arc falling off
// to +X, turned about the origin by alpha, sampled on a grid.
std::shared_ptr<scan::ProfileData> TurnedEdge(double alpha) {
    const double c = std::cos(alpha);
    const double s = std::sin(alpha);
    const double cx = 7.0 * c + kR * s;  // turned centre (7, -R)
    const double cz = 7.0 * s - kR * c;
    // The limits are the turned tangent point (7, 0) and the turned arc end (7 + R, -R). Without a
    // turn they are X 7 and X 9, and samples beyond 9 are invalid.
    const double arcEnd = cx + kR * std::cos(alpha);
    const double arcStart = 7.0 * c;
    return std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.01, 1500, [&](double x) {
        if (x <= arcStart) {
            return x * std::tan(alpha);
        }
        // The small allowance keeps the sample on the arc's very end, which rounding could
        // otherwise push outside. The max with 0 below then keeps the square root off a tiny
        // negative number.
        if (x > arcEnd + 1e-9) {
            return scan::InvalidValue;
        }
        return cz + std::sqrt(std::max(0.0, kR * kR - (x - cx) * (x - cx)));
    }));
}

// The job is declared before the tool it creates, and each test gets a fresh pair, so parameter
// edits do not carry over.
class RoundCornerToolTest : public ::testing::Test {
protected:
    void SetUp() override { tool_ = job_.Add<RoundCornerTool>(kRoundCornerGuid); }

    std::shared_ptr<parameter::GroupParameter> Edge() const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(2));
    }
    // Child 7 of the edge group is the region group. Edited has to follow the change, because the
    // tool measures with cached settings and not with the parameters themselves.
    void SetRegion(bool on) {
        std::dynamic_pointer_cast<parameter::GroupParameter>(Edge()->GetParameter(7))->SetChecked(on);
        job_.Edited(*tool_);
    }
    void SetList(const std::shared_ptr<parameter::Parameter>& list, int key) {
        std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(list)->ActiveListItemByKey(key);
        job_.Edited(*tool_);
    }
    // Reads the number whatever its flag says, which lets the tests look at values kept from an
    // earlier frame and at NaN. Valid gives the flag: 0 is measured, 1 is not.
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }

    testing::EdgeToolJob job_;
    std::shared_ptr<RoundCornerTool> tool_;
};

TEST_F(RoundCornerToolTest, FreshToolSearchesFromTheRightInsideItsDefaultRegion) {
    // Default region: X 10..20, Z -5..5. The cut's last 7 mm put the tangent
    // point at X 13 straight above the centre; the arc falls towards -X.
    auto profile = std::make_shared<scan::ProfileData>(testing::UniformProfile(
        0.0, 0.1, 300, [](double x) { return testing::PanelEdgeZ(x, 13.0, kR, 0.0, true); }));
    job_.Frame(profile);
    ASSERT_EQ(Valid(RoundCornerTool::X), 0);
    // The surface ends at X 13 and the arc of radius 2 falls towards -X, so the edge is at 13 - 2
    // = 11, one radius below the surface at Z 0.
    EXPECT_NEAR(Value(RoundCornerTool::X), 11.0, 1e-6);
    EXPECT_NEAR(Value(RoundCornerTool::Z), -kR, 1e-6);
    EXPECT_NEAR(Value(RoundCornerTool::Angle), 0.0, 1e-6);
    EXPECT_NEAR(Value(RoundCornerTool::MeasureRadius), kR, 1e-6);
    EXPECT_NEAR(Value(RoundCornerTool::MeasureCenterX), 13.0, 1e-6);
    EXPECT_TRUE(tool_->Search().region_enabled);
}

TEST_F(RoundCornerToolTest, TurnedSurfaceGivesItsAngleAndTheTurnedEdgePoint) {
    SetRegion(false);
    SetList(tool_->GetInputParameterByIndex(1), 0);  // From Left
    for (double degrees : {0.0, 5.0, 12.0}) {
        SCOPED_TRACE(degrees);
        const double alpha = degrees * kPi / 180.0;
        job_.Frame(TurnedEdge(alpha));
        ASSERT_EQ(Valid(RoundCornerTool::Angle), 0);
        EXPECT_NEAR(Value(RoundCornerTool::Angle), degrees, 1e-6);
        // The corner (7 + R, -R) turned with the profile.
        const double ex = (7.0 + kR) * std::cos(alpha) + kR * std::sin(alpha);
        // At 5 degrees this gives X 9 * 0.9962 + 2 * 0.0872 = 9.140 and Z 9 * 0.0872 - 2 * 0.9962
        // = -1.208.
        const double ez = (7.0 + kR) * std::sin(alpha) - kR * std::cos(alpha);
        // The edge point is allowed two steps of the 0.01 grid, since the arc's start and end fall
        // between samples once turned. The angle comes from points on an exact line and is held to
        // 1e-6.
        EXPECT_NEAR(Value(RoundCornerTool::X), ex, 0.02);
        EXPECT_NEAR(Value(RoundCornerTool::Z), ez, 0.02);
        EXPECT_FALSE(tool_->Search().region_enabled);
    }
}

TEST_F(RoundCornerToolTest, WhatCannotBeMeasuredIsMarkedOnOutputsAndFeatures) {
    SetRegion(false);
    SetList(tool_->GetInputParameterByIndex(1), 0);
    // Features are activated before Edited, because the tool binds only active ones when it caches
    // its parameters.
    for (const auto& feature : tool_->GetOutputFeatures()) {
        feature.second->SetActive(true);
    }
    job_.Edited(*tool_);
    job_.Frame(TurnedEdge(0.0));
    ASSERT_EQ(Valid(RoundCornerTool::X), 0);
    // Feature 0 is the edge point and feature 1 the circle centre; their parameter 0 is the X
    // value. The edge is expected at 7 + 2 = 9 and the centre at 7.
    auto& edgeX = *tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(0);
    auto& centreX = *tool_->GetOutputFeatures().at(1)->GetSpecialParmeterByIndex(0);
    EXPECT_NEAR(RawValueOf(edgeX), 9.0, 1e-6);
    EXPECT_NEAR(RawValueOf(centreX), 7.0, 1e-6);
    EXPECT_EQ(edgeX.GetValid(), 0);

    // No profile: the values stay, everything is marked not measured.
    job_.Frame(nullptr);
    EXPECT_EQ(Valid(RoundCornerTool::X), 1);
    EXPECT_NEAR(Value(RoundCornerTool::X), 9.0, 1e-6);
    EXPECT_EQ(edgeX.GetValid(), 1);
    EXPECT_EQ(centreX.GetValid(), 1);

    // Not on a grid.
    auto loose = TurnedEdge(0.0);
    // Only the stated resolution changes while the points stay 0.01 apart, and that is enough for
    // the profile to be refused.
    loose->resolution = 0.0004;
    // Vek is called directly here, between PreVek and PostVek, so that its status can be compared.
    tool_->PreVek();
    EXPECT_EQ(tool_->Vek({true, {loose}}, {}), kStatusNotUniform);
    tool_->PostVek();
    EXPECT_EQ(Valid(RoundCornerTool::Z), 1);

    // No corner: NaN everywhere.
    auto level = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 100, [](double) { return 0.0; }));
    job_.Frame(level);
    for (std::uint32_t index = 0; index < RoundCornerTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1);
        EXPECT_TRUE(std::isnan(Value(index)));
    }
    // The feature loses its number as well, whereas after the frame without a profile the output
    // still read 9.0.
    EXPECT_TRUE(std::isnan(RawValueOf(edgeX)));
}

TEST_F(RoundCornerToolTest, SkippedFreeFitPublishesNothingButTheEdgeStands) {
    SetRegion(false);
    SetList(tool_->GetInputParameterByIndex(1), 0);
    // A sharp step: the arc is three points, too few for the free fit.
    auto profile = std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.1, 100, [](double x) {
        return testing::PanelEdgeZ(x, 7.0, 0.25, 0.0, false);
    }));
    // Child 4 is the radius the search uses, set to that of the profile. The value is written
    // straight into the parameter's record, so Edited must follow.
    std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(Edge()->GetParameter(4))->Value().first) =
        0.25F;
    job_.Edited(*tool_);
    job_.Frame(profile);
    ASSERT_EQ(Valid(RoundCornerTool::X), 0);
    // The edge and the circle are flagged separately: X stays valid while the radius is marked and
    // the centre reads NaN.
    EXPECT_EQ(Valid(RoundCornerTool::MeasureRadius), 1);
    EXPECT_TRUE(std::isnan(Value(RoundCornerTool::MeasureCenterX)));
}

TEST_F(RoundCornerToolTest, DisplayDrawsActiveOutputsAndPinnedOnesApart) {
    SetRegion(false);
    SetList(tool_->GetInputParameterByIndex(1), 0);
    // Only the angle is pinned, so each primitive in the pinned batch must carry the angle's GUID.
    OutputValue(*tool_, RoundCornerTool::Angle).SetPin(true);
    job_.Edited(*tool_);
    job_.Frame(TurnedEdge(0.0));
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    tool_->BeginPrimitiveBatch();
    ASSERT_TRUE(tool_->UpdatePrimitiveBatch(batch));
    const std::string xGuid = OutputValue(*tool_, RoundCornerTool::X).GetRunTimeGuid();
    bool text = false;
    for (const auto& item : batch->GetPrimitives()) {
        if (item->GetTargetRunTimeGuid() == xGuid) {
            if (auto label = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
                text = true;
                EXPECT_EQ(label->value_tag, "X:");
                // The edge is at X 9, so the label is centred 0.1 to its right.
                EXPECT_NEAR(label->text_center_position[0], 9.1, 1e-9);
            }
        }
    }
    // Without this check the loop above would also pass if no label had been drawn for X; the test
    // for a non-empty pinned batch below serves the same purpose.
    EXPECT_TRUE(text);
    auto pinned = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    ASSERT_TRUE(tool_->UpdatePinPrimitiveBatch(pinned));
    const std::string angleGuid = OutputValue(*tool_, RoundCornerTool::Angle).GetRunTimeGuid();
    ASSERT_FALSE(pinned->GetPrimitives().empty());
    for (const auto& item : pinned->GetPrimitives()) {
        EXPECT_EQ(item->GetTargetRunTimeGuid(), angleGuid);
        EXPECT_TRUE(item->IsPin());
    }
}

}  // namespace
}  // namespace Quorvane::tools
