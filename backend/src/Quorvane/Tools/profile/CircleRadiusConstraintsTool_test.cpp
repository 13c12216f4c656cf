/*
 * Checks the fit with a held radius on an arc of radius 5: the centre against the arc's own and
 * against a separately solved one, then unusual radii, too few points and a failed anchoring. The
 * fixture switches on the circle feature, SetRadius edits the input, and a frame must follow
 * before the outputs reflect it. Outputs keep their state between frames, and several tests
 * compare against what an earlier frame left.
 */
#include "Quorvane/Tools/profile/CircleRadiusConstraintsTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/CircleToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace Quorvane::tools {
namespace {

constexpr const char* kRadiusConstraintsGuid = "59F82D4B-88DE-4B31-A56F-8DC980325A25";

// The centre that minimises the sum of (R - distance)^2, by Gauss-Newton
// from a start near it.
std::array<double, 2> GaussNewtonCentre(const scan::ProfileData& profile, double radius,
                                        std::array<double, 2> centre) {
    // Runs a fixed number of passes with no test for convergence, so the start has to be near the
    // solution. It must not lie on a point either, since d would be 0 and the derivatives below
    // undefined.
    for (int pass = 0; pass < 200; ++pass) {
        double jtj[3] = {0.0, 0.0, 0.0};
        double jtr[2] = {0.0, 0.0};
        for (std::size_t i = 0; i < profile.profile_data_z32.size(); ++i) {
            const double z = profile.profile_data_z32[i];
            if (z == scan::InvalidValue) {
                continue;
            }
            const double dx = centre[0] - profile.profile_data_x32[i];
            const double dz = centre[1] - z;
            const double d = std::hypot(dx, dz);
            const double residual = radius - d;
            // Derivatives of radius - d by the centre's X and Z; dx runs from the point to the
            // centre, hence the minus sign.
            const double jx = -dx / d;
            const double jz = -dz / d;
            // The matrix is symmetric, so three sums suffice: xx, xz and zz.
            jtj[0] += jx * jx;
            jtj[1] += jx * jz;
            jtj[2] += jz * jz;
            jtr[0] += jx * residual;
            jtr[1] += jz * residual;
        }
        // Solves the two normal equations by Cramer's rule. The determinant is 0 if all points lie
        // on one line through the centre, so the profile has to spread around it.
        const double det = jtj[0] * jtj[2] - jtj[1] * jtj[1];
        centre[0] -= (jtj[2] * jtr[0] - jtj[1] * jtr[1]) / det;
        centre[1] -= (jtj[0] * jtr[1] - jtj[1] * jtr[0]) / det;
    }
    return centre;
}

bool SameValue(double a, double b) {
    // NaN compares unequal to itself, yet an output without a value holds NaN, so two NaNs count
    // as unchanged.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

class CircleRadiusConstraintsToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<CircleRadiusConstraintsTool>(kRadiusConstraintsGuid);
        testing::ActivateFeature(*tool_, 0);
        job_.Edited(*tool_);
    }
    void SetRadius(float radius) {
        std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(
                        tool_->GetInputParameterByIndex(CircleRadiusConstraintsTool::RadiusInput))
                        ->Value()
                        .first) = radius;
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const {
        return testing::RawValueOf(testing::OutputValue(*tool_, index));
    }
    int Valid(std::uint32_t index) const { return testing::OutputValue(*tool_, index).GetValid(); }

    testing::EdgeToolJob job_;
    std::shared_ptr<CircleRadiusConstraintsTool> tool_;
};

