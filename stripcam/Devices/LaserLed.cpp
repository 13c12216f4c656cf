/*
 * Drives the single GPIO line of the laser LED and switches it off on construction where the
 * series has one. Open() and Close() differ in the level and the messages they give to
 * SysfsGpio::DriveLine().
 */
#include "stripcam/Devices/LaserLed.h"

#include <cstdio>
#include <tuple>

#include "stripcam/SeriesLogic/SeriesLogicFactory.h"

namespace QuorvaneSDK {
LaserLed::LaserLed() {
    // Fills the paths for the built-in line first, so they are not empty when the constructor
    // returns early below.
    std::tie(pin63_direction_, pin63_value_) = gpio_.GenerateDirectionAndValueBy(pin63_);
    std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance();
    const SeriesDeviceStrings* strings = series ? &series->GetDeviceStrings() : nullptr;
    if (strings == nullptr || strings->laser_led_gpio == "0") {
        return;  // no laser LED on this series
    }
    pin63_ = strings->laser_led_gpio;
    // The paths still name the built-in line, so they are derived again from the series' number
    // before Close() uses them.
    std::tie(pin63_direction_, pin63_value_) = gpio_.GenerateDirectionAndValueBy(pin63_);
    // A failure is only printed; the object is constructed all the same.
    if (!Close()) {
        puts("error: LaserLed Close() ");
    }
}

bool LaserLed::Open() {
    return gpio_.DriveLine(pin63_, pin63_direction_, pin63_value_, &gpio_.value_high,
                           {"error: LaserLed::Open() open(sysfs_gpio_export_, O_WRONLY).",
                            "error: LaserLed::Open() open(sysfs_gpio_pin63_direction_.c_str(), O_WRONLY).",
                            "error: LaserLed::Open() open(sysfs_gpio_pin63_value_.c_str(), O_RDWR)."});
}

bool LaserLed::Close() {
    return gpio_.DriveLine(pin63_, pin63_direction_, pin63_value_, &gpio_.value_low,
                           {"error: LaserLed::Close() open(sysfs_gpio_export_, O_WRONLY).",
                            "error: LaserLed::Close() open(sysfs_gpio_pin63_direction_.c_str(), O_WRONLY).",
                            "error: LaserLed::Close() open(sysfs_gpio_pin63_value_.c_str(), O_RDWR)."});
}

}  // namespace QuorvaneSDK
