/*
 * Finds a corner as the intersection of two straight lines fitted to a profile. compute bridges
 * the gaps in a copy, turns it into prefix sums of slope angles, and has pelt cut the span into
 * pieces; FindLineRegion keeps the pieces of nearly constant angle, and CalInersect fits the two
 * with the most measured points. The bridged heights influence only where the cuts fall, since
 * counting and fitting read the original profile. The result is written only when every stage
 * succeeds.
 */
#include "Quorvane/Tools/profile/algorithms/DetectPolygonFeature.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::scan {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Maps a slope to an angle from 0 to 180 degrees: a slope of -1 is -45 degrees and becomes 135.
double Inclination(double k) {
    const double degrees = std::atan(k) * kDegreesPerRadian;
    return degrees < 0.0 ? degrees + 180.0 : degrees;
}

// Slope angles of the filled span and their prefix sums.
DetectPolygonFeature::IntegralData Integrate(const ProfileData& profile, int first, int last) {
    // Needs last > first and no gap between them, because the end points use their one inner
    // neighbour and all others use both.
    DetectPolygonFeature::IntegralData data;
    data.start = first;
    data.end = last;
    // One entry more than there are points, with a leading zero: first = 3 and last = 12 give 11
    // entries, and point 3 goes to entry 1.
    const std::size_t size = static_cast<std::size_t>(last - first) + 2;
    data.angle_sum.assign(size, 0.0);
    data.angle_square_sum.assign(size, 0.0);
    data.position_angle_sum.assign(size, 0.0);
    const auto& z = profile.profile_data_z32;
    const double pitch = profile.resolution;
    for (int i = first; i <= last; ++i) {
        const auto at = static_cast<std::size_t>(i);
        double theta = 0.0;
        if (i == first) {
            theta = std::atan((z[at + 1] - z[at]) / pitch);
        } else if (i == last) {
            theta = std::atan((z[at] - z[at - 1]) / pitch);
        } else {
            theta = std::atan((z[at + 1] - z[at - 1]) * 0.5 / pitch);
        }
        const std::size_t k = static_cast<std::size_t>(i - first) + 1;
        data.angle_sum[k] = data.angle_sum[k - 1] + theta;
        data.angle_square_sum[k] = data.angle_square_sum[k - 1] + theta * theta;
        // The weight is the absolute index plus one. acccostfunction computes its mean position in
        // the same numbering, so the two must change together.
        data.position_angle_sum[k] = data.position_angle_sum[k - 1] + static_cast<double>(i + 1) * theta;
    }
    return data;
}

double RangeSum(const std::vector<double>& prefix, const DetectPolygonFeature::IntegralData& data, int i,
                int j) {
    // Both ends are included. With start = 3, points 5 to 7 are prefix[5] - prefix[2].
    return prefix[static_cast<std::size_t>(j - data.start + 1)] -
           prefix[static_cast<std::size_t>(i - data.start)];
}

}  // namespace

// Fills interior gaps in place; missing points before first and after last stay InvalidValue.
// Without a measured point both indices are -1, the filling loop does not run and the span of 0
// fails the final test.
bool DetectPolygonFeature::LinearInterpolation(ProfileData& profile, int& first, int& last) {
    auto& z = profile.profile_data_z32;
    const std::size_t count = tools::PointCount(profile);
    if (count <= 2) {
        return false;
    }
    first = -1;
    last = -1;
    for (std::size_t i = 0; i < count; ++i) {
        if (!tools::IsMeasured(z[i])) {
            z[i] = InvalidValue;  // NaN and inf count as missing
            continue;
        }
        if (first < 0) {
            first = static_cast<int>(i);
        }
        last = static_cast<int>(i);
    }
    for (int i = first; i >= 0 && i < last; ++i) {
        if (z[static_cast<std::size_t>(i) + 1] != InvalidValue) {
            continue;
        }
        int j = i + 1;
        // Stops at last at the latest, because that point is measured.
        while (z[static_cast<std::size_t>(j)] == InvalidValue) {
            ++j;
        }
        const double zi = z[static_cast<std::size_t>(i)];
        // Heights 2, missing, missing, 5 give a step of 1 and are filled with 3 and 4.
        const double step = (z[static_cast<std::size_t>(j)] - zi) / (j - i);
        for (int m = 1; m < j - i; ++m) {
            z[static_cast<std::size_t>(i + m)] = zi + m * step;
        }
        i = j - 1;  // the gap's end may start the next gap
    }
    // At least 11 positions from first to last, bridged ones included.
    return last - first > 9;
}