TEST_F(CircleRadiusConstraintsToolTest, RadiusOfTheArcGivesItsCentreAnotherTheLeastSquaresCentre) {
    EXPECT_EQ(tool_->GetInputParameterByIndex(CircleRadiusConstraintsTool::RadiusInput)->GetName(), "Radius");
    job_.Frame(testing::CircleArc());
    ASSERT_EQ(Valid(CircleFitTool::X), 0);
    EXPECT_NEAR(Value(CircleFitTool::X), testing::kArcX, 1e-6);
    EXPECT_NEAR(Value(CircleFitTool::Z), testing::kArcZ, 1e-6);
    // The radius is reported as the one held, 5.0 exactly by default, not as a fitted estimate.
    EXPECT_DOUBLE_EQ(Value(CircleFitTool::Radius), 5.0);

    // Radius 6 on the arc of radius 5: the centre moves down; most points lie
    // inside the circle, so the largest deviation (radius minus distance) is positive.
    for (std::uint32_t index : {CircleFitTool::MaxError, CircleFitTool::StandardDeviation}) {
        testing::OutputValue(*tool_, index).SetActive(true);
    }
    SetRadius(6.0F);
    const auto arc = testing::CircleArc();
    // Taken after the edit but before the frame, so a later difference could come from the run
    // alone.
    const int minValid = Valid(CircleFitTool::MinError);
    const double minX = Value(CircleFitTool::MinErrorX);
    job_.Frame(arc);
    ASSERT_EQ(Valid(CircleFitTool::X), 0);
    // The solver starts at the arc's own centre, 5 away from the points, so no distance is 0.
    const auto expected = GaussNewtonCentre(*arc, 6.0, {testing::kArcX, testing::kArcZ});
    EXPECT_NEAR(Value(CircleFitTool::X), expected[0], 1e-3);
    EXPECT_NEAR(Value(CircleFitTool::Z), expected[1], 1e-3);
    EXPECT_LT(Value(CircleFitTool::Z), testing::kArcZ);
    EXPECT_DOUBLE_EQ(Value(CircleFitTool::Radius), 6.0);
    EXPECT_GT(Value(CircleFitTool::MaxError), 0.0);
    EXPECT_GT(Value(CircleFitTool::StandardDeviation), 0.0);
    // The minimum group was not asked for: the tool does not write it.
    EXPECT_EQ(Valid(CircleFitTool::MinError), minValid);
    EXPECT_TRUE(SameValue(Value(CircleFitTool::MinErrorX), minX));

    // Its error circle runs through the point of largest deviation.
    const double centreX = Value(CircleFitTool::X);
    const double centreZ = Value(CircleFitTool::Z);
    const double pointDistance =
        std::hypot(Value(CircleFitTool::MaxErrorX) - centreX, Value(CircleFitTool::MaxErrorZ) - centreZ);
    testing::OutputValue(*tool_, CircleFitTool::MaxError).SetActive(true);
    // The GUID ties the dashed circle to the largest error. A deviation of 0.2 at radius 6 would
    // put its point 5.8 from the centre, and the circle must have that radius rather than 6. The
    // flag makes the test fail if none is drawn.
    bool dashedFound = false;
    const auto batch = testing::DrawnBatch(*tool_);
    for (const auto& item : batch->GetPrimitives()) {
        if (auto circle = std::dynamic_pointer_cast<primitive::CirclePrimitive>(item)) {
            if (circle->dashed &&
                item->GetTargetRunTimeGuid() ==
                    testing::OutputValue(*tool_, CircleFitTool::MaxError).GetRunTimeGuid()) {
                dashedFound = true;
                EXPECT_NEAR(circle->radius, pointDistance, 1e-5);
            }
        }
    }
    EXPECT_TRUE(dashedFound);
}

