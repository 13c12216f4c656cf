/*
 * Checks the point-to-line tool with source tools for its inputs, first with the plane input left
 * unbound and then with a tilted plane bound to it. The expected distances on the plane come from
 * Eigen's parametrized line, a separate calculation from the one in the tool. The runs get no
 * cloud, so they also show that the tool measures from features alone.
 */
#include "Quorvane/Tools/PointCloud/FeaturePointToLine3D.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"

#include <Eigen/Geometry>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::FeatureSourceTool;
using testing::FeatureToolTest;

class FeaturePointToLine3DTest : public FeatureToolTest {
protected:
    void SetUp() override {
        FeatureToolTest::SetUp();
        tool_ = AddTool<FeaturePointToLine3D>();
        point_ = AddSource(Point3DFeature::kFeatureType);
        line_ = AddSource(LineFeature::kFeatureType);
        Bind(*tool_, FeaturePointToLine3D::PointInput, *point_);
        Bind(*tool_, FeaturePointToLine3D::LineInput, *line_);
    }
    std::shared_ptr<FeaturePointToLine3D> tool_;
    std::shared_ptr<FeatureSourceTool> point_;
    std::shared_ptr<FeatureSourceTool> line_;
};

TEST_F(FeaturePointToLine3DTest, XYDistanceWithoutAPlane) {
    struct Case {
        const char* name;
        bool slope;
        double k, b, x, y, z;
        double expected;
    };
    // From (0, 0) to y = x + 2 the distance is 2 / sqrt(2) = sqrt(2). For the line x = 2 only x
    // counts: 5 - 2 = 3, whatever y is.
    const Case cases[] = {
        {"(0, 1, 7) to y = 0", true, 0.0, 0.0, 0.0, 1.0, 7.0, 1.0},
        {"z plays no part", true, 0.0, 0.0, 0.0, 1.0, -300.0, 1.0},
        {"(0, 0) to y = x + 2", true, 1.0, 2.0, 0.0, 0.0, 0.0, std::sqrt(2.0)},
        {"(5, 9) to the line x = 2", false, 0.0, 2.0, 5.0, 9.0, 1.0, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line_->SetLine(c.slope, c.k, c.b);
        point_->SetPoint(c.x, c.y, c.z);
        ASSERT_EQ(Run(*tool_, nullptr), 0);
        ASSERT_EQ(State(*tool_, 0), 0);
        EXPECT_NEAR(Value(*tool_, 0), c.expected, 1e-12);
    }
    // A point that is not finite gives no distance, never a NaN in state 0.
    point_->SetPoint(std::nan(""), 1.0, 0.0);
    // The run still returns 0; the missing distance shows only in the output's state.
    ASSERT_EQ(Run(*tool_, nullptr), 0);
    EXPECT_EQ(State(*tool_, 0), 1);
}

TEST_F(FeaturePointToLine3DTest, OnATiltedPlaneTheDistanceOfTheLiftedPointFromTheLiftedLine) {
    // The plane source is added here and not in SetUp, because the other test needs the plane
    // input unbound.
    auto plane = AddSource(PlaneFeature::kFeatureType);
    Bind(*tool_, FeaturePointToLine3D::PlaneInput, *plane);
    struct Case {
        const char* name;
        double xAngle, yAngle, distance;
        bool slope;
        double k, b, x, y;
    };
    // The slopes 0 and 0.5 use the line's ends across X, -2 uses those across Y, and the last case
    // has no slope, so each way of finding the ends is run.
    const Case cases[] = {
        {"level plane: the XY distance", 0.0, 0.0, 4.0, true, 0.0, 0.0, 0.0, 1.0},
        {"x angle 30", 30.0, 0.0, 2.0, true, 0.5, 1.0, 3.0, -2.0},
        {"both angles", 12.0, -25.0, -1.0, true, -2.0, 3.0, -4.0, 6.0},
        {"line without slope", 10.0, 35.0, 6.0, false, 0.0, -1.5, 2.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plane->SetPlane(c.xAngle, c.yAngle, c.distance);
        line_->SetLine(c.slope, c.k, c.b);
        // A z of 99 is far off these planes; the result can only match if the tool replaces it
        // with the plane's height.
        point_->SetPoint(c.x, c.y, 99.0);
        ASSERT_EQ(Run(*tool_, nullptr), 0);
        ASSERT_EQ(State(*tool_, 0), 0);
        PlaneGeometry::Slopes slopes;
        ASSERT_TRUE(PlaneGeometry::ToSlopes({c.xAngle, c.yAngle, c.distance}, slopes));
        const auto lift = [&slopes](double x, double y) {
            return Eigen::Vector3d(x, y, slopes.x_slope * x + slopes.y_slope * y + slopes.height);
        };
        // Two points one unit apart fix the line here, while the tool uses its ends on the measure
        // area. Both describe the same endless line, so the distances must agree.
        const Eigen::Vector3d a = c.slope ? lift(0.0, c.b) : lift(c.b, 0.0);
        const Eigen::Vector3d b = c.slope ? lift(1.0, c.b + c.k) : lift(c.b, 1.0);
        const Eigen::ParametrizedLine<double, 3> line = Eigen::ParametrizedLine<double, 3>::Through(a, b);
        EXPECT_NEAR(Value(*tool_, 0), line.distance(lift(c.x, c.y)), 1e-9);
    }
}

}  // namespace
}  // namespace Quorvane::tools
