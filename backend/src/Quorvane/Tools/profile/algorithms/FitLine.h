#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Straight line z = k x + b through the valid points of one or several
// profiles, optionally restricted to axis-parallel rectangles. The shared
// reference-line fitter of the profile tools; the fits never change it.
class FitLine {
public:
    // (x, z, width, height): (x, z) the corner with the smallest X and Z.
    using Region = std::tuple<double, double, double, double>;
    // (x_min, z_min, x_max, z_max), bounds included.
    using Bounds = std::array<double, 4>;
    using ProfileList = std::vector<std::shared_ptr<scan::ProfileData>>;

    struct PointEntry {
        std::int32_t index = 0;
        double x = 0.0;
        double z = 0.0;
    };

    // Owned by the caller. k and b (and fit_k, fit_b) change only on success.
    struct LineParam {
        double k = 0.0;
        double b = 0.0;
        double outlier_percent = 40.0;  // read by the robust fitter of the line tools
        bool collect_points = false;
        std::vector<PointEntry> points;  // appended to, never cleared
        double fit_k = 0.0;
        double fit_b = 0.0;
        std::vector<PointEntry> inlier_points;   // for the robust fitter of the line tools
        std::vector<PointEntry> outlier_points;  // for the robust fitter of the line tools
    };

    void SetFitRegion(const std::pair<bool, std::vector<Region>>& regions);
    static bool BeginXScend(const Bounds& a, const Bounds& b);

    // The shared index window; see ProfileIndexWindow.
    static void GetRectIndex(double x_sample_begin, double resolution, int count, double x_min, double x_max,
                             int& first, int& last);

    // Ordinary least squares of Z on X over several profiles.
    bool GetFitLineResult1(const ProfileList& profiles, LineParam& line) const;
    // Orthogonal least squares on one profile; false for a vertical point set.
    bool GetFitLineResult2(const scan::ProfileData& profile, LineParam& line) const;
    // Orthogonal least squares over several profiles; a vertical point set
    // gives the steep line k = 10000 through (mean X, 0).
    bool GetFitLineResult2(const ProfileList& profiles, LineParam& line) const;

    bool region_enabled = false;
    std::vector<Bounds> fit_regions;
};

}  // namespace Quorvane::tools
