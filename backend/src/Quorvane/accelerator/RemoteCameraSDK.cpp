#include "Quorvane/accelerator/RemoteCameraSDK.h"

#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/accelerator/RpcHandleManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace Quorvane {
RemoteCameraSDK::RemoteCameraSDK(rpc::RpcClient& client) : client_(client) {}

template <class Result, class... Args>
Result RemoteCameraSDK::Call(const char* name, const Args&... args) {
    try {
        return client_.Call<Result>(name, RpcHandleManager::kCallTimeout, args...);
    } catch (const std::exception& error) {
        rpc::LogCallFailure(&error, name);
    } catch (...) {
        rpc::LogCallFailure(nullptr, name);
    }
    return Result{};
}

template <class... Args>
void RemoteCameraSDK::CallVoid(const char* name, const Args&... args) {
    try {
        client_.CallVoid(name, RpcHandleManager::kCallTimeout, args...);
    } catch (const std::exception& error) {
        rpc::LogCallFailure(&error, name);
    } catch (...) {
        rpc::LogCallFailure(nullptr, name);
    }
}

std::array<std::int32_t, 21> RemoteCameraSDK::Block(const std::int32_t* values) {
    std::array<std::int32_t, 21> block{};
    if (values != nullptr) {
        std::copy(values, values + block.size(), block.begin());
    }
    return block;
}

bool RemoteCameraSDK::InitCameraSDK() {
    spdlog::info("RemoteCameraSDK::InitCameraSDK() succeffully!");
    return true;
}

// Camera data reach an accelerator over the data channel, not through callbacks.
void RemoteCameraSDK::RegisterEventHandler(ERigsterEventType, EventCallback) {}

bool RemoteCameraSDK::RegisterHardwareInit() {
    return Call<bool>("RegisterHardwareInit");
}

std::int32_t RemoteCameraSDK::GetLibVersion(const std::string& serialNumber) {
    return Call<std::int32_t>("GetLibVersion", serialNumber);
}

void RemoteCameraSDK::SetReverseMode(EReverseMode mode) {
    CallVoid("SetReverseMode", static_cast<std::int32_t>(mode));
}

std::pair<std::int32_t, std::int32_t> RemoteCameraSDK::GetCmosMaxImageSize() {
    return Call<std::pair<std::int32_t, std::int32_t>>("GetCmosMaxImageSize");
}

std::int32_t RemoteCameraSDK::GetImageWidth() {
    return Call<std::int32_t>("GetImageWidth");
}

std::int32_t RemoteCameraSDK::GetImageHeight() {
    return Call<std::int32_t>("GetImageHeight");
}

bool RemoteCameraSDK::SetDriveMode(EImageMode mode) {
    return Call<bool>("SetDriveMode", static_cast<std::int32_t>(mode));
}

bool RemoteCameraSDK::SetROIValues(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return Call<bool>("SetROIValues", x, y, width, height);
}

CameraSDK::EImageMode RemoteCameraSDK::GetDriveMode() {
    return static_cast<EImageMode>(static_cast<std::uint8_t>(Call<std::int32_t>("GetDriveMode")));
}

void RemoteCameraSDK::SetTriSource(ETriggerSource source) {
    CallVoid("SetTriSource", static_cast<std::int32_t>(source));
}

void RemoteCameraSDK::VekSoftTrigger() {
    CallVoid("VekSoftTrigger");
}

void RemoteCameraSDK::SetExtTriggerState(std::uint32_t state) {
    CallVoid("SetExtTriggerState", state);
}

void RemoteCameraSDK::SetDoorControlEn(bool enable) {
    CallVoid("SetDoorControlEn", enable);
}

void RemoteCameraSDK::SetTriDelayStandard(ETriDelayStandard standard) {
    CallVoid("SetTriDelayStandard", static_cast<std::int32_t>(standard));
}

void RemoteCameraSDK::SetTriDelay(std::uint64_t delay) {
    CallVoid("SetTriDelay", delay);
}

void RemoteCameraSDK::SetTriggerSpace(std::uint64_t space) {
    CallVoid("SetTriggerSpace", space);
}

void RemoteCameraSDK::SetTraceMode(ETraceMode mode) {
    CallVoid("SetTraceMode", static_cast<std::int32_t>(mode));
}

void RemoteCameraSDK::SetTraceReverseDistance(std::uint64_t distance) {
    CallVoid("SetTraceReverseDistance", distance);
}

