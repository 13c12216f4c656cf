/*
 * Prepares a point cloud's storage and converts its points between doubles and 16-bit indices. An
 * InitialSet16Type call comes first: it empties the cloud, derives the pitches and sizes the
 * arrays, and the pitches, ranges and offsets it stores are what the conversions divide by and add
 * back. Scattered x indices have two possible origins, offset_x_ or the centre of the x range, and
 * x_centred_ records which one TransToPoints64 must use. Values that cannot be held as an index
 * become the empty marker instead of wrapping.
 */
#include "Quorvane/scan/ScanProPointCloud.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::scan {
namespace {

// q truncated toward zero when it fits a 16-bit index, else nothing.
bool Index16(double q, std::int16_t& out) {
    // The negated form also refuses NaN, for which the comparison is false. The test must precede
    // the cast, since converting a double that does not fit is undefined. It looks at q before
    // truncation, so 31999.5 is refused. On failure out is left untouched.
    if (!(std::fabs(q) <= ScanProPointCloud::kLargestIndex16)) {
        return false;
    }
    out = static_cast<std::int16_t>(q);
    return true;
}

bool CountFits(std::int32_t count, double limit) {
    return count >= 0 && count <= limit;
}

}  // namespace

// Runs before the counts are checked, so a refused preparation leaves no points or counts from an
// earlier one. Pitches, ranges and offsets keep their old values until the new ones are stored.
void ScanProPointCloud::Clear(bool grid, bool with_intensity) {
    heights64_.clear();
    points64_.clear();
    heights16_.clear();
    points16_.clear();
    intensity_.clear();
    x_count_ = 0;
    y_count_ = 0;
    is_grid_ = grid;
    has_intensity_ = with_intensity;
}

void ScanProPointCloud::StoreFrame(const std::array<double, 6>& ranges,
                                   const std::array<double, 6>& transform) {
    x_min_ = ranges[0];
    x_max_ = ranges[1];
    y_min_ = ranges[2];
    y_max_ = ranges[3];
    z_min_ = ranges[4];
    z_max_ = ranges[5];
    rotate_x_ = transform[0];
    rotate_y_ = transform[1];
    rotate_z_ = transform[2];
    offset_x_ = transform[3];
    offset_y_ = transform[4];
    offset_z_ = transform[5];
}

// The pitches come from the ranges and the count limits, not from x_count and y_count, which just
// size the slots. An x range of 60 over 60000 steps gives 0.001; indices from its centre then
// reach about 30000 either way, inside the 16-bit limit. A very small range is held at the minimum
// pitch.
bool ScanProPointCloud::InitialSet16Type(const double& x_min, const double& x_max,
                                         const std::int32_t& x_count, const double& y_min,
                                         const double& y_max, const std::int32_t& y_count,
                                         const double& z_min, const double& z_max, const bool& with_intensity,
                                         const double& rotate_x, const double& rotate_y,
                                         const double& rotate_z, const double& offset_x,
                                         const double& offset_y, const double& offset_z) {
    Clear(false, with_intensity);
    if (!CountFits(x_count, max_x_count_) || !CountFits(y_count, max_y_count_)) {
        return false;
    }
    x_pitch_ = std::max((x_max - x_min) / max_x_count_, min_x_pitch_);
    z_pitch_ = std::max((z_max - z_min) / max_z_count_, min_z_pitch_);
    y_pitch_ = std::max((y_max - y_min) / max_y_count_, min_y_pitch_);
    x_count_ = x_count;
    y_count_ = y_count;
    StoreFrame({x_min, x_max, y_min, y_max, z_min, z_max},
               {rotate_x, rotate_y, rotate_z, offset_x, offset_y, offset_z});
    // Widened before multiplying: 60000 * 60000 is 3.6e9, more than a 32-bit int holds.
    const std::size_t slots = static_cast<std::size_t>(x_count) * static_cast<std::size_t>(y_count);
    points16_.assign(slots, ScanPoint16Type{});
    if (with_intensity) {
        intensity_.assign(slots, 0);
    }
    return true;
}

