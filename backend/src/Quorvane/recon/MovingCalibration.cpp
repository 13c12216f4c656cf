/*
 * Works out how a profile sensor sits relative to its direction of travel from height profiles
 * taken across a calibration target. HandleSingleProfile takes the profiles in order: the first
 * usable one fixes the tilt and height of the reference surface, and later ones are levelled with
 * these and add pairs of edge points. When the target has passed out of view, EdgeCountDecision
 * judges whether enough pairs were gathered. ComputeZAngle then fits an ellipse to them and
 * derives the result, so it must run after the profiles.
 */
#include "Quorvane/recon/MovingCalibration.h"

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

namespace Quorvane::scan {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::size_t PointCountOf(const MovingCalibration::Slices& slices) {
    std::size_t count = 0;
    for (const auto& slice : slices) {
        count += slice.size();
    }
    return count;
}

// linefit reports failure as NaN, and this is the test its callers use for that.
bool IsFiniteLine(const MovingCalibration::Line& line) {
    return std::isfinite(line.first) && std::isfinite(line.second);
}

}  // namespace

// Six target lengths divided by the profile spacing: a radius of 10 at a spacing of 0.5 gives 120.
// A zero spacing yields infinity or NaN, which must be caught before the cast, because converting
// such a value to an integer is undefined.
std::int32_t MovingCalibration::MaxNumofFrame() const {
    const double length = input_.target_type != 0 ? input_.target_width : input_.target_radius;
    const double frames = 6 * length / input_.y_spacing;
    if (!std::isfinite(frames) || frames < 0.0 || frames > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(frames);
}

MovingCalibration::Points MovingCalibration::rotate(const Points& points, double angle) {
    Points rotated;
    rotated.reserve(points.size());
    for (const Point& point : points) {
        rotated.push_back(rotate(point, angle));
    }
    return rotated;
}

MovingCalibration::Point MovingCalibration::rotate(const Point& point, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c * point[0] - s * point[1], c * point[1] + s * point[0]};
}

// Least-squares fit of y on x, returned as {slope, intercept}. For (0,1), (1,3), (2,5) the
// denominator is 3 * 5 - 3 * 3 = 6, the slope (3 * 13 - 3 * 9) / 6 = 2 and the intercept (9 - 2 *
// 3) / 3 = 1.
MovingCalibration::Line MovingCalibration::linefit(const Points& points) {
    const double n = static_cast<double>(points.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Point& p : points) {
        sx += p[0], sy += p[1], sxx += p[0] * p[0], sxy += p[0] * p[1];
    }
    const double denominator = n * sxx - sx * sx;
    if (points.empty() || denominator == 0.0) {
        return {kNaN, kNaN};  // no point, or all on one x
    }
    const double k = (n * sxy - sx * sy) / denominator;
    return {k, (sy - k * sx) / n};
}

// Gives a, b, c of a * x + b * y + c = 0, a form that can also hold a vertical line. For (0,0) and
// (2,1), b is 2 / (0 - 1) = -2, so the line is x - 2y = 0. Two equal points give the horizontal
// line through them.
MovingCalibration::LineABC MovingCalibration::linebytwopoint(const Point& p1, const Point& p2) {
    if (p1[1] == p2[1]) {
        return {0.0, 1.0, -p1[1]};
    }
    const double b = p1[0] == p2[0] ? 0.0 : (p2[0] - p1[0]) / (p1[1] - p2[1]);
    return {1.0, b, -p1[0] - p1[1] * b};
}

MovingCalibration::Point MovingCalibration::pointbyX(double x, const Line& line) {
    return {x, line.second + line.first * x};
}

MovingCalibration::Point MovingCalibration::linecentroid(const Points& points) {
    if (points.empty()) {
        return {kNaN, kNaN};
    }
    double sx = 0, sy = 0;
    for (const Point& p : points) {
        sx += p[0], sy += p[1];
    }
    return {sx / points.size(), sy / points.size()};
}

