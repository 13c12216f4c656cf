/*
 * Works out angle, distance, direction and crossing for XY lines, treating a line without slope
 * apart because there b holds its x and k is not used.
 */
#include "Quorvane/Tools/PointCloud/XYLine.h"

#include <cmath>
#include <utility>

namespace Quorvane::tools {

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kRightAngle = 90.0;

}  // namespace

double XYLine::AngleDegrees() const {
    return has_slope ? std::atan(k) * kRadiansToDegrees : kRightAngle;
}

double XYLine::DistanceTo(double x, double y) const {
    if (!has_slope) {
        return std::fabs(x - b);
    }
    // Takes the line as k x - y + b = 0 and divides by the length of its normal: k = 0.75, b = 0
    // and point (0, 5) give 5 / 1.25 = 4.
    return std::fabs(k * x - y + b) / std::sqrt(1.0 + k * k);
}

void XYLine::PointAndDirection(double& x, double& y, double& dx, double& dy) const {
    if (!has_slope) {
        x = b;
        y = 0.0;
        dx = 0.0;
        dy = 1.0;
        return;
    }
    const double length = std::sqrt(1.0 + k * k);
    x = 0.0;
    y = b;
    dx = 1.0 / length;
    dy = k / length;
}

std::optional<std::pair<double, double>> XYLine::Intersection(const XYLine& first, const XYLine& second) {
    double x = 0.0;
    double y = 0.0;
    if (!first.has_slope && !second.has_slope) {
        return std::nullopt;
    }
    if (!first.has_slope) {
        x = first.b;
        y = second.k * x + second.b;
    } else if (!second.has_slope) {
        x = second.b;
        y = first.k * x + first.b;
    } else {
        if (first.k == second.k) {
            return std::nullopt;
        }
        x = (first.b - second.b) / (second.k - first.k);
        y = first.b + first.k * x;
    }
    // The test above catches only exactly equal slopes; nearly equal ones can overflow in the
    // division and end here, as do NaN inputs.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return std::nullopt;
    }
    return std::make_pair(x, y);
}

}  // namespace Quorvane::tools
