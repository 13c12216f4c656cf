#pragma once

// A region drawn on a point cloud: a rectangle that may be turned and may
// carry a height window, or a free polygon; answers point tests.

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Quorvane::scan {

class RegionInform {
public:
    struct Rectangle {
        double x_ = 0.0;  // a corner
        double y_ = 0.0;
        double z_ = 0.0;
        double size_x_ = 0.0;  // signed extents
        double size_y_ = 0.0;
        double size_z_ = 0.0;
        double angle_ = 0.0;  // degrees
    };
    using Vertex = std::pair<double, double>;
    using Polygon = std::vector<Vertex>;

    bool SetRegionInform(Rectangle rectangle);
    // Vertices numbered 1 .. N; fewer than three or a missing number fails.
    bool SetRegionInform(const std::map<std::int32_t, Vertex>& vertices);

    // Points on the outline count as inside.
    static bool IsInterPolygon(double x, double y, const Polygon& polygon);
    bool IsInterRegion(double x, double y, double z) const;
    bool GetPointXY(double& x, double& y, std::int32_t column, std::int32_t row, double x_pitch,
                    double y_pitch) const;
    // Crossings of the outline with the lines y_origin + k y_pitch between
    // y_start and the smaller of y_end and y_limit, one sorted list per line
    // appended to out. A pitch that is not a positive number, or an origin
    // that is no finite number, is refused; at most 60000 lines are walked.
    static bool GetIntersectionPoints(double y_start, double y_end, double y_pitch, double y_origin,
                                      double y_limit, const Polygon& polygon,
                                      std::vector<std::vector<Vertex>>& out);

    // A free polygon rather than a rectangle: its size is its bounding box.
    bool IsFreePolygon() const { return has_polygon_ && !has_z_range_; }

    bool valid_ = false;
    double angle_ = 0.0;
    double size_x_ = 0.0;
    double size_y_ = 0.0;
    double x_min_ = 0.0;
    double x_max_ = 0.0;
    double y_min_ = 0.0;
    double y_max_ = 0.0;
    std::array<double, 4> rotation_{1.0, 0.0, 0.0, 1.0};  // cos, sin, -sin, cos
    double reserved_a_ = 0.0;
    double reserved_b_ = 0.0;
    bool has_polygon_ = false;
    Polygon polygon_;
    bool has_z_range_ = false;
    double z_min_ = 0.0;
    double z_max_ = 0.0;

private:
    // The bounding box from the polygon's vertices.
    void BoundPolygon();
};

}  // namespace Quorvane::scan
