/*
 * Sends values to the DA converter on the series' I2C bus, high nibble first; 0x1ABC goes out as
 * 0x0A, 0xBC because bits above the twelfth are dropped.
 */
#include "stripcam/Devices/DaChip.h"

#include "stripcam/SeriesLogic/SeriesLogicFactory.h"

namespace QuorvaneSDK {
namespace {

std::string DaChipBus() {
    std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance();
    return series ? series->GetDeviceStrings().da_chip_bus : std::string();
}

}  // namespace

DaChip::DaChip() : i2c_(DaChipBus(), 0x60) {}

bool DaChip::Write(int value) {
    return i2c_.I2cRdWr({static_cast<uint8_t>((value >> 8) & 0x0F), static_cast<uint8_t>(value & 0xFF)});
}

}  // namespace QuorvaneSDK
