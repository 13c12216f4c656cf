/*
 * Fits a polynomial base curve to a height profile and picks the raised strip with the greatest
 * mean height above it. compute_new selects the points, fills small gaps and fits once with
 * fitpoly, then Refine alternates Residuals with further fits on the points that are not too high.
 * Segments cuts the final residuals into runs, and the best run that passes the width and height
 * tests becomes the result. The fit lives in the object's coefficients, means and scales, which
 * CurveAt reads, so each successful fitpoly replaces the curve that later calls see.
 */
#include "Quorvane/Tools/profile/algorithms/LinePolyGet.h"

#include "Quorvane/Tools/profile/algorithms/ProfileGaps.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <Eigen/Dense>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr double kSpreadFloor = 1e-10;
constexpr double kSmallestEigenvalue = 1e-5;
constexpr int kFewestPoints = 11;
constexpr double kStartMean = 100.0;
constexpr double kEnoughImprovement = 0.05;
constexpr double kHalfPi = 1.5707963267948966;
// Degrees above this would build a system of billions of terms (or
// overflow the term count) from a stored "Order Num".
constexpr std::int32_t kHighestOrder = 100;

// A run of points on or above the curve.
struct CurveSegment {
    int start = 0;
    int end = 0;
    double mean = 0.0;
};

// A run opens only after a negative value and is kept only once another negative value closes it,
// so a run touching either end of the data is dropped. For {0, -1, 2, 4, -1, 3, -1, 0} the
// segments are 2..3 and 5..5, both with mean 3. A run holds at least one point, so the mean never
// divides by zero.
std::vector<CurveSegment> Segments(const std::vector<double>& r) {
    std::vector<CurveSegment> segments;
    const int n = static_cast<int>(r.size());
    int open = -1;
    int k = 0;
    while (k < n - 1) {
        const auto at = static_cast<std::size_t>(k);
        if (open < 0) {
            if (r[at] < 0.0 && r[at + 1] >= 0.0) {
                open = k + 1;
            }
            ++k;
            continue;
        }
        if (r[at] < 0.0) {
            // This point closes the segment and may open the next one.
            double sum = 0.0;
            for (int j = open; j < k; ++j) {
                sum += r[static_cast<std::size_t>(j)];
            }
            segments.push_back({open, k - 1, sum / (k - open)});
            open = -1;
            continue;
        }
        ++k;
    }
    return segments;
}

}  // namespace

double LinePolyGet::CurveAt(double x) const {
    const double normalised = (x - x_mean) / x_scale;
    double p = 0.0;
    for (std::size_t j = 0; j < coefficients.size(); ++j) {
        // The exponent comes from order, so order must still have the value the coefficients were
        // fitted with.
        p += coefficients[j] * std::pow(normalised, static_cast<double>(order) - static_cast<double>(j));
    }
    return z_mean + z_scale * p;
}

