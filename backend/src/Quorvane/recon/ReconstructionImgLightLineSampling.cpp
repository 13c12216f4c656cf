// Calibrated line points into profiles: placement by image column, or
// linear resampling onto a uniform X grid that refuses to bridge gaps.

#include "Quorvane/recon/FixedPoint.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Quorvane::scan {
namespace {

// Fills a ProfileData from one line of light points given in millimetres or in integer codes. The
// samplers copy the header, prepare the arrays with ColumnLayout or UniformLayout, then write the
// points. Sample method 0 files points under their image column, method 1 interpolates between
// neighbouring points onto the grid, and another value stores no points. Tilted lines held one
// entry per column go on to SampleXDirect or SampleXDirectNoEncode, which need the grid laid out
// beforehand. A result of 1 does not promise that a point was stored, since an empty grid also
// counts as success.
constexpr double kLastValid = 999999999.0;
// Used both as a distance in grid steps and as a margin on the interpolation weight, so rounding
// noise neither loses nor adds a grid point.
constexpr double kTolerance = 0.001;

// Only the upper end is tested, because empty coordinates are marked by huge values. NaN fails
// both comparisons and is rejected as well.
bool ValidMillimetre(double x, double z) { return x <= kLastValid && z <= kLastValid; }
// Codes from 31999 upwards count as "no measurement"; 31998 is the largest usable code.
bool ValidCode(std::int32_t code) { return code < 31999 && code >= -CodeLimit16; }

// Grid points: N for a step that rounds to at least one X code; false
// otherwise, so a step of no whole X code is never divided by.
bool GridSize(double step, double xResolution, double xMin, double xMax, std::int32_t& count) {
    // The negated comparison also catches a NaN resolution, which a plain "<= 0" test would let
    // through.
    if (!(xResolution > 0.0) || !std::isfinite(step)) {
        return false;
    }
    // The step is snapped to whole X codes before counting. With a resolution of 0.25 and a step
    // of 0.5, q is 2.
    const double q = std::round(step / xResolution);
    if (!(q >= 1.0)) {
        return false;
    }
    const double n = (xMax - xMin) / (q * xResolution);
    // An inverted range gives a negative n and NaN fails the first test. The upper limit keeps the
    // cast to int32 in range and bounds the arrays sized from it.
    if (!(n >= 0.0) || n > 1e7) {
        return false;
    }
    // A partial last step earns a grid point of its own unless it is only rounding noise. A range
    // of 5.2 with a step of 0.5 gives n = 10.4 and a count of 11, while 10.0005 stays at 10. An
    // empty range yields 0 and still returns true.
    count = static_cast<std::int32_t>(n) + (n - std::trunc(n) > kTolerance ? 1 : 0);
    return true;
}

// lo rounds up, hi rounds down, each with the 0.001 tolerance; false for
// positions that are not finite or far off the grid.
bool PairRange(double gp, double gq, std::int32_t& lo, std::int32_t& hi) {
    // Written as negated "less than" so that NaN and infinity fail too; converting such values to
    // int32 would be undefined behaviour.
    if (!(std::fabs(gp) < 1e9) || !(std::fabs(gq) < 1e9)) {
        return false;
    }
    // The cast truncates toward zero, which is already a round up for negative positions, so only
    // positive ones need the increment: 2.3 becomes 3, -0.5 becomes 0 and 3.0005 stays at 3.
    lo = static_cast<std::int32_t>(gp);
    if (gp - lo > kTolerance) {
        ++lo;
    }
    // Here truncation is already a round down for positive positions, and the correction serves
    // negative ones: 5.7 becomes 5, -0.5 becomes -1. When no grid point lies between the two
    // positions the result has lo > hi, as for 2.3 and 2.6, which give 3 and 2. Callers must
    // handle that case.
    hi = static_cast<std::int32_t>(gq);
    if (hi - gq > kTolerance) {
        --hi;
    }
    return true;
}

// Tells whether a grid point lies between the two measured points, so values are not extrapolated
// beyond them. An infinite or NaN weight, as left by a division by zero, is rejected too.
bool InT(double t) { return t >= -kTolerance && t <= 1.0 + kTolerance; }

// Interpolates and drops the fraction: 10 and 21 at t = 0.5 give 15.5, stored as 15. The clamp
// keeps the cast in range when t lies slightly outside 0 to 1.
std::uint8_t Blend(double bp, double bq, double t) {
    const double value = std::trunc(bp + (bq - bp) * t);
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

void ApplyHeader(ProfileData& profile, const ReconstructionImgLightLine& r, bool zFromRotated, bool withIndexes) {
    profile.alignment_angle_x = r.angle_x_;
    profile.alignment_angle_y = r.angle_y_;
    profile.alignment_angle_z = r.angle_z_;
    profile.alignment_shift_x = r.shift_x_;
    profile.alignment_shift_y = r.shift_y_;
    profile.alignment_shift_z = r.shift_z_;
    // These limits are more than header data: SampleLightLine2 and SampleLightLine read them back
    // after the layout step to discard heights outside them. Changing their source or resetting
    // them in between changes which points survive.
    profile.z_bottom = zFromRotated ? r.rotated_bounds_[2] : r.measuring_area_[2];
    profile.z_top = zFromRotated ? r.rotated_bounds_[3] : r.measuring_area_[3];
    profile.has_exposure_index = withIndexes;
}

// Uniform grid layout, reused in place when it still fits.
void UniformLayout(ProfileData& p, const ReconstructionImgLightLine& r, std::int32_t count, double step,
                   bool codes, bool withIndexes, bool collect, bool rebuild) {
    const std::size_t n = static_cast<std::size_t>(count);
    const double xMin = r.measuring_area_[0];
    // Reuse requires the same start, point count, intensity setting and height array size;
    // otherwise everything is rebuilt below. The X positions are left as they are on this path.
    if (!rebuild && p.uniform_sampling && p.x_begin == xMin && p.profile_data_x32.size() == n &&
        p.has_intensity == collect && (!codes || p.profile_data_z.size() == n) &&
        (codes || p.profile_data_z32.size() == n)) {
        std::fill(p.y_values.begin(), p.y_values.end(), 0.0);
        p.y_values.resize(n, 0.0);
        // Old heights have to be wiped. StoreLarger and StoreLargerCode keep a larger stored
        // value, so a height left from the previous line could win over a new one.
        if (codes) {
            std::fill(p.profile_data_z.begin(), p.profile_data_z.end(), SInvalidValue16);
        } else {
            std::fill(p.profile_data_z32.begin(), p.profile_data_z32.end(), InvalidValue);
        }
        if (withIndexes) {
            p.exposure_index.assign(n, InvalidExposureIndex);
        }
        if (collect) {
            p.intensity.assign(n, 0);
            p.has_intensity = true;
        }
        return;
    }
    p.Clear();
    p.resolution = step;
    p.uniform_sampling = true;
    p.has_intensity = collect;
    p.resolution_z = r.z_resolution_;
    p.x_begin = xMin;
    // The end lies one step past the last grid point: 11 points from 0 with a step of 0.5 end at
    // 5.0, while x_end is 5.5.
    p.x_end = xMin + count * step;
    if (codes) {
        p.profile_data_z.assign(n, SInvalidValue16);
    } else {
        p.profile_data_z32.assign(n, InvalidValue);
    }
    // Grid positions are kept in millimetres even when the heights are codes. They are computed
    // from the index rather than by repeated addition, so rounding errors do not build up along
    // the line.
    p.profile_data_x32.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        p.profile_data_x32[i] = xMin + static_cast<double>(i) * step;
    }
    p.y_values.assign(n, 0.0);
    if (withIndexes) {
        p.exposure_index.assign(n, InvalidExposureIndex);
    }
    if (collect) {
        p.intensity.assign(n, 0);
    }
}

// One entry per image column.
void ColumnLayout(ProfileData& p, const ReconstructionImgLightLine& r, std::uint32_t count, bool codes,
                  bool withIndexes, bool collect, bool rebuild) {
    const std::size_t n = count;
    const bool fits = codes ? p.profile_data_x.size() == n : p.profile_data_x32.size() == n;
    // A uniform grid may happen to have as many entries as there are columns, so matching size
    // alone is not enough to reuse the arrays. This path does not prepare exposure_index; callers
    // that want indexes pass rebuild as true.
    if (!rebuild && fits && !p.uniform_sampling) {
        if (codes) {
            std::fill(p.profile_data_x.begin(), p.profile_data_x.end(), SInvalidValue16);
            p.profile_data_z.assign(n, SInvalidValue16);
        } else {
            std::fill(p.profile_data_x32.begin(), p.profile_data_x32.end(), InvalidValue);
            p.profile_data_z32.assign(n, InvalidValue);
        }
        p.y_values.assign(n, 0.0);
    } else {
        p.Clear();
        if (codes) {
            p.profile_data_x.assign(n, SInvalidValue16);
            p.profile_data_z.assign(n, SInvalidValue16);
        } else {
            p.profile_data_x32.assign(n, InvalidValue);
            p.profile_data_z32.assign(n, InvalidValue);
        }
        p.y_values.assign(n, 0.0);
        if (withIndexes) {
            p.exposure_index.assign(n, InvalidExposureIndex);
        }
        p.x_begin = r.rotated_bounds_[0];
        p.x_end = r.rotated_bounds_[1];
    }
    if (collect) {
        p.has_intensity = true;
        p.intensity.assign(n, 0);
    }
}

// The stored value wins when it is already larger (an empty slot never does).
void StoreLarger(double& slot, double value) {
    // An empty slot holds a value above kLastValid, which would beat a real height in a plain
    // comparison, so emptiness is tested first.
    if (slot > kLastValid || value > slot) {
        slot = value;
    }
}

void StoreLargerCode(std::int16_t& slot, double value) {
    // The fraction is cut toward zero before conversion: 105.9 becomes 105 and -105.9 becomes
    // -105. A result equal to the invalid marker leaves the slot untouched instead of erasing a
    // good height.
    const std::int16_t code = CodeOf(std::trunc(value));
    if (code == SInvalidValue16) {
        return;
    }
    if (slot >= 31999 || code > slot) {
        slot = code;
    }
}

// Keeps the maximum, so the arrays must start at 0. The bounds test turns the call into a no-op
// when no intensity array was allocated.
void KeepBrighter(std::vector<std::uint8_t>& intensity, std::size_t index, std::uint8_t value) {
    if (index < intensity.size() && value > intensity[index]) {
        intensity[index] = value;
    }
}

// A rotated point of the compact lists, in millimetres and codes.
struct RotatedPoint {
    double x, z, y;
    std::int32_t x_code, z_code;
    std::int32_t column, row;
    double brightness;
};

}  // namespace