// The sign tells the side of the line. a and b must not both be zero; linebytwopoint ensures this
// by setting one of them to 1.
double MovingCalibration::pointLineSideAndDis(const Point& point, const LineABC& line) {
    const auto [a, b, c] = line;
    return (a * point[0] + b * point[1] + c) / std::sqrt(a * a + b * b);
}

// Brings the reference surface to height 0, which the height thresholds of the edge search rely
// on. The rotation must come first, because FitReference measured z_offset_ in the rotated frame.
MovingCalibration::Points MovingCalibration::CorrectByYangleAndZoffset(const Points& points) const {
    Points levelled = rotate(points, -y_angle_);
    for (Point& p : levelled) {
        p[1] -= z_offset_;
    }
    return levelled;
}

// Finds the point farthest from the chord between the first and last point, with its distance. On
// a tie the earliest point wins.
std::pair<std::size_t, double> MovingCalibration::findkink(const Points& points) {
    if (points.empty()) {
        return {0, 0.0};
    }
    const Point& first = points.front();
    const Point& last = points.back();
    const auto line = linebytwopoint(first, last);
    std::size_t best = 0;
    double largest = -1.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double distance = std::fabs(pointLineSideAndDis(points[i], line));
        if (distance > largest) {
            largest = distance;
            best = i;
        }
    }
    return {best, largest};
}

// Splits the profile at its kink and repeats on both halves until no point lies more than 0.5 from
// its chord. Nodes are added in order of discovery, not of position, so segment has to sort them.
void MovingCalibration::findnodelist(const Points& points, std::vector<std::size_t>& nodes, std::size_t base) {
    if (points.size() < 3) {
        return;
    }
    const auto [kink, distance] = findkink(points);
    // The chord's ends lie on it, so a kink far from it is an inner point.
    if (!(distance > 0.5) || kink == 0 || kink + 1 >= points.size()) {
        return;
    }
    nodes.push_back(base + kink);
    findnodelist(Points(points.begin(), points.begin() + kink + 1), nodes, base);
    // The kink belongs to both halves. Indices in this half start again at 0, so base moves along:
    // a kink at 3 in a half that starts at 40 is recorded as 43.
    findnodelist(Points(points.begin() + kink, points.end()), nodes, base + kink);
}

// Cuts the profile at the nodes into half-open slices, so a node's point goes to the slice that it
// starts. Slices with under 1% of the points are dropped: with 1000 points and nodes 0, 400 and
// 405, the five points from 400 go and the slices from 0 and 405 stay. No slice returned is empty,
// which filter and SplitLevels need.
MovingCalibration::Slices MovingCalibration::segment(const Points& points, std::vector<std::size_t> nodes) {
    point_count_ = static_cast<std::int32_t>(points.size());
    Slices slices;
    if (points.empty()) {
        return slices;
    }
    std::sort(nodes.begin(), nodes.end());
    nodes.push_back(points.size() - 1);
    const double minimum = 0.01 * points.size();
    for (std::size_t j = 0; j + 1 < nodes.size(); ++j) {
        const std::size_t begin = std::min(nodes[j], points.size());
        const std::size_t end = std::min(nodes[j + 1], points.size());
        if (end > begin && (end - begin) >= minimum) {
            slices.emplace_back(points.begin() + begin, points.begin() + end);
        }
    }
    return slices;
}