std::uint32_t RemoteCameraSDK::TransferMaxFrameValue() {
    return Call<std::uint32_t>("TransferMaxFrameValue");
}

std::uint32_t RemoteCameraSDK::GetEncoderHz() {
    return Call<std::uint32_t>("GetEncoderHz");
}

void RemoteCameraSDK::SetExposureNum(std::uint32_t count) {
    CallVoid("SetExposureNum", count);
}

void RemoteCameraSDK::SetExposureTime(std::uint32_t index, std::uint32_t time) {
    CallVoid("SetExposureTime", index, time);
}

void RemoteCameraSDK::SetMasterGroupId(std::uint32_t groupId) {
    CallVoid("SetMasterGroupId", groupId);
}

void RemoteCameraSDK::SetMasterState(bool master) {
    CallVoid("SetMasterState", master);
}

void RemoteCameraSDK::SetGlobalControl(bool run) {
    CallVoid("SetGlobalControl", run);
}

std::int32_t RemoteCameraSDK::GetGlobalControlState() {
    return Call<std::int32_t>("GetGlobalControlState");
}

void RemoteCameraSDK::SetRisThresholdValue(std::uint32_t value) {
    CallVoid("SetRisThresholdValue", value);
}

void RemoteCameraSDK::SetStripWidthMin(std::uint32_t value) {
    CallVoid("SetStripWidthMin", value);
}

void RemoteCameraSDK::SetStripWidthMax(std::uint32_t value) {
    CallVoid("SetStripWidthMax", value);
}

void RemoteCameraSDK::SetScanStrategy(std::int32_t strategy) {
    CallVoid("SetScanStrategy", strategy);
}

void RemoteCameraSDK::ChangeCollectModel(ECollectType type) {
    CallVoid("ChangeCollectModel", static_cast<std::int32_t>(type));
}

CameraSDK::ECollectType RemoteCameraSDK::GetCollectMode() {
    return static_cast<ECollectType>(static_cast<std::uint8_t>(Call<std::int32_t>("GetCollectMode")));
}

void RemoteCameraSDK::SetStripRebuildValue(std::int32_t* values) {
    CallVoid("SetStripRebuildValue", Block(values));
}

void RemoteCameraSDK::SetMeasuringRange(const std::uint32_t& lower, const std::uint32_t& upper,
                                        const double& unused1, const double& unused2) {
    CallVoid("SetMeasuringRange", lower, upper, unused1, unused2);
}

void RemoteCameraSDK::SetRoiOffset(const std::uint32_t& x, const std::uint32_t& y) {
    CallVoid("SetRoiOffset", x, y);
}

std::uint64_t RemoteCameraSDK::GetSensorTimeStamp() {
    return Call<std::uint64_t>("GetSensorTimeStamp");
}

std::uint64_t RemoteCameraSDK::GetSensorEncoderStamp() {
    return Call<std::uint64_t>("GetSensorEncoderStamp");
}

void RemoteCameraSDK::ResetFrameID() {
    CallVoid("ResetFrameID");
}

std::int32_t RemoteCameraSDK::GetSensorTemperature() {
    return Call<std::int32_t>("GetSensorTemperature");
}

std::uint32_t RemoteCameraSDK::GetSensorDebugTemperature() {
    return Call<std::uint32_t>("GetSensorDebugTemperature");
}

float RemoteCameraSDK::GetCpuTemperature() {
    return Call<float>("GetCpuTemperature");
}

std::uint64_t RemoteCameraSDK::GetStripReleaseNum() {
    return Call<std::uint64_t>("GetStripReleaseNum");
}

void RemoteCameraSDK::ResetStripReleaseNum() {
    CallVoid("ResetStripReleaseNum");
}

std::uint64_t RemoteCameraSDK::GetTriggerDrop() {
    return Call<std::uint64_t>("GetTriggerDrop");
}

void RemoteCameraSDK::ResetTriggerDrop() {
    CallVoid("ResetTriggerDrop");
}

std::uint64_t RemoteCameraSDK::GetProfileCallbackDrop() {
    return Call<std::uint64_t>("GetProfileCallbackDrop");
}

void RemoteCameraSDK::ResetProfileCallbackDrop() {
    CallVoid("ResetProfileCallbackDrop");
}

void RemoteCameraSDK::OpenLaser() {
    CallVoid("OpenLaser");
}

