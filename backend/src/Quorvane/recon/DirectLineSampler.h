#pragma once

#include "Quorvane/recon/LineChoice.h"
#include "Quorvane/records/LightPoint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane::scan {

class ProfileData;
class ReconstructionImgLightLine;

// Line centres of one frame straight to a uniformly sampled profile with its
// 16-bit codes: the affine step of every point, the resampling of every
// pair, the placing on the grid and the encoding, a block of points at a
// time over plain arrays that stay in the first-level cache. It gives the
// same profile as building the per-point list, sampling it and encoding the
// result, and serves the frames that road samples flat onto a uniform grid
// or places by image column; a frame the alignment tilts takes its pairs
// one at a time. Sample answers kNotServed for the rest (a step with no
// grid, a grid of no point), which keep the per-point road.
// Frames with continuity strategies have their candidates listed from the
// pixels first, chosen one point at a time by the same rules, then worked
// out and sampled in blocks (frames placed by column or tilted have the
// choice work them out).
class DirectLineSampler {
public:
    static constexpr std::int32_t kNotServed = -1;

    DirectLineSampler();
    ~DirectLineSampler();
    DirectLineSampler(const DirectLineSampler&) = delete;
    DirectLineSampler& operator=(const DirectLineSampler&) = delete;

    // 1 when the profile was made; kNotServed, with the profile untouched,
    // when the settings need the other road. `columns`: the image width, the
    // entries of a profile placed by column.
    std::int32_t Sample(const ReconstructionImgLightLine& reconstruction, const ImgLightPointList& points,
                        ProfileData& profile, double step, std::int32_t sampleMethod, std::int32_t strategy,
                        bool collectBrightness, std::uint32_t columns);

    // Heights as a frame's grid points hold them before the encoding (minus
    // infinity where no pair reached) into the profile's heights, Y values of
    // 0 and, with a Z resolution, its codes, as a frame's encoding writes them.
    static void EncodeHeights(std::vector<double> heights, ProfileData& profile);

    // Every sampler of the process from now on takes the portable build of
    // its loops (true) or, on a processor with 256-bit vectors, their build
    // for those (false, the default); answers what held before. For
    // benchmarks and tests: both builds give the same bits.
    static bool UsePortableRoad(bool portable);

    // Points per block.
    static constexpr std::size_t kBlockPoints = 256;
    // The working arrays of one block, and what holds for a whole frame.
    struct Block;
    struct Frame;

private:
    // The image columns, rows and (with `levels`) brightness of the points,
    // in walk order (against the list when it runs against X), without the
    // entries that carry no point. A column walk taken forward without
    // brightness is read where it is.
    void Gather(const ImgLightPointList& points, bool reversed, bool levels);
    // The frame's grid X (GridX of every grid point), kept while its grid
    // and X shift stay the same.
    const double* GridXs(const Frame& frame);
    // Fits the profile to the grid (kept when it already fits) and empties it.
    void Layout(const ReconstructionImgLightLine& r, ProfileData& p, std::int32_t count, double step,
                bool collect);
    // The gathered points from `start` on, one block: their coordinates and
    // grid positions, their pairs onto the grid.
    // From the chosen points of `line` instead, where it is given.
    template <bool Collect>
    void RunBlock(const Frame& frame, const LineCandidate* line, std::size_t start, std::size_t size,
                  ProfileData& p);
    // Every point of the list a candidate, those off the cell grid left out,
    // then one chosen per column by strategy 3 or 8, in walk order: the line
    // to sample, of `total` points. With `millimetres`, every chosen point's
    // millimetres are in pick_x_ and pick_z_ after; without, Pick works out
    // none and RunBlock those of the chosen points.
    const LineCandidate* Pick(const Frame& frame, const ImgLightPointList& points, std::int32_t strategy,
                              bool reversed, bool millimetres, std::size_t& total);
    // Several candidates in a column: a point in no pair that may join the
    // line offers nothing, so the gathered points are thinned to those in
    // one, each run left out giving way to one point off the grid, which
    // keeps its neighbours from pairing. A frame whose first block mostly
    // pairs is left whole. Without `levels` the brightness is not kept.
    void KeepJoinable(const Frame& frame, bool levels);
    // The millimetres (into pick_x_ and pick_z_) of the n chosen points of
    // `line` whose source is `from` or later.
    void ChosenMillimetres(const Frame& frame, const LineCandidate* line, std::size_t n, std::size_t from);
    // Every point (or chosen point) at the entry of its image column, the
    // last one of a column in walk order winning, then the codes.
    void PlaceByColumn(const ReconstructionImgLightLine& r, const Frame& frame,
                       const ImgLightPointList& points, ProfileData& p, std::int32_t strategy, bool collect,
                       std::uint32_t columns);
    // Every gathered point as a candidate of the line, in walk order, its
    // millimetres (not a number off the cell grid) in pick_x_ and pick_z_;
    // with strategy 3 or 8 the chosen points instead. `total` points.
    const LineCandidate* Line(const Frame& frame, const ImgLightPointList& points, std::int32_t strategy,
                              bool reversed, bool collect, std::size_t& total);
    // A frame whose alignment tilts it out of its plane: each pair of
    // neighbours rotated and resampled onto the grid of `count` points one
    // at a time, their Y values kept, then the codes.
    void SampleRotating(const ReconstructionImgLightLine& r, const LineCandidate* line, std::size_t total,
                        ProfileData& p, std::int32_t count, double step, bool collect);
    // The heights and codes of the profile; empties the grid points again.
    void Encode(ProfileData& p);

