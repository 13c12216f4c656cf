#pragma once

#include <string>

#include "stripcam/Devices/SysfsGpio.h"

namespace QuorvaneSDK {

// The laser, switched by two GPIO lines.
class Laser {
public:
    Laser();
    bool Open();
    bool Close();

private:
    bool Switch(const std::string& value, bool opening);

    SysfsGpio gpio_;
    std::string pin1_ = "907";
    std::string pin28_ = "934";
    std::string pin1_direction_;
    std::string pin28_direction_;
    std::string pin1_value_;
    std::string pin28_value_;
};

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
    bool SetLine(const std::string& number, const std::string& direction, const std::string& value, STATE state,
                 const SysfsGpio::LineMessages& messages);

    SysfsGpio gpio_;
    std::string red_ = "961";
    std::string green_ = "962";
    std::string blue_ = "963";
    std::string red_direction_, green_direction_, blue_direction_;
    std::string red_value_, green_value_, blue_value_;
};

// The laser LED; series without one have the GPIO string "0".
class LaserLed {
public:
    LaserLed();
    bool Open();
    bool Close();

private:
    SysfsGpio gpio_;
    std::string pin63_ = "969";
    std::string pin63_direction_;
    std::string pin63_value_;
};

}  // namespace QuorvaneSDK
