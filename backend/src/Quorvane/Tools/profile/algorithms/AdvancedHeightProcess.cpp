/*
 * Measures heights inside set windows of a profile, optionally after aligning it with a stored
 * master profile. Settings are copied in first, and the master's edge and fitted line are derived
 * from them. Each run then finds the same edge and line in the new profile, computes a shift and
 * rotation from the differences, and resamples the profile into the master's frame. Windows are
 * evaluated there, the base before the others because their heights refer to it, and the chosen
 * points are mapped back to measured samples of the input profile. The line fitter is shared state
 * whose regions are set anew before each fit.
 */
#include "Quorvane/Tools/profile/algorithms/AdvancedHeightProcess.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/LightPoint.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Quorvane::tools {
namespace {

using Result = AdvancedHeightProcess::AdvanceHeightResult;
using HeightRegion = AdvancedHeightProcess::HeightRegion;

// Turns a corner with a size into bounds: x 1, z 2, width 3, height 4 becomes X from 1 to 4 and Z
// from 2 to 6.
HeightRegion WindowOf(const AdvancedHeightProcess::Region& region, std::uint32_t mode) {
    const auto& [x, z, width, height] = region;
    return HeightRegion{mode, z + height, z, x + width, x};
}

IndexWindow IndexWindowOf(const scan::ProfileData& profile, const HeightRegion& window) {
    return ProfileIndexWindow(profile.x_begin, profile.resolution, PointCount(profile), window.x_min,
                              window.x_max);
}

// The corners run round the rectangle from the one at xMin and zMax, so joining them in order
// draws the outline without crossing.
Result::CorrectionRegion CornersOf(double xMin, double xMax, double zMin, double zMax) {
    return {{{xMin, zMax}, {xMax, zMax}, {xMax, zMin}, {xMin, zMin}}};
}

// Exact comparison of pitch and origin, so equal indexes mean equal X. The point count is not
// compared, so code that walks two profiles must respect both lengths.
bool SameGrid(const scan::ProfileData& a, const scan::ProfileData& b) {
    return a.resolution == b.resolution && a.x_begin == b.x_begin;
}

// The measured point of the profile nearest to a point mapped into its
// frame: the grid index rounded, then floored, then ceiled.
bool MeasuredPointNear(const scan::ProfileData& profile, double x, double& measuredX, double& measuredZ) {
    if (!IsUniformGrid(profile) || !std::isfinite(x)) {
        return false;
    }
    const double position = (x - profile.x_begin) / profile.resolution;
    const double count = static_cast<double>(PointCount(profile));
    // At position 7.6 this tries 8, then 7, so a missing nearest sample falls back to the one on
    // the other side. A point with neither neighbour measured is not found.
    for (double candidate : {std::round(position), std::floor(position), std::ceil(position)}) {
        // The range is tested on the double, before the cast to an unsigned index.
        if (candidate < 0.0 || candidate >= count) {
            continue;
        }
        const std::size_t index = static_cast<std::size_t>(candidate);
        if (IsMeasured(profile.profile_data_z32[index])) {
            measuredX = profile.profile_data_x32[index];
            measuredZ = profile.profile_data_z32[index];
            return true;
        }
    }
    return false;
}

// A candidate sample of a window. The height is relative to a line or reference level, while x and
// z stay in the corrected frame, and the index settles ties in the median.
struct WindowPoint {
    double height = 0.0;
    std::size_t index = 0;
    double x = 0.0;
    double z = 0.0;
};

// Picks the point of a window that the mode asks for; false when none.
bool PickPoint(std::uint32_t mode, std::vector<WindowPoint>& points, double k, double b, bool againstLine,
               double reference, WindowPoint& picked) {
    if (points.empty()) {
        return false;
    }
    switch (mode) {
        case AdvancedHeightProcess::kMaximum:
            // Points arrive in index order and the first of equal elements is returned, so the
            // leftmost one wins. The same holds for the minimum.
            picked = *std::max_element(
                points.begin(), points.end(),
                [](const WindowPoint& a, const WindowPoint& c) { return a.height < c.height; });
            return true;
        case AdvancedHeightProcess::kMinimum:
            picked = *std::min_element(
                points.begin(), points.end(),
                [](const WindowPoint& a, const WindowPoint& c) { return a.height < c.height; });
            return true;
        case AdvancedHeightProcess::kAverage: {
            double sumX = 0.0;
            double sumZ = 0.0;
            for (const WindowPoint& p : points) {
                sumX += p.x;
                sumZ += p.z;
            }
            // The mean point is generally not a sample. Height is linear in x and z, so the height
            // of the mean point equals the mean of the heights.
            picked.x = sumX / static_cast<double>(points.size());
            picked.z = sumZ / static_cast<double>(points.size());
            picked.height =
                againstLine ? (picked.z - b - k * picked.x) / std::sqrt(1.0 + k * k) : picked.z - reference;
            return true;
        }
        case AdvancedHeightProcess::kMedian: {
            // Sorting reorders the caller's points, which is why they are taken by non-const
            // reference. The index as second key makes the choice among equal heights repeatable.
            std::sort(points.begin(), points.end(), [](const WindowPoint& a, const WindowPoint& c) {
                return std::tie(a.height, a.index) < std::tie(c.height, c.index);
            });
            // Position round(n / 2) counted from 1: the lower middle for even n.
            const std::size_t position = std::max<std::size_t>((points.size() + 1) / 2, 1);
            picked = points[position - 1];
            return true;
        }
        default:
            // An unknown mode picks nothing, and GetHeight then leaves the window without a
            // result.
            return false;
    }
}

}  // namespace

