#pragma once

// A camera that writes down every operation with its arguments and answers
// fixed, recognisable values; for the camera procedures' tests.

#include "Quorvane/camera/CameraSDK.h"

#include <mutex>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Quorvane::testing {

template <class T>
std::string Text(const T& value) {
    std::ostringstream out;
    if constexpr (std::is_enum_v<T>) {
        out << static_cast<long long>(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out << (value ? 1 : 0);
    } else if constexpr (std::is_integral_v<T>) {
        out << +value;
    } else {
        out << value;
    }
    return out.str();
}
template <class A, class B>
std::string Text(const std::pair<A, B>& value) {
    return Text(value.first) + "," + Text(value.second);
}

class RecordingCamera : public CameraSDK {
public:
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::string LastCall() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.empty() ? std::string() : calls_.back();
    }

    bool InitCameraSDK() override {
        Record("InitCameraSDK");
        return true;
    }
    void RegisterEventHandler(ERigsterEventType type, EventCallback) override {
        Record("RegisterEventHandler", type);
    }
    bool RegisterHardwareInit() override {
        Record("RegisterHardwareInit");
        return true;
    }
    std::int32_t GetLibVersion(const std::string& serialNumber) override {
        Record("GetLibVersion", serialNumber);
        return -1234;
    }
    void SetReverseMode(EReverseMode mode) override { Record("SetReverseMode", mode); }
    std::pair<std::int32_t, std::int32_t> GetCmosMaxImageSize() override {
        Record("GetCmosMaxImageSize");
        return std::make_pair(1280, 1024);
    }
    std::int32_t GetImageWidth() override {
        Record("GetImageWidth");
        return -1234;
    }
    std::int32_t GetImageHeight() override {
        Record("GetImageHeight");
        return -1234;
    }
    bool SetDriveMode(EImageMode mode) override {
        Record("SetDriveMode", mode);
        return true;
    }
    bool SetROIValues(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override {
        Record("SetROIValues", x, y, width, height);
        return true;
    }
    EImageMode GetDriveMode() override {
        Record("GetDriveMode");
        return SubSampled;
    }
    void SetTriSource(ETriggerSource source) override { Record("SetTriSource", source); }
    void VekSoftTrigger() override { Record("VekSoftTrigger"); }
    void SetExtTriggerState(std::uint32_t state) override { Record("SetExtTriggerState", state); }
    void SetDoorControlEn(bool enable) override { Record("SetDoorControlEn", enable); }
    void SetTriDelayStandard(ETriDelayStandard standard) override { Record("SetTriDelayStandard", standard); }
    void SetTriDelay(std::uint64_t delay) override { Record("SetTriDelay", delay); }
    void SetTriggerSpace(std::uint64_t space) override { Record("SetTriggerSpace", space); }
    void SetTraceMode(ETraceMode mode) override { Record("SetTraceMode", mode); }
    void SetTraceReverseDistance(std::uint64_t distance) override {
        Record("SetTraceReverseDistance", distance);
    }
    std::uint32_t TransferMaxFrameValue() override {
        Record("TransferMaxFrameValue");
        return 4000000001u;
    }
    std::uint32_t GetEncoderHz() override {
        Record("GetEncoderHz");
        return 4000000001u;
    }
    void SetExposureNum(std::uint32_t count) override { Record("SetExposureNum", count); }
    void SetExposureTime(std::uint32_t index, std::uint32_t time) override {
        Record("SetExposureTime", index, time);
    }
    void SetMasterGroupId(std::uint32_t groupId) override { Record("SetMasterGroupId", groupId); }
    void SetMasterState(bool master) override { Record("SetMasterState", master); }
    void SetGlobalControl(bool run) override { Record("SetGlobalControl", run); }
    std::int32_t GetGlobalControlState() override {
        Record("GetGlobalControlState");
        return -1234;
    }
    void SetRisThresholdValue(std::uint32_t value) override { Record("SetRisThresholdValue", value); }
    void SetStripWidthMin(std::uint32_t value) override { Record("SetStripWidthMin", value); }
    void SetStripWidthMax(std::uint32_t value) override { Record("SetStripWidthMax", value); }
    void SetScanStrategy(std::int32_t strategy) override { Record("SetScanStrategy", strategy); }
    void ChangeCollectModel(ECollectType type) override { Record("ChangeCollectModel", type); }
    ECollectType GetCollectMode() override {
        Record("GetCollectMode");
        return ImageCollect;
    }
    void SetStripRebuildValue(std::int32_t* values) override {
        Record("SetStripRebuildValue", Joined(values, 21));
    }
    void SetMeasuringRange(const std::uint32_t& lower, const std::uint32_t& upper, const double& unused1,
                           const double& unused2) override {
        Record("SetMeasuringRange", lower, upper, unused1, unused2);
    }
    void SetRoiOffset(const std::uint32_t& x, const std::uint32_t& y) override {
        Record("SetRoiOffset", x, y);
    }
    std::uint64_t GetSensorTimeStamp() override {
        Record("GetSensorTimeStamp");
        return (std::uint64_t{1} << 40) + 7;
    }
    std::uint64_t GetSensorEncoderStamp() override {
        Record("GetSensorEncoderStamp");
        return (std::uint64_t{1} << 40) + 7;
    }
    void ResetFrameID() override { Record("ResetFrameID"); }
    std::int32_t GetSensorTemperature() override {
        Record("GetSensorTemperature");
        return -1234;
    }
    std::uint32_t GetSensorDebugTemperature() override {
        Record("GetSensorDebugTemperature");
        return 4000000001u;
    }
    float GetCpuTemperature() override {
        Record("GetCpuTemperature");
        return 37.5f;
    }
    std::uint64_t GetStripReleaseNum() override {
        Record("GetStripReleaseNum");
        return (std::uint64_t{1} << 40) + 7;
    }
    void ResetStripReleaseNum() override { Record("ResetStripReleaseNum"); }
    std::uint64_t GetTriggerDrop() override {
        Record("GetTriggerDrop");
        return (std::uint64_t{1} << 40) + 7;
    }
    void ResetTriggerDrop() override { Record("ResetTriggerDrop"); }
    std::uint64_t GetProfileCallbackDrop() override {
        Record("GetProfileCallbackDrop");
        return (std::uint64_t{1} << 40) + 7;
    }
    void ResetProfileCallbackDrop() override { Record("ResetProfileCallbackDrop"); }
    void OpenLaser() override { Record("OpenLaser"); }
    void CloseLaser() override { Record("CloseLaser"); }
    void SetLaserPower(float power) override { Record("SetLaserPower", power); }
    void SetLaserMode(std::uint32_t mode) override { Record("SetLaserMode", mode); }
    std::uint32_t GetDigitalPOTResolution() override {
        Record("GetDigitalPOTResolution");
        return 4000000001u;
    }
    void SetOutEvent(std::uint32_t channel, std::uint32_t value) override {
        Record("SetOutEvent", channel, value);
    }
    void SetOutWidth(std::uint32_t channel, std::uint32_t value) override {
        Record("SetOutWidth", channel, value);
    }
    void SetOutputSWTrigger(std::uint32_t channel) override { Record("SetOutputSWTrigger", channel); }
    void SetOutDelayEn(std::uint32_t channel, std::uint32_t value) override {
        Record("SetOutDelayEn", channel, value);
    }
    void SetOutDelay(std::uint32_t channel, std::uint64_t delay) override {
        Record("SetOutDelay", channel, delay);
    }
    void SetOutMode(std::uint32_t channel, std::uint32_t value) override {
        Record("SetOutMode", channel, value);
    }
    void SetOutPolarity(std::uint32_t channel, std::uint32_t value) override {
        Record("SetOutPolarity", channel, value);
    }
    void WRFifo(std::uint32_t channel) override { Record("WRFifo", channel); }
    void SetExtTriDelayStandard(std::uint32_t channel, std::uint32_t value) override {
        Record("SetExtTriDelayStandard", channel, value);
    }
    void SetDigitalOutputEnState(std::uint32_t channel, std::uint32_t value) override {
        Record("SetDigitalOutputEnState", channel, value);
    }
    void SetDADelayEnState(std::uint32_t state) override { Record("SetDADelayEnState", state); }
    void SetDAOutputDelay(std::uint32_t delay) override { Record("SetDAOutputDelay", delay); }
    void DAWrite(std::int32_t value) override { Record("DAWrite", value); }
    void SetFpgaSampleStrategy(EFpgaSampleStrategy strategy) override {
        Record("SetFpgaSampleStrategy", strategy);
    }
    void SetFpgaSampleParam(std::int32_t startX, std::int32_t stepX, std::int32_t countX, std::int32_t step2,
                            std::int32_t count2) override {
        Record("SetFpgaSampleParam", startX, stepX, countX, step2, count2);
    }
    void UpdateLedState(bool on) override { Record("UpdateLedState", on); }
    void SetGain(std::uint32_t gain) override { Record("SetGain", gain); }
    void SetSensingMode(ESensingMode mode) override { Record("SetSensingMode", mode); }
    void SetHDRParam(EKPosition position, std::uint16_t value) override {
        Record("SetHDRParam", position, value);
    }
    void SetHDRParam24(double ratio1, double ratio2, double ratio3) override {
        Record("SetHDRParam24", ratio1, ratio2, ratio3);
    }
    void SetExternSignalFilter(std::uint32_t width) override { Record("SetExternSignalFilter", width); }
    void SetBrFlag(bool on) override { Record("SetBrFlag", on); }
    void SetContinuousFlag(bool on) override { Record("SetContinuousFlag", on); }
    void SetFpgaContinuous(EFpgaContinuousMode mode) override { Record("SetFpgaContinuous", mode); }

private:
    template <class... Args>
    void Record(const char* name, const Args&... args) {
        std::string text = std::string(name) + "(";
        bool first = true;
        ((text += (first ? "" : ","), text += Text(args), first = false), ...);
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(text + ")");
    }
    static std::string Joined(const std::int32_t* values, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += (i == 0 ? "" : ",") + std::to_string(values[i]);
        }
        return text;
    }

    std::mutex mutex_;  // guards calls_
    std::vector<std::string> calls_;
};

}  // namespace Quorvane::testing
