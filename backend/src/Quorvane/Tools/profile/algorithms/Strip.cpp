/*
 * Finds raised strips in a profile relative to one fitted base line or to separate left and right
 * lines. Control starts in execute: process_data copies the wanted points and settles their gaps,
 * the lines are fitted on the full profile, and then either find_edge and find_same_strip or
 * find_difference_strip produce the strips. Indices in gaps and edges refer to the copied arrays,
 * not to the profile, so those arrays have to be handed on together. Strips are appended to the
 * caller's results, and the line record tells whether the fits succeeded.
 */
#include "Quorvane/Tools/profile/algorithms/Strip.h"

#include "Quorvane/Tools/profile/algorithms/BaseLine.h"
#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileGaps.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Heights closer than this count as level, which also spares the slope division in
// find_difference_strip.
constexpr double kLevelTolerance = 1e-6;

using Point = tool_result::Point;

using Line = BaseLine;

double Between(const Point& a, const Point& b) {
    return std::hypot(b[0] - a[0], b[1] - a[1]);
}

std::size_t ArrayCount(const std::vector<double>& x, const std::vector<double>& z) {
    return std::min(x.size(), z.size());
}

// The gap entries that describe a run of missing points inside the arrays,
// in ascending order; malformed entries are left out.
std::vector<std::pair<int, int>> UsableGaps(const Strip::GapList& gaps, int count) {
    // With count 10, the entries {2, 5}, {4, 7}, {6, 8} yield {2, 5} and {6, 8}: the second begins
    // before the first has ended. Later code relies on the pairs not overlapping.
    std::vector<std::pair<int, int>> usable;
    int lastEnd = 0;
    for (const auto& gap : gaps) {
        if (gap.size() != 2 || gap[0] < lastEnd || gap[1] <= gap[0] || gap[1] >= count) {
            continue;
        }
        usable.emplace_back(gap[0], gap[1]);
        lastEnd = gap[1];
    }
    return usable;
}

// Strip starts and ends of one run [low, high] of the arrays.
void RunEdges(const std::vector<double>& x, const std::vector<double>& z, int low, int high, const Line& line,
              double threshold, std::vector<int>& edges) {
    const auto measured = [&z](int i) { return !IsMissing(z[static_cast<std::size_t>(i)]); };
    const auto distance = [&](int i) {
        return line.Distance(x[static_cast<std::size_t>(i)], z[static_cast<std::size_t>(i)]);
    };
    // The first and last measured points stand in for the run's borders, as a run may begin or end
    // with missing points.
    int firstValid = -1;
    int lastValid = -1;
    for (int i = low; i <= high; ++i) {
        if (measured(i)) {
            firstValid = firstValid < 0 ? i : firstValid;
            lastValid = i;
        }
    }
    // Fewer than two measured points cannot show a strip.
    if (firstValid < 0 || firstValid == lastValid) {
        return;
    }
    int open = -1;
    bool crossed = false;
    for (int i = low; i < high; ++i) {
        if (!measured(i) || !measured(i + 1)) {
            continue;
        }
        // A point exactly at the threshold counts as below it. With threshold 1 the distances 0,
        // 2, 2, 0 open at index 1 and close at index 2, so both edges lie on the raised points.
        const double here = distance(i);
        const double next = distance(i + 1);
        if (here <= threshold && threshold < next) {
            open = open < 0 ? i + 1 : open;
            crossed = true;
        } else if (here > threshold && threshold >= next) {
            // A run that begins above the line opens at its first point.
            if (open >= 0 || !crossed) {
                edges.push_back(open >= 0 ? open : firstValid);
                edges.push_back(i);
            }
            open = -1;
            crossed = true;
        }
    }
    // Still above the threshold at the end of the run: the strip closes at the last measured
    // point.
    if (open >= 0) {
        edges.push_back(open);
        edges.push_back(lastValid);
    } else if (!crossed && distance(firstValid) > threshold) {
        // No crossing at all and the first point is above, so the whole run is one strip.
        edges.push_back(firstValid);
        edges.push_back(lastValid);
    }
}

}  // namespace