bool LinePolyGet::fitpoly(const std::vector<double>& x, const std::vector<double>& z, double zLow,
                          double zHigh) {
    if (order < 0 || order > kHighestOrder) {
        return false;
    }
    const int terms = order + 1;
    coefficients.assign(static_cast<std::size_t>(terms), 0.0);
    const std::size_t count = std::min(x.size(), z.size());
    const auto inside = [&](std::size_t i) { return zLow < z[i] && z[i] < zHigh; };
    double used = 0.0;
    double sumX = 0.0;
    double sumZ = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (inside(i)) {
            used += 1.0;
            sumX += x[i];
            sumZ += z[i];
        }
    }
    x_mean = sumX / used;
    z_mean = sumZ / used;
    double spreadX = 0.0;
    double spreadZ = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (inside(i)) {
            spreadX += (x[i] - x_mean) * (x[i] - x_mean);
            spreadZ += (z[i] - z_mean) * (z[i] - z_mean);
        }
    }
    // The floor keeps the divisions by the scales finite when there is no spread: a perfectly
    // level profile gives zn = 0 / 1e-10 = 0.
    x_scale = std::sqrt(spreadX / used) + kSpreadFloor;
    z_scale = std::sqrt(spreadZ / used) + kSpreadFloor;
    Eigen::MatrixXd normal = Eigen::MatrixXd::Zero(terms, terms);
    Eigen::VectorXd right = Eigen::VectorXd::Zero(terms);
    Eigen::VectorXd powers(terms);
    for (std::size_t i = 0; i < count; ++i) {
        if (!inside(i)) {
            continue;
        }
        const double xn = (x[i] - x_mean) / x_scale;
        const double zn = (z[i] - z_mean) / z_scale;
        for (int j = 0; j < terms; ++j) {
            powers(j) = j == terms - 1 ? 1.0 : std::pow(xn, static_cast<double>(order - j));
        }
        normal.noalias() += powers * powers.transpose();
        right.noalias() += zn * powers;
    }
    // The normal matrix is symmetric: real eigenvalues, orthonormal eigenvectors;
    // directions it hardly spans are dropped rather than divided by.
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(normal);
    if (solver.info() != Eigen::Success || solver.eigenvectors().cols() != terms) {
        return false;
    }
    const Eigen::MatrixXd& vectors = solver.eigenvectors();
    Eigen::VectorXd projected = vectors.transpose() * right;
    for (int k = 0; k < terms; ++k) {
        // In the eigenvector basis the solve is one division per direction. If every xn were 0,
        // only the constant term would have a non-zero eigenvalue; the other powers would get 0
        // and the curve would be level at z_mean.
        const double lambda = solver.eigenvalues()(k);
        projected(k) = lambda > kSmallestEigenvalue ? projected(k) / lambda : 0.0;
    }
    const Eigen::VectorXd solution = vectors * projected;
    for (int j = 0; j < terms; ++j) {
        coefficients[static_cast<std::size_t>(j)] = solution(j);
    }
    return true;
}

void LinePolyGet::Residuals(const std::vector<double>& x, const std::vector<double>& z,
                            std::vector<double>& residuals) const {
    const std::size_t n = x.size();
    std::vector<double> curve(n);
    for (std::size_t k = 0; k < n; ++k) {
        curve[k] = CurveAt(x[k]);
    }
    // The slope needs a neighbour on both sides, so the first and last entries stay as the caller
    // set them; residuals must already hold n values.
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const double slope = (curve[k + 1] - curve[k - 1]) / (x[k + 1] - x[k - 1]);
        // The sine equals the cosine of the slope angle and turns the vertical distance into one
        // square to the curve. At slope 0.5 the factor is about 0.894, so a height of 3 becomes
        // about 2.68.
        residuals[k] = (z[k] - curve[k]) * std::sin(kHalfPi - std::fabs(std::atan(slope)));
    }
}

// Each pass measures all points again, not just those kept before, so a point left out once can
// return after a refit. The residuals handed back are those taken at the start of the last pass,
// before its refit.
void LinePolyGet::Refine(const std::vector<double>& x, const std::vector<double>& z, double zLow,
                         double zHigh, double heightThreshold, double outlierPercent, std::int32_t iterations,
                         std::vector<double>& residuals) {
    const std::size_t n = x.size();
    double previousMean = kStartMean;
    std::vector<double> keptX;
    std::vector<double> keptZ;
    for (std::int32_t iteration = 0; iteration < iterations; ++iteration) {
        Residuals(x, z, residuals);
        keptX.clear();
        keptZ.clear();
        double absoluteSum = 0.0;
        for (std::size_t k = 1; k + 1 < n; ++k) {
            // The test is one-sided: points far below the curve stay in the fit and add their full
            // distance to the mean.
            if (residuals[k] < heightThreshold) {
                keptX.push_back(x[k]);
                keptZ.push_back(z[k]);
                absoluteSum += std::fabs(residuals[k]);
            }
        }
        // Nothing would change in later passes.
        if (keptX.size() < static_cast<std::size_t>(kFewestPoints)) {
            return;
        }
        const double kept = static_cast<double>(keptX.size());
        const double mean = absoluteSum / kept;
        // With 300 points and outlierPercent 30, at least 210 must remain, or the current curve
        // stands without a refit. The two end points are never kept and so count as left out.
        if (kept < static_cast<double>(n) * (1.0 - outlierPercent * 0.01)) {
            return;
        }
        fitpoly(keptX, keptZ, zLow, zHigh);
        // The refit comes before this test, so the pass that ends the loop still updates the
        // curve. Means of 0.40 and then 0.37 improve by only 0.03 and stop it.
        if (previousMean - mean < kEnoughImprovement) {
            return;
        }
        previousMean = mean;
    }
}

