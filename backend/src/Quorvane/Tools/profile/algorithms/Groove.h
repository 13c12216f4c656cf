#pragma once

#include "Quorvane/Tools/profile/algorithms/Strip.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

class FitLine;

// Settings of the bar search inside executeBar, passed by value.
struct barParmeter {
    double line_tolerance = 0.0;  // a short run is a bar when both its ends lie this close to the line
    double min_width = 0.0;
    double min_depth = 0.0;
    double max_gap = 0.0;  // runs of missing points longer than this are breaks
};

// Groove search on one profile: stretches lying deeper than a threshold
// below one fitted base line (same plane), or the one stretch between a
// left and a right line (difference planes); and the bar search of the
// multi-bar calibration. The records are the strip search's (tool_result
// carries the groove's bottom point in centre_point, its depth in height,
// its points in points). No state; the line fitters belong to the caller.
class Groove {
public:
    using BreakList = std::vector<std::vector<int>>;
    using FitPointer = std::shared_ptr<FitLine>;
    using BarList = std::vector<std::pair<std::array<double, 2>, double>>;  // ((centre x, centre z), width)

    static void execute(const FitPointer& baseFit, const FitPointer& leftFit, const FitPointer& rightFit,
                        const scan::ProfileData& profile, Par settings, std::vector<tool_result>& grooves,
                        line_result& lines);
    // Levels a calibration bar's profile (decoded from its codes on a copy)
    // and lists its bars and grooves; fitted is false, and nothing else is
    // written, when no line fits.
    static void executeBar(const scan::ProfileData& profile, double barWidth, double& angle, double& xOffset,
                           double& zOffset, BarList& bars, bool& fitted);
    // Orthogonal line through the measured points; fitted false with fewer
    // than two points or a vertical point set.
    static void fitline(const scan::ProfileData& profile, double& slope, double& intercept, bool& fitted);
    static void process_data(const scan::ProfileData& profile, barParmeter settings, double slope,
                             double intercept, BreakList& breaks, BarList& bars, std::vector<double>& x,
                             std::vector<double>& z);
    // Appends groove starts and ends (indices) and one distance per point
    // (signed distance plus threshold; InvalidValue for a missing point).
    static void find_edge(const std::vector<double>& x, const std::vector<double>& z, BreakList& breaks,
                          double slope, double intercept, double threshold, std::vector<int>& edges,
                          std::vector<double>& distances);
    static void find_same_groove(const std::vector<double>& x, const std::vector<double>& z,
                                 const std::vector<double>& distances, double slope, double intercept,
                                 double xStep, std::vector<int> edges, double minDepth, double minWidth,
                                 std::vector<tool_result>& grooves);
    static void find_difference_groove(const std::vector<double>& x, const std::vector<double>& z,
                                       double leftSlope, double rightSlope, double leftIntercept,
                                       double rightIntercept, double threshold, double minWidth,
                                       double minDepth, area_type baseType,
                                       std::vector<tool_result>& grooves);
};

}  // namespace Quorvane::tools
