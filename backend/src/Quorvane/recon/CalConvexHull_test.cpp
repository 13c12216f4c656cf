/*
 * Checks the hull on small sets with known results, on pseudo-random sets and on input with NaN
 * and infinity. Expected indices refer to the sorted points, not to the order in which a test
 * lists them. HullOf returns those indices, while HullCorners looks up the coordinates where these
 * are easier to read.
 */
#include "Quorvane/recon/CalConvexHull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::scan {
namespace {

using HullPoints = std::vector<CalConvexHull::Point>;

std::vector<int> HullOf(HullPoints points) {
    std::vector<int> hull;
    CalConvexHull().ConvexHull(points, hull);
    return hull;
}

// The lookup must use the same list that was passed in, since ConvexHull reorders it before it
// numbers the corners.
HullPoints HullCorners(HullPoints points) {
    std::vector<int> hull;
    CalConvexHull().ConvexHull(points, hull);
    HullPoints corners;
    for (int index : hull) {
        corners.push_back(points[static_cast<std::size_t>(index)]);
    }
    return corners;
}

// Negative when b lies to the right of the line from o to a, zero when the three are in line.
// Around a clockwise hull each turn is therefore negative.
double HullCross(const CalConvexHull::Point& o, const CalConvexHull::Point& a, const CalConvexHull::Point& b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

TEST(CalConvexHullTest, KnownHulls) {
    EXPECT_TRUE(HullOf({}).empty());
    EXPECT_EQ(HullOf({{3, 4}}), (std::vector<int>{0}));
    EXPECT_EQ(HullOf({{3, 4}, {3, 4}, {3, 4}}), (std::vector<int>{0}));
    // The points are given in reverse: (0, 0) sorts to index 0 and (2, 1) to index 1.
    EXPECT_EQ(HullOf({{2, 1}, {0, 0}}), (std::vector<int>{0, 1}));
    EXPECT_EQ(HullOf({{0, 0}, {1, 1}, {2, 0}, {1, -1}}), (std::vector<int>{0, 2, 3, 1}));
    HullPoints grid;
    for (int x = 0; x <= 2; ++x) {
        for (int y = 0; y <= 2; ++y) {
            grid.emplace_back(x, y);
        }
    }
    // Of the nine grid points only the four corners stay; edge midpoints such as (0, 1) and the
    // centre must go.
    EXPECT_EQ(HullCorners(grid), (HullPoints{{0, 0}, {0, 2}, {2, 2}, {2, 0}}));
    EXPECT_EQ(HullOf({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), (std::vector<int>{0, 3}));
    EXPECT_EQ(HullOf({{0, 0}, {1, 0}, {2, 0}}), (std::vector<int>{0, 2}));
    EXPECT_EQ(HullOf({{0, 0}, {0, 1}, {0, 2}}), (std::vector<int>{0, 2}));
    // Duplicates sort next to each other, at 0 and 1 and at 2 and 3, and the hull names the first
    // of each pair.
    EXPECT_EQ(HullOf({{0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 0}}), (std::vector<int>{0, 2, 4}));
}

TEST(CalConvexHullTest, SortsInPlaceAndKeepsEarlierEntries) {
    HullPoints points{{2, 0}, {0, 0}, {1, 1}};
    std::vector<int> hull{7};
    CalConvexHull().ConvexHull(points, hull);
    EXPECT_EQ(points, (HullPoints{{0, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(hull, (std::vector<int>{0, 1, 2, 7}));
    HullPoints none;
    // An empty point list clears even the entries left from the call before.
    CalConvexHull().ConvexHull(none, hull);
    EXPECT_TRUE(hull.empty());
}

TEST(CalConvexHullTest, RandomSetsGiveAConvexHullHoldingEveryPoint) {
    unsigned state = 12345u;
    // A fixed seed makes each run repeat the same sets. With 32-bit unsigned values the upper 24
    // bits are scaled to the range from -10 up to, but not including, 10.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 20.0 - 10.0;
    };
    for (int round = 0; round < 50; ++round) {
        HullPoints points;
        const int count = 3 + round * 7;
        for (int i = 0; i < count; ++i) {
            // Rounding x leaves at most 21 different values, so many points share an x and the
            // sort has to order them by y. Sets grow from 3 to 346 points.
            points.emplace_back(std::round(next()), next());
        }
        std::vector<int> hull;
        CalConvexHull().ConvexHull(points, hull);
        ASSERT_GE(hull.size(), 3u) << round;
        for (std::size_t k = 0; k < hull.size(); ++k) {
            const auto& a = points[static_cast<std::size_t>(hull[k])];
            // The modulo closes the polygon, so the edge from the last corner back to the first is
            // tested too.
            const auto& b = points[static_cast<std::size_t>(hull[(k + 1) % hull.size()])];
            const auto& c = points[static_cast<std::size_t>(hull[(k + 2) % hull.size()])];
            EXPECT_LT(HullCross(a, b, c), 0.0) << "clockwise and strictly convex, round " << round;
            for (const auto& p : points) {
                // Corners of the edge itself give about 0, hence the small tolerance; the turn
                // test above allows none.
                EXPECT_LE(HullCross(a, b, p), 1e-9) << "every point on the inner side, round " << round;
            }
        }
    }
}

TEST(CalConvexHullTest, PointsThatAreNotFiniteAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    HullPoints points{{nan, 0}, {0, 0}, {1, inf}, {2, 0}, {1, 1}, {0, nan}};
    std::vector<int> hull;
    CalConvexHull().ConvexHull(points, hull);
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(hull, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace Quorvane::scan
