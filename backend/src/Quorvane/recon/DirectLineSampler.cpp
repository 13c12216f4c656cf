// The per-frame road of processor-found line centres, written for speed:
// the arithmetic is the per-point road's, term for term and in the same
// order, so every profile comes out bit for bit the same. What changed: the
// work is split into loops over plain arrays, kept from frame to frame, that
// the compiler turns into vector code (the affine step, the grid positions,
// what each pair offers its grid points, the codes); only the placing of
// the pairs' heights on the grid, where neighbouring pairs meet, walks one
// pair at a time. The grid X is worked out from its index where it is used.

#include "Quorvane/recon/DirectLineSampler.h"

#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Quorvane::scan {
namespace {

constexpr double kLastValid = 999999999.0;
constexpr double kTolerance = 0.001;
constexpr float kNoPoint = 1e9f;
// Image pixels per affine cell side on this road (16).
constexpr std::int32_t kCellShift = 4;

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

// A grid point no pair reached yet. Below every height, so the larger
// height is kept by a maximum that needs no branch.
constexpr double kEmpty = -std::numeric_limits<double>::infinity();

bool InT(double t) {
    return (t >= -kTolerance) & (t <= 1.0 + kTolerance);
}

// The array grown to at least n entries; it never shrinks, so a run
// allocates only while its frames grow.
template <class T>
T* AtLeast(std::vector<T>& values, std::size_t n) {
    if (values.size() < n) {
        values.resize(n);
    }
    return values.data();
}

// The whole image coordinate a point is stored with (16 bits), in a form
// that vectorises: a value out of range is bounded before it is converted.
std::int32_t StoredIndex(float value) {
    const float bounded = ((value < 65535.0f) & (value > -65536.0f)) ? value : 0.0f;
    return static_cast<std::int32_t>(bounded) & 0xFFFF;
}

// A condition as 1.0 or 0.0: conditions added up in double, rather than
// joined as booleans, keep a loop over doubles free of branches.
double Flag(bool condition) {
    return condition ? 1.0 : 0.0;
}

// 1.0 when t lies beyond the pair (with the 0.001 tolerance) or is not a
// number: the counterpart of InT for the loops over doubles.
double Outside(double t) {
    return (t >= -kTolerance ? 0.0 : 1.0) + (t <= 1.0 + kTolerance ? 0.0 : 1.0);
}

// 1.0 when a height lies beyond the measuring range (never for one that
// is not a number, which the maximum then passes over).
double OffRange(double z, double bottom, double top) {
    return Flag(z < bottom) + Flag(z > top);
}

// The X of grid point `index` less the X shift: as the grid is laid out,
// then shifted, so it equals the stored grid to the bit.
double GridX(double index, double xMin, double step, double shiftX) {
    return (xMin + index * step) - shiftX;
}

// The loops over pairs get a second build for processors with 256-bit
// vectors, picked when the program loads. Both do the same arithmetic
// (no contraction either way), so both give the same bits. (The compiler
// keeps branches in the 256-bit build of the grid-position and code loops,
// which therefore have only the one build.)
// Not in sanitizer builds: the loader runs the resolver that picks the build
// before the sanitizer's runtime is up, and the instrumented resolver crashes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DIRECT_ROAD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DIRECT_ROAD_SANITIZED 1
#endif
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(DIRECT_ROAD_SANITIZED)
#define DIRECT_ROAD_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DIRECT_ROAD_CLONES
#endif

// The affine step of each point's cell, in single precision.
void AffineStep(const ReconstructionImgLightLine::AffineCell* cells, const std::int32_t* __restrict cell,
                const float* __restrict column, const float* __restrict row, double* __restrict x,
                double* __restrict z, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const ReconstructionImgLightLine::AffineCell& c = cells[cell[i]];
        x[i] = c[0] * column[i] + c[1] * row[i] + c[2];
        z[i] = c[3] * column[i] + c[4] * row[i] + c[5];
    }
}

