#pragma once

#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Corners of a profile: the local slope angles split into runs of nearly
// constant slope by a penalised change-point search over prefix sums (PELT),
// each change point then refined within one step. Works on profiles on a
// uniform grid. A plain object of settings owned by one tool; compute keeps
// nothing between calls.
class DetectCorner {
public:
    struct IntegralData {
        int start = 0;  // first valid index
        int end = 0;    // last valid index
        // angle_sums[i + 1] - angle_sums[i] is the angle of point start + i.
        std::vector<double> angle_sums;
        std::vector<double> squared_sums;
    };

    // "Top": the slope falls across the corner (z up); "bottom": it rises.
    struct CornerResult {
        bool left_top_found = false;
        double left_top_x = 0.0;
        double left_top_z = 0.0;
        bool left_bottom_found = false;
        double left_bottom_x = 0.0;
        double left_bottom_z = 0.0;
        double corner_x = 0.0;  // the sharpest corner
        double corner_z = 0.0;
        bool right_top_found = false;
        double right_top_x = 0.0;
        double right_top_z = 0.0;
        bool right_bottom_found = false;
        double right_bottom_x = 0.0;
        double right_bottom_z = 0.0;
    };

    // True when at least one profile reached the change-point search; the
    // result then holds the corners of the profile with the sharpest corner.
    // False, result untouched, for an empty list, a first profile off a
    // usable grid, or no profile with enough valid points.
    bool compute(const std::vector<scan::ProfileData>& profiles, CornerResult& result) const;
    // heights := the profile's z with interior gaps bridged linearly; first
    // and last: the first and last valid index (-1 when none). True when
    // last - first reaches the minimum point count.
    bool LinearInterpolation(const scan::ProfileData& profile, std::vector<double>& heights, int& first,
                             int& last) const;
    // Ascending change points from data.start to data.end; z are the
    // profile's own heights (validity of candidates and refinements).
    void pelt(const IntegralData& data, std::vector<int>& change_points, const std::vector<double>& z) const;

    bool region_enabled = false;
    double z_max = 0.0;
    double z_min = 0.0;
    double x_max = 0.0;
    double x_min = 0.0;
    int min_point_count = 10;
    double penalty = 2.0;
    int step = 2;

private:
    // Measured and, with the region on, within [z_min, z_max]: the test of
    // the single split and the refinement.
    bool IsValid(double z) const;
    bool IsValidAt(const std::vector<double>& z, int index) const;
    // Measured and, with the region on, strictly inside (z_min, z_max): the
    // test of gap filling and of admitting candidates.
    bool IsInside(double z) const;
    bool IsInsideAt(const std::vector<double>& z, int index) const;
    // Missing, or with the region on below z_min or above z_max: a point
    // that gap filling bridges over.
    bool IsOutside(double z) const;
    void SearchGrid(const IntegralData& data, std::vector<int>& change_points, const std::vector<double>& z) const;
    void SplitOnce(const IntegralData& data, std::vector<int>& change_points, const std::vector<double>& z) const;
    void Refine(const IntegralData& data, std::vector<int>& change_points, const std::vector<double>& z) const;
};

}  // namespace Quorvane::tools