// Gives callers the same count that the grid samplers use. On false, count keeps its previous
// value.
bool ReconstructionImgLightLine::UniformGridCount(double step, double xResolution, double xMin, double xMax,
                                                  std::int32_t& count) {
    return GridSize(step, xResolution, xMin, xMax, count);
}

// Millimetre sampler for a compact list, in which points carry their own column and missing
// columns are simply absent. Returns 0 for a null profile or an impossible grid, and 1 otherwise,
// even if the list holds fewer than two points and the grid stays empty.
std::int32_t ReconstructionImgLightLine::SampleLightLine2(const std::vector<LightPointFPGA>& points,
                                                          const ProfilePtr& profilePtr, std::uint32_t count,
                                                          double step, std::int32_t sampleMethod,
                                                          bool collect) {
    if (!profilePtr) {
        return 0;
    }
    ProfileData& p = *profilePtr;
    ApplyHeader(p, *this, true, false);
    p.resolution_z = z_resolution_;
    const bool rotating = IsRotating();
    const std::array<float, 9>& rot = tilt_rotation_;
    const double xMin = measuring_area_[0], xMax = measuring_area_[1];
    if (sampleMethod == 0) {
        p.resolution_x = x_resolution_;
        ColumnLayout(p, *this, count, false, false, collect, false);
        for (const LightPointFPGA& point : points) {
            if (point.column >= p.profile_data_x32.size() || !ValidMillimetre(point.x, point.z)) {
                continue;
            }
            // The slot comes from the point's column, not from its place in the list. If two
            // points share a column, the later one sets the position while the larger brightness
            // is kept.
            const std::size_t j = point.column;
            if (rotating) {
                // Matrix elements 1, 4 and 7 are left out because a point has no Y of its own; Y
                // appears only through the rotation.
                p.profile_data_x32[j] = rot[0] * point.x + rot[2] * point.z + shift_x_;
                p.y_values[j] = rot[3] * point.x + rot[5] * point.z;
                p.profile_data_z32[j] = rot[6] * point.x + rot[8] * point.z + shift_z_;
            } else {
                const double x = point.x + shift_x_;
                // The limits are exclusive and apply to the shifted X. A point lying exactly on a
                // border is skipped together with its brightness, so its column stays empty.
                if (!(x > xMin && x < xMax)) {
                    continue;
                }
                p.profile_data_x32[j] = x;
                p.profile_data_z32[j] = point.z + shift_z_;
            }
            if (collect) {
                KeepBrighter(p.intensity, j, point.brightness);
            }
        }
        return 1;
    }
    if (sampleMethod != 1) {
        return 1;
    }
    std::int32_t n = 0;
    if (!GridSize(step, x_resolution_, xMin, xMax, n)) {
        return 0;
    }
    UniformLayout(p, *this, n, step, false, false, collect, false);
    if (points.size() < 2) {
        return 1;
    }
    const double zBottom = p.z_bottom, zTop = p.z_top;
    // Rotates without adding the shifts. X gets its shift when grid positions are computed, and Z
    // only when a height is stored.
    const auto value = [&](const LightPointFPGA& q, double& x, double& z, double& y) {
        if (rotating) {
            x = rot[0] * q.x + rot[2] * q.z;
            z = rot[6] * q.x + rot[8] * q.z;
            y = rot[3] * q.x + rot[5] * q.z;
        } else {
            x = q.x, z = q.z, y = 0.0;
        }
    };
    double* z32 = p.profile_data_z32.data();
    const auto store = [&](std::int32_t i, double z, double y, double brightness) {
        // The limits are compared with the height before shift_z_ is added. Moving the shift ahead
        // of this test would move the accepted band.
        if (z < zBottom || z > zTop) {
            return;
        }
        // Several pairs can reach the same grid point where the line folds back; the larger height
        // stays.
        StoreLarger(z32[i], z + shift_z_);
        if (rotating) {
            p.y_values[static_cast<std::size_t>(i)] = y;
        }
        if (collect) {
            p.intensity[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(brightness, 0.0, 255.0));
        }
    };
    // Every consecutive pair, the last one included.
    for (std::size_t k = 1; k < points.size(); ++k) {
        const LightPointFPGA& a = points[k - 1];
        const LightPointFPGA& b = points[k];
        // This is the gap test: neighbours in the list may be at most one column and four rows
        // apart. Columns 10 and 12 mean that 11 is missing, so nothing is drawn between them. The
        // casts to int keep the differences signed.
        if (std::abs(static_cast<int>(a.column) - static_cast<int>(b.column)) > 1 ||
            std::abs(static_cast<int>(a.row) - static_cast<int>(b.row)) > 4 || !ValidMillimetre(a.x, a.z) ||
            !ValidMillimetre(b.x, b.z)) {
            continue;
        }
        double xp, zp, yp, xq, zq, yq;
        value(a, xp, zp, yp);
        value(b, xq, zq, yq);
        const double gp = (xp + shift_x_ - xMin) / step, gq = (xq + shift_x_ - xMin) / step;
        std::int32_t lo = 0, hi = 0;
        if (!PairRange(gp, gq, lo, hi)) {
            continue;
        }
        // lo > hi has two causes. A pair running from 5.7 back to 2.3 gives 6 and 2, becomes 2 to
        // 6, and the weight test later drops 2 and 6. A pair between grid points, such as 2.3 and
        // 2.6, becomes 2 to 3, and interpolation rejects both.
        if (lo > hi) {
            std::swap(lo, hi);
        }
        // A pair that leaves the grid is dropped whole, not clipped: with n = 100, a pair covering
        // 98 to 100 writes nothing at 98 or 99.
        if (lo < 0 || hi >= n) {
            continue;
        }
        // Without tilt, a pair five or more steps wide, or with a height jump of at least ten
        // steps, is not joined by a slope. Only the two end slots receive measured heights; the
        // slots between them get nothing from this pair.
        if (!rotating && (hi - lo > 4 || std::fabs(zq - zp) >= 10.0 * step)) {
            store(lo, zp, yp, a.brightness);
            store(hi, zq, yq, b.brightness);
            continue;
        }
        // With a single grid point in reach the plain mean of both points is stored, wherever
        // between them the grid point lies.
        if (lo == hi) {
            store(lo, (zp + zq) / 2, (yp + yq) / 2, std::trunc((a.brightness + b.brightness) / 2.0));
            continue;
        }
        const double span = xq - xp;
        const std::int32_t last = std::min(hi + 1, n) - 1;
        for (std::int32_t i = lo; i <= last; ++i) {
            // The shift is removed from the grid position because xp does not contain it. Two
            // points with equal X would divide by zero, so the midpoint is used: both at 2.5 steps
            // give slots 2 and 3, which both receive the mean.
            const double t = span != 0.0 ? (p.profile_data_x32[static_cast<std::size_t>(i)] - shift_x_ - xp) / span : 0.5;
            if (!InT(t)) {
                continue;
            }
            store(i, zp + (zq - zp) * t, yp + (yq - yp) * t, std::trunc(a.brightness + (b.brightness - a.brightness) * t));
        }
    }
    p.uniform_sampling = true;
    return 1;
}

