/*
 * Decides whether a 2-D point lies in a polygon, a ring sector or an elliptical ring sector, and
 * turns points about a centre. The circle and ellipse tests bring the point into the region's own
 * axes, check it against the inner and outer bounds, and then hand its direction to isInSector.
 * The polygon test counts edge crossings after onSegment has claimed the points on the boundary.
 * Angles are passed in degrees.
 */
#include "Quorvane/Tools/PointCloud/PointInRegion.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kRadian = 57.29577951308232;

// The point in the region's own axes, relative to the centre.
RegionPoint Local(const RegionPoint& p, const RegionPoint& c, double angle) {
    const double dx = p.first - c.first;
    const double dy = p.second - c.second;
    // The negative angle undoes the region's turn: with a region at 90 degrees, a point at (0, 1)
    // from the centre becomes (1, 0).
    const double t = angle * -kDegree;
    return {dx * std::cos(t) - dy * std::sin(t), dx * std::sin(t) + dy * std::cos(t)};
}

// Direction of a local point counter-clockwise from the own x axis, 0 .. 360.
double Direction(const RegionPoint& local) {
    // At the centre d is 0 and the direction becomes NaN, which isInSector answers with false for
    // any range.
    const double d = std::sqrt(local.first * local.first + local.second * local.second);
    double a = std::acos(local.first / d) * kRadian;
    // acos covers only 0 to 180, so the lower half is mirrored: (0, -1) gives 90 and then 270.
    if (local.second < 0.0) {
        a = 360.0 - a;
    }
    return a;
}

}  // namespace

RegionPoint rotation(const RegionPoint& point, const RegionPoint& centre, double angle) {
    const double t = angle * kDegree;
    const double dx = point.first - centre.first;
    const double dy = point.second - centre.second;
    return {centre.first + dx * std::cos(t) - dy * std::sin(t),
            centre.second + dx * std::sin(t) + dy * std::cos(t)};
}

bool isInPolygon(const RegionPoint& point, const RegionPolygon& polygon) {
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const RegionPoint& a = polygon[i];
        // The modulo closes the polygon from the last corner to the first. An empty polygon never
        // enters the loop and yields false.
        const RegionPoint& b = polygon[(i + 1) % n];
        if (onSegment(point, a, b)) {
            return true;
        }
        // A corner level with the point counts as not above it, so a crossing through a corner
        // shared by two edges is not counted twice.
        if (a.second == b.second || ((a.second - point.second > 0.0) == (b.second - point.second > 0.0))) {
            continue;
        }
        // t is the point's x minus the x where the edge crosses its level, so a negative t is a
        // crossing to the right. For (1, 1) in a square from 0 to 4, the right edge gives -3 and
        // flips, the left gives 1 and does not.
        const double t =
            (point.second - a.second) * (a.first - b.first) / (b.second - a.second) + (point.first - a.first);
        if (t < 0.0) {
            inside = !inside;
        }
    }
    return inside;
}

bool isInSector(double direction, double start, double range) {
    if (range >= 360.0) {
        return direction == direction;  // every direction but NaN
    }
    // The double fmod brings negative starts into 0 to 360, so -90 becomes 270. A sector may then
    // pass through 0: start 350, range 30 and direction 10 give offset 20, which is inside. The
    // start belongs to the sector, the end does not.
    const double from = std::fmod(std::fmod(start, 360.0) + 360.0, 360.0);
    const double offset = std::fmod(direction - from + 360.0, 360.0);
    return offset < range;
}

bool isInCircle(const RegionPoint& point, const RegionPoint& centre, const CircleRegion& region) {
    const RegionPoint local = Local(point, centre, region.angle);
    const double d = std::sqrt(local.first * local.first + local.second * local.second);
    // Both radii count as inside, and the negated comparison also turns away a NaN distance.
    if (region.outerRadius < d || !(region.innerRadius <= d)) {
        return false;
    }
    return isInSector(Direction(local), region.sectorStartAngle, region.sectorAngleRange);
}

bool isInEllipse(const RegionPoint& point, const RegionPoint& centre, const EllipseRegion& region) {
    const RegionPoint local = Local(point, centre, region.angle);
    const auto square = [](double v) { return v * v; };
    // The factor 2 is there because the axes are full lengths: an outer axis of 10 ends at 5,
    // where (2 * 5 / 10)^2 = 1.
    const double inner =
        square(2.0 * local.second / region.innerAxisY) + square(2.0 * local.first / region.innerAxisX);
    const double outer =
        square(2.0 * local.second / region.outerAxisY) + square(2.0 * local.first / region.outerAxisX);
    // With inner axes of 0 the inner sum is infinite or NaN, neither of which is below 1, so the
    // ellipse has no hole.
    if (!(outer <= 1.0) || inner < 1.0) {
        return false;
    }
    return isInSector(Direction(local), region.sectorStartAngle, region.sectorAngleRange);
}

}  // namespace Quorvane::tools

// A zero cross product puts p on the line through a and b, and a dot product of at most 0 puts it
// between them or on an end. For a (0, 0) and b (2, 2), p (1, 1) gives -2 and is on the segment, p
// (3, 3) gives 6 and is not. The comparison is exact, without tolerance.
bool onSegment(Quorvane::tools::RegionPoint p, Quorvane::tools::RegionPoint a,
               Quorvane::tools::RegionPoint b) {
    const double ux = a.first - p.first, uy = a.second - p.second;
    const double vx = b.first - p.first, vy = b.second - p.second;
    return ux * vy - uy * vx == 0.0 && ux * vx + uy * vy <= 0.0;
}
