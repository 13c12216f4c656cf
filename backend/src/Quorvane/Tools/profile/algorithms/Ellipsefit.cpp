/*
 * Fits an ellipse to the points of one profile by algebraic least squares and finds its highest
 * point. The run filters the points into the object's own profile, fits, drops the share with the
 * largest residuals, fits again and reads the top point and the axes from the conic. Fitting
 * happens in coordinates centred on the points' mean, so the conic and the two means belong
 * together, and a position is in profile coordinates only once the means are added back. The
 * outlier filters look residuals up by point index, so they must follow a fit on the same,
 * unchanged points.
 */
#include "Quorvane/Tools/profile/algorithms/Ellipsefit.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// 4ac - b^2 of a conic: positive for an ellipse.
double EllipseConstraint(const Eigen::Vector3d& quadratic) {
    return 4.0 * quadratic(0) * quadratic(2) - quadratic(1) * quadratic(1);
}

}  // namespace

// The rectangle comes as corner and size: x = -10 with width 30 keeps -10 to 20. Starting from a
// fresh Region restores the wide default bounds, so a disabled rectangle leaves nothing of an
// earlier one. A negative width or height makes the range empty, and the fit then fails for lack
// of points.
void Ellipsefit::SetRegion(const std::pair<bool, std::tuple<double, double, double, double>>& rectangle) {
    region = Region{};
    region.enabled = rectangle.first;
    if (rectangle.first) {
        const auto& [x, z, width, height] = rectangle.second;
        region.x_min = x;
        region.x_max = x + width;
        region.z_min = z;
        region.z_max = z + height;
    }
}

// The whole record is copied first so that fields such as the resolution survive, then the point
// lists are refilled with the points that pass. Bounds are inclusive. The source must not be this
// object's own profile, whose points are cleared before the source is read.
void Ellipsefit::read_profiledata(const scan::ProfileData& source) {
    profile = source;
    profile.profile_data_x32.clear();
    profile.profile_data_z32.clear();
    const std::size_t count = PointCount(source);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = source.profile_data_x32[i];
        const double z = source.profile_data_z32[i];
        if (IsMeasured(z) && std::isfinite(x) && region.x_min <= x && x <= region.x_max && region.z_min <= z &&
            z <= region.z_max) {
            profile.profile_data_x32.push_back(x);
            profile.profile_data_z32.push_back(z);
        }
    }
}

