#pragma once

#include "Quorvane/core/PersistentRunModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/generation/FramePeriodInfo.h"
#include "Quorvane/scan/generation/PointCloudGenTypes.h"
#include "common/utility/Module.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane {

// Group identity of consecutive clouds of one scan; an empty id, type 0 and
// counter 0 mean no open group.
struct PointCloudGroupInfo {
    std::string id;
    std::int32_t type = 0;
    std::uint64_t counter = 0;
};

// The run module of the point-cloud generation worker: picks keyed profile
// frames from the frame memory, gives each its row by trigger mode, writes it
// into pre-allocated cloud buffers through the segmentation adapter and hands
// finished parts and full buffers to the resample thread. Everything but the
// buffer pool runs on the owning actor's thread.
class PointCloudGenModule : public PersistentRunModule, public utility::Module<PointCloudGenModule> {
public:
    // The loop's rate while no point cloud is generated.
    static constexpr std::uint32_t kIdleFrameRate = 20;
    // Largest row or column count a cloud can hold.
    static constexpr std::int32_t kMaxCloudCells = 60000;
    static constexpr std::int32_t kMaxPicksPerFrame = 500;
    static constexpr std::int32_t kVariableLengthMode = 2;
    static constexpr std::int32_t kSoftwareStartStop = 0;

    explicit PointCloudGenModule(SensorLayoutInfoType layout);
    ~PointCloudGenModule() override;

    void OnStartUp() override;
    void BeginMainLoop() override;
    void EndMainLoop() override;
    void FixedUpdate() override;

    // New layout: new scanners, and buffers rebuilt at the next DirtyUpdate.
    void UpdateSensorLayout(const SensorLayoutInfoType& layout);
    const SensorLayoutInfoType& GetSensorLayout() const { return sensor_layout_; }
    void SetSensorLayout();
    void SetFrontendConnectState(bool connected);
    bool FrontendConnected() const { return frontend_connected_; }

    void SetSurfaceGenType(const setting::SurfaceGenSetting& surface);
    void SetPartDetectionInfo(const setting::PartDetectionSetting& partDetection);
    void SetTriggerSrc(const setting::TriggerSourceSetting& trigger);
    // A software start (true) or end (false) of a variable-length scan.
    void SetSoftCtrlStatusInVariableLengthMode(bool started);
    // Generation follows the scan mode: switched on, the loop runs at the
    // given rate and buffers are rebuilt; switched off, the loop idles and
    // the next DirtyUpdate lets them go. False when already so.
    bool SwitchGeneration(bool generate, std::uint32_t rateWhenOn);
    const setting::SurfaceGenSetting& GetSurfaceGenType() const { return surface_gen_; }
    const setting::PartDetectionSetting& GetPartDetectionInfo() const { return part_detection_; }
    const setting::TriggerSourceSetting& GetTriggerSrc() const { return trigger_; }
    const scan::PointCloudScanNew::PartDetectParam& GetPartDetectParam() const { return detect_param_; }
    void SetPointCloudGenParameters();

    // Recomputes the scan geometry; a changed one rebuilds the buffers, and
    // any change or a pending restart begins a new scan period.
    void DirtyUpdate();
    void CalcBufferMaxLength();
    void CalcTotalRowAndYResolution();
    void CalcPointCloudMeasureInfo();
    void CalcSingleProfileColumns();
    FramePeriodInfo GetCurFramePeriodInfo() const { return frame_period_info_; }

    // Row indexing.
    void CalcCurRowIndex(const std::uint64_t& frameNumber, const std::uint64_t& timeStamp,
                         const std::int64_t& encoderValue);
    void CalcCurRowInTimeTriggerMode(const std::uint64_t& frameNumber, const std::uint64_t& timeStamp);
    void CalcCurRowInEncoderTriggerMode(const std::int64_t& encoderValue);
    void CalcCurRowInExternalAndSoftTriggerMode(const std::uint64_t& frameNumber);
    void ProcessEncoderTrigger();
    void RecordFrameRestartInfo(const std::uint64_t& frameNumber, const std::uint64_t& timeStamp,
                                const std::int64_t& encoderValue, std::int32_t startRow);
    bool CheckAllowInsertProfile();
    void ResetCurFramePeriodInfo() { frame_period_info_ = {}; }
    void SetExtTriggerState();
    std::pair<bool, bool> PopPcExtTriggerState();
    void ClearPcExtTriggerStateQueue();

    // Buffers.
    void PreAllocateBuffer();
    void ClearAllocatedBuffer();
    void EnqueuePreAllocatedBufferList(CloudBuffer buffer);
    CloudBuffer DequeuePreAllocatedBufferList();
    CloudBuffer DequeuePreAllocatedBufferListNoBlock();
    void PushAndResetCurBuffer();
    bool PopAndSetCurBuffer(std::int32_t first, std::int32_t second);
    void SetReverseProperty();
    void InsertProfile(const MatchedProfileTypePtr& frame);
    void InsertPartInfo(bool hasFinishedParts, bool handBack);
    void UpdatePointCloudGroupInfo(const bool isEnd);
    void ResetPointCloudGroupInfo() { group_info_ = {}; }

    // Main loop.
    void PickProfile();

