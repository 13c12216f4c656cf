#pragma once

#include <atomic>

#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/ImxSensorI2cInterface.h"

namespace QuorvaneSDK {

class FpgaLogic;

// The Sony IMX252 global-shutter sensor of series 22, over I2C.
class IMX252 : public CmosSensor {
public:
    IMX252();

    bool RegisterInitialize(ReadoutDriveMode mode) override;
    bool SetGain(unsigned gain) override;
    TemperatureReading GetSensorTemp() override;
    uint32_t GetSensorVer(unsigned kind) override;
    uint32_t GetCameraDelay() override { return GetRoiHeight() + 41; }
    float GetExposureTimeUnit() override;
    uint32_t TransferMaxFrameValue() override;
    bool SetROIImpl(unsigned left, unsigned top, unsigned width, unsigned height) override;
    bool SetReadoutDriveModeImpl(ReadoutDriveMode mode) override;
    bool SetReadoutDriveDirectionImpl(ReadoutDriveDirection direction) override;

    bool Set8ChReg();
    int PostReset();
    bool PowerOnSelfTest();

    // Set by the series logic of the tx48 variants.
    void SetVariantModeValue(int value) { variant_mode_value_ = value; }
    int GetVariantModeValue() const { return variant_mode_value_; }
    void SetProcessorRebuild(bool on) { processor_rebuild_ = on; }
    bool GetProcessorRebuild() const { return processor_rebuild_; }

private:
    bool WriteOrReport(unsigned short reg, unsigned char value, const char* message = nullptr);
    // (old AND keep_mask) OR bits; nothing is written when the read fails.
    bool ModifyOrReport(unsigned short reg, unsigned char keep_mask, unsigned char bits, const char* message);
    void PowerUpPulse(FpgaLogic& fpga, useconds_t after_low_us, useconds_t after_high_us);
    bool WriteCropWindow(unsigned left, unsigned top, unsigned width, unsigned height);

    std::atomic<int> variant_mode_value_{0};
    std::atomic<bool> processor_rebuild_{false};
    ImxSensorI2cInterface i2c_{0x10};
};

}  // namespace QuorvaneSDK
