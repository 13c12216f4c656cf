#pragma once

#include "Quorvane/records/LightPoint.h"

#include <cstdint>
#include <vector>

namespace Quorvane::scan {

class ProfileData;
class ReconstructionImgLightLine;

// Line centres of one frame straight to a uniformly sampled profile with its
// 16-bit codes: the affine step of every point, the resampling of every
// pair, the placing on the grid and the encoding, each a loop over plain
// arrays kept from frame to frame. It gives the same profile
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
    // The image columns, rows and brightness of the points, in walk order
    // (against the list when it runs against X), without the entries that
    // carry no point; how many there are.
    std::size_t Gather(const std::vector<ImgLightPoint>& points, bool reversed);
    // Their pixels on the full sensor, affine cells and stored coordinates.
    template <bool Roi, bool Half>
    void LocatePixels(const ReconstructionImgLightLine& r, std::size_t size, float columnLimit,
                      float rowLimit);
    // The affine step and the grid position of every point.
    void ConvertPoints(const ReconstructionImgLightLine& r, std::size_t size, double step);
    // The heights (and brightness) every pair of neighbours gives the grid.
    template <bool Collect>
    void SamplePairs(const ReconstructionImgLightLine& r, ProfileData& p, std::size_t size,
                     std::int32_t count, double step);
    void Encode(ProfileData& p) const;

    // The frame's points in walk order, one array per quantity.
    struct Points {
        std::vector<float> column, row;  // image pixels on the full sensor
        std::vector<std::int32_t> cell, image_column, image_row, brightness;
        std::vector<double> x, z;
        // The grid index a pair starting here reaches first, and the one a
        // pair ending here reaches last.
        std::vector<std::int32_t> first, last;
    };
    // One entry per pair of neighbours (point k and k + 1).
    struct Pairs {
        std::vector<std::int32_t> low, span;
        std::vector<double> low_at, span_at;
        std::vector<double> z_low, z_next;  // what the pair offers its two grid points
        std::vector<double> t_low, t_next;  // where they lie in the pair, for brightness
    };
    Points points_;
    Pairs pairs_;
    // The heights of the frame while its pairs are sampled.
    std::vector<double> work_;
};

}  // namespace Quorvane::scan
