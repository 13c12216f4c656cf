#pragma once

#include <array>

namespace Quorvane::tools {

// The one reading of a plane feature that every 3-D tool follows. From the
// "x angle" X and "y angle" Y (degrees) the plane's unit normal is
// n = (-tan Y / cos X, -tan X, 1) / |...|, its z component positive; the
// "distance" D is the signed offset of the plane from the origin along n,
// so the plane is n . p = D. The plane z = sx x + sy y + z0 has
// X = atan sy, Y = atan(sx cos X) and D = z0 / sqrt(1 + sx^2 + sy^2).
class PlaneGeometry {
public:
    using Vector = std::array<double, 3>;

    struct Angles {
        double x_angle = 0.0;  // degrees
        double y_angle = 0.0;  // degrees
        double distance = 0.0;
    };
    // z = x_slope x + y_slope y + height.
    struct Slopes {
        double x_slope = 0.0;
        double y_slope = 0.0;
        double height = 0.0;
    };

    // The unit normal (t, -tan x, 1) / sqrt(1 + tan^2 x + t^2) with
    // t = -tan y / cos x; false for an angle that is not finite.
    static bool Normal(double xAngleDegrees, double yAngleDegrees, Vector& normal);
    static double Length(const Vector& v);
    // The plane feature of a fitted z = sx x + sy y + z0; false for values
    // that are not finite.
    static bool FromSlopes(const Slopes& slopes, Angles& plane);
    // The inverse: the fitted form of a plane feature; false where Normal
    // refuses or the distance is not finite.
    static bool ToSlopes(const Angles& plane, Slopes& slopes);
    // Signed distance of a point from the plane n . p = distance, positive
    // on the side the normal points to.
    static double SignedDistance(const Vector& normal, double distance, const Vector& point);
};

}  // namespace Quorvane::tools