// Code counterpart of SampleLightLine2 for the compact list. Heights stay integer codes without
// the shift, and the header takes its Z limits from the measuring area instead of the rotated
// bounds.
std::int32_t ReconstructionImgLightLine::SampleLightLineNoEncode(const std::vector<LightPointFPGA>& points,
                                                                 const ProfilePtr& profilePtr, std::uint32_t count,
                                                                 double step, std::int32_t sampleMethod,
                                                                 bool collect) {
    if (!profilePtr) {
        return 0;
    }
    ProfileData& p = *profilePtr;
    ApplyHeader(p, *this, false, false);
    const bool rotating = IsRotating();
    const std::array<float, 9>& a = tilt_rotation_codes_;
    const std::array<float, 9>& rot = tilt_rotation_;
    const double xMin = measuring_area_[0], xMax = measuring_area_[1];
    // x_resolution_ is a divisor below, so zero, negative and NaN values must stop here.
    if (!(x_resolution_ > 0.0) || !(z_resolution_ > 0.0)) {
        return 0;
    }
    if (sampleMethod == 0) {
        p.resolution_x = x_resolution_;
        p.resolution_z = z_resolution_;
        ColumnLayout(p, *this, count, true, false, collect, false);
        // Converts the X limits to codes. Codes do not contain the shift, so it is subtracted
        // first: a limit of -10 with a shift of 2 and a resolution of 0.25 becomes -48.
        const double xlo = std::round((xMin - shift_x_) / x_resolution_);
        const double xhi = std::round((xMax - shift_x_) / x_resolution_);
        for (const LightPointFPGA& point : points) {
            if (point.column >= p.profile_data_x.size() || !ValidCode(point.x_code) || !ValidCode(point.z_code)) {
                continue;
            }
            const std::size_t j = point.column;
            const double xr = point.x_code, zr = point.z_code;
            if (rotating) {
                p.profile_data_x[j] = CodeOf(std::trunc(a[0] * xr + a[2] * zr));
                p.profile_data_z[j] = CodeOf(std::trunc(a[6] * xr + a[8] * zr));
                p.y_values[j] = a[3] * xr + a[5] * zr + shift_y_;
            } else {
                if (!(xr > xlo && xr < xhi)) {
                    continue;
                }
                p.profile_data_x[j] = point.x_code;
                p.profile_data_z[j] = point.z_code;
            }
            if (collect) {
                KeepBrighter(p.intensity, j, point.brightness);
            }
        }
        return 1;
    }
    if (sampleMethod != 1) {
        return 1;
    }
    std::int32_t n = 0;
    if (!GridSize(step, x_resolution_, xMin, xMax, n)) {
        return 0;
    }
    UniformLayout(p, *this, n, step, true, false, collect, false);
    if (points.size() < 2) {
        return 1;
    }
    // Code of the first grid point, with the shift taken out so that it can be compared directly
    // with point codes.
    const double xb = std::round((xMin - shift_x_) / x_resolution_);
    // Grid steps per X code. With xb = -48, a resolution of 0.25 and a step of 0.5, one code is
    // half a step, and code -43 lies at (-43 + 48) * 0.5 = 2.5.
    const double perCode = x_resolution_ / step;
    // On a tilted sensor the codes themselves are rotated: the FPGA road
    // delivers codes only.
    const auto rotated = [&](const LightPointFPGA& q, RotatedPoint& out) {
        out.column = q.column, out.row = q.row, out.brightness = q.brightness;
        if (!ValidCode(q.x_code) || !ValidCode(q.z_code)) {
            return false;
        }
        if (!rotating) {
            out.x_code = q.x_code, out.z_code = q.z_code, out.y = 0.0;
            return true;
        }
        const double xr = q.x_code, zr = q.z_code;
        // Each point is rotated and cut to a whole code before interpolation.
        // SampleXDirectNoEncode instead keeps fractions until the end, so the two can differ
        // slightly for the same points.
        out.x_code = CodeOf(std::trunc(a[0] * xr + a[2] * zr));
        out.z_code = CodeOf(std::trunc(a[6] * xr + a[8] * zr));
        const double x = xr * x_resolution_, z = zr * z_resolution_;
        out.y = rot[3] * x + rot[5] * z + shift_y_;
        // A valid input can still leave the code range through rotation, so the rotated codes are
        // checked again before use.
        return out.x_code != SInvalidValue16 && out.z_code != SInvalidValue16;
    };
    std::int16_t* zCodes = p.profile_data_z.data();
    RotatedPoint pp{}, qq{};
    for (std::size_t k = 1; k < points.size(); ++k) {
        const LightPointFPGA& first = points[k - 1];
        const LightPointFPGA& second = points[k];
        if (std::abs(static_cast<int>(first.column) - static_cast<int>(second.column)) > 1 ||
            std::abs(static_cast<int>(first.row) - static_cast<int>(second.row)) > 4) {
            continue;
        }
        // pp and qq are reused between iterations. Their contents count only when both calls
        // return true, and the short-circuit evaluation guarantees that before the height codes
        // are read.
        if (!rotated(first, pp) || !rotated(second, qq) || std::abs(pp.z_code) > CodeLimit16 ||
            std::abs(qq.z_code) > CodeLimit16) {
            continue;
        }
        const double gp = (pp.x_code - xb) * perCode, gq = (qq.x_code - xb) * perCode;
        std::int32_t lo = 0, hi = 0;
        if (!PairRange(gp, gq, lo, hi)) {
            continue;
        }
        if (lo > hi) {
            std::swap(lo, hi);
        }
        // Besides pairs leaving the grid, this skips pairs that start at the last grid point. With
        // n = 100, slot 99 is filled only by a pair whose lo is 98 or less.
        if (hi >= n || lo < 0 || lo >= n - 1) {
            continue;
        }
        // Two points at nearly the same position would make the divisor vanish, so they take the
        // fixed weight 0.5.
        const bool same = std::fabs(gq - gp) < kTolerance;
        const std::int32_t last = std::min(hi + 1, n) - 1;
        for (std::int32_t i = lo; i <= last; ++i) {
            // From 2.5 to 4.5 the grid points are 3 and 4, with weights 0.25 and 0.75. Height
            // codes 100 and 120 then give 105 and 115.
            const double t = same ? 0.5 : (i - gp) / (gq - gp);
            if (!InT(t)) {
                continue;
            }
            StoreLargerCode(zCodes[i], pp.z_code + (qq.z_code - pp.z_code) * t);
            if (rotating) {
                p.y_values[static_cast<std::size_t>(i)] = pp.y + (qq.y - pp.y) * t;
            }
            if (collect) {
                p.intensity[static_cast<std::size_t>(i)] = Blend(pp.brightness, qq.brightness, t);
            }
        }
    }
    p.uniform_sampling = true;
    return 1;
}

