#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "stripcam/Simulation/SensorGeometry.h"

namespace QuorvaneSDK::Simulation {

// What kind of sensor head the simulation plays: its sensor, the image it
// delivers after start-up, how its FPGA writes strip points and how its
// laser is wired. Chosen from the serial number, like the library's series.
struct SimHeadProfile {
    enum class Sensor { kImx273, kImx252, kGmax2509, kGsprint6502bsi, kE2vFlash4k };
    enum class PointForm {
        kFpgaRebuild,  // 8-byte points of the FPGA's line rebuild, valid columns only
        kRowFixed,     // one 2-byte row per column
        kRowFlagged,   // 2, 4 or 8 bytes as the intensity and continuous flags say
    };

    int32_t series = 0;  // selection number of the series table
    Sensor sensor = Sensor::kImx252;
    uint32_t sensor_width = 0;  // the largest image; the video buffers' lane layout
    uint32_t sensor_height = 0;
    uint32_t window_width = 0;  // the image after start-up; the geometry's pixels
    uint32_t window_height = 0;
    uint32_t window_left = 0;  // where that image starts on the sensor
    uint32_t window_top = 0;
    PointForm point_form = PointForm::kFpgaRebuild;
    std::string laser_gpio1;
    std::string laser_gpio2;
    double exposure_unit_us = 1.0;  // what one unit of the FPGA's exposure word lasts
    std::string spi_device;         // the sensor's SPI device, empty for I2C sensors

    // The profile for a serial number; the default simulated head for an unknown one.
    static SimHeadProfile ForModel(std::string_view model);

    // A scene's head layout fitted to this head's image and point form.
    Quorvane::geometry::SensorGeometry::Layout GeometryLayout(
        Quorvane::geometry::SensorGeometry::Layout layout) const;
    // The highest row its strip points can carry, exclusive.
    double RowLimit() const { return point_form == PointForm::kFpgaRebuild ? 2048.0 : 999.0; }
};

}  // namespace QuorvaneSDK::Simulation
