#pragma once

#include <cstdint>

#include "stripcam/Devices/I2cDev.h"

namespace QuorvaneSDK {

// The digital potentiometer that sets the laser power.
class DigitalPOT {
public:
    virtual ~DigitalPOT() = default;
    virtual uint32_t GetResolution() = 0;
    virtual bool SetPosition(float percent) = 0;

protected:
    // (resolution - 1) x percent / 100, truncated; empty for a percentage outside 0 to 100.
    static bool PositionFor(float percent, uint32_t resolution, uint32_t& position);
};

// 1024 positions; the wiper is never set above 1000.
class AD5175DigiPOT : public DigitalPOT {
public:
    AD5175DigiPOT();
    uint32_t GetResolution() override { return resolution_; }
    bool SetPosition(float percent) override;
    bool RemoveRegisterRdWrProtection();
    bool SetPower(unsigned short value);

private:
    I2cDev i2c_;
    uint32_t resolution_ = 1024;
};

// 128 positions, counted from the top.
class TPL0401B : public DigitalPOT {
public:
    TPL0401B();
    uint32_t GetResolution() override { return resolution_; }
    bool SetPosition(float percent) override;

private:
    uint32_t resolution_ = 128;
    I2cDev i2c_;
};

}  // namespace QuorvaneSDK
