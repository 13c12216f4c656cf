#pragma once

// Exact point-in-region tests of the measuring plane (no tolerance) and the
// circle and ellipse region records of the surface tools. Millimetres and
// degrees; a region's own axes are the grid's turned by its angle.

#include <utility>
#include <vector>

namespace Quorvane::tools {

using RegionPoint = std::pair<double, double>;
using RegionPolygon = std::vector<RegionPoint>;

struct CircleRegion {
    // The rectangle part: corner, sizes, height band and angle.
    double x = 0.0, y = 0.0, z = 0.0, width = 0.0, length = 0.0, height = 0.0, angle = 0.0;
    double innerRadius = 0.0;
    double sectorStartAngle = 0.0;
    double sectorAngleRange = 360.0;
    double outerRadius = 0.0;
};

struct EllipseRegion {
    double x = 0.0, y = 0.0, z = 0.0, width = 0.0, length = 0.0, height = 0.0, angle = 0.0;
    double innerAxisX = 0.0;  // full lengths along the region's own axes
    double innerAxisY = 0.0;
    double sectorStartAngle = 0.0;
    double sectorAngleRange = 360.0;
    double outerAxisX = 0.0;
    double outerAxisY = 0.0;
};

// The point turned counter-clockwise about the centre.
RegionPoint rotation(const RegionPoint& point, const RegionPoint& centre, double angle);
// Crossing test; a point on an edge or vertex is inside.
bool isInPolygon(const RegionPoint& point, const RegionPolygon& polygon);
// Ring sector tests about the region's centre; the centre itself is never inside.
bool isInCircle(const RegionPoint& point, const RegionPoint& centre, const CircleRegion& region);
bool isInEllipse(const RegionPoint& point, const RegionPoint& centre, const EllipseRegion& region);
// Whether a direction (degrees, 0 .. 360) lies in the sector; a sector may
// run past 360.
bool isInSector(double direction, double start, double range);

}  // namespace Quorvane::tools

// p on the closed segment a-b (exactly collinear).
bool onSegment(Quorvane::tools::RegionPoint p, Quorvane::tools::RegionPoint a,
               Quorvane::tools::RegionPoint b);