// The steps build on each other: cut out the region, mark unusable points as missing, then treat
// the gaps between measured points. A gap is interpolated if short enough, otherwise filled if
// null_fill is set, otherwise recorded in gaps for find_edge to split at.
void Strip::process_data(const scan::ProfileData& profile, Par settings, GapList& gaps,
                         std::vector<double>& x, std::vector<double>& z) {
    const std::size_t count = PointCount(profile);
    const double xStep = profile.resolution;
    const bool usablePitch = IsUsableGridPitch(xStep);
    int bridge = 0;  // without a usable pitch nothing is bridged
    if (settings.region_enabled == 0.0) {
        x.assign(profile.profile_data_x32.begin(),
                 profile.profile_data_x32.begin() + static_cast<long>(count));
        z.assign(profile.profile_data_z32.begin(),
                 profile.profile_data_z32.begin() + static_cast<long>(count));
        if (usablePitch) {
            // Rounds more generously than the region branch: max_gap 1.0 at step 0.5 gives
            // ceil(2.5) = 3 here and round(2) = 2 there. A max_gap of 0 gives 1 here, still below
            // the 2 that bridging needs.
            bridge = ClampedCount(std::ceil(settings.max_gap / xStep + 0.5), 0, static_cast<int>(count) + 1);
        }
    } else {
        const auto& [regionX, regionZ, regionWidth, regionHeight] = settings.region;
        const IndexWindow window =
            ProfileIndexWindow(profile.x_begin, xStep, count, regionX, regionX + regionWidth);
        // Leaves x and z as they came in; execute passes empty arrays and takes an empty z as
        // nothing to do.
        if (window.Misses(count)) {
            return;
        }
        x.assign(profile.profile_data_x32.begin() + window.first,
                 profile.profile_data_x32.begin() + window.last + 1);
        z.assign(profile.profile_data_z32.begin() + window.first,
                 profile.profile_data_z32.begin() + window.last + 1);
        // Points outside the Z band become missing instead of being removed, so the index spacing
        // stays intact and the gap handling below applies to them as well.
        for (double& value : z) {
            if (value < regionZ || value > regionZ + regionHeight) {
                value = scan::InvalidValue;
            }
        }
        bridge = ClampedCount(std::round(settings.max_gap / xStep), 0, static_cast<int>(count) + 1);
    }
    for (std::size_t i = 0; i < z.size(); ++i) {
        // A point without a finite X counts as missing even if its Z is good. This has to come
        // before the gap search, which looks at z alone.
        z[i] = std::isfinite(x[i]) ? PreparedZ(z[i]) : scan::InvalidValue;
    }
    ForEachInteriorGap(z, [&](int a, int b) {
        if (bridge >= 2 && b - a <= bridge) {
            InterpolateGap(z, a, b);
        } else if (settings.null_fill) {
            FillGap(z, a, b, settings.null_fill_value);
        } else {
            gaps.push_back({a, b});
        }
    });
}

// Splits the arrays at the recorded gaps and looks for strips in each run on its own, so a strip
// cannot reach across a gap. Edges are appended as start, end pairs.
void Strip::find_edge(const std::vector<double>& x, const std::vector<double>& z, GapList& gaps, double slope,
                      double intercept, double threshold, std::vector<int>& edges) {
    const int count = static_cast<int>(ArrayCount(x, z));
    if (count == 0) {
        return;
    }
    gaps.insert(gaps.begin(), {0, 0});
    gaps.push_back({count - 1, count - 1});
    const Line line{slope, intercept};
    int runStart = 0;
    for (const auto& [before, after] : UsableGaps(gaps, count)) {
        RunEdges(x, z, runStart, before, line, threshold, edges);
        // The ends of a gap entry belong to the runs beside it: with {4, 7} one run ends at 4 and
        // the next starts at 7.
        runStart = after;
    }
    RunEdges(x, z, runStart, count - 1, line, threshold, edges);
}

