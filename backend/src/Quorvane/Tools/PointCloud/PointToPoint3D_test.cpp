/*
 * Runs the tool on two point sources with settable coordinates and checks the outputs, the
 * published point and the number of drawn primitives. The first test takes measured, unreadable
 * and failed-anchoring runs in one sequence, where later steps rely on numbers left by earlier
 * ones, so their order matters. The second gives outputs and feature opposite qualified flags and
 * checks that the feature's own flag survives.
 */
#include "Quorvane/Tools/PointCloud/PointToPoint3D.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "common/primitive/Primitives3D.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::FeatureSourceTool;
using testing::FeatureToolTest;

class PointToPoint3DTest : public FeatureToolTest {
protected:
    void SetUp() override {
        FeatureToolTest::SetUp();
        tool_ = AddTool<PointToPoint3D>();
        first_ = AddSource(Point3DFeature::kFeatureType);
        second_ = AddSource(Point3DFeature::kFeatureType);
        Bind(*tool_, PointToPoint3D::FirstPointInput, *first_);
        Bind(*tool_, PointToPoint3D::SecondPointInput, *second_);
    }
    // Fills a fresh batch on each call, so the count covers this call's primitives and not those
    // of earlier draws.
    std::size_t DrawnCount() const {
        tool_->BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
        EXPECT_TRUE(tool_->UpdatePrimitiveBatch(batch));
        return batch->GetPrimitives().size();
    }
    std::shared_ptr<PointToPoint3D> tool_;
    std::shared_ptr<FeatureSourceTool> first_;
    std::shared_ptr<FeatureSourceTool> second_;
};

TEST_F(PointToPoint3DTest, DistanceMidPointAndThePublishedPoint) {
    struct Case {
        const char* name;
        std::array<double, 3> p1, p2;
        double distance;
    };
    // The distances follow from the differences: 9 + 16 + 144 = 169 gives 13, and 4 + 0 + 16 = 20
    // gives sqrt(20). The last case must stay last, because the checks after the loop expect its
    // numbers to be still there.
    const Case cases[] = {{"identical points", {1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}, 0.0},
                          {"3-4-12", {0.0, 0.0, 0.0}, {3.0, 4.0, 12.0}, 13.0},
                          {"negative", {-1.0, 5.0, 2.0}, {1.0, 5.0, -2.0}, std::sqrt(20.0)}};
    // CacheParamers collects the feature's values through ActiveFeatureValues, so the feature is
    // made active before Refresh and the runs.
    tool_->GetOutputFeatures().at(0)->SetActive(true);
    Refresh(*tool_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        first_->SetPoint(c.p1[0], c.p1[1], c.p1[2]);
        second_->SetPoint(c.p2[0], c.p2[1], c.p2[2]);
        ASSERT_EQ(Run(*tool_, nullptr), 0);
        ASSERT_EQ(State(*tool_, 0), 0);
        EXPECT_NEAR(Value(*tool_, 0), c.distance, 1e-12);
        for (std::uint32_t axis = 0; axis < 3; ++axis) {
            // Written as sum over two, not as the tool's start plus half the difference, so the
            // check does not repeat the tool's formula. For these inputs both are exact.
            const double centre = (c.p1[axis] + c.p2[axis]) / 2.0;
            EXPECT_DOUBLE_EQ(Value(*tool_, 1 + axis), centre);
            EXPECT_DOUBLE_EQ(
                testing::RawValueOf(*tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(axis)),
                centre);
        }
    }
    // Only "Distance" is active: two markers, the line and its text.
    EXPECT_EQ(DrawnCount(), 4u);

    // A point with a value that is no number: not valid, the values of the
    // last case ("negative": distance sqrt(20), centre (0, 5, 0)) left as
    // they were, the feature taking the centre's states and values.
    const auto featureValue = [this](std::uint32_t axis) {
        return tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(axis);
    };
    second_->SetPoint(1.0, std::nan(""), 0.0);
    // The run itself still returns 0; the unreadable point shows in the output states alone.
    ASSERT_EQ(Run(*tool_, nullptr), 0);
    const double kept[] = {std::sqrt(20.0), 0.0, 5.0, 0.0};
    for (std::uint32_t key = 0; key < 4; ++key) {
        EXPECT_EQ(State(*tool_, key), 1) << key;
        EXPECT_DOUBLE_EQ(Value(*tool_, key), kept[key]) << key;
    }
    EXPECT_EQ(featureValue(0)->GetValid(), 1);
    // Axis 1 is the telling one: its centre is 5, while the other two are 0 and would look the
    // same after a reset.
    EXPECT_DOUBLE_EQ(testing::RawValueOf(*featureValue(1)), 5.0);
    EXPECT_EQ(DrawnCount(), 1u) << "only the value text";

    // A failed anchoring: every output not valid, the distance keeps its
    // number and the centre has none; the feature is not valid either.
    second_->SetPoint(1.0, 5.0, -2.0);
    // A measured run in between brings the states back to valid, so the not valid states checked
    // below come from the failed anchoring and not from the NaN point. The points are those of the
    // last case again, hence sqrt(20).
    ASSERT_EQ(Run(*tool_, nullptr), 0);
    FailAnchoring(*tool_);
    // Unlike the unreadable point, the failed anchoring does show in the returned status.
    EXPECT_EQ(Run(*tool_, nullptr), 4);
    for (std::uint32_t key = 0; key < 4; ++key) {
        EXPECT_EQ(State(*tool_, key), 1) << key;
    }
    EXPECT_DOUBLE_EQ(Value(*tool_, 0), std::sqrt(20.0));
    for (std::uint32_t key = 1; key < 4; ++key) {
        EXPECT_TRUE(std::isnan(Value(*tool_, key))) << key;
    }
    EXPECT_EQ(featureValue(1)->GetValid(), 1);
    // The centre output is NaN by now, so a 5 here proves that the feature was marked not valid
    // without copying the output's value.
    EXPECT_DOUBLE_EQ(testing::RawValueOf(*featureValue(1)), 5.0);
}

