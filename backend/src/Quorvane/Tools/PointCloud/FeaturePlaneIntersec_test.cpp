/*
 * Checks the plane angle tool against two source tools whose plane values the test sets directly.
 * One test compares angles for several pairs of planes; the other takes a single tool through a
 * chain of runs that must end with or without a valid angle. In that chain each step starts from
 * the output the step before left behind, so the order matters.
 */
#include "Quorvane/Tools/PointCloud/FeaturePlaneIntersec.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::FeatureSourceTool;
using testing::FeatureToolTest;

class FeaturePlaneIntersecTest : public FeatureToolTest {
protected:
    void SetUp() override {
        FeatureToolTest::SetUp();
        tool_ = AddTool<FeaturePlaneIntersec>();
        first_ = AddSource(PlaneFeature::kFeatureType);
        second_ = AddSource(PlaneFeature::kFeatureType);
        Bind(*tool_, FeaturePlaneIntersec::FirstPlaneInput, *first_);
        Bind(*tool_, FeaturePlaneIntersec::SecondPlaneInput, *second_);
    }
    std::shared_ptr<FeaturePlaneIntersec> tool_;
    std::shared_ptr<FeatureSourceTool> first_;
    std::shared_ptr<FeatureSourceTool> second_;
};

TEST_F(FeaturePlaneIntersecTest, AngleBetweenTheNormalsWhateverTheOrderAndDistances) {
    struct Case {
        const char* name;
        double x1, y1, d1, x2, y2, d2;
        double angle;
    };
    // Distances differ within the pairs because only the normals count. For x angles 10 and -10
    // the dot product is cos² 10 - sin² 10 = cos 20, and swapping the two planes gives the same
    // 20.
    const Case cases[] = {
        {"equal level planes", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {"equal planes far apart", 12.0, -7.0, -3.0, 12.0, -7.0, 40.0, 0.0},
        {"x angle 30", 0.0, 0.0, 1.0, 30.0, 0.0, 2.0, 30.0},
        {"y angle 30", 0.0, 0.0, 1.0, 0.0, 30.0, 5.0, 30.0},
        {"x angles 10 and -10", 10.0, 0.0, 0.0, -10.0, 0.0, 9.0, 20.0},
        {"x angles -10 and 10", -10.0, 0.0, 3.0, 10.0, 0.0, 0.0, 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        first_->SetPlane(c.x1, c.y1, c.d1);
        second_->SetPlane(c.x2, c.y2, c.d2);
        ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
        ASSERT_EQ(State(*tool_, 0), 0);
        // The arc cosine is steep near 1: a cosine short of 1 by 1e-16 already gives about 1e-6
        // degrees, so equal planes need this tolerance.
        EXPECT_NEAR(Value(*tool_, 0), c.angle, 1e-4);
        EXPECT_FALSE(std::isnan(Value(*tool_, 0))) << "the cosine is clamped";
    }
}

TEST_F(FeaturePlaneIntersecTest, NoPlaneNoCloudOrFailedAnchoringGiveNoAngle) {
    first_->SetPlane(0.0, 0.0, 0.0);
    second_->SetPlane(30.0, 0.0, 0.0);
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    ASSERT_EQ(State(*tool_, 0), 0);

    // A null mesh becomes two empty mesh groups, which gives the no-input status.
    EXPECT_EQ(Run(*tool_, nullptr), 2);
    EXPECT_EQ(State(*tool_, 0), 1) << "never the last frame's angle as valid";
    EXPECT_NEAR(Value(*tool_, 0), 30.0, 1e-4) << "the value is left as it was";

    // A plane at a right angle: its normal lies in the XY plane, 90 degrees
    // from the level plane's.
    second_->SetPlane(90.0, 0.0, 0.0);
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    EXPECT_EQ(State(*tool_, 0), 0);
    EXPECT_NEAR(Value(*tool_, 0), 90.0, 1e-9);
    // A plane value that is no number gives no angle.
    second_->SetPlane(std::nan(""), 0.0, 0.0);
    // The run itself succeeds: status 0 says nothing about whether there is an angle, so the
    // output state has to be checked too.
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    EXPECT_EQ(State(*tool_, 0), 1);
    EXPECT_TRUE(std::isnan(Value(*tool_, 0)));

    second_->SetPlane(30.0, 0.0, 0.0);
    // The source leaves the job and the test drops its own pointer; the confluence then refreshes
    // the slots, and the tool must find no second plane.
    job_.RemoveTool(second_);
    second_.reset();
    RunConfluence(job_);
    ASSERT_EQ(Run(*tool_, SmallMesh()), 0);
    EXPECT_EQ(State(*tool_, 0), 1);
    EXPECT_TRUE(std::isnan(Value(*tool_, 0)));

    // This comes last because the failed anchor stays bound to the tool.
    FailAnchoring(*tool_);
    EXPECT_EQ(Run(*tool_, SmallMesh()), 4);
    EXPECT_EQ(State(*tool_, 0), 1);
}

}  // namespace
}  // namespace Quorvane::tools
