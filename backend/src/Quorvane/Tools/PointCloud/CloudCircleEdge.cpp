#include "Quorvane/Tools/PointCloud/CloudCircleEdge.h"

#include "Quorvane/Tools/PointCloud/CloudFitPlane.h"
#include "Quorvane/Tools/PointCloud/LargestEmptyCircle.h"
#include "Quorvane/Tools/profile/algorithms/Circle.h"
#include "Quorvane/core/ParallelBlocks.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// MCC ends after this many support changes even if rounding keeps it moving.
constexpr std::size_t kMostSupportChanges = 1000;
constexpr std::int32_t kZonePasses = 8;
constexpr std::int32_t kZoneHalfSteps = 10;

double Distance(const CloudEdge::CloudEdgePoint& p, double cx, double cy) {
    return std::hypot(p.x - cx, p.y - cy);
}

// Inside or on the circle, allowing for the rounding of its computation.
bool Holds(double distance, double radius) {
    return distance <= radius * (1.0 + 1e-12) + 1e-12;
}

void CircleOn(const CloudEdge::CloudEdgePoint& a, const CloudEdge::CloudEdgePoint& b,
              CloudCircleEdge::Centre& centre, double& radius) {
    centre = {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    radius = std::hypot(a.x - b.x, a.y - b.y) / 2.0;
}

bool KeptByMasks(const CloudEdge::CloudEdgePoint& p, const std::vector<scan::RegionInform>& masks) {
    for (const auto& mask : masks) {
        // A turned mask covers its own outline, not its bounding box.
        const scan::RegionInform::Polygon box{{mask.x_min_, mask.y_min_},
                                              {mask.x_max_, mask.y_min_},
                                              {mask.x_max_, mask.y_max_},
                                              {mask.x_min_, mask.y_max_}};
        const bool inPlan =
            scan::RegionInform::IsInterPolygon(p.x, p.y, mask.has_polygon_ ? mask.polygon_ : box);
        if (inPlan && mask.z_min_ <= p.z && p.z <= mask.z_max_) {
            return false;
        }
    }
    return true;
}

}  // namespace

void CloudCircleEdge::getCircle(const Rectangle& bounds, CaliperPar& caliper) const {
    caliper.center_x = bounds.x_ + bounds.size_x_ / 2.0;
    caliper.center_y = bounds.y_ + bounds.size_y_ / 2.0;
    caliper.radius = std::min(bounds.size_x_, bounds.size_y_) / 2.0;
}

void CloudCircleEdge::getCaliperArea(const Rectangle& bounds, CaliperPar& caliper,
                                     std::vector<Rectangle>& calipers) const {
    getCircle(bounds, caliper);
    const double count = std::trunc(caliper.caliper_count);
    const double r = caliper.radius;
    if (!(count >= 1.0) || count > 1e6 || !std::isfinite(r) || !std::isfinite(caliper.angle_span) ||
        !std::isfinite(caliper.angle_start)) {
        return;
    }
    const double step = caliper.angle_span / count;
    const double length = std::min(caliper.caliper_length, static_cast<double>(1.8F) * r);
    double width = caliper.caliper_width;
    // Neighbours must not overlap at their inner ends; a step of half a turn
    // or more leaves them apart anyway.
    const double halfStep = std::abs(step) / 2.0;
    if (halfStep < 90.0) {
        width = std::min(width, std::abs(r - length / 2.0) * 2.0 * std::tan(halfStep * kRadiansPerDegree));
    }
    const bool odd = static_cast<std::int64_t>(count) % 2 == 1;
    for (double i = 0.0; i < count; i += 1.0) {
        const double theta =
            caliper.angle_start + (caliper.angle_span == 360.0 && odd ? i * step : (i + 0.5) * step);
        const double c = std::cos(theta * kRadiansPerDegree), s = std::sin(theta * kRadiansPerDegree);
        calipers.push_back({caliper.center_x - r * c - length / 2.0, caliper.center_y - r * s - width / 2.0,
                            bounds.z_, length, width, bounds.size_z_, theta});
    }
}

