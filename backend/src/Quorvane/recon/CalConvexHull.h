#pragma once

#include <utility>
#include <vector>

namespace Quorvane::scan {

// Convex hull of 2-D points by Sklansky's scan over the x-sorted points, in
// four monotone chains meeting at the lowest and the highest point. The
// points are sorted in place (x, then y, ascending) and the hull is given
// as indices into the sorted list: clockwise with y up, from index 0, its
// first index not repeated, points inside an edge and duplicates left out.
// Points with a coordinate that is not finite are removed before the sort.
// Stateless.
class CalConvexHull {
public:
    using Point = std::pair<double, double>;

    static bool HullCmp(const Point& a, const Point& b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    }

    // The hull's indices go in front of what hull holds; an empty point
    // list clears it.
    void ConvexHull(std::vector<Point>& points, std::vector<int>& hull) const;
};

}  // namespace Quorvane::scan