// The grid positions: the first grid index a pair starting at the point
// reaches (rounded up) and the last one a pair ending there reaches
// (rounded down), each with the 0.001 tolerance; -1 for a refused point,
// which no pair then reaches the grid from. One point at a time here.
void GridPositionsOneByOne(const double* __restrict x, const double* __restrict z,
                           std::int32_t* __restrict first, std::int32_t* __restrict last, std::size_t size,
                           double shiftX, double xMin, double step) {
    for (std::size_t i = 0; i < size; ++i) {
        const double g = (x[i] + shiftX - xMin) / step;
        const double magnitude = std::fabs(g);
        const double whole = static_cast<double>(static_cast<std::int32_t>(magnitude < 1e9 ? g : 0.0));
        const double part = g - whole;
        const double refusals =
            Flag(!(x[i] <= kLastValid)) + Flag(!(z[i] <= kLastValid)) + Flag(!(magnitude < 1e9));
        first[i] = static_cast<std::int32_t>(refusals == 0.0 ? whole + Flag(part > kTolerance) : -1.0);
        last[i] = static_cast<std::int32_t>(refusals == 0.0 ? whole - Flag(-part > kTolerance) : -1.0);
    }
}

// Which pairs (point k and k + 1) keep the line, and the grid points they
// reach: from `low` `span` more, or a span of -1 for a pair that breaks the
// line; both again in double for the loop over doubles.
DIRECT_ROAD_CLONES
void JoinPairs(const std::int32_t* __restrict first, const std::int32_t* __restrict last,
               const std::int32_t* __restrict column, const std::int32_t* __restrict row,
               std::int32_t* __restrict low, std::int32_t* __restrict span, double* __restrict lowAt,
               double* __restrict spanAt, std::size_t pairs, std::int32_t count) {
    for (std::size_t k = 0; k < pairs; ++k) {
        const std::int32_t lo = std::min(first[k], last[k + 1]), hi = std::max(first[k], last[k + 1]);
        const bool joined = (std::abs(column[k] - column[k + 1]) <= 1) &
                            (std::abs(row[k] - row[k + 1]) <= 4) & (lo >= 0) & (hi < count);
        low[k] = joined ? lo : 0;
        span[k] = joined ? hi - lo : -1;
        lowAt[k] = static_cast<double>(low[k]);
        spanAt[k] = static_cast<double>(span[k]);
    }
}

// The grid and range a frame's pairs are sampled onto.
struct PairGrid {
    double x_min, shift_x, shift_z, step, z_bottom, z_top, z_jump;
};

// What each pair of one or two grid points offers them: a height, or
// kEmpty (or "not a number" at the second for a pair that takes the slow
// road: wider than one grid step, or a jump); with Collect also where the
// grid point lies in the pair, or "not a number" where it is left alone (it
// is finite wherever a height is kept). Both grid points are worked out and
// the right ones kept, so no branch depends on the data.
template <bool Collect>
[[gnu::always_inline]] inline void OfferPairs(const double* __restrict x, const double* __restrict z,
                                              const double* __restrict lowAt, const double* __restrict spanAt,
                                              double* __restrict zLow, double* __restrict zNext,
                                              double* __restrict tLow, double* __restrict tNext,
                                              std::size_t pairs, const PairGrid& grid) {
    // The second point of each pair read through a pointer of its own, so
    // the compiler does not carry it over to the next pair, which would tie
    // the pairs together and keep them from being worked side by side.
    const double* __restrict xEnd = x + 1;
    const double* __restrict zEnd = z + 1;
    const double xMin = grid.x_min, shiftX = grid.shift_x, shiftZ = grid.shift_z, step = grid.step;
    const double zBottom = grid.z_bottom, zTop = grid.z_top, zJump = grid.z_jump;
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t k = 0; k < pairs; ++k) {
        const double lo = lowAt[k], reach = spanAt[k];
        const double dz = zEnd[k] - z[k];
        const double jump = std::fabs(dz) < zJump ? 0.0 : 1.0;
        const double breaks = Flag(reach < 0.0) + Flag(reach > 1.0) + jump;
        const double xSpan = xEnd[k] - x[k];
        const double t0 = xSpan != 0.0 ? (GridX(lo, xMin, step, shiftX) - x[k]) / xSpan : 0.5;
        const double t1 = xSpan != 0.0 ? (GridX(lo + 1.0, xMin, step, shiftX) - x[k]) / xSpan : 0.5;
        // A pair within one grid point (reach 0) gives it the mean.
        const double z0 = reach == 0.0 ? (z[k] + zEnd[k]) / 2 : z[k] + dz * t0;
        const double z1 = z[k] + dz * t1;
        const double misses0 = breaks + (reach == 0.0 ? 0.0 : Outside(t0)) + OffRange(z0, zBottom, zTop);
        const double misses1 = breaks + Flag(reach == 0.0) + Outside(t1) + OffRange(z1, zBottom, zTop);
        const double slow = Flag(reach > 1.0) + (reach >= 0.0 ? jump : 0.0);
        zLow[k] = misses0 == 0.0 ? z0 + shiftZ : kEmpty;
        zNext[k] = slow != 0.0 ? notANumber : misses1 == 0.0 ? z1 + shiftZ : kEmpty;
        if constexpr (Collect) {
            tLow[k] = misses0 == 0.0 ? t0 : notANumber;
            tNext[k] = misses1 == 0.0 ? t1 : notANumber;
        }
    }
}

