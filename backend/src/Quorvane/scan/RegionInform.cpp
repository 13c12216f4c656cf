/*
 * Turns a rectangle or a numbered vertex list into stored bounds, an optional outline polygon and
 * an optional height window. Both setters rewrite this shared state, which the member point test
 * and the grid mapping then read, so a setter must succeed before those are used. The outline test
 * and the scan-line walk are static and work on whatever polygon they are handed.
 */
#include "Quorvane/scan/RegionInform.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::scan {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// More scan lines than a grid may have rows are not walked.
constexpr std::size_t kMaxLines = 60000;

}  // namespace

// Seeds the box from the first vertex, so the polygon must not be empty; both callers fill in at
// least three vertices beforehand.
void RegionInform::BoundPolygon() {
    x_min_ = x_max_ = polygon_[0].first;
    y_min_ = y_max_ = polygon_[0].second;
    for (const auto& [x, y] : polygon_) {
        x_min_ = std::min(x_min_, x);
        x_max_ = std::max(x_max_, x);
        y_min_ = std::min(y_min_, y);
        y_max_ = std::max(y_max_, y);
    }
}

bool RegionInform::SetRegionInform(Rectangle r) {
    valid_ = true;
    has_z_range_ = true;
    z_min_ = r.z_;
    // A negative depth is not swapped the way negative x and y extents are, so z_max_ falls below
    // z_min_ and no height passes.
    z_max_ = r.z_ + r.size_z_;
    x_min_ = std::min(r.x_, r.x_ + r.size_x_);
    x_max_ = std::max(r.x_, r.x_ + r.size_x_);
    y_min_ = std::min(r.y_, r.y_ + r.size_y_);
    y_max_ = std::max(r.y_, r.y_ + r.size_y_);
    angle_ = r.angle_;
    // The sizes stay those of the unturned sides, even when the bounds below become the larger box
    // around the turned corners.
    size_x_ = std::fabs(r.size_x_);
    size_y_ = std::fabs(r.size_y_);
    if (r.angle_ == 0.0) {
        has_polygon_ = false;
        return true;
    }
    has_polygon_ = true;
    const double c = std::cos(r.angle_ * kDegree), s = std::sin(r.angle_ * kDegree);
    // The turn is about the centre, taken from the ordered bounds so that signed extents do not
    // move it. With x 0..4, y 0..2 and 90 degrees, the centre is (2, 1) and corner (0, 0) lands on
    // (3, -1).
    const double cx = (x_min_ + x_max_) / 2.0, cy = (y_min_ + y_max_) / 2.0;
    const Vertex corners[4] = {{x_min_, y_min_}, {x_max_, y_min_}, {x_max_, y_max_}, {x_min_, y_max_}};
    polygon_.clear();
    for (const auto& [x, y] : corners) {
        polygon_.emplace_back(cx + c * (x - cx) - s * (y - cy), cy + s * (x - cx) + c * (y - cy));
    }
    // This overwrites the bounds that the centre and corners were computed from, so it has to come
    // after the loop.
    BoundPolygon();
    rotation_ = {c, s, -s, c};
    return true;
}

bool RegionInform::SetRegionInform(const std::map<std::int32_t, Vertex>& vertices) {
    if (vertices.size() < 3) {
        valid_ = false;
        return false;
    }
    valid_ = true;
    has_polygon_ = true;
    has_z_range_ = false;
    polygon_.clear();
    // Looking up 1 .. N by number fixes the outline's order and exposes gaps: keys 1, 2, 4 have
    // size 3, but 3 is not found.
    for (std::int32_t k = 1; k <= static_cast<std::int32_t>(vertices.size()); ++k) {
        const auto found = vertices.find(k);
        if (found == vertices.end()) {
            valid_ = false;
            return false;
        }
        polygon_.push_back(found->second);
    }
    BoundPolygon();
    return true;
}

bool RegionInform::IsInterPolygon(double x, double y, const Polygon& polygon) {
    if (polygon.empty()) {
        return false;
    }
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const auto [xi, yi] = polygon[i];
        const auto [xj, yj] = polygon[j];
        if ((x == xi && y == yi) || (x == xj && y == yj)) {
            return true;
        }
        if (xi == x && xj == x && std::min(yi, yj) < y && y < std::max(yi, yj)) {
            return true;
        }
        if (yi == y && yj == y && std::min(xi, xj) < x && x < std::max(xi, xj)) {
            return true;
        }
        // The half-open range counts a vertex shared by two edges once when the outline passes
        // through it, and skips level edges, which would divide by zero below.
        if (yi != yj && std::min(yi, yj) <= y && y < std::max(yi, yj)) {
            const double xc = (xj - xi) * (y - yi) / (yj - yi) + xi;
            if (x < xc || std::fabs(x - xc) < 0.001) {
                inside = !inside;
            }
        }
    }
    return inside;
}

bool RegionInform::IsInterRegion(double x, double y, double z) const {
    // An unturned rectangle has no polygon, so x and y go unchecked here and only the height
    // decides.
    if (has_polygon_ && !IsInterPolygon(x, y, polygon_)) {
        return false;
    }
    if (has_z_range_) {
        return z_min_ <= z && z <= z_max_;
    }
    return true;
}

bool RegionInform::GetPointXY(double& x, double& y, std::int32_t column, std::int32_t row, double x_pitch,
                              double y_pitch) const {
    double bx = x_min_, by = y_min_;
    // A turned rectangle starts its grid at the turned image of its lower-left corner, not at the
    // corner of the bounding box; columns then step along (cos, sin) and rows along (-sin, cos).
    if (angle_ != 0.0 && !polygon_.empty()) {
        bx = polygon_[0].first;
        by = polygon_[0].second;
    }
    x = bx + column * x_pitch * rotation_[0] + row * y_pitch * rotation_[2];
    y = by + column * x_pitch * rotation_[1] + row * y_pitch * rotation_[3];
    return true;
}

bool RegionInform::GetIntersectionPoints(double y_start, double y_end, double y_pitch, double y_origin,
                                         double y_limit, const Polygon& polygon,
                                         std::vector<std::vector<Vertex>>& out) {
    // No step, a step backwards or no origin would never reach the end.
    if (!(y_pitch > 0.0) || !std::isfinite(y_pitch) || !std::isfinite(y_origin)) {
        return false;
    }
    // Rounds up to the first line at or after y_start: origin 0, pitch 1 and start 2.5 give k = 3.
    // A negative or NaN k falls back to the origin.
    const double k = std::ceil((y_start - y_origin) / y_pitch);
    double y = k >= 0.0 ? y_origin + k * y_pitch : y_origin;
    for (std::size_t line = 0; line < kMaxLines; ++line) {
        std::vector<Vertex> crossings;
        for (std::size_t i = 0, j = polygon.empty() ? 0 : polygon.size() - 1; i < polygon.size(); j = i++) {
            const auto [xi, yi] = polygon[i];
            const auto [xj, yj] = polygon[j];
            if (yi == y && yj == y) {
                crossings.emplace_back(xi, y);
                crossings.emplace_back(xj, y);
            } else if (std::min(yi, yj) <= y && y < std::max(yi, yj)) {
                crossings.emplace_back((xj - xi) * (y - yi) / (yj - yi) + xi, y);
            }
        }
        std::sort(crossings.begin(), crossings.end());
        out.push_back(std::move(crossings));
        y += y_pitch;
        // Tested after the line is stored, so at least one line is always appended; the negated
        // form also stops on a NaN end or limit.
        if (!(y <= y_end) || !(y <= y_limit)) {
            break;
        }
    }
    return !out.empty();
}

}  // namespace Quorvane::scan
