/*
 * Checks FeatureIntersec3D with two line sources and one plane source bound to its inputs. The
 * tests cover the crossing and its height on level and tilted planes, what remains after a run
 * without a cloud or with a failed anchoring, the inputs that give no point, and the drawing.
 * Results are read in two places, the four outputs and the point feature, because the tool treats
 * them differently on some paths. In both, state 0 means valid and 1 not valid.
 */
#include "Quorvane/Tools/PointCloud/FeatureIntersec3D.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "common/primitive/Primitives3D.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::FeatureSourceTool;
using testing::FeatureToolTest;

class FeatureIntersec3DTest : public FeatureToolTest {
protected:
    void SetUp() override {
        FeatureToolTest::SetUp();
        tool_ = AddTool<FeatureIntersec3D>();
        tool_->GetOutputFeatures().at(0)->SetActive(true);
        line_ = AddSource(LineFeature::kFeatureType);
        reference_ = AddSource(LineFeature::kFeatureType);
        plane_ = AddSource(PlaneFeature::kFeatureType);
        Bind(*tool_, FeatureIntersec3D::LineInput, *line_);
        Bind(*tool_, FeatureIntersec3D::ReferenceLineInput, *reference_);
        Bind(*tool_, FeatureIntersec3D::PlaneInput, *plane_);
        // Comes after the activation and the bindings, because the tool collects its references
        // and feature handles when its parameters are cached.
        Refresh(*tool_);
    }
    double FeatureValue(std::uint32_t index) const {
        return testing::RawValueOf(*tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(index));
    }
    std::shared_ptr<FeatureIntersec3D> tool_;
    std::shared_ptr<FeatureSourceTool> line_;
    std::shared_ptr<FeatureSourceTool> reference_;
    std::shared_ptr<FeatureSourceTool> plane_;
};

