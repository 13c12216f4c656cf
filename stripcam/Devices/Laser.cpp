/*
 * Switches the laser by driving two GPIO lines to the same level. The constructor settles the line
 * numbers and derives their sysfs paths; Open() and Close() then pass a level to Switch(), which
 * hands each line to SysfsGpio::DriveLine().
 */
#include "stripcam/Devices/Laser.h"

#include <cstdio>
#include <tuple>

#include "stripcam/SeriesLogic/SeriesLogicFactory.h"

namespace QuorvaneSDK {
// The numbers of the series replace the built-in 907 and 934, which remain when there is no series
// logic. The paths contain the number, so they are built after that choice.
Laser::Laser() {
    if (std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance()) {
        const SeriesDeviceStrings* strings = &series->GetDeviceStrings();
        pin1_ = strings->laser_gpio1;
        pin28_ = strings->laser_gpio2;
    }
    std::tie(pin1_direction_, pin1_value_) = gpio_.GenerateDirectionAndValueBy(pin1_);
    std::tie(pin28_direction_, pin28_value_) = gpio_.GenerateDirectionAndValueBy(pin28_);
}

// `opening` selects the message texts only; the level comes from `value`, so the two arguments
// have to agree.
bool Laser::Switch(const std::string& value, bool opening) {
    const SysfsGpio::LineMessages line1 =
        opening ? SysfsGpio::
                      LineMessages{"error: Laser::Open() open(sysfs_gpio_export_, O_WRONLY).",
                                   "error: Laser::Open() open(sysfs_gpio_pin1_direction_.c_str(), O_WRONLY).",
                                   "error: Laser::Open() open(sysfs_gpio_pin1_value_.c_str(), O_RDWR)."}
                : SysfsGpio::LineMessages{
                      "error: Laser::Close() open(sysfs_gpio_export_, O_WRONLY).",
                      "error: Laser::Close() open(sysfs_gpio_pin1_direction_.c_str(), O_WRONLY).",
                      "error: Laser::Close() open(sysfs_gpio_pin1_value_.c_str(), O_RDWR)."};
    const SysfsGpio::LineMessages line2 =
        opening
            ? SysfsGpio::
                  LineMessages{"error: Laser::Open() open(sysfs_gpio_export_, O_WRONLY)2.",
                               "error: Laser::Open() open(sysfs_gpio_pin28_direction_.c_str(), O_WRONLY).",
                               "error: Laser::Open() open(sysfs_gpio_pin28_value_.size(), O_RDWR)."}
            : SysfsGpio::LineMessages{
                  "error: Laser::Close() open(sysfs_gpio_export_, O_WRONLY)2.",
                  "error: Laser::Close() open(sysfs_gpio_pin28_direction_.c_str(), O_WRONLY).",
                  "error: Laser::Close() open(sysfs_gpio_pin28_value_.size(), O_RDWR)."};
    // The second line is driven only if the first succeeded. When the second fails, the first
    // already has its new level and is not set back.
    return gpio_.DriveLine(pin1_, pin1_direction_, pin1_value_, &value, line1) &&
           gpio_.DriveLine(pin28_, pin28_direction_, pin28_value_, &value, line2);
}

bool Laser::Open() {
    return Switch(gpio_.value_high, true);
}

bool Laser::Close() {
    return Switch(gpio_.value_low, false);
}

}  // namespace QuorvaneSDK
