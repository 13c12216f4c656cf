#pragma once

// The point-cloud generation owns this type; until it lands, this holds the
// fields and the lookup that merging and pre-processing use.

#include <array>
#include <cstdint>
#include <vector>

namespace Quorvane::scan {

// A regular grid of heights, row after row (index = column + row x width_):
// float heights (1e9 empty) and 16-bit heights (32000 and above empty;
// height = z_offset_ + value x z_pitch_), with optional intensity.
class ScanPointCloudMesh {
public:
    // Interpolated 16-bit height at a metric position (no rotation); 32000
    // outside the grid. True when the written height is a valid one.
    bool GetPoint16(double x, double y, std::int16_t& z16) const;
    bool GetPoint16(double x, double y, std::int16_t& z16, std::uint8_t& intensity) const;

    std::size_t CellCount() const {
        return width_ > 0 && height_ > 0
                   ? static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)
                   : 0;
    }

    std::int32_t width_ = 0;   // columns
    std::int32_t height_ = 0;  // rows
    bool is_16bit_type_ = true;
    bool is_connected_ = false;  // the part's rows were found connected
    double y_pitch_ = 0.0;
    double x_pitch_ = 0.0;
    double z_pitch_ = 0.0;  // height scale of the 16-bit heights
    std::array<double, 4> rotation_{1.0, 0.0, 0.0, 1.0};
    double z_offset_ = 0.0;
    double x_origin_ = 0.0;
    double x_end_ = 0.0;
    double y_origin_ = 0.0;
    double y_end_ = 0.0;
    double y_offset_ = 0.0;  // scan-coordinate Y of the grid's centre
    double z_min_ = 0.0;
    double z_max_ = 0.0;
    std::vector<float> heights_;
    std::vector<std::int16_t> heights16_;
    bool has_intensity_ = false;
    std::vector<std::uint8_t> intensity_;

private:
    bool Lookup16(double x, double y, std::int16_t& z16, std::uint8_t* intensity) const;
};

}  // namespace Quorvane::scan
