/*
 * Fills gaps in, smooths and thins a uniformly spaced height profile. SetFilterMethod turns window
 * lengths into point counts, and Filter then copies the input and passes the copy through the
 * enabled steps, which edit it in place and carry the 16-bit codes along. A missing point is a
 * height above a fixed limit: the median and mean steps leave it missing and out of their windows,
 * while gap filling may replace it. Those two steps read from a snapshot of the heights, so a new
 * value never enters a neighbour's window.
 */
#include "Quorvane/recon/ProfileFilter.h"

#include "Quorvane/recon/WindowCount.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Quorvane::scan {
namespace {

// A NaN fails this comparison too, so it counts as a missing point just like the large invalid
// marker.
bool IsHeight(double height) { return height <= 999999999.0; }

// The code of a height, or the no-point marker when it has none in range.
std::int16_t HeightCode(const ProfileData& profile, double height) {
    // The negated test also turns away a NaN resolution, which a plain "<= 0" would let through.
    if (!(profile.resolution_z > 0.0)) {
        return SInvalidValue16;
    }
    // With a shift of 0 and a resolution of 0.001, a height of 1.5 becomes code 1500.
    const double code = std::round((height - profile.alignment_shift_z) / profile.resolution_z);
    // The range check must come before the cast, because converting a double that does not fit
    // into int16_t is undefined behaviour.
    if (!std::isfinite(code) || std::fabs(code) > CodeLimit16) {
        return SInvalidValue16;
    }
    return static_cast<std::int16_t>(code);
}

// Codes are kept beside the heights only while both arrays hold every point.
bool HasCodes(const ProfileData& profile) {
    return profile.profile_data_z.size() == profile.profile_data_z32.size();
}

// The codes flag must come from HasCodes for the same profile; it is what makes index i valid in
// the code array as well.
void SetHeight(ProfileData& profile, std::size_t i, double height, bool codes) {
    profile.profile_data_z32[i] = height;
    if (codes) {
        profile.profile_data_z[i] = HeightCode(profile, height);
    }
}

// Expects valid heights at left and right, with only missing points between them; the two ends
// themselves are not changed.
void FillGap(ProfileData& profile, std::size_t left, std::size_t right, bool codes) {
    std::vector<double>& z = profile.profile_data_z32;
    const double d = z[right] - z[left];
    const double span = static_cast<double>(right - left);
    // Ends less than three pitches apart in height are joined by a straight line; a larger
    // difference is treated as an edge and filled flat. At pitch 0.1 the limit is 0.3, so ends of
    // 2.0 and 1.5 are filled flat.
    if (std::fabs(d) < 3 * profile.resolution) {
        // With a usable left code, the codes are interpolated from it and the offset is cut toward
        // zero. From code 2000 at height 2 to height 3 over three pitches, with a resolution of
        // 0.001, the codes are 2333 and 2666, where HeightCode would round the second to 2667.
        const bool fromCode = codes && profile.resolution_z > 0.0 &&
                              std::abs(static_cast<std::int32_t>(profile.profile_data_z[left])) <= CodeLimit16;
        for (std::size_t j = 1; j < right - left; ++j) {
            z[left + j] = z[left] + j * (d / span);
            if (fromCode) {
                // A code that leaves the code range marks no point instead of wrapping.
                const double code =
                    profile.profile_data_z[left] + std::trunc(j * d / (span * profile.resolution_z));
                profile.profile_data_z[left + j] =
                    std::fabs(code) <= CodeLimit16 ? static_cast<std::int16_t>(code) : SInvalidValue16;
            } else if (codes) {
                profile.profile_data_z[left + j] = HeightCode(profile, z[left + j]);
            }
        }
        return;
    }
    const std::size_t lower = z[left] <= z[right] ? left : right;
    for (std::size_t i = left + 1; i < right; ++i) {
        // The lower end's code is copied as it stands, so if that end carries the no-point marker,
        // the filled points do too.
        z[i] = z[lower];
        if (codes) {
            profile.profile_data_z[i] = profile.profile_data_z[lower];
        }
    }
}

// Median of a sorted, non-empty list.
double MedianOf(const std::vector<double>& sorted) {
    const std::size_t size = sorted.size();
    return size % 2 == 1 ? sorted[size / 2] : (sorted[size / 2 - 1] + sorted[size / 2]) / 2;
}

// Running median over i - h .. i + h of the valid heights, kept as a sorted list.
void RunningMedian(ProfileData& profile, std::int32_t window, bool writeCodes) {
    if (window <= 1) {
        return;
    }
    // The window needs the original heights on both sides of i, while the results are written into
    // the profile.
    const std::vector<double> heights = profile.profile_data_z32;
    const std::int64_t n = static_cast<std::int64_t>(heights.size());
    // The window spans 2h + 1 points, so counts of 2 and 3 both give three points.
    const std::int64_t h = window / 2;
    const bool codes = writeCodes && HasCodes(profile);
    std::vector<double> sorted;
    auto enter = [&](std::int64_t k) {
        if (k < n && IsHeight(heights[k])) {
            sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), heights[k]), heights[k]);
        }
    };
    // Loads the right half of the first window except its last point, which the main loop enters
    // at i = 0.
    for (std::int64_t k = 0; k < h; ++k) {
        enter(k);
    }
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t leaving = i - h - 1;
        if (leaving >= 0 && IsHeight(heights[leaving])) {
            // A height that leaves was entered earlier, so lower_bound finds an equal entry; among
            // duplicates it does not matter which one goes.
            sorted.erase(std::lower_bound(sorted.begin(), sorted.end(), heights[leaving]));
        }
        enter(i + h);
        // A valid height at i is itself in the list, so MedianOf never gets an empty one. For 8,
        // 3, missing at h = 1, the list is 3, 8 and the median 5.5.
        if (IsHeight(heights[i])) {
            const double median = MedianOf(sorted);
            profile.profile_data_z32[i] = median;
            if (codes) {
                profile.profile_data_z[i] = HeightCode(profile, median);
            }
        }
    }
}

