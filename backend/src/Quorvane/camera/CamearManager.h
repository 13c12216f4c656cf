#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/camera/CameraSDK.h"
#include "Quorvane/camera/ICameraDataChannel.h"
#include "Quorvane/camera/Ringbuffer.h"
#include "Quorvane/records/LightPoint.h"
#include "common/utility/Module.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane {

// Capture callbacks registered with the camera library; they run on the
// library's threads, only copy and count, and never let an error escape.
void VideoCapturecallback(std::uint32_t width, std::uint32_t height, void* data);
void ProfileCaptureCallback(std::uint32_t recordCount, std::uint32_t length, void* data);
void PulseSignalCallback(std::uint32_t level);
void DAArrivedCallback();

// The backend's way to the camera: chooses and owns the camera, keeps the
// settings that survive a restart of acquisition, brackets every setting
// change with a stop and a restart, and takes the capture callbacks' frames.
//
// Threads: setters, brackets and SingleFrameVek run one at a time on the
// worker actors' threads; the capture callbacks run on the library's threads
// and touch only the rings (one producer and one consumer each), the data
// channel, the line-buffer consumer and the statistics. Members without a
// note are used by the setting threads only.
class CamearManager : public utility::Module<CamearManager> {
public:
    using ImageElement = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::shared_ptr<cv::Mat>>;
    using ExtTriggerStateCallback = std::function<void(const bool&)>;
    // Takes one line buffer for the line-parse thread; false when refused.
    using LineBufferConsumer = bool (*)(const RawLineBufferPtr&);
    // The head's digital output lines: channel 0 is output 1, channel 1 output 2.
    static constexpr std::uint32_t kDigitalOutputCount = 2;

    // Where the camera library is loaded from; the default is the folder of
    // the running executable. Set before InitCamearManager.
    static void SetCameraLibraryFolder(std::string folder);
    static std::string GetCameraLibraryFolder();
    // The accelerator link's plug; set before InitCamearManager.
    static void SetAcceleratorCameraLink(const AcceleratorCameraLink& link);

    // Line buffers reach the line-parse thread only while it is connected.
    // Disconnect returns once no callback is inside the consumer any more.
    static void ConnectLineBufferConsumer(LineBufferConsumer consumer);
    static void DisconnectLineBufferConsumer();

    // Start-up.
    bool InitCamearManager();
    bool InitGeneralSetting(const char* serialNumber, const float& laserPower, const bool& master,
                            const int& masterGroupId);
    void SetAcceleratorJoined(bool joined);
    // The camera in use; null until InitCamearManager created one.
    std::shared_ptr<CameraSDK> GetCameraSDK() const { return camera_sdk_; }
    // Uses the given camera (and data channel) instead of creating one.
    void UseCamera(std::shared_ptr<CameraSDK> camera, std::shared_ptr<ICameraDataChannel> channel = nullptr);

    // Setting brackets.
    void BeginSetting();
    void EndSetting(bool resetSession);
    void BeginBatchSetting();
    void EndBatchSetting(bool resetSession);
    void BeginNotBatchSetting();
    void EndNotBatchSetting();

    // Acquisition control.
    void EnableGlobalControl();
    void DisableGlobalControl();
    void OnGlobalControl(bool on);
    void SingleFrameVek();
    void UpdateSessionTimeStatmp(bool takeStamp);
    void UpdateLedState(bool on);

    // External-trigger state.
    void RegisterExtTriggerStateCallback(const std::string& name, ExtTriggerStateCallback callback);
    void UnregisterExtTriggerStateCallback(const std::string& name);
    void ExecuteExtTriggerStateCallback(const bool& level);
    bool PushExtTriggerState(const bool& level);
    bool PopExtTriggerState(bool& level);
    bool IsEnoughExtTriggerStateSpace();
    void ClearExtTriggerStateQueue();

