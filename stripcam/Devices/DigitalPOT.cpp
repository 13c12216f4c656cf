/*
 * Turns a laser power in percent into a wiper code and writes it to one of two potentiometer
 * chips. Both classes share PositionFor and then apply their own chip's limit and direction.
 */
#include "stripcam/Devices/DigitalPOT.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stripcam/SeriesLogic/SeriesLogicFactory.h"

namespace QuorvaneSDK {
namespace {

std::string PotentiometerBus() {
    std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance();
    return series ? series->GetDeviceStrings().potentiometer_bus : std::string();
}

}  // namespace

bool DigitalPOT::PositionFor(float percent, uint32_t resolution, uint32_t& position) {
    // For 1024 positions and 50 %: 1023 x 50 x 0.01 = 511.5, which is cut to 511.
    const float scaled = static_cast<float>(resolution - 1) * percent;
    const double wanted = static_cast<double>(scaled) * 0.01;
    // Above 100 % the chips' own limits apply; a negative or NaN power has no position at all.
    if (!(wanted >= 0.0) || wanted >= 4294967296.0) {
        printf("laser power %f%% out of range\n", static_cast<double>(percent));
        return false;
    }
    // The conversion is defined because the test above has turned away NaN, negative values and
    // anything from 2^32 up.
    position = static_cast<uint32_t>(wanted);
    return true;
}

AD5175DigiPOT::AD5175DigiPOT() : i2c_(PotentiometerBus(), 0x2F) {}

bool AD5175DigiPOT::RemoveRegisterRdWrProtection() {
    return i2c_.I2cRdWr({0x1C, 0x02});
}

bool AD5175DigiPOT::SetPower(unsigned short value) {
    const unsigned p = std::min<unsigned>(value, 1000);
    // With p at most 1000 the upper byte adds no more than 3 to 0x04; 1000 is 0x3E8 and goes out
    // as 0x07, 0xE8.
    return i2c_.I2cRdWr({static_cast<uint8_t>(0x04 | (p >> 8)), static_cast<uint8_t>(p & 0xFF)});
}

bool AD5175DigiPOT::SetPosition(float percent) {
    uint32_t position = 0;
    // An impossible percentage stops before the bus is used, and a failed unlock stops before the
    // wiper write.
    if (!PositionFor(percent, resolution_, position) || !RemoveRegisterRdWrProtection()) {
        return false;
    }
    return SetPower(static_cast<unsigned short>(position));
}

TPL0401B::TPL0401B() : i2c_(PotentiometerBus(), 0x3E) {}

bool TPL0401B::SetPosition(float percent) {
    uint32_t position = 0;
    if (!PositionFor(percent, resolution_, position)) {
        return false;
    }
    // Counts down from 127: 50 % gives position 63 and code 64, 100 % gives 0, and 150 % gives
    // position 190, which also ends at 0.
    const uint32_t wiper = (position & 0xFFFF) <= 127 ? 127 - position : 0;
    return i2c_.I2cRdWr({0x00, static_cast<uint8_t>(wiper)});
}

}  // namespace QuorvaneSDK
