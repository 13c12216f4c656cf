#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/SpiDev.h"

namespace QuorvaneSDK {

class FpgaLogic;

// Register access of the e2v Flash 4K: command bytes, register pages of
// 16-bit registers with 16-bit addresses. The SPI device stays open.
class E2vSpiInterface {
public:
    E2vSpiInterface();
    ~E2vSpiInterface();

    bool Write(unsigned short address, unsigned short value);
    // Success flag and value (0 on failure).
    std::pair<bool, unsigned short> Read(unsigned short address);
    bool Wpage(unsigned char page);
    // Send the update command, then wait until the status register says the
    // update is done; a bounded number of reads, so a dead sensor fails.
    bool UpdateRegisters();
    bool UpdateROI();
    bool Stop();
    bool Start();
    bool ConfigSlice(unsigned char a, unsigned char b, unsigned char c, unsigned char d);
    void ReadAll();

private:
    bool Command(unsigned char command);
    bool PollUntilClear(unsigned char command, uint16_t busy_bit, const char* name);
    bool OpenSequencerPage(unsigned short access, unsigned char page);
    bool Transfer(const uint8_t* tx, uint8_t* rx, uint32_t length);

    std::mutex mutex_;     // one transfer at a time on spi_
    DevFOps::SpiDev spi_;  // guarded by mutex_
    std::string path_ = "/dev/spidev0.0";
    DevFOps::SpiDev::SpiMode mode_ = DevFOps::SpiDev::MODE0;
    bool lsb_first_ = false;
    uint8_t bits_per_word_ = 8;
    uint32_t max_speed_ = 20000000;
};

// The Teledyne e2v Flash 4K of series 25, over SPI, with its normal and its
// HDR (knee-point) sensing mode.
class E2vFlash4k : public CmosSensor {
public:
    using Sensing = uint32_t;  // 1 HDR sensing, else normal
    using KPosi = uint32_t;    // knee position 0, 1 or 2

    E2vFlash4k();

    bool RegisterInitialize(ReadoutDriveMode mode) override;
    bool SetGain(unsigned gain) override;
    TemperatureReading GetSensorTemp() override { return {0, true}; }
    uint32_t GetSensorVer(unsigned) override { return 0xFFFFFFFFu; }
    uint32_t GetCameraDelay() override;
    float GetExposureTimeUnit() override { return 0.06666667f; }
    bool SetROIImpl(unsigned left, unsigned top, unsigned width, unsigned height) override;
    bool SetReadoutDriveModeImpl(ReadoutDriveMode mode) override;
    bool SetReadoutDriveDirectionImpl(ReadoutDriveDirection direction) override;

    bool SetSensingMode(Sensing mode);
    bool SetHDRParam(KPosi position, unsigned short k);
    bool SetExposureTime(unsigned time);
    bool ModifyHorizontalBlanking(unsigned short h);
    void ResetTgesAndVtr();
    bool InitClocksAndSlicesConfig();
    bool LoadRegisters();
    bool LoadControlMemories();
    bool FinalConfiguration();
    bool LvdsTraining();
    bool BatchWriteRegister(const std::vector<unsigned short>& addresses,
                            const std::pair<unsigned char, std::vector<unsigned short>>& page_values);
    bool BatchReadRegister(unsigned char page, const std::vector<unsigned short>& addresses);
    bool TestImage();
    void PrintStatusReg();

    bool IsHdrSensing() const { return hdr_sensing_; }
    unsigned short GetHorizontalBlanking() const { return horizontal_blanking_; }
    unsigned short GetKneeValue() const { return knee_value_; }
    unsigned short GetKneeExponent() const { return knee_exponent_; }
    uint32_t GetGainSetting() const { return gain_setting_; }

private:
    // Writes one register of the selected page, printing the driver's failure line with the address.
    bool WriteReporting(unsigned short address, unsigned short value, bool upper_case_hex);
    // Reads the status register until (value AND mask) == want; a bounded number of tries.
    bool PollStatus(uint16_t mask, uint16_t want, const char* step);
    // Sets or clears one bit; a failed read leaves the register alone and is not a failure.
    bool ModifyBit(unsigned short address, uint16_t bit, bool set, const char* write_failed);

    E2vSpiInterface e2v_spi_;
    std::atomic<unsigned short> horizontal_blanking_{0};
    std::atomic<uint32_t> gain_setting_{1};
    std::atomic<bool> hdr_sensing_{false};
    std::atomic<uint32_t> knee_position_{0};
    std::atomic<unsigned short> knee_value_{10};
    std::atomic<unsigned short> knee_exponent_{1};
};

}  // namespace QuorvaneSDK
