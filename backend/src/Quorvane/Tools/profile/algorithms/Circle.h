#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Circle fits to the valid points of profiles: algebraic least squares, a
// fixed-radius centre search, and RANSAC with residual trimming and an
// inlier refit. The shared circle fitter of the profile tools.
class Circle {
public:
    using ProfileList = std::vector<std::shared_ptr<scan::ProfileData>>;
    // (x_min, x_max, z_min, z_max), bounds included.
    using Bounds = std::array<double, 4>;
    using PointF = std::array<float, 2>;  // (x, z)

    struct CircleResult {
        double center_x = 0.0;
        double center_z = 0.0;
        double radius = 0.0;
        double std_dev = 0.0;
        double min_error = 0.0;
        double min_error_x = 0.0;
        double min_error_z = 0.0;
        double max_error = 0.0;
        double max_error_x = 0.0;
        double max_error_z = 0.0;
        double end_x = 0.0;
        double end_z = 0.0;
    };

    bool GetFitCircleResult2(const ProfileList& profiles, CircleResult& result);
    bool fitCircleResult2(const ProfileList& profiles, double radius, CircleResult& result);
    bool GetCircleNew(const ProfileList& profiles, double trim_percent, double threshold,
                      CircleResult& result);

    // False for fewer than four points; accepted (when given) tells whether a
    // candidate was taken into the outputs.
    bool fitcircle_RANSAC(const std::vector<PointF>& points, int iterations, double threshold,
                          double& center_x, double& center_z, double& radius, bool* accepted = nullptr) const;
    bool fitcircle_LMS(const std::vector<PointF>& points, double reference_x, double reference_z,
                       double threshold, double& center_x, double& center_z, double& radius);
    // Moves the centre in result to fit the points at radius R; false when
    // no point lies off the centre.
    static bool fitCircleResult1(const std::vector<double>& xs, const std::vector<double>& zs, double radius,
                                 CircleResult& result);
    static void GetResult(const std::vector<double>& xs, const std::vector<double>& zs, CircleResult& result);
    static bool BeginXScend(const Bounds& a, const Bounds& b);

    bool compute_errors = false;
    std::array<double, 2> reference_point{};
    bool region_enabled = false;
    std::vector<Bounds> fit_regions;

private:
    struct TakenPoints;
    bool SelectPoints(const ProfileList& profiles, bool checkFirstProfile, TakenPoints& taken) const;
};

}  // namespace Quorvane::tools
