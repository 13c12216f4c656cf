#include "stripcam/Simulation/SimHeadProfile.h"

#include "common/series/SeriesModelTable.h"

namespace QuorvaneSDK::Simulation {

namespace series = Quorvane::series;

SimHeadProfile SimHeadProfile::ForModel(std::string_view model) {
    int32_t number = series::SeriesNumberForModel(model);
    const series::SeriesInfo* info = series::FindSeriesInfo(number);
    if (info == nullptr) {
        number = series::SeriesNumberForModel(series::kDefaultSimulatedModel);
        info = series::FindSeriesInfo(number);
    }
    SimHeadProfile profile;
    profile.series = number;
    const PointForm cpu_form = info->family == 22 ? PointForm::kRowFixed : PointForm::kRowFlagged;
    profile.point_form = info->rebuildOnCpu ? cpu_form : PointForm::kFpgaRebuild;
    switch (info->family) {
        case 21:
            profile.sensor = Sensor::kImx273;
            profile.sensor_width = profile.window_width = 1456;
            profile.sensor_height = profile.window_height = 1088;
            profile.laser_gpio1 = "907";
            profile.laser_gpio2 = "934";
            profile.exposure_unit_us = 3.2053871154785156;
            break;
        case 22:
            profile.sensor = Sensor::kImx252;
            profile.sensor_width = 2064;
            profile.sensor_height = 1544;
            profile.window_width = 2048;
            profile.window_height = 1536;
            profile.window_left = 8;
            profile.window_top = 4;
            profile.laser_gpio1 = "907";
            profile.laser_gpio2 = "934";
            profile.exposure_unit_us = 4.175084114074707;
            break;
        case 23:
            profile.sensor = Sensor::kGmax2509;
            profile.sensor_width = profile.window_width = 4200;
            profile.sensor_height = profile.window_height = number == series::kSeries2320 ? 1024 : 2048;
            profile.laser_gpio1 = "921";
            profile.laser_gpio2 = "934";
            profile.exposure_unit_us = 1.5833334;
            profile.spi_device = "/dev/spidev1.0";
            break;
        case 24:
            profile.sensor = Sensor::kGsprint6502bsi;
            profile.sensor_width = profile.window_width = 2048;
            profile.sensor_height = profile.window_height = 1152;
            profile.laser_gpio1 = "921";
            profile.laser_gpio2 = "934";
            profile.exposure_unit_us = 1.1333333;
            profile.spi_device = "/dev/spidev1.0";
            break;
        default:
            profile.sensor = Sensor::kE2vFlash4k;
            profile.sensor_width = profile.window_width = 4096;
            profile.sensor_height = profile.window_height = 1080;
            profile.laser_gpio1 = "363";
            profile.laser_gpio2 = "364";
            profile.exposure_unit_us = 0.06666667;
            profile.spi_device = "/dev/spidev0.0";
            break;
    }
    return profile;
}

Quorvane::geometry::SensorGeometry::Layout SimHeadProfile::GeometryLayout(
    Quorvane::geometry::SensorGeometry::Layout layout) const {
    layout.image_width = window_width;
    layout.image_height = window_height;
    layout.usable_height = static_cast<uint32_t>(RowLimit()) - 1;
    return layout;
}

}  // namespace QuorvaneSDK::Simulation
