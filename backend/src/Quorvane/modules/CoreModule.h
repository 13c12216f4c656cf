#pragma once

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/MergeProfile.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/PersistentRunModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/modules/CoreStatusLine.h"
#include "Quorvane/modules/FrameGuidSource.h"
#include "common/utility/Module.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane {

class FrameLatencyMonitor;
class InteractiveStateManager;

// The core actor's run module: brings up the project, the core settings and
// the SDK servers, and runs the capture loop on every acquired frame: take
// it (live or from the record), record it, merge, pre-process, run the
// default job, collect statistics and outputs and hand it to the SDK data
// server. Everything runs on the core actor's thread; setting changes that
// arrive on other threads wait in pending_settings_ until the next frame.
class CoreModule : public PersistentRunModule, public utility::Module<CoreModule> {
public:
    using PointCloudFrame = FrameMemoryManager::PointCloudFrame;
    using KeyedProfileGroups = std::pair<FrameKey, scan::ProfileGroups>;
    using FrameVekState = RecordPlayBackStateManager::FrameVekStateTuple;
    // Where the module's notifications go: (module mask, notification); mask
    // 0 is the hub itself.
    using HubSink = std::function<void(std::uint32_t, std::shared_ptr<IStateNotify>)>;

    static constexpr std::uint32_t kFpsLimit = 220;
    static constexpr int kMaxDrainedProfileFrames = 500;

    // The newest frames of each kind and their packed forms.
    struct RunTimeMat {
        std::string frame_guid = "xxxxxxx";
        MatchedProfileTypePtr raw_profile_frame;
        KeyedProfileGroups merged_frame;
        KeyedProfileGroups processed_frame;
        std::shared_ptr<ImageFrame> image_frame;
        std::shared_ptr<std::string> packed_image;
        std::shared_ptr<PointCloudFrame> point_cloud_frame;
        std::string post_process_guid;
        std::uint64_t processed_cloud_count = 0;
        std::shared_ptr<PointCloudFrame> post_processed_cloud;
        std::string active_show_guid;
    };

    explicit CoreModule(SensorLayoutInfoType layout);
    ~CoreModule() override;

    void BeginMainLoop() override;
    void EndMainLoop() override;
    void PreUpdate() override;
    void PostUpdate() override;
    void FixedUpdate() override;

    // One frame step; visitors that need a fresh frame at once call it too.
    void VekCaptureLogic();
    void ProcessCheckPlayState();

    void SetScanModel(int model);
    void UpdateSdkServerDataSourceType();
    // Replaces the SDK server manager by one with these switches (a running
    // one is shut down first); without enable only shuts it down.
    void SetSDKServerState(bool enable, bool scanDataEnable, bool measureDataEnable);
    void SetSDKServerState(bool enable, std::tuple<bool, bool> dataEnable) {
        SetSDKServerState(enable, std::get<0>(dataEnable), std::get<1>(dataEnable));
    }

    void ResetCurrentFrame();
    void ResetRuntimeMat();
    void SetPostProcessPointCloudAsActiveShowGuid();
    void UpdateActivePointCloudShowGuid();
    // Appends the frames of a scan-data file to the record; returns how many
    // frames were taken (a malformed frame is dropped and counted).
    std::uint32_t LoadScanDataFile(const std::string& path);
    // In the emulator role, the scene's scan-data file under the working folder.
    void LoadEmulatorSceneFrames();

    const SensorLayoutInfoType& GetSensorLayout() const { return sensor_layout_; }
    // The layout the job synchronisation brings; the desktop program's image
    // of the project lists its devices.
    void UpdateSensorLayout(SensorLayoutInfoType layout);
    RunTimeMat& GetRunTimeMat() { return run_time_mat_; }
    const RunTimeMat& GetRunTimeMat() const { return run_time_mat_; }
    std::uint32_t GetScanModel() const { return scan_model_; }
    const std::string& GetScanDataPath() const { return scan_data_path_; }
    const FrameVekState& GetFrameState() const { return frame_state_; }
    bool GetReferenceCloudFlag() const { return reference_cloud_flag_; }
    // Frames of scan-data files dropped because their bytes were malformed.
    std::uint64_t GetMalformedReplayFrames() const { return malformed_replay_frames_; }
    // Any thread may read it while the capture loop runs.
    std::uint64_t GetFramesMeasured() const { return frames_measured_.load(std::memory_order_relaxed); }
    // The frame road's totals: the pipeline counters and the capture loop's own.
    FrameRoadCounts CountFrameRoad() const;
    // The camera's own loss counts into the pipeline counters, as the track
    // statistics command reads them.
    static void RefreshCameraCounts();

