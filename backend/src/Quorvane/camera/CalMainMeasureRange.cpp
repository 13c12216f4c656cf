/*
 * Computes one axis-aligned box around several rectangles, each turned by its sensor's angle and
 * then shifted by its translation. The first sensor sets up the bounds, and the others can only
 * widen them. The four corners of the final box are stored in area_ and result_ is set last of all
 * inputs being read.
 */
#include "Quorvane/camera/CalMainMeasureRange.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::scan {
namespace {

// Pi divided by 180, for turning degrees into radians.
constexpr double kDegree = 0.017453292519943295;

struct Bounds {
    double x_min;
    double x_max;
    double z_min;
    double z_max;

    void Extend(double x, double z) {
        x_min = std::min(x_min, x);
        x_max = std::max(x_max, x);
        z_min = std::min(z_min, z);
        z_max = std::max(z_max, z);
    }
};

// The four corners of a rectangle rotated by angle (degrees) in the X-Z plane.
std::array<std::pair<double, double>, 4> RotatedCorners(
    const std::tuple<double, double, double, double>& rectangle, double angle) {
    const auto& [xs, zs, width, height] = rectangle;
    const double c = std::cos(angle * kDegree);
    const double s = std::sin(angle * kDegree);
    std::array<std::pair<double, double>, 4> corners{
        {{xs, zs}, {xs + width, zs}, {xs, zs + height}, {xs + width, zs + height}}};
    for (auto& [x, z] : corners) {
        // The turn is about the origin, not the rectangle's centre: at 90 degrees the corner (2,
        // 0) goes to (0, 2). Both results are computed before either is stored, because x and z
        // refer to the corner itself.
        const double rotatedX = x * c - z * s;
        const double rotatedZ = x * s + z * c;
        x = rotatedX;
        z = rotatedZ;
    }
    return corners;
}

}  // namespace

void CalMainMeasureRange::compute(const Alignments& alignments, const Rectangles& rectangles) {
    // An empty list leaves both result_ and area_ as they were.
    if (alignments.empty()) {
        return;
    }
    const auto& [firstId, firstAlignment] = alignments.front();
    const auto& firstRectangle = rectangles.at(firstId);
    const auto& [xs, zs, width, height] = firstRectangle;
    const auto& [firstAngle, firstShiftX, firstShiftZ] = firstAlignment;
    Bounds bounds{xs + width / 2, xs + width / 2, zs + height / 2, zs + height / 2};
    for (const auto& [x, z] : RotatedCorners(firstRectangle, firstAngle)) {
        bounds.Extend(x, z);
    }
    // The first shift must be applied before the loop below, whose corners are already shifted
    // when they reach Extend.
    bounds.x_min += firstShiftX;
    bounds.x_max += firstShiftX;
    bounds.z_min += firstShiftZ;
    bounds.z_max += firstShiftZ;
    for (std::size_t i = 1; i < alignments.size(); ++i) {
        const auto& [id, alignment] = alignments[i];
        const auto& [angle, shiftX, shiftZ] = alignment;
        // With angle 0 and shift (10, 1), a 4 by 2 rectangle starting at (0, 0) stretches the
        // bounds to take in X 10 to 14 and Z 1 to 3.
        for (const auto& [x, z] : RotatedCorners(rectangles.at(id), angle)) {
            bounds.Extend(x + shiftX, z + shiftZ);
        }
    }
    // Reached only once every rectangle has been found; if at throws, neither field has changed.
    result_ = true;
    area_ = {bounds.x_min, bounds.z_min, bounds.x_max, bounds.z_min,
             bounds.x_min, bounds.z_max, bounds.x_max, bounds.z_max};
}

}  // namespace Quorvane::scan
