/*
 * Sets the three lines of the range LED, one per colour bit. SetColor() splits the colour into
 * bits for SetR(), SetG() and SetB(), which add their line and messages and meet in SetLine(). The
 * constructor has to choose numbers and paths before it makes the first SetColor() call.
 */
#include "stripcam/Devices/RangeLed.h"

#include <cstdio>
#include <tuple>

#include "stripcam/SeriesLogic/SeriesLogicFactory.h"

namespace QuorvaneSDK {
RangeLed::RangeLed() {
    if (std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance()) {
        const SeriesDeviceStrings* strings = &series->GetDeviceStrings();
        red_ = strings->range_led_red_gpio;
        green_ = strings->range_led_green_gpio;
        blue_ = strings->range_led_blue_gpio;
    }
    std::tie(red_direction_, red_value_) = gpio_.GenerateDirectionAndValueBy(red_);
    std::tie(green_direction_, green_value_) = gpio_.GenerateDirectionAndValueBy(green_);
    std::tie(blue_direction_, blue_value_) = gpio_.GenerateDirectionAndValueBy(blue_);
    // BLACK is 7, all three bits set, so the LED starts with its lines high. A failure here is
    // printed and construction goes on.
    if (!SetColor(BLACK)) {
        puts("error: RangeLed SetColor(RangeLed::Color::BLACK) ");
    }
}

bool RangeLed::SetLine(const std::string& number, const std::string& direction, const std::string& value,
                       STATE state, const SysfsGpio::LineMessages& messages) {
    // A state other than 0 or 1 yields a null level: DriveLine() then exports the line and makes
    // it an output but writes no value.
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
    // Bits above the third are ignored, so 13 (binary 1101) acts like 5. The chain stops at the
    // first line that fails, and lines already driven keep their new level.
    return SetR(color & 1u) && SetG((color >> 1) & 1u) && SetB((color >> 2) & 1u);
}

}  // namespace QuorvaneSDK
