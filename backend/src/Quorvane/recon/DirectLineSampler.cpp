// The per-frame road of processor-found line centres, written for speed:
// the arithmetic is the per-point road's, term for term and in the same
// order, so every profile comes out bit for bit the same. What changed: one
// walk over the points does the affine step and the resampling of each pair
// as it forms, without a list in between; the grid positions of a point are
// worked out once instead of once per pair; the common pairs (at most two
// grid points, no jump) take no branch that depends on the data; and the
// codes are written in a loop that vectorises.

#include "Quorvane/recon/DirectLineSampler.h"

#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Quorvane::scan {
namespace {

constexpr double kLastValid = 999999999.0;
constexpr double kTolerance = 0.001;
constexpr float kNoPoint = 1e9f;
// Image pixels per affine cell side on this road.
constexpr std::size_t kCell = 16;

// A list with several candidates in a column (or out of column order)
// breaks most of its pairs; the per-point road, which looks at the columns
// of a pair before anything else, is the quicker one there.
bool OnePointPerColumnInOrder(const std::vector<ImgLightPoint>& points) {
    for (std::size_t k = 1; k < points.size(); ++k) {
        if (!(points[k].x > points[k - 1].x)) {
            return false;
        }
    }
    return true;
}

// A grid point no pair reached yet, while the points are walked.
constexpr double kEmpty = -std::numeric_limits<double>::infinity();

bool InT(double t) {
    return t >= -kTolerance && t <= 1.0 + kTolerance;
}

// The whole image coordinate a point is stored with (16 bits).
std::int32_t StoredIndex(float value) {
    return value < 65535.0f && value > -65536.0f
               ? static_cast<std::uint16_t>(static_cast<std::int32_t>(value))
               : 0;
}

// round(value), half away from zero, or SInvalidValue16 beyond the code
// range; inline, since the library call would cost more than the rest.
// Written without branches, so the loop over a profile vectorises.
std::int16_t CodeOfScaled(double value) {
    const bool inRange = std::fabs(value) < CodeLimit16 + 1.0;  // false for NaN
    const double bounded = inRange ? value : 0.0;
    std::int32_t code = static_cast<std::int32_t>(bounded);
    const double fraction = bounded - code;  // exact for this range
    code += static_cast<std::int32_t>(fraction >= 0.5) - static_cast<std::int32_t>(fraction <= -0.5);
    const bool valid = inRange && code <= CodeLimit16 && code >= -CodeLimit16;
    return valid ? static_cast<std::int16_t>(code) : SInvalidValue16;
}

// One point worked through its affine cell and placed on the grid.
// Whole 4-byte fields only: a copy of the previous point then never splits
// a field across two moves.
struct GridPoint {
    double x = 0.0, z = 0.0;
    std::int32_t first = 0;  // the grid index a pair starting here reaches first
    std::int32_t last = 0;   // the grid index a pair ending here reaches last
    std::int32_t column = 0, row = 0;
    std::int32_t brightness = 0;
    std::int32_t valid = 0;
};

// The affine step of one frame's points.
class PointConverter {
public:
    PointConverter(const ReconstructionImgLightLine& r, double step)
        : roi_left_(static_cast<float>(r.roi_left_)),
          roi_top_(static_cast<float>(r.roi_top_)),
          roi_(r.roi_active_),
          half_(r.down_sample_),
          grid_columns_(static_cast<std::size_t>(std::max(r.affine_columns_, 0))),
          cells_(r.affine_grid_.data()),
          shift_x_(r.shift_x_),
          x_min_(r.measuring_area_[0]),
          step_(step),
          per_step_(1.0 / step) {
        const std::size_t gridRows = static_cast<std::size_t>(std::max(r.affine_rows_, 0));
        // A grid without its cells refuses every point.
        const bool complete =
            grid_columns_ * gridRows > 0 && r.affine_grid_.size() >= grid_columns_ * gridRows;
        column_limit_ = complete ? static_cast<float>(grid_columns_ * kCell) : 0.0f;
        row_limit_ = complete ? static_cast<float>(gridRows * kCell) : 0.0f;
        if (!complete) {
            cells_ = &no_cell_;
        }
    }