// The constrained problem S a = l C a solved in its reduced 3 x 3 form
// (quadratic and linear parts of S apart): it stays defined when the points
// lie exactly on an ellipse and S itself is singular.
bool Ellipsefit::ellipseFit() {
    // Six coefficients that count only up to a common scale leave five unknowns, hence at least
    // five points.
    const std::size_t count = PointCount(profile);
    if (count < 5) {
        return false;
    }
    double sumX = 0.0;
    double sumZ = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        sumX += profile.profile_data_x32[i];
        sumZ += profile.profile_data_z32[i];
    }
    // Centring keeps the fourth-order sums small when the profile lies far from the origin, which
    // would otherwise cost precision.
    const double centreX = sumX / static_cast<double>(count);
    const double centreZ = sumZ / static_cast<double>(count);
    Eigen::Matrix3d s1 = Eigen::Matrix3d::Zero();
    Eigen::Matrix3d s2 = Eigen::Matrix3d::Zero();
    Eigen::Matrix3d s3 = Eigen::Matrix3d::Zero();
    for (std::size_t i = 0; i < count; ++i) {
        const double u = profile.profile_data_x32[i] - centreX;
        const double v = profile.profile_data_z32[i] - centreZ;
        const Eigen::Vector3d quadratic(u * u, u * v, v * v);
        const Eigen::Vector3d linear(u, v, 1.0);
        s1 += quadratic * quadratic.transpose();
        s2 += quadratic * linear.transpose();
        s3 += linear * linear.transpose();
    }
    const Eigen::FullPivLU<Eigen::Matrix3d> linearSolver(s3);
    if (!linearSolver.isInvertible()) {
        return false;  // collinear or coincident points
    }
    // For a given quadratic part, the best d, e, f follow linearly from it; this matrix maps a, b,
    // c to them. Putting it into the full problem leaves the 3 x 3 matrix below, s1 - s2 *
    // inverse(s3) * transpose(s2).
    const Eigen::Matrix3d toLinear = -linearSolver.solve(Eigen::Matrix3d(s2.transpose()));
    const Eigen::Matrix3d reduced = s1 + s2 * toLinear;
    Eigen::Matrix3d constraintInverse;
    // Inverse of the matrix C for which (a, b, c) C (a, b, c) is 4ac - b^2, with rows (0, 0, 2),
    // (0, -1, 0), (2, 0, 0).
    constraintInverse << 0.0, 0.0, 0.5, 0.0, -1.0, 0.0, 0.5, 0.0, 0.0;
    const Eigen::Matrix3d system = constraintInverse * reduced;
    const Eigen::EigenSolver<Eigen::Matrix3d> solver(system);
    if (solver.info() != Eigen::Success) {
        return false;
    }
    bool found = false;
    Eigen::Vector3d quadratic = Eigen::Vector3d::Zero();
    // Only an eigenvector with a positive constraint describes an ellipse; the others are
    // hyperbolas or parabolas. Its sign does not matter, since the constraint is quadratic and the
    // division by f below removes the common factor.
    for (int k = 0; k < 3; ++k) {
        const Eigen::Vector3d candidate = solver.eigenvectors().col(k).real();
        if (EllipseConstraint(candidate) > 0.0 &&
            (!found || EllipseConstraint(candidate) > EllipseConstraint(quadratic))) {
            quadratic = candidate;
            found = true;
        }
    }
    if (!found) {
        return false;
    }
    const Eigen::Vector3d linear = toLinear * quadratic;
    // Scaled to f = 1; an ellipse through the centroid of its own points has none.
    if (!(std::fabs(linear(2)) > 1e-12 * quadratic.norm())) {
        return false;
    }
    std::vector<double> fitted = {quadratic(0), quadratic(1), quadratic(2), linear(0), linear(1), linear(2)};
    for (double& coefficient : fitted) {
        coefficient /= linear(2);
        if (!std::isfinite(coefficient)) {
            return false;
        }
    }
    // Members change only from here on, after the last way to fail, so a failed refit leaves the
    // earlier conic, means and residuals matching each other.
    conic = fitted;
    mean_x = centreX;
    mean_z = centreZ;
    const double norm = std::sqrt(conic[0] * conic[0] + conic[1] * conic[1] + conic[2] * conic[2] + conic[3] * conic[3]);
    residuals.assign(count, 0.0);
    residual_order.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const double u = profile.profile_data_x32[i] - mean_x;
        const double v = profile.profile_data_z32[i] - mean_z;
        residuals[i] =
            (conic[0] * u * u + conic[1] * u * v + conic[2] * v * v + conic[3] * u + conic[4] * v + conic[5]) / norm;
        residual_order.emplace_back(std::fabs(residuals[i]), static_cast<std::uint32_t>(i));
    }
    return true;
}

// Removes the given percentage of points, worst absolute residual first: 10 percent of 60 points
// removes 6. A percentage that is not finite counts as 0, and others are clamped to 0 to 100. The
// removed points are appended to removed_points in profile coordinates; the conic stays as it was
// until the next fit.
bool Ellipsefit::ellipsePointFilterNew() {
    const double fraction = std::isfinite(outlier_fraction) ? std::clamp(outlier_fraction, 0.0, 100.0) : 0.0;
    const std::size_t count = std::min(residual_order.size(), PointCount(profile));
    const auto removed = static_cast<std::size_t>(std::round(static_cast<double>(count) * fraction * 0.01));
    std::vector<std::pair<double, std::uint32_t>> order(residual_order.begin(),
                                                        residual_order.begin() + static_cast<long>(count));
    // Pairs compare by residual and then by index, so among equal residuals the point with the
    // higher index goes first.
    std::sort(order.begin(), order.end());
    std::vector<std::uint32_t> gone;
    for (std::size_t k = 0; k < removed && k < order.size(); ++k) {
        const std::uint32_t index = order[order.size() - 1 - k].second;
        removed_points.emplace_back(profile.profile_data_x32[index], profile.profile_data_z32[index]);
        gone.push_back(index);
    }
    // Erasing from the highest index down keeps the remaining indices valid, as each erase shifts
    // the points behind it.
    std::sort(gone.rbegin(), gone.rend());
    for (std::uint32_t index : gone) {
        profile.profile_data_x32.erase(profile.profile_data_x32.begin() + index);
        profile.profile_data_z32.erase(profile.profile_data_z32.begin() + index);
    }
    return true;
}

