#pragma once

// The point cloud of one data source as built from the profile stream, and
// its scattered points in 16-bit and double form.

#include "Quorvane/records/LightPoint.h"

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

namespace Quorvane::scan {

// One scattered point as 16-bit grid indices; all three 32000 when empty.
struct ScanPoint16Type {
    std::int16_t x_ = SInvalidValue16;
    std::int16_t y_ = SInvalidValue16;
    std::int16_t z_ = SInvalidValue16;
};

// One scattered point in double form; 1e9 marks no value.
struct ScanPoint {
    double x_ = InvalidValue;
    double y_ = InvalidValue;
    double z_ = InvalidValue;
    std::uint8_t mark_ = 0;
};

// A grid of 16-bit heights, one row per profile (is_grid_), or a list of
// scattered points held as 16-bit grid indices, one slot per (row, column).
class ScanProPointCloud {
public:
    // Largest magnitude a 16-bit index may take; larger ones would wrap or
    // read back as empty, so they are refused.
    static constexpr double kLargestIndex16 = 31999.0;

    // Scattered form over a range; false (cloud empty) when a count is
    // negative or above its limit.
    bool InitialSet16Type(const double& x_min, const double& x_max, const std::int32_t& x_count,
                          const double& y_min, const double& y_max, const std::int32_t& y_count,
                          const double& z_min, const double& z_max, const bool& with_intensity,
                          const double& rotate_x, const double& rotate_y, const double& rotate_z,
                          const double& offset_x, const double& offset_y, const double& offset_z);
    bool InitialSet16Type2(const double& x_min, const double& x_max, const std::int32_t& x_count,
                           const double& y_min, const double& y_max, const std::int32_t& y_count,
                           const double& z_min, const double& z_max, const bool& with_intensity,
                           const double& rotate_x, const double& rotate_y, const double& rotate_z,
                           const double& offset_x, const double& offset_y, const double& offset_z,
                           const double& nominal_x_pitch, const double& nominal_y_pitch);
    // Grid form from a start and a spacing per axis.
    bool InitialSet16Type(const double& x_start, const std::int32_t& x_count, const double& y_start,
                          const std::int32_t& y_count, const double& z_min, const double& z_max,
                          const double& x_pitch, const double& y_pitch, const bool& with_intensity,
                          const double& rotate_x, const double& rotate_y, const double& rotate_z,
                          const double& offset_x, const double& offset_y, const double& offset_z);

    // A height as its 16-bit code, 32000 when it does not fit.
    std::int16_t Trans2Point16(const double& z) const;
    // A point as grid indices from offset_x_ and the y centre; empty when an
    // index falls outside its count or the 16-bit range.
    ScanPoint16Type Trans2Point16(const double& x, const double& y, const double& z) const;
    // A point as indices from the centres of the x and y ranges (the form
    // TransToPoint16 stores); empty when an index does not fit 16 bits.
    ScanPoint16Type CentredPoint16(const ScanPoint& point) const;

    // points64_ into points16_, x counted from the centre of the x range.
    bool TransToPoint16();
    // heights16_ into heights64_ (grid form; heights16_ emptied) or
    // points16_ into points64_ (scattered form).
    bool TransToPoints64();

    double y_pitch_ = 0.0;
    double x_pitch_ = 0.0;
    double z_pitch_ = 0.0;
    double x_min_ = 0.0;
    double x_max_ = 0.0;
    double y_min_ = 0.0;
    double y_max_ = 0.0;
    double z_min_ = 0.0;
    double z_max_ = 0.0;
    double max_distance_ = 0.0;  // extra y extent on each side of a rotated grid
    double extra_distance_ = 0.0;
    std::int32_t x_count_ = 0;
    std::int32_t y_count_ = 0;
    std::int32_t base_rows_ = 0;  // rows before the rotation margin
    bool is_grid_ = true;
    bool rows_reversed_ = false;  // rows are mirrored when copied into a mesh
    // Rows the generation skipped while it filled this buffer: frames lost
    // on the way. Neither stored nor packed.
    std::int32_t rows_lost_ = 0;
    double nominal_x_pitch_ = 0.0;
    double nominal_y_pitch_ = 0.0;
    double rotate_x_ = 0.0;
    double rotate_y_ = 0.0;
    double rotate_z_ = 0.0;
    double offset_x_ = 0.0;  // x reference of the 16-bit indices
    double offset_y_ = 0.0;
    double offset_z_ = 0.0;  // height of the 16-bit value 0
    std::vector<double> heights64_;
    std::vector<std::int16_t> heights16_;  // index = column + row x x_count_
    std::vector<ScanPoint> points64_;
    std::vector<ScanPoint16Type> points16_;
    std::vector<std::uint8_t> intensity_;
    bool has_intensity_ = false;
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> runs_;
    double max_x_count_ = 60000.0;
    double max_y_count_ = 60000.0;
    double max_z_count_ = 60000.0;
    double min_y_pitch_ = 0.0001;
    double min_x_pitch_ = 0.0001;
    double min_z_pitch_ = 0.0001953125;
    bool x_centred_ = false;  // x indices count from the centre of the x range

private:
    void Clear(bool grid, bool with_intensity);
    // x, y and z ranges; the three angles and three offsets.
    void StoreFrame(const std::array<double, 6>& ranges, const std::array<double, 6>& transform);
};

}  // namespace Quorvane::scan