bool ScanProPointCloud::InitialSet16Type2(
    const double& x_min, const double& x_max, const std::int32_t& x_count, const double& y_min,
    const double& y_max, const std::int32_t& y_count, const double& z_min, const double& z_max,
    const bool& with_intensity, const double& rotate_x, const double& rotate_y, const double& rotate_z,
    const double& offset_x, const double& offset_y, const double& offset_z, const double& nominal_x_pitch,
    const double& nominal_y_pitch) {
    if (!InitialSet16Type(x_min, x_max, x_count, y_min, y_max, y_count, z_min, z_max, with_intensity,
                          rotate_x, rotate_y, rotate_z, offset_x, offset_y, offset_z)) {
        return false;
    }
    // Stored for the caller after a successful preparation; the conversions here use x_pitch_ and
    // y_pitch_ instead.
    nominal_x_pitch_ = nominal_x_pitch;
    nominal_y_pitch_ = nominal_y_pitch;
    return true;
}

// This overload takes as many arguments as the scattered one, so the compiler picks between them
// by where the integers stand. Here they are second and fourth, there third and sixth; passing 0
// for 0.0 in those places can change the match or make it ambiguous.
bool ScanProPointCloud::InitialSet16Type(const double& x_start, const std::int32_t& x_count,
                                         const double& y_start, const std::int32_t& y_count,
                                         const double& z_min, const double& z_max, const double& x_pitch,
                                         const double& y_pitch, const bool& with_intensity,
                                         const double& rotate_x, const double& rotate_y,
                                         const double& rotate_z, const double& offset_x,
                                         const double& offset_y, const double& offset_z) {
    Clear(true, with_intensity);
    if (!CountFits(x_count, max_x_count_) || !CountFits(y_count, max_y_count_)) {
        return false;
    }
    x_pitch_ = x_pitch;
    y_pitch_ = y_pitch;
    // An empty height range gives an infinite q and so the finest step.
    const double q = max_z_count_ / (z_max - z_min);
    // Range 60 gives q = 1000 and a step of 0.001; range 1 gives q = 60000, which is capped to a
    // step of 1/5120.
    const double step = q > 5120.0 ? 1.0 / 5120.0 : 1.0 / q;
    z_pitch_ = std::max(step, min_z_pitch_);
    x_count_ = x_count;
    y_count_ = y_count;
    // The upper bounds lie count pitches from the start, not count - 1: start -5 with 4 columns of
    // 0.5 ends at -3.
    StoreFrame({x_start, x_start + x_count * x_pitch, y_start, y_start + y_count * y_pitch, z_min, z_max},
               {rotate_x, rotate_y, rotate_z, offset_x, offset_y, offset_z});
    const std::size_t cells = static_cast<std::size_t>(x_count) * static_cast<std::size_t>(y_count);
    // Rotation about x or z needs full points, so the cloud gets points64_ and neither 16-bit
    // heights nor an intensity array, even when with_intensity set the flag. is_grid_ stays true,
    // so both conversions refuse such a cloud. Rotation about y alone keeps the height grid.
    if (rotate_x != 0.0 || rotate_z != 0.0) {
        points64_.assign(cells, ScanPoint{});
        return true;
    }
    heights16_.assign(cells, SInvalidValue16);
    if (with_intensity) {
        intensity_.assign(cells, 0);
    }
    return true;
}

// Negative codes are valid here, unlike in the three-coordinate form. With offset 3 and pitch
// 0.01, height 3.127 is 12.7 steps and becomes 12. A zero pitch gives infinity or NaN, which
// Index16 turns into the empty code.
std::int16_t ScanProPointCloud::Trans2Point16(const double& z) const {
    std::int16_t code = SInvalidValue16;
    return Index16((z - offset_z_) / z_pitch_, code) ? code : SInvalidValue16;
}

