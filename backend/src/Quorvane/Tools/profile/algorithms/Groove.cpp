/*
 * Finds grooves in one height profile by measuring how far its points lie below a fitted line, and
 * levels a calibration bar with the same steps. execute prepares the points through Strip, fits,
 * then runs find_edge and find_same_groove on one base line or find_difference_groove between two.
 * executeBar fits its own line, sorts runs of missing points in process_data and goes on to the
 * same edge and groove search. Nothing is kept between calls: breaks, index pairs and distances
 * travel through the arguments, and results are appended to the caller's lists.
 */
#include "Quorvane/Tools/profile/algorithms/Groove.h"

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

constexpr double kGrooveNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

using GroovePoint = tool_result::Point;

using GrooveLine = BaseLine;

// The shorter length bounds both vectors, so an index below it is valid in x and in z.
std::size_t SharedCount(const std::vector<double>& x, const std::vector<double>& z) {
    return std::min(x.size(), z.size());
}

// A point the searches may use: a finite x and a measured z.
bool UsablePoint(const std::vector<double>& x, const std::vector<double>& z, int i) {
    const auto at = static_cast<std::size_t>(i);
    return std::isfinite(x[at]) && std::isfinite(z[at]) && !IsMissing(z[at]);
}

GroovePoint PointAt(const std::vector<double>& x, const std::vector<double>& z, int i) {
    return {x[static_cast<std::size_t>(i)], z[static_cast<std::size_t>(i)]};
}

double Between(const GroovePoint& a, const GroovePoint& b) {
    return std::hypot(b[0] - a[0], b[1] - a[1]);
}

// The lower bounds of the search intervals: 0, each break's second index in
// ascending order, and the last index; malformed breaks are left out.
std::vector<int> IntervalBounds(const Groove::BreakList& breaks, int count) {
    // Needs a count of at least 1. An entry must pass the last bound to be taken, which keeps the
    // bounds strictly ascending. With count 241, the breaks {0,0}, {50,60}, {240,240} give 0, 60,
    // 240.
    std::vector<int> bounds{0};
    for (const auto& entry : breaks) {
        if (entry.size() == 2 && entry[1] > bounds.back() && entry[1] <= count - 1) {
            bounds.push_back(entry[1]);
        }
    }
    if (bounds.back() != count - 1) {
        bounds.push_back(count - 1);
    }
    return bounds;
}

// One edge found inside an interval.
struct GrooveEdge {
    int index = 0;
    bool start = false;
};

// Writes line only on success. The regions stay set on the caller's fitter afterwards. A null
// fitter or a result that is not finite counts as a failed fit.
bool FitWith(const Groove::FitPointer& fitter, const Par::RegionList& regions,
             const scan::ProfileData& profile, GrooveLine& line) {
    if (!fitter) {
        return false;
    }
    fitter->SetFitRegion(regions);
    FitLine::LineParam param;
    if (!fitter->GetFitLineResult2(profile, param) || !std::isfinite(param.k) || !std::isfinite(param.b)) {
        return false;
    }
    line = {param.k, param.b};
    return true;
}

}  // namespace