void CloudCircleEdge::getPlaneTransform(const Points& points, double angleX, double angleY,
                                        Points& out) const {
    const double a = angleX * kRadiansPerDegree, b = angleY * kRadiansPerDegree;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    out.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = points[i].x;
        const double y = ca * points[i].y - sa * points[i].z;
        const double z = sa * points[i].y + ca * points[i].z;
        out[i].x = cb * x + sb * z;
        out[i].y = y;
        out[i].z = -sb * x + cb * z;
    }
}

bool CloudCircleEdge::fitplane(Points points, Plane& plane) const {
    planePar sums;
    CloudFitPlane::Points unused;
    for (const auto& p : points) {
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
            computePlaneParm(p.x, p.y, p.z, sums, unused);
        }
    }
    CloudFitPlane::CloudFitPlaneResult fitted;
    if (sums.count < 3 || !computePlane(sums, fitted)) {
        return false;
    }
    plane = {fitted.normalX, fitted.normalY, fitted.normalZ, fitted.offset};
    return true;
}

bool CloudCircleEdge::comp_outlier(const std::tuple<std::int32_t, double, bool>& a,
                                   const std::tuple<std::int32_t, double, bool>& b) {
    return std::abs(std::get<1>(a)) > std::abs(std::get<1>(b));
}