// Sorts the slices into two height levels, with the first slice as reference, and returns the
// lower or the higher one. If no slice differs enough, the single level is returned whichever was
// asked for.
MovingCalibration::Slices MovingCalibration::SplitLevels(const Slices& slices, bool lower) const {
    if (slices.empty()) {
        return {};
    }
    const Line reference = linefit(slices.front());
    if (!IsFiniteLine(reference)) {
        return {};
    }
    const auto [k0, m0] = reference;
    Slices first{slices.front()}, second;
    bool secondHigher = false;
    for (std::size_t j = 1; j < slices.size(); ++j) {
        const auto [k, m] = linefit(slices[j]);
        const double xMid = slices[j][slices[j].size() / 2][0];
        // Gap between the two fitted lines at the slice's middle x, taken at right angles to the
        // reference. With a target height of 10, a gap under 2 counts as the same level.
        const double d = ((m - m0) + (k - k0) * xMid) / std::sqrt(1 + k0 * k0);
        if (std::fabs(d) < 0.2 * input_.target_height) {
            first.push_back(slices[j]);
            continue;
        }
        // The first slice off the reference level decides whether the second level is the higher
        // one.
        if (second.empty()) {
            secondHigher = d > 0;
        }
        second.push_back(slices[j]);
    }
    if (second.empty()) {
        return first;
    }
    // If the second level is higher, the first is the lower one, so equal flags select first and
    // unequal flags select second.
    return lower == secondHigher ? first : second;
}

MovingCalibration::Slices MovingCalibration::split2(const Slices& slices) const { return SplitLevels(slices, true); }

MovingCalibration::Slices MovingCalibration::split(const Slices& slices) const { return SplitLevels(slices, false); }

// Keeps the slices whose inclination is within 5 degrees of that of the slice with the most
// points, which drops steep flanks. Inclination comes from the end points alone. Slices must not
// be empty, since front() and back() are read.
MovingCalibration::Slices MovingCalibration::filter(const Slices& slices) {
    if (slices.empty()) {
        return {};
    }
    std::vector<double> inclinations;
    std::size_t largest = 0;
    for (std::size_t j = 0; j < slices.size(); ++j) {
        const Point& a = slices[j].front();
        const Point& b = slices[j].back();
        double inclination = 0.0;
        if (a[1] == b[1]) {
            inclination = 0.0;
        } else if (a[0] == b[0]) {
            inclination = 90.0;
        } else {
            inclination = std::atan((b[1] - a[1]) / (b[0] - a[0])) * kDegreesPerRadian;
        }
        inclinations.push_back(inclination);
        if (slices[j].size() > slices[largest].size()) {
            largest = j;
        }
    }
    Slices kept;
    for (std::size_t j = 0; j < slices.size(); ++j) {
        if (std::fabs(inclinations[j] - inclinations[largest]) <= 5.0) {
            kept.push_back(slices[j]);
        }
    }
    return kept;
}

// Fits one line through all kept points and stores its angle in radians and its height. On failure
// both members keep their earlier values.
bool MovingCalibration::FitReference(const Slices& kept) {
    Points all;
    for (const auto& slice : kept) {
        all.insert(all.end(), slice.begin(), slice.end());
    }
    const Line line = linefit(all);
    if (!IsFiniteLine(line)) {
        return false;
    }
    y_angle_ = std::atan(line.first);
    // A least-squares line passes through the centroid of its points, so the rotated centroid
    // gives the height of the levelled surface. y_angle_ must be set before this.
    z_offset_ = rotate(linecentroid(all), -y_angle_)[1];
    std::cout << "yangle:" << y_angle_ << " zoffset:" << z_offset_ << std::endl;
    return true;
}

// Takes the lower level as reference, for a target that stands above its surroundings.
bool MovingCalibration::GetYangle(const Points& points) {
    std::vector<std::size_t> nodes{0};
    findnodelist(points, nodes, 0);
    const Slices bottom = split2(segment(points, nodes));
    std::cout << " prof_list_bottom.size():" << bottom.size() << std::endl;
    const Slices kept = filter(bottom);
    std::cout << " prof_bottom_filtered.size():" << kept.size() << std::endl;
    const std::size_t count = PointCountOf(kept);
    // The reference must hold at least half the profile: with 1000 points, 499 fail and 500 pass.
    // HandleSingleProfile then tries again with the next profile.
    if (count < points.size() / 2.0) {
        std::cout << "rate: " << count << std::endl;
        return false;
    }
    return FitReference(kept);
}