TEST_F(FeatureIntersec3DTest, CrossingLiftedOntoThePlane) {
    const double tan20 = std::tan(20.0 * M_PI / 180.0);
    struct Case {
        const char* name;
        bool slope1;
        double k1, b1;
        bool slope2;
        double k2, b2;
        double xAngle, distance;
        double x, y, z, angle;
    };
    // The expected angle is the difference of the lines' inclinations: slopes 0.5 and -1 lie at
    // 26.565 and -45 degrees, which gives 71.565. On a level plane z equals the distance wherever
    // the lines cross.
    const Case cases[] = {
        {"y = x and y = -x + 2 on a plane at 5", true, 1.0, 0.0, true, -1.0, 2.0, 0.0, 5.0, 1.0, 1.0, 5.0,
         90.0},
        {"y = 0.5 x + 1 and y = -x + 4", true, 0.5, 1.0, true, -1.0, 4.0, 0.0, -2.0, 2.0, 2.0, -2.0,
         71.56505117707799},
        // Z = d s + tan(ax) Y with s = 1 / cos(ax): the distance lies along the normal.
        {"tilted plane", true, 1.0, 0.0, true, -1.0, 2.0, 20.0, 3.0, 1.0, 1.0,
         3.0 / std::cos(20.0 * M_PI / 180.0) + tan20 * 1.0, 90.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line_->SetLine(c.slope1, c.k1, c.b1);
        reference_->SetLine(c.slope2, c.k2, c.b2);
        // The Y angle stays 0, so in the tilted case the height changes with y and not with x.
        plane_->SetPlane(c.xAngle, 0.0, c.distance);
        ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
        const double expected[] = {c.x, c.y, c.z, c.angle};
        for (std::uint32_t key = 0; key < 4; ++key) {
            ASSERT_EQ(State(*tool_, key), 0) << key;
            EXPECT_NEAR(Value(*tool_, key), expected[key], 1e-5) << key;
        }
        for (std::uint32_t axis = 0; axis < 3; ++axis) {
            // The feature is copied from the output, so the two must agree as doubles, without the
            // tolerance that the computed values need.
            EXPECT_DOUBLE_EQ(FeatureValue(axis), Value(*tool_, axis));
        }
    }
}

TEST_F(FeatureIntersec3DTest, NoCloudOrFailedAnchoringMarkThePointNotValid) {
    // y = x and y = -x + 2 cross at (1, 1); the level plane at 5 lifts it to 5.
    line_->SetLine(true, 1.0, 0.0);
    reference_->SetLine(true, -1.0, 2.0);
    plane_->SetPlane(0.0, 0.0, 5.0);
    // A good run comes first, so that there is a valid point whose values can be kept or lost.
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    ASSERT_EQ(State(*tool_, 2), 0);
    const auto featureState = [this](std::uint32_t axis) {
        return tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(axis)->GetValid();
    };
    ASSERT_EQ(featureState(2), 0);
    // No cloud: not valid, every value left.
    EXPECT_EQ(Run(*tool_, nullptr), 2);
    // The angle is kept too: slopes 1 and -1 lie 45 + 45 = 90 degrees apart.
    const double kept[] = {1.0, 1.0, 5.0, 90.0};
    for (std::uint32_t key = 0; key < 4; ++key) {
        EXPECT_EQ(State(*tool_, key), 1) << key;
        EXPECT_NEAR(Value(*tool_, key), kept[key], 1e-9) << key;
    }
    EXPECT_EQ(featureState(2), 1);
    EXPECT_DOUBLE_EQ(FeatureValue(2), 5.0);
    // A failed anchoring: the outputs have no value; the point keeps its
    // values, not valid.
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    FailAnchoring(*tool_);
    EXPECT_EQ(Run(*tool_, SmallMesh()), 4);
    for (std::uint32_t key = 0; key < 4; ++key) {
        EXPECT_EQ(State(*tool_, key), 1) << key;
        EXPECT_TRUE(std::isnan(Value(*tool_, key))) << key;
    }
    EXPECT_EQ(featureState(2), 1);
    // Here the outputs and the feature part ways: Z reads NaN, while the point still holds 5 under
    // state 1.
    EXPECT_DOUBLE_EQ(FeatureValue(2), 5.0);
}

TEST_F(FeatureIntersec3DTest, ParallelMissingOrBadLinesGiveNoPoint) {
    plane_->SetPlane(0.0, 0.0, 5.0);
    struct Case {
        const char* name;
        bool slope2;
        double k2;
        std::uint8_t kState2;
        std::uint8_t bState2;
    };
    // The second case sits on the tool's limit, where its strict comparison still finds no
    // crossing. In the last two the slopes 1 and -1 would cross, so the failed state of k or b
    // alone has to prevent the point.
    const Case cases[] = {
        {"equal slopes", true, 1.0, 0, 0},
        {"0.001 degrees apart is parallel", true, std::tan((45.0 + 0.001) * M_PI / 180.0), 0, 0},
        {"k of the reference line failed", true, -1.0, 1, 0},
        {"b of the reference line failed", true, -1.0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line_->SetLine(true, 1.0, 0.0);
        // With b = 2 against 0, the equal slopes give two separate parallel lines, y = x and y = x
        // + 2, not one line twice.
        reference_->SetLine(c.slope2, c.k2, 2.0, c.kState2, c.bState2);
        // The point feature takes the decisions "X", "Y" and "Z" hold when
        // the run measures, even when nothing is measured.
        for (std::uint32_t key = 0; key < 3; ++key) {
            // Output and feature start with opposite decisions, so the check after the run passes
            // only if the output's decision was really copied.
            Output(*tool_, key).SetQualified(true);
            tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(key)->SetQualified(false);
        }
        // Finding no crossing is not an error of the run, so the status is still 0.
        ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
        for (std::uint32_t key = 0; key < 4; ++key) {
            EXPECT_EQ(State(*tool_, key), 1) << key;
            EXPECT_TRUE(std::isnan(Value(*tool_, key))) << key;
        }
        EXPECT_TRUE(std::isnan(FeatureValue(0)));
        for (std::uint32_t key = 0; key < 3; ++key) {
            const auto& value = *tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(key);
            EXPECT_EQ(value.GetValid(), 1) << key;
            EXPECT_TRUE(value.IsQualified()) << key;
        }
        tool_->BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
        ASSERT_TRUE(tool_->UpdatePrimitiveBatch(batch));
        // Neither the marker nor the lines are drawn, even where both lines are valid in
        // themselves.
        EXPECT_TRUE(batch->GetPrimitives().empty());
    }
    // A line without slope crosses nothing, with or without a sloped one;
    // a line without slope whose X failed is no line.
    line_->SetLine(false, 0.0, 1.0);
    reference_->SetLine(false, 0.0, 2.0);
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    EXPECT_EQ(State(*tool_, 0), 1);
    line_->SetLine(true, 0.5, 1.0);
    // y = 0.5x + 1 and x = 4 meet at (4, 3) on paper, but the tool asks for a slope on both lines
    // and gives no point.
    reference_->SetLine(false, 0.0, 4.0);
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    EXPECT_EQ(State(*tool_, 0), 1);
    EXPECT_TRUE(std::isnan(Value(*tool_, 0)));
    reference_->SetLine(true, 0.0, 2.0);
    // The last argument fails the value that holds X, while the slope flag and k stay good.
    line_->SetLine(false, 0.0, 1.0, 0, 1);
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    EXPECT_EQ(State(*tool_, 0), 1);
}

TEST_F(FeatureIntersec3DTest, DrawsThePointAndBothLinesAcrossTheArea) {
    // y = 3 x is steeper than the area's diagonal (slope 1): drawn between
    // the y bounds, from (-20 / 3, -20). y = 0.5 x + 2 runs between the x
    // bounds, from (-20, -8) to (20, 12).
    line_->SetLine(true, 3.0, 0.0);
    reference_->SetLine(true, 0.5, 2.0);
    plane_->SetPlane(0.0, 0.0, 1.0);
    // The lines cross at (0.8, 2.4), which the plane lifts to z = 1.
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    tool_->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    ASSERT_TRUE(tool_->UpdatePrimitiveBatch(batch));
    // One marker for the point, then the line and the reference line in that order, which the
    // indices 1 and 2 below rely on.
    ASSERT_EQ(batch->GetPrimitives().size(), 3u);
    const auto steep = std::dynamic_pointer_cast<primitive::Line3DPrimitive>(batch->GetPrimitives()[1]);
    const auto shallow = std::dynamic_pointer_cast<primitive::Line3DPrimitive>(batch->GetPrimitives()[2]);
    // A primitive of another type casts to null and stops the test here, before the pointers are
    // used.
    ASSERT_TRUE(steep && shallow);
    EXPECT_FLOAT_EQ(steep->start_point[1], -20.0F) << "steep lines run between the y bounds";
    EXPECT_FLOAT_EQ(steep->start_point[0], -20.0F / 3.0F);
    EXPECT_FLOAT_EQ(shallow->start_point[0], -20.0F);
    EXPECT_FLOAT_EQ(shallow->start_point[1], -8.0F);
    EXPECT_FLOAT_EQ(shallow->end_point[1], 12.0F);
}

}  // namespace
}  // namespace Quorvane::tools
