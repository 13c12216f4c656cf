/*
 * Reduces the valid points of some profiles to a level and its spread, taken over a band of the
 * distinct heights or of the distances from a fitted line. GetBridgevalue fits the line if tilt is
 * to be removed, lets Collect gather values and runs of points in one pass, and turns the frame
 * down if UncoveredShare or the total spread exceeds its limit. The values are then sorted and
 * stripped of duplicates, and the rank percentages pick the band whose figures fill the result.
 * The steps build on each other: ranks index the sorted distinct values, and the distances need
 * the line first.
 */
#include "Quorvane/Tools/profile/Bridgevalue.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quorvane::tools {
namespace {

constexpr double kBridgeDegreesPerRadian = 57.29577951308232;

// A run of taken points between invalid ones: its first and last X.
struct Run {
    double first_x = 0.0;
    double last_x = 0.0;
    int points = 0;
};

struct Collected {
    std::vector<double> values;
    std::vector<Run> runs;
    double gap_allowance = 0.0;
};

// All four borders belong to the region: with roiX 5 and roiWidth 10, x = 5 and x = 15 are both
// taken.
bool Taken(const BridgeValue& param, double x, double z) {
    return !param.useRoi || (param.roiX <= x && x <= param.roiX + param.roiWidth && param.roiZ <= z &&
                             z <= param.roiZ + param.roiHeight);
}

// Points outside the region do not split a run; invalid points do, and the
// run goes on from one profile into the next.
Collected Collect(const FitLine::ProfileList& profiles, const BridgeValue& param, double k, double b) {
    Collected collected;
    const double norm = std::sqrt(1.0 + k * k);
    bool runOpen = false;
    for (const auto& profile : profiles) {
        if (!profile) {
            continue;
        }
        const auto& xs = profile->profile_data_x32;
        const auto& zs = profile->profile_data_z32;
        const std::size_t count = PointCount(*profile);
        for (std::size_t i = 0; i < count; ++i) {
            if (!IsMeasured(zs[i]) || !std::isfinite(xs[i])) {
                runOpen = false;
                continue;
            }
            // This comes before the region test, so spacings outside the region count too. The
            // point before needs only a usable X; its height may be invalid.
            if (param.useRoi && i > 0 && std::isfinite(xs[i - 1]) && xs[i - 1] != scan::InvalidValue) {
                collected.gap_allowance = std::max(collected.gap_allowance, xs[i] - xs[i - 1]);
            }
            // A run opens for good only with a taken point. Valid points outside the region before
            // that add runs with 0 points, which the coverage sum skips.
            if (!runOpen) {
                collected.runs.push_back({xs[i], xs[i], 0});
            }
            if (!Taken(param, xs[i], zs[i])) {
                continue;
            }
            Run& run = collected.runs.back();
            if (run.points == 0) {
                run.first_x = xs[i];
            }
            run.last_x = xs[i];
            ++run.points;
            // Dividing the vertical distance by sqrt(1 + k * k) gives the signed distance at right
            // angles to the line.
            collected.values.push_back(param.normalizeTilt ? (zs[i] - b - k * xs[i]) / norm : zs[i]);
            runOpen = true;
        }
    }
    return collected;
}

// The uncovered share of the reference width, in percent.
double UncoveredShare(const Collected& collected, const BridgeValue& param) {
    double covered = 0.0;
    for (const Run& run : collected.runs) {
        if (run.points >= 2) {
            covered += run.last_x - run.first_x;
        }
    }
    if (param.useRoi) {
        // A shortfall of up to twice the largest spacing counts as full coverage. With spacing 1
        // and width 10, 8 covered leaves 2 and gives 0 percent, while 7 covered leaves 3 and gives
        // 30 percent.
        if (2.0 * collected.gap_allowance >= std::fabs(param.roiWidth - covered)) {
            return 0.0;
        }
        return (1.0 - covered / param.roiWidth) * 100.0;
    }
    return (1.0 - covered / param.dataWidth) * 100.0;
}

// Round half away from zero.
long long RankCount(double percent, std::size_t n) {
    // 80 percent of 10 values gives 8; 25 percent gives 2.5 and so 3.
    return std::llround(percent * 0.01 * static_cast<double>(n));
}

}  // namespace

