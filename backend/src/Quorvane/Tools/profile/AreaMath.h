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

class FitLine;

// Cross-sectional area of a profile above or below a base line (the X axis
// or a line fitted through the profile), or between two profiles, with its
// centroid. Each accepted sample is one strip of the x step's width; gaps no
// wider than the maximum gap are bridged by linear interpolation. Used by
// the area tool on the thread that runs the job.
class AreaMath {
public:
    struct ActiveInputParm {
        double max_gap = 0.2;
        std::int32_t side = 0;      // 0 above the base line, 1 below
        std::int32_t baseline = 0;  // 0 the X axis, 1 a fitted line
        bool region_enabled = false;
        std::tuple<double, double, double, double> region{0.0, 0.0, 0.0, 0.0};  // x, z, width, height
    };
    // x1, z1, x2, z2 of one drawn strip.
    using Segment = std::array<double, 4>;
    struct GetArea {
        double area = 0.0;
        double center_x = 0.0;
        double center_z = 0.0;
        double slope = 0.0;
        double intercept = 0.0;
        std::vector<Segment> segments;
    };

    AreaMath();

    void SetInputParam(const ActiveInputParm& param) { param_ = param; }
    const ActiveInputParm& InputParam() const { return param_; }

    // Sample indices [left, right] whose x lies in [x, x + width]; left >=
    // count or right < 0 means the range misses the profile.
    static void GetRoiIndex(double origin, double step, int count, double x, double width, int& left,
                            int& right);

    // One profile against the base line. True when at least one strip was
    // drawn; only then are the centre fields set (no number for a zero area).
    bool Compute1(const scan::ProfileData& profile, GetArea& result) const;
    // The area between the first and the second profile (both read only).
    bool Compute1(const std::vector<const scan::ProfileData*>& profiles, GetArea& result) const;

    // The fitter of the base line; the caller sets its fit regions.
    std::shared_ptr<FitLine> fit_line;

private:
    struct Columns;
    bool Compute2(const Columns& columns, GetArea& result) const;

    ActiveInputParm param_;
};

}  // namespace Quorvane::tools
