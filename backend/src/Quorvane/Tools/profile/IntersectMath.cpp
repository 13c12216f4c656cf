/*
 * Turns fitted lines z = k * x + b into crossing points and angles in degrees. Each public method
 * first calls `Fit` and returns false, with the record untouched, when no finite line results.
 * Meeting two lines takes two steps over one record: `GetLineResult` stores the measured line,
 * then `GetLineResultRef` on the reference instance fits its own line and reads the stored one.
 */
#include "Quorvane/Tools/profile/IntersectMath.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Below this slope a line counts as lying along the X axis.
constexpr double kFlatSlope = 0.001;
// Directions closer than this (degrees) count as parallel.
constexpr double kParallelDegrees = 0.001;

double Direction(double k) {
    return std::atan(k) * kDegreesPerRadian;
}

}  // namespace

// Writes `k` and `b` only on success, so callers never work with a NaN or infinite line.
bool IntersectMath::Fit(const FitLine::ProfileList& profiles, double& k, double& b) const {
    FitLine::LineParam line;
    if (!fit_line->GetFitLineResult2(profiles, line) || !std::isfinite(line.k) || !std::isfinite(line.b)) {
        return false;
    }
    k = line.k;
    b = line.b;
    return true;
}

bool IntersectMath::GetXAxisResult(const FitLine::ProfileList& profiles, intersectPamResult& result) const {
    double k = 0.0;
    double b = 0.0;
    // A nearly flat line is refused because its crossing -b / k would run far away or divide by
    // zero.
    if (!Fit(profiles, k, b) || std::fabs(k) < kFlatSlope) {
        return false;
    }
    result.x = -b / k;
    result.z = 0.0;
    result.line_slope = k;
    result.line_intercept = b;
    const double theta = Direction(k);
    if (angle_range == 0) {
        result.angle = theta;
    } else if (angle_range == 1) {
        // A falling line moves into 0 .. 180: slope -1 gives -45, reported as 135.
        result.angle = theta > 0.0 ? theta : theta + 180.0;
    }
    return true;
}

bool IntersectMath::GetZAxisResult(const FitLine::ProfileList& profiles, intersectPamResult& result) const {
    double k = 0.0;
    double b = 0.0;
    if (!Fit(profiles, k, b) || std::fabs(k) < kFlatSlope || std::fabs(k) >= kVerticalSlope) {
        return false;
    }
    result.x = 0.0;
    result.z = b;
    result.line_slope = k;
    result.line_intercept = b;
    const double theta = Direction(k);
    if (angle_range != 0 && angle_range != 1) {
        return true;
    }
    if (k > 0.0) {
        // The angle is taken from the Z axis: slope 1 (45 degrees) gives -45 in range 0 and 135 in
        // range 1.
        result.angle = angle_range == 0 ? theta - 90.0 : theta + 90.0;
    } else {
        // A falling line gives the same value in both ranges: slope -1 gives 45.
        result.angle = 90.0 - std::fabs(theta);
    }
    return true;
}

bool IntersectMath::GetLineResult(const FitLine::ProfileList& profiles, intersectPamResult& result) const {
    double k = 0.0;
    double b = 0.0;
    if (!Fit(profiles, k, b)) {
        return false;
    }
    result.line_slope = k;
    result.line_intercept = b;
    return true;
}

bool IntersectMath::GetLineResultRef(const FitLine::ProfileList& profiles, intersectPamResult& result) const {
    double k2 = 0.0;
    double b2 = 0.0;
    if (!Fit(profiles, k2, b2)) {
        return false;
    }
    // The measured line has to be in the record already; a cleared record would count as the X
    // axis.
    const double k1 = result.line_slope;
    const double b1 = result.line_intercept;
    result.ref_line_slope = k2;
    result.ref_line_intercept = b2;
    if (std::fabs(Direction(k1) - Direction(k2)) < kParallelDegrees) {
        result.x = std::numeric_limits<double>::quiet_NaN();
        result.z = std::numeric_limits<double>::quiet_NaN();
        result.angle = 0.0;
        return true;
    }
    // Slopes 1 and -1 with intercepts 0 and 4 meet at x = -4 / -2 = 2, z = 2.
    result.x = (b1 - b2) / (k2 - k1);
    result.z = b1 + k1 * result.x;
    // Perpendicular lines divide by zero: atan of the infinity is +-90.
    const double phi = std::atan((k1 - k2) / (1.0 + k1 * k2)) * kDegreesPerRadian;
    if (angle_range == 0) {
        result.angle = phi;
    } else if (angle_range == 1) {
        result.angle = phi > 0.0 ? phi : phi + 180.0;
    }
    result.ref_line_angle = Direction(k2);
    return true;
}

}  // namespace Quorvane::tools
