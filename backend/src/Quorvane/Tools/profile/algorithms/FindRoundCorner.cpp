/*
 * Locates a rounded edge in a height profile: a straight stretch of surface followed by an arc
 * that falls below it. FindRoundCorner::compute copies the points, turns them so the walk starts
 * at the wanted side, and splits them into runs of measured points whose prefix sums make line
 * fits cheap. SearchRoundCorner tries successive start points in a run until surface, offset and
 * arc checks pass and the circle fit converges; EdgePoint then derives the edge from that result.
 * The derived lengths and the circle radius are shared state refreshed by UpdateDerivedLengths, so
 * a changed parameter needs SetRoundCornerParam before the next search.
 */
#include "Quorvane/Tools/profile/algorithms/FindRoundCorner.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr double kHalfDegree = 0.008726646259971648;
constexpr double kDegree = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;
constexpr double kInvalidZ = 1e9;

double Distance(const FindRoundCorner::WorkingCopy& copy, int a, int b) {
    return std::hypot(copy.xs[a] - copy.xs[b], copy.zs[a] - copy.zs[b]);
}

// Perpendicular distance from (x, z) to z = k x + b; dividing by sqrt(1 + k²) turns the vertical
// offset into the shortest one.
double LineDistance(double k, double b, double x, double z) {
    return std::fabs(k * x - z + b) / std::sqrt(1.0 + k * k);
}

// The leading zero in each list lets the sum over points a to e - 1 be read as sum[e] - sum[a],
// even for a = 0. The lists therefore hold one entry more than the run has points.
void Open(FindRoundCorner::IntegralData& data) {
    for (auto* list : {&data.sum_x, &data.sum_z, &data.sum_xx, &data.sum_zz, &data.sum_xz}) {
        list->assign(1, 0.0);
    }
}

// Needs Open first, because back() on an empty vector is undefined. Points must arrive in index
// order without gaps, since fitline finds a point's entry by subtracting data.begin from its
// index.
void Append(FindRoundCorner::IntegralData& data, double x, double z) {
    data.sum_x.push_back(data.sum_x.back() + x);
    data.sum_z.push_back(data.sum_z.back() + z);
    data.sum_xx.push_back(data.sum_xx.back() + x * x);
    data.sum_zz.push_back(data.sum_zz.back() + z * z);
    data.sum_xz.push_back(data.sum_xz.back() + x * z);
}

// Algebraic circle x² + z² + D x + E z + F = 0; false (nothing written) for
// nearly collinear points.
bool FreeCircleFit(const std::vector<double>& xs, const std::vector<double>& zs, double& cx, double& cz,
                   double& radius) {
    const double m = static_cast<double>(xs.size());
    double sx = 0, sz = 0, sxx = 0, szz = 0, sxz = 0, sxxx = 0, sxzz = 0, szzz = 0, sxxz = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double x = xs[i];
        const double z = zs[i];
        sx += x;
        sz += z;
        sxx += x * x;
        szz += z * z;
        sxz += x * z;
        sxxx += x * x * x;
        sxzz += x * z * z;
        szzz += z * z * z;
        sxxz += x * x * z;
    }
    const double mx = sx / m;
    const double mz = sz / m;
    const double cxx = sxx / m - mx * mx;
    const double czz = szz / m - mz * mz;
    const double cxz = sxz / m - mx * mz;
    const double q = sxx + szz;
    // Covariances of x and z with x² + z²; together with cxx, czz and cxz they form the 2 by 2
    // system for D and E.
    const double px = (sxxx + sxzz) / m - mx * q / m;
    const double pz = (szzz + sxxz) / m - mz * q / m;
    const double o = std::sqrt((cxx - czz) * (cxx - czz) + 4.0 * cxz * cxz);
    // Smaller over larger eigenvalue of the point scatter, which is 0 for points on a line. The
    // negated comparison also turns away the NaN that coinciding points give through 0 / 0.
    if (!((cxx + czz - o) / (cxx + czz + o) >= 0.0010000000474974513)) {
        return false;
    }
    const double e = (cxx * pz - cxz * px) / (cxz * cxz - cxx * czz);
    const double d = (cxz * pz - px * czz) / (cxx * czz - cxz * cxz);
    // F follows from the circle equation summed over the points, once D and E are known.
    const double f = -(q + d * sx + e * sz) / m;
    cx = -d / 2.0;
    cz = -e / 2.0;
    radius = std::sqrt(d * d + e * e - 4.0 * f) / 2.0;
    return true;
}

}  // namespace

