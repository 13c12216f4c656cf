/*
 * Fits circles to the measured points of profiles by three routes. Two gather points through
 * SelectPoints: one solves the algebraic least squares directly, the other uses that solution only
 * as the starting centre of a search at a given radius. The third takes the first profile alone: a
 * randomly sampled circle ranks the points, the worst are dropped, and two algebraic solves
 * follow. All three set reference_point from the first profile's alignment shift before summing,
 * as the sums are relative to it. They work on a copy of the record, so a failed fit leaves the
 * caller's result as it was.
 */
#include "Quorvane/Tools/profile/algorithms/Circle.h"

#include "Quorvane/Tools/profile/algorithms/AlgebraicCircleSums.h"
#include "Quorvane/Tools/profile/algorithms/RegionPointWalk.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace Quorvane::tools {
namespace {

// The pointers do not own the profiles. A null entry keeps its place, so positions match the list
// and SelectPoints can recognise the first profile by index 0.
std::vector<const scan::ProfileData*> PointersOf(const Circle::ProfileList& profiles) {
    std::vector<const scan::ProfileData*> pointers;
    pointers.reserve(profiles.size());
    for (const auto& profile : profiles) {
        pointers.push_back(profile.get());
    }
    return pointers;
}

double Distance(double x0, double z0, double x1, double z1) {
    return std::hypot(x1 - x0, z1 - z0);
}

}  // namespace

// The sums hold coordinates relative to reference_point, while xs, zs and the end point are
// absolute, because the error and fixed-radius passes compare them with an absolute centre.
struct Circle::TakenPoints {
    AlgebraicCircleSums sums;
    std::vector<double> xs;
    std::vector<double> zs;
    double end_x = 0.0;
    double end_z = 0.0;
};

bool Circle::BeginXScend(const Bounds& a, const Bounds& b) {
    return a[0] < b[0];
}

// Needs reference_point set beforehand, as it is subtracted from each point summed. Fails below
// four points in total, one more than the three that define a circle.
bool Circle::SelectPoints(const ProfileList& profiles, bool checkFirstProfile, TakenPoints& taken) const {
    std::vector<FitBox> boxes;
    boxes.reserve(fit_regions.size());
    for (const Bounds& r : fit_regions) {
        boxes.push_back(FitBox{r[0], r[1], r[2], r[3]});
    }
    const std::vector<const scan::ProfileData*> pointers = PointersOf(profiles);
    const bool gridPath = region_enabled && !pointers.empty() && pointers.front() != nullptr &&
                          IsUniformGrid(*pointers.front());
    const bool byRegionEdges = region_enabled && !gridPath;
    std::size_t fromFirstProfile = 0;
    double nearestLeft = std::numeric_limits<double>::infinity();
    const bool walked = WalkRegionPoints(
        pointers, region_enabled, boxes, true, [&](std::size_t profile, int, double x, double z, int taker) {
            if (taker < 0) {
                return;
            }
            taken.sums.Add(x - reference_point[0], z - reference_point[1]);
            taken.xs.push_back(x);
            taken.zs.push_back(z);
            fromFirstProfile += profile == 0 ? 1 : 0;
            // The end the radius annotation points to: the first point taken,
            // or with regions point by point the one nearest a left region edge.
            const double leftDistance =
                byRegionEdges ? x - boxes[static_cast<std::size_t>(taker)].x_min : 0.0;
            // Without region edges leftDistance stays 0 and nearestLeft drops to minus infinity
            // after the first point, so no later point replaces it. With left edges at 2 and 10,
            // points at 2.5 and 10.1 give 0.5 and 0.1, and the second becomes the end.
            if (taken.xs.size() == 1 || leftDistance < nearestLeft) {
                nearestLeft = byRegionEdges ? leftDistance : -std::numeric_limits<double>::infinity();
                taken.end_x = x;
                taken.end_z = z;
            }
        });
    if (!walked || taken.xs.size() < 4) {
        return false;
    }
    // The fixed-radius fit asks for four points from the first profile itself, not just four
    // overall; the grid path is exempt.
    return !(checkFirstProfile && !gridPath && fromFirstProfile < 4);
}

bool Circle::GetFitCircleResult2(const ProfileList& profiles, CircleResult& result) {
    if (profiles.empty() || profiles.front() == nullptr) {
        return false;
    }
    reference_point = {profiles.front()->alignment_shift_x, profiles.front()->alignment_shift_z};
    TakenPoints taken;
    CircleResult fitted = result;
    if (!SelectPoints(profiles, false, taken) ||
        !taken.sums.Solve(reference_point[0], reference_point[1], fitted.center_x, fitted.center_z,
                          fitted.radius)) {
        return false;
    }
    fitted.end_x = taken.end_x;
    fitted.end_z = taken.end_z;
    if (compute_errors) {
        GetResult(taken.xs, taken.zs, fitted);
    }
    result = fitted;
    return true;
}

