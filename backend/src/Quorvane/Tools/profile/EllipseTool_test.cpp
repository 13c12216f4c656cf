/*
 * Checks the ellipse tool against profiles computed from known ellipses, so that centre, axes,
 * angle and highest point can be compared with exact formulas. The fixture switches the region off
 * and leaves the fit to choose among all points of the profile. Further tests cover the share of
 * dropped points and its limits, and the runs without a result, where the outputs either keep
 * their last numbers or lose them. As in the edge tests, code 0 marks a valid output and 1 an
 * invalid one.
 */
#include "Quorvane/Tools/profile/EllipseTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/CircleToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/records/LightPoint.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr const char* kEllipseToolGuid = "DF22BE2E-4AD9-4ACE-B475-27FBA5C396D3";
constexpr double kEllipseCentreX = 15.0;

// The upper boundary of the ellipse about (15, 0) with semi-axes a and b, a
// turned by `degrees` from +x towards +z, on X 0 .. 30 at 0.05 mm.
std::shared_ptr<scan::ProfileData> UpperEllipse(double a, double b, double degrees) {
    const double c = std::cos(degrees * M_PI / 180.0);
    const double s = std::sin(degrees * M_PI / 180.0);
    return std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.05, 601, [=](double x) {
        const double dx = x - kEllipseCentreX;
        const double qa = s * s / (a * a) + c * c / (b * b);
        const double qb = 2.0 * dx * c * s * (1.0 / (a * a) - 1.0 / (b * b));
        const double qc = dx * dx * (c * c / (a * a) + s * s / (b * b)) - 1.0;
        const double discriminant = qb * qb - 4.0 * qa * qc;
        // qa is positive, so the root with the plus sign is the upper one. Columns beside the
        // ellipse have a negative discriminant and get InvalidValue; the small bound also drops
        // columns that only touch it, where rounding could decide the sign.
        return discriminant < 1e-9 ? scan::InvalidValue : (-qb + std::sqrt(discriminant)) / (2.0 * qa);
    }));
}

class EllipseToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<EllipseTool>(kEllipseToolGuid);
        // Switched off because a default region would cut off the sides of an ellipse that reaches
        // from X 5 to 25.
        std::dynamic_pointer_cast<parameter::GroupParameter>(
            tool_->GetInputParameterByIndex(EllipseTool::RegionInput))
            ->SetChecked(false);
        job_.Edited(*tool_);
    }
    void SetFraction(float percent) {
        std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(
                        tool_->GetInputParameterByIndex(EllipseTool::OutlierFractionInput))
                        ->Value()
                        .first) = percent;
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const {
        return testing::RawValueOf(testing::OutputValue(*tool_, index));
    }
    int Valid(std::uint32_t index) const { return testing::OutputValue(*tool_, index).GetValid(); }

    testing::EdgeToolJob job_;
    std::shared_ptr<EllipseTool> tool_;
};

TEST_F(EllipseToolTest, TurnedEllipsesGiveCentreAxesAngleAndHighestPoint) {
    struct Case {
        double a, b, degrees, angle;
    };
    // The angle belongs to the major axis. In the last case b is the longer one, so an ellipse
    // that is not turned reports 90. The angles 120 and -30 are expected as they stand, not as the
    // equal directions -60 and 150.
    const Case cases[] = {{10.0, 4.0, 30.0, 30.0},
                          {10.0, 4.0, 120.0, 120.0},
                          {10.0, 4.0, -30.0, -30.0},
                          {10.0, 4.0, 0.0, 0.0},
                          {4.0, 10.0, 0.0, 90.0}};
    for (const Case& item : cases) {
        job_.Frame(UpperEllipse(item.a, item.b, item.degrees));
        for (std::uint32_t index = 0; index < EllipseTool::OutputCount; ++index) {
            ASSERT_EQ(Valid(index), 0) << item.degrees << " output " << index;
        }
        EXPECT_NEAR(Value(EllipseTool::EllipseX), kEllipseCentreX, 1e-6) << item.degrees;
        EXPECT_NEAR(Value(EllipseTool::EllipseZ), 0.0, 1e-6) << item.degrees;
        EXPECT_NEAR(Value(EllipseTool::MajorAxis), std::max(item.a, item.b), 1e-6) << item.degrees;
        EXPECT_NEAR(Value(EllipseTool::MinorAxis), std::min(item.a, item.b), 1e-6) << item.degrees;
        EXPECT_NEAR(Value(EllipseTool::Angle), item.angle, 1e-6) << item.degrees;
    }
    job_.Frame(UpperEllipse(10.0, 4.0, 30.0));
    // The top of a turned ellipse is at sqrt(a² sin² + b² cos²): for 30 degrees sqrt(25 + 12) =
    // sqrt(37), about 6.08.
    EXPECT_NEAR(Value(EllipseTool::ExtremeZ), std::sqrt(100.0 * 0.25 + 16.0 * 0.75), 1e-6);
    // The top lies (a² - b²) sin cos / sqrt(37) beside the centre. With 100 - 16 = 84 and sin cos
    // = 0.25 sqrt(3) that is about 5.98, so X is near 20.98.
    EXPECT_NEAR(Value(EllipseTool::ExtremeX),
                kEllipseCentreX + 0.25 * std::sqrt(3.0) * 84.0 / std::sqrt(37.0), 1e-6);
}

