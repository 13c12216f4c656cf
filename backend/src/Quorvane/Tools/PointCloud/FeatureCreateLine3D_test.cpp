/*
 * Checks the line that FeatureCreateLine3D fits through three bound point features, as seen in its
 * outputs (0 the angle, 1 the offset b) and in its line feature. The fixture binds one source tool
 * to each point input, so a test sets coordinates on the sources, calls Run and reads the results
 * back. The fit is compared with OpenCV, then held against exact numbers after a failed anchoring,
 * and finally tried on lines without slope, horizontal lines and point sets that give no line.
 * State 0 stands for a usable value and 1 for one that is not valid.
 */
#include "Quorvane/Tools/PointCloud/FeatureCreateLine3D.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::FeatureSourceTool;
using testing::FeatureToolTest;

class FeatureCreateLine3DTest : public FeatureToolTest {
protected:
    void SetUp() override {
        FeatureToolTest::SetUp();
        tool_ = AddTool<FeatureCreateLine3D>();
        tool_->GetOutputFeatures().at(0)->SetActive(true);
        // The point inputs are keyed from 1, so points_[0] feeds input 1 and points_[2] feeds
        // input 3.
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            points_[slot] = AddSource(Point3DFeature::kFeatureType);
            Bind(*tool_, slot + 1, *points_[slot]);
        }
        Refresh(*tool_);
    }
    // Special parameter 0 of the line feature is the slope flag. The cast to a reference throws
    // when the parameter has another type, so a changed layout fails the test instead of reading a
    // wrong value.
    bool HasSlope() const {
        return dynamic_cast<parameter::BooleanValueParameter&>(
                   *tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(0))
            .Value();
    }
    // Index 1 is k. Index 2 is b for a sloped line and the line's X for one without slope.
    parameter::Parameter& LineValue(std::uint32_t index) const {
        return *tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(index);
    }
    std::shared_ptr<FeatureCreateLine3D> tool_;
    std::array<std::shared_ptr<FeatureSourceTool>, 3> points_;
};

