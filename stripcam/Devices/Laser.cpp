#include "stripcam/Devices/Laser.h"

#include <cstdio>
#include <tuple>

#include "stripcam/SeriesLogic/SeriesLogicFactory.h"

namespace QuorvaneSDK {
namespace {

const SeriesDeviceStrings* CurrentDeviceStrings(std::shared_ptr<SeriesLogic>& holder) {
    holder = SeriesLogicFactory::GetSeriesLogicInstance();
    return holder ? &holder->GetDeviceStrings() : nullptr;
}

}  // namespace

Laser::Laser() {
    std::shared_ptr<SeriesLogic> series;
    if (const SeriesDeviceStrings* strings = CurrentDeviceStrings(series)) {
        pin1_ = strings->laser_gpio1;
        pin28_ = strings->laser_gpio2;
    }
    std::tie(pin1_direction_, pin1_value_) = gpio_.GenerateDirectionAndValueBy(pin1_);
    std::tie(pin28_direction_, pin28_value_) = gpio_.GenerateDirectionAndValueBy(pin28_);
}

bool Laser::Switch(const std::string& value, bool opening) {
    const SysfsGpio::LineMessages line1 =
        opening ? SysfsGpio::LineMessages{"error: Laser::Open() open(sysfs_gpio_export_, O_WRONLY).",
                                          "error: Laser::Open() open(sysfs_gpio_pin1_direction_.c_str(), O_WRONLY).",
                                          "error: Laser::Open() open(sysfs_gpio_pin1_value_.c_str(), O_RDWR)."}
                : SysfsGpio::LineMessages{"error: Laser::Close() open(sysfs_gpio_export_, O_WRONLY).",
                                          "error: Laser::Close() open(sysfs_gpio_pin1_direction_.c_str(), O_WRONLY).",
                                          "error: Laser::Close() open(sysfs_gpio_pin1_value_.c_str(), O_RDWR)."};
    const SysfsGpio::LineMessages line2 =
        opening ? SysfsGpio::LineMessages{"error: Laser::Open() open(sysfs_gpio_export_, O_WRONLY)2.",
                                          "error: Laser::Open() open(sysfs_gpio_pin28_direction_.c_str(), O_WRONLY).",
                                          "error: Laser::Open() open(sysfs_gpio_pin28_value_.size(), O_RDWR)."}
                : SysfsGpio::LineMessages{"error: Laser::Close() open(sysfs_gpio_export_, O_WRONLY)2.",
                                          "error: Laser::Close() open(sysfs_gpio_pin28_direction_.c_str(), O_WRONLY).",
                                          "error: Laser::Close() open(sysfs_gpio_pin28_value_.size(), O_RDWR)."};
    return gpio_.DriveLine(pin1_, pin1_direction_, pin1_value_, &value, line1) &&
           gpio_.DriveLine(pin28_, pin28_direction_, pin28_value_, &value, line2);
}

bool Laser::Open() {
    return Switch(gpio_.value_high, true);
}

bool Laser::Close() {
    return Switch(gpio_.value_low, false);
}

RangeLed::RangeLed() {
    std::shared_ptr<SeriesLogic> series;
    if (const SeriesDeviceStrings* strings = CurrentDeviceStrings(series)) {
        red_ = strings->range_led_red_gpio;
        green_ = strings->range_led_green_gpio;
        blue_ = strings->range_led_blue_gpio;
    }
    std::tie(red_direction_, red_value_) = gpio_.GenerateDirectionAndValueBy(red_);
    std::tie(green_direction_, green_value_) = gpio_.GenerateDirectionAndValueBy(green_);
    std::tie(blue_direction_, blue_value_) = gpio_.GenerateDirectionAndValueBy(blue_);
    if (!SetColor(BLACK)) {
        puts("error: RangeLed SetColor(RangeLed::Color::BLACK) ");
    }
}

bool RangeLed::SetLine(const std::string& number, const std::string& direction, const std::string& value,
                       STATE state, const SysfsGpio::LineMessages& messages) {
    const std::string* level = state == 1 ? &gpio_.value_high : (state == 0 ? &gpio_.value_low : nullptr);
    return gpio_.DriveLine(number, direction, value, level, messages);
}

bool RangeLed::SetR(STATE state) {
    return SetLine(red_, red_direction_, red_value_, state,
                   {"error: RangeLed::SetR() open(sysfs_gpio_export_, O_WRONLY).",
                    "error: RangeLed::SetR() open(sysfs_gpio_pin55_direction_.c_str(), O_WRONLY).",
                    "error: RangeLed::SetR() open(sysfs_gpio_pin55_value_.c_str(), O_RDWR)."});
}

bool RangeLed::SetG(STATE state) {
    return SetLine(green_, green_direction_, green_value_, state,
                   {"error: RangeLed::SetG() open(sysfs_gpio_export_, O_WRONLY).",
                    "error: RangeLed::SetG() open(sysfs_gpio_pin56_direction_.c_str(), O_WRONLY).",
                    "error: RangeLed::SetG() open(sysfs_gpio_pin56_value_.c_str(), O_RDWR)."});
}

bool RangeLed::SetB(STATE state) {
    return SetLine(blue_, blue_direction_, blue_value_, state,
                   {"error: RangeLed::SetB() open(sysfs_gpio_export_, O_WRONLY).",
                    "error: RangeLed::SetB() open(sysfs_gpio_pin57_direction_.c_str(), O_WRONLY).",
                    "error: RangeLed::SetB() open(sysfs_gpio_pin57_value_.c_str(), O_RDWR)."});
}

bool RangeLed::SetColor(uint32_t color) {
    return SetR(color & 1u) && SetG((color >> 1) & 1u) && SetB((color >> 2) & 1u);
}

LaserLed::LaserLed() {
    std::tie(pin63_direction_, pin63_value_) = gpio_.GenerateDirectionAndValueBy(pin63_);
    std::shared_ptr<SeriesLogic> series;
    const SeriesDeviceStrings* strings = CurrentDeviceStrings(series);
    if (strings == nullptr || strings->laser_led_gpio == "0") {
        return;  // no laser LED on this series
    }
    pin63_ = strings->laser_led_gpio;
    std::tie(pin63_direction_, pin63_value_) = gpio_.GenerateDirectionAndValueBy(pin63_);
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
