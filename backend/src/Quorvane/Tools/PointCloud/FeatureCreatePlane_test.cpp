/*
 * Follows one FeatureCreatePlane through successive runs and checks its outputs, its plane feature
 * and its drawing after each. The steps build on each other: the defaults run first with the
 * feature inactive, then a level plane at 7.5 is typed in, and this plane must outlast a run
 * without a cloud and partly outlast a failed anchoring. Changing or reordering a step alters what
 * the later ones start from.
 */
#include "Quorvane/Tools/PointCloud/FeatureCreatePlane.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "common/primitive/Primitives3D.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::FeatureToolTest;

class FeatureCreatePlaneTest : public FeatureToolTest {
protected:
    void SetUp() override {
        FeatureToolTest::SetUp();
        tool_ = AddTool<FeatureCreatePlane>();
    }
    double FeatureValue(std::uint32_t index) const {
        return testing::RawValueOf(*tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(index));
    }
    // Opens a new batch, so that nothing drawn earlier is counted. Returns null when nothing was
    // drawn or when the first primitive is not a polygon. It uses EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    std::shared_ptr<primitive::Polygon3DPrimitive> DrawnPlane() const {
        tool_->BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
        EXPECT_TRUE(tool_->UpdatePrimitiveBatch(batch));
        return batch->GetPrimitives().empty()
                   ? nullptr
                   : std::dynamic_pointer_cast<primitive::Polygon3DPrimitive>(batch->GetPrimitives().front());
    }
    std::shared_ptr<FeatureCreatePlane> tool_;
};

TEST_F(FeatureCreatePlaneTest, PublishesTheTypedValuesOnlyWhileActive) {
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    for (std::uint32_t key = 0; key < 3; ++key) {
        EXPECT_EQ(State(*tool_, key), 0);
        // 1 is the number each typed input starts with.
        EXPECT_DOUBLE_EQ(Value(*tool_, key), 1.0);
    }
    EXPECT_EQ(FeatureValue(2), 0.0) << "an inactive feature is not written";
    tool_->GetOutputFeatures().at(0)->SetActive(true);
    std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(
                    *tool_->GetInputParameters().at(FeatureCreatePlane::XAngleInput))
                    .Value()
                    .first) = 0.0F;
    std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(
                    *tool_->GetInputParameters().at(FeatureCreatePlane::YAngleInput))
                    .Value()
                    .first) = 0.0F;
    std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(
                    *tool_->GetInputParameters().at(FeatureCreatePlane::DistanceInput))
                    .Value()
                    .first) = 7.5F;
    // The run works on cached copies and cached feature handles, so both the new numbers and the
    // activation need this refresh.
    Refresh(*tool_);
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    EXPECT_DOUBLE_EQ(FeatureValue(2), 7.5);
    EXPECT_EQ(tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(2)->GetValid(), 0);
    const auto plane = DrawnPlane();
    ASSERT_TRUE(plane);
    for (const auto& corner : plane->points) {
        EXPECT_FLOAT_EQ(corner[2], 7.5F) << "a level plane lies flat at its distance";
    }

    // No cloud: the typed plane stays, outputs, feature and drawing.
    EXPECT_EQ(Run(*tool_, nullptr), 2);
    // Status 2 reports the missing cloud, yet the state stays 0 because the run returns before it
    // touches the outputs.
    EXPECT_EQ(State(*tool_, 2), 0);
    EXPECT_DOUBLE_EQ(Value(*tool_, 2), 7.5);
    EXPECT_DOUBLE_EQ(FeatureValue(2), 7.5);
    ASSERT_TRUE(DrawnPlane());

    // A failed anchoring: the outputs have no value, the feature keeps the
    // typed plane.
    FailAnchoring(*tool_);
    EXPECT_EQ(Run(*tool_, SmallMesh()), 4);
    EXPECT_EQ(State(*tool_, 2), 1);
    EXPECT_TRUE(std::isnan(Value(*tool_, 2)));
    // The feature is not written on this path, so it still holds 7.5 and stays valid while the
    // output beside it is NaN.
    EXPECT_DOUBLE_EQ(FeatureValue(2), 7.5);
    EXPECT_EQ(tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(2)->GetValid(), 0);
    EXPECT_FALSE(DrawnPlane()) << "nothing drawn at heights that are not finite";
}

}  // namespace
}  // namespace Quorvane::tools