AdvancedHeightProcess::AdvancedHeightProcess() : fit_line(std::make_shared<FitLine>()) {}

// Copies the settings, turning regions into bounds. Groups that are switched off are not copied,
// so their members keep earlier values.
void AdvancedHeightProcess::SetAdvancedHeightParam(const AdvanceHeightParam& param) {
    z_correction_ = param.z_correction;
    x_correction_ = param.x_correction;
    if (x_correction_) {
        edge_window_ = WindowOf(param.edge_region, kMaximum);
        edge_rising_ = param.edge_rising;
        left_to_right_ = param.left_to_right;
        edge_index_ = param.edge_index;
    }
    line_regions_enabled_ = param.line_regions_enabled;
    if (line_regions_enabled_) {
        // A negative count becomes 0 and one beyond the array is cut to its size, so the copy
        // below stays inside the array.
        const std::size_t wanted = static_cast<std::size_t>(std::max(param.line_region_count, 0));
        const std::size_t count = std::min(wanted, param.line_regions.size());
        line_regions_.assign(param.line_regions.begin(),
                             param.line_regions.begin() + static_cast<long>(count));
    }
    for (std::size_t j = 0; j < kHeightWindowCount; ++j) {
        const HeightWindowSetting& setting = param.height_regions[j];
        height_windows_[j].first = setting.enabled;
        if (setting.enabled) {
            height_windows_[j].second = WindowOf(setting.region, setting.mode);
        }
    }
    base_enabled_ = param.base_enabled;
    if (base_enabled_) {
        base_window_ = WindowOf(param.base_region, static_cast<std::uint32_t>(param.base_mode));
    }
    // Has to come last, because the master's edge and line are computed from the members set
    // above.
    UpdateCornerParam();
}

// Recomputes what is derived from the master. It has to run after a change of the master or of the
// settings, otherwise profiles would be compared with an outdated edge or line.
void AdvancedHeightProcess::UpdateCornerParam() {
    // A replaced master or changed settings never keep the old master's edge or line.
    master_edge_valid = false;
    master_line_valid = false;
    if (!master_valid) {
        return;
    }
    if (x_correction_) {
        master_edge_valid = GetXCorrention(master_profile, master_edge_x, master_edge_z);
    }
    if (line_regions_enabled_) {
        // The master is fitted in the unshifted regions. GetCorrention loads shifted ones into the
        // same fitter later, so the regions must be set again before fitting.
        fit_line->SetFitRegion({true, line_regions_});
        master_line_valid = fit_line->GetFitLineResult2(master_profile, master_line);
    }
}