// The algebraic radius is thrown away; fitCircleResult1 moves only the centre. Spread and extremes
// are written whether or not compute_errors is set.
bool Circle::fitCircleResult2(const ProfileList& profiles, double radius, CircleResult& result) {
    if (profiles.empty() || profiles.front() == nullptr || !std::isfinite(radius)) {
        return false;
    }
    reference_point = {profiles.front()->alignment_shift_x, profiles.front()->alignment_shift_z};
    TakenPoints taken;
    CircleResult fitted = result;
    double algebraicRadius = 0.0;
    if (!SelectPoints(profiles, true, taken) ||
        !taken.sums.Solve(reference_point[0], reference_point[1], fitted.center_x, fitted.center_z,
                          algebraicRadius)) {
        return false;
    }
    fitted.end_x = taken.end_x;
    fitted.end_z = taken.end_z;
    if (!fitCircleResult1(taken.xs, taken.zs, radius, fitted)) {
        return false;
    }
    result = fitted;
    return true;
}

// Each point asks the centre to move along their joining line by its radius error, and the centre
// takes the mean of these moves. For the points (11, -2), (1, 8), (-9, -2), (1, -12), radius 10
// and centre (1.5, -2), the first step is about -0.25 in x, half the way to 1.
bool Circle::fitCircleResult1(const std::vector<double>& xs, const std::vector<double>& zs, double radius,
                              CircleResult& result) {
    double cx = result.center_x;
    double cz = result.center_z;
    const std::size_t count = std::min(xs.size(), zs.size());
    double previousMeanSquare = 0.0;
    for (int pass = 1; pass <= 1000; ++pass) {
        double sumSquares = 0.0;
        double stepX = 0.0;
        double stepZ = 0.0;
        std::size_t used = 0;
        CircleResult extremes;
        for (std::size_t i = 0; i < count; ++i) {
            const double d = Distance(xs[i], zs[i], cx, cz);
            if (!(d > 0.0) || !std::isfinite(d)) {
                continue;  // a point at the centre has no direction
            }
            // Positive for a point inside the circle, which pushes the centre away from it;
            // GetResult measures with the opposite sign.
            const double e = radius - d;
            sumSquares += e * e;
            stepX += e * (cx - xs[i]) / d;
            stepZ += e * (cz - zs[i]) / d;
            if (used == 0 || e < extremes.min_error) {
                extremes.min_error = e;
                extremes.min_error_x = xs[i];
                extremes.min_error_z = zs[i];
            }
            if (used == 0 || e > extremes.max_error) {
                extremes.max_error = e;
                extremes.max_error_x = xs[i];
                extremes.max_error_z = zs[i];
            }
            ++used;
        }
        if (used == 0) {
            return false;
        }
        const double n = static_cast<double>(used);
        const double meanSquare = sumSquares / n;
        // previousMeanSquare starts at 0, so a start whose mean square is already below 1e-6
        // settles in the first pass and the centre does not move.
        const bool settled = std::fabs(meanSquare - previousMeanSquare) < 1e-6;
        if (settled || pass == 1000) {
            // Settled: the spread of the pass before (0 on the first pass).
            // After the last pass the centre still takes its step.
            if (!settled) {
                cx += stepX / n;
                cz += stepZ / n;
            }
            result.center_x = cx;
            result.center_z = cz;
            result.radius = radius;
            result.std_dev = std::sqrt(settled ? previousMeanSquare : meanSquare);
            result.min_error = extremes.min_error;
            result.min_error_x = extremes.min_error_x;
            result.min_error_z = extremes.min_error_z;
            result.max_error = extremes.max_error;
            result.max_error_x = extremes.max_error_x;
            result.max_error_z = extremes.max_error_z;
            return std::isfinite(cx) && std::isfinite(cz);
        }
        previousMeanSquare = meanSquare;
        cx += stepX / n;
        cz += stepZ / n;
    }
    return false;
}

