/*
 * Runs the filter against four line sources that frame a 20 by 10 part, with blob points put
 * straight into the shared runtime data. The fixture binds the lines and offers a stepped mesh, so
 * that each kept point's height shows where it was looked up. One test covers selection, order and
 * inactive features; the other walks through the cases that must end without values.
 */
#include "Quorvane/Tools/PointCloud/BlobEdgeFilter.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::FeatureSourceTool;
using testing::FeatureToolTest;
using testing::MakeFlatMesh;

class BlobEdgeFilterTest : public FeatureToolTest {
protected:
    void SetUp() override {
        FeatureToolTest::SetUp();
        tool_ = AddTool<BlobEdgeFilter>();
        for (std::uint32_t slot = 0; slot < 4; ++slot) {
            lines_[slot] = AddSource(LineFeature::kFeatureType);
            // The line inputs start at 1, so source 0 goes to input 1.
            Bind(*tool_, slot + 1, *lines_[slot]);
        }
        // The part's edges: y = 0, x = 0, y = 10, x = 20.
        lines_[0]->SetLine(true, 0.0, 0.0);
        // Without a slope the last argument is the line's x, not an offset in y.
        lines_[1]->SetLine(false, 0.0, 0.0);
        lines_[2]->SetLine(true, 0.0, 10.0);
        lines_[3]->SetLine(false, 0.0, 20.0);
    }
    void SetSideLength(float length) {
        std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(
                        *tool_->GetInputParameters().at(BlobEdgeFilter::kSideLengthInput))
                        .Value()
                        .first) = length;
        // The tool works with a cached length, so the new parameter value needs a refresh to take
        // effect.
        Refresh(*tool_);
    }
    static void Publish(const std::vector<ToolRuntimeDataShareManager::Point>& points) {
        auto& shared = ToolRuntimeDataShareManager::Instance();
        // Starting from an empty list makes each call replace the points of the one before; the
        // shared data outlives a single run.
        shared.ResetRuntimeData();
        for (const auto& point : points) {
            shared.AppendPoint(point);
        }
    }
    // Heights 1 left of x = 10, 4 from there on: a step across the part.
    static std::shared_ptr<scan::ScanPointCloudMesh> SteppedMesh() {
        auto mesh = MakeFlatMesh(25, 15, 1.0, 1.0, 0.0, 0.0, 1.0F);
        for (std::int32_t row = 0; row < 15; ++row) {
            for (std::int32_t column = 10; column < 25; ++column) {
                // Heights are stored row by row, 25 to a row: row 2, column 10 is index 60.
                mesh->heights_[static_cast<std::size_t>(row) * 25 + column] = 4.0F;
            }
        }
        return mesh;
    }
    std::shared_ptr<BlobEdgeFilter> tool_;
    std::array<std::shared_ptr<FeatureSourceTool>, 4> lines_;
};

TEST_F(BlobEdgeFilterTest, KeepsTheFirstThreeBlobsAwayFromTheEdgesWithTheCloudsHeights) {
    for (std::uint32_t feature = 0; feature < 3; ++feature) {
        // Set before SetSideLength, because its refresh is where the tool looks up the handles of
        // active features.
        tool_->GetOutputFeatures().at(feature)->SetActive(feature != 1);
    }
    SetSideLength(2.0F);
    // (x, y, radius): the third value is a blob radius, not a height.
    Publish({{1.0F, 5.0F, 0.5F},    // 1 from x = 0: dropped
             {5.0F, 5.0F, 0.7F},    // kept, on the low step
             {12.0F, 2.0F, 0.9F},   // exactly 2 from y = 0: dropped
             {15.0F, 4.5F, 1.1F},   // kept, on the high step
             {19.5F, 5.0F, 1.3F},   // 0.5 from x = 20: dropped
             {7.0F, 7.5F, 1.5F},    // kept
             {8.0F, 6.0F, 1.7F}});  // a fourth: ignored
    ASSERT_EQ(Run(*tool_, SteppedMesh()), 0);
    const double kept[3][3] = {{5.0, 5.0, 1.0}, {15.0, 4.5, 4.0}, {7.0, 7.5, 1.0}};
    for (std::uint32_t point = 0; point < 3; ++point) {
        for (std::uint32_t axis = 0; axis < 3; ++axis) {
            // Key 5, for example, is the second point's z: 4.0, from the high step at x = 15.
            const std::uint32_t key = point * 3 + axis;
            ASSERT_EQ(State(*tool_, key), 0) << key;
            EXPECT_DOUBLE_EQ(Value(*tool_, key), kept[point][axis]) << key;
        }
        const auto& feature = *tool_->GetOutputFeatures().at(point);
        const double firstX = testing::RawValueOf(*feature.GetSpecialParmeterByIndex(0));
        if (point == 1) {
            // The initial 0.0 also shows that the clearing at the start of a run passes the
            // feature by; otherwise it would be NaN.
            EXPECT_EQ(firstX, 0.0) << "an inactive feature is not written";
        } else {
            EXPECT_DOUBLE_EQ(firstX, kept[point][0]);
            EXPECT_DOUBLE_EQ(testing::RawValueOf(*feature.GetSpecialParmeterByIndex(2)), kept[point][2]);
        }
    }
}

TEST_F(BlobEdgeFilterTest, MissingHeightsLinesAndPointsLeaveNoValues) {
    SetSideLength(0.0F);
    auto mesh = SteppedMesh();
    // Row 5, column 5, the cell under the first point, so only that point loses its height.
    mesh->heights_[5 * 25 + 5] = 1e9F;
    Publish({{5.0F, 5.0F, 0.5F}, {0.0F, 3.0F, 0.5F}, {6.0F, 6.0F, 0.5F}});
    ASSERT_EQ(Run(*tool_, mesh), 0);
    EXPECT_EQ(State(*tool_, 0), 0);
    EXPECT_EQ(State(*tool_, 2), 1) << "no height where the cell is empty";
    // The point (0, 3) lies on x = 0 and 0 < 0 fails, so (6, 6) moves up to second place and its x
    // lands in key 3.
    EXPECT_DOUBLE_EQ(Value(*tool_, 3), 6.0) << "a point on an edge is dropped even at side length 0";
    EXPECT_EQ(State(*tool_, 6), 1) << "only two points passed";

    // The published points are still there, so x and y come out as before and just the heights go
    // missing.
    ASSERT_EQ(Run(*tool_, nullptr), 0);
    EXPECT_EQ(State(*tool_, 0), 0);
    EXPECT_EQ(State(*tool_, 5), 1) << "no cloud, no heights";

    // A sloped line with an unusable k can't be read, and this one line is enough to empty all
    // nine outputs although the points are unchanged.
    lines_[2]->SetLine(true, std::nan(""), 10.0, 1, 0);
    ASSERT_EQ(Run(*tool_, mesh), 0);
    for (std::uint32_t key = 0; key < 9; ++key) {
        EXPECT_EQ(State(*tool_, key), 1) << key;
        EXPECT_TRUE(std::isnan(Value(*tool_, key))) << key;
    }
    lines_[2]->SetLine(true, 0.0, 10.0);
    Publish({});
    ASSERT_EQ(Run(*tool_, mesh), 0);
    EXPECT_EQ(State(*tool_, 0), 1);
    // This point would pass, so the empty output that follows comes from the failed anchoring and
    // not from a lack of points.
    Publish({{5.0F, 5.0F, 0.5F}});
    FailAnchoring(*tool_);
    EXPECT_EQ(Run(*tool_, mesh), 4);
    EXPECT_EQ(State(*tool_, 0), 1);
}

}  // namespace
}  // namespace Quorvane::tools