// Finds the edge_index_-th crossing of the window's middle height, counting from 1 in scan
// direction. x and z are written only on success.
bool AdvancedHeightProcess::GetXCorrention(const scan::ProfileData& profile, double& x, double& z) const {
    if (!IsUniformGrid(profile)) {
        return false;
    }
    const IndexWindow window = IndexWindowOf(profile, edge_window_);
    if (window.Misses(PointCount(profile)) || edge_index_ < 1) {
        return false;
    }
    const double threshold = (edge_window_.z_min + edge_window_.z_max) / 2.0;
    const int step = left_to_right_ ? 1 : -1;
    const int begin = left_to_right_ ? window.first : window.last;
    // One step past the last index in scan direction, so both window ends are visited. Scanning
    // leftwards from a window that starts at 0 makes this -1, hence the signed indexes.
    const int end = left_to_right_ ? window.last + 1 : window.first - 1;
    bool havePrevious = false;
    double previousX = 0.0;
    double previousZ = 0.0;
    int crossings = 0;
    for (int i = begin; i != end; i += step) {
        const double pointX = profile.profile_data_x32[static_cast<std::size_t>(i)];
        const double pointZ = profile.profile_data_z32[static_cast<std::size_t>(i)];
        if (!IsMeasured(pointZ) || pointZ < edge_window_.z_min || pointZ > edge_window_.z_max) {
            // The previous point is kept when a sample is skipped, so an edge is still found
            // across missing or out-of-window samples.
            continue;
        }
        if (havePrevious) {
            // Sorting the pair into left and right makes rising refer to growing X, whichever way
            // the scan runs.
            const double leftZ = left_to_right_ ? previousZ : pointZ;
            const double rightZ = left_to_right_ ? pointZ : previousZ;
            // The lower point below the mid level, the higher at or above it:
            // a sample lying exactly on the mid level is the edge, once.
            const bool crossing = edge_rising_ ? (leftZ < threshold && threshold <= rightZ)
                                               : (rightZ < threshold && threshold <= leftZ);
            if (crossing && ++crossings == edge_index_) {
                // Linear interpolation between the two samples: (1.0, 0) and (1.1, 4) with the
                // level at 1 give x = 1.025. The divisor can't be zero, since a crossing needs one
                // point below the level and the other at or above it.
                x = previousX + (threshold - previousZ) * (pointX - previousX) / (pointZ - previousZ);
                z = threshold;
                return true;
            }
        }
        havePrevious = true;
        previousX = pointX;
        previousZ = pointZ;
    }
    return false;
}

// Derives the transform from the master's frame to the profile's. The edge comes first because its
// X shift also moves the regions in which the line is fitted.
void AdvancedHeightProcess::GetCorrention(const scan::ProfileData& profile, AdvanceHeightResult& result) {
    double shift = 0.0;
    if (x_correction_ && master_edge_valid) {
        result.x_correction_used = true;
        result.master_edge_x = master_edge_x;
        result.master_edge_z = master_edge_z;
        double edgeX = 0.0;
        double edgeZ = 0.0;
        result.edge_found = IsUniformGrid(profile) && GetXCorrention(profile, edgeX, edgeZ);
        if (result.edge_found) {
            result.edge_x = edgeX;
            result.edge_z = edgeZ;
            // Positive when the profile lies to the right of the master: edges at 5.3 and 5.0 give
            // a shift of 0.3.
            shift = edgeX - master_edge_x;
            result.x_shift = shift;
            result.transform_valid = true;
            result.edge_shift_valid = true;
            for (const Region& region : line_regions_) {
                const auto& [x, z, width, height] = region;
                result.correction_regions.push_back(CornersOf(x + shift, x + width + shift, z, z + height));
            }
        }
    }
    if (!line_regions_enabled_) {
        return;
    }
    // A moved copy is used so that the configured regions stay in place and shifts don't add up
    // from run to run. Without a found edge the shift is 0.
    std::vector<Region> moved = line_regions_;
    for (Region& region : moved) {
        std::get<0>(region) += shift;
    }
    fit_line->SetFitRegion({true, moved});
    FitLine::LineParam line;
    result.line_valid = fit_line->GetFitLineResult2(profile, line);
    if (result.line_valid) {
        result.line_k = line.k;
        result.line_b = line.b;
    }
    // The fitted line is already in the result at this point, so heights can be measured against
    // it even when no Z correction takes place.
    if (!z_correction_ || !master_line_valid) {
        return;
    }
    result.master_line_used = true;
    result.master_k = master_line.k;
    result.master_b = master_line.b;
    if (result.line_valid) {
        result.transform_valid = true;
        result.angle = std::atan(result.line_k) - std::atan(result.master_k);
        // The forward transform must carry the master's line onto the
        // profile's line, the X shift included.
        result.z_shift = result.line_b + result.line_k * shift -
                         result.master_b * (std::cos(result.angle) + result.line_k * std::sin(result.angle));
    }
}

