#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Quorvane::scan {

class ProfileData;

// Filters one uniformly spaced profile along X: gap filling, median, mean and
// decimation, in this order, each with its window in points. Not locked: the
// pre-processing builds a configured copy and swaps it in whole.
class ProfileFilter {
public:
    struct FilterMethod {
        bool gap_filling_on = false;
        double gap_filling_window = 0.0;  // mm
        bool median_on = false;
        double median_window = 0.0;
        bool mean_on = false;
        double mean_window = 0.0;
        bool decimation_on = false;
        double decimation_window = 0.0;
        bool valid = false;  // recomputed by SetFilterMethod
    };
    enum Step : std::size_t { GapFillingStep = 0, MedianStep = 1, MeanStep = 2, DecimationStep = 3 };

    // Window counts round(window / spacing) for the enabled steps; a disabled
    // step keeps its previous count, and a spacing that gives no count (zero,
    // negative, not finite) leaves the step without effect.
    void SetFilterMethod(const FilterMethod& method, double spacing);
    const FilterMethod& GetFilterMethod() const { return method_; }
    std::int32_t WindowCount(Step step) const { return counts_[step]; }
    bool IsFilterValid() const { return method_.valid; }

    // out becomes the filtered copy of in; a profile that is not uniformly
    // spaced (or has no heights) is copied unchanged.
    void Filter(const ProfileData& in, ProfileData& out) const;

    // Each changes the profile in place; a count of 1 or less changes nothing.
    static void GapFull(ProfileData& profile, std::int32_t window);
    static void MedianFiler(ProfileData& profile, std::int32_t window);
    static void MeanFilter(ProfileData& profile, std::int32_t window);
    static void Decimation(ProfileData& profile, std::int32_t factor);
    // Alternative medians of the heights only (codes unchanged).
    static void MedianFiler1(ProfileData& profile, std::int32_t window);
    static void MedianFiler2(ProfileData& profile, std::int32_t window);
    // Selection over values[lo .. hi]: partition around values[lo] and return
    // the pivot's index; getmid gives the median of the range.
    static std::int32_t partition(std::vector<double>& values, std::int32_t lo, std::int32_t hi);
    static double getmid(std::vector<double>& values, std::int32_t lo, std::int32_t hi, std::int32_t& mid);

private:
    FilterMethod method_;
    std::array<std::int32_t, 4> counts_{};
};

}  // namespace Quorvane::scan
