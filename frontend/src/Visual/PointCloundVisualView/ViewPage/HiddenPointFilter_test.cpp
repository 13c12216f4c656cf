// Which points of a cloud the filter keeps: those a nearer point in the
// same pixel does not certainly hide.

#include "Visual/PointCloundVisualView/ViewPage/HiddenPointFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quorvane::visual {
namespace {

// Camera at the origin looking along -z, a parallel projection of 20 x 20
// pixels over x and y from -10 to 10: point (x, y) lands in pixel
// (x + 10, y + 10), its distance -z; distances 0 to 100 drawn.
HiddenPointFilter::Projection Straight() {
    HiddenPointFilter::Projection m;
    m.to_view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m.to_screen = {0.1, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, -0.02, -1, 0, 0, 0, 1};
    m.clip = {0.0, 100.0};
    m.width = 20;
    m.height = 20;
    return m;
}

pcl::PointXYZRGB At(float x, float y, float z) {
    return pcl::PointXYZRGB(x, y, z, 200, 200, 200);
}

TEST(HiddenPointFilter, DropsOnlyPointsANearerOneCertainlyHides) {
    struct Case {
        pcl::PointXYZRGB point;
        bool kept;
        const char* why;
    };
    const std::vector<Case> cases = {
        {At(0.5f, 0.5f, -5.0f), true, "nearest in its pixel"},
        {At(0.3f, 0.4f, -7.0f), false, "behind the first in the same pixel"},
        {At(0.7f, 0.6f, -6.0f), false, "drawn before or after, still behind"},
        {At(2.5f, 2.5f, -5.0f), true, "a tie"},
        {At(2.4f, 2.6f, -5.000001f), true, "the other of the tie"},
        {At(4.001f, 4.5f, -5.0f), true, "too near a pixel edge to know its pixel"},
        {At(4.5f, 4.5f, -9.0f), true, "nothing certain in front of it"},
        {At(6.5f, 6.5f, 1.0f), true, "behind the camera: cut away, hides nothing"},
        {At(6.4f, 6.4f, -9.0f), true, "behind a point that is cut away"},
        {At(-8.5f, 8.5f, -50.0f), true, "alone in its pixel"},
        {At(30.0f, 0.5f, -1.0f), true, "off the screen"},
    };
    HiddenPointFilter::Cloud cloud;
    std::vector<pcl::PointXYZRGB> expected;
    for (const Case& c : cases) {
        cloud.points.push_back(c.point);
        if (c.kept) {
            expected.push_back(c.point);
        }
    }
    HiddenPointFilter filter;
    const auto kept = filter.Visible(cloud, Straight());
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(kept->points[i].x, expected[i].x) << i;
        EXPECT_EQ(kept->points[i].y, expected[i].y) << i;
        EXPECT_EQ(kept->points[i].z, expected[i].z) << i;
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        bool found = false;
        for (const auto& p : kept->points) {
            found = found || (p.x == cases[i].point.x && p.y == cases[i].point.y && p.z == cases[i].point.z);
        }
        EXPECT_EQ(found, cases[i].kept) << cases[i].why;
    }

    // A point on a far-off depth buffer step: under a far plane 1e6 away a
    // step is larger than the two points' gap, both stay.
    HiddenPointFilter::Projection deep = Straight();
    deep.clip = {0.0, 1e6};
    HiddenPointFilter::Cloud close;
    close.points = {At(0.5f, 0.5f, -5.0f), At(0.4f, 0.4f, -5.1f)};
    EXPECT_EQ(filter.Visible(close, deep), nullptr) << "nothing dropped: the cloud itself is drawn";
    EXPECT_NE(filter.Visible(close, Straight()), nullptr);
}

TEST(HiddenPointFilter, AnEmptyViewOrCloudDropsNothing) {
    HiddenPointFilter filter;
    HiddenPointFilter::Cloud cloud;
    EXPECT_EQ(filter.Visible(cloud, Straight()), nullptr);
    cloud.points = {At(0.5f, 0.5f, -5.0f), At(0.4f, 0.4f, -7.0f)};
    HiddenPointFilter::Projection none = Straight();
    none.width = 0;
    EXPECT_EQ(filter.Visible(cloud, none), nullptr);
}

}  // namespace
}  // namespace Quorvane::visual