    // Frame intake.
    bool PushImage(std::uint32_t width, std::uint32_t height, const void* data);
    bool PushImage(const std::shared_ptr<ICameraDataChannel::ImagePacket>& image);
    bool PushProfile(std::uint32_t recordCount, std::uint32_t length, const void* data);
    bool PushProfile(const RawLineBufferPtr& buffer);
    bool PopImage(std::uint64_t& frameNumber, std::shared_ptr<cv::Mat>& image);
    bool PopProfile(scan::ImgLinePointPacket& out, const std::function<bool(std::uint64_t)>& filter);
    bool Vek(std::uint64_t& frameNumber, std::shared_ptr<cv::Mat>& image, bool byExposure,
             std::int32_t index);
    bool Vek(std::uint64_t& frameNumber, std::shared_ptr<cv::Mat>& image, scan::ImgLightPointList& points,
             bool byExposure, std::int32_t index);
    bool IsEnoughImageSpace() { return !image_buffer_.isFull(); }
    bool IsEnoughProfileSpace() { return !profile_buffer_.isFull(); }
    void ClearCacheBuffer();

    // Forwarding to an accelerator; false without effect unless this sensor
    // head hands its data to one.
    bool PushCameraImageToAcc(std::uint32_t width, std::uint32_t height, const void* data);
    bool PushCameraProfileToAcc(std::uint32_t recordCount, std::uint32_t length, const void* data);
    bool PushCameraDaToAcc();
    bool PushCameraPulseToAcc(std::uint32_t level);

    // Forwarders without bracket.
    std::int32_t GetImageWidth();
    std::int32_t GetImageHeight();
    std::pair<std::int32_t, std::int32_t> GetImageSize();
    std::pair<std::int32_t, std::int32_t> GetCmosMaxImageSize();
    CameraSDK::EImageMode GetDriveMode();
    std::uint32_t GetEncoderHz();
    std::uint32_t TransferMaxFrameValue();
    void VekSoftTrigger();
    std::int32_t GetGlobalControlState();
    std::uint64_t GetSensorTimeStamp();
    std::uint64_t GetSensorEncoderStamp();
    std::uint64_t GetTriggerDrop();
    std::uint64_t GetProfileCallbackDrop();
    std::int32_t GetSensorTemperature();
    std::uint64_t GetStripReleaseNum();
    std::uint32_t GetSensorDebugTemperature();
    float GetCpuTemperature();
    std::uint32_t GetDigitalPOTResolution();
    void OpenLaser();
    void CloseLaser();
    void SetLaserMode(std::uint32_t mode);
    void SetLaserPower(float power);
    void SetOutEvent(std::uint32_t channel, std::uint32_t value);
    void SetOutWidth(std::uint32_t channel, std::uint32_t value);
    void SetOutDelayEn(std::uint32_t channel, std::uint32_t value);
    void SetOutDelay(std::uint32_t channel, std::uint64_t delay);
    void SetOutMode(std::uint32_t channel, std::uint32_t value);
    void SetOutPolarity(std::uint32_t channel, std::uint32_t value);
    void WRFifo(std::uint32_t channel);
    void SetExtTriDelayStandard(std::uint32_t channel, std::uint32_t value);
    void SetDigitalOutputEnState(std::uint32_t channel, std::uint32_t value);
    void SetDADelayEnState(std::uint32_t state);
    void SetDAOutputDelay(std::uint32_t delay);
    void DAWrite(std::int32_t value);
    void SetGain(std::uint32_t gain);
    void SetSensingMode(CameraSDK::ESensingMode mode);
    void SetHDRParam(CameraSDK::EKPosition position, std::uint16_t value);
    void SetHDRParam24(double ratio1, double ratio2, double ratio3);
    void SetExternSignalFilter(std::uint32_t width);
    void SetBrFlag(bool on);
    void SetContinuousFlag(bool on);
    void SetFpgaContinuous(CameraSDK::EFpgaContinuousMode mode);
    void OutputSWTrigger(std::uint32_t channel);

