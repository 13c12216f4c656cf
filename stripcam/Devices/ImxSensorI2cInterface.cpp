/*
 * Turns sensor register accesses into I2C messages and builds the shared gain, temperature and
 * version functions on them. Write() and TryRead() hold the retry loops; the other methods go
 * through these two. The bus name comes from the series logic at construction, so the series has
 * to be known by then. Failures come back as false or as a default reading, mostly with a line on
 * stdout.
 */
#include "stripcam/Devices/ImxSensorI2cInterface.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "stripcam/SeriesLogic/SeriesLogicFactory.h"

namespace QuorvaneSDK {
namespace {

// Gives an empty bus name when there is no series logic.
std::string SensorBus() {
    std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance();
    return series ? series->GetDeviceStrings().sensor_bus : std::string();
}

}  // namespace

ImxSensorI2cInterface::ImxSensorI2cInterface(unsigned char address) : i2c_(SensorBus(), address) {}

// Sends the register address high byte first, then the value: 0x3205 goes out as 0x32, 0x05. The
// pause follows failed attempts too, so giving up after ten tries takes about 10 x 500 us = 5 ms.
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

// `value` is assigned on success only; after a failure it still holds what the caller put there.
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

bool ImxSensorI2cInterface::WriteOrReport(unsigned short reg, unsigned char value, const char* message) {
    if (Write(reg, value)) {
        return true;
    }
    if (message != nullptr) {
        puts(message);
    } else {
        printf("init error 0x%04X\n", reg);
    }
    return false;
}

// `bits` is not masked here, so it must stay within the bits that `keep_mask` clears. `message`
// must not be null, as the read path prints it directly.
bool ImxSensorI2cInterface::ModifyOrReport(unsigned short reg, unsigned char keep_mask, unsigned char bits,
                                           const char* message) {
    unsigned char old = 0;
    if (!TryRead(reg, old)) {
        puts(message);
        return false;
    }
    return WriteOrReport(reg, static_cast<unsigned char>((old & keep_mask) | bits), message);
}

bool ImxSensorI2cInterface::SetGain(unsigned gain) {
    // k is half the register value, at most 240. Bit 8 of the value is k >> 7 and the low byte is
    // k << 1: gain 30 gives k = 150, so 1 and 0x2C, together 0x12C = 300.
    const unsigned k = std::min(gain, 48u) * 5;
    if (!ModifyOrReport(0x3205, 0xFE, static_cast<unsigned char>(k >> 7),
                        "0x3205 write SetGain Abnormal communication")) {
        return false;
    }
    return WriteOrReport(0x3204, static_cast<unsigned char>((k << 1) & 0xFF),
                         "0x3204 write SetGain Abnormal communication");
}

CmosSensor::TemperatureReading ImxSensorI2cInterface::ReadTemperature() {
    const char* message = "0x301D GetSensorTemp Abnormal communication";
    if (!WriteOrReport(0x301D, 0x01, message)) {
        return {};
    }
    unsigned char low = 0;
    unsigned char high = 0;
    const bool read = TryRead(0x301E, low) && TryRead(0x301F, high);
    // Written even after a failed read, so that the 0x01 set above does not stay in the register.
    WriteOrReport(0x301D, 0x00, message);
    if (!read) {
        return {};
    }
    // Ten bits: high 0x02 and low 0x10 give 0x210 = 528.
    return {(static_cast<uint32_t>(high & 3) << 8) | low, true};
}

bool ImxSensorI2cInterface::ReadVersion(unsigned kind, uint32_t& version) {
    if (kind > 1) {
        puts("GetSensorVer invalid parameter");
        return false;
    }
    if (kind == 1) {
        const unsigned char b = Read(0x3149);
        puts("GetSensorVer Type succeffful!");
        version = (b >> 7) & 1u;
        return true;
    }
    const unsigned char a = Read(0x3148);
    const unsigned char b = Read(0x3149);
    puts("GetSensorVer Type succeffful!");
    // The low seven bits of 0x3149 lie above the top two bits of 0x3148: 0x91 and 0x40 give (0x11
    // << 2) | 1 = 69. Bit 7 of 0x3149 is left out because it is the type bit of kind 1.
    version = (static_cast<uint32_t>(b & 0x7F) << 2) | ((a >> 6) & 3u);
    return true;
}

}  // namespace QuorvaneSDK