// Builds the normal equations for moving the centre. Residuals are r² minus squared distance,
// which avoids square roots; the derivatives passed to add are negated, so g already points
// downhill and solve needs no sign change.
void FindRoundCorner::OptcalRCircle::makeHessian(const std::vector<double>& xs, const std::vector<double>& zs,
                                                 Normal& h, double& cost, Vec2& g) const {
    const double cx = center[0];
    const double cz = center[1];
    const double k = line[0];
    const double r2 = radius * radius;
    const double f = k * cx - cz + line[1];
    const double w = 1.0 / (1.0 + k * k);
    h = {0.0, 0.0, 0.0};
    g = {0.0, 0.0};
    cost = 0.0;
    auto add = [&](double jx, double jz, double r) {
        h[0] += jx * jx;
        h[1] += jz * jz;
        h[2] += jx * jz;
        g[0] += r * jx;
        g[1] += r * jz;
        cost += r * r;
    };
    // The surface line enters as one residual, with f * f * w the squared distance from centre to
    // line. Tangency thus weighs as much as a single arc point and is approached, not enforced.
    add(2.0 * k * f * w, -2.0 * f * w, r2 - f * f * w);
    for (std::size_t i = 0; i < xs.size() && i < zs.size(); ++i) {
        const double dx = xs[i] - cx;
        const double dz = zs[i] - cz;
        add(-2.0 * dx, -2.0 * dz, r2 - (dx * dx + dz * dz));
    }
}

// Solves (H + lambda I) * step = g for two unknowns, dz first because dx is substituted from it. A
// positive lambda keeps the determinant above zero even when the points leave one direction
// undetermined.
void FindRoundCorner::OptcalRCircle::solve(const Normal& h, const Vec2& g, double lambda, double& dx,
                                           double& dz) {
    dz = (h[2] * g[0] - (h[0] + lambda) * g[1]) / (h[2] * h[2] - (h[1] + lambda) * (h[0] + lambda));
    dx = (g[0] - h[2] * dz) / (h[0] + lambda);
}

// Damped least squares with at most ten passes, refused moves included. The caller must set
// center, line and radius beforehand; center is both the starting guess and the place where the
// solution is left.
bool FindRoundCorner::OptcalRCircle::compute(const std::vector<double>& xs, const std::vector<double>& zs,
                                             double& cx, double& cz) {
    double lambda = 9.999999747378752e-05;
    Normal h;
    Vec2 g;
    double cost = 0.0;
    makeHessian(xs, zs, h, cost, g);
    Vec2 saved = center;
    for (int i = 0; i < 10; ++i) {
        double dx = 0.0;
        double dz = 0.0;
        solve(h, g, lambda, dx, dz);
        // A step of half the radius or more, or a NaN one, is dropped before its cost is computed,
        // and stronger damping shortens the next try.
        if (!(std::hypot(dx, dz) < radius / 2.0)) {
            center = saved;
            lambda *= 10.0;
            continue;
        }
        center = {saved[0] + dx, saved[1] + dz};
        Normal movedH;
        Vec2 movedG;
        double newCost = 0.0;
        makeHessian(xs, zs, movedH, newCost, movedG);
        // Convergence is accepted from the seventh pass on, so a start that barely moves still
        // gets six passes of refinement.
        if (i >= 6 && std::fabs(newCost - cost) < 1.0000000116860974e-07) {
            cx = center[0];
            cz = center[1];
            return true;
        }
        // H and g are those of the moved centre whether or not it is kept;
        // a refused move only raises the damping.
        h = movedH;
        g = movedG;
        if (newCost < cost) {
            saved = center;
            cost = newCost;
            lambda = lambda < 9.99999985098839e-10 ? 1.000000013351432e-10 : lambda * 0.10000000149011612;
        } else {
            center = saved;
            lambda *= 10.0;
        }
    }
    // On failure the best centre so far is still handed out, so callers must go by the return
    // value.
    center = saved;
    cx = saved[0];
    cz = saved[1];
    return false;
}