// Needs the centre and radius already in result. Errors are positive outside the circle, and the
// first point overwrites any old extremes. Without points the old fields stay.
void Circle::GetResult(const std::vector<double>& xs, const std::vector<double>& zs, CircleResult& result) {
    const std::size_t count = std::min(xs.size(), zs.size());
    if (count == 0) {
        return;
    }
    double sumSquares = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double e = Distance(xs[i], zs[i], result.center_x, result.center_z) - result.radius;
        sumSquares += e * e;
        if (i == 0 || e < result.min_error) {
            result.min_error = e;
            result.min_error_x = xs[i];
            result.min_error_z = zs[i];
        }
        if (i == 0 || e > result.max_error) {
            result.max_error = e;
            result.max_error_x = xs[i];
            result.max_error_z = zs[i];
        }
    }
    result.std_dev = std::sqrt(sumSquares / static_cast<double>(count));
}

// Keeps the three-point circle with the smallest mean deviation among those that enough points
// agree with. If no candidate is taken, the return is still true and the centre and radius keep
// the values passed in.
bool Circle::fitcircle_RANSAC(const std::vector<PointF>& points, int iterations, double threshold,
                              double& center_x, double& center_z, double& radius, bool* accepted) const {
    if (accepted != nullptr) {
        *accepted = false;
    }
    const std::size_t n = points.size();
    if (n < 4) {
        return false;
    }
    // Seeded from the clock at every call (the engine maps a zero seed to 1).
    std::minstd_rand0 random(
        static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<std::size_t> pick(0, n - 1);
    const std::size_t enough = static_cast<std::size_t>(0.95 * static_cast<double>(n));
    // Doubles as an upper limit: a candidate whose inliers average 0.5 or more is not taken.
    double bestDeviation = 0.5;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        const PointF& p1 = points[pick(random)];
        const PointF& p2 = points[pick(random)];
        const PointF& p3 = points[pick(random)];
        // Slopes of the perpendicular bisectors of p1p2 and p1p3; the centre is where they cross.
        // With (3, 4), (4, 3) and (0, 5) the slopes are 1 and 3 and the midpoints (3.5, 3.5) and
        // (1.5, 4.5), giving centre (0, 0) and radius 5. If p1 has the same height as p2 or p3,
        // the division by zero makes the finiteness check skip the sample.
        const float k1 = (p1[0] - p2[0]) / (p2[1] - p1[1]);
        const float k2 = (p1[0] - p3[0]) / (p3[1] - p1[1]);
        const double m1x = (static_cast<double>(p1[0]) + p2[0]) / 2.0;
        const double m1z = (static_cast<double>(p1[1]) + p2[1]) / 2.0;
        const double m2x = (static_cast<double>(p1[0]) + p3[0]) / 2.0;
        const double m2z = (static_cast<double>(p1[1]) + p3[1]) / 2.0;
        const double cx = (k1 * m1x - m1z + m2z - k2 * m2x) / (static_cast<double>(k1) - k2);
        const double cz = k1 * (cx - m1x) + m1z;
        const double r = Distance(cx, cz, p1[0], p1[1]);
        if (!std::isfinite(cx) || !std::isfinite(cz) || !std::isfinite(r)) {
            continue;  // repeated or collinear samples
        }
        std::size_t inliers = 0;
        double deviationSum = 0.0;
        for (const PointF& p : points) {
            const double deviation = std::fabs(r - Distance(cx, cz, p[0], p[1]));
            if (deviation < threshold) {
                ++inliers;
                deviationSum += deviation;
            }
        }
        const double mean = inliers > 0 ? deviationSum / static_cast<double>(inliers) : 0.0;
        // With 11 points, 0.8 n is 8.8, so nine inliers are needed here, while enough is 10 and
        // only all eleven end the draws early.
        if (static_cast<double>(inliers) > 0.8 * static_cast<double>(n) && mean < bestDeviation) {
            center_x = cx;
            center_z = cz;
            radius = r;
            bestDeviation = mean;
            if (accepted != nullptr) {
                *accepted = true;
            }
        }
        if (inliers > enough) {
            break;
        }
    }
    return true;
}

// Centre and radius are first input, for choosing the inliers, and then output of the solve over
// them.
bool Circle::fitcircle_LMS(const std::vector<PointF>& points, double reference_x, double reference_z,
                           double threshold, double& center_x, double& center_z, double& radius) {
    reference_point = {reference_x, reference_z};
    AlgebraicCircleSums sums;
    for (const PointF& p : points) {
        if (std::fabs(Distance(center_x, center_z, p[0], p[1]) - radius) < threshold) {
            sums.Add(p[0] - reference_x, p[1] - reference_z);
        }
    }
    return sums.Solve(reference_x, reference_z, center_x, center_z, radius);
}