TEST_F(EllipseToolTest, OutlierShareIsDroppedAndDrawnAndClampedToAllOrNone) {
    auto profile = UpperEllipse(10.0, 4.0, 0.0);
    // Index 300 at 0.05 mm is X 15, the top of the ellipse, so the point moves from Z 4 to 7.
    profile->profile_data_z32[300] += 3.0;  // one point well off the ellipse
    SetFraction(10.0F);
    job_.Frame(profile);
    ASSERT_EQ(Valid(EllipseTool::EllipseX), 0);
    ASSERT_FALSE(tool_->RemovedPoints().empty());
    bool spikeRemoved = false;
    for (const auto& point : tool_->RemovedPoints()) {
        // The spike is known by its X alone, since no other sample lies at 15.
        spikeRemoved = spikeRemoved || std::fabs(point.first - 15.0) < 1e-9;
    }
    EXPECT_TRUE(spikeRemoved);
    const auto batch = testing::DrawnBatch(*tool_);
    int blue = 0;
    for (const auto& item : batch->GetPrimitives()) {
        if (auto marker = std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(item)) {
            // Full blue without red picks out the markers of dropped points, so the marker of the
            // highest point is not counted.
            blue += marker->outline_color[2] == 1.0F && marker->outline_color[0] == 0.0F ? 1 : 0;
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(blue), tool_->RemovedPoints().size());

    // Beyond 0 .. 100 % the share is none or all: never more than the points there are.
    for (float percent : {-50.0F, 250.0F, std::numeric_limits<float>::infinity()}) {
        // Whether an ellipse comes out is left open for these shares, as dropping all points
        // leaves nothing to fit. If the outputs are valid, though, the numbers have to be finite.
        SetFraction(percent);
        job_.Frame(UpperEllipse(10.0, 4.0, 0.0));
        EXPECT_LE(tool_->RemovedPoints().size(), 601u) << percent;
        if (Valid(EllipseTool::EllipseX) == 0) {
            EXPECT_TRUE(std::isfinite(Value(EllipseTool::MajorAxis))) << percent;
        }
    }
}

// No single profile, or a failed anchoring: the outputs turn invalid and keep
// their values; a profile the tool cannot measure leaves them without value.
TEST_F(EllipseToolTest, NoResultCasesLeaveOutputsInvalidAndDrawNothing) {
    auto notUniform = UpperEllipse(10.0, 4.0, 0.0);
    notUniform->uniform_sampling = false;
    // A quarter of a unit circle that could be fitted well, X 0 to 0.7996, so only the pitch of
    // 0.0004 can be the reason for the refusal.
    const auto fine = std::make_shared<scan::ProfileData>(testing::UniformProfile(
        0.0, 0.0004, 2000, [](double x) { return std::sqrt(std::max(0.0, 1.0 - x * x)); }));
    // Only X 0, 0.1, 0.2 and 0.3 carry a height. An ellipse has five unknowns, so four points
    // cannot fix one, and these lie on a straight line as well.
    const auto few = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [](double x) { return x < 0.35 ? x : scan::InvalidValue; }));
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<scan::ProfileData>> profiles;
        std::int32_t status;
        // `kept` tells the two kinds of failure apart: true expects the last good numbers under
        // code 1, false expects NaN.
        bool kept;
        bool anchorFails = false;
    };
    const Case cases[] = {
        {"no profile", {}, kStatusOk, true},
        {"two profiles", {UpperEllipse(10.0, 4.0, 0.0), UpperEllipse(10.0, 4.0, 0.0)}, kStatusOk, true},
        {"failed anchoring", {UpperEllipse(10.0, 4.0, 0.0)}, kStatusAnchoringFailed, true, true},
        {"not uniform", {notUniform}, kStatusNotUniform, false},
        {"grid finer than a thousandth", {fine}, kStatusNotUniform, false},
        {"four points", {few}, kStatusOk, false},
    };
    testing::XAnchoredTool anchored(job_, *tool_);
    for (const Case& item : cases) {
        // Each case starts from a good frame, so that there are numbers to keep or lose and an
        // ellipse that could wrongly stay in the drawing.
        ASSERT_EQ(anchored.Frame(0.0, UpperEllipse(10.0, 4.0, 0.0)), kStatusOk) << item.what;
        ASSERT_EQ(Valid(EllipseTool::EllipseX), 0) << item.what;
        std::array<double, EllipseTool::OutputCount> good{};
        for (std::uint32_t index = 0; index < EllipseTool::OutputCount; ++index) {
            good[index] = Value(index);
        }
        if (item.anchorFails) {
            // A reference position of NaN makes the anchoring fail while the profile itself stays
            // measurable.
            EXPECT_EQ(anchored.Frame(std::nan(""), item.profiles.front()), item.status) << item.what;
        } else {
            tool_->PreVek();
            EXPECT_EQ(tool_->Vek({true, item.profiles}, {}), item.status) << item.what;
            tool_->PostVek();
        }
        for (std::uint32_t index = 0; index < EllipseTool::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << item.what << " output " << index;
            if (item.kept) {
                // Compared exactly, because the numbers must be left alone and not measured again.
                EXPECT_EQ(Value(index), good[index]) << item.what << " output " << index;
            } else {
                EXPECT_TRUE(std::isnan(Value(index))) << item.what << " output " << index;
            }
        }
        const auto batch = testing::DrawnBatch(*tool_);
        for (const auto& primitive : batch->GetPrimitives()) {
            EXPECT_EQ(std::dynamic_pointer_cast<primitive::EllipsePrimitive>(primitive), nullptr)
                << item.what;
        }
    }
    // Nothing asked for: nothing measured.
    testing::OutputValue(*tool_, EllipseTool::ExtremeX).SetActive(false);
    // Extreme X was the only active output, so none is left after this edit. The tool then answers
    // a good profile with its not-uniform status, expected here as the plain number 8.
    job_.Edited(*tool_);
    tool_->PreVek();
    EXPECT_EQ(tool_->Vek({true, {UpperEllipse(10.0, 4.0, 0.0)}}, {}), 8);
    tool_->PostVek();
}

}  // namespace
}  // namespace Quorvane::tools
