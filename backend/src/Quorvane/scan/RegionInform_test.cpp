/*
 * Pins down the edge cases of the region code: points on the outline, incomplete vertex maps,
 * signed and turned rectangles, and scan lines that touch vertices or level edges. Most expected
 * numbers are small enough to work out by hand from the shapes given.
 */
#include "Quorvane/scan/RegionInform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::scan {
namespace {

TEST(Region, PolygonTestsCountTheOutlineAsInside) {
    const RegionInform::Polygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        double x, y;
        bool inside;
    };
    // At y = 5 the right edge lies at x = 10, so 10.0005 is within the 0.001 tolerance and 10.01
    // is not. The point (5, 10) is caught by the level-edge check, as the half-open range leaves
    // out the top.
    const Case cases[] = {{5, 5, true},      {10, 5, true}, {0, 0, true},     {10.0005, 5, true},
                          {10.01, 5, false}, {5, 10, true}, {5, -0.1, false}, {-3, 5, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(RegionInform::IsInterPolygon(c.x, c.y, square), c.inside) << c.x << "," << c.y;
    }
    EXPECT_FALSE(RegionInform::IsInterPolygon(0, 0, {}));
}

TEST(Region, VertexMapsNeedEveryNumberFromOne) {
    RegionInform region;
    // Three entries pass the size check, so it is the missing number 3 that fails this one.
    EXPECT_FALSE(region.SetRegionInform({{1, {0, 0}}, {2, {1, 0}}, {4, {1, 1}}}));
    EXPECT_FALSE(region.valid_);
    EXPECT_FALSE(region.SetRegionInform({{1, {0, 0}}, {2, {1, 0}}}));
    ASSERT_TRUE(region.SetRegionInform({{1, {0, 0}}, {2, {4, -1}}, {3, {2, 3}}}));
    EXPECT_TRUE(region.valid_);
    EXPECT_TRUE(region.IsFreePolygon());
    EXPECT_EQ(region.x_max_, 4.0);
    EXPECT_EQ(region.y_min_, -1.0);
    EXPECT_EQ(region.y_max_, 3.0);
}

TEST(Region, RectanglesTakeAbsoluteSizesAndTheirHeightWindow) {
    RegionInform region;
    // The x extent runs from 10 back to 10 - 4 = 6, and the height window is 1 to 4.
    ASSERT_TRUE(region.SetRegionInform(RegionInform::Rectangle{10, 0, 1, -4, 2, 3, 0}));
    EXPECT_EQ(region.x_min_, 6.0);
    EXPECT_EQ(region.x_max_, 10.0);
    EXPECT_EQ(region.size_x_, 4.0);
    EXPECT_TRUE(region.IsInterRegion(1000, -1000, 2));  // no angle: no outline test
    EXPECT_FALSE(region.IsInterRegion(8, 1, 4.5));
    ASSERT_TRUE(region.SetRegionInform(RegionInform::Rectangle{0, 0, 1, 4, 2, -3, 0}));
    for (const double z : {-2.0, 0.0, 1.0, 2.0}) {
        EXPECT_FALSE(region.IsInterRegion(1, 1, z)) << z;  // a negative depth passes nothing
    }
    // Turning the 4 by 2 rectangle about (2, 1) gives x 1..3 and y -1..3; the near comparisons
    // absorb the rounding of the cosine of 90 degrees.
    ASSERT_TRUE(region.SetRegionInform(RegionInform::Rectangle{0, 0, 0, 4, 2, 1, 90}));
    ASSERT_EQ(region.polygon_.size(), 4u);
    EXPECT_NEAR(region.x_min_, 1.0, 1e-12);
    EXPECT_NEAR(region.x_max_, 3.0, 1e-12);
    EXPECT_NEAR(region.y_min_, -1.0, 1e-12);
    // This point lies above the unturned top at y = 2, so it passes only if the turned outline is
    // used.
    EXPECT_TRUE(region.IsInterRegion(2, 2.5, 0.5));
    EXPECT_FALSE(region.IsInterRegion(3.5, 1, 0.5));
}

TEST(Region, ScanLinesCrossTheOutlineOncePerPassage) {
    // A diamond with vertices on the lines y = 0, 1, 2 and a flat top edge at y = 3.
    const RegionInform::Polygon shape{{2, 0}, {4, 1}, {3, 3}, {1, 3}, {0, 1}};
    std::vector<std::vector<RegionInform::Vertex>> out;
    ASSERT_TRUE(RegionInform::GetIntersectionPoints(0, 3, 1, 0, 100, shape, out));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], (std::vector<RegionInform::Vertex>{{2, 0}, {2, 0}}));  // lowest vertex: twice
    EXPECT_EQ(out[1], (std::vector<RegionInform::Vertex>{{0, 1}, {4, 1}}));  // passing vertices: once each
    // At y = 2 the slanted sides are crossed at x = 0.5 and x = 3.5.
    EXPECT_EQ(out[2].size(), 2u);
    EXPECT_EQ(out[3], (std::vector<RegionInform::Vertex>{{1, 3}, {3, 3}}));  // the flat edge's two ends
    // A start that is no number begins at the origin's line.
    std::vector<std::vector<RegionInform::Vertex>> fromOrigin;
    // A NaN start makes k NaN, which fails the k >= 0 comparison.
    ASSERT_TRUE(RegionInform::GetIntersectionPoints(std::nan(""), 3, 1, 0, 100, shape, fromOrigin));
    EXPECT_EQ(fromOrigin, out);
    const RegionInform::Polygon peak{{0, 0}, {2, 2}, {4, 0}};
    // Results are appended, so without clearing, out[0] would still be the first line of the
    // earlier walk.
    out.clear();
    ASSERT_TRUE(RegionInform::GetIntersectionPoints(2, 2, 1, 0, 100, peak, out));
    EXPECT_TRUE(out[0].empty());  // a highest vertex gives none
    for (const double pitch : {0.0, -1.0, std::nan("")}) {
        EXPECT_FALSE(RegionInform::GetIntersectionPoints(0, 1e9, pitch, 0, 1e9, shape, out)) << pitch;
    }
    out.clear();
    // The range would need about 1e15 lines, so only the cap ends this loop.
    RegionInform::GetIntersectionPoints(0, 1e12, 1e-3, 0, 1e12, shape, out);
    EXPECT_EQ(out.size(), 60000u);  // held to the count limit
}

}  // namespace
}  // namespace Quorvane::scan
