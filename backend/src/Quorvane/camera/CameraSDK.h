#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace Quorvane {

// The backend's one way to the camera: a local library, a remote head behind
// an accelerator, or no camera at all. The order of the operations is fixed.
class CameraSDK {
public:
    enum ERigsterEventType : std::int32_t { Image = 0, Strip = 1, PulseSignal = 2, DAArrived = 3 };
    enum EImageMode : std::uint8_t { FullResolution = 0, SubSampled = 17 };
    enum ETriggerSource : std::uint8_t {
        TimeTrigger = 0,
        EncoderTrigger = 1,
        ExternalTrigger = 2,
        SoftwareTrigger = 3
    };
    enum ETriDelayStandard : std::uint32_t { DelayByTime = 0, DelayByEncoder = 1 };
    enum ETraceMode : std::uint32_t { TraceMode0 = 0, TraceMode1 = 1, TraceMode2 = 2 };
    enum ECollectType : std::uint8_t { ProfileCollect = 0, ImageCollect = 1 };
    enum ESensingMode : std::uint32_t { LinearSensing = 0, HDRSensing = 1 };
    // Knee position of the HDR curve, taken unchanged from the HDR setting.
    using EKPosition = std::uint32_t;
    enum EFpgaSampleStrategy : std::uint32_t { PackedLinePoints = 0, FpgaSampledValues = 1 };
    enum EFpgaContinuousMode : std::uint32_t { ContinuousOff = 0, ContinuousOn = 2 };
    // Two bits, one per image axis, each mirroring the readout.
    using EReverseMode = std::uint8_t;
    // A plain function address of the matching callback signature.
    using EventCallback = void*;

    virtual ~CameraSDK() = default;

    virtual bool InitCameraSDK() = 0;
    virtual bool RegisterHardwareInit() = 0;
    virtual std::int32_t GetLibVersion(const std::string& serialNumber) = 0;
    virtual void RegisterEventHandler(ERigsterEventType type, EventCallback callback) = 0;
    virtual void SetReverseMode(EReverseMode mode) = 0;
    virtual std::pair<std::int32_t, std::int32_t> GetCmosMaxImageSize() = 0;
    virtual std::int32_t GetImageWidth() = 0;
    virtual std::int32_t GetImageHeight() = 0;
    virtual bool SetDriveMode(EImageMode mode) = 0;
    virtual bool SetROIValues(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    virtual EImageMode GetDriveMode() = 0;
    virtual void SetTriSource(ETriggerSource source) = 0;
    virtual void VekSoftTrigger() = 0;
    virtual void SetExtTriggerState(std::uint32_t state) = 0;
    virtual void SetDoorControlEn(bool enable) = 0;
    virtual void SetTriDelayStandard(ETriDelayStandard standard) = 0;
    virtual void SetTriDelay(std::uint64_t delay) = 0;
    virtual void SetTriggerSpace(std::uint64_t space) = 0;
    virtual void SetTraceMode(ETraceMode mode) = 0;
    virtual void SetTraceReverseDistance(std::uint64_t distance) = 0;
    virtual std::uint32_t TransferMaxFrameValue() = 0;
    virtual std::uint32_t GetEncoderHz() = 0;
    virtual void SetExposureNum(std::uint32_t count) = 0;
    virtual void SetExposureTime(std::uint32_t index, std::uint32_t time) = 0;
    virtual void SetMasterGroupId(std::uint32_t groupId) = 0;
    virtual void SetMasterState(bool master) = 0;
    virtual void SetGlobalControl(bool run) = 0;
    virtual std::int32_t GetGlobalControlState() = 0;
    virtual void SetRisThresholdValue(std::uint32_t value) = 0;
    virtual void SetStripWidthMin(std::uint32_t value) = 0;
    virtual void SetStripWidthMax(std::uint32_t value) = 0;
    virtual void SetScanStrategy(std::int32_t strategy) = 0;
    virtual void ChangeCollectModel(ECollectType type) = 0;
    virtual ECollectType GetCollectMode() = 0;
    // The pointer addresses a block of 21 signed 32-bit values.
    virtual void SetStripRebuildValue(std::int32_t* values) = 0;
    virtual void SetMeasuringRange(const std::uint32_t& lower, const std::uint32_t& upper,
                                   const double& unused1, const double& unused2) = 0;
    virtual void SetRoiOffset(const std::uint32_t& x, const std::uint32_t& y) = 0;
    virtual std::uint64_t GetSensorTimeStamp() = 0;
    virtual std::uint64_t GetSensorEncoderStamp() = 0;
    virtual void ResetFrameID() = 0;
    virtual std::int32_t GetSensorTemperature() = 0;
    virtual std::uint32_t GetSensorDebugTemperature() = 0;
    virtual float GetCpuTemperature() = 0;
    virtual std::uint64_t GetStripReleaseNum() = 0;
    virtual void ResetStripReleaseNum() = 0;
    virtual std::uint64_t GetTriggerDrop() = 0;
    virtual void ResetTriggerDrop() = 0;
    virtual std::uint64_t GetProfileCallbackDrop() = 0;
    virtual void ResetProfileCallbackDrop() = 0;
    virtual void OpenLaser() = 0;
    virtual void CloseLaser() = 0;
    virtual void SetLaserPower(float power) = 0;
    virtual void SetLaserMode(std::uint32_t mode) = 0;
    virtual std::uint32_t GetDigitalPOTResolution() = 0;
    virtual void SetOutEvent(std::uint32_t channel, std::uint32_t value) = 0;
    virtual void SetOutWidth(std::uint32_t channel, std::uint32_t value) = 0;
    virtual void SetOutputSWTrigger(std::uint32_t channel) = 0;
    virtual void SetOutDelayEn(std::uint32_t channel, std::uint32_t value) = 0;
    virtual void SetOutDelay(std::uint32_t channel, std::uint64_t delay) = 0;
    virtual void SetOutMode(std::uint32_t channel, std::uint32_t value) = 0;
    virtual void SetOutPolarity(std::uint32_t channel, std::uint32_t value) = 0;
    virtual void WRFifo(std::uint32_t channel) = 0;
    virtual void SetExtTriDelayStandard(std::uint32_t channel, std::uint32_t value) = 0;
    virtual void SetDigitalOutputEnState(std::uint32_t channel, std::uint32_t value) = 0;
    virtual void SetDADelayEnState(std::uint32_t state) = 0;
    virtual void SetDAOutputDelay(std::uint32_t delay) = 0;
    virtual void DAWrite(std::int32_t value) = 0;
    virtual void SetFpgaSampleStrategy(EFpgaSampleStrategy strategy) = 0;
    virtual void SetFpgaSampleParam(std::int32_t startX, std::int32_t stepX, std::int32_t countX,
                                    std::int32_t step2, std::int32_t count2) = 0;
    virtual void UpdateLedState(bool on) = 0;
    virtual void SetGain(std::uint32_t gain) = 0;
    virtual void SetSensingMode(ESensingMode mode) = 0;
    virtual void SetHDRParam(EKPosition position, std::uint16_t value) = 0;
    virtual void SetHDRParam24(double ratio1, double ratio2, double ratio3) = 0;
    virtual void SetExternSignalFilter(std::uint32_t width) = 0;
    virtual void SetBrFlag(bool on) = 0;
    virtual void SetContinuousFlag(bool on) = 0;
    virtual void SetFpgaContinuous(EFpgaContinuousMode mode) = 0;
};

}  // namespace Quorvane