// Total least squares in two passes: means first, then the spread about them. slope and intercept
// are written only when fitted becomes true, so callers must test it first.
void Groove::fitline(const scan::ProfileData& profile, double& slope, double& intercept, bool& fitted) {
    const auto& xs = profile.profile_data_x32;
    const auto& zs = profile.profile_data_z32;
    const int count = static_cast<int>(SharedCount(xs, zs));
    double n = 0.0;
    double sumX = 0.0;
    double sumZ = 0.0;
    for (int i = 0; i < count; ++i) {
        if (UsablePoint(xs, zs, i) && !IsMissing(xs[static_cast<std::size_t>(i)])) {
            n += 1.0;
            sumX += xs[static_cast<std::size_t>(i)];
            sumZ += zs[static_cast<std::size_t>(i)];
        }
    }
    fitted = false;
    if (n < 2.0) {
        return;
    }
    // Moments about the means: the same line as the raw sums, with less cancellation.
    const double meanX = sumX / n;
    const double meanZ = sumZ / n;
    double sxx = 0.0;
    double szz = 0.0;
    double sxz = 0.0;
    for (int i = 0; i < count; ++i) {
        if (UsablePoint(xs, zs, i) && !IsMissing(xs[static_cast<std::size_t>(i)])) {
            const double dx = xs[static_cast<std::size_t>(i)] - meanX;
            const double dz = zs[static_cast<std::size_t>(i)] - meanZ;
            sxx += dx * dx;
            szz += dz * dz;
            sxz += dx * dz;
        }
    }
    sxx /= n;
    szz /= n;
    sxz /= n;
    // lambda is the smaller eigenvalue of the 2 x 2 covariance matrix, and its eigenvector is the
    // line's normal, which gives the slope. For z = x + 2 the three moments are equal, so lambda
    // is 0 and k is 1. When x has no spread, k is 0 / 0, a NaN.
    const double lambda = ((sxx + szz) - std::sqrt((sxx - szz) * (sxx - szz) + 4.0 * sxz * sxz)) / 2.0;
    const double k = sxz / (sxx - lambda);
    // A vertical or single-place point set has no slope to level by.
    if (!std::isfinite(k)) {
        return;
    }
    slope = k;
    intercept = meanZ - k * meanX;
    fitted = true;
}

// Sorts the runs of missing points inside the profile: short ones are filled in z, bar-like ones
// go to bars and breaks, long ones to breaks only. x and z are replaced even on an early return.
void Groove::process_data(const scan::ProfileData& profile, barParmeter settings, double slope,
                          double intercept, BreakList& breaks, BarList& bars, std::vector<double>& x,
                          std::vector<double>& z) {
    const std::size_t count = PointCount(profile);
    x.assign(profile.profile_data_x32.begin(), profile.profile_data_x32.begin() + static_cast<long>(count));
    z.assign(profile.profile_data_z32.begin(), profile.profile_data_z32.begin() + static_cast<long>(count));
    for (double& value : z) {
        value = PreparedZ(value);
    }
    const double step = profile.resolution;
    if (!IsUsableGridPitch(step) || z.empty()) {
        return;
    }
    // The limit counts grid steps between the measured ends of a run: max_gap 1.12 at step 0.1
    // gives ceil(11.7) = 12. One missing point already spans 2 steps, so with a smaller limit the
    // runs are left as they are.
    const int limit = ClampedCount(std::ceil(settings.max_gap / step + 0.5), 0, static_cast<int>(count) + 1);
    if (limit < 2) {
        return;
    }
    const GrooveLine line{slope, intercept};
    const auto nearLine = [&](int i) {
        return std::fabs(line.Distance(x[static_cast<std::size_t>(i)], z[static_cast<std::size_t>(i)])) <
               settings.line_tolerance;
    };
    ForEachInteriorGap(z, [&](int s, int e) {
        const int length = e - s;
        if (length > limit) {
            breaks.push_back({s, e});
            return;
        }
        // Integer division sets the lower limits. With a limit of 12, a run over 4 steps is a bar
        // wherever its ends lie, and one of 3 or 4 steps only when both ends lie near the line.
        // The rest is filled.
        const bool bar = length > limit / 3 || (length > limit / 6 && nearLine(s) && nearLine(e));
        if (!bar) {
            InterpolateGap(z, s, e);
            return;
        }
        const auto su = static_cast<std::size_t>(s);
        const auto eu = static_cast<std::size_t>(e);
        // The width runs between the measured points beside the run, so 4 missing points at step
        // 0.1 give 0.5. The bar is also a break, because its z values stay missing and find_edge
        // must split there.
        bars.push_back({{(x[su] + x[eu]) / 2.0, (z[su] + z[eu]) / 2.0}, step * length});
        breaks.push_back({s, e});
    });
}

