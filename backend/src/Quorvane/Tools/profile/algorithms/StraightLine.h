#pragma once

#include "Quorvane/Tools/profile/algorithms/FitLine.h"

#include <memory>
#include <utility>

namespace Quorvane::tools {

// Fits z = k x + b to the profiles (through its own FitLine, whose fit
// regions the owner sets) and measures the points of a measuring region
// against that line or against a line the owner gives: spread, extreme
// signed distances with their points, a percentile of |d|. A plain object
// of one owner, used on the thread that runs the job.
class StraightLine {
public:
    struct StraightLineResult {
        double std_dev = 0.0;
        double min_error = 0.0;
        double max_error = 0.0;
        double percentile_error = 0.0;
        double offset = 0.0;
        double angle = 0.0;
        double min_error_x = 0.0;
        double min_error_z = 0.0;
        double max_error_x = 0.0;
        double max_error_z = 0.0;
        double slope = 0.0;
    };

    StraightLine() : fit_line(std::make_shared<FitLine>()) {}

    // (enabled, (x, z, width, height)); a cleared flag keeps the old bounds unused.
    void SetRegion(const std::pair<bool, FitLine::Region>& region);
    static void GetRectIndex(double start, double step, int count, double lower, double upper, int& first,
                             int& last) {
        FitLine::GetRectIndex(start, step, count, lower, upper, first, last);
    }
    // Fits, then measures; false (result untouched) when either fails.
    bool GetLineMeasurement(const FitLine::ProfileList& profiles, StraightLineResult& result) const;
    // Measures against the line's k and b; false (result untouched) when no
    // point is measured or the line is not finite.
    bool GetResult(const FitLine::ProfileList& profiles, const FitLine::LineParam& line,
                   StraightLineResult& result) const;

    std::shared_ptr<FitLine> fit_line;
    double percentile = 100.0;  // percent, held within 0 .. 100
    bool region_enabled = false;
    double x_min = 0.0;
    double x_max = 0.0;
    double z_min = 0.0;
    double z_max = 0.0;
};

}  // namespace Quorvane::tools