// Takes the higher level as reference, since a hole lies below its surface. There is no minimum
// share of points here, and a failure makes HandleSingleProfile end the collection.
bool MovingCalibration::GetYangle_hole(const Points& points) {
    std::vector<std::size_t> nodes{0};
    findnodelist(points, nodes, 0);
    const Slices kept = filter(split(segment(points, nodes)));
    return !kept.empty() && FitReference(kept);
}

// Expects levelled, non-empty points. Returns false only when the target is cut off by an end of
// the profile; a profile without the target is a normal outcome that EdgeCountDecision evaluates.
bool MovingCalibration::ExtractEdgePointPair(const Points& points, double travel) {
    target_seen_before_ = target_seen_;
    std::vector<std::size_t> top;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i][1] >= 0.8 * input_.target_height) {
            top.push_back(i);
        }
    }
    std::cout << "index_list.size():" << top.size() << std::endl;
    if (top.size() < 0.02 * points.size()) {
        target_seen_ = false;
        return true;
    }
    target_seen_ = true;
    if (!target_seen_before_) {
        // The travel limit in HandleSingleProfile now counts from where the target first appears.
        start_distance_ = std::fabs(travel);
    }
    // Of 1000 points, the top must start at index 11 or later and end at 989 or earlier.
    if (top.front() <= 10 || points.size() - top.back() <= 10) {
        std::cout << "not whole!" << std::endl;
        return false;
    }
    edge_points_.push_back({points[top.front()][0], travel});
    edge_points_.push_back({points[top.back()][0], travel});
    return true;
}

// False when points at 90% of the target height or more span at least half the target width. The
// caller then discards the edges gathered so far.
bool MovingCalibration::CheckIsTopMost(const Points& points) const {
    std::vector<const Point*> top;
    for (const Point& p : points) {
        if (p[1] >= 0.9 * input_.target_height) {
            top.push_back(&p);
        }
    }
    return top.size() < 2 || std::fabs((*top.front())[0] - (*top.back())[0]) < 0.5 * input_.target_width;
}

bool MovingCalibration::ExtractEdgePointPairHole(const Points& points, double travel) {
    target_seen_before_ = target_seen_;
    Points surface;
    for (const Point& p : points) {
        if (p[1] >= -0.1) {
            surface.push_back(p);
        }
    }
    target_seen_ = false;
    for (std::size_t k = 0; k + 1 < surface.size(); ++k) {
        // Points inside the hole are below the surface and were left out above, so the hole shows
        // as a jump in x between neighbours. With a radius of 10 a jump of 1 is enough, and just
        // the first one is used.
        if (std::fabs(surface[k][0] - surface[k + 1][0]) >= 0.1 * input_.target_radius) {
            edge_points_.push_back({surface[k][0], travel});
            edge_points_.push_back({surface[k + 1][0], travel});
            target_seen_ = true;
            break;
        }
    }
    return true;
}

// The first flag says that the collection is over, the second that all is well so far. It ends on
// the first profile without the target after one that had it.
std::pair<bool, bool> MovingCalibration::EdgeCountDecision() const {
    if (target_seen_ || !target_seen_before_) {
        return {false, true};
    }
    const double length = 2 * input_.target_radius / input_.y_spacing;
    std::cout << "radius: " << input_.target_radius << " resy: " << input_.y_spacing << " length: " << length
              << " calibrationEdge.size(): " << edge_points_.size() << std::endl;
    if (!std::isfinite(length) || length < 0.0 || length > 1e9) {
        return {true, false};  // no Y spacing to count profiles with
    }
    // Every profile adds two edge points, so this asks for about half the profiles along the
    // diameter. A radius of 10 at a spacing of 0.5 gives a length of 40, so 40 points from 20
    // profiles are needed.
    const double needed = 2 * std::trunc(length / 2);
    return {true, static_cast<double>(edge_points_.size()) >= needed};
}

