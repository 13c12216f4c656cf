#pragma once

// The small records in which light-line points travel from the camera
// buffers to the reconstruction, and the packets that carry them between
// the parse threads and the reconstruction module.

#include "Quorvane/records/ImgLightPointList.h"

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane {

// Frame number, time stamp, encoder value: heads every camera record.
using FrameKey = std::tuple<std::uint64_t, std::uint64_t, std::int64_t>;

namespace scan {

// No point at this position (coordinates in millimetres); a coordinate
// counts only at or below 999999999.
inline constexpr double InvalidValue = 1e9;
// No point (16-bit X and Z codes).
inline constexpr std::int16_t SInvalidValue16 = 32000;
// A code is valid only if its absolute value is at most this.
inline constexpr std::int32_t CodeLimit16 = 30000;
// No exposure index for this point.
inline constexpr std::uint32_t InvalidExposureIndex = 1000000000;

// One point as the FPGA delivers it, or as the processor produces the same form.
struct LightPointFPGA {
    float x = 1e9f;  // calibrated X, mm
    float z = 1e9f;  // calibrated Z, mm
    std::int16_t x_code = SInvalidValue16;
    std::int16_t z_code = SInvalidValue16;
    std::uint8_t brightness = 0;
    std::uint16_t column = 0;
    std::uint16_t row = 0;
};

// One calibrated point; a vector of them indexed by image column is one line.
struct LightPoint {
    float x = 1e9f;
    float z = 1e9f;
    std::int16_t x_code = SInvalidValue16;
    std::int16_t z_code = SInvalidValue16;
    std::uint8_t brightness = 0;
    std::uint16_t row = 0;
};

// Body of one profile that the FPGA already resampled onto its template grid.
struct SampledData {
    std::vector<std::int16_t> z_codes;  // SInvalidValue16 = no point
    bool received = false;              // a camera record was parsed into this slot
    std::vector<std::uint8_t> brightness;
};

// What a camera record carries its points in: image points in their own list.
template <class Point>
struct PointListOf {
    using type = std::vector<Point>;
};
template <>
struct PointListOf<ImgLightPoint> {
    using type = ImgLightPointList;
};

// One camera record: frame number, time stamp, encoder value and its points.
template <class Point>
using LinePointPacket =
    std::tuple<std::uint64_t, std::uint64_t, std::int64_t, typename PointListOf<Point>::type>;
using ImgLinePointPacket = LinePointPacket<ImgLightPoint>;
using FpgaLinePointPacket = LinePointPacket<LightPointFPGA>;

// One multi-exposure cycle: (flag, (counter, one record per exposure)); slot k
// holds exposure k. New packets carry true and 1; no reader depends on them.
template <class Point>
using ParsedLightLinePacket = std::pair<bool, std::pair<std::uint64_t, std::vector<LinePointPacket<Point>>>>;
using ImgParsedLightLinePacket = ParsedLightLinePacket<ImgLightPoint>;
using FpgaParsedLightLinePacket = ParsedLightLinePacket<LightPointFPGA>;

// The same shape for FPGA-sampled profiles.
using SampledProfileRecord = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, SampledData>;
using SampledProfilePacket = std::pair<bool, std::pair<std::uint64_t, std::vector<SampledProfileRecord>>>;

}  // namespace scan
}  // namespace Quorvane
