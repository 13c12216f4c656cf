#pragma once

#include <cstdint>

#include "stripcam/Devices/CmosSensor.h"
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

    // Write that prints `message` (or "init error 0x...." with the register) when it fails.
    bool WriteOrReport(unsigned short reg, unsigned char value, const char* message = nullptr);
    // (old AND keep_mask) OR bits; nothing is written when the read fails.
    bool ModifyOrReport(unsigned short reg, unsigned char keep_mask, unsigned char bits, const char* message);

    // What both Sony sensors share: the 9-bit gain register (min(gain, 48) x 10),
    // the temperature reading and the version words.
    bool SetGain(unsigned gain);
    CmosSensor::TemperatureReading ReadTemperature();
    // Kind 0 the 9-bit version, kind 1 the type bit; false for another kind.
    bool ReadVersion(unsigned kind, uint32_t& version);

private:
    I2cDev i2c_;
    int attempts_ = 10;
    int delay_us_ = 500;
};

}  // namespace QuorvaneSDK