// Code sampler for a list with one entry per image column and a parallel list of exposure indexes.
// Both lists must have the same length; a mismatch leaves an empty column profile and returns 0,
// whichever sample method was asked for.
std::int32_t ReconstructionImgLightLine::SampleLightLineNoEncode(const LightPointLine& line,
                                                                 const ProfilePtr& profilePtr,
                                                                 const std::vector<std::uint32_t>& indexes,
                                                                 std::uint32_t count, double step,
                                                                 std::int32_t sampleMethod, bool collect) {
    if (!profilePtr) {
        return 0;
    }
    ProfileData& p = *profilePtr;
    ApplyHeader(p, *this, true, true);
    const bool rotating = IsRotating();
    const std::array<float, 9>& a = tilt_rotation_codes_;
    const std::vector<LightPoint>& points = line.second;
    if (indexes.size() != points.size()) {
        // No exposure belongs to any point: the profile carries no point.
        ColumnLayout(p, *this, count, true, true, collect, true);
        return 0;
    }
    if (sampleMethod == 0) {
        ColumnLayout(p, *this, count, true, true, collect, true);
        // The list position is the column here. Taking the shorter length protects both the point
        // list and the profile arrays when count differs from the number of points.
        const std::size_t columns = std::min(points.size(), p.profile_data_x.size());
        for (std::size_t j = 0; j < columns; ++j) {
            const LightPoint& point = points[j];
            if (!ValidCode(point.x_code) || !ValidCode(point.z_code)) {
                continue;
            }
            const double xr = point.x_code, zr = point.z_code;
            if (rotating) {
                p.profile_data_x[j] = CodeOf(std::trunc(a[0] * xr + a[2] * zr));
                p.profile_data_z[j] = CodeOf(std::trunc(a[6] * xr + a[8] * zr));
                p.y_values[j] = a[3] * xr + a[5] * zr + shift_y_;
            } else {
                p.profile_data_x[j] = point.x_code;
                p.profile_data_z[j] = point.z_code;
            }
            // Reached only for valid points, so an empty column keeps InvalidExposureIndex.
            p.exposure_index[j] = indexes[j];
            if (collect) {
                KeepBrighter(p.intensity, j, point.brightness);
            }
        }
        return 1;
    }
    if (sampleMethod != 1) {
        return 1;
    }
    std::int32_t n = 0;
    if (!GridSize(step, x_resolution_, measuring_area_[0], measuring_area_[1], n)) {
        return 0;
    }
    UniformLayout(p, *this, n, step, true, true, collect, false);
    // A line without points is a success with an empty grid. The test has to come before the
    // tilted branch, because SampleXDirectNoEncode returns 0 for such a line.
    if (line.first == 0) {
        return 1;
    }
    if (rotating) {
        return SampleXDirectNoEncode(line, profilePtr, indexes, count, step, collect);
    }
    const double xb = std::round((measuring_area_[0] - shift_x_) / x_resolution_);
    const double perCode = x_resolution_ / step;
    std::int16_t* zCodes = p.profile_data_z.data();
    for (std::size_t k = 1; k < points.size(); ++k) {
        const LightPoint& first = points[k - 1];
        const LightPoint& second = points[k];
        // Only rows are compared, since neighbouring entries are neighbouring columns by position.
        // A gap shows up as an invalid entry, which breaks the pairs on both sides of it.
        if (std::abs(static_cast<int>(first.row) - static_cast<int>(second.row)) > 4 || !ValidCode(first.z_code) ||
            !ValidCode(second.z_code) || !ValidCode(first.x_code) || !ValidCode(second.x_code)) {
            continue;
        }
        const double gp = (first.x_code - xb) * perCode, gq = (second.x_code - xb) * perCode;
        std::int32_t lo = 0, hi = 0;
        // No swap here, unlike the compact-list form: pairs running backwards and pairs with no
        // grid point between them are both skipped.
        if (!PairRange(gp, gq, lo, hi) || lo > hi || hi >= n || lo < 0 || lo >= n - 1) {
            continue;
        }
        const bool same = std::fabs(gq - gp) < kTolerance;
        for (std::int32_t i = lo; i <= hi; ++i) {
            const double t = same ? 0.5 : (i - gp) / (gq - gp);
            if (!InT(t)) {
                continue;
            }
            const double z = first.z_code + (second.z_code - first.z_code) * t;
            if (std::fabs(z) > 31999.0) {
                continue;
            }
            // Overwrites whatever is there, so the last pair reaching a grid point decides its
            // height, whereas brightness keeps the maximum.
            zCodes[i] = CodeOf(std::trunc(z));
            // The exposure of the nearer point is recorded; an exact midpoint goes to the second
            // one.
            p.exposure_index[static_cast<std::size_t>(i)] = t < 0.5 ? indexes[k - 1] : indexes[k];
            if (collect) {
                KeepBrighter(p.intensity, static_cast<std::size_t>(i), Blend(first.brightness, second.brightness, t));
            }
        }
    }
    p.uniform_sampling = true;
    return 1;
}