// Forward rotates, then shifts, taking the master's frame to the profile's. Backward removes the
// shift first and then rotates the other way. With angle 0 and shifts 2 and 1, (3, 4) goes to (5,
// 5) and back.
void AdvancedHeightProcess::TransPoint(double& x, double& z, double x_shift, double z_shift, double angle,
                                       bool forward) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Both outputs need both original inputs, so these are saved before x is overwritten.
    const double inX = x;
    const double inZ = z;
    if (forward) {
        x = x_shift + c * inX - s * inZ;
        z = z_shift + s * inX + c * inZ;
    } else {
        x = c * (inX - x_shift) + s * (inZ - z_shift);
        z = c * (inZ - z_shift) - s * (inX - x_shift);
    }
}

// Transforms the samples, which then no longer sit on grid positions, and interpolates between
// neighbours to fill the source's own grid again. Grid points that no valid pair covers keep what
// ResetToEmptyGrid put there.
void AdvancedHeightProcess::TransProfile(const scan::ProfileData& source, scan::ProfileData& target,
                                         double x_shift, double z_shift, double angle, bool forward) {
    const std::size_t count = PointCount(source);
    std::vector<std::pair<double, double>> points(count);
    std::vector<bool> valid(count);
    for (std::size_t i = 0; i < count; ++i) {
        valid[i] = IsMeasured(source.profile_data_z32[i]);
        double x = source.profile_data_x32[i];
        double z = source.profile_data_z32[i];
        TransPoint(x, z, x_shift, z_shift, angle, forward);
        points[i] = {x, z};
    }
    // Origin and pitch are copied before the target is reset. The source is not read after that.
    const double begin = source.x_begin;
    const double resolution = source.resolution;
    ResetToEmptyGrid(target, begin, resolution, count);
    if (!IsUsableGridPitch(resolution) || count == 0) {
        return;
    }
    const double lastIndex = static_cast<double>(count - 1);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (!valid[i] || !valid[i + 1]) {
            continue;  // gaps of the source stay gaps
        }
        const auto [x0, z0] = points[i];
        const auto [x1, z1] = points[i + 1];
        const double perPitch = 1.0 / resolution;
        // These are the grid indexes lying between the two points. With origin 0 and pitch 0.1, a
        // pair from 0.12 to 0.31 covers indexes 2 and 3, while one from 0.12 to 0.18 gives first 2
        // and last 1 and is skipped.
        const double first = std::ceil((x0 - begin) * perPitch);
        const double last = std::floor((x1 - begin) * perPitch);
        // A pair reaching outside the grid or running backwards sets nothing.
        if (!(0.0 <= first && first <= last && last <= lastIndex)) {
            continue;
        }
        const auto from = static_cast<std::size_t>(first);
        const auto to = static_cast<std::size_t>(last);
        // Two points almost above each other would make the slope below explode, so their mean
        // height is used.
        if (from == to && std::fabs(x1 - x0) < 1e-5) {
            target.profile_data_z32[from] = (z0 + z1) / 2.0;
            continue;
        }
        for (std::size_t j = from; j <= to && j < count; ++j) {
            const double gridX = begin + static_cast<double>(j) * resolution;
            // When two pairs cover the same grid point, the later pair overwrites the earlier
            // value.
            target.profile_data_z32[j] = z0 + (z1 - z0) / (x1 - x0) * (gridX - x0);
        }
    }
}

