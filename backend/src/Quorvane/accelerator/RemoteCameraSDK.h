#pragma once

#include "Quorvane/camera/CameraSDK.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace Quorvane {

namespace rpc {
class RpcClient;
}

// An accelerator's camera: every operation is one call to the sensor head's
// camera procedures over the link's client, waiting at most 5000 ms. A
// failed call is logged with its procedure's name and answers 0, false or
// nothing; no operation throws.
class RemoteCameraSDK : public CameraSDK {
public:
    // The client belongs to the link's manager and outlives this camera.
    explicit RemoteCameraSDK(rpc::RpcClient& client);

    bool InitCameraSDK() override;
    void RegisterEventHandler(ERigsterEventType type, EventCallback callback) override;
    bool RegisterHardwareInit() override;
    std::int32_t GetLibVersion(const std::string& serialNumber) override;
    void SetReverseMode(EReverseMode mode) override;
    std::pair<std::int32_t, std::int32_t> GetCmosMaxImageSize() override;
    std::int32_t GetImageWidth() override;
    std::int32_t GetImageHeight() override;
    bool SetDriveMode(EImageMode mode) override;
    bool SetROIValues(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    EImageMode GetDriveMode() override;
    void SetTriSource(ETriggerSource source) override;
    void VekSoftTrigger() override;
    void SetExtTriggerState(std::uint32_t state) override;
    void SetDoorControlEn(bool enable) override;
    void SetTriDelayStandard(ETriDelayStandard standard) override;
    void SetTriDelay(std::uint64_t delay) override;
    void SetTriggerSpace(std::uint64_t space) override;
    void SetTraceMode(ETraceMode mode) override;
    void SetTraceReverseDistance(std::uint64_t distance) override;
    std::uint32_t TransferMaxFrameValue() override;
    std::uint32_t GetEncoderHz() override;
    void SetExposureNum(std::uint32_t count) override;
    void SetExposureTime(std::uint32_t index, std::uint32_t time) override;
    void SetMasterGroupId(std::uint32_t groupId) override;
    void SetMasterState(bool master) override;
    void SetGlobalControl(bool run) override;
    std::int32_t GetGlobalControlState() override;
    void SetRisThresholdValue(std::uint32_t value) override;
    void SetStripWidthMin(std::uint32_t value) override;
    void SetStripWidthMax(std::uint32_t value) override;
    void SetScanStrategy(std::int32_t strategy) override;
    void ChangeCollectModel(ECollectType type) override;
    ECollectType GetCollectMode() override;
    void SetStripRebuildValue(std::int32_t* values) override;
    void SetMeasuringRange(const std::uint32_t& lower, const std::uint32_t& upper, const double& unused1,
                           const double& unused2) override;
    void SetRoiOffset(const std::uint32_t& x, const std::uint32_t& y) override;
    std::uint64_t GetSensorTimeStamp() override;
    std::uint64_t GetSensorEncoderStamp() override;
    void ResetFrameID() override;
    std::int32_t GetSensorTemperature() override;
    std::uint32_t GetSensorDebugTemperature() override;
    float GetCpuTemperature() override;
    std::uint64_t GetStripReleaseNum() override;
    void ResetStripReleaseNum() override;
    std::uint64_t GetTriggerDrop() override;
    void ResetTriggerDrop() override;
    std::uint64_t GetProfileCallbackDrop() override;
    void ResetProfileCallbackDrop() override;
    void OpenLaser() override;
    void CloseLaser() override;
    void SetLaserPower(float power) override;
    void SetLaserMode(std::uint32_t mode) override;
    std::uint32_t GetDigitalPOTResolution() override;
    void SetOutEvent(std::uint32_t channel, std::uint32_t value) override;
    void SetOutWidth(std::uint32_t channel, std::uint32_t value) override;
    void SetOutputSWTrigger(std::uint32_t channel) override;
    void SetOutDelayEn(std::uint32_t channel, std::uint32_t value) override;
    void SetOutDelay(std::uint32_t channel, std::uint64_t delay) override;
    void SetOutMode(std::uint32_t channel, std::uint32_t value) override;
    void SetOutPolarity(std::uint32_t channel, std::uint32_t value) override;
    void WRFifo(std::uint32_t channel) override;
    void SetExtTriDelayStandard(std::uint32_t channel, std::uint32_t value) override;
    void SetDigitalOutputEnState(std::uint32_t channel, std::uint32_t value) override;
    void SetDADelayEnState(std::uint32_t state) override;
    void SetDAOutputDelay(std::uint32_t delay) override;
    void DAWrite(std::int32_t value) override;
    void SetFpgaSampleStrategy(EFpgaSampleStrategy strategy) override;
    void SetFpgaSampleParam(std::int32_t startX, std::int32_t stepX, std::int32_t countX, std::int32_t step2,
                            std::int32_t count2) override;
    void UpdateLedState(bool on) override;
    void SetGain(std::uint32_t gain) override;
    void SetSensingMode(ESensingMode mode) override;
    void SetHDRParam(EKPosition position, std::uint16_t value) override;
    void SetHDRParam24(double ratio1, double ratio2, double ratio3) override;
    void SetExternSignalFilter(std::uint32_t width) override;
    void SetBrFlag(bool on) override;
    void SetContinuousFlag(bool on) override;
    void SetFpgaContinuous(EFpgaContinuousMode mode) override;

private:
    template <class Result, class... Args>
    Result Call(const char* name, const Args&... args);
    template <class... Args>
    void CallVoid(const char* name, const Args&... args);
    // The first 21 values of the block, zeros for a null one.
    static std::array<std::int32_t, 21> Block(const std::int32_t* values);

    rpc::RpcClient& client_;
};

}  // namespace Quorvane
