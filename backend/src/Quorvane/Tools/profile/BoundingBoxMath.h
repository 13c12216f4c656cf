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

// Bounding boxes of profile points (axis-aligned on a uniform grid, the
// minimum-area rotated rectangle otherwise), the centre of their extremes
// and the radii of a roughly circular contour by angle. Stateless: any
// thread may call it on profiles it owns. Only the first profile's grid is
// consulted; all profiles of one call are taken to share it.
class BoundingBoxMath {
public:
    using ProfileList = std::vector<std::shared_ptr<scan::ProfileData>>;
    // (enabled, (x, z, width, height)); bounds included.
    using Region = std::pair<bool, std::tuple<double, double, double, double>>;
    using Point = std::array<double, 2>;

    // A search that fails leaves the record as it was.
    struct GetBoundingBox {
        double center_x = 0.0;
        double center_z = 0.0;
        double width = 0.0;
        double height = 0.0;
        double global_x = 0.0;
        double global_y = 0.0;
        double global_angle = 0.0;
        double left_mid_x = 0.0;
        double left_mid_z = 0.0;
        double right_mid_x = 0.0;
        double right_mid_z = 0.0;
        double mid_x = 0.0;
        double top_mid_z = 0.0;
        double bottom_mid_z = 0.0;
        double top_mid_x = 0.0;
        double bottom_mid_x = 0.0;
        double left_top_x = 0.0;
        double left_top_z = 0.0;
        double right_top_x = 0.0;
        double right_top_z = 0.0;
        double left_bottom_x = 0.0;
        double left_bottom_z = 0.0;
        double right_bottom_x = 0.0;
        double right_bottom_z = 0.0;
    };

    struct CircleRadiiInput {
        std::int32_t center_mode = 0;  // 0 the centre of the extremes, 1 the given centre
        double angle_start = 0.0;
        double angle_step = 1.0;  // accepted in [1, 180)
        double angle_end = 360.0;
        double angle_tolerance = 1.0;
        std::uint32_t average = 0;  // non-zero: the mean of the window's points
        std::int32_t smooth_half_width = 0;
        Region region{false, {0.0, 0.0, 0.0, 0.0}};
        double center_x = 0.0;
        double center_z = 0.0;
    };

    struct CircleRadiiResult {
        double center_x = 0.0;
        double center_z = 0.0;
        std::vector<double> angles;
        std::vector<double> radii;      // 0 where no point was found
        std::vector<double> diameters;  // 0 unless both sides were found
        std::vector<Point> points;
        std::vector<std::array<Point, 2>> point_pairs;
        std::vector<double> smoothed_radii;
        std::vector<double> smoothed_diameters;
    };

    // Column range of [x, x + width] on the grid; first >= count, last < 0
    // or first > last is an empty range.
    static void GetRoiIndex(const double& origin, const double& step, const int& count, const double& x,
                            const double& width, int& first, int& last);

    static void GetZRoi(const ProfileList& profiles, double x, double z, double width, double height, Point& highest,
                        Point& lowest, int& countHighest, int& countLowest);
    static void GetZAll(const ProfileList& profiles, const Region& region, Point& highest, Point& lowest,
                        int& countLowest, int& countHighest);
    static void GetMaxXRoi(const ProfileList& profiles, double x, double z, double width, double height, Point& point,
                           int& count);
    static void GetMinXRoi(const ProfileList& profiles, double x, double z, double width, double height, Point& point,
                           int& count);
    static void GetMaxXAll(const ProfileList& profiles, const Region& region, Point& point, int& count);
    static void GetMinXAll(const ProfileList& profiles, const Region& region, Point& point, int& count);
    static void GetMaxXAllCircleRadii(const ProfileList& profiles, const Region& region, Point& point, int& count);
    static void GetMinXAllCircleRadii(const ProfileList& profiles, const Region& region, Point& point, int& count);

    static bool FindBoundingBoxResult(const ProfileList& profiles, const Region& region, GetBoundingBox& box);
    // Writes center_x and center_z only.
    static bool FindBoundingBoxResultCircleRadii(const ProfileList& profiles, const Region& region,
                                                 GetBoundingBox& box);
    static bool FindNonuniformBoundingBoxResult(const ProfileList& profiles, const Region& region,
                                                GetBoundingBox& box);

    // Polar angle of (x, z) around the box's centre, degrees in [0, 360).
    static void ComputeArc(const double& x, const double& z, double& angle, const GetBoundingBox& box);

    // The angles the radii are measured at: the start, then steps while
    // below start + 360 and not past the end, in double precision; empty
    // for a step outside [1, 180) or angles that are not finite. The
    // radii tool names its outputs from the same list.
    static std::vector<double> CircleRadiiAngles(double start, double step, double end);

    // True when the angles were measured (even if no point fell into any).
    // Angles are compared by their distance around the circle, so an angle
    // near 0 or of 360 or more catches the points on either side of 0.
    static bool ComputeCircleRadii(const ProfileList& profiles, const CircleRadiiInput& input,
                                   CircleRadiiResult& result);
};

}  // namespace Quorvane::tools
