#pragma once

#include "Quorvane/Tools/profile/algorithms/FitLine.h"

#include <memory>

namespace Quorvane::tools {

// The record of one intersection; the owner clears it before each run.
struct intersectPamResult {
    double x = 0.0;
    double z = 0.0;
    double angle = 0.0;
    double line_slope = 0.0;
    double line_intercept = 0.0;
    double ref_line_slope = 0.0;
    double ref_line_intercept = 0.0;
    double ref_line_angle = 0.0;
};

// Fits a line in its FitLine's regions and meets it with the X axis, the
// Z axis or a reference line fitted by a second instance, with the angle
// between them in degrees. A plain object of one owner.
class IntersectMath {
public:
    // A fitted slope at least this steep is the fit's mark of a vertical point set.
    static constexpr double kVerticalSlope = 10000.0;

    IntersectMath() : fit_line(std::make_shared<FitLine>()) {}

    // 0: angles in -90 .. 90; 1: in 0 .. 180; others leave the angle unwritten.
    void SetAngle(const int& range) { angle_range = range; }

    bool GetXAxisResult(const FitLine::ProfileList& profiles, intersectPamResult& result) const;
    // False too for a vertical point set, which meets no Z axis.
    bool GetZAxisResult(const FitLine::ProfileList& profiles, intersectPamResult& result) const;
    // Stores the measured line for GetLineResultRef of the reference instance.
    bool GetLineResult(const FitLine::ProfileList& profiles, intersectPamResult& result) const;
    // Parallel lines: true with x and z NaN and angle 0.
    bool GetLineResultRef(const FitLine::ProfileList& profiles, intersectPamResult& result) const;

    std::shared_ptr<FitLine> fit_line;
    int angle_range = 0;

private:
    bool Fit(const FitLine::ProfileList& profiles, double& k, double& b) const;
};

}  // namespace Quorvane::tools
