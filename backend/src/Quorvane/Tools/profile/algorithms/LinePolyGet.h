#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Polynomial base curve z(x) of one profile, refined by leaving out the
// points that stand too far above it, and the raised strip found against
// it: the run of points on or above the curve that is wide and high enough.
// One per curve-strip tool, used on the thread that runs the job.
class LinePolyGet {
public:
    using Rect = std::tuple<double, double, double, double>;  // x, z, width, height
    // left x, left z, right x, right z, chord width, mean height, normal angle (radians)
    using Result = std::array<double, 7>;

    // Fits the polynomial of degree `order` to the points whose z lies
    // strictly between zLow and zHigh, in coordinates normalised by their
    // means and spreads. False, nothing fitted, for a degree below 0 or above 100.
    bool fitpoly(const std::vector<double>& x, const std::vector<double>& z, double zLow, double zHigh);
    // The strip of one profile; result written only when true.
    bool compute_new(const scan::ProfileData& profile, double minWidth, double heightThreshold,
                     double outlierPercent, std::int32_t maxGap, std::int32_t iterations, Result& result);
    // The fitted curve's height at x.
    double CurveAt(double x) const;

    bool use_region = false;
    Rect region{0.0, 0.0, 0.0, 0.0};
    std::vector<double> coefficients;  // highest power first, in normalised coordinates
    double x_mean = 0.0;
    double z_mean = 0.0;
    double x_scale = 0.0;
    double z_scale = 0.0;
    std::int32_t order = 1;

private:
    // Heights above the curve along its normal, of points 1 .. n - 2.
    void Residuals(const std::vector<double>& x, const std::vector<double>& z,
                   std::vector<double>& residuals) const;
    void Refine(const std::vector<double>& x, const std::vector<double>& z, double zLow, double zHigh,
                double heightThreshold, double outlierPercent, std::int32_t iterations,
                std::vector<double>& residuals);
};

}  // namespace Quorvane::tools
