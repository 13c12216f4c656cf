#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace QuorvaneSDK {

enum class CmosSensorModel : uint32_t {
    IMX273 = 0,
    IMX252 = 1,
    GMAX2509 = 2,
    E2vFlash4k = 3,
    GSPRINT6502BSI = 4,
};

using ReadoutDriveMode = uint32_t;  // 0 full image, 1, 16, 17 halved, 34
using ReadoutDriveDirection = uint32_t;

// What every CMOS sensor driver shares: model, largest image, region of
// interest, readout drive mode and direction, and the strip geometry. The
// stored values are read by the capture threads while C API threads change
// them, hence atomics.
class CmosSensor {
public:
    CmosSensor(CmosSensorModel model, std::pair<uint32_t, uint32_t> max_size);
    virtual ~CmosSensor() = default;

    virtual bool RegisterInitialize(ReadoutDriveMode mode) = 0;
    virtual bool SetGain(unsigned gain) = 0;
    // The raw reading and whether it could be made, apart.
    struct TemperatureReading {
        uint32_t raw = 0;
        bool valid = false;
    };
    virtual TemperatureReading GetSensorTemp() = 0;
    virtual uint32_t GetSensorVer(unsigned kind) = 0;
    virtual uint32_t GetCameraDelay() = 0;
    virtual float GetExposureTimeUnit() = 0;
    virtual uint32_t TransferMaxFrameValue() { return max_frame_value_; }
    virtual uint32_t GetStripBufferSize() { return strip_buffer_size_; }
    virtual uint32_t GetStripWidth() { return strip_width_; }
    virtual uint32_t GetStripHeight() { return strip_height_; }
    virtual bool SetROIImpl(unsigned left, unsigned top, unsigned width, unsigned height) = 0;
    virtual bool SetReadoutDriveModeImpl(ReadoutDriveMode mode) = 0;
    virtual bool SetReadoutDriveDirectionImpl(ReadoutDriveDirection direction) = 0;

    // The setters store the request, then call the driver. A request the
    // driver refuses leaves the stored values as they were, so the capture
    // streams never read frames with a geometry the sensor does not have.
    bool SetROI(unsigned left, unsigned top, unsigned width, unsigned height);
    bool SetReadoutDriveMode(ReadoutDriveMode mode);
    bool SetReadoutDriveDirection(ReadoutDriveDirection direction);

    CmosSensorModel GetModel() const { return model_; }
    uint32_t GetMaxWidth() const { return max_width_; }
    uint32_t GetMaxHeight() const { return max_height_; }
    uint32_t GetRoiLeft() const { return roi_left_; }
    uint32_t GetRoiTop() const { return roi_top_; }
    uint32_t GetRoiWidth() const { return roi_width_; }
    uint32_t GetRoiHeight() const { return roi_height_; }
    ReadoutDriveMode GetReadoutDriveMode() const { return readout_drive_mode_; }
    ReadoutDriveDirection GetReadoutDriveDirection() const { return readout_drive_direction_; }

protected:
    // Resets the sensor through the FPGA, loads its start-up registers again
    // and reapplies the stored direction, drive mode, ROI and the given gain;
    // false when any of it fails.
    bool ResetAndReapplySettings(unsigned gain);

    void SetMaxSize(uint32_t width, uint32_t height) {
        max_width_ = width;
        max_height_ = height;
    }
    void SetRoiSize(uint32_t width, uint32_t height) {
        roi_width_ = width;
        roi_height_ = height;
    }
    void StoreReadoutDriveMode(ReadoutDriveMode mode) { readout_drive_mode_ = mode; }
    void SetMaxFrameValue(uint32_t value) { max_frame_value_ = value; }
    void SetStripGeometry(uint32_t buffer_size, uint32_t width, uint32_t height) {
        strip_buffer_size_ = buffer_size;
        strip_width_ = width;
        strip_height_ = height;
    }

private:
    const CmosSensorModel model_;
    std::atomic<uint32_t> max_width_;
    std::atomic<uint32_t> max_height_;
    std::atomic<uint32_t> roi_left_{0};
    std::atomic<uint32_t> roi_top_{0};
    std::atomic<uint32_t> roi_height_;
    std::atomic<uint32_t> roi_width_;
    std::atomic<ReadoutDriveMode> readout_drive_mode_{0};
    std::atomic<ReadoutDriveDirection> readout_drive_direction_{0};
    std::atomic<uint32_t> max_frame_value_{20325901};
    std::atomic<uint32_t> strip_buffer_size_{655360};
    std::atomic<uint32_t> strip_width_{1024};
    std::atomic<uint32_t> strip_height_{640};
};

}  // namespace QuorvaneSDK