std::int32_t ReconstructionImgLightLine::SampleLightLine(const LightPointLine& line, const ProfilePtr& profilePtr,
                                                         std::uint32_t count, double step,
                                                         std::int32_t sampleMethod, bool collect) {
    return SampleLightLine(line, profilePtr, {}, count, step, sampleMethod, collect);
}

// Millimetre sampler for one entry per column. Exposure indexes also change its behaviour: the
// profile is rebuilt instead of reused, and pairs running backwards are skipped instead of
// swapped.
std::int32_t ReconstructionImgLightLine::SampleLightLine(const LightPointLine& line, const ProfilePtr& profilePtr,
                                                         const std::vector<std::uint32_t>& indexes,
                                                         std::uint32_t count, double step,
                                                         std::int32_t sampleMethod, bool collect) {
    // The form without exposure indexes passes an empty list.
    if (!profilePtr) {
        return 0;
    }
    ProfileData& p = *profilePtr;
    const std::vector<LightPoint>& points = line.second;
    const bool withIndexes = !indexes.empty();
    if (withIndexes) {
        p.Clear();
    }
    ApplyHeader(p, *this, true, withIndexes);
    // The indexes cannot be matched to points, so an empty column profile without indexes or
    // intensity is left behind.
    if (withIndexes && indexes.size() != points.size()) {
        ColumnLayout(p, *this, count, false, false, false, true);
        return 0;
    }
    const bool rotating = IsRotating();
    const std::array<float, 9>& rot = tilt_rotation_;
    if (sampleMethod == 0) {
        ColumnLayout(p, *this, count, false, withIndexes, collect, withIndexes);
        const std::size_t columns = std::min(points.size(), p.profile_data_x32.size());
        for (std::size_t j = 0; j < columns; ++j) {
            const LightPoint& point = points[j];
            if (!ValidMillimetre(point.x, point.z)) {
                continue;
            }
            if (rotating) {
                p.profile_data_x32[j] = rot[0] * point.x + rot[2] * point.z + shift_x_;
                p.y_values[j] = rot[3] * point.x + rot[5] * point.z;
                p.profile_data_z32[j] = rot[6] * point.x + rot[8] * point.z + shift_z_;
            } else {
                p.profile_data_x32[j] = point.x + shift_x_;
                p.profile_data_z32[j] = point.z + shift_z_;
            }
            if (withIndexes) {
                p.exposure_index[j] = indexes[j];
            }
            if (collect) {
                KeepBrighter(p.intensity, j, point.brightness);
            }
        }
        return 1;
    }
    if (sampleMethod != 1) {
        return 1;
    }
    const double xMin = measuring_area_[0];
    std::int32_t n = 0;
    if (!GridSize(step, x_resolution_, xMin, measuring_area_[1], n)) {
        return 0;
    }
    UniformLayout(p, *this, n, step, false, withIndexes, collect, withIndexes);
    if (line.first == 0) {
        return 1;
    }
    // UniformLayout has to run first, because SampleXDirect takes its grid size and X positions
    // from the profile.
    if (rotating) {
        return SampleXDirect(line, profilePtr, withIndexes ? &indexes : nullptr, count, step, collect);
    }
    const double zBottom = p.z_bottom, zTop = p.z_top;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const LightPoint& first = points[k - 1];
        const LightPoint& second = points[k];
        if (std::abs(static_cast<int>(first.row) - static_cast<int>(second.row)) > 4 ||
            !ValidMillimetre(first.x, first.z) || !ValidMillimetre(second.x, second.z)) {
            continue;
        }
        const double xp = first.x, xq = second.x, zp = first.z, zq = second.z;
        std::int32_t lo = 0, hi = 0;
        if (!PairRange((xp + shift_x_ - xMin) / step, (xq + shift_x_ - xMin) / step, lo, hi)) {
            continue;
        }
        // Without indexes a backward pair is still drawn, with its bounds exchanged. Pairs lying
        // between two grid points are swapped too, but the weight test below rejects both slots.
        if (lo > hi) {
            if (withIndexes) {
                continue;
            }
            std::swap(lo, hi);
        }
        if (hi >= n || lo < 0 || lo >= n - 1) {
            continue;
        }
        for (std::int32_t i = lo; i <= hi; ++i) {
            const double xi = p.profile_data_x32[static_cast<std::size_t>(i)] - shift_x_;
            double t = 0.0, z = 0.0;
            // A single grid point is interpolated only if the points are more than 1e-5 apart in
            // X; closer ones would give an unstable quotient, so their mean height is used.
            if (lo == hi) {
                const bool apart = std::fabs(xq - xp) > 1e-5;
                t = apart ? (xi - xp) / (xq - xp) : 0.0;
                z = apart ? zp + (zq - zp) * t : (zp + zq) / 2;
            } else {
                // Points with equal X between two grid points arrive here after a swap with a zero
                // divisor. The weight becomes infinite, InT rejects it and nothing is stored.
                t = (xi - xp) / (xq - xp);
                if (!InT(t)) {
                    continue;
                }
                z = zp + (zq - zp) * t;
            }
            // As in SampleLightLine2, the limits apply to the height without shift_z_, which is
            // added only on storing.
            if (z < zBottom || z > zTop) {
                continue;
            }
            const std::size_t slot = static_cast<std::size_t>(i);
            p.profile_data_z32[slot] = z + shift_z_;
            if (withIndexes) {
                p.exposure_index[slot] = (lo == hi || t < 0.5) ? indexes[k - 1] : indexes[k];
            }
            if (collect) {
                // With one grid point the brightness is the plain average, regardless of t: 10 and
                // 21 give 15. The sum is formed as int, so it does not wrap at 255.
                const std::uint8_t b = lo == hi ? static_cast<std::uint8_t>((first.brightness + second.brightness) / 2)
                                                : Blend(first.brightness, second.brightness, t);
                KeepBrighter(p.intensity, slot, b);
            }
        }
    }
    p.uniform_sampling = true;
    return 1;
}

