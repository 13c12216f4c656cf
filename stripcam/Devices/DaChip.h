#pragma once

#include "stripcam/Devices/I2cDev.h"

namespace QuorvaneSDK {

// The 12-bit DA converter.
class DaChip {
public:
    DaChip();
    bool Write(int value);

private:
    I2cDev i2c_;
};

}  // namespace QuorvaneSDK