// Selects one point in a window of the corrected profile and stores its height with the matching
// position in the input profile. The base must be measured before the other windows, as a valid
// base becomes their zero level. On an early return a numbered window keeps its previous entry.
void AdvancedHeightProcess::GetHeight(const scan::ProfileData& corrected, const scan::ProfileData& profile,
                                      AdvanceHeightResult& result, const HeightRegion& window,
                                      int window_number, bool is_base) const {
    if (is_base) {
        result.base_valid = false;
    } else if (window_number < 0 || static_cast<std::size_t>(window_number) >= result.heights.size()) {
        return;
    }
    if (!IsUniformGrid(corrected)) {
        return;
    }
    const IndexWindow indices = IndexWindowOf(corrected, window);
    if (indices.Misses(PointCount(corrected))) {
        return;
    }
    const bool againstLine = result.line_valid;
    double k = 0.0;
    double b = 0.0;
    double reference = 0.0;
    if (againstLine) {
        // After a Z shift or rotation the samples lie in the master's frame, so the master's line
        // is the reference. Otherwise the profile's own line is used.
        const bool registered = result.z_shift != 0.0 || result.angle != 0.0;
        k = registered ? result.master_k : result.line_k;
        b = registered ? result.master_b : result.line_b;
        if (!is_base && result.base_valid) {
            double baseX = result.base_x;
            double baseZ = result.base_z;
            // The base point was stored in the profile's frame and has to be taken back to the
            // corrected one before it can be combined with k.
            if (result.transform_valid) {
                TransPoint(baseX, baseZ, result.x_shift, result.z_shift, result.angle, false);
            }
            // Moves the line parallel to itself through the base point: slope 0.5 through (2, 3)
            // gives b = 2.
            b = baseZ - k * baseX;
        }
    } else if (!is_base && result.base_valid) {
        // Without a line GetCorrention sets no more than an X shift, which leaves Z unchanged, so
        // the base height needs no mapping.
        reference = result.base_z;
    }
    std::vector<WindowPoint> points;
    for (int i = indices.first; i <= indices.last; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const double x = corrected.profile_data_x32[index];
        const double z = corrected.profile_data_z32[index];
        if (!IsMeasured(z) || z < window.z_min || z > window.z_max) {
            continue;
        }
        // Against a line this is the signed perpendicular distance, positive above it. With k =
        // 0.75 and b = 0 the point (4, 8) gives (8 - 3) / 1.25 = 4.
        const double height = againstLine ? (z - b - k * x) / std::sqrt(1.0 + k * k) : z - reference;
        points.push_back(WindowPoint{height, index, x, z});
    }
    WindowPoint picked;
    if (!PickPoint(window.mode, points, k, b, againstLine, reference, picked) ||
        !std::isfinite(picked.height)) {
        return;
    }
    if (result.transform_valid) {
        double x = picked.x;
        double z = picked.z;
        TransPoint(x, z, result.x_shift, result.z_shift, result.angle, true);
        // The position snaps to a measured sample of the input, while the height stays as computed
        // in the corrected frame. If no sample is found there, the whole window result is dropped.
        if (!MeasuredPointNear(profile, x, picked.x, picked.z)) {
            return;
        }
    }
    if (is_base) {
        result.base_valid = true;
        result.base_height = picked.height;
        result.base_x = picked.x;
        result.base_z = picked.z;
    } else {
        result.heights[static_cast<std::size_t>(window_number)] = {true, picked.height, picked.x, picked.z};
    }
}

// Subtracts the master from the corrected profile sample by sample and finds the largest
// deviation. The difference profile keeps its sign, whereas the reported maximum is an absolute
// value.
void AdvancedHeightProcess::GetMaxHeight(const scan::ProfileData& corrected, const scan::ProfileData& profile,
                                         AdvanceHeightResult& result, scan::ProfileData& difference) const {
    if (!SameGrid(corrected, master_profile)) {
        return;
    }
    const std::size_t count = PointCount(corrected);
    ResetToEmptyGrid(difference, corrected.x_begin, corrected.resolution, count);
    const std::size_t masterCount = PointCount(master_profile);
    bool found = false;
    std::size_t largestAt = 0;
    double largest = 0.0;
    for (std::size_t i = 0; i < count && i < masterCount; ++i) {
        const double z = corrected.profile_data_z32[i];
        const double masterZ = master_profile.profile_data_z32[i];
        if (!IsMeasured(z) || !IsMeasured(masterZ)) {
            continue;
        }
        difference.profile_data_z32[i] = z - masterZ;
        // The largest deviation either way, reported as its size.
        if (!found || std::fabs(z - masterZ) > largest) {
            found = true;
            largest = std::fabs(z - masterZ);
            largestAt = i;
        }
    }
    if (!found) {
        return;
    }
    double x = corrected.profile_data_x32[largestAt];
    double z = corrected.profile_data_z32[largestAt];
    if (result.transform_valid) {
        TransPoint(x, z, result.x_shift, result.z_shift, result.angle, true);
        // The first x is passed by value, so the same variable can also receive the result. If
        // this lookup fails, the difference profile stays filled but no maximum is reported.
        if (!MeasuredPointNear(profile, x, x, z)) {
            return;
        }
    }
    result.max_difference_valid = true;
    result.max_height_difference = largest;
    result.max_difference_x = x;
    result.max_difference_z = z;
}

