#pragma once

#include <array>
#include <cmath>

namespace Quorvane::tools {

// A reference line z = slope x + intercept of the strip and groove searches.
struct BaseLine {
    using Point = std::array<double, 2>;

    double slope = 0.0;
    double intercept = 0.0;

    double At(double x) const { return slope * x + intercept; }
    // Vertical difference, positive above.
    double Residual(double x, double z) const { return z - At(x); }
    // Signed perpendicular distance, positive above.
    double Distance(double x, double z) const { return Residual(x, z) / std::sqrt(1.0 + slope * slope); }
    // The perpendicular projection onto the line.
    Point Foot(const Point& p) const {
        const double fx = (p[0] + (p[1] - intercept) * slope) / (1.0 + slope * slope);
        return {fx, At(fx)};
    }
};

}  // namespace Quorvane::tools
