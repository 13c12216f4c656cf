#pragma once

#include <optional>

namespace Quorvane::tools {

// A straight line in the cloud's XY plane as the 3-D tools read a line
// feature: y = k x + b, or, for a line without slope, the line x = b.
struct XYLine {
    bool has_slope = true;
    double k = 0.0;
    double b = 0.0;

    static XYLine Sloped(double slope, double intercept) { return {true, slope, intercept}; }
    static XYLine ParallelToY(double x) { return {false, 0.0, x}; }

    // Angle of the line to the X axis, degrees in (-90, 90]; 90 without slope.
    double AngleDegrees() const;
    // XY distance of a point from the line.
    double DistanceTo(double x, double y) const;
    // A point of the line and its direction (unit length).
    void PointAndDirection(double& x, double& y, double& dx, double& dy) const;
    // The crossing point of two lines; none for parallel lines or a result
    // that is not finite.
    static std::optional<std::pair<double, double>> Intersection(const XYLine& first, const XYLine& second);
};

}  // namespace Quorvane::tools