// Every f-th entry of an array; missing entries of a short array take the marker.
template <class T>
std::vector<T> EveryNth(const std::vector<T>& values, std::size_t kept, std::size_t f, T marker) {
    std::vector<T> result;
    // An optional array that was empty stays empty instead of being filled with markers.
    if (values.empty()) {
        return result;
    }
    result.reserve(kept);
    for (std::size_t j = 0; j < kept; ++j) {
        result.push_back(j * f < values.size() ? values[j * f] : marker);
    }
    return result;
}

}  // namespace

void ProfileFilter::SetFilterMethod(const FilterMethod& method, double spacing) {
    method_ = method;
    // The order must match the Step enum, since the same index selects the entry in counts_.
    const std::array<std::pair<bool, double>, 4> steps{{{method.gap_filling_on, method.gap_filling_window},
                                                        {method.median_on, method.median_window},
                                                        {method.mean_on, method.mean_window},
                                                        {method.decimation_on, method.decimation_window}}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].first) {
            // The scan:: qualifier is needed because the member function WindowCount hides the
            // free function here.
            counts_[i] = scan::WindowCount(steps[i].second, spacing);
        }
    }
    // Replaces whatever the caller put in valid. It says only that a step is switched on, so it
    // can be true while that step's count is 0.
    method_.valid = method.gap_filling_on || method.median_on || method.mean_on || method.decimation_on;
}

void ProfileFilter::Filter(const ProfileData& in, ProfileData& out) const {
    out = in;
    if (!in.uniform_sampling || in.profile_data_z32.empty()) {
        return;
    }
    out.uniform_sampling = true;
    // Profiles with exposure indexes keep their gaps, though the later steps still run on them.
    if (method_.gap_filling_on && !out.has_exposure_index) {
        GapFull(out, counts_[GapFillingStep]);
    }
    if (method_.median_on) {
        MedianFiler(out, counts_[MedianStep]);
    }
    if (method_.mean_on) {
        MeanFilter(out, counts_[MeanStep]);
    }
    // Decimation comes last because it widens the pitch, and the other counts were worked out for
    // the spacing before it.
    if (method_.decimation_on) {
        Decimation(out, counts_[DecimationStep]);
    }
}

void ProfileFilter::GapFull(ProfileData& profile, std::int32_t window) {
    if (window <= 1) {
        return;
    }
    const bool codes = HasCodes(profile);
    const std::vector<double>& z = profile.profile_data_z32;
    bool haveLeft = false;
    std::size_t left = 0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (!IsHeight(z[i])) {
            continue;
        }
        // The distance between the two valid neighbours is compared, not the number of missing
        // points: a window of 3 fills at most two. Missing points before the first or after the
        // last valid height have no second neighbour and stay missing.
        if (haveLeft && i - left > 1 && i - left <= static_cast<std::size_t>(window)) {
            FillGap(profile, left, i, codes);
        }
        haveLeft = true;
        left = i;
    }
}

void ProfileFilter::MedianFiler(ProfileData& profile, std::int32_t window) { RunningMedian(profile, window, true); }

void ProfileFilter::MedianFiler1(ProfileData& profile, std::int32_t window) {
    RunningMedian(profile, window, false);
}

