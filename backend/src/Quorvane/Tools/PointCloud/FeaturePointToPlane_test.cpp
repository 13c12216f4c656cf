/*
 * Checks the signed point-to-plane distance and what the tool draws, with a point source and a
 * plane source set by hand. The first test compares distances on level and tilted planes, and the
 * second looks into the primitive batch after a good run and again after one without a value. The
 * plane's drawn corners depend on the measure area that FeatureToolTest sets up, from -20 to 20 in
 * x and y.
 */
#include "Quorvane/Tools/PointCloud/FeaturePointToPlane.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "common/primitive/Primitives3D.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::FeatureSourceTool;
using testing::FeatureToolTest;

class FeaturePointToPlaneTest : public FeatureToolTest {
protected:
    void SetUp() override {
        FeatureToolTest::SetUp();
        tool_ = AddTool<FeaturePointToPlane>();
        point_ = AddSource(Point3DFeature::kFeatureType);
        plane_ = AddSource(PlaneFeature::kFeatureType);
        Bind(*tool_, FeaturePointToPlane::PointInput, *point_);
        Bind(*tool_, FeaturePointToPlane::PlaneInput, *plane_);
    }
    std::shared_ptr<FeaturePointToPlane> tool_;
    std::shared_ptr<FeatureSourceTool> point_;
    std::shared_ptr<FeatureSourceTool> plane_;
};

TEST_F(FeaturePointToPlaneTest, SignedDistanceAlongTheNormal) {
    const double tilt = 20.0 * M_PI / 180.0;
    struct Case {
        const char* name;
        double xAngle, yAngle, distance;
        double x, y, z;
        double expected;
    };
    // In the last case the point is 5 times the unit normal (0, -sin 20, cos 20), so it lies 5
    // along it; less the plane's distance of 2 this leaves 3. In the case before, the terms in y
    // cancel and 2 - 2 = 0 remains.
    const Case cases[] = {
        {"level plane: z minus distance", 0.0, 0.0, 2.5, 3.0, -4.0, 7.0, 4.5},
        {"below a level plane", 0.0, 0.0, 2.5, 0.0, 0.0, 1.0, -1.5},
        // The plane of x angle 20 at 2 has the normal (0, -sin 20, cos 20).
        {"on a tilted plane", 20.0, 0.0, 2.0, 0.0, 5.0, std::tan(tilt) * 5.0 + 2.0 / std::cos(tilt), 0.0},
        {"3 along the normal of a tilted plane", 20.0, 0.0, 2.0, 0.0, -5.0 * std::sin(tilt),
         5.0 * std::cos(tilt), 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plane_->SetPlane(c.xAngle, c.yAngle, c.distance);
        point_->SetPoint(c.x, c.y, c.z);
        ASSERT_EQ(Run(*tool_, nullptr), 0) << "the clouds are not read";
        ASSERT_EQ(State(*tool_, 0), 0);
        EXPECT_NEAR(Value(*tool_, 0), c.expected, 1e-5);
    }
}

TEST_F(FeaturePointToPlaneTest, DrawsPointPlaneAndTextOnlyWithAValue) {
    plane_->SetPlane(0.0, 0.0, 1.0);
    point_->SetPoint(1.0, 2.0, 3.0);
    ASSERT_EQ(Run(*tool_, nullptr), 0);
    tool_->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    ASSERT_TRUE(tool_->UpdatePrimitiveBatch(batch));
    // The three are the point's marker, the plane's polygon and the value text, in that order,
    // which is why the polygon is taken from index 1.
    ASSERT_EQ(batch->GetPrimitives().size(), 3u);
    const auto polygon = std::dynamic_pointer_cast<primitive::Polygon3DPrimitive>(batch->GetPrimitives()[1]);
    ASSERT_TRUE(polygon);
    ASSERT_EQ(polygon->points.size(), 4u);
    EXPECT_FLOAT_EQ(polygon->points[0][0], -20.0F);
    EXPECT_FLOAT_EQ(polygon->points[2][1], 20.0F);
    EXPECT_FLOAT_EQ(polygon->points[3][2], 1.0F) << "the level plane stands at its distance";

    point_->SetPoint(1.0, std::nan(""), 3.0);
    // The point can no longer be measured, so this run must also withdraw the marker and plane
    // that the run before had made drawable.
    ASSERT_EQ(Run(*tool_, nullptr), 0);
    EXPECT_EQ(State(*tool_, 0), 1);
    // A new batch is needed, as the old one still holds the three primitives of the first drawing.
    batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    ASSERT_TRUE(tool_->UpdatePrimitiveBatch(batch));
    ASSERT_EQ(batch->GetPrimitives().size(), 1u) << "only the value text";
    const auto text =
        std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked3D>(batch->GetPrimitives().front());
    ASSERT_TRUE(text);
    // The text stays on screen without a result, so it has to be marked as invalid itself.
    EXPECT_EQ(text->qualitifiled, primitive::FloatValueTextWithChecked3D::InvalidValue);
}

}  // namespace
}  // namespace Quorvane::tools