ScanPoint16Type ScanProPointCloud::Trans2Point16(const double& x, const double& y, const double& z) const {
    const double qx = (x - offset_x_) / x_pitch_;
    const double qy = (y - (y_min_ + y_max_) / 2.0) / y_pitch_;
    const double qz = (z - offset_z_) / z_pitch_;
    const auto inside = [](double q, double limit) { return q >= 0.0 && q <= limit; };
    ScanPoint16Type point;
    // Indices must not be negative, so a point below the y centre or below offset_z_ comes back
    // empty. NaN fails both comparisons.
    if (!inside(qx, max_x_count_) || !inside(qy, max_y_count_) || !inside(qz, max_z_count_)) {
        return ScanPoint16Type{};
    }
    // The count limit of 60000 is wider than 16 bits: x = 3 with offset -30 and pitch 0.001 gives
    // 33000, which passes above and is refused here. A fresh empty point is returned because x_ or
    // y_ may already be written.
    if (!Index16(qx, point.x_) || !Index16(qy, point.y_) || !Index16(qz, point.z_)) {
        return ScanPoint16Type{};
    }
    return point;
}

ScanPoint16Type ScanProPointCloud::CentredPoint16(const ScanPoint& p) const {
    ScanPoint16Type point;
    // Catches the 1e9 marker and NaN, so one missing coordinate empties the whole point. There is
    // no lower bound; large negative values are left to Index16.
    if (!(p.x_ <= 999999999.0 && p.y_ <= 999999999.0 && p.z_ <= 999999999.0)) {
        return point;
    }
    if (!Index16((p.x_ - (x_min_ + x_max_) / 2.0) / x_pitch_, point.x_) ||
        !Index16((p.y_ - (y_min_ + y_max_) / 2.0) / y_pitch_, point.y_) ||
        !Index16((p.z_ - offset_z_) / z_pitch_, point.z_)) {
        return ScanPoint16Type{};
    }
    return point;
}

bool ScanProPointCloud::TransToPoint16() {
    // Tells TransToPoints64 that x counts from the range centre, as CentredPoint16 does. It is set
    // ahead of the checks, so a refused call sets it too.
    x_centred_ = true;
    // An index that is no 16-bit number (a zero x or y pitch among them)
    // leaves its point empty.
    if (is_grid_ || points64_.empty() || z_pitch_ == 0.0) {
        return false;
    }
    // Empty points keep their slot, so index i names the same point in both arrays.
    points16_.assign(points64_.size(), ScanPoint16Type{});
    for (std::size_t i = 0; i < points64_.size(); ++i) {
        points16_[i] = CentredPoint16(points64_[i]);
    }
    return true;
}

bool ScanProPointCloud::TransToPoints64() {
    if (is_grid_) {
        if (heights16_.empty()) {
            return false;
        }
        heights64_.assign(heights16_.size(), InvalidValue);
        for (std::size_t i = 0; i < heights16_.size(); ++i) {
            if (heights16_[i] < SInvalidValue16) {
                heights64_[i] = offset_z_ + heights16_[i] * z_pitch_;
            }
        }
        // With the codes gone, a second call returns false instead of converting again.
        heights16_.clear();
        return true;
    }
    if (points16_.empty()) {
        return false;
    }
    // Slots left empty below keep 1e9 in all three coordinates, and mark_ starts again at 0.
    // points16_ is kept, so this branch can be repeated.
    points64_.assign(points16_.size(), ScanPoint{});
    // Must match the origin used when encoding. For x from -30 to 30 with offset -30, index 100 at
    // pitch 0.001 is 0.1 from the centre but -29.9 from the offset.
    const double xBase = x_centred_ ? (x_min_ + x_max_) / 2.0 : offset_x_;
    const double yBase = (y_min_ + y_max_) / 2.0;
    for (std::size_t i = 0; i < points16_.size(); ++i) {
        const ScanPoint16Type& p = points16_[i];
        if (p.x_ < SInvalidValue16 && p.y_ < SInvalidValue16 && p.z_ < SInvalidValue16) {
            points64_[i].x_ = xBase + p.x_ * x_pitch_;
            points64_[i].y_ = yBase + p.y_ * y_pitch_;
            points64_[i].z_ = offset_z_ + p.z_ * z_pitch_;
        }
    }
    return true;
}

}  // namespace Quorvane::scan
