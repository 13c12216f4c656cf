#include "Quorvane/Tools/profile/ClosedAreaMath.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr double kClosedDegreesPerRadian = 57.29577951308232;
constexpr double kClosedRadiansPerDegree = 0.017453292519943295;
// A ray gets a vertex only from points within this many degrees on both sides.
constexpr double kBracketDegrees = 3.0;

double PolarAngle(double x, double z, double cx, double cz) {
    if (x == cx) {
        return z > cz ? 90.0 : 270.0;
    }
    const double t = std::atan((z - cz) / (x - cx)) * kClosedDegreesPerRadian;
    if (x < cx) {
        return 180.0 + t;
    }
    return z >= cz ? t : 360.0 + t;
}

// The smallest multiple of the spacing not below the angle.
double RayAtOrAfter(double angle, double spacing) {
    double ray = std::ceil(angle / spacing) * spacing;
    // Rounding may leave the multiple just below the angle: the next one.
    while (ray < angle) {
        ray += spacing;
    }
    return ray;
}

double RaySpacing(double sampleSpacing) {
    const double m = std::round(360.0 / sampleSpacing);
    return m > 2.0 ? 360.0 / m : 120.0;
}

struct PolygonBuilder {
    const std::vector<double>& xs;
    const std::vector<double>& zs;
    double cx;
    double cz;
    ClosedAreaMath::Result& result;

    double Distance(int k) const { return std::hypot(xs[k] - cx, zs[k] - cz); }
    void Append(double x, double z) const {
        result.vertex_x.push_back(x);
        result.vertex_z.push_back(z);
    }
    // The point of the ray level with the farther of the two bracket points.
    void RayVertex(double theta, int before, int after) const {
        const int far = Distance(before) > Distance(after) ? before : after;
        const double xF = xs[far];
        const double zF = zs[far];
        if (std::fabs(theta - 90.0) < 0.001 || std::fabs(theta - 270.0) < 0.001) {
            Append(cx, zF);
            return;
        }
        const double t = std::tan(theta * kClosedRadiansPerDegree);
        if (std::fabs(theta - 180.0) < 45.0 || std::fabs(theta) < 45.0 || std::fabs(theta - 360.0) < 45.0) {
            Append(xF, cz + t * xF - t * cx);
        } else {
            Append((zF - cz) / t + cx, zF);
        }
    }
};

}  // namespace

bool ClosedAreaMath::ClosedAreaResult(const BoundingBoxMath::ProfileList& profiles,
                                      const ClosedAreaInput& input, Result& result) {
    BoundingBoxMath::GetBoundingBox centre;
    if (input.center_mode == 0) {
        if (!BoundingBoxMath::FindBoundingBoxResultCircleRadii(profiles, input.region, centre)) {
            return false;
        }
    } else if (input.center_mode == 1 && std::isfinite(input.center_x) && std::isfinite(input.center_z)) {
        centre.center_x = input.center_x;
        centre.center_z = input.center_z;
    } else {
        return false;
    }
    result.center_x = centre.center_x;
    result.center_z = centre.center_z;
    std::vector<double> angles;
    std::vector<double> xs;
    std::vector<double> zs;
    const auto& [rx, rz, width, height] = input.region.second;
    for (const auto& profile : profiles) {
        if (!profile) {
            continue;
        }
        const std::size_t count = PointCount(*profile);
        for (std::size_t k = 0; k < count; ++k) {
            const double x = profile->profile_data_x32[k];
            const double z = profile->profile_data_z32[k];
            if (!IsMeasured(z) || !std::isfinite(x)) {
                continue;
            }
            if (input.region.first && (x < rx || x > rx + width || z < rz || z > rz + height)) {
                continue;
            }
            xs.push_back(x);
            zs.push_back(z);
            angles.push_back(PolarAngle(x, z, centre.center_x, centre.center_z));
        }
    }
    if (xs.empty()) {
        return false;
    }
    const int count = static_cast<int>(xs.size());
    std::vector<int> order;
    SortIndex(centre, count, order, angles, xs, zs, input.sample_spacing, result);
    return ComputePolygonArea(input.max_gap, result);
}