double CloudCircleEdge::getCloudEdgeCircle(const scan::ScanPointCloudMesh& mesh,
                                           const CloudEdge::MyStruct& input, CaliperPar& caliper,
                                           Centre& centre, Radii& radii, double& height,
                                           std::vector<bool>& mask, Deviation& minimum, Deviation& maximum,
                                           Points& points, std::vector<Rectangle>& calipers) {
    if (input.regions.empty()) {
        return kNaN;
    }
    getCaliperArea(input.regions.front(), caliper, calipers);
    CloudEdge edge;
    Points collected;
    const bool inward = input.direction == 1;
    // Calipers lie off the grid's axes. Read at the coarser pitch, the cell
    // taken beside a step lies up to that pitch off the rim, always on the
    // same side, which biases the radius where rows are far apart.
    const double caliperPitch = std::min(mesh.x_pitch_, mesh.y_pitch_);
    for (const Rectangle& rectangle : calipers) {
        if (input.direction != 1 && input.direction != 2) {
            break;
        }
        scan::ScanPointCloudMesh grid;
        CloudEdge::RegionGrid(mesh, rectangle, grid, caliperPitch);
        CloudEdge::Profiles paths = CloudEdge::PathsOf(grid, inward ? 1 : 3, caliper.edge_source == 1);
        if (paths.empty()) {
            continue;
        }
        const double pitch = grid.y_pitch_;
        CloudEdge::Indices indices;
        edge.getCloudKeyData(rectangle, {true, {std::max(input.path_spacing, pitch), pitch}}, indices,
                             {0.0, 0.0});
        CloudEdge::FilterPar filter;
        filter.pitch = pitch;
        filter.include_null = input.edge_par.null_fill;
        filter.path_spacing = input.path_spacing;
        filter.path_width = input.path_width;
        filter.caliper_spacing = input.caliper_spacing;
        edge.getFilterCloud(paths, filter, indices);
        Points hits;
        edge.getCloudEdgePoints(paths, input.edge_par, hits, indices,
                                {input.relative_threshold, input.relative_threshold_value});
        const std::int32_t columns = grid.width_;
        for (auto& hit : hits) {
            std::int32_t column = 0;
            if (inward) {
                column = input.circle_side == 1 ? std::min(columns - 1, hit.index + 1) : hit.index;
            } else {
                column =
                    input.circle_side == 1 ? columns - 1 - hit.index : std::max(0, columns - hit.index - 2);
            }
            if (grid.GetPoint(column, static_cast<std::int32_t>(hit.path), hit.x, hit.y)) {
                collected.push_back(hit);
            }
        }
    }

    std::vector<scan::RegionInform> masks;
    const auto maskCount = static_cast<std::size_t>(std::max<std::int64_t>(caliper.mask_count, 0));
    for (std::size_t i = 0; i < maskCount && i < caliper.masks.size(); ++i) {
        masks.emplace_back();
        masks.back().SetRegionInform(caliper.masks[i]);
    }
    Points kept;
    for (const auto& p : collected) {
        if (masks.empty() || KeptByMasks(p, masks)) {
            kept.push_back(p);
        }
    }
    if (!std::isnan(caliper.plane_angle_x) && !std::isnan(caliper.plane_angle_y)) {
        getPlaneTransform(kept, caliper.plane_angle_x, caliper.plane_angle_y, points);
    } else {
        points = kept;
    }

    const std::size_t n = points.size();
    double cx = 0.0, cy = 0.0, radius = 0.0, outer = 0.0;
    Deviation lowest{}, highest{};
    bool deviationsFromFit = false;
    switch (caliper.fit_type) {
        case 1: {
            CloudEdge::Profiles profiles;
            edge.getProfileData(points, profiles);
            Circle circle;
            circle.compute_errors = true;
            circle.region_enabled = false;
            Circle::CircleResult fitted;
            if (!circle.GetFitCircleResult2(profiles, fitted)) {
                return kNaN;
            }
            cx = fitted.center_x, cy = fitted.center_z, radius = fitted.radius;
            lowest = {fitted.min_error, fitted.min_error_x, fitted.min_error_z};
            highest = {fitted.max_error, fitted.max_error_x, fitted.max_error_z};
            deviationsFromFit = true;
            break;
        }
        case 2: {
            Centre c;
            if (n < 3 || !MCC(points, c, radius)) {
                return kNaN;
            }
            cx = std::get<0>(c), cy = std::get<1>(c);
            break;
        }
        case 3: {
            Centre c;
            if (n < 3 || !MZC(points, c, radius, outer)) {
                return kNaN;
            }
            cx = std::get<0>(c), cy = std::get<1>(c);
            break;
        }
        case 4: {
            Centre c;
            if (!MIC(points, c, radius)) {
                return kNaN;
            }
            cx = std::get<0>(c), cy = std::get<1>(c);
            break;
        }
        default:
            return kNaN;
    }
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) {
        return kNaN;
    }
    centre = {cx, cy};
    radii = {radius, caliper.fit_type == 3 ? outer : radius};
    Plane plane{};
    if (fitplane(points, plane) && std::get<2>(plane) != 0.0) {
        height =
            -(std::get<0>(plane) * cx + std::get<1>(plane) * cy + std::get<3>(plane)) / std::get<2>(plane);
    }

    const double reference = caliper.fit_type == 3 && caliper.zone_circle != 1 ? outer : radius;
    std::vector<std::tuple<std::int32_t, double, bool>> ranked;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = Distance(points[i], cx, cy) - reference;
        ranked.emplace_back(static_cast<std::int32_t>(i), d, d >= 0.0);
    }
    const auto m =
        static_cast<std::size_t>(std::trunc(static_cast<double>(n) * 0.01 * input.outlier_fraction));
    if (m == 0 || input.outlier_fraction == 0.0) {
        if (!deviationsFromFit) {
            lowest = {0.0, std::get<1>(minimum), std::get<2>(minimum)};
            highest = {0.0, std::get<1>(maximum), std::get<2>(maximum)};
            for (const auto& [i, d, positive] : ranked) {
                const auto& p = points[static_cast<std::size_t>(i)];
                if (d < std::get<0>(lowest)) {
                    lowest = {d, p.x, p.y};
                }
                if (d > std::get<0>(highest)) {
                    highest = {d, p.x, p.y};
                }
            }
        }
        if (caliper.fit_type == 1 && n > 0) {
            double mean = 0.0;
            for (const auto& p : points) {
                mean += p.z;
            }
            mean /= static_cast<double>(n);
            double sum = 0.0;
            std::size_t near = 0;
            for (const auto& p : points) {
                if (std::abs(p.z - mean) <= 0.2) {
                    sum += p.z, ++near;
                }
            }
            if (near > 0) {
                height = sum / static_cast<double>(near);
            }
        }
    } else {
        mask.assign(n, false);
        std::stable_sort(ranked.begin(), ranked.end(), comp_outlier);
        bool maxSet = false, minSet = false;
        double sum = 0.0;
        std::size_t unmarked = 0;
        for (std::size_t r = 0; r < ranked.size(); ++r) {
            const auto& [i, d, positive] = ranked[r];
            const auto& p = points[static_cast<std::size_t>(i)];
            if (r < m) {
                mask[static_cast<std::size_t>(i)] = true;
                continue;
            }
            sum += p.z, ++unmarked;
            if (d >= 0.0 && !maxSet) {
                highest = {d, p.x, p.y}, maxSet = true;
            } else if (d < 0.0 && !minSet) {
                lowest = {d, p.x, p.y}, minSet = true;
            }
        }
        if (!maxSet) {
            highest = maximum;
        }
        if (!minSet) {
            lowest = minimum;
        }
        if (caliper.fit_type == 1 && unmarked > 0) {
            height = sum / static_cast<double>(unmarked);
        }
    }
    minimum = lowest;
    maximum = highest;
    return radius;
}