void RemoteCameraSDK::CloseLaser() {
    CallVoid("CloseLaser");
}

void RemoteCameraSDK::SetLaserPower(float power) {
    CallVoid("SetLaserPower", power);
}

void RemoteCameraSDK::SetLaserMode(std::uint32_t mode) {
    CallVoid("SetLaserMode", mode);
}

std::uint32_t RemoteCameraSDK::GetDigitalPOTResolution() {
    return Call<std::uint32_t>("GetDigitalPOTResolution");
}

void RemoteCameraSDK::SetOutEvent(std::uint32_t channel, std::uint32_t value) {
    CallVoid("SetOutEvent", channel, value);
}

void RemoteCameraSDK::SetOutWidth(std::uint32_t channel, std::uint32_t value) {
    CallVoid("SetOutWidth", channel, value);
}

void RemoteCameraSDK::SetOutputSWTrigger(std::uint32_t channel) {
    CallVoid("SetOutputSWTrigger", channel);
}

void RemoteCameraSDK::SetOutDelayEn(std::uint32_t channel, std::uint32_t value) {
    CallVoid("SetOutDelayEn", channel, value);
}

void RemoteCameraSDK::SetOutDelay(std::uint32_t channel, std::uint64_t delay) {
    CallVoid("SetOutDelay", channel, delay);
}

void RemoteCameraSDK::SetOutMode(std::uint32_t channel, std::uint32_t value) {
    CallVoid("SetOutMode", channel, value);
}

void RemoteCameraSDK::SetOutPolarity(std::uint32_t channel, std::uint32_t value) {
    CallVoid("SetOutPolarity", channel, value);
}

void RemoteCameraSDK::WRFifo(std::uint32_t channel) {
    CallVoid("WRFifo", channel);
}

void RemoteCameraSDK::SetExtTriDelayStandard(std::uint32_t channel, std::uint32_t value) {
    CallVoid("SetExtTriDelayStandard", channel, value);
}

void RemoteCameraSDK::SetDigitalOutputEnState(std::uint32_t channel, std::uint32_t value) {
    CallVoid("SetDigitalOutputEnState", channel, value);
}

void RemoteCameraSDK::SetDADelayEnState(std::uint32_t state) {
    CallVoid("SetDADelayEnState", state);
}

void RemoteCameraSDK::SetDAOutputDelay(std::uint32_t delay) {
    CallVoid("SetDAOutputDelay", delay);
}

void RemoteCameraSDK::DAWrite(std::int32_t value) {
    CallVoid("DAWrite", value);
}

void RemoteCameraSDK::SetFpgaSampleStrategy(EFpgaSampleStrategy strategy) {
    CallVoid("SetFpgaSampleStrategy", static_cast<std::int32_t>(strategy));
}

void RemoteCameraSDK::SetFpgaSampleParam(std::int32_t startX, std::int32_t stepX, std::int32_t countX,
                                         std::int32_t step2, std::int32_t count2) {
    CallVoid("SetFpgaSampleParam", startX, stepX, countX, step2, count2);
}

void RemoteCameraSDK::UpdateLedState(bool on) {
    CallVoid("UpdateLedState", on);
}

void RemoteCameraSDK::SetGain(std::uint32_t gain) {
    CallVoid("SetGain", gain);
}

void RemoteCameraSDK::SetSensingMode(ESensingMode mode) {
    CallVoid("SetSensingMode", static_cast<std::int32_t>(mode));
}

void RemoteCameraSDK::SetHDRParam(EKPosition position, std::uint16_t value) {
    CallVoid("SetHDRParam", static_cast<std::int32_t>(position), value);
}

void RemoteCameraSDK::SetHDRParam24(double ratio1, double ratio2, double ratio3) {
    CallVoid("SetHDRParam24", ratio1, ratio2, ratio3);
}

void RemoteCameraSDK::SetExternSignalFilter(std::uint32_t width) {
    CallVoid("SetExternSignalFilter", width);
}

void RemoteCameraSDK::SetBrFlag(bool on) {
    CallVoid("SetBrFlag", on);
}

void RemoteCameraSDK::SetContinuousFlag(bool on) {
    CallVoid("SetContinuousFlag", on);
}

void RemoteCameraSDK::SetFpgaContinuous(EFpgaContinuousMode mode) {
    CallVoid("SetFpgaContinuous", static_cast<std::uint32_t>(static_cast<std::uint8_t>(mode)));
}
}  // namespace Quorvane