bool LinePolyGet::compute_new(const scan::ProfileData& profile, double minWidth, double heightThreshold,
                              double outlierPercent, std::int32_t maxGap, std::int32_t iterations,
                              Result& result) {
    const std::size_t count = PointCount(profile);
    if (!IsUniformGrid(profile) || count < 3) {
        return false;
    }
    int first = 0;
    int last = static_cast<int>(count) - 1;
    double zLow = -1e9;
    double zHigh = 1e9;
    if (use_region) {
        const auto& [regionX, regionZ, regionWidth, regionHeight] = region;
        const IndexWindow window =
            ProfileIndexWindow(profile.x_begin, profile.resolution, count, regionX, regionX + regionWidth);
        if (window.last < 0 || static_cast<std::size_t>(window.first) >= count) {
            return false;
        }
        first = window.first;
        last = window.last;
        zLow = regionZ;
        zHigh = regionZ + regionHeight;
    }
    // Gap filling writes into the heights, so it works on a copy and the profile stays as it was.
    std::vector<double> heights(profile.profile_data_z32.begin(),
                                profile.profile_data_z32.begin() + static_cast<long>(count));
    for (double& z : heights) {
        z = PreparedZ(z);
    }
    if (maxGap > 1) {
        ForEachInteriorGap(heights, [&](int s, int e) {
            // The difference counts grid steps, not missing points: six missing in a row make 7. A
            // maxGap of 1 could therefore fill nothing, hence the check above.
            if (e - s <= maxGap) {
                InterpolateGap(heights, s, e);
            }
        });
    }
    std::vector<double> xs;
    std::vector<double> zs;
    // The index last is itself left out, so without a region 301 points give at most 300.
    for (int i = first; i < last; ++i) {
        const double x = profile.profile_data_x32[static_cast<std::size_t>(i)];
        const double z = heights[static_cast<std::size_t>(i)];
        // The limits are inclusive here but strict in fitpoly: a point exactly on one is measured
        // against the curve without shaping it.
        if (!IsMissing(z) && std::isfinite(x) && zLow <= z && z <= zHigh) {
            xs.push_back(x);
            zs.push_back(z);
        }
    }
    if (xs.size() < static_cast<std::size_t>(kFewestPoints)) {
        return false;
    }
    // A degree that gives no system gives no curve (never last frame's).
    if (!fitpoly(xs, zs, zLow, zHigh)) {
        return false;
    }
    // The zeros matter: the two end entries are never written, and with no iterations all of them
    // stay 0, so Segments finds nothing and the search returns false.
    std::vector<double> residuals(xs.size(), 0.0);
    Refine(xs, zs, zLow, zHigh, heightThreshold, outlierPercent, iterations, residuals);

    const CurveSegment* chosen = nullptr;
    double chosenChord = 0.0;
    const std::vector<CurveSegment> segments = Segments(residuals);
    for (const CurveSegment& segment : segments) {
        const auto s = static_cast<std::size_t>(segment.start);
        const auto e = static_cast<std::size_t>(segment.end);
        const double chord = std::hypot(zs[e] - zs[s], xs[e] - xs[s]);
        // The width must be exceeded, not just met, and the mean must pass half the threshold. The
        // separate test against 0 matters when the threshold is zero or negative. On equal means
        // the earlier segment stays.
        if (chord > minWidth && segment.mean > heightThreshold * 0.5 && segment.mean > 0.0 &&
            (chosen == nullptr || segment.mean > chosen->mean)) {
            chosen = &segment;
            chosenChord = chord;
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    const auto s = static_cast<std::size_t>(chosen->start);
    const auto e = static_cast<std::size_t>(chosen->end);
    // The end points are measured heights, but the angle is taken from the curve between them. A
    // rise of 2.5 over 5 gives atan(-2), about -1.107; a level curve divides by zero and atan
    // gives minus half pi.
    result = {xs[s],
              zs[s],
              xs[e],
              zs[e],
              chosenChord,
              chosen->mean,
              std::atan(-(xs[e] - xs[s]) / (CurveAt(xs[e]) - CurveAt(xs[s])))};
    return true;
}

}  // namespace Quorvane::tools
