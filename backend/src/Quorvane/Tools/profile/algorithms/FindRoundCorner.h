#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// One rounded edge on one profile: the flat surface line, the circle of
// nominal radius that touches it and follows the arc, a free circle fit of
// the arc points and the edge point where the arc has turned by the edge
// angle (or where that point's tangent meets the surface line).
class FindRoundCorner {
public:
    struct RoundCornerParam {
        bool from_left = true;
        double max_void_width = 0.0;  // mm
        double max_void_depth = 0.0;  // mm
        double surface_width = 5.0;   // mm
        double surface_offset = 2.0;  // mm
        double nominal_radius = 2.0;  // mm
        double edge_angle = 90.0;     // degrees
        std::int32_t edge_type = 0;   // 0 on the arc, 1 tangent meets surface line
    };

    // Circle of fixed radius whose centre is moved to fit points while it
    // touches the line z = k x + b.
    class OptcalRCircle {
    public:
        using Normal = std::array<double, 3>;  // XX, ZZ, XZ
        using Vec2 = std::array<double, 2>;

        void makeHessian(const std::vector<double>& xs, const std::vector<double>& zs, Normal& h, double& cost,
                         Vec2& g) const;
        bool compute(const std::vector<double>& xs, const std::vector<double>& zs, double& cx, double& cz);
        static void solve(const Normal& h, const Vec2& g, double lambda, double& dx, double& dz);

        Vec2 center{};
        double radius = 2.0;
        Vec2 line{};  // k, b
    };

    struct IntegralData {
        std::vector<double> sum_x;
        std::vector<double> sum_z;
        std::vector<double> sum_xx;
        std::vector<double> sum_zz;
        std::vector<double> sum_xz;
        std::int32_t begin = 0;
        std::int32_t end = 0;
    };

    struct RoundCornerResult {
        double center_x = 0.0;
        double center_z = 0.0;
        double measure_center_x = 0.0;
        double measure_center_z = 0.0;
        double line_start_x = 0.0;
        double line_start_z = 0.0;
        double line_end_x = 0.0;
        double line_end_z = 0.0;
        double arc_start_x = 0.0;
        double arc_start_z = 0.0;
        double arc_end_x = 0.0;
        double arc_end_z = 0.0;
        double measure_radius = 0.0;
        double k = 0.0;
        double b = 0.0;
        double edge_x = 0.0;
        double edge_z = 0.0;
        double edge_k = 0.0;
        double edge_b = 0.0;
    };

    // The points the search walks: a copy of (part of) the profile.
    struct WorkingCopy {
        std::vector<double> xs;
        std::vector<double> zs;
        bool order = true;
    };

    FindRoundCorner();

    void SetRoundCornerParam(std::shared_ptr<RoundCornerParam> value);
    const std::shared_ptr<RoundCornerParam>& GetParam() const { return param; }

    bool compute(const scan::ProfileData& profile, const std::shared_ptr<RoundCornerResult>& result);
    bool SearchRoundCorner(const WorkingCopy& copy, const IntegralData& data, RoundCornerResult& result,
                           double resolution);
    static bool FindWidth(const WorkingCopy& copy, int& output, int start, int limit, double target, double step);
    bool fitline(const IntegralData& data, double& k, double& b, int i0, int i1) const;

    std::shared_ptr<RoundCornerParam> param;
    std::shared_ptr<OptcalRCircle> circle;
    double edge_chord = 0.0;
    double edge_sagitta = 0.0;
    double min_chord = 0.0;
    double min_sagitta = 0.0;
    double line_tolerance = 0.15;
    double straightness_ratio = 0.01;
    double arc_point_ratio = 0.9;
    double min_turn_angle = 15.0;
    bool region_enabled = false;
    std::array<double, 4> region{};  // x, z, width, height

private:
    void UpdateDerivedLengths();
    bool EdgePoint(bool order, RoundCornerResult& result) const;
};

}  // namespace Quorvane::tools