void CloudCircleEdge::minCirclePoints3(const Points& points, Centre& centre, double& radius) {
    if (points.size() < 3) {
        return;
    }
    const auto& p0 = points[0];
    const auto& p1 = points[1];
    const auto& p2 = points[2];
    const double h = std::hypot(p0.x - p1.x, p0.y - p1.y);
    const double g = std::hypot(p1.x - p2.x, p1.y - p2.y);
    const double f = std::hypot(p0.x - p2.x, p0.y - p2.y);
    double cos0 = 0.0, cos1 = 0.0, cos2 = 0.0;
    if (h > 0.0 && g > 0.0 && f > 0.0) {
        cos0 = (h * h + f * f - g * g) / (2.0 * h * f);
        cos1 = (h * h + g * g - f * f) / (2.0 * h * g);
        cos2 = (g * g + f * f - h * h) / (2.0 * g * f);
    }
    if (g + f == h) {
        CircleOn(p0, p1, centre, radius);
    } else if (g == h + f) {
        CircleOn(p1, p2, centre, radius);
    } else if (h + g == f) {
        CircleOn(p0, p2, centre, radius);
    } else if (cos0 <= 0.0) {
        CircleOn(p1, p2, centre, radius);
    } else if (cos1 <= 0.0) {
        CircleOn(p0, p2, centre, radius);
    } else if (cos2 <= 0.0) {
        CircleOn(p0, p1, centre, radius);
    } else {
        const double d = 2.0 * (p0.x * (p1.y - p2.y) + p1.x * (p2.y - p0.y) + p2.x * (p0.y - p1.y));
        const double s0 = p0.x * p0.x + p0.y * p0.y, s1 = p1.x * p1.x + p1.y * p1.y,
                     s2 = p2.x * p2.x + p2.y * p2.y;
        const double ux = (s0 * (p1.y - p2.y) + s1 * (p2.y - p0.y) + s2 * (p0.y - p1.y)) / d;
        const double uy = (s0 * (p2.x - p1.x) + s1 * (p0.x - p2.x) + s2 * (p1.x - p0.x)) / d;
        centre = {ux, uy};
        radius = std::hypot(p0.x - ux, p0.y - uy);
    }
}

bool CloudCircleEdge::comp(const Candidate& a, const Candidate& b) {
    return std::get<2>(a) < std::get<2>(b);
}