DIRECT_ROAD_CLONES
void PairOffers(const double* __restrict x, const double* __restrict z, const double* __restrict lowAt,
                const double* __restrict spanAt, double* __restrict zLow, double* __restrict zNext,
                std::size_t pairs, const PairGrid& grid) {
    OfferPairs<false>(x, z, lowAt, spanAt, zLow, zNext, nullptr, nullptr, pairs, grid);
}

DIRECT_ROAD_CLONES
void PairOffersWithPlaces(const double* __restrict x, const double* __restrict z,
                          const double* __restrict lowAt, const double* __restrict spanAt,
                          double* __restrict zLow, double* __restrict zNext, double* __restrict tLow,
                          double* __restrict tNext, std::size_t pairs, const PairGrid& grid) {
    OfferPairs<true>(x, z, lowAt, spanAt, zLow, zNext, tLow, tNext, pairs, grid);
}

// The heights of the profile: the grid points no pair reached are invalid.
DIRECT_ROAD_CLONES
void Heights(const double* __restrict work, double* __restrict z32, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        z32[i] = work[i] == kEmpty ? InvalidValue : work[i];
    }
}

// Four doubles, and four lanes of the other widths beside them: written
// once, built as two 128-bit halves or as one 256-bit vector.
using FourDoubles = double __attribute__((vector_size(32)));
using FourMasks = std::int64_t __attribute__((vector_size(32)));
using FourInts = std::int32_t __attribute__((vector_size(16)));
using FourShorts = std::int16_t __attribute__((vector_size(8)));

// The same four points at a time (the compiler leaves a branch in the
// loop above when it vectorises it on its own for 256-bit vectors).
DIRECT_ROAD_CLONES
void GridPositions(const double* __restrict x, const double* __restrict z, std::int32_t* __restrict first,
                   std::int32_t* __restrict last, std::size_t size, double shiftX, double xMin, double step) {
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        FourDoubles xs, zs;
        std::memcpy(&xs, x + i, sizeof xs);
        std::memcpy(&zs, z + i, sizeof zs);
        const FourDoubles g = (xs + shiftX - xMin) / step;
        const FourDoubles magnitude = g < 0.0 ? -g : g;
        const FourMasks near = magnitude < 1e9;
        const FourDoubles whole =
            __builtin_convertvector(__builtin_convertvector(near ? g : FourDoubles{}, FourInts), FourDoubles);
        const FourDoubles part = g - whole;
        const FourMasks valid = (xs <= kLastValid) & (zs <= kLastValid) & near;
        const FourDoubles one = {1.0, 1.0, 1.0, 1.0}, none = {}, refused = {-1.0, -1.0, -1.0, -1.0};
        const FourInts firsts =
            __builtin_convertvector(valid ? whole + (part > kTolerance ? one : none) : refused, FourInts);
        const FourInts lasts =
            __builtin_convertvector(valid ? whole - (-part > kTolerance ? one : none) : refused, FourInts);
        std::memcpy(first + i, &firsts, sizeof firsts);
        std::memcpy(last + i, &lasts, sizeof lasts);
    }
    GridPositionsOneByOne(x + i, z + i, first + i, last + i, size - i, shiftX, xMin, step);
}