FindRoundCorner::FindRoundCorner()
    : param(std::make_shared<RoundCornerParam>()), circle(std::make_shared<OptcalRCircle>()) {
    UpdateDerivedLengths();
}

// A null value keeps the current parameters. The object is shared, not copied, so later edits by
// its owner reach the search at once, but the derived lengths follow when this is called again.
void FindRoundCorner::SetRoundCornerParam(std::shared_ptr<RoundCornerParam> value) {
    if (value) {
        param = std::move(value);
    }
    UpdateDerivedLengths();
}

// For an arc turning by angle A, the chord is 2 r sin(A/2) and the drop below the starting tangent
// is 2 r sin²(A/2). With r = 2 and A = 90 degrees that gives 2.83 and 2.0; the 15 degree minimum
// gives about 0.52 and 0.07.
void FindRoundCorner::UpdateDerivedLengths() {
    const double r = param->nominal_radius;
    const double half = param->edge_angle * kHalfDegree;
    const double minHalf = min_turn_angle * kHalfDegree;
    edge_chord = 2.0 * r * std::sin(half);
    edge_sagitta = 2.0 * r * std::sin(half) * std::sin(half);
    min_chord = 2.0 * r * std::sin(minHalf);
    min_sagitta = 2.0 * r * std::sin(minHalf) * std::sin(minHalf);
    circle->radius = r;
}

// Finds the index whose straight-line distance from start is closest to target. On level ground
// that is start + target / step; on a slope neighbours lie further apart, so the walk goes back
// from there. Output stays untouched for a bad step, a non-finite or a negative target, and
// becomes limit when the points run out, which also returns false.
bool FindRoundCorner::FindWidth(const WorkingCopy& copy, int& output, int start, int limit, double target,
                                double step) {
    if (!(step > 0.0) || !std::isfinite(target)) {
        return false;
    }
    const double steps = std::round(target / step);
    // Checked before the cast, because converting an out-of-range double to int is undefined.
    if (!(steps > -1e9 && steps < 1e9)) {
        return false;
    }
    const int a = static_cast<int>(steps);
    // A target below half a step still looks one point ahead.
    const int c = a == 0 ? start + 1 : start + a;
    if (c < std::max(start, 0)) {
        return false;
    }
    if (c > limit) {
        output = limit;
        return false;
    }
    output = c;
    double best = Distance(copy, c, start);
    if (c <= 1) {
        return true;
    }
    // For a target of 0 or more the start itself (distance 0) ends the walk.
    for (int i = c - 1; i >= 1; --i) {
        const double d = Distance(copy, i, start);
        if (std::fabs(d - target) < std::fabs(best - target)) {
            output = i;
            best = d;
        }
        // The first point no further away than target ends the walk. If it falls short by more
        // than two steps, the profile jumps there and the width counts as not found, although
        // output holds the nearest index.
        if (d <= target) {
            return std::fabs(d - target) <= 2.0 * step;
        }
    }
    return true;
}