// Runs the same measurement as Compute, but also hands the corrected profile to the caller and
// records whether a master was there.
bool AdvancedHeightProcess::Compute1(const scan::ProfileData& profile, AdvanceHeightResult& result,
                                     std::pair<bool, scan::ProfileData>& difference,
                                     scan::ProfileData& corrected) {
    if (!Run(profile, result, difference, corrected)) {
        return false;
    }
    result.master_present = master_valid;
    return true;
}

bool AdvancedHeightProcess::Compute(const scan::ProfileData& profile, AdvanceHeightResult& result,
                                    std::pair<bool, scan::ProfileData>& difference) {
    scan::ProfileData corrected;
    return Run(profile, result, difference, corrected);
}

// Common path of both entry points. Input on an unusable grid, or on a grid other than the
// master's, is refused before any output is touched.
bool AdvancedHeightProcess::Run(const scan::ProfileData& profile, AdvanceHeightResult& result,
                                std::pair<bool, scan::ProfileData>& difference,
                                scan::ProfileData& corrected) {
    if (!IsUniformGrid(profile) || (master_valid && !SameGrid(profile, master_profile))) {
        return false;
    }
    // Grows the lists to one entry per window without shrinking longer ones. Nothing here clears
    // transform_valid, so the result should come in fresh for each profile.
    result.heights.resize(std::max(result.heights.size(), kHeightWindowCount));
    result.region_outlines.resize(std::max(result.region_outlines.size(), kHeightWindowCount));
    GetCorrention(profile, result);
    if (result.transform_valid) {
        // Backward, because the transform was derived from master to profile and the windows are
        // defined in the master's frame.
        TransProfile(profile, corrected, result.x_shift, result.z_shift, result.angle, false);
    } else {
        corrected = profile;
    }
    // Windows are set in the corrected frame, so their corners are mapped forward to lie correctly
    // over the input profile.
    const auto outlineOf = [&result](const HeightRegion& window) {
        Result::CorrectionRegion corners = CornersOf(window.x_min, window.x_max, window.z_min, window.z_max);
        if (result.transform_valid) {
            for (auto& [x, z] : corners) {
                TransPoint(x, z, result.x_shift, result.z_shift, result.angle, true);
            }
        }
        return corners;
    };
    if (base_enabled_) {
        GetHeight(corrected, profile, result, base_window_, 0, true);
        if (result.base_valid && result.line_valid) {
            result.base_line_valid = true;
            result.base_line_k = result.line_k;
            // A line parallel to the fitted one through the base point. Both are in the input
            // profile's frame here, so no mapping is needed.
            result.base_line_b = result.base_z - result.line_k * result.base_x;
        }
        result.base_outline = outlineOf(base_window_);
        result.base_outline_transformed = result.transform_valid;
    }
    for (std::size_t j = 0; j < kHeightWindowCount; ++j) {
        if (!height_windows_[j].first) {
            // Disabled windows are passed over but keep their slot, so result indexes match the
            // window numbers of the settings.
            continue;
        }
        GetHeight(corrected, profile, result, height_windows_[j].second, static_cast<int>(j), false);
        result.region_outlines[j] = {result.transform_valid, outlineOf(height_windows_[j].second)};
    }
    // Set with or without a master. Without one the difference profile is just an empty grid
    // shaped like the input.
    difference.first = true;
    if (master_valid) {
        GetMaxHeight(corrected, profile, result, difference.second);
    } else {
        ResetToEmptyGrid(difference.second, profile.x_begin, profile.resolution, PointCount(profile));
    }
    return true;
}

}  // namespace Quorvane::tools
