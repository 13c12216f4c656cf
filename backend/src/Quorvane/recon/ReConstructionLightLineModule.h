#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/core/PersistentRunModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/recon/RecyclingPool.h"
#include "Quorvane/records/LightPoint.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane {

namespace scan {
class ProfileData;
}  // namespace scan

// The worker module of the reconstruction actor: takes what the camera
// delivers from the frame memory's queues one frame at a time, turns line
// points into profiles through the reconstruction manager and hands each
// profile to the stage that needs it. It is also the one place through which
// camera and reconstruction settings change, always on its own thread and
// between frames.
class ReConstructionLightLineModule : public PersistentRunModule,
                                      public utility::Module<ReConstructionLightLineModule> {
public:
    enum ECallbackType : std::int32_t { PreUpdateCallback = 0, PostUpdateCallback = 1 };
    enum CameraImageMode : std::int32_t { RoiImage = 1, SubSampledImage = 2 };
    using Rectangle = std::tuple<double, double, double, double>;
    // Material, spot threshold, spot width maximum, spot selection, analog,
    // digital, sensitivity, threshold, spot width minimum.
    using AdvanceMaterial = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                       double, std::int32_t, std::int32_t, std::int32_t>;

    // The per-frame working state; readable by the module's callers.
    struct RunTimeMat {
        std::uint64_t frame_number = 0;
        std::uint64_t time_stamp = 0;
        std::int64_t encoder_value = 0;
        std::shared_ptr<scan::ImgLightPointList> image_light_points;
        std::shared_ptr<cv::Mat> image;
        std::uint64_t image_frame_number = 1;
        std::shared_ptr<scan::ImgParsedLightLinePacket> light_line_packet;
        std::shared_ptr<scan::FpgaParsedLightLinePacket> fpga_light_line_packet;
        std::shared_ptr<scan::ProfileData> profile;
        std::shared_ptr<scan::SampledProfilePacket> sampled_packet;
        bool idle = true;
        bool data_capture_enabled = true;
    };

    explicit ReConstructionLightLineModule(SensorLayoutInfoType layout);
    ~ReConstructionLightLineModule() override;

    void UpdateSensorLayout(const SensorLayoutInfoType& layout);
    void SetSensorLayout();

    void BeginMainLoop() override;
    void EndMainLoop() override;
    void PreUpdate() override;
    void PostUpdate() override;
    void FixedUpdate() override;
    // One frame of acquisition, reconstruction and publication.
    void VekCaptureLogic();

    bool RegisterUpdateCallback(ECallbackType type, const std::string& name, std::function<void()> callback);
    void UnReigsterUpdateCallback(ECallbackType type, const std::string& name);
    void ProcessCheckPlayState();
    bool& IsSingleFrame();
    void EnableDataCapture();
    void DisableDataCapture();
    void ImgLightLineParseThreadControlLogic();

    // Whether the reconstruction could be built at the start of the main loop.
    bool IsReconstructionReady() const { return reconstruction_ready_; }
    const RunTimeMat& GetRunTimeMat() const { return run_time_mat_; }
    RunTimeMat& GetRunTimeMat() { return run_time_mat_; }

    // Settings written by the route states and the scan-parameter application.
    void SetPublishEnabled(bool enabled) { publish_enabled_ = enabled; }
    bool GetPublishEnabled() const { return publish_enabled_; }
    void SetScanMode(std::int32_t mode) { scan_mode_ = mode; }
    std::int32_t GetScanMode() const { return scan_mode_; }
    void SetImageMode(bool imageMode) { image_mode_ = imageMode; }
    bool GetImageMode() const { return image_mode_; }
    void SetTriggerSource(std::int32_t source) { trigger_source_ = source; }
    void SetTriggerDistance(float distance) { trigger_distance_ = distance; }
    void SetEncoderResolution(double resolution) { encoder_resolution_ = resolution; }
    // The play state of the play-back state machine: live, companion, playback, record index.
    void SetRequestedPlayState(bool live, bool companion, bool playback, std::uint32_t recordIndex);
    bool IsFpgaSamplingActive() const { return fpga_sampling_active_; }

    // --- Capture configuration ---
    void BeginCameraBatchSetting();
    void EndCameraBatchSetting(bool resetSession);
    bool EnableCameraGlobalControl();
    void DisableCameraGlobalControl();
    void SingleFrameVek();
    void ClearCacheBuffer();
    void SetExposureTime(const std::vector<std::uint64_t>& exposureTimes);
    void RefreshExposureTime();
    void SetMultiExposureActiveIndex(bool active, std::int32_t index);
    // Whether multiple exposure is on and the rank of the exposure used.
    std::pair<bool, std::int32_t> GetMultiExposureActiveIndex() const {
        return {multi_exposure_active_, active_exposure_index_};
    }
    bool SetCameraImageMode(CameraImageMode mode, const Rectangle& roi);
    bool SetCameraROIValues(bool roiEnabled, bool regionReadout, const Rectangle& roi);
    bool SetCameraFullImageMode();
    bool ResetCameraFullImageMode(bool full);
    void SetSubSamplingState(bool on);
    bool ChangeCameraCaptureModel();
    void SetFpgaParam();
    void UpdateFpgaAccProfileDataTemplate();
    void SetScanAdvanceMaterial(const AdvanceMaterial& material);
    void SetCollectIntensity(bool collect);
    void SetPointCloudExternalTrigger(std::uint32_t level);
    void SetExternalSignalDebug(std::uint32_t level);
    void DigitalAlignmentOutput(std::uint32_t channel, bool on);

    // --- Single settings, forwarded as they are ---
    void SetScanSolution(double step);
    void SetSampleMethod(std::int32_t method);
    void SetMultiExposureIndensitySelIndex(std::int32_t index);
    bool SetReversed(bool reversed);
    // This sensor's place in the sensor matrix as its main sensor forwards
    // it; the profiles it hands on carry the row and column.
    void SetMatrixPlace(std::uint32_t row, std::uint32_t column, bool editEnabled);
    void SetMatrixEditEnabled(bool enabled) { matrix_edit_enabled_ = enabled; }
    bool MatrixEditEnabled() const { return matrix_edit_enabled_; }
    void OpenLaser();
    void CloseLaser();
    void ResetProfileCallbackDrop();
    void ResetStripReleaseNum();
    void RestTriggerLost();
    std::int32_t GetCameraGlobalControlState();
    void SetTraceModel(std::int32_t mode);
    void SetTriDoorControlEn(bool on);
    void SetTriDelayStandard(std::int32_t standard);
    void SetLaserPower(float power);
    void SetLaserMode(std::uint32_t mode);
    std::uint32_t GetDigitalPOTResolution();
    void OutputSWTrigger(std::uint32_t channel);
    void WRFifo(std::uint32_t channel);
    void DAWrite(std::int32_t value);
    void SetDADelayEnState(std::uint32_t state);
    void SetDAOutputDelay(std::uint32_t delay);
    void SetGain(std::uint32_t gain);
    void SetExternSignalFilter(std::uint32_t filter);
    void SetTriSource(std::int32_t source);
    void SetTriggerSpace(std::uint64_t spacing);
    void SetOutEvent(std::uint32_t channel, std::uint32_t event);
    void SetOutWidth(std::uint32_t channel, std::uint32_t width);
    void SetDigitalOutputEnState(std::uint32_t channel, std::uint32_t state);
    void SetExtTriDelayStandard(std::uint32_t channel, std::uint32_t value);
    void SetOutMode(std::uint32_t channel, std::uint32_t mode);
    void SetOutDelayEn(std::uint32_t channel, std::uint32_t on);
    void SetOutPolarity(std::uint32_t channel, std::uint32_t polarity);
    void SetTraceReverseDistance(std::uint64_t distance);
    void SetTriDelayValue(std::uint64_t delay);
    void SetOutDelay(std::uint32_t channel, std::uint64_t delay);
    std::pair<std::int32_t, std::int32_t> GetCameraImageSize();
    std::pair<std::int32_t, std::int32_t> GetCmosMaxImageSize();

protected:
    void OnStartUp() override;
    void OnShutDown() override {}

private:
    friend class utility::Module<ReConstructionLightLineModule>;

    bool Acquire();
    bool Reconstruct();
    void Publish();
    void PublishToMainSensorQueue(bool ownFrame);
    void SetParseThreadsCapture(bool on);
    void SetParseThreadsMinTimeStamp(std::uint64_t stamp);
    // Camera region derived from the reconstruction's ROI and the flips.
    std::pair<bool, Rectangle> DerivedCameraRegion();
    bool SwitchDriveMode(bool subSampled);
    std::shared_ptr<scan::ProfileData> FreshProfile();

    bool image_mode_ = false;
    bool main_sensor_ = true;
    bool has_assists_ = false;
    RunTimeMat run_time_mat_;
    bool publish_enabled_ = true;
    // Effective play state.
    bool live_ = false, companion_ = false, playback_ = false, run_ = false;
    std::uint32_t record_index_ = 0;
    // Requested play state.
    bool requested_live_ = false, requested_companion_ = false, requested_playback_ = false;
    std::uint32_t requested_record_index_ = 0;
    bool single_frame_request_ = false;
    std::int32_t scan_mode_ = -1;
    SensorLayoutInfoType sensor_layout_;
    std::string sensor_id_;
    std::uint32_t row_index_ = 0, column_index_ = 0;
    bool matrix_edit_enabled_ = false;
    std::int32_t exposure_count_ = 1;
    std::vector<std::uint64_t> exposure_times_;
    bool multi_exposure_active_ = false;
    std::int32_t active_exposure_index_ = 0;
    std::int32_t trigger_source_ = 0;
    double encoder_resolution_ = 0.0;
    float trigger_distance_ = 0.001f;
    std::uint32_t image_throttle_counter_ = 0;
    std::unordered_map<std::string, std::function<void()>> pre_update_callbacks_;
    std::unordered_map<std::string, std::function<void()>> post_update_callbacks_;
    bool fpga_sampling_active_ = false;
    std::int32_t spot_selection_ = 0;
    bool point_cloud_external_trigger_ = false;
    bool external_signal_debug_ = false;
    bool reconstruction_ready_ = false;
    // The last packet came from the FPGA-rebuild queue.
    bool fpga_rebuild_road_ = false;
    // Outgoing profiles and frames, reused once downstream let go of them.
    utility::RecyclingPool<scan::ProfileData, 64> profile_pool_;
    utility::RecyclingPool<MatchedProfileType, 64> frame_pool_;
};

}  // namespace Quorvane

extern template class Quorvane::utility::Module<Quorvane::ReConstructionLightLineModule>;