    // Forwarders inside a bracket (unless a batch is open).
    bool SetDriveMode(CameraSDK::EImageMode mode);
    bool SetROIValues(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void SetTriSource(CameraSDK::ETriggerSource source);
    void SetDoorControlEn(bool enable);
    void SetTraceMode(CameraSDK::ETraceMode mode);
    void SetTraceReverseDistance(std::uint64_t distance);
    void SetTriDelayStandard(CameraSDK::ETriDelayStandard standard);
    void SetTriDelay(std::uint64_t delay);
    void SetTriggerSpace(std::uint64_t space);
    void SetExtTriggerState(std::uint32_t state);
    void SetMasterGroupId(std::uint32_t groupId);
    void SetScanStrategy(std::int32_t strategy);
    void SetStripRebuildValue(std::int32_t* values);
    void SetMeasuringRange(const std::uint32_t& lower, const std::uint32_t& upper, const double& unused1,
                           const double& unused2);
    void SetRoiOffset(const std::uint32_t& x, const std::uint32_t& y);
    void ResetTriggerDrop();
    void ResetStripReleaseNum();
    void ResetProfileCallbackDrop();
    void SetFpgaSampleStrategy(CameraSDK::EFpgaSampleStrategy strategy);
    void SetFpgaSampleParam(std::int32_t startX, std::int32_t stepX, std::int32_t countX, std::int32_t step2,
                            std::int32_t count2);
    bool ChangeCollectModel(CameraSDK::ECollectType type);
    void SetExposureTime(const std::vector<std::uint64_t>& exposureTimes);
    bool SetLightSpotSetting(std::int32_t risingThreshold, std::int32_t maximumWidth,
                             std::int32_t minimumWidth);

    // Filled by the image callback, emptied by PopImage.
    utility::Ringbuffer<ImageElement, 16> image_buffer_;
    // Line buffers in image mode; filled by the line-buffer callback, worked
    // off in place by PopProfile.
    utility::Ringbuffer<RawLineBufferPtr, 64> profile_buffer_;
    // External-trigger levels for the point-cloud generation.
    utility::Ringbuffer<bool, 16> ext_trigger_state_buffer_;

    std::shared_ptr<CameraSDK> camera_sdk_;
    // Answers in place of a camera until one is bound.
    std::unique_ptr<CameraSDK> unbound_camera_;
    // Read by the capture callbacks while SetAcceleratorJoined may replace
    // it: only through std::atomic_load and std::atomic_store.
    std::shared_ptr<ICameraDataChannel> camera_data_channel_;
    bool is_accelerator_ = false;
    bool accelerator_joined_ = false;
    std::string main_sensor_address_;
    std::string accelerator_address_;
    std::vector<std::string> accelerator_ports_;
    bool is_master_ = false;
    std::int32_t master_group_id_ = -1;
    CameraSDK::ETriggerSource tri_source_ = CameraSDK::TimeTrigger;
    bool batch_setting_ = false;
    bool running_before_setting_ = false;
    std::int32_t exposure_count_ = 2;
    std::vector<std::uint64_t> exposure_times_;
    // Frames not newer than this camera time stamp are discarded; written by
    // the setting threads while acquisition is stopped.
    std::uint64_t session_time_stamp_ = 0;
    bool led_state_ = false;
    std::int32_t lib_version_ = 0;
    std::int32_t hardware_init_result_ = 0;
    std::atomic<bool> image_collect_{false};
    // Frame number of the last line record; read and written by the one
    // consuming parse thread, reset here when a setting ends, while that
    // thread may still be taking the records of before.
    std::atomic<std::uint64_t> last_frame_id_{0};
    std::uint32_t laser_mode_ = 0;
    bool laser_enabled_ = true;

protected:
    void OnStartUp() override {}
    void OnShutDown() override;

private:
    friend class utility::Module<CamearManager>;
    CamearManager();

    // The bound camera, or a camera-less head while none is bound.
    CameraSDK& Camera();
    void StopAcquisition();
    void ResetSession(bool takeStamp);
    // Runs a bracketed setter: stop before and restart after, unless a batch is open.
    template <class Setter>
    void Bracketed(Setter setter);
    // The channel a sensor head hands its camera data to; null when it
    // processes them itself (not joined, or an accelerator).
    std::shared_ptr<ICameraDataChannel> ForwardingChannel() const {
        return is_accelerator_ ? nullptr : std::atomic_load(&camera_data_channel_);
    }
    void ReplaceChannel(std::shared_ptr<ICameraDataChannel> channel) {
        std::atomic_store(&camera_data_channel_, std::move(channel));
    }
    void CountMalformed(std::uint64_t records);

    // Guards ext_trigger_state_callbacks_: registered from setting threads,
    // run on the library's pulse thread.
    std::mutex ext_trigger_callbacks_mutex_;
    std::unordered_map<std::string, ExtTriggerStateCallback> ext_trigger_state_callbacks_;
};

}  // namespace Quorvane

extern template class Quorvane::utility::Module<Quorvane::CamearManager>;