// Only the first profile is used, and with regions only the x range of the first one counts.
bool Circle::GetCircleNew(const ProfileList& profiles, double trim_percent, double threshold,
                          CircleResult& result) {
    if (profiles.empty() || profiles.front() == nullptr || !std::isfinite(trim_percent)) {
        return false;
    }
    const scan::ProfileData& profile = *profiles.front();
    reference_point = {profile.alignment_shift_x, profile.alignment_shift_z};
    if (!IsUniformGrid(profile) || (region_enabled && fit_regions.empty())) {
        return false;
    }
    // Ten points are left out at each end of the range [first, last).
    const double count = static_cast<double>(PointCount(profile));
    double first = 10.0;
    double last = count - 10.0;
    if (region_enabled) {
        // Both edges rounded up to a grid position; an edge within rounding
        // of a position stays on it, as in every index window.
        const auto above = [&](double edge) {
            return std::ceil((edge - kWindowEdgeTolerance - profile.x_begin) / profile.resolution);
        };
        // On a grid from 0 at 0.5, edges 2 and 30 give positions 4 and 60 and so the range [14,
        // 50).
        first = above(fit_regions.front()[0]) + 10.0;
        last = above(fit_regions.front()[1]) - 10.0;
        if (!std::isfinite(first) || !std::isfinite(last)) {
            return false;
        }
        first = std::clamp(first, 0.0, std::max(count - 1.0, 0.0));
        last = std::clamp(last, 0.0, std::max(count - 1.0, 0.0));
    }
    if (!(first < last)) {
        return false;
    }
    // Filled in step: working holds single-precision copies for the sampling and the inlier refit,
    // while indices leads back to the double values for the ranking and the trimmed solve.
    std::vector<PointF> working;
    std::vector<std::size_t> indices;
    for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(last); ++i) {
        if (IsMeasured(profile.profile_data_z32[i]) && std::isfinite(profile.profile_data_x32[i])) {
            working.push_back({static_cast<float>(profile.profile_data_x32[i]),
                               static_cast<float>(profile.profile_data_z32[i])});
            indices.push_back(i);
        }
    }
    double cx = 0.0;
    double cz = 0.0;
    double r = 0.0;
    // Without an accepted candidate the points are ranked about (0, 0, 0).
    if (working.size() < 11 || !fitcircle_RANSAC(working, 20, threshold, cx, cz, r, nullptr)) {
        return false;
    }
    std::vector<std::pair<double, std::size_t>> ranked;
    ranked.reserve(indices.size());
    for (std::size_t i : indices) {
        ranked.emplace_back(
            std::fabs(Distance(cx, cz, profile.profile_data_x32[i], profile.profile_data_z32[i]) - r), i);
    }
    std::sort(ranked.begin(), ranked.end());
    // Rounded up: 11 points at 10 percent give 1.1, so two go and nine stay.
    const double dropped =
        std::ceil(static_cast<double>(ranked.size()) * std::clamp(trim_percent, 0.0, 100.0) * 0.01);
    ranked.resize(ranked.size() - std::min(ranked.size(), static_cast<std::size_t>(dropped)));
    AlgebraicCircleSums sums;
    std::vector<double> keptX;
    std::vector<double> keptZ;
    for (const auto& [residual, i] : ranked) {
        sums.Add(profile.profile_data_x32[i] - reference_point[0],
                 profile.profile_data_z32[i] - reference_point[1]);
        keptX.push_back(profile.profile_data_x32[i]);
        keptZ.push_back(profile.profile_data_z32[i]);
    }
    // The solve over the kept points gives the circle around which fitcircle_LMS picks its
    // inliers, so the order matters. The refit looks at all working points again, so a trimmed
    // point within threshold of the new circle comes back.
    CircleResult fitted = result;
    if (!sums.Solve(reference_point[0], reference_point[1], fitted.center_x, fitted.center_z,
                    fitted.radius) ||
        !fitcircle_LMS(working, reference_point[0], reference_point[1], threshold, fitted.center_x,
                       fitted.center_z, fitted.radius)) {
        return false;
    }
    // The kept point closest to the sampled circle, as ranked is ascending. A trim of 100 percent
    // keeps none, but then a solve has already failed.
    fitted.end_x = keptX.front();
    fitted.end_z = keptZ.front();
    // Spread and extremes cover the kept points, not the inliers of the final refit.
    if (compute_errors) {
        GetResult(keptX, keptZ, fitted);
    }
    result = fitted;
    return true;
}

}  // namespace Quorvane::tools