bool Ellipsefit::ellipsePointFilter() {
    const double limit = 5.0 * profile.resolution;
    std::vector<double> keptX;
    std::vector<double> keptZ;
    for (std::size_t i = 0; i < residuals.size() && i < PointCount(profile); ++i) {
        if (std::fabs(residuals[i]) <= limit) {
            keptX.push_back(profile.profile_data_x32[i]);
            keptZ.push_back(profile.profile_data_z32[i]);
        }
    }
    if (keptX.size() < 4) {
        return false;
    }
    profile = scan::ProfileData{};
    profile.profile_data_x32 = std::move(keptX);
    profile.profile_data_z32 = std::move(keptZ);
    return true;
}

// Horizontal tangent: 2a u + b v + d = 0, so u = -(b v + d) / (2a); in the
// conic this leaves (4ac - b^2) v^2 + (4ae - 2bd) v + 4af - d^2 = 0, which
// holds for any b, also 0.
std::pair<double, double> Ellipsefit::extremepoint() const {
    const double a = conic[0], b = conic[1], c = conic[2], d = conic[3], e = conic[4], f = conic[5];
    const double w = 4.0 * a * c - b * b;
    const double linear = 4.0 * a * e - 2.0 * b * d;
    const double constant = 4.0 * a * f - d * d;
    const double discriminant = linear * linear - 4.0 * w * constant;
    // A positive w also means that a is not 0, so the division by 2a below is defined. The conic
    // of all zeros that a new object holds ends here too, and the negated tests catch NaN.
    if (!(w > 0.0) || !(discriminant >= 0.0)) {
        return {NAN, NAN};
    }
    // With w positive, the plus sign gives the upper of the two horizontal tangents. A circle of
    // radius 2 around the mean has a = c = -0.25 and f = 1: w = 0.25, constant = -1, discriminant
    // = 1, so v = 1 / 0.5 = 2.
    const double v = (-linear + std::sqrt(discriminant)) / (2.0 * w);
    const double u = -(b * v + d) / (2.0 * a);
    return {u, v};
}

Ellipsefit::Ellipse Ellipsefit::getellipse() const {
    const double a = conic[0], b = conic[1], c = conic[2], d = conic[3], e = conic[4];
    // Half the angle of atan2 lands in the range (-45, 135] degrees that the
    // tool shows; it stays finite for a circle.
    double angle = std::atan2(b, a - c) / 2.0 * kDegreesPerRadian;
    // A major axis at 120 degrees, for points around their mean, comes out of the halved atan2 as
    // -60 and is turned to 120 here; both name the same axis.
    if (angle < -45.0) {
        angle += 180.0;
    }
    const double w = 4.0 * a * c - b * b;
    // The centre is where both partial derivatives vanish: 2a u + b v + d = 0 and b u + 2c v + e =
    // 0.
    const double uc = (b * e - 2.0 * c * d) / w;
    const double vc = (b * d - 2.0 * a * e) / w;
    // Moved to its centre, the conic has only its quadratic part and a constant, and each squared
    // semi-axis is f0 over a + c minus or plus s. For the circle with a = c = -0.25 and f = 1, f0
    // = -2 and s = 0, so both are sqrt(-2 / -0.5) = 2.
    const double f0 = 2.0 * (a * uc * uc + b * uc * vc + c * vc * vc - 1.0);
    const double s = std::sqrt(b * b + (a - c) * (a - c));
    const double r1 = std::sqrt(std::fabs(f0 / (a + c - s)));
    const double r2 = std::sqrt(std::fabs(f0 / (a + c + s)));
    return {mean_x + uc, mean_z + vc, std::min(r1, r2), std::max(r1, r2), angle};
}

std::tuple<bool, double, double> Ellipsefit::excute(const scan::ProfileData& source) {
    read_profiledata(source);
    if (!ellipseFit()) {
        return {false, 0.0, 0.0};
    }
    ellipsePointFilterNew();
    ellipseFit();  // with every point removed the first fit stays
    const auto [u, v] = extremepoint();
    const Ellipse ellipse = getellipse();
    const bool finite = std::all_of(ellipse.begin(), ellipse.end(), [](double value) { return std::isfinite(value); });
    // The axes and angle are checked as well, so success also promises that getellipse returns
    // finite numbers.
    if (!std::isfinite(u) || !std::isfinite(v) || !finite) {
        return {false, 0.0, 0.0};
    }
    return {true, mean_x + u, mean_z + v};
}

}  // namespace Quorvane::tools
