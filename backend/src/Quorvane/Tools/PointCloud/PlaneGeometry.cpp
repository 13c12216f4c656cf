/*
 * Converts a plane between its form as two angles with a distance and its form as z over x and y,
 * and measures points against it. ToSlopes builds the unit normal through Normal and divides by
 * its z component, while FromSlopes works the angles out directly. The two undo each other because
 * both take the y angle after the cosine of the x angle.
 */
#include "Quorvane/Tools/PointCloud/PlaneGeometry.h"

#include <cmath>

namespace Quorvane::tools {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

}  // namespace

bool PlaneGeometry::Normal(double xAngleDegrees, double yAngleDegrees, Vector& normal) {
    if (!std::isfinite(xAngleDegrees) || !std::isfinite(yAngleDegrees)) {
        return false;
    }
    const double xAngle = xAngleDegrees * kDegreesToRadians;
    const double yAngle = yAngleDegrees * kDegreesToRadians;
    // At 90 degrees the rounded angle lies just off the pole, so the tangent is about 1.6e16 but
    // finite, and dividing by q gives a horizontal normal.
    const double xTan = std::tan(xAngle);
    const double t = -std::tan(yAngle) / std::cos(xAngle);
    const double q = std::sqrt(1.0 + xTan * xTan + t * t);
    normal = {t / q, -xTan / q, 1.0 / q};
    return std::isfinite(q);
}

double PlaneGeometry::Length(const Vector& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

bool PlaneGeometry::FromSlopes(const Slopes& slopes, Angles& plane) {
    if (!std::isfinite(slopes.x_slope) || !std::isfinite(slopes.y_slope) || !std::isfinite(slopes.height)) {
        return false;
    }
    const double xAngle = std::atan(slopes.y_slope);
    // Normal has tan Y / cos X as the x slope, so the cosine moves to this side: slopes 0.5 and
    // -0.25 give atan(0.5 * 0.970), about 25.88 degrees.
    const double yAngle = std::atan(slopes.x_slope * std::cos(xAngle));
    const double tiltLength =
        std::sqrt(1.0 + slopes.x_slope * slopes.x_slope + slopes.y_slope * slopes.y_slope);
    plane.x_angle = xAngle * kRadiansToDegrees;
    plane.y_angle = yAngle * kRadiansToDegrees;
    plane.distance = slopes.height / tiltLength;
    return true;
}

bool PlaneGeometry::ToSlopes(const Angles& plane, Slopes& slopes) {
    Vector normal{};
    if (!Normal(plane.x_angle, plane.y_angle, normal) || !std::isfinite(plane.distance)) {
        return false;
    }
    slopes.x_slope = -normal[0] / normal[2];
    slopes.y_slope = -normal[1] / normal[2];
    // The height is where the plane meets x = y = 0, so n . p = D shrinks to normal[2] * z = D.
    slopes.height = plane.distance / normal[2];
    return true;
}

double PlaneGeometry::SignedDistance(const Vector& normal, double distance, const Vector& point) {
    return normal[0] * point[0] + normal[1] * point[1] + normal[2] * point[2] - distance;
}

}  // namespace Quorvane::tools