void ProfileFilter::MedianFiler2(ProfileData& profile, std::int32_t window) {
    if (window <= 1) {
        return;
    }
    const std::vector<double> heights = profile.profile_data_z32;
    const std::int64_t n = static_cast<std::int64_t>(heights.size());
    const std::int64_t h = window / 2;
    std::vector<double> values;
    for (std::int64_t i = 0; i < n; ++i) {
        if (!IsHeight(heights[i])) {
            continue;
        }
        // The window is collected afresh for each point because getmid reorders the list.
        values.clear();
        for (std::int64_t k = std::max<std::int64_t>(0, i - h); k <= std::min(n - 1, i + h); ++k) {
            if (IsHeight(heights[k])) {
                values.push_back(heights[k]);
            }
        }
        std::int32_t mid = 0;
        profile.profile_data_z32[i] = getmid(values, 0, static_cast<std::int32_t>(values.size()) - 1, mid);
    }
}

std::int32_t ProfileFilter::partition(std::vector<double>& values, std::int32_t lo, std::int32_t hi) {
    // The pivot stays at lo during the scan while smaller values gather in lo + 1 .. last. The
    // final swap puts it between the smaller values and the rest: 10, 13, 4, 20 becomes 4, 10, 13,
    // 20 and 1 is returned.
    const double pivot = values[lo];
    std::int32_t last = lo;
    for (std::int32_t j = lo + 1; j <= hi; ++j) {
        if (values[j] < pivot) {
            std::swap(values[++last], values[j]);
        }
    }
    std::swap(values[lo], values[last]);
    return last;
}

double ProfileFilter::getmid(std::vector<double>& values, std::int32_t lo, std::int32_t hi, std::int32_t& mid) {
    // The caller receives mid even when the range is empty or outside the list and InvalidValue is
    // returned.
    mid = (lo + hi) / 2;
    if (lo > hi || lo < 0 || hi >= static_cast<std::int32_t>(values.size())) {
        return InvalidValue;
    }
    // The loop narrows lo and hi, so the original bounds are kept for the parity test and the
    // minimum below.
    const std::int32_t first = lo, last = hi;
    while (lo <= hi) {
        const std::int32_t pivot = partition(values, lo, hi);
        if (pivot == mid) {
            break;
        }
        if (pivot < mid) {
            lo = pivot + 1;
        } else {
            hi = pivot - 1;
        }
    }
    if ((last - first + 1) % 2 == 1) {
        return values[mid];
    }
    // Everything after mid is at least values[mid]; the next order statistic is their minimum.
    return (values[mid] + *std::min_element(values.begin() + mid + 1, values.begin() + last + 1)) / 2;
}

void ProfileFilter::MeanFilter(ProfileData& profile, std::int32_t window) {
    if (window <= 1) {
        return;
    }
    const std::vector<double> heights = profile.profile_data_z32;
    const std::int64_t n = static_cast<std::int64_t>(heights.size());
    const std::int64_t h = window / 2;
    const bool codes = HasCodes(profile);
    double sum = 0.0;
    std::int64_t count = 0;
    // Both ends are checked here, so the loops may pass indexes outside the profile. Missing
    // points change neither sum nor count, which makes the divisor the number of valid heights.
    auto add = [&](std::int64_t k, int sign) {
        if (k >= 0 && k < n && IsHeight(heights[k])) {
            sum += sign * heights[k];
            count += sign;
        }
    };
    for (std::int64_t k = 0; k < h; ++k) {
        add(k, 1);
    }
    for (std::int64_t i = 0; i < n; ++i) {
        add(i - h - 1, -1);
        add(i + h, 1);
        if (IsHeight(heights[i]) && count > 0) {
            SetHeight(profile, i, sum / count, codes);
        }
    }
}

void ProfileFilter::Decimation(ProfileData& profile, std::int32_t factor) {
    if (factor <= 1) {
        return;
    }
    const std::size_t f = static_cast<std::size_t>(factor);
    // An incomplete last group is dropped: 10 points at a factor of 3 keep indexes 0, 3 and 6.
    // Fewer points than the factor leave an empty profile.
    const std::size_t kept = profile.profile_data_z32.size() / f;
    const double pitch = profile.resolution * factor;
    profile.resolution = pitch;
    // The end lies one new pitch beyond the last kept point: from 2.0 with three points at 1.5 it
    // is 6.5, while the last point is at 5.0.
    profile.x_end = profile.x_begin + kept * pitch;
    profile.uniform_sampling = true;
    profile.profile_data_x32.resize(kept);
    for (std::size_t j = 0; j < kept; ++j) {
        profile.profile_data_x32[j] = profile.x_begin + j * pitch;
    }
    profile.profile_data_x.clear();
    profile.y_values.assign(kept, 0.0);
    profile.profile_data_z32 = EveryNth(profile.profile_data_z32, kept, f, InvalidValue);
    profile.profile_data_z = EveryNth(profile.profile_data_z, kept, f, SInvalidValue16);
    // Exposure indexes and intensities stay with their points.
    profile.exposure_index = EveryNth(profile.exposure_index, kept, f, InvalidExposureIndex);
    profile.intensity = EveryNth(profile.intensity, kept, f, std::uint8_t{0});
}

}  // namespace Quorvane::scan
