#pragma once

#include <array>
#include <vector>

namespace Quorvane::tools {

// The maximum inscribed circle of a set of plan points: the largest circle
// whose centre lies inside (or on) the points' convex hull and which holds
// none of the points inside it. Its centre is a vertex of the points'
// Voronoi diagram or a crossing of a Voronoi edge with the hull, so those
// are the only centres tried; each is measured against every point.
class LargestEmptyCircle {
public:
    using Point = std::array<double, 2>;

    // False, with centre and radius untouched, for fewer than three points,
    // points that are not finite, or points all on one line (no hull).
    static bool Find(const std::vector<Point>& points, Point& centre, double& radius);

    // The convex hull counter-clockwise, without collinear vertices.
    static std::vector<Point> Hull(std::vector<Point> points);
};

}  // namespace Quorvane::tools