// Checks that the feature follows the centre outputs in value and state but not in the qualified
// flag, both for a measured run and for one without a reading.
TEST_F(PointToPoint3DTest, ThePublishedPointKeepsItsOwnDecisions) {
    tool_->GetOutputFeatures().at(0)->SetActive(true);
    Refresh(*tool_);
    first_->SetPoint(0.0, 0.0, 0.0);
    second_->SetPoint(2.0, 4.0, 6.0);
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        // The two flags are set to opposite values on purpose: if the flag were copied along, the
        // feature's would turn false.
        Output(*tool_, 1 + axis).SetQualified(false);
        tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(axis)->SetQualified(true);
    }
    ASSERT_EQ(Run(*tool_, nullptr), 0);
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        auto& value = *tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(axis);
        EXPECT_EQ(value.GetValid(), 0) << axis;
        // Half of (2, 4, 6) from the origin is (1, 2, 3), which is 1 + axis.
        EXPECT_DOUBLE_EQ(testing::RawValueOf(value), 1.0 + axis * 1.0) << axis;
        EXPECT_TRUE(value.IsQualified()) << axis;
    }
    // Not measured: the states follow, the decisions stay.
    second_->SetPoint(std::nan(""), 4.0, 6.0);
    // The NaN is in X alone, yet all three axes are expected not valid, since a point is read as a
    // whole or not at all.
    ASSERT_EQ(Run(*tool_, nullptr), 0);
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        auto& value = *tool_->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(axis);
        EXPECT_EQ(value.GetValid(), 1) << axis;
        EXPECT_TRUE(value.IsQualified()) << axis;
    }
}

}  // namespace
}  // namespace Quorvane::tools