// The settings come by value, so clamping them does not touch the caller's copy. The result is not
// cleared first: in height mode slope and fullOffset keep what the caller had in them.
bool Bridgevalue::GetBridgevalue(const FitLine::ProfileList& profiles, BridgeValue param,
                                 MeasureResult& result) const {
    // NaN would pass through the clamp below unchanged and has no meaningful rounded rank.
    if (std::isnan(param.lowerEdgeRankPercent) || std::isnan(param.upperEdgeRankPercent)) {
        return false;
    }
    // Ranks outside 0 .. 100 would index before the start of the values.
    param.lowerEdgeRankPercent = std::clamp(param.lowerEdgeRankPercent, 0.0, 100.0);
    param.upperEdgeRankPercent = std::clamp(param.upperEdgeRankPercent, 0.0, 100.0);
    const bool line = param.normalizeTilt;
    double k = 0.0;
    double b = 0.0;
    if (line) {
        FitLine::LineParam fitted;
        if (!fit_line || !fit_line->GetFitLineResult2(profiles, fitted) || !std::isfinite(fitted.k) ||
            !std::isfinite(fitted.b)) {
            return false;
        }
        k = fitted.k;
        b = fitted.b;
        result.slope = k;
        result.angle = std::atan(k) * kBridgeDegreesPerRadian;
    } else {
        result.angle = 0.0;
    }
    Collected collected = Collect(profiles, param, k, b);
    if (collected.values.empty()) {
        return false;
    }
    const double share = UncoveredShare(collected, param);
    // A share that cannot be judged (no reference width) passes.
    if (param.nullWidthPercent < share) {
        return false;
    }
    std::vector<double>& u = collected.values;
    std::sort(u.begin(), u.end());
    u.erase(std::unique(u.begin(), u.end()), u.end());
    const std::size_t n = u.size();
    // The limit applies to all distinct values, before the band is cut, so a single outlier can
    // reject the frame even if the ranks would have left it out.
    if (param.maxHeightDifference < u[n - 1] - u[0]) {
        return false;
    }
    // This equals 1 / sqrt(1 + k * k). Dividing a mean distance by it turns it back into a
    // vertical one, and adding b gives the level at X = 0. In height mode k is 0 and the factor 1.
    const double levelScale = std::cos(std::atan(k));
    const bool wholeBand = param.lowerEdgeRankPercent == 100.0 && param.upperEdgeRankPercent == 0.0;
    if (line && !wholeBand) {
        if (n <= 1) {
            return false;
        }
        double sum = 0.0;
        for (double v : u) {
            sum += v;
        }
        result.fullOffset = (sum / static_cast<double>(n)) / levelScale + b;
    }
    const long long cLow = RankCount(param.lowerEdgeRankPercent, n);
    const long long cHigh = RankCount(param.upperEdgeRankPercent, n);
    // The rounded counts decide, not the percentages: with 10 values, 42 and 38 percent both give
    // 4 and so no result.
    if (cLow == cHigh) {
        return false;
    }
    // Counts 0 and 1 both mean the largest value. A single distinct height with ranks 100 and 0
    // thus gets counts 1 and 0, passes the test above and finds itself as both edges.
    const auto edge = [&](long long c) { return c == 0 ? u[n - 1] : u[n - static_cast<std::size_t>(c)]; };
    const double lowerEdge = edge(cLow);
    const double upperEdge = edge(cHigh);
    std::vector<double> band;
    for (double v : u) {
        if (lowerEdge <= v && v <= upperEdge) {
            band.push_back(v);
        }
    }
    const double c = static_cast<double>(band.size());
    // Ranks given the wrong way round can put the lower edge above the upper one and leave the
    // band empty. Line mode needs two values, as it divides by c - 1.
    if (band.empty() || (line && band.size() <= 1)) {
        return false;
    }
    double sum = 0.0;
    double sumAbs = 0.0;
    for (double v : band) {
        sum += v;
        sumAbs += std::fabs(v);
    }
    const double mean = sum / c;
    if (!line && band.size() == 1) {
        result.offset = band.front();
        result.averageDeviation = result.maxHeightDifference = result.maxValue = result.minValue =
            result.stdDev = 0.0;
        return true;
    }
    double squares = 0.0;
    double deviations = 0.0;
    for (double v : band) {
        squares += (v - mean) * (v - mean);
        deviations += std::fabs(v - mean);
    }
    result.maxValue = band.back();
    result.minValue = band.front();
    result.maxHeightDifference = result.maxValue - result.minValue;
    // Line mode averages the absolute distances from the line itself and divides the squares by c
    // - 1; height mode measures both from the band's mean and divides by c.
    if (line) {
        result.averageDeviation = sumAbs / c;
        result.offset = mean / levelScale + b;
        if (wholeBand) {
            result.fullOffset = result.offset;
        }
        result.stdDev = std::sqrt(squares / (c - 1.0));
    } else {
        result.offset = mean;
        result.stdDev = std::sqrt(squares / c);
        result.averageDeviation = deviations / c;
    }
    return true;
}

}  // namespace Quorvane::tools