// Squared error left after fitting a straight line to angle over position, so a steadily turning
// piece costs as little as a straight one. Angles 1, 2, 3 at positions 1, 2, 3 give s = 6, q = 14,
// p = 14, c = 2 and a spread of 2: 14 - 12 - 2 = 0.
double DetectPolygonFeature::acccostfunction(const IntegralData& data, int i, int j) const {
    const double n = static_cast<float>(j - i + 1);
    const double s = RangeSum(data.angle_sum, data, i, j);
    const double q = RangeSum(data.angle_square_sum, data, i, j);
    const double p = RangeSum(data.position_angle_sum, data, i, j);
    const double meanPosition = (static_cast<double>(i) + j + 2.0) / 2.0;
    const double c = p - meanPosition * s;
    // Sum of squared position offsets from their mean, sum (k + 1)^2 - n m^2
    // over the positions f = i + 1 .. j + 1.
    const double f = static_cast<double>(i) + 1.0;
    const double fSquared = f * f;
    const double spread =
        std::fabs(n * (fSquared - meanPosition * meanPosition + (f + (2.0 * n - 1.0) / 6.0) * (n - 1.0)));
    // A single point has zero spread, and the floor avoids dividing by it. Two points already have
    // 0.5.
    return q - s * s / n - c * c / std::max(spread, 0.001);
}

void DetectPolygonFeature::pelt(const IntegralData& data, std::vector<int>& change_points) const {
    change_points.clear();
    const int s = data.start;
    const int e = data.end;
    // A step below 1 would keep the loops from advancing.
    const int a = std::max(step, 1);
    if (penalty == 0.0) {
        for (int t = s; t < e; t += a) {
            change_points.push_back(t);
        }
        change_points.push_back(e);
        return;
    }
    const std::size_t slots = static_cast<std::size_t>((e - s) / a) + 1;
    std::vector<double> best(slots, 0.0);
    std::vector<int> previous(slots, s);
    best[0] = -penalty;
    std::vector<int> candidates = {s};
    std::vector<double> costs;
    int lastPosition = s;
    for (int t = s; t <= e; t += a) {
        const auto slot = static_cast<std::size_t>((t - s) / a);
        costs.resize(candidates.size());
        std::size_t winner = 0;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            costs[c] = acccostfunction(data, candidates[c], t) +
                       best[static_cast<std::size_t>((candidates[c] - s) / a)];
            // The strict comparison keeps the earliest start on a tie.
            if (costs[c] < costs[winner]) {
                winner = c;
            }
        }
        previous[slot] = candidates[winner];
        // Each further segment adds one penalty, so a cut pays only if it lowers the summed cost
        // by more than that.
        best[slot] = penalty + costs[winner];
        std::vector<int> kept;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            // Drops starts whose total already exceeds the best total at t, penalty included; this
            // pruning keeps the candidate list short.
            if (costs[c] <= best[slot]) {
                kept.push_back(candidates[c]);
            }
        }
        // Later segments may start at t. Adding it unconditionally also means the next pass has at
        // least one candidate.
        kept.push_back(t);
        candidates = std::move(kept);
        lastPosition = t;
    }
    // The end is set explicitly because the grid may stop short of it: for 0 to 49 in steps of 2
    // the last grid position is 48, and its final segment is extended to 49.
    change_points.push_back(e);
    int tau = previous[static_cast<std::size_t>((lastPosition - s) / a)];
    for (std::size_t guard = 0; guard <= slots; ++guard) {
        change_points.push_back(tau);
        if (tau == s) {
            break;
        }
        tau = previous[static_cast<std::size_t>((tau - s) / a)];
    }
    std::reverse(change_points.begin(), change_points.end());
    change_points.erase(std::unique(change_points.begin(), change_points.end()), change_points.end());
}

bool DetectPolygonFeature::FindLineRegion(const IntegralData& data, std::vector<Piece>& pieces) const {
    pieces.clear();
    std::vector<int> changes;
    pelt(data, changes);
    // Start and end alone mean one piece, and a corner needs two.
    if (changes.size() < 3) {
        return false;
    }
    for (std::size_t k = 0; k + 1 < changes.size(); ++k) {
        const int c1 = changes[k];
        const int c2 = changes[k + 1];
        const double n = static_cast<double>(c2 - c1) + 1.0;
        const double sum = RangeSum(data.angle_sum, data, c1, c2);
        const double inverseSquare = 1.0F / static_cast<float>(n * n);
        // Mean square minus squared mean of the angle. Since the search accepts steadily turning
        // pieces, this test is what removes arcs and leaves lines. An empty list still returns
        // true; CalInersect refuses it.
        const double variance = RangeSum(data.angle_square_sum, data, c1, c2) / n - inverseSquare * sum * sum;
        if (variance <= line_variance_threshold) {
            pieces.emplace_back(c1, c2);
        }
    }
    return true;
}

bool DetectPolygonFeature::NDscend(const std::pair<int, Piece>& a, const std::pair<int, Piece>& b) {
    // Compares the counts alone, so under the stable sort pieces with equal counts stay in profile
    // order.
    return a.first > b.first;
}

