#pragma once

#include "Quorvane/core/PersistentRunModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "common/utility/Module.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>

namespace Quorvane {

class BatchInFlight;

// One entry per command that can run in a batch, in the order the batch
// carries them.
enum class BatchCmdFlag : std::int64_t {
    ScanProfile = 0,
    ToolPrimitive = 1,
    ToolOutputParameter = 2,
    ToolOutputFeature = 3,
    ToolResultState = 4,
    OriginImage = 5,
    PointCloudTransmission = 6,
    PointCloudProgress = 7,
    ReGenPointCloudTransmission = 8,
    ParameterStatus = 9,
    PlayState = 10,
    SystemStatus = 11,
    TrackStatistics = 12,
    SdkServerStatistics = 13,
    ModelMatching = 14,
    ModelMatchingResult = 15,
    DebugExternalSignal = 16,
};

// The module group an entry is filed under.
enum class BatchVekModule : std::uint8_t { Image = 1, Measurement = 2, System = 3, PointCloud = 4 };

// Which commands a batch carries and how often, chosen from the job state,
// the scan model and the sensor's role.
enum class BatchPattern : std::uint8_t {
    Off = 0,
    IdleProfile = 1,
    Image = 2,
    IdleCloud = 3,
    CloudMatching = 4,
    Measuring = 5,
    Statistics = 6,
    StatusOnly = 7,
};

// The batch actor's run module: the periodic real-time traffic to the
// desktop program. At a pattern-dependent interval it creates a fresh
// instance of every enabled command and sends them through the modules as
// one visitor, which sends them as one batch and releases the module for the
// next cycle. Everything here runs on the batch worker's thread.
class BatchCmdModule : public PersistentRunModule, public utility::Module<BatchCmdModule> {
public:
    using Clock = std::chrono::steady_clock;
    using FlagEntry = std::tuple<bool, BatchVekModule, std::string>;

    // A cycle whose visitor has not come back by then is given up, so a lost
    // visitor never stops the live data for good.
    static constexpr std::chrono::milliseconds kInFlightTimeout{5000};

    explicit BatchCmdModule(SensorLayoutInfoType layout);
    ~BatchCmdModule() override;

    void BeginMainLoop() override;
    void EndMainLoop() override;
    void PreUpdate() override;
    void FixedUpdate() override;
    void PostUpdate() override;

    // The cycle check of one frame at the given time.
    void StartCycle(Clock::time_point now);

    void ChageBatchPattern(BatchPattern pattern);
    void DirtyUpdate();
    void ChangePlayStateBatch(bool enable);
    void ChangeDebugExternalSignalBatch(bool enable);
    void SetFrontendConnected(bool connected);
    void ResetCurrentImageSource();
    void UpdateRealtimeCmdGuard(const std::uint64_t& guard);

    // Written by the visitors and the batch actor's run-time state; each
    // caller runs DirtyUpdate itself where its change asks for one.
    void SetProjectFetched(bool fetched) { project_fetched_ = fetched; }
    void SetJobState(std::uint32_t jobState) { job_state_ = jobState; }
    void SetScanModel(std::uint32_t scanModel) { scan_model_ = scanModel; }
    void SetImageSource(std::string deviceId) { image_source_ = std::move(deviceId); }
    void SetPlayOnceRequest(bool request) { play_once_request_ = request; }
    void SetAcceleratorFlags(bool accelerator, bool acceleratorJoined);
    // Also read by the tool commands on the core worker's thread.
    void SetActiveTool(const std::string& runTimeGuid);

    const std::map<BatchCmdFlag, FlagEntry>& FlagTable() const { return flag_table_; }
    bool IsFlagEnabled(BatchCmdFlag flag) const;
    const std::unordered_set<std::string>& GatedGuids() const { return gated_guids_; }
    bool FrontendConnected() const { return frontend_connected_; }
    bool ProjectFetched() const { return project_fetched_; }
    const std::string& ActiveTool() const { return active_tool_; }
    BatchPattern CurrentPattern() const { return current_pattern_; }
    bool PlayOnceRequest() const { return play_once_request_; }
    std::uint32_t JobState() const { return job_state_; }
    std::uint32_t ScanModel() const { return scan_model_; }
    bool MainSensor() const { return main_sensor_; }
    const std::string& ImageSource() const { return image_source_; }
    bool InFlight() const;
    Clock::time_point LastBatchTime() const { return last_batch_time_; }
    std::uint64_t BatchIntervalMs() const { return batch_interval_ms_; }
    std::uint64_t RealtimeCmdGuard() const { return realtime_cmd_guard_; }
    // Cycles given up after kInFlightTimeout.
    std::uint64_t TimedOutCycles() const { return timed_out_cycles_; }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    const std::string& LayoutDeviceId() const { return std::get<1>(sensor_layout_); }
    void SetFlag(BatchCmdFlag flag, bool enabled);
    // False when the visitor could not be handed to the hub.
    bool SendVisitor(std::shared_ptr<IModuleVisitor> visitor);

    std::map<BatchCmdFlag, FlagEntry> flag_table_;
    bool frontend_connected_ = false;
    bool project_fetched_ = false;
    std::string active_tool_;
    BatchPattern current_pattern_ = BatchPattern::Off;
    bool play_once_request_ = false;
    SensorLayoutInfoType sensor_layout_;
    std::uint32_t job_state_ = 1;
    std::uint32_t scan_model_ = 1;
    bool main_sensor_ = false;
    std::string image_source_;
    // Shared with the visitor in flight, which may outlive the module.
    std::shared_ptr<BatchInFlight> in_flight_;
    Clock::time_point in_flight_since_{};
    Clock::time_point last_batch_time_{};
    std::uint64_t batch_interval_ms_ = 300;
    std::unordered_set<std::string> gated_guids_;
    std::uint64_t realtime_cmd_guard_ = 0;
    bool accelerator_ = false;
    bool accelerator_joined_ = false;
    std::uint64_t timed_out_cycles_ = 0;
};

}  // namespace Quorvane