// Tilted millimetre resampling: rotates the whole line first, then interpolates height, Y and
// brightness between neighbours. It neither clips to the Z limits nor compares rows. A null
// indexes pointer means that no exposure is recorded.
std::int32_t ReconstructionImgLightLine::SampleXDirect(const LightPointLine& line, const ProfilePtr& profilePtr,
                                                       const std::vector<std::uint32_t>* indexes, std::uint32_t,
                                                       double step, bool collect) {
    ProfileData& p = *profilePtr;
    const std::vector<LightPoint>& points = line.second;
    if (line.first == 0 || (p.has_exposure_index && indexes != nullptr && p.profile_data_x32.size() != indexes->size())) {
        return 0;
    }
    const std::array<float, 9>& rot = tilt_rotation_;
    const std::int32_t n = static_cast<std::int32_t>(p.profile_data_z32.size());
    const double xMin = measuring_area_[0];
    struct Rotated {
        double x, y, z;
        bool valid;
    };
    // Invalid points keep their place in this array, so k addresses the same entry in points, r
    // and the indexes.
    std::vector<Rotated> r(points.size());
    for (std::size_t j = 0; j < points.size(); ++j) {
        const LightPoint& q = points[j];
        r[j].valid = ValidMillimetre(q.x, q.z);
        if (r[j].valid) {
            // The shifts are added here already, so later comparisons with the grid positions need
            // no correction.
            r[j] = {rot[0] * q.x + rot[2] * q.z + shift_x_, rot[3] * q.x + rot[5] * q.z,
                    rot[6] * q.x + rot[8] * q.z + shift_z_, true};
            r[j].valid = ValidMillimetre(r[j].x, r[j].z) && std::fabs(r[j].y) <= kLastValid;
        }
    }
    for (std::size_t k = 1; k < points.size(); ++k) {
        const Rotated& a = r[k - 1];
        const Rotated& b = r[k];
        // Rotation can make the line fold back in X; a pair running backwards is skipped. Equal X
        // is allowed and handled by the fixed weight below.
        if (!a.valid || !b.valid || b.x < a.x) {
            continue;
        }
        std::int32_t lo = 0, hi = 0;
        if (!PairRange((a.x - xMin) / step, (b.x - xMin) / step, lo, hi) || hi > n || lo < 0) {
            continue;
        }
        // A pair ending exactly one slot past the grid is shortened instead of dropped: with n =
        // 100, 98 to 100 becomes 98 to 99, while an end at 101 was refused above. A pair lying
        // wholly on slot 100 is left alone here and skipped by the next test.
        if (lo < hi) {
            hi = std::min(hi, n - 1);
        }
        if (hi < lo || hi >= n) {
            continue;
        }
        for (std::int32_t i = lo; i <= hi; ++i) {
            const double xi = p.profile_data_x32[static_cast<std::size_t>(i)];
            double t = 0.5;
            // The midpoint stands in only when a single grid point meets two points of practically
            // equal X, where the quotient would be meaningless.
            if (!(lo == hi && std::fabs(b.x - a.x) <= 1e-5)) {
                t = (xi - a.x) / (b.x - a.x);
                if (!InT(t)) {
                    continue;
                }
            }
            const std::size_t slot = static_cast<std::size_t>(i);
            p.y_values[slot] = a.y + (b.y - a.y) * t;
            p.profile_data_z32[slot] = a.z + (b.z - a.z) * t;
            if (indexes != nullptr && p.has_exposure_index) {
                p.exposure_index[slot] = (lo == hi || t < 0.5) ? (*indexes)[k - 1] : (*indexes)[k];
            }
            if (collect && p.has_intensity) {
                p.intensity[slot] = Blend(points[k - 1].brightness, points[k].brightness, t);
            }
        }
    }
    p.uniform_sampling = true;
    return 1;
}

