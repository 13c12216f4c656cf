#pragma once

#include <cstdint>
#include <string>

#include "stripcam/Devices/SysfsGpio.h"

namespace QuorvaneSDK {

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
