#include "stripcam/Devices/ImxSensorI2cInterface.h"

#include <unistd.h>

#include "stripcam/SeriesLogic/SeriesLogicFactory.h"

namespace QuorvaneSDK {
namespace {

std::string SensorBus() {
    std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance();
    return series ? series->GetDeviceStrings().sensor_bus : std::string();
}

}  // namespace

ImxSensorI2cInterface::ImxSensorI2cInterface(unsigned char address) : i2c_(SensorBus(), address) {}

bool ImxSensorI2cInterface::Write(unsigned short reg, unsigned char value) {
    const std::vector<uint8_t> message{static_cast<uint8_t>(reg >> 8), static_cast<uint8_t>(reg & 0xFF),
                                       value};
    for (int attempt = 0; attempt < attempts_; ++attempt) {
        const bool ok = i2c_.I2cRdWr(message);
        usleep(delay_us_);
        if (ok) {
            return true;
        }
    }
    return false;
}

bool ImxSensorI2cInterface::TryRead(unsigned short reg, unsigned char& value) {
    const std::vector<uint8_t> address{static_cast<uint8_t>(reg >> 8), static_cast<uint8_t>(reg & 0xFF)};
    for (int attempt = 0; attempt < attempts_; ++attempt) {
        std::vector<uint8_t> answer(1);
        const bool ok = i2c_.I2cRdWr(address, answer);
        usleep(delay_us_);
        if (ok) {
            value = answer[0];
            return true;
        }
    }
    return false;
}

unsigned char ImxSensorI2cInterface::Read(unsigned short reg) {
    unsigned char value = 0;
    return TryRead(reg, value) ? value : 0;
}

}  // namespace QuorvaneSDK
