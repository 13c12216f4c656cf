#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/SpiDev.h"

namespace QuorvaneSDK {

class FpgaLogic;
class SeriesLogic23;

// Register access of the GMAX2509: 8-bit addresses and values in 24-bit
// frames; the device is opened and closed around every transfer.
class GMAX2509SpiInterface {
public:
    GMAX2509SpiInterface() = default;
    // Empty when the device could not be opened, set up or transferred to.
    std::optional<unsigned char> Read(unsigned char address);
    bool Write(unsigned char address, unsigned char value);

private:
    bool Transfer(const uint8_t* tx, uint8_t* rx);

    std::mutex mutex_;     // one transfer at a time on spi_
    DevFOps::SpiDev spi_;  // guarded by mutex_
    std::string path_ = "/dev/spidev1.0";
    DevFOps::SpiDev::SpiMode mode_ = DevFOps::SpiDev::MODE0;
    bool lsb_first_ = false;
    uint8_t bits_per_word_ = 8;
    uint32_t max_speed_ = 10000000;
};

// The Gpixel GMAX2509 of series 23 and its half-height variant, over SPI.
// Register operations report SPI failures, and a read-modify-write whose
// read failed writes nothing.
class GMAX2509 : public CmosSensor {
public:
    using PllMult = uint32_t;
    using PllDiv = uint32_t;

    // `series` supplies the image size and drive modes; the process's series
    // logic when empty.
    explicit GMAX2509(std::shared_ptr<SeriesLogic23> series = nullptr);

    bool RegisterInitialize(ReadoutDriveMode mode) override;
    bool SetGain(unsigned gain) override;
    TemperatureReading GetSensorTemp() override;
    uint32_t GetSensorVer(unsigned) override { return 0xFFFFFFFFu; }
    uint32_t GetCameraDelay() override;
    float GetExposureTimeUnit() override { return 1.5833334f; }
    uint32_t TransferMaxFrameValue() override { return 9966856u; }
    bool SetROIImpl(unsigned left, unsigned top, unsigned width, unsigned height) override;
    bool SetReadoutDriveModeImpl(ReadoutDriveMode mode) override;
    bool SetReadoutDriveDirectionImpl(ReadoutDriveDirection direction) override;

    bool ResetAndInitialize();
    bool SetPLL(PllMult mult, PllDiv div);
    bool SetLineTime(unsigned short time);

    unsigned short GetLineTime() const { return line_time_; }
    uint32_t GetGainSetting() const { return gain_setting_; }

private:
    // (old AND keep) OR bits; nothing is written when the read fails.
    bool Modify(unsigned char address, unsigned char keep, unsigned char bits);
    bool WriteRowWindow(unsigned first_row, unsigned height);
    uint32_t DefaultDriveMode() const;
    uint32_t SubsamplingPLDriveMode() const;

    GMAX2509SpiInterface spi_;
    std::atomic<uint8_t> pll_div_register_{0x30};
    std::atomic<uint8_t> pll_mult_register_{0xA4};
    std::atomic<uint8_t> line_time_low_{0xF0};
    std::atomic<uint8_t> line_time_high_{0x05};
    std::atomic<unsigned short> line_time_{1520};
    std::atomic<uint32_t> gain_setting_{1};
    const uint16_t timing_word_ = 15776;
    std::shared_ptr<SeriesLogic23> series_;
};

}  // namespace QuorvaneSDK