// Walks the intervals between breaks and appends a start and an end index for stretches more than
// threshold below the line. Both indices name points inside the groove: distances 0, 0, -1, -1, 0
// with threshold 0.2 give 2 and 3. A non-empty breaks list comes back with two boundary entries
// added.
void Groove::find_edge(const std::vector<double>& x, const std::vector<double>& z, BreakList& breaks,
                       double slope, double intercept, double threshold, std::vector<int>& edges,
                       std::vector<double>& distances) {
    const int count = static_cast<int>(SharedCount(x, z));
    if (count == 0) {
        return;
    }
    const bool withBreaks = !breaks.empty();
    if (withBreaks) {
        breaks.insert(breaks.begin(), {0, 0});
        breaks.push_back({count - 1, count - 1});
    }
    const GrooveLine line{slope, intercept};
    const auto distance = [&](int i) {
        return line.Distance(x[static_cast<std::size_t>(i)], z[static_cast<std::size_t>(i)]);
    };
    // An interval stops before the first measured point after a break, so the missing run belongs
    // to the interval on its left. Together they cover indices 0 to count - 2 once, which keeps
    // distances aligned with the points.
    const std::vector<int> bounds =
        withBreaks ? IntervalBounds(breaks, count) : std::vector<int>{0, count - 1};
    for (std::size_t j = 0; j + 1 < bounds.size(); ++j) {
        const int low = bounds[j];
        const int high = bounds[j + 1];
        int firstValid = -1;
        int lastValid = -1;
        std::vector<GrooveEdge> found;
        for (int i = low; i < high; ++i) {
            if (!UsablePoint(x, z, i)) {
                distances.push_back(scan::InvalidValue);
                continue;
            }
            const double here = distance(i);
            firstValid = firstValid < 0 ? i : firstValid;
            lastValid = i;
            // high is at most count - 1, so i + 1 stays in range. A crossing needs two measured
            // neighbours; next to a missing point the groove is closed after the loop.
            if (UsablePoint(x, z, i + 1)) {
                const double next = distance(i + 1);
                if (next < -threshold && here >= -threshold) {
                    found.push_back({i + 1, true});
                } else if (here < -threshold && next >= -threshold) {
                    found.push_back({i, false});
                }
            }
            // Shifted like this, the value is negative where the point counts as groove;
            // find_same_groove uses it as a weight.
            distances.push_back(here + threshold);
        }
        if (firstValid < 0) {
            continue;
        }
        // The loop stops short of high, so the profile's last point is never lastValid. It becomes
        // the closing point here if it is measured and, with breaks present, directly follows
        // lastValid.
        int closing = lastValid;
        if (!withBreaks) {
            closing = UsablePoint(x, z, count - 1) ? count - 1 : lastValid;
        } else if (lastValid == count - 2 && high == count - 1 && UsablePoint(x, z, high)) {
            closing = high;
        }
        // Without a crossing the first measured point speaks for the whole interval: if it is
        // deep, one groove spans it.
        if (found.empty()) {
            const int other = withBreaks ? lastValid : closing;
            if (firstValid != other && distance(firstValid) < -threshold) {
                edges.push_back(firstValid);
                edges.push_back(closing);
            }
            continue;
        }
        // A groove open at the interval's start or end is closed by its valid end points.
        if (!found.front().start) {
            edges.push_back(firstValid);
        }
        for (const GrooveEdge& edge : found) {
            edges.push_back(edge.index);
        }
        // Edges are read in pairs later, so a start without its end would shift the pairs that
        // follow.
        if (found.back().start) {
            edges.push_back(closing);
        }
    }
    distances.push_back(UsablePoint(x, z, count - 1) ? distance(count - 1) + threshold : scan::InvalidValue);
}