// Tilted code resampling for SampleLightLineNoEncode. It needs the grid laid out with an
// exposure_index array, because it writes that array without testing for it.
std::int32_t ReconstructionImgLightLine::SampleXDirectNoEncode(const LightPointLine& line,
                                                               const ProfilePtr& profilePtr,
                                                               const std::vector<std::uint32_t>& indexes,
                                                               std::uint32_t count, double step, bool collect) {
    ProfileData& p = *profilePtr;
    const std::vector<LightPoint>& points = line.second;
    // When the profile carries exposure indexes, count must match their number as well; otherwise
    // the grid stays empty and 0 is returned.
    if (line.first == 0 || (p.has_exposure_index && count != indexes.size()) || indexes.size() != points.size()) {
        return 0;
    }
    const std::array<float, 9>& a = tilt_rotation_codes_;
    const std::int32_t n = static_cast<std::int32_t>(p.profile_data_z.size());
    const double xb = std::round((measuring_area_[0] - shift_x_) / x_resolution_);
    const double perCode = x_resolution_ / step;
    struct Rotated {
        double x, y, z;
        bool valid;
    };
    std::vector<Rotated> r(points.size());
    for (std::size_t j = 0; j < points.size(); ++j) {
        const LightPoint& q = points[j];
        r[j].valid = q.x_code <= 31998 && q.z_code <= 31998;
        if (r[j].valid) {
            const double xr = q.x_code, zr = q.z_code;
            // Rotated values stay fractional so that interpolation works on full precision; only
            // the final height is cut to a whole code.
            r[j] = {a[0] * xr + a[2] * zr, a[3] * xr + a[5] * zr, a[6] * xr + a[8] * zr, true};
            r[j].valid = std::fabs(r[j].x) <= 31999.0 && std::fabs(r[j].z) <= 31999.0;
        }
    }
    for (std::size_t k = 1; k < points.size(); ++k) {
        const Rotated& pa = r[k - 1];
        const Rotated& pb = r[k];
        if (!pa.valid || !pb.valid || pb.x < pa.x) {
            continue;
        }
        const double gp = (pa.x - xb) * perCode, gq = (pb.x - xb) * perCode;
        std::int32_t lo = 0, hi = 0;
        if (!PairRange(gp, gq, lo, hi) || hi > n || lo < 0) {
            continue;
        }
        // An end at slot n is pulled back to the last slot. If lo is n as well, hi drops below it
        // and the pair is skipped.
        hi = std::min(hi, n - 1);
        if (hi < lo) {
            continue;
        }
        const bool same = std::fabs(gq - gp) <= kTolerance;
        for (std::int32_t i = lo; i <= hi; ++i) {
            const double t = same ? 0.5 : (i - gp) / (gq - gp);
            if (!same && !InT(t)) {
                continue;
            }
            const std::size_t slot = static_cast<std::size_t>(i);
            p.y_values[slot] = pa.y + (pb.y - pa.y) * t;
            p.profile_data_z[slot] = CodeOf(std::trunc(pa.z + (pb.z - pa.z) * t));
            // Nearly coincident points take the first point's exposure, although their weight is
            // 0.5; otherwise the nearer point decides.
            p.exposure_index[slot] = (same || t < 0.5) ? indexes[k - 1] : indexes[k];
            if (collect && p.has_intensity) {
                p.intensity[slot] = Blend(points[k - 1].brightness, points[k].brightness, t);
            }
        }
    }
    p.uniform_sampling = true;
    return 1;
}

}  // namespace Quorvane::scan