// The codes: round(value), half away from zero, or SInvalidValue16 beyond
// the code range (and for what is not a number), written inline, since the
// library call would cost more than the rest; four at a time (the compiler
// leaves a branch in this loop when it vectorises it on its own for 256-bit
// vectors), the last few one by one, with the same steps.
DIRECT_ROAD_CLONES
void Codes(const double* __restrict z32, std::int16_t* __restrict codes, std::size_t n, double shift,
           double perCode) {
    constexpr double kLimit = CodeLimit16;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        FourDoubles z;
        std::memcpy(&z, z32 + i, sizeof z);
        const FourDoubles value = (z - shift) * perCode;
        const FourDoubles magnitude = value < 0.0 ? -value : value;
        const FourMasks inRange = magnitude < kLimit + 1.0;
        const FourDoubles bounded = inRange ? value : FourDoubles{};
        const FourDoubles whole =
            __builtin_convertvector(__builtin_convertvector(bounded, FourInts), FourDoubles);
        const FourDoubles fraction = bounded - whole;  // exact for this range
        const FourDoubles one = {1.0, 1.0, 1.0, 1.0}, none = {};
        const FourDoubles rounded = whole + (fraction >= 0.5 ? one : none) - (fraction <= -0.5 ? one : none);
        const FourMasks valid = inRange & (rounded <= kLimit) & (rounded >= -kLimit);
        const FourDoubles invalid = {SInvalidValue16, SInvalidValue16, SInvalidValue16, SInvalidValue16};
        const FourShorts stored =
            __builtin_convertvector(__builtin_convertvector(valid ? rounded : invalid, FourInts), FourShorts);
        std::memcpy(codes + i, &stored, sizeof stored);
    }
    for (; i < n; ++i) {
        const double value = (z32[i] - shift) * perCode;
        const bool inRange = std::fabs(value) < kLimit + 1.0;
        const double bounded = inRange ? value : 0.0;
        const double whole = static_cast<double>(static_cast<std::int32_t>(bounded));
        const double fraction = bounded - whole;
        const double rounded = whole + (fraction >= 0.5 ? 1.0 : 0.0) - (fraction <= -0.5 ? 1.0 : 0.0);
        const bool valid = inRange & (rounded <= kLimit) & (rounded >= -kLimit);
        codes[i] = static_cast<std::int16_t>(static_cast<std::int32_t>(valid ? rounded : SInvalidValue16));
    }
}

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
    const std::size_t size = Gather(points, r.NeedsReversedOrder());
    ConvertPoints(r, size, step);
    if (collect) {
        SamplePairs<true>(r, p, size, count, step);
    } else {
        SamplePairs<false>(r, p, size, count, step);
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
}

std::size_t DirectLineSampler::Gather(const std::vector<ImgLightPoint>& points, bool reversed) {
    const std::size_t n = points.size();
    float* column = AtLeast(points_.column, n);
    float* row = AtLeast(points_.row, n);
    std::int32_t* brightness = AtLeast(points_.brightness, n);
    // An entry with no point is not even a break in the line: it is
    // written and then overwritten by the next one. A list that runs
    // against the X direction is walked from its end.
    std::size_t size = 0;
    const auto gather = [&](const ImgLightPoint& point) {
        column[size] = point.x;
        row[size] = point.y;
        brightness[size] = point.brightness;
        size += ((point.x != kNoPoint) & (point.y != kNoPoint)) ? 1 : 0;
    };
    if (reversed) {
        std::for_each(points.rbegin(), points.rend(), gather);
    } else {
        std::for_each(points.begin(), points.end(), gather);
    }
    return size;
}

