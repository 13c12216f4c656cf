#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/SpiDev.h"

namespace QuorvaneSDK {

// Register access of the GSPRINT6502BSI: 16-bit addresses, 8-bit values;
// the device is opened and closed around every operation.
class GSPRINT6502BSIInterface {
public:
    using RegisterWrite = std::pair<unsigned short, unsigned char>;

    // Empty when the device could not be opened, set up or transferred to.
    std::optional<unsigned char> Read(const unsigned short& address);
    bool Write(const unsigned short& address, const unsigned char& value);
    // One open, one frame per pair in order, one close; stops at the first failed frame.
    bool BatchWrite(const std::vector<RegisterWrite>& writes);
    // One burst frame over consecutive registers.
    bool BatchWrite(const unsigned short& start, const std::vector<unsigned char>& data);

private:
    bool OpenDevice();
    void CloseDevice();

    std::mutex mutex_;     // one operation at a time on spi_
    DevFOps::SpiDev spi_;  // guarded by mutex_
    std::string path_ = "/dev/spidev1.0";
    DevFOps::SpiDev::SpiMode mode_ = DevFOps::SpiDev::MODE0;
    bool lsb_first_ = false;
    uint8_t bits_per_word_ = 8;
    uint32_t max_speed_ = 10000000;
};

// The Gpixel GSPRINT6502BSI of series 24, over SPI. Register operations
// report SPI failures, and a read-modify-write whose read failed writes nothing.
class GSPRINT6502BSI : public CmosSensor {
public:
    GSPRINT6502BSI();

    bool RegisterInitialize(ReadoutDriveMode mode) override;
    bool SetGain(unsigned gain) override;
    TemperatureReading GetSensorTemp() override;
    uint32_t GetSensorVer(unsigned) override { return 0xFFFFFFFFu; }
    uint32_t GetCameraDelay() override;
    float GetExposureTimeUnit() override { return 1.1333333f; }
    bool SetROIImpl(unsigned left, unsigned top, unsigned width, unsigned height) override;
    bool SetReadoutDriveModeImpl(ReadoutDriveMode mode) override;
    bool SetReadoutDriveDirectionImpl(ReadoutDriveDirection) override { return true; }

    bool SetHdr(bool on);
    bool SetLineTime(bool short_line);
    bool Reset();
    bool ResetAndInitialize();
    bool ConfigUpload();
    bool RecommandedRegisterSetting();
    bool StreamEn(bool on);
    void InternalSerClkEn(bool) {}
    bool PmuUpDownCtrl(bool on);

    unsigned short GetLineTime() const { return line_time_; }
    uint32_t GetGainIndex() const { return gain_index_; }

private:
    bool Modify(unsigned short address, unsigned char keep, unsigned char bits);
    bool WritePair(unsigned short low, unsigned value);

    GSPRINT6502BSIInterface spi_;
    std::atomic<unsigned short> line_time_{360};
    std::atomic<uint32_t> gain_index_{1};
};

}  // namespace QuorvaneSDK
