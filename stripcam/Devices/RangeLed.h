#pragma once

#include <cstdint>
#include <string>

#include "stripcam/Devices/SysfsGpio.h"

namespace QuorvaneSDK {

using STATE = uint32_t;

// The three-colour range LED: bit 0 red, bit 1 green, bit 2 blue; a set bit drives the line high.
class RangeLed {
public:
    enum Color : uint32_t { BLACK = 7 };

    RangeLed();
    bool SetR(STATE state);
    bool SetG(STATE state);
    bool SetB(STATE state);
    bool SetColor(uint32_t color);

private:
    bool SetLine(const std::string& number, const std::string& direction, const std::string& value,
                 STATE state, const SysfsGpio::LineMessages& messages);

    SysfsGpio gpio_;
    std::string red_ = "961";
    std::string green_ = "962";
    std::string blue_ = "963";
    std::string red_direction_, green_direction_, blue_direction_;
    std::string red_value_, green_value_, blue_value_;
};

}  // namespace QuorvaneSDK