bool CloudCircleEdge::MCC(const Points& points, Centre& centre, double& radius) const {
    const std::size_t n = points.size();
    if (n < 3) {
        return false;
    }
    std::array<std::uint32_t, 3> support{0, 1, 2};
    const auto circleOf = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, Centre& centreOut,
                              double& r) {
        minCirclePoints3({points[a], points[b], points[c]}, centreOut, r);
    };
    Centre current;
    double r = 0.0;
    for (std::size_t change = 0; change < kMostSupportChanges; ++change) {
        circleOf(support[0], support[1], support[2], current, r);
        const double cx = std::get<0>(current), cy = std::get<1>(current);
        std::size_t far = 0;
        double farthest = -1.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = Distance(points[i], cx, cy);
            if (d > farthest) {
                farthest = d, far = i;
            }
        }
        if (!std::isfinite(farthest) || Holds(farthest, r) ||
            std::find(support.begin(), support.end(), static_cast<std::uint32_t>(far)) != support.end()) {
            break;
        }
        const auto i3 = static_cast<std::uint32_t>(far);
        const std::array<std::uint32_t, 4> four{support[0], support[1], support[2], i3};
        std::vector<Candidate> candidates;
        candidates.emplace_back(std::make_tuple(support[0], support[1], support[2]), current, r, 0U);
        const std::array<std::array<std::uint32_t, 3>, 3> triples{
            {{support[0], support[1], i3}, {support[0], support[2], i3}, {support[1], support[2], i3}}};
        for (std::uint32_t t = 0; t < 3; ++t) {
            Centre c;
            double cr = 0.0;
            circleOf(triples[t][0], triples[t][1], triples[t][2], c, cr);
            candidates.emplace_back(std::make_tuple(triples[t][0], triples[t][1], triples[t][2]), c, cr,
                                    t + 1);
        }
        std::stable_sort(candidates.begin(), candidates.end(), comp);
        const Candidate* taken = &candidates.back();
        for (const auto& candidate : candidates) {
            const double cx2 = std::get<0>(std::get<1>(candidate)), cy2 = std::get<1>(std::get<1>(candidate));
            const double cr = std::get<2>(candidate);
            if (std::all_of(four.begin(), four.end(),
                            [&](std::uint32_t i) { return Holds(Distance(points[i], cx2, cy2), cr); })) {
                taken = &candidate;
                break;
            }
        }
        const auto& [a, b, c] = std::get<0>(*taken);
        support = {a, b, c};
    }
    if (!std::isfinite(r) || !std::isfinite(std::get<0>(current)) || !std::isfinite(std::get<1>(current))) {
        return false;
    }
    centre = current;
    radius = r;
    return true;
}

namespace {

// The largest and smallest squared distance of the points from (x, y).
// Four running extremes side by side; extremes do not depend on the order
// they are taken in, and a distance that is not a number never wins either.
struct ZoneSpread {
    double most = 0.0;
    double least = std::numeric_limits<double>::infinity();
};

// Of the squared offsets of every point from (x, y), (px - x)^2 in dx2 and
// (py - y)^2 in dy2, each product worked out once for a row of candidates.
ZoneSpread SpreadOfSquares(const double* dx2, const double* dy2, std::size_t n) {
    constexpr std::size_t kLanes = 4;
    double most[kLanes] = {0.0, 0.0, 0.0, 0.0};
    double least[kLanes];
    std::fill(std::begin(least), std::end(least), std::numeric_limits<double>::infinity());
    const std::size_t whole = n - n % kLanes;
    for (std::size_t i = 0; i < whole; i += kLanes) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            const double d = dx2[i + lane] + dy2[i + lane];
            most[lane] = std::max(most[lane], d);
            least[lane] = std::min(least[lane], d);
        }
    }
    for (std::size_t i = whole; i < n; ++i) {
        const double d = dx2[i] + dy2[i];
        most[0] = std::max(most[0], d);
        least[0] = std::min(least[0], d);
    }
    ZoneSpread spread;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        spread.most = std::max(spread.most, most[lane]);
        spread.least = std::min(spread.least, least[lane]);
    }
    return spread;
}

}  // namespace