template <bool Roi, bool Half>
void DirectLineSampler::LocatePixels(const ReconstructionImgLightLine& r, std::size_t size, float columnLimit,
                                     float rowLimit) {
    float* __restrict column = points_.column.data();
    float* __restrict row = points_.row.data();
    std::int32_t* __restrict cell = AtLeast(points_.cell, size);
    std::int32_t* __restrict imageColumn = AtLeast(points_.image_column, size);
    std::int32_t* __restrict imageRow = AtLeast(points_.image_row, size);
    const float roiLeft = static_cast<float>(r.roi_left_), roiTop = static_cast<float>(r.roi_top_);
    const std::int32_t gridColumns = std::max(r.affine_columns_, 0);
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // Image pixels on the full sensor, their cell and the image coordinates
    // the point is stored with. A point off the grid (far, or not a number)
    // is worked through cell 0 with a column that is not a number, so its X
    // is not one either and the point is refused.
    for (std::size_t i = 0; i < size; ++i) {
        const float shiftedColumn = Roi ? column[i] + roiLeft : column[i];
        const float shiftedRow = Roi ? row[i] + roiTop : row[i];
        const float fullColumn = Half ? shiftedColumn * 2.0f : shiftedColumn;
        const float fullRow = Half ? shiftedRow * 2.0f : shiftedRow;
        const bool inside =
            (fullColumn >= 0.0f) & (fullRow >= 0.0f) & (fullColumn < columnLimit) & (fullRow < rowLimit);
        const std::int32_t wholeColumn = static_cast<std::int32_t>(inside ? fullColumn : 0.0f);
        const std::int32_t wholeRow = static_cast<std::int32_t>(inside ? fullRow : 0.0f);
        cell[i] = (wholeRow >> kCellShift) * gridColumns + (wholeColumn >> kCellShift);
        column[i] = inside ? fullColumn : notANumber;
        row[i] = fullRow;
        if constexpr (Half) {
            imageColumn[i] = StoredIndex(fullColumn / 2.0f), imageRow[i] = StoredIndex(fullRow / 2.0f);
        } else if constexpr (Roi) {
            imageColumn[i] = StoredIndex(fullColumn - roiLeft), imageRow[i] = StoredIndex(fullRow - roiTop);
        } else {
            imageColumn[i] = wholeColumn, imageRow[i] = wholeRow;  // below 65535 inside the grid
        }
    }
}

void DirectLineSampler::ConvertPoints(const ReconstructionImgLightLine& r, std::size_t size, double step) {
    const std::int32_t gridColumns = std::max(r.affine_columns_, 0), gridRows = std::max(r.affine_rows_, 0);
    // A grid without its cells refuses every point.
    const bool complete = static_cast<std::size_t>(gridColumns) * static_cast<std::size_t>(gridRows) > 0 &&
                          r.affine_grid_.size() >= static_cast<std::size_t>(gridColumns) * gridRows;
    const float columnLimit = complete ? static_cast<float>(gridColumns << kCellShift) : 0.0f;
    const float rowLimit = complete ? static_cast<float>(gridRows << kCellShift) : 0.0f;
    if (r.down_sample_) {
        r.roi_active_ ? LocatePixels<true, true>(r, size, columnLimit, rowLimit)
                      : LocatePixels<false, true>(r, size, columnLimit, rowLimit);
    } else {
        r.roi_active_ ? LocatePixels<true, false>(r, size, columnLimit, rowLimit)
                      : LocatePixels<false, false>(r, size, columnLimit, rowLimit);
    }
    const ReconstructionImgLightLine::AffineCell noCell{};
    const ReconstructionImgLightLine::AffineCell* cells = complete ? r.affine_grid_.data() : &noCell;
    double* x = AtLeast(points_.x, size);
    double* z = AtLeast(points_.z, size);
    AffineStep(cells, points_.cell.data(), points_.column.data(), points_.row.data(), x, z, size);
    GridPositions(x, z, AtLeast(points_.first, size), AtLeast(points_.last, size), size, r.shift_x_,
                  r.measuring_area_[0], step);
}

