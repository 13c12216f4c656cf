#pragma once

#include <cstdint>

#include "stripcam/Devices/I2cDev.h"

namespace QuorvaneSDK {

// Register access of the Sony sensors: 16-bit register addresses, 8-bit
// contents, every transfer retried and followed by a pause.
class ImxSensorI2cInterface {
public:
    explicit ImxSensorI2cInterface(unsigned char address);
    bool Write(unsigned short reg, unsigned char value);
    // The register's byte, or 0 when every attempt failed.
    unsigned char Read(unsigned short reg);
    // As Read, telling a failure apart from a register holding 0.
    bool TryRead(unsigned short reg, unsigned char& value);

private:
    I2cDev i2c_;
    int attempts_ = 10;
    int delay_us_ = 500;
};

}  // namespace QuorvaneSDK