    // Tests and the soak program route notifications elsewhere.
    void SetHubSink(HubSink sink) { hub_sink_ = std::move(sink); }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

public:
    bool re_run_flag = false;
    bool run_once_flag = false;
    bool output_pending_flag = false;
    bool play_control_flag = false;
    // SDK server ports (notify, data, control), written by the SDK-server
    // setting request.
    std::uint32_t sdk_notify_port = 10063;
    std::uint32_t sdk_data_port = 10062;
    std::uint32_t sdk_control_port = 10061;

    // The setting callbacks' work, on the core actor's thread.
    void ApplyScanModeChange();
    void ApplyActiveToolChange();
    void ApplyPartDetectionChange();
    void ApplyUniformSpacingChange();
    void ApplyHdrChange();
    void ApplyLaserChange();

private:
    void CopyLayoutIntoCoreSettings();
    // The jobs' indices for the protocol workers (job_indices_ reused).
    void PublishJobIndices(InteractiveStateManager& interactive);
    std::vector<std::uint32_t> job_indices_;
    enum PendingSetting : std::uint32_t {
        kScanMode = 1u << 0,
        kActiveTool = 1u << 1,
        kPartDetection = 1u << 2,
        kUniformSpacing = 1u << 3,
        kHdr = 1u << 4,
        kLaser = 1u << 5,
    };

    void RegisterSettingCallbacks();
    void UnregisterSettingCallbacks();
    // Applies at once on the core thread, otherwise keeps it for the next frame.
    void OnSettingChanged(PendingSetting setting);
    void ApplyPendingSettings();
    void ApplySetting(PendingSetting setting);
    void ReducePointCloudDisplaySelection();
    void NotifyHub(std::uint32_t mask, const std::string& name);

    // Capture steps; each returns false when the step ends there.
    bool TakeLiveFrame();
    void RecordCurrentFrame();
    bool TakeRecordedFrame();
    void ProcessFrame();
    bool ProcessProfiles();
    bool ProcessPointCloud();
    bool ProcessImage();
    void CollectResults();
    // The output protocols take this frame's results, keyed by scan mode.
    void CollectProtocolResults();
    void OutputToSdk();
    // A fresh frame identity into `guid`, never the one made before.
    void FreshFrameGuid(std::string& guid);
    // The frame state the commands read, once per loop frame.
    void PublishFrameState();

    std::string scan_data_path_ = "/Data/Vek/ScanData.txt";
    RunTimeMat run_time_mat_;
    // The job whose missing protocol set was last reported.
    std::string uncollected_job_;
    SensorLayoutInfoType sensor_layout_;
    std::string last_frame_guid_;
    std::string last_generated_guid_;
    FrameGuidSource frame_guids_;
    std::uint32_t scan_model_ = 1;
    bool reference_cloud_flag_ = false;
    // The active point-cloud tool whose stream the desktop program shows.
    std::string reference_cloud_tool_guid_;
    FrameVekState frame_state_{};

    std::thread::id core_thread_;
    std::mutex pending_settings_mutex_;
    std::uint32_t pending_settings_ = 0;  // guarded by pending_settings_mutex_
    bool callbacks_registered_ = false;
    std::uint64_t mesh_serializer_handle_ = 0;
    std::uint64_t malformed_replay_frames_ = 0;
    std::uint64_t frame_guid_counter_ = 0;
    // Written by the capture loop alone.
    std::atomic<std::uint64_t> frames_measured_{0};
    // One writer: a plain add, published for readers.
    void CountMeasured() {
        frames_measured_.store(frames_measured_.load(std::memory_order_relaxed) + 1,
                               std::memory_order_relaxed);
    }
    std::uint64_t frames_taken_ = 0;
    std::uint64_t capture_refused_ = 0;
    // The capture loop's totals when the pipeline's counters were last reset.
    struct CaptureTotals {
        std::uint64_t frames_measured = 0;
        std::uint64_t frames_taken = 0;
        std::uint64_t capture_refused = 0;
    } counted_since_reset_;
    std::uint64_t statistics_resets_seen_ = 0;
    void FollowStatisticsReset();
    HubSink hub_sink_;
};

}  // namespace Quorvane