// Fits points i0 to i1, both included, by least perpendicular distance using prefix sums. With
// begin 10, i0 12 and i1 14, a is 2 and e is 5, which covers three points. k and b are also
// written when the line is then judged not straight enough.
bool FindRoundCorner::fitline(const IntegralData& data, double& k, double& b, int i0, int i1) const {
    const int a = i0 - data.begin;
    const int e = i1 - data.begin + 1;
    if (a < 0 || e <= a || static_cast<std::size_t>(e) >= data.sum_x.size()) {
        return false;
    }
    const double n = static_cast<float>(i1 - i0 + 1);
    const double mx = (data.sum_x[e] - data.sum_x[a]) / n;
    const double mz = (data.sum_z[e] - data.sum_z[a]) / n;
    const double mzz = (data.sum_zz[e] - data.sum_zz[a]) / n;
    const double sxx = (data.sum_xx[e] - data.sum_xx[a]) / n - mx * mx;
    const double sxz = (data.sum_xz[e] - data.sum_xz[a]) / n - mx * mz;
    const double szz = mzz - mz * mz;
    const double o = std::sqrt((sxx - szz) * (sxx - szz) + 4.0 * sxz * sxz);
    // The subtracted term is the smaller eigenvalue of the scatter. An upright line or coinciding
    // points give a non-finite slope, refused below because z = k x + b can't express it.
    const double slope = sxz / (sxx - (sxx + szz - o) / 2.0);
    if (!std::isfinite(slope)) {
        return false;
    }
    k = slope;
    b = mz - slope * mx;
    // Equals smaller over larger eigenvalue; the default limit of 0.01 allows a spread across the
    // line of a tenth of the spread along it.
    return 1.0 - 2.0 * o / (sxx + szz + o) < straightness_ratio;
}

// Tries every point j of the run as the start of the surface and stops at the first that passes
// all checks. Result is written once the circle has converged, so a failed search leaves it as it
// was.
bool FindRoundCorner::SearchRoundCorner(const WorkingCopy& copy, const IntegralData& data,
                                        RoundCornerResult& result, double resolution) {
    const RoundCornerParam& p = *param;
    const int begin = data.begin;
    const int end = data.end;
    if (end - begin <= 4 || p.surface_width < 0.0 || p.surface_offset < 0.0 || p.nominal_radius < 0.0) {
        return false;
    }
    const double r = p.nominal_radius;
    std::vector<double> arcX;
    std::vector<double> arcZ;
    for (int j = begin; j <= end; ++j) {
        int e = j;
        if (!FindWidth(copy, e, j, end, p.surface_width, resolution)) {
            continue;
        }
        double k = 0.0;
        double b = 0.0;
        if (!fitline(data, k, b, j, e)) {
            continue;
        }
        int t = e;
        if (!FindWidth(copy, t, e, end, p.surface_offset, resolution) ||
            LineDistance(k, b, copy.xs[t], copy.zs[t]) > line_tolerance) {
            continue;
        }
        int a = t;
        // A run may end before the full chord; a then sits at the run's end and the weaker
        // minimum-turn limits below apply.
        const bool reached = FindWidth(copy, a, t, end, edge_chord, resolution);
        // The arc has to fall below the surface line, so a far point above it rules this start
        // out.
        if (copy.zs[a] > k * copy.xs[a] + b) {
            continue;
        }
        const double d = LineDistance(k, b, copy.xs[a], copy.zs[a]);
        if (reached ? !(d >= edge_sagitta) : !(d >= min_sagitta && Distance(copy, t, a) >= min_chord)) {
            continue;
        }
        const double norm = std::sqrt(1.0 + k * k);
        // First guess for the centre: from the tangent point, r along the line's downward normal.
        // For a level line and a tangent point (7, 0) with r = 2 that is (7, -2).
        const double c0x = copy.xs[t] + r * k / norm;
        const double c0z = copy.zs[t] - r / norm;
        arcX.clear();
        arcZ.clear();
        int lastArc = t;
        for (int i = t; i <= a; ++i) {
            if (std::fabs(std::hypot(copy.xs[i] - c0x, copy.zs[i] - c0z) - r) < line_tolerance) {
                arcX.push_back(copy.xs[i]);
                arcZ.push_back(copy.zs[i]);
                lastArc = i;
            }
        }
        // Share of points from t to a lying near the guessed circle; with the default ratio 0.9,
        // 21 points need at least 19 hits.
        const float share = static_cast<float>(arcX.size()) / static_cast<float>(a - t + 1);
        if (arcX.empty() || !(share >= arc_point_ratio)) {
            continue;
        }
        circle->center = {c0x, c0z};
        circle->line = {k, b};
        double cx = 0.0;
        double cz = 0.0;
        if (!circle->compute(arcX, arcZ, cx, cz)) {
            continue;
        }
        result.center_x = cx;
        result.center_z = cz;
        result.line_start_x = copy.xs[j];
        // Line ends take the X of the measured points but the Z of the fitted line.
        result.line_start_z = k * copy.xs[j] + b;
        result.line_end_x = copy.xs[e];
        result.line_end_z = k * copy.xs[e] + b;
        result.k = k;
        result.b = b;
        auto onCircle = [&](int i, double& ox, double& oz) {
            const double dx = copy.xs[i] - cx;
            const double dz = copy.zs[i] - cz;
            const double len = std::hypot(dx, dz);
            ox = cx + r * dx / len;
            oz = cz + r * dz / len;
        };
        // Both arc ends are moved radially onto the fitted circle, which EdgePoint relies on when
        // it turns the start height into an angle.
        onCircle(t, result.arc_start_x, result.arc_start_z);
        onCircle(lastArc, result.arc_end_x, result.arc_end_z);
        // The free fit needs at least four points; otherwise, or when they are nearly collinear,
        // the measure fields keep their earlier values.
        if (arcX.size() >= 4) {
            FreeCircleFit(arcX, arcZ, result.measure_center_x, result.measure_center_z,
                          result.measure_radius);
        }
        return true;
    }
    return false;
}

