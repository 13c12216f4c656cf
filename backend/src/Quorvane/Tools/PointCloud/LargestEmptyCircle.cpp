#include "Quorvane/Tools/PointCloud/LargestEmptyCircle.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <utility>

namespace Quorvane::tools {
namespace {

using Point = LargestEmptyCircle::Point;

// The triangulation works in single precision on a grid of this half size,
// inside a slightly larger frame; every centre it proposes is measured
// again on the points themselves.
constexpr double kGridHalfSize = 1000.0;
constexpr int kFrameHalfSize = 1024;
// Hull area below this share of the squared extent: the points are on one line.
constexpr double kLeastAreaShare = 1e-12;

double Cross(const Point& o, const Point& a, const Point& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

double Distance(const Point& a, const Point& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

struct Candidate {
    double bound;  // no point is farther from the centre's nearest than this
    Point centre;
};

class Search {
public:
    Search(const std::vector<Point>& points, std::vector<Point> hull)
        : points_(points), hull_(std::move(hull)) {
        double xMin = points[0][0], xMax = xMin, yMin = points[0][1], yMax = yMin;
        for (const auto& p : points) {
            xMin = std::min(xMin, p[0]), xMax = std::max(xMax, p[0]);
            yMin = std::min(yMin, p[1]), yMax = std::max(yMax, p[1]);
        }
        middle_ = {(xMin + xMax) / 2.0, (yMin + yMax) / 2.0};
        extent_ = std::max(xMax - xMin, yMax - yMin);
        scale_ = kGridHalfSize / (extent_ / 2.0);
    }

    double Extent() const { return extent_; }

    bool Run(Point& centre, double& radius) {
        Triangulate();
        std::sort(candidates_.begin(), candidates_.end(),
                  [](const Candidate& a, const Candidate& b) { return a.bound > b.bound; });
        double best = -1.0;
        Point bestCentre{};
        for (const auto& candidate : candidates_) {
            if (candidate.bound <= best) {
                break;  // sorted: no later centre can do better
            }
            if (!InHull(candidate.centre)) {
                continue;
            }
            const double empty = NearestDistance(candidate.centre);
            if (empty > best) {
                best = empty, bestCentre = candidate.centre;
            }
        }
        if (!(best > 0.0) || !std::isfinite(best)) {
            return false;
        }
        centre = bestCentre;
        radius = best;
        return true;
    }

private:
    using Key = std::pair<float, float>;

    cv::Point2f OnGrid(const Point& p) const {
        return {static_cast<float>((p[0] - middle_[0]) * scale_),
                static_cast<float>((p[1] - middle_[1]) * scale_)};
    }

    // Index of the point a triangulation vertex stands for, or -1 (the
    // triangulation's own outer vertices).
    long IndexOf(float x, float y) const {
        const auto found = index_.find({x, y});
        return found == index_.end() ? -1 : static_cast<long>(found->second);
    }

    void Triangulate() {
        cv::Subdiv2D subdivision(
            cv::Rect(-kFrameHalfSize, -kFrameHalfSize, 2 * kFrameHalfSize, 2 * kFrameHalfSize));
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const cv::Point2f p = OnGrid(points_[i]);
            // Points that meet in single precision are one vertex; each is
            // still measured on its own.
            if (index_.emplace(Key{p.x, p.y}, i).second) {
                subdivision.insert(p);
            }
        }
        std::vector<cv::Vec6f> triangles;
        subdivision.getTriangleList(triangles);
        for (const auto& t : triangles) {
            const long a = IndexOf(t[0], t[1]), b = IndexOf(t[2], t[3]), c = IndexOf(t[4], t[5]);
            if (a >= 0 && b >= 0 && c >= 0) {
                AddCircumcentre(points_[a], points_[b], points_[c]);
            }
        }
        std::vector<cv::Vec4f> edges;
        subdivision.getEdgeList(edges);
        for (const auto& e : edges) {
            const long a = IndexOf(e[0], e[1]), b = IndexOf(e[2], e[3]);
            if (a >= 0 && b >= 0 && a != b) {
                AddHullCrossings(points_[a], points_[b]);
            }
        }
    }

    // A Voronoi vertex: the centre of the circle through a Delaunay triangle.
    void AddCircumcentre(const Point& a, const Point& b, const Point& c) {
        const double d = 2.0 * Cross(a, b, c);
        if (d == 0.0) {
            return;
        }
        const double bx = b[0] - a[0], by = b[1] - a[1], cx = c[0] - a[0], cy = c[1] - a[1];
        const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
        const Point centre{a[0] + (cy * b2 - by * c2) / d, a[1] + (bx * c2 - cx * b2) / d};
        if (std::isfinite(centre[0]) && std::isfinite(centre[1])) {
            candidates_.push_back({Distance(centre, a), centre});
        }
    }

    // Where the Voronoi edge between neighbours p and q may cross the hull:
    // the crossings of their bisector with each hull side.
    void AddHullCrossings(const Point& p, const Point& q) {
        const Point normal{q[0] - p[0], q[1] - p[1]};
        const Point middle{(p[0] + q[0]) / 2.0, (p[1] + q[1]) / 2.0};
        for (std::size_t i = 0; i < hull_.size(); ++i) {
            const Point& from = hull_[i];
            const Point& to = hull_[(i + 1) % hull_.size()];
            const Point side{to[0] - from[0], to[1] - from[1]};
            const double along = side[0] * normal[0] + side[1] * normal[1];
            if (along == 0.0) {
                continue;
            }
            const double t = ((middle[0] - from[0]) * normal[0] + (middle[1] - from[1]) * normal[1]) / along;
            if (!(t >= 0.0 && t <= 1.0)) {
                continue;
            }
            const Point centre{from[0] + t * side[0], from[1] + t * side[1]};
            // The side's ends are points too.
            const double bound =
                std::min({Distance(centre, p), Distance(centre, from), Distance(centre, to)});
            candidates_.push_back({bound, centre});
        }
    }

    bool InHull(const Point& c) const {
        const double tolerance = 1e-9 * extent_;
        for (std::size_t i = 0; i < hull_.size(); ++i) {
            const Point& from = hull_[i];
            const Point& to = hull_[(i + 1) % hull_.size()];
            if (Cross(from, to, c) < -tolerance * Distance(from, to)) {
                return false;
            }
        }
        return true;
    }

    double NearestDistance(const Point& c) const {
        double nearest = std::numeric_limits<double>::infinity();
        for (const auto& p : points_) {
            nearest = std::min(nearest, (p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]));
        }
        return std::sqrt(nearest);
    }

    const std::vector<Point>& points_;
    std::vector<Point> hull_;
    Point middle_{};
    double extent_ = 0.0;
    double scale_ = 1.0;
    std::map<Key, std::size_t> index_;
    std::vector<Candidate> candidates_;
};

}  // namespace

std::vector<Point> LargestEmptyCircle::Hull(std::vector<Point> points) {
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) {
        return points;
    }
    std::vector<Point> hull(2 * points.size());
    std::size_t k = 0;
    for (const auto& p : points) {  // lower chain
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0.0) {
            --k;
        }
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {  // upper chain
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0) {
            --k;
        }
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

bool LargestEmptyCircle::Find(const std::vector<Point>& points, Point& centre, double& radius) {
    if (points.size() < 3) {
        return false;
    }
    for (const auto& p : points) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) {
            return false;
        }
    }
    auto hull = Hull(points);
    if (hull.size() < 3) {
        return false;
    }
    double twiceArea = 0.0;
    for (std::size_t i = 1; i + 1 < hull.size(); ++i) {
        twiceArea += Cross(hull[0], hull[i], hull[i + 1]);
    }
    Search search(points, std::move(hull));
    if (!(search.Extent() > 0.0) || twiceArea / 2.0 <= kLeastAreaShare * search.Extent() * search.Extent()) {
        return false;
    }
    return search.Run(centre, radius);
}

}  // namespace Quorvane::tools