// Returns the same pair of flags as EdgeCountDecision; {false, false} means this profile gave
// nothing but the next may.
std::pair<bool, bool> MovingCalibration::HandleSingleProfile(ProfileData& profile, double travel) {
    profile.DecodeData32();
    if (!y_direction_) {
        travel = -travel;
    }
    Points points;
    const std::size_t count = std::min(profile.profile_data_x32.size(), profile.profile_data_z32.size());
    for (std::size_t i = 0; i < count; ++i) {
        const double x = profile.profile_data_x32[i], z = profile.profile_data_z32[i];
        if (z != InvalidValue && x <= 999999999.0) {
            points.push_back({x, z});
        }
    }
    if (points.empty()) {
        return {false, false};
    }
    // A negative value means that no start is recorded yet; stored distances are absolute and so
    // never negative.
    if (start_distance_ < 0) {
        start_distance_ = std::fabs(travel);
    }
    // Gives up after six radii of travel: with a radius of 10 and a start at 100, a profile at 160
    // ends the collection.
    if (6 * input_.target_radius <= std::fabs(std::fabs(travel) - start_distance_)) {
        return {true, false};
    }
    if (input_.target_type == 0) {
        if (!y_angle_known_) {
            y_angle_known_ = GetYangle(points);
            edge_points_.clear();
            return {false, y_angle_known_};
        }
        const bool extracted = ExtractEdgePointPair(CorrectByYangleAndZoffset(points), travel);
        std::cout << "isstart:" << target_seen_ << " init_distance:" << start_distance_ << std::endl;
        if (!extracted) {
            return {true, false};
        }
        return EdgeCountDecision();
    }
    if (input_.target_type == 1) {
        if (!y_angle_known_) {
            edge_points_.clear();
            if (!GetYangle_hole(points)) {
                return {true, false};
            }
            y_angle_known_ = true;
            return {false, true};
        }
        const Points levelled = CorrectByYangleAndZoffset(points);
        if (!CheckIsTopMost(levelled)) {
            edge_points_.clear();
            return {false, true};
        }
        ExtractEdgePointPairHole(levelled, travel);
        return EdgeCountDecision();
    }
    return {false, true};
}

// Direct least-squares fit of a * x² + b * xy + c * y² + d * x + e * y + f = 0. Coordinates are
// taken relative to the mean, so the centre found later needs mean_x_ added back.
bool MovingCalibration::ellipseFit() {
    // Five points fix a conic; fewer leave the scatter matrix singular.
    if (edge_points_.size() < 6) {
        return false;
    }
    const Point mean = linecentroid(edge_points_);
    mean_x_ = mean[0], mean_y_ = mean[1];
    Eigen::Matrix<double, 6, 6> scatter = Eigen::Matrix<double, 6, 6>::Zero();
    for (const Point& p : edge_points_) {
        const double dx = p[0] - mean_x_, dy = p[1] - mean_y_;
        Eigen::Matrix<double, 6, 1> d;
        d << dx * dx, dx * dy, dy * dy, dx, dy, 1.0;
        scatter += d * d.transpose();
    }
    Eigen::Matrix<double, 6, 6> constraint = Eigen::Matrix<double, 6, 6>::Zero();
    // With this matrix C, vᵀCv equals 4ac - b², which is positive for an ellipse. The wanted
    // coefficients are therefore the eigenvector with the largest eigenvalue.
    constraint(0, 2) = constraint(2, 0) = 2;
    constraint(1, 1) = -1;
    const Eigen::FullPivLU<Eigen::Matrix<double, 6, 6>> lu(scatter);
    if (!lu.isInvertible()) {
        return false;
    }
    const Eigen::EigenSolver<Eigen::Matrix<double, 6, 6>> solver(lu.inverse() * constraint);
    if (solver.info() != Eigen::Success) {
        return false;
    }
    Eigen::Index best = 0;
    for (Eigen::Index i = 1; i < 6; ++i) {
        if (solver.eigenvalues()(i).real() > solver.eigenvalues()(best).real()) {
            best = i;
        }
    }
    // eigenvectors() returns a temporary: copy the column out, not a view of it.
    const Eigen::Matrix<double, 6, 1> vector = solver.eigenvectors().col(best).real();
    for (int i = 0; i < 6; ++i) {
        conic_[i] = vector(i);
    }
    const auto [a, b, c, d, e, f] = conic_;
    // An eigenvector has no fixed scale; dividing by this norm makes the residuals independent of
    // it.
    const double norm = std::sqrt(a * a + b * b + c * c + d * d);
    residuals_.clear();
    for (const Point& p : edge_points_) {
        const double dx = p[0] - mean_x_, dy = p[1] - mean_y_;
        residuals_.push_back((a * dx * dx + b * dx * dy + c * dy * dy + d * dx + e * dy + f) / norm);
    }
    return std::all_of(conic_.begin(), conic_.end(), [](double v) { return std::isfinite(v); });
}

