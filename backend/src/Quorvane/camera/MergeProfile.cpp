/*
 * Joins the height profiles of several sensors into one evenly spaced profile for row 0 and one
 * for row 1. Compute copies the area, sorts the profiles by row and orders each group by its start
 * in X; it then hands them on as they are or goes to Resample. Resampling builds an empty grid
 * over the area and lets the profiles fill it in turn by linear interpolation. A grid point keeps
 * the first height it gets, so in an overlap the order of the profiles decides.
 */
#include "Quorvane/camera/MergeProfile.h"

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Quorvane::scan {
namespace {

// Far enough from any grid index that truncating it to int is defined.
constexpr float kMaxGridPosition = 1e9f;

// NaN compares false and so counts as invalid, like the large marker value.
bool IsValid(double value) { return value < 999999999.0; }

void SetGroup(ProfileGroup& group, std::vector<ProfileDataPtr> profiles) {
    // The flag has to be taken before the next line moves the list away.
    std::get<0>(group) = !profiles.empty();
    std::get<1>(group) = std::move(profiles);
}

// The common grid of one group: grid X, no heights yet.
ProfileDataPtr MakeGridProfile(const MergeArea& area, const ProfileData& reference, double step,
                               std::uint32_t count) {
    auto merged = std::make_shared<ProfileData>();
    merged->uniform_sampling = true;
    merged->resolution = step;
    merged->x_begin = area.x_begin;
    merged->x_end = area.x_begin + count * step;
    merged->resolution_z = reference.resolution_z;
    merged->has_intensity = reference.has_intensity;
    merged->profile_data_x32.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Computed from the index, not by adding up steps, so rounding errors do not accumulate
        // and the X matches the one used while filling.
        merged->profile_data_x32[i] = area.x_begin + i * step;
    }
    // The invalid value doubles as the mark for a grid point still to be filled.
    merged->profile_data_z32.assign(count, InvalidValue);
    merged->y_values.assign(count, 0.0);
    if (merged->has_intensity) {
        merged->intensity.assign(count, 0);
    }
    return merged;
}

// Interpolates the segments of one profile onto the grid points still empty.
void FillFromProfile(const ProfileData& profile, ProfileData& merged, double xBegin, double step) {
    std::vector<double>& heights = merged.profile_data_z32;
    const std::int64_t count = static_cast<std::int64_t>(heights.size());
    // X and Z may differ in length; only points that have both are used.
    const std::size_t points = std::min(profile.profile_data_x32.size(), profile.profile_data_z32.size());
    auto gridX = [&](std::int64_t k) { return xBegin + k * step; };
    // The form j + 1 < points also holds for an empty profile, where points - 1 would wrap around.
    for (std::size_t j = 0; j + 1 < points; ++j) {
        const double x0 = profile.profile_data_x32[j], z0 = profile.profile_data_z32[j];
        const double x1 = profile.profile_data_x32[j + 1], z1 = profile.profile_data_z32[j + 1];
        const double dx = x1 - x0, dz = z1 - z0;
        // A segment needs two valid ends and a height change no larger than the limit. A steeper
        // jump is left as a gap instead of being bridged by a slope.
        if (!IsValid(x0) || !IsValid(x1) || !IsValid(z0) || !IsValid(z1) || dz < -MergeProfile::kMaxBridgedStep ||
            dz > MergeProfile::kMaxBridgedStep) {
            continue;
        }
        // Segment ends in units of grid steps from the area's start.
        const float u0 = static_cast<float>((x0 - xBegin) * (1.0 / step));
        const float u1 = static_cast<float>((x1 - xBegin) * (1.0 / step));
        if (!(std::fabs(u0) < kMaxGridPosition) || !(std::fabs(u1) < kMaxGridPosition)) {
            continue;
        }
        // First grid index at or after u0, with 0.001 of tolerance for rounding: 2.4 gives 3, but
        // 2.0005 stays 2.
        std::int64_t a = static_cast<std::int64_t>(u0);
        if (a + 0.001 < u0) {
            ++a;
        }
        // Last grid index at or before u1: 5.7 gives 5. Truncation rounds negative values up, so
        // -0.5 first gives 0 and is then lowered to -1.
        std::int64_t b = static_cast<std::int64_t>(u1);
        if (b - 0.001 > u1) {
            --b;
        }
        const std::int64_t lo = std::min(a, b), hi = std::max(a, b);
        // A segment whose index range leaves the grid is dropped whole, not clipped. This also
        // keeps every index below inside the heights.
        if (lo < 0 || lo >= count - 1 || hi >= count) {
            continue;
        }
        // The ends nearly share one X, so a slope would divide by almost zero; such a segment
        // gives the mean of its two heights.
        const bool flat = std::fabs(dx) < 1e-5;
        for (std::int64_t k = lo; k <= hi; ++k) {
            if (IsValid(heights[k])) {
                continue;  // the profile with the smaller x_begin filled it
            }
            // For a segment running towards smaller X the rounding above widens the range: at step
            // 1, 5.7 to 2.4 gives 2 to 6. The test on d then rejects 2 and 6, which lie outside
            // the segment.
            const double d = gridX(k) - x0;
            if (flat) {
                heights[k] = (z0 + z1) / 2;
            } else if (lo == hi || (d * dx >= -0.001 && d / dx <= 1.001)) {
                // Linear interpolation: from height 10 at X 2 to 14 at X 4, the grid point at X 3
                // gets 10 + 1 * 2 = 12.
                heights[k] = z0 + d * (dz / dx);
            }
        }
    }
}

}  // namespace