    // The frame's points in walk order (with room for the vector loops to
    // run past the end); the brightness only for a frame with intensity,
    // the only one that reads it.
    std::vector<float> column_, row_;
    std::vector<std::int32_t> brightness_;
    std::size_t size_ = 0;
    // The columns and rows the blocks (and a choice's candidates) read:
    // column_ and row_, or the list's own arrays.
    const float* columns_at_ = nullptr;
    const float* rows_at_ = nullptr;
    // The brightness of the list a choice's candidates come from.
    const std::uint8_t* levels_at_ = nullptr;
    // The working arrays of one block.
    std::unique_ptr<Block> block_;
    // The heights of the frame while its pairs are placed (one more than the
    // grid: a pair at the last grid point offers its next one nothing; and
    // room for a group of grid points to run past the end, offering nothing).
    std::vector<double> work_;
    // Every grid point of work_ empty, as the last encoding left them.
    bool work_empty_ = false;
    // GridXs: the grid X and the grid it was laid for (points, first X,
    // step, X shift).
    std::vector<double> grid_x_;
    std::array<double, 4> grid_key_{};
    // The candidates of a frame that is chosen from, their millimetres (by
    // `source`), the chosen ones, and the choice.
    std::vector<LineCandidate> candidates_, chosen_;
    std::vector<float> pick_x_, pick_z_;
    // Per eight listed candidates, those brighter than the one before them
    // in their column, a bit each.
    std::vector<std::uint8_t> brighter_;
    // The image columns, rows and sources of chosen points, a block at a
    // time, whose millimetres are worked out once chosen.
    std::vector<float> later_column_, later_row_;
    std::vector<std::uint32_t> later_source_;
    // How the last Pick's chosen points lie in the list: the list itself
    // (every point a candidate, one per column, all chosen as they are but
    // those of rewritten_), following one another where the choice kept
    // every candidate (one per column, in walk order), or anywhere; a block
    // converts those of the first two from the list's own pixels, and
    // gathers the others' as it converts them.
    enum class ChosenOrder { kGathered, kFollowing, kAsListed };
    ChosenOrder chosen_order_ = ChosenOrder::kGathered;
    // Where the list itself is chosen, those the choice wrote over.
    LineChoice::Span rewritten_{0, 0};
    // Per pair of gathered neighbours, whether it may join the line, after
    // a 0 for the pair before the first and with room past the last.
    std::vector<std::uint8_t> joinable_;
    // A tilted frame's points rotated: X, Z, Y and grid position (not a
    // number for a refused point).
    std::vector<double> turned_x_, turned_z_, turned_y_, turned_g_;
    LineChoice choice_;
};

}  // namespace Quorvane::scan
