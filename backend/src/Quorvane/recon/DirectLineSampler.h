#pragma once

#include "Quorvane/records/LightPoint.h"

#include <cstdint>
#include <vector>

namespace Quorvane::scan {

class ProfileData;
class ReconstructionImgLightLine;

// Line centres of one frame straight to a uniformly sampled profile with its
// 16-bit codes: the affine step and the resampling in one walk over the
// points, then the encoding. It gives the same profile
// as building the per-point list, sampling it and encoding the result, and
// serves only the frames that road would sample flat onto a uniform grid;
// Sample answers kNotServed for the rest (rotation, continuity strategies,
// placement by column, a step with no grid, several candidates in a column),
// which keep the per-point road.
class DirectLineSampler {
public:
    static constexpr std::int32_t kNotServed = -1;

    // 1 when the profile was made; kNotServed, with the profile untouched,
    // when the settings need the other road.
    std::int32_t Sample(const ReconstructionImgLightLine& reconstruction,
                        const std::vector<ImgLightPoint>& points, ProfileData& profile, double step,
                        std::int32_t sampleMethod, std::int32_t strategy, bool collectBrightness);

private:
    // Fits the profile to the grid (kept when it already fits) and empties it.
    void Layout(const ReconstructionImgLightLine& r, ProfileData& p, std::int32_t count, double step,
                bool collect);
    // The affine step of each point and the resampling of each pair as it forms.
    template <bool Collect, bool Reversed>
    void Walk(const ReconstructionImgLightLine& r, const std::vector<ImgLightPoint>& points, ProfileData& p,
              std::int32_t count, double step);
    void Encode(ProfileData& p) const;

    // The grid X of each index less the X shift, as the pairs compare it,
    // kept while the grid and the shift stay.
    std::vector<double> grid_x_;
    double grid_start_ = 0.0, grid_step_ = 0.0, grid_shift_ = 0.0;
    // The heights of the frame while its pairs are sampled.
    std::vector<double> work_;
};

}  // namespace Quorvane::scan