// Measures, for each pair of edges, the points between them that lie beyond the threshold.
// distances must come from find_edge on the same points, since it is matched by index. The limits
// come depth first, then width, the reverse of find_difference_groove.
void Groove::find_same_groove(const std::vector<double>& x, const std::vector<double>& z,
                              const std::vector<double>& distances, double slope, double intercept,
                              double xStep, std::vector<int> edges, double minDepth, double minWidth,
                              std::vector<tool_result>& grooves) {
    const int count = static_cast<int>(std::min(SharedCount(x, z), distances.size()));
    const GrooveLine line{slope, intercept};
    for (std::size_t pair = 0; pair + 1 < edges.size(); pair += 2) {
        const int left = edges[pair];
        const int right = edges[pair + 1];
        if (left < 0 || right < 0 || left >= count || right >= count) {
            continue;
        }
        tool_result groove;
        int inside = 0;
        double zSum = 0.0;
        double verticalSum = 0.0;
        double weightedXSum = 0.0;
        double weightSum = 0.0;
        for (int k = left; k <= right; ++k) {
            const double dk = distances[static_cast<std::size_t>(k)];
            if (!UsablePoint(x, z, k) || !(dk < 0.0)) {
                continue;
            }
            const double xk = x[static_cast<std::size_t>(k)];
            const double zk = z[static_cast<std::size_t>(k)];
            ++inside;
            zSum += zk;
            verticalSum += line.Residual(xk, zk);
            // The weights are negative, but so is their sum, so the quotient is a true mean that
            // leans towards the deeper points.
            weightedXSum += xk * dk;
            weightSum += dk;
            groove.points.push_back({{xk, zk}, {xk, line.At(xk)}});
        }
        // No point inside (or a reversed pair) gives NaN measures, which no limit passes.
        const double pointCount = inside > 0 ? static_cast<double>(inside) : kGrooveNaN;
        groove.left_point = PointAt(x, z, left);
        groove.right_point = PointAt(x, z, right);
        groove.middle_point = {(groove.left_point[0] + groove.right_point[0]) / 2.0,
                               (groove.left_point[1] + groove.right_point[1]) / 2.0};
        groove.centre_point = {groove.middle_point[0], zSum / pointCount};
        groove.left_foot = line.Foot(groove.left_point);
        groove.right_foot = line.Foot(groove.right_point);
        groove.middle_foot = line.Foot(groove.middle_point);
        groove.centre_foot = line.Foot(groove.centre_point);
        // Depth is the mean vertical distance: 12 points at 1 and 13 at 2 give 38 / 25 = 1.52.
        groove.height = std::fabs(verticalSum / pointCount);
        // Width is measured along the line: a groove 2 wide in X on a line tilted 10 degrees gives
        // 2.03.
        groove.width = Between(groove.left_foot, groove.right_foot);
        groove.area = xStep * std::fabs(verticalSum);
        groove.weighted_x = inside > 0 ? weightedXSum / weightSum : kGrooveNaN;
        // Both limits are strict; a value equal to its limit fails.
        if (groove.width > minWidth && groove.height > minDepth) {
            grooves.push_back(std::move(groove));
        }
    }
}