TEST_F(FeatureCreateLine3DTest, OrthogonalRegressionLikeTheLineFitOfOpenCV) {
    struct Case {
        const char* name;
        std::array<std::array<double, 3>, 3> points;
    };
    // Z differs between the collinear points (5, -2, 9) and the expected line is still y = 2x + 1,
    // because the fit uses x and y alone. The steep case separates orthogonal regression from
    // least squares in y: the first gives k of about -200, the second only about -21.4.
    const Case cases[] = {
        {"collinear", {{{0.0, 1.0, 5.0}, {1.0, 3.0, -2.0}, {2.0, 5.0, 9.0}}}},
        {"not collinear", {{{0.0, 0.0, 0.0}, {4.0, 1.0, 0.0}, {2.0, 3.0, 0.0}}}},
        {"steep", {{{1.0, -10.0, 0.0}, {1.2, 0.0, 0.0}, {0.9, 10.0, 0.0}}}},
        {"falling", {{{-3.0, 4.0, 1.0}, {0.0, 1.5, 1.0}, {3.0, -2.0, 1.0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cv::Point2f> cvPoints;
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            points_[slot]->SetPoint(c.points[slot][0], c.points[slot][1], c.points[slot][2]);
            cvPoints.emplace_back(static_cast<float>(c.points[slot][0]),
                                  static_cast<float>(c.points[slot][1]));
        }
        cv::Vec4f fitted;
        cv::fitLine(cvPoints, fitted, cv::DIST_L2, 0, 0.01, 0.01);
        // fitLine returns a direction (vx, vy) followed by a point on the line (x0, y0), so k = vy
        // / vx and b = y0 - k x0. No case here is vertical, which keeps vx away from zero.
        const double k = fitted[1] / fitted[0];
        const double b = fitted[3] - k * fitted[2];
        ASSERT_EQ(Run(*tool_, nullptr), 0);
        ASSERT_EQ(State(*tool_, 0), 0);
        EXPECT_NEAR(Value(*tool_, 0), std::atan(k) * 180.0 / M_PI, 1e-3);
        // OpenCV fits float points, so the tolerance is loose and grows with the value: the steep
        // case has b near 207 and may differ by about 0.2.
        EXPECT_NEAR(Value(*tool_, 1), b, 1e-3 * (1.0 + std::fabs(b)));
        EXPECT_TRUE(HasSlope());
        EXPECT_NEAR(testing::RawValueOf(LineValue(1)), k, 1e-3 * (1.0 + std::fabs(k)));
        EXPECT_EQ(LineValue(1).GetValid(), 0);
    }
}

TEST_F(FeatureCreateLine3DTest, AFailedAnchoringStillFitsTheLine) {
    // Points (0, 1), (1, 3), (2, 5): k = 2, b = 1, Z angle atan 2 = 63.434949 deg.
    points_[0]->SetPoint(0.0, 1.0, 0.0);
    points_[1]->SetPoint(1.0, 3.0, 0.0);
    points_[2]->SetPoint(2.0, 5.0, 0.0);
    FailAnchoring(*tool_);
    // The run reports status 4 for the anchoring, but the outputs and the feature must still be
    // valid and exact, since the fit does not depend on the anchor.
    EXPECT_EQ(Run(*tool_, nullptr), 4);
    ASSERT_EQ(State(*tool_, 0), 0);
    EXPECT_NEAR(Value(*tool_, 0), 63.43494882292201, 1e-9);
    EXPECT_NEAR(Value(*tool_, 1), 1.0, 1e-12);
    EXPECT_TRUE(HasSlope());
    EXPECT_NEAR(testing::RawValueOf(LineValue(1)), 2.0, 1e-12);
    EXPECT_EQ(LineValue(2).GetValid(), 0);
}

TEST_F(FeatureCreateLine3DTest, LinesWithoutSlopeHorizontalAndNoLine) {
    struct Case {
        const char* name;
        std::array<std::array<double, 3>, 3> points;
        bool line;
        bool slope;
        double angle;
        double offset;  // b for a sloped line, its X without slope
    };
    const double nan = std::nan("");
    // A NaN in x or y drops the point, a NaN in z does not. In the fourth case (0, 0) and (1, 1)
    // remain and give 45 degrees; in the last case just (0, 0) remains. The coinciding points
    // differ in z alone, which does not make a line in XY.
    const Case cases[] = {
        {"equal x: the line x = 2",
         {{{2.0, 0.0, 0.0}, {2.0, 5.0, 1.0}, {2.0, -1.0, 2.0}}},
         true,
         false,
         90.0,
         2.0},
        {"equal y", {{{-1.0, 3.0, 0.0}, {4.0, 3.0, 7.0}, {2.0, 3.0, -7.0}}}, true, true, 0.0, 3.0},
        {"coinciding points", {{{1.0, 1.0, 0.0}, {1.0, 1.0, 3.0}, {1.0, 1.0, 0.0}}}, false, false, 0.0, 0.0},
        {"a failed point is left out",
         {{{0.0, 0.0, 0.0}, {nan, 1.0, 0.0}, {1.0, 1.0, 0.0}}},
         true,
         true,
         45.0,
         0.0},
        {"a point without z still counts",
         {{{0.0, 0.0, nan}, {9.0, 9.0, nan}, {nan, nan, 0.0}}},
         true,
         true,
         45.0,
         0.0},
        {"one point is no line",
         {{{0.0, 0.0, 0.0}, {nan, 1.0, 0.0}, {1.0, nan, 0.0}}},
         false,
         false,
         0.0,
         0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            points_[slot]->SetPoint(c.points[slot][0], c.points[slot][1], c.points[slot][2]);
        }
        ASSERT_EQ(Run(*tool_, nullptr), 0);
        // Having no line is not a failed run: the status stays 0 and the missing line shows in the
        // states, the NaN angle and the cleared slope flag.
        if (!c.line) {
            EXPECT_EQ(State(*tool_, 0), 1);
            EXPECT_TRUE(std::isnan(Value(*tool_, 0)));
            EXPECT_EQ(State(*tool_, 1), 1);
            EXPECT_FALSE(HasSlope());
            EXPECT_EQ(LineValue(2).GetValid(), 1);
            continue;
        }
        ASSERT_EQ(State(*tool_, 0), 0);
        EXPECT_NEAR(Value(*tool_, 0), c.angle, 1e-9);
        EXPECT_EQ(HasSlope(), c.slope);
        EXPECT_EQ(LineValue(2).GetValid(), 0);
        // For the line x = 2 the feature still carries 2 here, while output 1 and k are not valid.
        EXPECT_NEAR(testing::RawValueOf(LineValue(2)), c.offset, 1e-9);
        if (c.slope) {
            EXPECT_NEAR(Value(*tool_, 1), c.offset, 1e-9);
        } else {
            EXPECT_EQ(State(*tool_, 1), 1) << "a line parallel to Y has no offset";
            EXPECT_EQ(LineValue(1).GetValid(), 1);
            EXPECT_TRUE(std::isnan(testing::RawValueOf(LineValue(1))));
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