    GridPoint operator()(const ImgLightPoint& point) const {
        float column = point.x, row = point.y;
        if (roi_) {
            column += roi_left_, row += roi_top_;
        }
        if (half_) {
            column *= 2.0f, row *= 2.0f;
        }
        // Beyond the limits the cell lies off the grid; such a point (and a
        // far or NaN one) is worked through cell 0 and then refused.
        const bool inside = column >= 0.0f && row >= 0.0f && column < column_limit_ && row < row_limit_;
        const std::int32_t wholeColumn = inside ? static_cast<std::int32_t>(column) : 0;
        const std::int32_t wholeRow = inside ? static_cast<std::int32_t>(row) : 0;
        const ReconstructionImgLightLine::AffineCell& c =
            cells_[static_cast<std::size_t>(wholeRow) / kCell * grid_columns_ +
                   static_cast<std::size_t>(wholeColumn) / kCell];
        const float x = c[0] * column + c[1] * row + c[2];
        const float z = c[3] * column + c[4] * row + c[5];
        GridPoint out;
        out.x = x, out.z = z;
        out.brightness = point.brightness;
        if (half_) {
            out.column = StoredIndex(column / 2.0f), out.row = StoredIndex(row / 2.0f);
        } else if (roi_) {
            out.column = StoredIndex(column - roi_left_), out.row = StoredIndex(row - roi_top_);
        } else {
            out.column = wholeColumn, out.row = wholeRow;  // below 65535 inside the grid
        }
        const double offset = out.x + shift_x_ - x_min_;
        double g = offset * per_step_;
        // The product with the reciprocal lies within 4e-7 of the quotient
        // for positions below 1e9, so it gives the grid indexes of the
        // quotient unless it lies that close to one of their edges (a whole
        // number, 0.001 either side of one, the 1e9 bound): then divide.
        std::int32_t whole = std::fabs(g) < 1e9 - 1.0 ? static_cast<std::int32_t>(g) : 0;
        double fraction = std::fabs(g - whole);
        if (!(std::fabs(g) < 1e9 - 1.0) || fraction < kEdge || fraction > 1.0 - kEdge ||
            std::fabs(fraction - kTolerance) < kEdge) {
            g = offset / step_;
            whole = std::fabs(g) < 1e9 ? static_cast<std::int32_t>(g) : 0;
        }
        out.valid = inside && out.x <= kLastValid && out.z <= kLastValid && std::fabs(g) < 1e9;
        const double part = g - whole;  // exact
        out.first = whole + (part > kTolerance ? 1 : 0);
        out.last = whole - (-part > kTolerance ? 1 : 0);
        return out;
    }

private:
    static constexpr double kEdge = 1e-6;
    float roi_left_, roi_top_;
    bool roi_, half_;
    std::size_t grid_columns_;
    const ReconstructionImgLightLine::AffineCell* cells_;
    ReconstructionImgLightLine::AffineCell no_cell_{};
    float column_limit_ = 0.0f, row_limit_ = 0.0f;
    double shift_x_, x_min_, step_, per_step_;
};

// Linear resampling of consecutive point pairs onto the uniform grid. A
// pair that breaks the line (gap, row jump, refused point) adds nothing; a
// pair wider than four grid points or with a height jump of ten steps or
// more keeps its two ends; a pair within one grid point gives its mean.
template <bool Collect>
class PairSampler {
public:
    // work has count + 1 heights and gridX count + 1 positions: the common
    // pair writes two neighbours, the second unused at the last one.
    PairSampler(ProfileData& p, double* work, const double* gridX, std::int32_t count, double step,
                double shiftZ)
        : z32_(work),
          intensity_(Collect ? p.intensity.data() : nullptr),
          grid_x_(gridX),
          count_(count),
          z_bottom_(p.z_bottom),
          z_top_(p.z_top),
          z_jump_(10.0 * step),
          shift_z_(shiftZ) {}

