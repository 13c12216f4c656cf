#pragma once

// A circular edge (the rim of a hole or a boss) on a cloud: a ring of
// calipers around a circle, a step-edge search along each caliper's radius,
// masks, an optional reference-plane tilt, a plane for the edge height and
// a circle by least squares, minimum circumscribed, minimum zone or maximum
// inscribed.

#include "Quorvane/Tools/PointCloud/CloudEdge.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

namespace Quorvane::tools {

class CloudCircleEdge {
public:
    using Rectangle = scan::RegionInform::Rectangle;
    using Points = CloudEdge::Points;
    using Centre = std::tuple<double, double>;
    using Radii = std::tuple<double, double>;
    using Deviation = std::tuple<double, double, double>;  // (deviation, x, y)
    using Plane = std::tuple<double, double, double, double>;
    // (three point indices, centre, radius, candidate number).
    using Candidate =
        std::tuple<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, Centre, double, std::uint32_t>;

    struct CaliperPar {
        double caliper_count = 0.0;
        double caliper_length = 0.0;
        double caliper_width = 0.0;
        double angle_start = 0.0;
        double angle_span = 360.0;
        double center_y = 0.0;
        double center_x = 0.0;
        double radius = 0.0;
        std::int64_t mask_count = 0;
        std::vector<Rectangle> masks;
        std::int64_t fit_type = 1;     // 1 least squares, 2 circumscribed, 3 minimum zone, 4 inscribed
        std::int64_t zone_circle = 1;  // 1 deviations from the inner circle
        std::int64_t edge_source = 0;  // 1 intensity
        double plane_angle_x = std::numeric_limits<double>::quiet_NaN();
        double plane_angle_y = std::numeric_limits<double>::quiet_NaN();
    };

    // Centre, radii, height and deviations are written only when a circle
    // was fitted; returns the first radius then, else NaN.
    double getCloudEdgeCircle(const scan::ScanPointCloudMesh& mesh, const CloudEdge::MyStruct& input,
                              CaliperPar& caliper, Centre& centre, Radii& radii, double& height,
                              std::vector<bool>& mask, Deviation& minimum, Deviation& maximum, Points& points,
                              std::vector<Rectangle>& calipers);
    void getCaliperArea(const Rectangle& bounds, CaliperPar& caliper, std::vector<Rectangle>& calipers) const;
    void getCircle(const Rectangle& bounds, CaliperPar& caliper) const;
    // p' = Ry(angleY) Rx(angleX) p, degrees.
    void getPlaneTransform(const Points& points, double angleX, double angleY, Points& out) const;
    // Least-squares plane (A, B, C, D), C > 0; false for fewer than three
    // points or a singular fit.
    bool fitplane(Points points, Plane& plane) const;
    static bool comp_outlier(const std::tuple<std::int32_t, double, bool>& a,
                             const std::tuple<std::int32_t, double, bool>& b);

    // Smallest circle through or around the first three points.
    static void minCirclePoints3(const Points& points, Centre& centre, double& radius);
    bool MCC(const Points& points, Centre& centre, double& radius) const;
    bool MZC(const Points& points, Centre& centre, double& inner, double& outer) const;
    // The largest circle centred inside the points' hull that holds none of
    // them; false, outputs untouched, for fewer than three points or points
    // on one line.
    bool MIC(const Points& points, Centre& centre, double& radius) const;
    static bool comp(const Candidate& a, const Candidate& b);
};

}  // namespace Quorvane::tools