// The radius is the input's single-precision value, handed to the fit as it
// is: zero and negative radii are fitted too; one that is not a finite number
// gives no circle.
TEST_F(CircleRadiusConstraintsToolTest, TheRadiusInputGoesToTheFitAsItIs) {
    const auto arc = testing::CircleArc();
    double centroidX = 0.0;
    double centroidZ = 0.0;
    int points = 0;
    // Averages the valid points alone; at radius 0 the fit minimises the sum of squared distances,
    // whose minimum is this mean.
    for (std::size_t i = 0; i < arc->profile_data_z32.size(); ++i) {
        if (arc->profile_data_z32[i] != scan::InvalidValue) {
            centroidX += arc->profile_data_x32[i];
            centroidZ += arc->profile_data_z32[i];
            ++points;
        }
    }
    centroidX /= points;
    centroidZ /= points;
    struct Case {
        float radius;
        bool fitted;
        double reported;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The reported value is the float widened to double, so 0.1F appears as 0.10000000149011612
    // and is compared exactly. For radii that are not fitted the column is not read.
    const Case cases[] = {
        {0.1F, true, 0.10000000149011612},
        {0.0F, true, 0.0},
        {-1.0F, true, -1.0},
        {std::numeric_limits<float>::quiet_NaN(), false, nan},
        {std::numeric_limits<float>::infinity(), false, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        // A good frame comes before each case, so the invalid marks below must come from the
        // case's own settings.
        SetRadius(5.0F);
        job_.Frame(arc);
        ASSERT_EQ(Valid(CircleFitTool::X), 0);
        SetRadius(c.radius);
        job_.Frame(arc);
        for (std::uint32_t index : {CircleFitTool::X, CircleFitTool::Z, CircleFitTool::Radius}) {
            EXPECT_EQ(Valid(index), c.fitted ? 0 : 1) << index;
        }
        const auto circle = std::dynamic_pointer_cast<CircleFeature>(tool_->GetOutputFeatures().at(0));
        // The feature has its own validity and value, which must agree with the outputs for tools
        // that read it.
        EXPECT_EQ(*std::get<0>(*circle->GetRadiusValue().Get()), c.fitted ? 0 : 1);
        if (!c.fitted) {
            // A failed fit replaces the values with NaN, unlike a failed anchoring, which keeps
            // the old ones.
            EXPECT_TRUE(std::isnan(Value(CircleFitTool::X)));
            EXPECT_TRUE(std::isnan(Value(CircleFitTool::Radius)));
            EXPECT_TRUE(std::isnan(std::get<1>(*circle->GetRadiusValue().Get())));
            continue;
        }
        EXPECT_EQ(Value(CircleFitTool::Radius), c.reported);
        EXPECT_TRUE(std::isfinite(Value(CircleFitTool::X)));
        EXPECT_TRUE(std::isfinite(Value(CircleFitTool::Z)));
        if (c.radius == 0.0F) {
            // Held at radius 0 the centre moves onto the points' mean.
            EXPECT_NEAR(Value(CircleFitTool::X), centroidX, 1e-6);
            EXPECT_NEAR(Value(CircleFitTool::Z), centroidZ, 1e-6);
        }
    }
}

TEST_F(CircleRadiusConstraintsToolTest, TooFewPointsGiveNoCircle) {
    // The points do not lie on one line and would define a free circle, yet three are still too
    // few.
    job_.Frame(std::make_shared<scan::ProfileData>(testing::PointProfile({1.0, 2.0, 3.0}, {0.0, 1.0, 0.0})));
    for (std::uint32_t index : {CircleFitTool::X, CircleFitTool::Z, CircleFitTool::Radius}) {
        EXPECT_EQ(Valid(index), 1) << index;
        EXPECT_TRUE(std::isnan(Value(index))) << index;
    }
}

// A frame whose anchoring fails after a good one: every output invalid but
// holding the good frame's value, and the features invalid too, so that no
// later tool takes the old circle for this frame's.
TEST_F(CircleRadiusConstraintsToolTest, AFailedAnchoringKeepsTheValuesAndMarksEverythingInvalid) {
    testing::ActivateFeature(*tool_, 1);
    testing::OutputValue(*tool_, CircleFitTool::StandardDeviation).SetActive(true);
    testing::XAnchoredTool anchored(job_, *tool_);
    const auto arc = testing::CircleArc();
    ASSERT_EQ(anchored.Frame(0.0, arc), kStatusOk);
    ASSERT_EQ(Valid(CircleFitTool::X), 0);
    std::array<double, CircleFitTool::OutputCount> good{};
    for (std::uint32_t index = 0; index < CircleFitTool::OutputCount; ++index) {
        good[index] = Value(index);
    }
    // A NaN anchor position makes the anchoring fail while the profile itself stays good.
    EXPECT_EQ(anchored.Frame(std::nan(""), arc), kStatusAnchoringFailed);
    for (std::uint32_t index = 0; index < CircleFitTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1) << index;
        // Outputs that were not asked for may hold NaN in both frames, hence SameValue.
        EXPECT_TRUE(SameValue(Value(index), good[index])) << index;
    }
    // Shows that the kept values are real numbers, as the comparison above would also accept NaN
    // on both sides.
    EXPECT_NEAR(Value(CircleFitTool::X), testing::kArcX, 1e-6);
    const auto circle = std::dynamic_pointer_cast<CircleFeature>(tool_->GetOutputFeatures().at(0));
    EXPECT_EQ(*std::get<0>(*circle->GetCenterxValue().Get()), 1);
    EXPECT_EQ(*std::get<0>(*circle->GetRadiusValue().Get()), 1);
    // The circle feature keeps its radius of 5 too, so its validity is what tells a reader that
    // the circle is stale.
    EXPECT_DOUBLE_EQ(std::get<1>(*circle->GetRadiusValue().Get()), 5.0);
    EXPECT_EQ(testing::PointFeatureX(*tool_, 1).second, 1);
}

}  // namespace
}  // namespace Quorvane::tools