bool MergeProfile::SetCoordinate(const setting::MainMeasurementAreaSetting& area) { return area_.Apply(area); }

// Orders by where a profile starts, not by sensor column. Both pointers must be set; Compute has
// dropped the null ones.
bool MergeProfile::XAscend(const ProfileDataPtr& a, const ProfileDataPtr& b) { return a->x_begin < b->x_begin; }

bool MergeProfile::Compute(const SensorProfileMap& input, ProfileGroups& output) const {
    const MergeArea area = GetArea();
    if (!area.enabled) {
        return false;
    }
    std::vector<ProfileDataPtr> upper, lower;
    const ProfileData* reference = nullptr;
    std::size_t entries = 0;
    for (const auto& [sensorId, entry] : input) {
        const auto& [row, column, profile] = entry;
        if (!profile) {
            continue;
        }
        ++entries;
        // The first profile in sensor id order, whatever its row, sets the grid step and decides
        // on resampling for both groups.
        if (reference == nullptr) {
            reference = profile.get();
        }
        // Rows other than 0 and 1 join no group, yet they were counted above and can become the
        // reference.
        if (row == 0) {
            upper.push_back(profile);
        } else if (row == 1) {
            lower.push_back(profile);
        }
    }
    if (reference == nullptr) {
        return false;
    }
    std::sort(upper.begin(), upper.end(), XAscend);
    std::sort(lower.begin(), lower.end(), XAscend);
    // A single sensor's profile, or profiles not on a uniform grid, are handed on as they are.
    if (entries == 1 || !reference->uniform_sampling) {
        // The output shares the input profiles; nothing is copied or encoded anew.
        SetGroup(std::get<0>(output), std::move(upper));
        SetGroup(std::get<1>(output), std::move(lower));
        return true;
    }
    return Resample(area, *reference, upper, lower, output);
}

bool MergeProfile::Resample(const MergeArea& area, const ProfileData& reference, std::vector<ProfileDataPtr>& upper,
                            std::vector<ProfileDataPtr>& lower, ProfileGroups& output) const {
    const double step = reference.resolution;
    const double span = (area.x_end - area.x_begin) / step;
    // Refuses a zero, negative or NaN step, a reversed area and an oversized grid before the
    // output is touched, and bounds the cast below.
    if (!(step > 0.0) || !std::isfinite(span) || span < 0.0 || span >= kMaxGridPoints) {
        return false;
    }
    // Both ends count: an area of 9 at step 0.5 has 19 grid points.
    const auto count = static_cast<std::uint32_t>(std::floor(span)) + 1;
    auto mergeGroup = [&](std::vector<ProfileDataPtr>& profiles, ProfileGroup& group) {
        if (profiles.empty()) {
            // Clears the flag and list that an earlier call may have left in this group.
            SetGroup(group, {});
            return;
        }
        auto merged = MakeGridProfile(area, reference, step, count);
        for (const auto& profile : profiles) {
            FillFromProfile(*profile, *merged, area.x_begin, step);
        }
        // Must follow the last fill, so that the encoding sees the finished heights.
        merged->EncodeData16();
        SetGroup(group, {merged});
    };
    mergeGroup(upper, std::get<0>(output));
    mergeGroup(lower, std::get<1>(output));
    return true;
}

}  // namespace Quorvane::scan