// Turns edge pairs into measured strips against the common line and appends those larger than both
// limits.
void Strip::find_same_strip(const std::vector<double>& x, const std::vector<double>& z, double slope,
                            double intercept, double xStep, std::vector<int> edges, double minHeight,
                            double minWidth, std::vector<tool_result>& results) {
    const int count = static_cast<int>(ArrayCount(x, z));
    const Line line{slope, intercept};
    for (std::size_t pair = 0; pair + 1 < edges.size(); pair += 2) {
        const int start = edges[pair];
        const int end = edges[pair + 1];
        // Both ends must be measured because they become the strip's corner points. That also
        // guarantees at least one measured point for the divisions by measured.
        if (start < 0 || end < start || end >= count || IsMissing(z[static_cast<std::size_t>(start)]) ||
            IsMissing(z[static_cast<std::size_t>(end)])) {
            continue;
        }
        tool_result strip;
        int measured = 0;
        double zSum = 0.0;
        double residualSum = 0.0;
        for (int k = start; k <= end; ++k) {
            const double xk = x[static_cast<std::size_t>(k)];
            const double zk = z[static_cast<std::size_t>(k)];
            if (IsMissing(zk)) {
                continue;
            }
            ++measured;
            zSum += zk;
            residualSum += line.Residual(xk, zk);
            // Pairs the measured point with the point of the line at the same X.
            strip.points.push_back({{xk, zk}, {xk, line.At(xk)}});
        }
        // The mean residual without its sign, so height is an average and not a peak; the area
        // below keeps the sign. Residuals 2, 2, 2 at step 0.5 give height 2 and area 3.
        strip.height = std::fabs(residualSum / measured);
        strip.left_point = {x[static_cast<std::size_t>(start)], z[static_cast<std::size_t>(start)]};
        strip.right_point = {x[static_cast<std::size_t>(end)], z[static_cast<std::size_t>(end)]};
        strip.centre_point = {(strip.left_point[0] + strip.right_point[0]) / 2.0, zSum / measured};
        strip.left_foot = line.Foot(strip.left_point);
        strip.right_foot = line.Foot(strip.right_point);
        strip.centre_foot = line.Foot(strip.centre_point);
        // Measured between the foot points, that is along the line and not along X.
        strip.width = Between(strip.left_foot, strip.right_foot);
        strip.area = xStep * residualSum;
        // Strictly greater: a strip of a single point has width 0 and is dropped even with a
        // minimum of 0.
        if (strip.width > minWidth && strip.height > minHeight) {
            results.push_back(std::move(strip));
        }
    }
}

// Finds at most one strip, for surfaces whose left and right sides need their own lines. The
// outermost points above the respective lines bound it, and baseType chooses the line it is
// measured from.
void Strip::find_difference_strip(const std::vector<double>& x, const std::vector<double>& z,
                                  double leftSlope, double rightSlope, double leftIntercept,
                                  double rightIntercept, double threshold, double minWidth, double minHeight,
                                  area_type baseType, std::vector<tool_result>& results) {
    const int count = static_cast<int>(ArrayCount(x, z));
    const Line left{leftSlope, leftIntercept};
    const Line right{rightSlope, rightIntercept};
    const auto above = [&](const Line& line, int i) {
        const double zi = z[static_cast<std::size_t>(i)];
        return !IsMissing(zi) && line.Distance(x[static_cast<std::size_t>(i)], zi) > threshold;
    };
    int leftEnd = -1;
    // Stops at the first point above the left line; the loop below does the same from the right
    // end with the right line.
    for (int i = 0; i <= count - 2 && leftEnd < 0; ++i) {
        leftEnd = above(left, i) ? i : -1;
    }
    int rightEnd = -1;
    for (int j = count - 1; j >= 2 && rightEnd < 0; --j) {
        rightEnd = above(right, j) ? j : -1;
    }
    // Going on with leftEnd < rightEnd also means there are at least two points, which x[1] - x[0]
    // further down needs.
    if (leftEnd < 0 || rightEnd < 0 || leftEnd >= rightEnd) {
        return;
    }
    const double xLeft = x[static_cast<std::size_t>(leftEnd)];
    const double xRight = x[static_cast<std::size_t>(rightEnd)];
    if (xRight - xLeft < minWidth) {
        return;
    }
    Line base;
    switch (baseType) {
        case area_type::left_line:
            base = left;
            break;
        case area_type::right_line:
            base = right;
            break;
        case area_type::left_and_right: {
            const double zLeft = left.At(xLeft);
            const double zRight = right.At(xRight);
            // The base joins the left line at the strip's left end to the right line at its right
            // end. Heights 0 at X 1 and 1 at X 3 give slope 0.5 and intercept -0.5.
            if (std::fabs(zLeft - zRight) < kLevelTolerance) {
                base = {0.0, (zLeft + zRight) / 2.0};
            } else if (xRight > xLeft) {
                base.slope = (zRight - zLeft) / (xRight - xLeft);
                base.intercept = zLeft - base.slope * xLeft;
            } else {
                return;  // both ends at one x: no line through them
            }
            break;
        }
        default:
            return;
    }
    tool_result strip;
    int centre = leftEnd;
    // Starting from 0 ignores points below the base. If none lies above it, the height stays 0 and
    // the centre stays at the left end; among equal peaks the first wins.
    double greatest = 0.0;
    double positiveSum = 0.0;
    for (int k = leftEnd; k <= rightEnd; ++k) {
        const double xk = x[static_cast<std::size_t>(k)];
        const double zk = z[static_cast<std::size_t>(k)];
        if (IsMissing(zk)) {
            continue;
        }
        const double distance = base.Distance(xk, zk);
        if (distance > greatest) {
            greatest = distance;
            centre = k;
        }
        const double residual = base.Residual(xk, zk);
        // Points at or below the base add neither to the area nor to the point list, so dips
        // inside the strip do not reduce the area.
        if (residual > 0.0) {
            strip.points.push_back({{xk, zk}, {xk, base.At(xk)}});
            positiveSum += residual;
        }
    }
    strip.left_point = {xLeft, z[static_cast<std::size_t>(leftEnd)]};
    strip.right_point = {xRight, z[static_cast<std::size_t>(rightEnd)]};
    strip.centre_point = {x[static_cast<std::size_t>(centre)], z[static_cast<std::size_t>(centre)]};
    strip.left_foot = base.Foot(strip.left_point);
    strip.right_foot = base.Foot(strip.right_point);
    strip.centre_foot = base.Foot(strip.centre_point);
    strip.height = greatest;
    strip.width = Between(strip.left_foot, strip.right_foot);
    strip.area = (x[1] - x[0]) * positiveSum;
    // Reaching a limit is enough here, unlike in find_same_strip, where it must be exceeded.
    if (strip.height >= minHeight && strip.width >= minWidth) {
        results.push_back(std::move(strip));
    }
}