void ClosedAreaMath::SortIndex(const BoundingBoxMath::GetBoundingBox& center, const int& count,
                               std::vector<int>& order, const std::vector<double>& angles,
                               const std::vector<double>& xs, const std::vector<double>& zs,
                               const double& sampleSpacing, Result& result) {
    const int n = std::min<int>(
        {count, static_cast<int>(angles.size()), static_cast<int>(xs.size()), static_cast<int>(zs.size())});
    if (n < 1) {
        return;
    }
    std::vector<std::pair<double, int>> sorted;
    sorted.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        sorted.emplace_back(angles[static_cast<std::size_t>(k)], k);
    }
    std::sort(sorted.begin(), sorted.end());
    for (const auto& entry : sorted) {
        order.push_back(entry.second);
    }
    const auto a = [&](int l) { return sorted[static_cast<std::size_t>(l)].first; };
    const auto p = [&](int l) { return sorted[static_cast<std::size_t>(l)].second; };
    const PolygonBuilder polygon{xs, zs, center.center_x, center.center_z, result};
    // A spacing that is no number still lays rays, at the widest spacing.
    if (sampleSpacing <= 0.0) {
        for (int l = 0; l < n; ++l) {
            polygon.Append(xs[static_cast<std::size_t>(p(l))], zs[static_cast<std::size_t>(p(l))]);
        }
    } else {
        const double spacing = RaySpacing(sampleSpacing);
        double ray = RayAtOrAfter(a(0), spacing);
        double nearest = std::fabs(a(0) - ray);
        int before = 0;
        bool found = false;
        for (int l = 0; l < n; ++l) {
            const double d = a(l) - ray;
            bool emitted = false;
            if (d < 0.0 && std::fabs(d) <= nearest) {
                nearest = std::fabs(d);
                before = l;
                found = true;
                continue;
            }
            if (d == 0.0) {
                polygon.RayVertex(ray, p(l), p(l));
                ray += spacing;
                emitted = true;
            } else if (d > 0.0) {
                if (!found) {
                    before = std::max(l - 1, 0);
                }
                if (std::fabs(a(before) - ray) < kBracketDegrees && d < kBracketDegrees) {
                    polygon.RayVertex(ray, p(before), p(l));
                    ray += spacing;
                    emitted = true;
                } else if (d >= kBracketDegrees) {
                    // An angular gap: no vertex on the rays inside it.
                    ray = RayAtOrAfter(a(l), spacing);
                    found = false;
                    continue;
                }
            }
            if (emitted) {
                found = false;
                nearest = std::fabs(a(l) - ray);
            }
            if (a(n - 1) < ray) {
                break;
            }
        }
        // The vertex on the ray at 0 / 360 degrees.
        const int first = p(0);
        const int last = p(n - 1);
        const bool nearEnd = std::fabs(a(n - 1) - 360.0) < kBracketDegrees;
        const bool nearStart = std::fabs(a(0)) < kBracketDegrees;
        if (nearEnd) {
            int far = last;
            if (nearStart && !(polygon.Distance(last) > polygon.Distance(first))) {
                far = first;
            }
            polygon.Append(xs[static_cast<std::size_t>(far)], center.center_z);
        } else if (nearStart) {
            polygon.Append(xs[static_cast<std::size_t>(first)], center.center_z);
        }
    }
    if (result.vertex_x.size() == 2) {
        polygon.Append(center.center_x, center.center_z);
    }
}

bool ClosedAreaMath::ComputePolygonArea(const std::pair<bool, double>& maxGap, Result& result) {
    const std::size_t n = std::min(result.vertex_x.size(), result.vertex_z.size());
    if (n <= 2) {
        return false;
    }
    const auto& x = result.vertex_x;
    const auto& z = result.vertex_z;
    const bool gapTest = maxGap.first && maxGap.second >= 0.0;
    const double limit = maxGap.second;
    const auto edge = [&](std::size_t i, std::size_t j) { return std::hypot(x[i] - x[j], z[i] - z[j]); };
    double area = z[0] * (x[n - 1] - x[1]);
    bool failed = false;
    if (gapTest) {
        if (edge(n - 1, 0) <= limit) {
            result.edge_later_index.push_back(static_cast<int>(n - 1));
            result.edge_earlier_index.push_back(0);
        } else {
            failed = true;
        }
    }
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t next = (i + 1) % n;
        const double term = z[i] * (x[i - 1] - x[next]);
        if (!gapTest) {
            area += term;
            continue;
        }
        if (edge(i - 1, i) <= limit) {
            result.edge_later_index.push_back(static_cast<int>(i));
            result.edge_earlier_index.push_back(static_cast<int>(i - 1));
            if (!failed) {
                area += term;
            }
        } else {
            failed = true;
        }
    }
    if (failed || !std::isfinite(area)) {
        result.area = area;
        return false;
    }
    result.area = std::fabs(area * 0.5);
    return true;
}

}  // namespace Quorvane::tools