// Fits by perpendicular distance, not by height error, so steep pieces are not flattened. The
// slope is the main axis of the point scatter: (0,0), (1,2), (2,4) give varX = 2/3, varZ = 8/3,
// cov = 4/3, h = 10/3, d = 2/3 and k = 2.
bool DetectPolygonFeature::FitLine(const ProfileData& profile, LineParam& line, const Piece& range) {
    const std::size_t count = tools::PointCount(profile);
    double n = 0.0, sx = 0.0, sz = 0.0, sxx = 0.0, szz = 0.0, sxz = 0.0;
    for (int i = std::max(range.first, 0); i <= range.second && static_cast<std::size_t>(i) < count; ++i) {
        const double x = profile.profile_data_x32[static_cast<std::size_t>(i)];
        const double z = profile.profile_data_z32[static_cast<std::size_t>(i)];
        if (!tools::IsMeasured(z) || !std::isfinite(x)) {
            continue;
        }
        n += 1.0;
        sx += x;
        sz += z;
        sxx += x * x;
        szz += z * z;
        sxz += x * z;
    }
    if (n < 2.0) {
        return false;
    }
    const double mx = sx / n;
    const double mz = sz / n;
    const double varX = sxx / n - mx * mx;
    const double varZ = szz / n - mz * mz;
    const double cov = sxz / n - mx * mz;
    const double h = std::sqrt((varX - varZ) * (varX - varZ) + 4.0 * cov * cov);
    const double d = (varX - varZ + h) / 2.0;
    // A vertical piece has no slope: rounding-sized D is taken as zero.
    if (!(d > 1e-10 * (varX + varZ + mx * mx + mz * mz))) {
        return false;
    }
    const double k = cov / d;
    const double b = mz - k * mx;
    if (!std::isfinite(k) || !std::isfinite(b)) {
        return false;
    }
    line = LineParam{k, b};
    return true;
}

bool DetectPolygonFeature::CalInersect(const ProfileData& profile, PolygonFeatureResult& result,
                                       const std::vector<Piece>& pieces) const {
    if (pieces.size() < 2) {
        return false;
    }
    const std::size_t count = tools::PointCount(profile);
    std::vector<std::pair<int, Piece>> counted;
    for (const Piece& piece : pieces) {
        int valid = 0;
        for (int i = std::max(piece.first, 0); i <= piece.second && static_cast<std::size_t>(i) < count;
             ++i) {
            // Counts measured points, not length, so a long piece that is mostly bridged ranks
            // low.
            valid += tools::IsMeasured(profile.profile_data_z32[static_cast<std::size_t>(i)]) ? 1 : 0;
        }
        counted.emplace_back(valid, piece);
    }
    std::stable_sort(counted.begin(), counted.end(), NDscend);
    // Left and right follow position in the profile, not rank. The two pieces need not be
    // neighbours, so the intersection can lie away from the measured points.
    const bool firstIsLeft = counted[0].second.first < counted[1].second.first;
    const Piece& leftPiece = firstIsLeft ? counted[0].second : counted[1].second;
    const Piece& rightPiece = firstIsLeft ? counted[1].second : counted[0].second;
    LineParam left;
    LineParam right;
    if (!FitLine(profile, left, leftPiece) || !FitLine(profile, right, rightPiece)) {
        return false;
    }
    // Slopes equal up to rounding meet nowhere that a target could have a corner.
    if (!(std::fabs(left.k - right.k) > 1e-9 * (1.0 + std::fabs(left.k) + std::fabs(right.k)))) {
        return false;
    }
    // Solves left.k * x + left.b = right.k * x + right.b. Lines with k = -1, b = 25 and k = 1, b =
    // -25 give x = -50 / -2 = 25 and z = 0, with inclinations of 135 and 45 degrees.
    const double x = (right.b - left.b) / (left.k - right.k);
    const double z = left.b + left.k * x;
    if (!std::isfinite(x) || !std::isfinite(z)) {
        return false;  // parallel lines
    }
    result = PolygonFeatureResult{x, z, Inclination(left.k), Inclination(right.k)};
    return true;
}

bool DetectPolygonFeature::compute(const ProfileData& profile, PolygonFeatureResult& result) const {
    if (!tools::IsUniformGrid(profile)) {
        return false;
    }
    // The filling writes into its argument, and the original must keep its gaps for the counting
    // and fitting at the end.
    ProfileData filled = profile;
    int first = -1;
    int last = -1;
    if (!LinearInterpolation(filled, first, last)) {
        return false;
    }
    const IntegralData data = Integrate(filled, first, last);
    std::vector<Piece> pieces;
    return FindLineRegion(data, pieces) && CalInersect(profile, result, pieces);
}

}  // namespace Quorvane::scan