// Runs the mode chosen by strip_type: 0 uses one common line, 1 a left and a right one. An unknown
// type or an empty selection returns with results and lines unchanged.
void Strip::execute(const FitPointer& samePlaneFit, const FitPointer& leftFit, const FitPointer& rightFit,
                    const scan::ProfileData& profile, Par settings, std::vector<tool_result>& results,
                    line_result& lines) {
    if (settings.strip_type != 0 && settings.strip_type != 1) {
        return;
    }
    GapList gaps;
    std::vector<double> x;
    std::vector<double> z;
    process_data(profile, settings, gaps, x, z);
    if (z.empty()) {
        return;
    }
    // A fresh record per fit; its line is read only after a fit succeeded.
    const auto fit = [&profile](const FitPointer& fitter, const Par::RegionList& regions, Line& line) {
        if (!fitter) {
            return false;
        }
        // The regions have to be set before the fit is asked for. The fit gets the whole profile,
        // so the region, bridging and filling applied to x and z do not affect the line.
        fitter->SetFitRegion(regions);
        FitLine::LineParam param;
        if (!fitter->GetFitLineResult2(profile, param) || !std::isfinite(param.k) ||
            !std::isfinite(param.b)) {
            return false;
        }
        line = {param.k, param.b};
        return true;
    };
    if (settings.strip_type == 0) {
        Line line;
        if (!fit(samePlaneFit, settings.same_plane_regions, line)) {
            // A failed fit is reported through the flag and NaN values, and results gains nothing.
            lines.same_plane_valid = false;
            lines.same_plane_slope = lines.same_plane_intercept = kNaN;
            return;
        }
        std::vector<int> edges;
        find_edge(x, z, gaps, line.slope, line.intercept, settings.threshold, edges);
        find_same_strip(x, z, line.slope, line.intercept, profile.resolution, edges, settings.min_height,
                        settings.min_width, results);
        lines.same_plane_valid = true;
        lines.same_plane_slope = line.slope;
        lines.same_plane_intercept = line.intercept;
        return;
    }
    Line left;
    Line right;
    // Both fits run before either is judged; if one fails, both sides are reported as invalid.
    const bool leftFitted = fit(leftFit, settings.left_line_regions, left);
    const bool rightFitted = fit(rightFit, settings.right_line_regions, right);
    if (!leftFitted || !rightFitted) {
        lines.left_valid = lines.right_valid = false;
        lines.left_slope = lines.left_intercept = lines.right_slope = lines.right_intercept = kNaN;
        return;
    }
    // The lines are recorded before the search, so they are valid even when no strip is found.
    lines.left_valid = lines.right_valid = true;
    lines.left_slope = left.slope;
    lines.left_intercept = left.intercept;
    lines.right_slope = right.slope;
    lines.right_intercept = right.intercept;
    find_difference_strip(x, z, left.slope, right.slope, left.intercept, right.intercept, settings.threshold,
                          settings.min_width, settings.min_height, settings.base_type, results);
}

}  // namespace Quorvane::tools