// Searches inwards from both ends: the first point deep enough below the left line opens the
// groove, and the first from the right below the right line closes it. At most one groove is
// added. Its depth is the largest right-angle distance to the base, where find_same_groove takes a
// mean.
void Groove::find_difference_groove(const std::vector<double>& x, const std::vector<double>& z,
                                    double leftSlope, double rightSlope, double leftIntercept,
                                    double rightIntercept, double threshold, double minWidth, double minDepth,
                                    area_type baseType, std::vector<tool_result>& grooves) {
    const int count = static_cast<int>(SharedCount(x, z));
    const GrooveLine leftLine{leftSlope, leftIntercept};
    const GrooveLine rightLine{rightSlope, rightIntercept};
    const auto below = [&](const GrooveLine& line, int i) {
        return UsablePoint(x, z, i) &&
               line.Distance(x[static_cast<std::size_t>(i)], z[static_cast<std::size_t>(i)]) < -threshold;
    };
    int left = -1;
    for (int i = 0; i <= count - 2 && left < 0; ++i) {
        left = below(leftLine, i) ? i : -1;
    }
    int right = -1;
    for (int j = count - 1; j >= 2 && right < 0; --j) {
        right = below(rightLine, j) ? j : -1;
    }
    if (count < 3 || left < 0 || right < 0 || left >= right) {
        return;
    }
    const double xLeft = x[static_cast<std::size_t>(left)];
    const double xRight = x[static_cast<std::size_t>(right)];
    // The second test stops edges that share one x, which would divide by zero in the joined base
    // line.
    if (xRight - xLeft < minWidth || !(xRight > xLeft)) {
        return;
    }
    GrooveLine base;
    switch (baseType) {
        case area_type::left_line:
            base = leftLine;
            break;
        case area_type::right_line:
            base = rightLine;
            break;
        case area_type::left_and_right: {
            // Joins the left line at the left edge to the right line at the right edge. Heights 0
            // at X 10 and 0.5 at X 14 give slope 0.125 and intercept (14 * 0 - 10 * 0.5) / 4 =
            // -1.25.
            const double zLeft = leftLine.At(xLeft);
            const double zRight = rightLine.At(xRight);
            base.slope = (zRight - zLeft) / (xRight - xLeft);
            base.intercept = (xRight * zLeft - xLeft * zRight) / (xRight - xLeft);
            break;
        }
        default:
            return;
    }
    tool_result groove;
    // If no point lies below the base, the depth stays 0 and the left edge serves as bottom. Equal
    // depths keep the leftmost point.
    int deepest = left;
    double smallest = 0.0;
    double negativeSum = 0.0;
    for (int k = left; k <= right; ++k) {
        if (!UsablePoint(x, z, k)) {
            continue;
        }
        const double xk = x[static_cast<std::size_t>(k)];
        const double zk = z[static_cast<std::size_t>(k)];
        const double signedDistance = base.Distance(xk, zk);
        if (signedDistance < smallest) {
            smallest = signedDistance;
            deepest = k;
        }
        const double vertical = base.Residual(xk, zk);
        if (vertical < 0.0) {
            negativeSum += vertical;
            groove.points.push_back({{xk, zk}, {xk, base.At(xk)}});
        }
    }
    groove.left_point = PointAt(x, z, left);
    groove.right_point = PointAt(x, z, right);
    groove.centre_point = PointAt(x, z, deepest);
    groove.left_foot = base.Foot(groove.left_point);
    groove.right_foot = base.Foot(groove.right_point);
    groove.centre_foot = base.Foot(groove.centre_point);
    // Between two planes the middle is the edge points' mean; no weighted x is measured.
    groove.middle_point = {(groove.left_point[0] + groove.right_point[0]) / 2.0,
                           (groove.left_point[1] + groove.right_point[1]) / 2.0};
    groove.middle_foot = base.Foot(groove.middle_point);
    groove.weighted_x = kGrooveNaN;
    groove.height = std::fabs(smallest);
    groove.width = Between(groove.left_foot, groove.right_foot);
    groove.area = (x[1] - x[0]) * std::fabs(negativeSum);
    // Limits are inclusive here, unlike in find_same_groove.
    if (groove.height >= minDepth && groove.width >= minWidth) {
        grooves.push_back(std::move(groove));
    }
}