    // Observers for the controls and their tests.
    std::uint64_t RebuildCount() const { return rebuild_count_; }
    std::uint64_t RestartCount() const { return restart_count_; }
    std::int32_t CurrentRow() const { return cur_row_; }
    std::int32_t BaseRow() const { return base_row_; }
    std::int32_t TotalRows() const { return total_rows_; }
    double YResolution() const { return y_resolution_; }
    std::uint64_t RowPeriod() const { return row_period_; }
    double MaxScanLength() const { return max_scan_length_; }
    std::int32_t PoolCount();
    bool HasCurrentBuffer() const { return !cur_buffer_.empty(); }
    const CloudBuffer& CurrentBuffer() const { return cur_buffer_; }
    const PointCloudGroupInfo& GroupInfo() const { return group_info_; }
    bool RestartNeeded() const { return restart_needed_; }
    std::uint8_t EncoderDirection() const { return encoder_direction_; }
    std::uint8_t RestartReason() const { return restart_request_ ? restart_reason_ : 0; }
    const std::unordered_map<std::string, std::int32_t>& ColumnTable() const { return column_table_; }

    // Point clouds are generated (scan mode 2).
    bool generation_enabled_ = false;
    // Sample method 1 (uniform grid) or 0 (scattered points); intensities kept.
    bool uniform_ = true;
    bool collect_intensity_ = false;
    // The loop's rate while point clouds are generated.
    std::uint32_t point_cloud_frame_rate_ = 200;
    // The acquisition's frame rate last notified.
    std::uint32_t frame_rate_ = kIdleFrameRate;

    // Written directly by the job synchronisation and the controls, per data-source key.
    std::unordered_map<std::string, setting::SensorTransformationSetting> alignment_table_;
    std::unordered_map<std::string, setting::MeasurementAreaSetting> measurement_area_table_;
    std::unordered_map<std::string, double> y_offset_table_;  // row margin of a rotated grid
    std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>> image_size_table_;
    setting::MeasurementAreaSetting combined_measure_{};
    // This head's base measuring area (four corners x, z), as the job synchronisation hands it over.
    setting::MeasurementAreaSetting measuring_area_{};
    double x_spacing_ = 0.05;  // scan solution: x pitch of uniform grids
    double motion_speed_ = 1.0;
    double motion_resolution_ = 0.0785;  // mm per encoder count
    // Exposures that make one row in external and software trigger modes.
    std::uint32_t exposure_count_ = 1;
    // Geometry dirty: buffers are rebuilt at the next DirtyUpdate.
    bool dirty_ = false;
    // Restart pending: a new scan period begins at the next DirtyUpdate.
    bool restart_requested_ = false;

private:
    bool GeometryUsable() const;
    bool VariableLength() const { return surface_gen_.mode == kVariableLengthMode; }
    bool ExternalStart() const { return surface_gen_.startStopControl != kSoftwareStartStop; }
    void FinishVariableLengthScan();
    void StopChecksWhileRestartNeeded();
    void QueueEntry(bool part, bool handBack, std::shared_ptr<scan::PointCloudScanNew::ConnectInform> info,
                    std::int32_t rowValue);
    void InitCloud(const std::string& key, scan::ScanProPointCloud& cloud);
    bool RowsReversed() const;
    // The pool's first buffer, or an empty one; under the pool mutex.
    CloudBuffer PopPoolFront();
    FrameKey KeyOf(const MatchedProfileType& frame) const { return frame.first; }

    SensorLayoutInfoType sensor_layout_;
    bool multi_sensor_ = false;
    bool frontend_connected_ = false;
    // The module's own starting values, until the settings first arrive.
    static setting::SurfaceGenSetting InitialSurfaceGen();
    static setting::PartDetectionSetting InitialPartDetection();
    static setting::TriggerSourceSetting InitialTriggerSource();

    setting::SurfaceGenSetting surface_gen_ = InitialSurfaceGen();
    setting::PartDetectionSetting part_detection_ = InitialPartDetection();
    setting::TriggerSourceSetting trigger_ = InitialTriggerSource();
    scan::PointCloudScanNew::PartDetectParam detect_param_;
    std::unique_ptr<scan::PointCloudScanAdapter> adapter_;

    // Derived geometry.
    double max_scan_length_ = 0.0;
    std::int32_t total_rows_ = 0;
    double y_resolution_ = 0.0;
    std::uint64_t row_period_ = 0;
    std::unordered_map<std::string, double> x_start_;
    std::unordered_map<std::string, double> x_end_;
    std::unordered_map<std::string, double> z_start_;
    std::unordered_map<std::string, double> z_end_;
    std::unordered_map<std::string, std::int32_t> column_table_;
    double y_start_ = 0.0;
    double y_end_ = 0.0;

    // Row state.
    std::int32_t cur_row_ = 0;
    std::int32_t pre_row_ = 0;
    std::int32_t base_row_ = 0;
    FrameKey last_key_{};
    FrameKey restart_key_{};
    // Rows the current buffer lost to lost frames, with those of the buffer
    // whose rows it carries on.
    std::int32_t buffer_rows_lost_ = 0;
    std::uint8_t encoder_direction_ = 1;
    bool direction_changed_ = false;
    bool restart_request_ = false;
    std::uint8_t restart_reason_ = 0;

    // Flags.
    bool part_detection_dirty_ = false;
    bool deactivation_pending_ = false;
    bool restart_needed_ = false;
    bool ext_start_state_ = false;
    bool ext_started_ = false;
    bool entered_guard_ = false;
    bool software_source_guard_ = false;

    // Buffers.
    CloudBuffer cur_buffer_;
    std::list<CloudBuffer> pool_;
    std::int32_t pool_count_ = 0;
    std::mutex pool_mutex_;
    std::condition_variable pool_condition_;
    std::vector<std::int32_t> labels_;
    scan::PointCloudScanAdapter::Frame scratch_frame_;
    scan::PointCloudScanNew::CarryRange carry_range_{};
    std::int32_t open_parts_ = 0;
    std::int32_t row_offset_ = -1;

    FramePeriodInfo frame_period_info_;
    PointCloudGroupInfo group_info_;
    std::uint64_t rebuild_count_ = 0;
    std::uint64_t restart_count_ = 0;
};

}  // namespace Quorvane