// Turns the arc start by the edge angle around the fitted centre. The edge fields are set together
// at the end, so a refusal leaves them unchanged.
bool FindRoundCorner::EdgePoint(bool order, RoundCornerResult& result) const {
    const double r = param->nominal_radius;
    const double h = result.arc_start_z - result.center_z;
    if (!(h > 0.0)) {
        return false;
    }
    // Rounding can put h slightly above r, where asin would give NaN.
    double a = std::asin(std::min(h, r) / r);
    // asin yields angles from 0 to 90 degrees here, so a start left of the centre is mirrored.
    if (result.arc_start_x - result.center_x < 0.0) {
        a = kPi - a;
    }
    const double theta = param->edge_angle * kDegree;
    // With rising X the arc runs clockwise: a start at 90 degrees and an edge angle of 90 end at
    // 0, right of the centre. In the other direction it ends at 180.
    a = order ? a - theta : a + theta;
    const double ex = result.center_x + r * std::cos(a);
    const double ez = result.center_z + r * std::sin(a);
    // The tangent is perpendicular to the radius; where it is nearly upright a slope of 1e6 stands
    // in for infinity.
    const double ek = std::fabs(std::sin(a)) <= 1e-5 ? 1e6 : -std::cos(a) / std::sin(a);
    const double eb = ez - ex * ek;
    double outX = ex;
    double outZ = ez;
    if (param->edge_type == 1) {
        // A tangent parallel to the surface line never meets it.
        const double apart = result.k - ek;
        if (!(std::fabs(apart) > 1e-9 * (1.0 + std::fabs(result.k * ek)))) {
            return false;
        }
        const double x = (eb - result.b) / apart;
        if (!std::isfinite(x)) {
            return false;
        }
        outX = x;
        outZ = result.b + result.k * x;
    }
    result.edge_x = outX;
    result.edge_z = outZ;
    result.edge_k = ek;
    result.edge_b = eb;
    return true;
}