bool CloudCircleEdge::MZC(const Points& points, Centre& centre, double& inner, double& outer) const {
    const std::size_t n = points.size();
    if (n < 3) {
        return false;
    }
    constexpr double s = 5e-4;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, xy = 0, x3 = 0, y3 = 0, x2y = 0, xy2 = 0;
    for (const auto& p : points) {
        x1 += p.x * s, y1 += p.y * s, x2 += p.x * p.x * s, y2 += p.y * p.y * s, xy += p.x * p.y * s;
        x3 += p.x * p.x * p.x * s, y3 += p.y * p.y * p.y * s, x2y += p.x * p.x * p.y * s,
            xy2 += p.x * p.y * p.y * s;
    }
    const double e = static_cast<double>(n) * s;
    const double sxx = e * x2 - x1 * x1, syy = e * y2 - y1 * y1, sxy = e * xy - x1 * y1;
    const double root = std::sqrt(4.0 * sxy * sxy + (sxx - syy) * (sxx - syy));
    if (!((sxx + syy - root) / (sxx + syy + root) >= 0.001)) {
        return false;  // nearly collinear (or not a number)
    }
    const double u = e * (y3 + x2y) - (x2 + y2) * y1;
    const double v = e * (x3 + xy2) - (x2 + y2) * x1;
    const double b = (sxx * u - sxy * v) / (sxy * sxy - sxx * syy);
    const double a = (sxy * u - v * syy) / (sxx * syy - sxy * sxy);
    double cx = -a / 2.0, cy = -b / 2.0;
    const double r0 =
        std::sqrt(a * a + b * b - (b * y1 + a * x1 + x2 + y2) * (-8000.0 / static_cast<double>(n))) / 2.0;
    if (!std::isfinite(r0) || !std::isfinite(cx) || !std::isfinite(cy)) {
        return false;
    }
    double t = r0 * 0.010000000000000002;
    // A zone as wide as the start radius or wider is no circle's: its radii stay 0.
    double best = r0;
    double bestInner = 0.0, bestOuter = 0.0, bx = cx, by = cy;
    std::vector<double> xs, ys;
    // The points' coordinates side by side, so a candidate's pass over them
    // runs along contiguous memory.
    std::vector<double> px(n), py(n);
    for (std::size_t i = 0; i < n; ++i) {
        px[i] = points[i].x, py[i] = points[i].y;
    }
    std::vector<ZoneSpread> spreads;
    // (py - ys[j])^2 of every point, row j, for every candidate y so far.
    std::vector<double> dy2;
    for (std::int32_t pass = 0; pass < kZonePasses; ++pass) {
        // The candidates only grow: those of the earlier passes stay in
        // front, and a pair of two earlier ones was weighed before.
        const std::size_t earlier = xs.size();
        for (std::int32_t i = -kZoneHalfSteps; i <= kZoneHalfSteps; ++i) {
            xs.push_back(cx + i * t);
            ys.push_back(cy + i * t);
        }
        dy2.resize(ys.size() * n);
        ForEachBlock(ys.size() - earlier, [&](std::size_t j) {
            double* row = dy2.data() + (earlier + j) * n;
            for (std::size_t k = 0; k < n; ++k) {
                const double dy = py[k] - ys[earlier + j];
                row[k] = dy * dy;
            }
        });
        // Every new candidate's spread on its own, side by side; the best is
        // then chosen in the candidates' order, so the first of equal spreads
        // wins as before. A pair weighed in an earlier pass is not weighed
        // again: its spread is the same, and never below the best since.
        spreads.resize(xs.size() * ys.size());
        ForEachBlock(xs.size(), [&](std::size_t i) {
            std::vector<double> dx2(n);
            for (std::size_t k = 0; k < n; ++k) {
                const double dx = px[k] - xs[i];
                dx2[k] = dx * dx;
            }
            for (std::size_t j = i < earlier ? earlier : 0; j < ys.size(); ++j) {
                spreads[i * ys.size() + j] = SpreadOfSquares(dx2.data(), dy2.data() + j * n, n);
            }
        });
        for (std::size_t k = 0; k < spreads.size(); ++k) {
            if (k / ys.size() < earlier && k % ys.size() < earlier) {
                continue;
            }
            const double most = std::sqrt(spreads[k].most), least = std::sqrt(spreads[k].least);
            if (most - least < best) {
                best = most - least, bestOuter = most, bestInner = least;
                bx = xs[k / ys.size()], by = ys[k % ys.size()];
            }
        }
        cx = bx, cy = by;
        t /= 2.0;
    }
    if (!std::isfinite(best)) {
        return false;
    }
    centre = {bx, by};
    inner = bestInner;
    outer = bestOuter;
    return true;
}

bool CloudCircleEdge::MIC(const Points& points, Centre& centre, double& radius) const {
    std::vector<LargestEmptyCircle::Point> plan;
    plan.reserve(points.size());
    for (const auto& p : points) {
        plan.push_back({p.x, p.y});
    }
    LargestEmptyCircle::Point found{};
    if (!LargestEmptyCircle::Find(plan, found, radius)) {
        return false;
    }
    centre = {found[0], found[1]};
    return true;
}

}  // namespace Quorvane::tools
