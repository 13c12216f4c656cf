#pragma once

#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/ImxSensorI2cInterface.h"

namespace QuorvaneSDK {

class FpgaLogic;

// The Sony IMX273 global-shutter sensor of series 21, over I2C. Its region
// of interest is a crop window: crop lines and sizes that are switched on
// one by one in register 0x3300.
class IMX273 : public CmosSensor {
public:
    IMX273();

    bool RegisterInitialize(ReadoutDriveMode mode) override;
    bool SetGain(unsigned gain) override;
    TemperatureReading GetSensorTemp() override;
    uint32_t GetSensorVer(unsigned kind) override;
    uint32_t GetCameraDelay() override { return GetRoiHeight() + 45; }
    float GetExposureTimeUnit() override;
    uint32_t TransferMaxFrameValue() override;
    bool SetROIImpl(unsigned left, unsigned top, unsigned width, unsigned height) override;
    bool SetReadoutDriveModeImpl(ReadoutDriveMode mode) override;
    bool SetReadoutDriveDirectionImpl(ReadoutDriveDirection direction) override;

    int SetCropSize(int index, int value);
    int GetCropSize(int index);
    int ROIOpen(int bits);
    int ROIClose(int mask);
    int SetCropLine(unsigned close, unsigned index, unsigned value);
    int CheckROIInit(int index);
    int GetCropLine(int index);

private:
    bool WriteOrReport(unsigned short reg, unsigned char value, const char* message = nullptr);
    // Writes the low byte, then the high register's low bits keeping its others;
    // false, with the high register untouched, when its read fails.
    bool WriteSplit(unsigned short low, unsigned value, unsigned char high_mask, const char* message);
    bool WriteLineLength(unsigned lines, const char* message);
    // Crop window of the full image: line and size of both directions.
    int OpenFullCrop();
    void PulseC(FpgaLogic& fpga);

    ImxSensorI2cInterface i2c_{0x36};
};

}  // namespace QuorvaneSDK