bool FindRoundCorner::compute(const scan::ProfileData& profile,
                              const std::shared_ptr<RoundCornerResult>& result) {
    const RoundCornerParam& p = *param;
    if (!result || !IsUniformGrid(profile) || !(p.nominal_radius >= 0.01) || !(p.surface_width >= 0.01)) {
        return false;
    }
    const double resolution = profile.resolution;
    const std::size_t count = PointCount(profile);
    WorkingCopy copy;
    if (region_enabled) {
        const IndexWindow window =
            ProfileIndexWindow(profile.x_begin, resolution, count, region[0], region[0] + region[2]);
        if (window.Misses(count)) {
            return false;
        }
        const double zLow = region[1];
        const double zHigh = region[1] + region[3];
        int kept = 0;
        const double x0 = profile.profile_data_x32[window.first];
        for (int i = window.first; i <= window.last; ++i) {
            const double z = profile.profile_data_z32[i];
            const bool inside = z > zLow && z < zHigh && IsMeasured(z);
            kept += inside ? 1 : 0;
            copy.xs.push_back(x0 + (i - window.first) * resolution);
            // Rejected points are overwritten, not removed, so equal index steps remain equal X
            // steps, as FindWidth's first candidate assumes.
            copy.zs.push_back(inside ? z : kInvalidZ);
        }
        if (kept < 3) {
            return false;
        }
        copy.order = true;
    } else {
        copy.xs.assign(profile.profile_data_x32.begin(), profile.profile_data_x32.begin() + count);
        copy.zs.assign(profile.profile_data_z32.begin(), profile.profile_data_z32.begin() + count);
        copy.order = profile.order_;
    }
    if (copy.xs.empty()) {
        return false;
    }
    // After this, copy.order equals from_left, and that is what tells EdgePoint which way to turn.
    if (copy.order != p.from_left) {
        std::reverse(copy.xs.begin(), copy.xs.end());
        std::reverse(copy.zs.begin(), copy.zs.end());
        copy.order = !copy.order;
    }
    // Width 0.35 at resolution 0.1 gives 4, and the test below is strict, so three missing points
    // can be bridged and four cannot. Zero, negative or NaN widths switch bridging off.
    const double voidSteps = std::ceil(p.max_void_width / resolution);
    const int maxVoid = voidSteps > 0.0 && voidSteps < 1e9 ? static_cast<int>(voidSteps) : 0;
    const double maxDepth = p.max_void_depth;

    const int n = static_cast<int>(copy.xs.size());
    IntegralData data;
    bool open = false;
    int last = 0;
    for (int j = 0; j < n; ++j) {
        const bool valid = IsMeasured(copy.zs[j]);
        if (!open) {
            if (valid) {
                Open(data);
                Append(data, copy.xs[j], copy.zs[j]);
                data.begin = j;
                last = j;
                open = true;
            }
            continue;
        }
        bool search = false;
        if (valid) {
            Append(data, copy.xs[j], copy.zs[j]);
            last = j;
            search = j == n - 1;
        } else if (j != n - 1 && j - last < maxVoid) {
            // Waits until the last point of the void, where both neighbours are known.
            if (!IsMeasured(copy.zs[j + 1])) {
                continue;
            }
            const double d = copy.zs[j + 1] - copy.zs[last];
            if (std::fabs(d) < maxDepth) {
                // Straight interpolation: three missing points are filled at 1/4, 1/2 and 3/4 of
                // the step. They are appended to the sums too, keeping sums and indices aligned.
                const float fraction = 1.0f / static_cast<float>(j - last + 1);
                const int gap = j - last;
                for (int t = 1; t <= gap; ++t) {
                    copy.zs[last + t] = copy.zs[last] + t * static_cast<double>(fraction) * d;
                    Append(data, copy.xs[last + t], copy.zs[last + t]);
                }
                last = j;
            } else {
                search = true;
            }
        } else {
            search = true;
        }
        if (!search) {
            continue;
        }
        // Leaves a trailing void out of the run.
        data.end = last;
        if (SearchRoundCorner(copy, data, *result, resolution)) {
            // The first corner found decides: if EdgePoint refuses it, later runs are not tried.
            return EdgePoint(copy.order, *result);
        }
        open = false;
    }
    return false;
}

}  // namespace Quorvane::tools