    void operator()(const GridPoint& p, const GridPoint& q) {
        std::int32_t lo = std::min(p.first, q.last), hi = std::max(p.first, q.last);
        const bool linked = p.valid && q.valid && std::abs(p.column - q.column) <= 1 &&
                            std::abs(p.row - q.row) <= 4 && lo >= 0 && hi < count_;
        if (!linked) {
            return;
        }
        if (hi - lo > 1 || std::fabs(q.z - p.z) >= z_jump_) {
            Uncommon(p, q, lo, hi);
            return;
        }
        // One grid point (the mean of the pair) or two (interpolated), both
        // worked out and the right one kept, so no branch depends on which.
        const bool single = lo == hi;
        const double span = q.x - p.x;
        const bool apart = span != 0.0;
#if defined(__SSE2__)
        if constexpr (!Collect) {
            if (apart || single) {
                StoreTwo(p, q, lo, single, span);
                return;
            }
        }
#endif
        const std::int32_t next = std::min(lo + 1, count_ - 1);
        const double t0 = apart ? (grid_x_[lo] - p.x) / span : 0.5;
        const double t1 = apart ? (grid_x_[next] - p.x) / span : 0.5;
        const double dz = q.z - p.z;
        const std::int32_t db = q.brightness - p.brightness;
        Store(lo, single ? (p.z + q.z) / 2 : p.z + dz * t0, single || InT(t0),
              single ? std::trunc((p.brightness + q.brightness) / 2.0) : std::trunc(p.brightness + db * t0));
        Store(next, p.z + dz * t1, !single && InT(t1), std::trunc(p.brightness + db * t1));
    }

private:
    // The larger height wins a grid point that two pairs reach. An empty
    // grid point holds kEmpty, below every height, so the larger one is
    // kept by a maximum that needs no branch.
    void Store(std::int32_t i, double z, bool reached, double brightness) {
        const bool kept = reached & !(z < z_bottom_ || z > z_top_);
        const double held = z32_[i];
        const double candidate = kept ? z + shift_z_ : kEmpty;
        z32_[i] = held < candidate ? candidate : held;
        if constexpr (Collect) {
            const std::uint8_t level = static_cast<std::uint8_t>(std::clamp(brightness, 0.0, 255.0));
            intensity_[i] = kept ? level : intensity_[i];
        }
    }

#if defined(__SSE2__)
    // The two Store calls of a common pair at once, one grid point per lane.
    void StoreTwo(const GridPoint& p, const GridPoint& q, std::int32_t lo, bool single, double span) {
        const auto select = [](__m128d mask, __m128d yes, __m128d no) {
            return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
        };
        const __m128d t =
            _mm_div_pd(_mm_sub_pd(_mm_loadu_pd(grid_x_ + lo), _mm_set1_pd(p.x)), _mm_set1_pd(span));
        const __m128d interpolated = _mm_add_pd(_mm_set1_pd(p.z), _mm_mul_pd(_mm_set1_pd(q.z - p.z), t));
        const __m128d inT = _mm_and_pd(_mm_cmpge_pd(t, _mm_set1_pd(-kTolerance)),
                                       _mm_cmple_pd(t, _mm_set1_pd(1.0 + kTolerance)));
        const __m128d oneOnly = _mm_castsi128_pd(_mm_set1_epi64x(-static_cast<long long>(single)));
        const __m128d firstLane = _mm_castsi128_pd(_mm_set_epi64x(0, -1));
        const __m128d z = select(oneOnly, _mm_set1_pd((p.z + q.z) / 2), interpolated);
        const __m128d reached = select(oneOnly, firstLane, inT);
        const __m128d inBounds =
            _mm_and_pd(_mm_cmpnlt_pd(z, _mm_set1_pd(z_bottom_)), _mm_cmpngt_pd(z, _mm_set1_pd(z_top_)));
        const __m128d kept = _mm_and_pd(reached, inBounds);
        const __m128d candidate = select(kept, _mm_add_pd(z, _mm_set1_pd(shift_z_)), _mm_set1_pd(kEmpty));
        // max(candidate, held) keeps the held value on a tie, as Store does.
        double* slot = z32_ + lo;
        _mm_storeu_pd(slot, _mm_max_pd(candidate, _mm_loadu_pd(slot)));
    }
#endif

    // Wide pairs, jumps and pairs over three or more grid points.
    [[gnu::noinline]] void Uncommon(GridPoint p, GridPoint q, std::int32_t lo, std::int32_t hi) {
        if (hi - lo > 4 || std::fabs(q.z - p.z) >= z_jump_) {
            Store(lo, p.z, true, p.brightness);
            Store(hi, q.z, true, q.brightness);
            return;
        }
        const double span = q.x - p.x;
        for (std::int32_t i = lo; i <= hi; ++i) {
            const double t = span != 0.0 ? (grid_x_[i] - p.x) / span : 0.5;
            Store(i, p.z + (q.z - p.z) * t, InT(t),
                  std::trunc(p.brightness + (q.brightness - p.brightness) * t));
        }
    }

    double* z32_;
    std::uint8_t* intensity_;
    const double* grid_x_;
    std::int32_t count_;
    double z_bottom_, z_top_, z_jump_, shift_z_;
};

}  // namespace