// An unknown strip_type, an unusable grid step or a profile with no points left returns with lines
// and grooves untouched, whereas a failed fit marks the lines invalid and sets them to NaN.
void Groove::execute(const FitPointer& baseFit, const FitPointer& leftFit, const FitPointer& rightFit,
                     const scan::ProfileData& profile, Par settings, std::vector<tool_result>& grooves,
                     line_result& lines) {
    // Region windows and the area need the grid step.
    if ((settings.strip_type != 0 && settings.strip_type != 1) || !IsUsableGridPitch(profile.resolution)) {
        return;
    }
    BreakList breaks;
    std::vector<double> x;
    std::vector<double> z;
    Strip::process_data(profile, settings, breaks, x, z);
    if (z.empty()) {
        return;
    }
    if (settings.strip_type == 0) {
        GrooveLine base;
        if (!FitWith(baseFit, settings.same_plane_regions, profile, base)) {
            lines.same_plane_valid = false;
            lines.same_plane_slope = lines.same_plane_intercept = kGrooveNaN;
            return;
        }
        std::vector<int> edges;
        std::vector<double> distances;
        find_edge(x, z, breaks, base.slope, base.intercept, settings.threshold, edges, distances);
        find_same_groove(x, z, distances, base.slope, base.intercept, profile.resolution, edges,
                         settings.min_height, settings.min_width, grooves);
        lines.same_plane_valid = true;
        lines.same_plane_slope = base.slope;
        lines.same_plane_intercept = base.intercept;
        return;
    }
    GrooveLine left;
    GrooveLine right;
    const bool leftFitted = FitWith(leftFit, settings.left_line_regions, profile, left);
    const bool rightFitted = FitWith(rightFit, settings.right_line_regions, profile, right);
    // The two edges need a line each, so one failed fit invalidates the pair.
    if (!leftFitted || !rightFitted) {
        lines.left_valid = lines.right_valid = false;
        lines.left_slope = lines.left_intercept = lines.right_slope = lines.right_intercept = kGrooveNaN;
        return;
    }
    lines.left_valid = lines.right_valid = true;
    lines.left_slope = left.slope;
    lines.left_intercept = left.intercept;
    lines.right_slope = right.slope;
    lines.right_intercept = right.intercept;
    find_difference_groove(x, z, left.slope, right.slope, left.intercept, right.intercept, settings.threshold,
                           settings.min_width, settings.min_height, settings.base_type, grooves);
}

// Bars from missing runs come first and those from grooves after them, so the list need not be
// sorted by X.
void Groove::executeBar(const scan::ProfileData& profile, double barWidth, double& angle, double& xOffset,
                        double& zOffset, BarList& bars, bool& fitted) {
    // The caller's profile may be shared with other readers: decode a copy.
    scan::ProfileData decoded = profile;
    decoded.DecodeData32();
    double slope = 0.0;
    double intercept = 0.0;
    fitline(decoded, slope, intercept, fitted);
    if (!fitted) {
        return;
    }
    // Rotating by the negative tilt lays the line flat, and the offsets then move its point at X 0
    // to the origin. Slope 1 with intercept 2 gives -45 degrees and -2 * sin(45) = -1.414 for both
    // offsets.
    angle = std::atan(slope) * -kDegreesPerRadian;
    xOffset = -intercept * std::sin(angle * -kRadiansPerDegree);
    zOffset = -intercept * std::cos(angle * kRadiansPerDegree);
    const double step = decoded.resolution;
    if (!IsUsableGridPitch(step)) {
        return;  // the levelling stands; bars are measured in grid steps only
    }
    // max_gap is three bar widths along the line, projected onto X. For a level bar with width 2
    // and step 0.0625 the run limit is ceil(96.5) = 97 steps, so a run over 32 steps, one bar
    // width, is a bar by length alone.
    const barParmeter bar{3.0 * step, barWidth / 2.0, 3.0 * step,
                          3.0 * barWidth * std::cos(angle * kRadiansPerDegree)};
    BreakList breaks;
    std::vector<double> x;
    std::vector<double> z;
    process_data(decoded, bar, slope, intercept, breaks, bars, x, z);
    std::vector<int> edges;
    std::vector<double> distances;
    find_edge(x, z, breaks, slope, intercept, 3.0 * step, edges, distances);
    std::vector<tool_result> grooves;
    find_same_groove(x, z, distances, slope, intercept, step, edges, 3.0 * step, barWidth / 2.0, grooves);
    // The reported width is the distance in X, although the limit of half a bar width was applied
    // along the line.
    for (const tool_result& groove : grooves) {
        bars.push_back({{(groove.left_point[0] + groove.right_point[0]) / 2.0,
                         (groove.left_point[1] + groove.right_point[1]) / 2.0},
                        groove.right_point[0] - groove.left_point[0]});
    }
}

}  // namespace Quorvane::tools