// Drops edge points whose residual exceeds five profile spacings, and returns true if it did. Up
// to 10 outliers are tolerated: 12 among 300 leave 288 points, while 10 change nothing. Afterwards
// residuals_ no longer matches edge_points_ until ellipseFit runs again.
bool MovingCalibration::ellipsePointFilter() {
    const double limit = 5 * input_.y_spacing;
    std::size_t outliers = 0;
    for (double residual : residuals_) {
        outliers += std::fabs(residual) > limit ? 1 : 0;
    }
    if (outliers <= 10 || residuals_.size() != edge_points_.size()) {
        return false;
    }
    Points kept;
    for (std::size_t i = 0; i < edge_points_.size(); ++i) {
        if (!(std::fabs(residuals_[i]) > limit)) {
            kept.push_back(edge_points_[i]);
        }
    }
    edge_points_ = std::move(kept);
    return true;
}

std::optional<MovingCalibration::Result> MovingCalibration::ComputeZAngle() {
    if (!ellipseFit()) {
        return std::nullopt;
    }
    // A refit follows each removal, so conic_ describes the remaining points when the loop ends.
    for (int pass = 0; pass < 3 && ellipsePointFilter(); ++pass) {
        if (!ellipseFit()) {
            return std::nullopt;
        }
    }
    const double a = conic_[0];
    if (a == 0.0) {
        return std::nullopt;
    }
    for (double& coefficient : conic_) {
        coefficient /= a;
    }
    const auto [na, b, c, d, e, f] = conic_;
    (void)na, (void)f;
    // Only an ellipse (4c > b^2, so c > 0) has a centre and a speed factor.
    const double discriminant = 4 * c - b * b;
    if (!(c > 0.0) || !(discriminant > 0.0)) {
        return std::nullopt;
    }
    // With a scaled to 1, c is the square of the speed factor and b is twice the factor times the
    // sine. For c = 1.21 and b = 0.11 the factor is 1.1 and the sine 0.05.
    const double speed = input_.speed_factor_on ? std::sqrt(c) : 1.0;
    const double sine = b / (2 * speed);
    // Can reject only when the factor is fixed at 1: c = 4 and b = 3 pass the ellipse test but
    // give a sine of 1.5.
    if (!(std::fabs(sine) <= 1.0)) {
        return std::nullopt;
    }
    z_angle_ = std::asin(sine);
    // The centre is where both partial derivatives of the conic vanish. For b = 0, c = 1, d = -6
    // this gives 12 / 4 = 3 from the mean.
    x_centre_ = (b * e - 2 * c * d) / discriminant + mean_x_;
    double zAngleDegrees = z_angle_ * kDegreesPerRadian;
    if (input_.degrees_of_freedom != 2) {
        z_angle_ = 0.0;
        zAngleDegrees = 0.0;
    }
    return Result{speed, zAngleDegrees, -z_offset_, -y_angle_ * kDegreesPerRadian, -x_centre_};
}

}  // namespace Quorvane::scan