// Linear resampling of consecutive point pairs onto the uniform grid. A
// pair that breaks the line (gap, row jump, refused point) adds nothing; a
// pair wider than four grid points or with a height jump of ten steps or
// more keeps its two ends; a pair within one grid point gives its mean; the
// common pair reaches one or two grid points from its first one (`low`).
// The larger height wins a grid point that two pairs reach; its brightness
// is the last one kept there.
template <bool Collect>
void DirectLineSampler::SamplePairs(const ReconstructionImgLightLine& r, ProfileData& p, std::size_t size,
                                    std::int32_t count, double step) {
    if (size < 2) {
        return;
    }
    const std::size_t pairs = size - 1;
    const Points& in = points_;
    std::int32_t* low = AtLeast(pairs_.low, pairs);
    std::int32_t* span = AtLeast(pairs_.span, pairs);
    double* lowAt = AtLeast(pairs_.low_at, pairs);
    double* spanAt = AtLeast(pairs_.span_at, pairs);
    JoinPairs(in.first.data(), in.last.data(), in.image_column.data(), in.image_row.data(), low, span, lowAt,
              spanAt, pairs, count);
    const double xMin = r.measuring_area_[0], shiftX = r.shift_x_, shiftZ = r.shift_z_;
    const double zBottom = p.z_bottom, zTop = p.z_top, zJump = 10.0 * step;
    double* zLow = AtLeast(pairs_.z_low, pairs);
    double* zNext = AtLeast(pairs_.z_next, pairs);
    double* tLow = Collect ? AtLeast(pairs_.t_low, pairs) : nullptr;
    double* tNext = Collect ? AtLeast(pairs_.t_next, pairs) : nullptr;
    const PairGrid grid{xMin, shiftX, shiftZ, step, zBottom, zTop, zJump};
    if constexpr (Collect) {
        PairOffersWithPlaces(in.x.data(), in.z.data(), lowAt, spanAt, zLow, zNext, tLow, tNext, pairs, grid);
    } else {
        PairOffers(in.x.data(), in.z.data(), lowAt, spanAt, zLow, zNext, pairs, grid);
    }
    // The pairs' heights onto the grid, in order: neighbouring pairs share
    // grid points. A wide pair or a jump takes the slow road.
    double* work = work_.data();
    std::uint8_t* intensity = Collect ? p.intensity.data() : nullptr;
    const double* x = in.x.data();
    const double* z = in.z.data();
    const std::int32_t* brightness = in.brightness.data();
    const auto store = [&](std::int32_t i, double height, bool reached, double level) {
        const bool kept = reached & !(height < zBottom || height > zTop);
        const double candidate = kept ? height + shiftZ : kEmpty;
        work[i] = work[i] < candidate ? candidate : work[i];
        if constexpr (Collect) {
            intensity[i] = kept ? static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0)) : intensity[i];
        }
    };
    for (std::size_t k = 0; k < pairs; ++k) {
        const std::int32_t lo = low[k];
        if (std::isnan(zNext[k])) [[unlikely]] {
            const std::int32_t hi = lo + span[k];
            if (span[k] > 4 || std::fabs(z[k + 1] - z[k]) >= zJump) {
                store(lo, z[k], true, brightness[k]);
                store(hi, z[k + 1], true, brightness[k + 1]);
                continue;
            }
            const double xSpan = x[k + 1] - x[k];
            for (std::int32_t i = lo; i <= hi; ++i) {
                const double t = xSpan != 0.0 ? (GridX(i, xMin, step, shiftX) - x[k]) / xSpan : 0.5;
                store(i, z[k] + (z[k + 1] - z[k]) * t, InT(t),
                      std::trunc(brightness[k] + (brightness[k + 1] - brightness[k]) * t));
            }
            continue;
        }
        work[lo] = work[lo] < zLow[k] ? zLow[k] : work[lo];
        work[lo + 1] = work[lo + 1] < zNext[k] ? zNext[k] : work[lo + 1];
        if constexpr (Collect) {
            const std::int32_t db = brightness[k + 1] - brightness[k];
            if (!std::isnan(tLow[k])) {
                const double level = span[k] == 0 ? std::trunc((brightness[k] + brightness[k + 1]) / 2.0)
                                                  : std::trunc(brightness[k] + db * tLow[k]);
                intensity[lo] = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
            }
            if (!std::isnan(tNext[k])) {
                const double level = std::trunc(brightness[k] + db * tNext[k]);
                intensity[lo + 1] = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
            }
        }
    }
}

void DirectLineSampler::Encode(ProfileData& p) const {
    const std::size_t n = p.profile_data_z32.size();
    double* z32 = p.profile_data_z32.data();
    Heights(work_.data(), z32, n);
    if (p.resolution_z == 0.0) {
        p.profile_data_z.clear();  // no codes without a Z resolution
        return;
    }
    p.profile_data_z.resize(n);
    Codes(z32, p.profile_data_z.data(), n, p.alignment_shift_z, 1.0 / p.resolution_z);
}

}  // namespace Quorvane::scan
