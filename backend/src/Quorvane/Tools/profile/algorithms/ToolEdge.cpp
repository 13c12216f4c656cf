/*
 * Finds a height step by comparing two samples a fixed number of grid steps apart at each possible
 * centre. compute_edge checks the settings, has process_data cut out the region and close gaps,
 * turns the step width into sample counts and hands over to first, last or best. These share
 * TestCentre for the decision and WriteResult for the output, so they differ only in which passing
 * centre they pick. Indices into z are relative to the region, and offset carries them back to the
 * whole profile. When nothing passes, the result is left as the caller set it.
 */
#include "Quorvane/Tools/profile/algorithms/ToolEdge.h"

#include "Quorvane/Tools/profile/algorithms/ProfileGaps.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <cmath>
#include <cstdlib>

namespace Quorvane::tools {
namespace {

// One centre that passed the step test, with its levels.
struct StepCandidate {
    bool passed = false;
    double dz = 0.0;
    double left = 0.0;
    double right = 0.0;
};

// The comparisons are strict, so a change equal to the threshold does not pass. An unknown
// direction passes nothing, and the search then finds no edge.
bool PassesDirection(double dz, double threshold, std::int32_t direction) {
    switch (direction) {
        case 1:
            return dz > threshold;
        case 2:
            return dz < -threshold;
        case 3:
            return std::fabs(dz) > threshold;
        default:
            return false;
    }
}

// Mean of the measured values among z[from .. to].
double LevelMean(const std::vector<double>& z, int from, int to) {
    double sum = 0.0;
    int count = 0;
    for (int i = from; i <= to; ++i) {
        if (!IsMissing(z[static_cast<std::size_t>(i)])) {
            sum += z[static_cast<std::size_t>(i)];
            ++count;
        }
    }
    return sum / count;  // z[to] or z[from] is measured, so count >= 1
}

// Compares the samples at centre - leftHalf and centre + rightHalf: centre 10 with halves 2 and 3
// compares z[8] and z[13]. A rejected candidate may already carry levels, so passed must be
// checked before they are used.
StepCandidate TestCentre(const std::vector<double>& z, int centre, int leftHalf, int rightHalf,
                         const ToolEdge::edge& settings, int smoothing) {
    StepCandidate candidate;
    const int n = static_cast<int>(z.size());
    const int i = centre - leftHalf;
    const int j = centre + rightHalf;
    // The range tests come first so that z is not read outside its bounds. A missing end rejects
    // the centre, since its placeholder value would look like a step.
    if (i < 0 || j >= n || IsMissing(z[static_cast<std::size_t>(i)]) ||
        IsMissing(z[static_cast<std::size_t>(j)])) {
        return candidate;
    }
    candidate.left = z[static_cast<std::size_t>(i)];
    candidate.right = z[static_cast<std::size_t>(j)];
    candidate.dz = candidate.right - candidate.left;
    if (!PassesDirection(candidate.dz, settings.step_threshold, settings.direction)) {
        return candidate;
    }
    // The averages run outward, away from the step, and are cut off at the ends of z: with n = 20,
    // j = 18 and smoothing 5, only samples 18 and 19 are used. The single samples have already
    // passed, so smoothing can reject a centre but not add one. A count of 1 would only repeat the
    // single sample.
    if (smoothing >= 2) {
        candidate.right = LevelMean(z, j, j + std::min(smoothing, n - j) - 1);
        candidate.left = LevelMean(z, i - std::min(smoothing, i + 1) + 1, i);
        candidate.dz = candidate.right - candidate.left;
        if (!PassesDirection(candidate.dz, settings.step_threshold, settings.direction)) {
            return candidate;
        }
    }
    candidate.passed = true;
    return candidate;
}

int SmoothingCount(const ToolEdge::edge& settings, double xStep, int pointCount) {
    // Turns a length into samples, for example 0.5 at a pitch of 0.1 into 5. The division needs a
    // usable pitch, which both callers check beforehand.
    return ClampedCount(std::round(settings.step_smoothing / xStep), 0, pointCount);
}

void WriteResult(const StepCandidate& candidate, int centre, int span, const ToolEdge::edge& settings,
                 double xOrigin, double xStep, int offset, ToolEdge::edge_result& result) {
    // An odd span has its middle between two samples: halves 2 and 3 reach from centre - 2 to
    // centre + 3, so the middle is half a step to the right of centre.
    result.center_x =
        xOrigin + static_cast<double>(centre + offset) * xStep + (span % 2 == 1 ? xStep / 2.0 : 0.0);
    // The sides use the configured width, not the rounded sample distance, so a width of 0 puts
    // both at center_x although neighbouring samples were compared.
    result.left_x = result.center_x - settings.step_width / 2.0;
    result.right_x = result.center_x + settings.step_width / 2.0;
    result.step_height = candidate.dz;
    result.left_z = candidate.left;
    result.right_z = candidate.right;
    result.center_z = (result.left_z + result.right_z) / 2.0;
}

// Centres are tried in the given direction; the first that passes is the edge.
void FirstPassing(std::vector<double>& z, int leftHalf, int rightHalf, const ToolEdge::edge& settings,
                  double xOrigin, double xStep, int offset, ToolEdge::edge_result& result, bool fromLeft) {
    if (leftHalf < 0 || rightHalf < 0 || !IsUsableGridPitch(xStep)) {
        return;
    }
    const int n = static_cast<int>(z.size());
    const int smoothing = SmoothingCount(settings, xStep, n);
    // These limits keep both compared samples inside z: 10 samples with halves 2 and 3 allow
    // centres 2 to 6. If z is too short, high is below low and the loop does not run.
    const int low = leftHalf;
    const int high = n - rightHalf - 1;
    for (int step = 0; step <= high - low; ++step) {
        const int centre = fromLeft ? low + step : high - step;
        const StepCandidate candidate = TestCentre(z, centre, leftHalf, rightHalf, settings, smoothing);
        if (candidate.passed) {
            WriteResult(candidate, centre, leftHalf + rightHalf, settings, xOrigin, xStep, offset, result);
            return;
        }
    }
}

}  // namespace

void ToolEdge::process_data(const scan::ProfileData& profile, edge settings, GapList& gaps,
                            std::vector<double>& x, std::vector<double>& z) {
    (void)x;
    const std::size_t count = PointCount(profile);
    int offset = 0;
    if (!settings.region_enabled) {
        z.assign(profile.profile_data_z32.begin(),
                 profile.profile_data_z32.begin() + static_cast<long>(count));
        for (double& value : z) {
            value = PreparedZ(value);
        }
    } else {
        const IndexWindow window =
            ProfileIndexWindow(profile.x_begin, profile.resolution, count, settings.region_x,
                               settings.region_x + settings.region_width);
        // Leaves z as it came in. compute_edge passes an empty vector, so its size check then ends
        // the search.
        if (window.Misses(count)) {
            return;
        }
        offset = window.first;
        z.assign(profile.profile_data_z32.begin() + window.first,
                 profile.profile_data_z32.begin() + window.last + 1);
        const double zLow = settings.region_z;
        const double zHigh = settings.region_z + settings.region_height;
        for (double& value : z) {
            value = PreparedZ(value);
            // Runs before the gap handling, so samples outside the height band turn into gaps and
            // may be bridged like unmeasured ones. The band limits themselves are kept.
            if (value > zHigh || value < zLow) {
                value = scan::InvalidValue;
            }
        }
    }
    // Without a usable pitch nothing is bridged: the count would divide by it.
    const double xStep = profile.resolution;
    // Largest index distance between two measured neighbours that is still bridged. A max_gap of
    // 0.3 at a pitch of 0.1 gives 4, which is up to three missing samples; a max_gap of 0 gives 1,
    // which bridges nothing.
    const int bridge = IsUsableGridPitch(xStep) ? ClampedCount(std::ceil(settings.max_gap / xStep + 0.5), 0,
                                                               static_cast<int>(z.size()) + 1)
                                                : 0;
    const auto fillEnds = [&z, &settings] {
        for (double& value : z) {
            if (IsMissing(value)) {
                value = settings.null_fill_value;
            }
        }
    };
    // Measured samples around a gap are at least 2 apart, so a limit of 1 or less can close none.
    // With null_fill, fillEnds then fills inner gaps as well as the ends.
    if (bridge <= 1) {
        if (settings.null_fill) {
            fillEnds();
        }
        return;
    }
    ForEachInteriorGap(z, [&](int a, int b) {
        const double za = z[static_cast<std::size_t>(a)];
        const double zb = z[static_cast<std::size_t>(b)];
        if (b - a <= bridge) {
            // A small height change across the gap becomes a straight line. A larger one is filled
            // with the lower height, so the jump stays at one place instead of becoming a ramp:
            // heights 1 and 5 fill with 1 and step up at b.
            if (std::fabs(zb - za) < 3.0 * xStep) {
                InterpolateGap(z, a, b);
            } else {
                FillGap(z, a, b, std::min(za, zb));
            }
        } else if (settings.null_fill) {
            FillGap(z, a, b, settings.null_fill_value);
        } else {
            // This gap stays missing in z, so TestCentre rejects centres with an end sample in it.
            gaps.push_back({a + offset, b + offset});
        }
    });
    if (settings.null_fill) {
        fillEnds();  // only the runs before the first and after the last point are left
    }
}

void ToolEdge::compute_edge(const scan::ProfileData& profile, edge settings, edge_result& result) {
    const double xStep = profile.resolution;
    // Written as a negated comparison so that a NaN step width is refused as well as a negative
    // one; the region width test below works the same way.
    if (!IsUsableGridPitch(xStep) || !std::isfinite(profile.x_begin) || !(settings.step_width >= 0.0)) {
        return;
    }
    if (settings.region_enabled && !(settings.region_width > settings.step_width)) {
        return;
    }
    GapList gaps;
    std::vector<double> x;
    std::vector<double> z;
    process_data(profile, settings, gaps, x, z);
    const int width =
        ClampedCount(std::round(settings.step_width / xStep), 0, static_cast<int>(z.size()) + 1);
    // A width that rounds to 0 samples still compares direct neighbours, since a span of 0 would
    // compare a sample with itself.
    int leftHalf = 0;
    int rightHalf = 1;
    if (width > 0) {
        // An odd width gives the extra sample to the right half: 5 becomes 2 and 3. WriteResult
        // relies on this split when it adds half a step.
        leftHalf = width / 2;
        rightHalf = width - leftHalf;
    }
    const int span = leftHalf + rightHalf;
    // One centre needs span + 1 samples. This also catches the empty z left by a region that
    // misses the profile.
    if (static_cast<int>(z.size()) <= span) {
        return;
    }
    int offset = 0;
    if (settings.region_enabled) {
        // process_data does not hand back its window start, so it is worked out again here. The
        // arguments must stay the same as there, or the reported X positions would shift.
        offset = ProfileIndexWindow(profile.x_begin, xStep, PointCount(profile), settings.region_x,
                                    settings.region_x + settings.region_width)
                     .first;
    }
    switch (settings.selection) {
        case 1:
            first(z, leftHalf, rightHalf, settings, profile.x_begin, xStep, offset, result);
            break;
        case 2:
            last(z, leftHalf, rightHalf, settings, profile.x_begin, xStep, offset, result);
            break;
        case 0:
            best(z, leftHalf, rightHalf, settings, profile.x_begin, xStep, offset, result);
            break;
        default:
            break;
    }
}

void ToolEdge::first(std::vector<double>& z, int leftHalf, int rightHalf, edge settings, double xOrigin,
                     double xStep, int offset, edge_result& result) {
    FirstPassing(z, leftHalf, rightHalf, settings, xOrigin, xStep, offset, result, true);
}

void ToolEdge::last(std::vector<double>& z, int leftHalf, int rightHalf, edge settings, double xOrigin,
                    double xStep, int offset, edge_result& result) {
    FirstPassing(z, leftHalf, rightHalf, settings, xOrigin, xStep, offset, result, false);
}

void ToolEdge::best(std::vector<double>& z, int leftHalf, int rightHalf, edge settings, double xOrigin,
                    double xStep, int offset, edge_result& result) {
    if (leftHalf < 0 || rightHalf < 0 || !IsUsableGridPitch(xStep)) {
        return;
    }
    const int n = static_cast<int>(z.size());
    const int smoothing = SmoothingCount(settings, xStep, n);
    // Both extremes are tracked in one pass and set together at the first passing centre, so
    // either both are valid or neither is.
    int rise = -1;
    int fall = -1;
    StepCandidate highest;
    StepCandidate lowest;
    for (int centre = leftHalf; centre <= n - rightHalf - 1; ++centre) {
        const StepCandidate candidate = TestCentre(z, centre, leftHalf, rightHalf, settings, smoothing);
        if (!candidate.passed) {
            continue;
        }
        // The strict comparison keeps the leftmost centre among equal steps, here and for the
        // fall.
        if (rise < 0 || candidate.dz > highest.dz) {
            rise = centre;
            highest = candidate;
        }
        if (fall < 0 || candidate.dz < lowest.dz) {
            fall = centre;
            lowest = candidate;
        }
    }
    int centre = -1;
    StepCandidate chosen;
    if (settings.direction == 1 && rise >= 0) {
        centre = rise, chosen = highest;
    } else if (settings.direction == 2 && fall >= 0) {
        centre = fall, chosen = lowest;
    } else if (settings.direction == 3 && rise >= 0) {
        // Equal magnitudes report the fall.
        const bool riseWins = std::fabs(highest.dz) > std::fabs(lowest.dz);
        // With a highest dz of 2 and a lowest of -3 the fall is chosen. If only rises passed, say
        // 1 and 3, the larger one wins as highest.
        centre = riseWins ? rise : fall;
        chosen = riseWins ? highest : lowest;
    }
    // Still -1 when no centre passed or the direction is unknown, and the result is then not
    // touched.
    if (centre >= 0) {
        WriteResult(chosen, centre, leftHalf + rightHalf, settings, xOrigin, xStep, offset, result);
    }
}

}  // namespace Quorvane::tools