std::int32_t DirectLineSampler::Sample(const ReconstructionImgLightLine& r,
                                       const std::vector<ImgLightPoint>& points, ProfileData& p, double step,
                                       std::int32_t sampleMethod, std::int32_t strategy, bool collect) {
    std::int32_t count = 0;
    // Heights beyond kLastValid would count as empty grid points there.
    if (sampleMethod != 1 || r.IsRotating() || strategy == 3 || strategy == 8 ||
        !ReconstructionImgLightLine::UniformGridCount(step, r.x_resolution_, r.measuring_area_[0],
                                                      r.measuring_area_[1], count) ||
        !(r.rotated_bounds_[3] + r.shift_z_ < kLastValid) || !OnePointPerColumnInOrder(points)) {
        return kNotServed;
    }
    p.alignment_angle_x = r.angle_x_;
    p.alignment_angle_y = r.angle_y_;
    p.alignment_angle_z = r.angle_z_;
    p.alignment_shift_x = r.shift_x_;
    p.alignment_shift_y = r.shift_y_;
    p.alignment_shift_z = r.shift_z_;
    p.z_bottom = r.rotated_bounds_[2];
    p.z_top = r.rotated_bounds_[3];
    p.has_exposure_index = false;
    p.resolution_z = r.z_resolution_;
    Layout(r, p, count, step, collect);
    const bool reversed = r.NeedsReversedOrder();
    if (collect) {
        reversed ? Walk<true, true>(r, points, p, count, step) : Walk<true, false>(r, points, p, count, step);
    } else {
        reversed ? Walk<false, true>(r, points, p, count, step)
                 : Walk<false, false>(r, points, p, count, step);
    }
    Encode(p);
    return 1;
}

void DirectLineSampler::Layout(const ReconstructionImgLightLine& r, ProfileData& p, std::int32_t count,
                               double step, bool collect) {
    const std::size_t n = static_cast<std::size_t>(count);
    const double xMin = r.measuring_area_[0];
    // The X grid only changes with the step or the measuring area.
    const bool gridFits =
        p.uniform_sampling && p.x_begin == xMin && p.resolution == step && p.profile_data_x32.size() == n;
    if (!gridFits) {
        p.profile_data_x32.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            p.profile_data_x32[i] = xMin + static_cast<double>(i) * step;
        }
    }
    p.resolution = step;
    p.uniform_sampling = true;
    p.has_intensity = collect;
    p.x_begin = xMin;
    p.x_end = xMin + count * step;
    p.profile_data_x.clear();
    p.exposure_index.clear();
    p.profile_data_z32.resize(n);  // written with the codes
    work_.assign(n + 1, kEmpty);
    p.y_values.assign(n, 0.0);
    if (collect) {
        p.intensity.assign(n, 0);
    } else {
        p.intensity.clear();
    }
    // The grid X less the X shift, as the pairs compare it.
    const double shiftX = r.shift_x_;
    if (grid_x_.size() != n + 1 || grid_start_ != xMin || grid_step_ != step || grid_shift_ != shiftX) {
        grid_x_.resize(n + 1);
        for (std::size_t i = 0; i < n; ++i) {
            grid_x_[i] = p.profile_data_x32[i] - shiftX;
        }
        grid_x_[n] = xMin + static_cast<double>(n) * step - shiftX;  // read, never stored
        grid_start_ = xMin, grid_step_ = step, grid_shift_ = shiftX;
    }
}

template <bool Collect, bool Reversed>
void DirectLineSampler::Walk(const ReconstructionImgLightLine& r, const std::vector<ImgLightPoint>& points,
                             ProfileData& p, std::int32_t count, double step) {
    const PointConverter convert(r, step);
    PairSampler<Collect> sample(p, work_.data(), grid_x_.data(), count, step, r.shift_z_);
    // A list that runs against the X direction is walked from its end.
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(points.size());
    const ImgLightPoint* in = points.data();
    GridPoint previous;
    for (std::ptrdiff_t k = 0; k < size; ++k) {
        const ImgLightPoint& point = in[Reversed ? size - 1 - k : k];
        if (point.x == kNoPoint || point.y == kNoPoint) {
            continue;  // no point: not even a break in the line
        }
        const GridPoint current = convert(point);
        sample(previous, current);
        previous = current;
    }
}

void DirectLineSampler::Encode(ProfileData& p) const {
    const std::size_t n = p.profile_data_z32.size();
    const double* work = work_.data();
    double* z32 = p.profile_data_z32.data();
    for (std::size_t i = 0; i < n; ++i) {
        z32[i] = work[i] == kEmpty ? InvalidValue : work[i];
    }
    if (p.resolution_z == 0.0) {
        p.profile_data_z.clear();  // no codes without a Z resolution
        return;
    }
    p.profile_data_z.resize(n);
    const double perCode = 1.0 / p.resolution_z, shift = p.alignment_shift_z;
    std::int16_t* codes = p.profile_data_z.data();
    for (std::size_t i = 0; i < n; ++i) {
        codes[i] = CodeOfScaled((z32[i] - shift) * perCode);
    }
}

}  // namespace Quorvane::scan
