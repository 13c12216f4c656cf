/*
 * Computes each sensor's rotation and translation by matching the polygon corner it measured with
 * that corner's known place. Compute runs the detector on the profiles, orders the known corners
 * into a clockwise hull to find their neighbours, and passes both to CalTrans. CalTrans compares
 * edge directions for the rotation and then solves for the translation. The hull refers to
 * vertices by index, so the sorted list it was built from must stay unchanged while it is read.
 */
#include "Quorvane/recon/CalPolygon.h"

#include "Quorvane/Tools/profile/algorithms/DetectPolygonFeature.h"
#include "Quorvane/recon/CalConvexHull.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::scan {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Angle of (dx, dz) in degrees, in [0, 360).
double Direction(double dx, double dz) {
    double angle = std::atan2(dz, dx) * kDegreesPerRadian;
    if (angle < 0.0) {
        angle += 360.0;
    }
    // A tiny negative angle plus 360 can round to exactly 360, which would fall outside the
    // half-open range.
    return angle >= 360.0 ? 0.0 : angle;
}

}  // namespace

// The detector is held by shared pointer, so copies of a CalPolygon share it and a setting changed
// through one applies to the others.
CalPolygon::CalPolygon() : detector(std::make_shared<DetectPolygonFeature>()) {
    detector->line_variance_threshold = 0.2;
    detector->penalty = 0.5;
    detector->step = 3;
}

void CalPolygon::ConvexHull(std::vector<Vertex>& vertices, std::vector<int>& hull) {
    hull.clear();
    // NaN compares false with everything and would break the ordering the sort relies on. This
    // return leaves the vertices in their given order.
    for (const Vertex& vertex : vertices) {
        if (!std::isfinite(vertex.second.first) || !std::isfinite(vertex.second.second)) {
            return;
        }
    }
    std::stable_sort(vertices.begin(), vertices.end(), [](const Vertex& a, const Vertex& b) {
        return CalConvexHull::HullCmp(a.second, b.second);
    });
    std::vector<CalConvexHull::Point> points;
    points.reserve(vertices.size());
    for (const Vertex& vertex : vertices) {
        points.push_back(vertex.second);
    }
    CalConvexHull().ConvexHull(points, hull);
}

// A refusal before CalTrans leaves results untouched; CalTrans itself empties it first.
bool CalPolygon::Compute(const CalPlaneParam::Input& profiles, const std::vector<Vertex>& vertices,
                         CalPlaneParam::Output& results) const {
    if (vertices.size() < 3 || !detector) {
        return false;
    }
    std::vector<Measured> measured;
    for (const auto& [id, entry] : profiles) {
        const auto& profile = std::get<3>(entry);
        DetectPolygonFeature::PolygonFeatureResult corner;
        if (!profile || !detector->compute(*profile, corner)) {
            return false;
        }
        measured.push_back(
            {id, corner.intersect_x, corner.intersect_z, corner.left_angle, corner.right_angle});
    }
    std::vector<Vertex> sorted = vertices;
    std::vector<int> hull;
    ConvexHull(sorted, hull);
    // A corner left out of the hull (inside, on an edge, or repeated) has no
    // neighbours to match its edges with.
    if (hull.size() < sorted.size()) {
        return false;
    }
    std::unordered_map<std::string, CornerInform> corners;
    const std::size_t count = hull.size();
    for (std::size_t j = 0; j < count; ++j) {
        const Vertex& vertex = sorted[static_cast<std::size_t>(hull[j])];
        // An unnamed corner gets no entry of its own but still serves as a neighbour of the
        // corners beside it.
        if (vertex.first == "None") {
            continue;
        }
        // Adding count first keeps the unsigned index from going below zero: for j = 0 of 4 this
        // gives 3.
        const Vertex& previous = sorted[static_cast<std::size_t>(hull[(j + count - 1) % count])];
        const Vertex& next = sorted[static_cast<std::size_t>(hull[(j + 1) % count])];
        corners.emplace(vertex.first,
                        CornerInform{vertex.second.first, vertex.second.second, previous.second.first,
                                     previous.second.second, next.second.first, next.second.second});
    }
    return CalTrans(measured, corners, results);
}

bool CalPolygon::CalTrans(const std::vector<Measured>& measured,
                          const std::unordered_map<std::string, CornerInform>& corners,
                          CalPlaneParam::Output& results) const {
    // A failure at a later sensor leaves the entries of the earlier ones in place, so results are
    // complete only when true is returned.
    results.clear();
    // No sensor measured a corner: nothing was aligned.
    if (measured.empty()) {
        return false;
    }
    for (const Measured& m : measured) {
        const auto found = corners.find(m.device_id);
        if (found == corners.end()) {
            return false;
        }
        const CornerInform& c = found->second;
        // Known direction minus measured direction is the sensor's rotation, both taken from the
        // neighbour towards the corner. 45 against 35 gives 10; 10 against 20 gives -10, wrapped
        // to 350.
        double h = Direction(c.x - c.previous_x, c.z - c.previous_z) - m.first_edge;
        double o = Direction(c.x - c.next_x, c.z - c.next_z) - m.second_edge;
        if (h < 0.0) {
            h += 360.0;
        }
        if (o < 0.0) {
            o += 360.0;
        }
        // Both edges must give the same rotation; an edge angle that is no
        // number gives none.
        if (!(std::fabs(o - h) <= angle_tolerance)) {
            return false;
        }
        const double t = (h + o) * 0.5;
        const double s = std::sin(t * kRadiansPerDegree);
        const double cs = std::cos(t * kRadiansPerDegree);
        // Solves corner = rotation * measured + translation. At t = 90 a measured (1, 2) turns to
        // (-2, 1), so the shift is c.x + 2 and c.z - 1.
        const double zTranslation = c.z - (m.z * cs + m.x * s);
        const double xTranslation = c.x + m.z * s - m.x * cs;
        results.emplace(m.device_id, std::make_tuple(t, xTranslation, zTranslation));
    }
    return true;
}

}  // namespace Quorvane::scan
