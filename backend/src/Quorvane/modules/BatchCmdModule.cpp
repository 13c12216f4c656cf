#include "Quorvane/modules/BatchCmdModule.h"

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/modules/BatchCmdVekPrivate.h"
#include "Quorvane/modules/BatchInFlight.h"
#include "common/runtime/Logger.h"
#include "common/runtime/UUID.h"

#include <spdlog/spdlog.h>

#include <array>
#include <initializer_list>
#include <vector>

namespace Quorvane {
namespace {

using Flag = BatchCmdFlag;

constexpr std::uint32_t kImageScan = 0;
constexpr std::uint32_t kProfileScan = 1;
constexpr std::uint32_t kCloudScan = 2;

struct FlagDefinition {
    Flag flag;
    BatchVekModule module;
    const char* guid;
    bool gated;  // sent on a point-cloud scan only after a new measured cloud
};

// In the order the table is filled.
constexpr std::array<FlagDefinition, 17> kFlagDefinitions{{
    {Flag::OriginImage, BatchVekModule::Image, "3FA67F29-E5D5-45B0-AE78-69DC37854BAA", false},
    {Flag::ToolPrimitive, BatchVekModule::Measurement, "2BF65434-264B-4BE7-BA9A-6730039A707B", true},
    {Flag::ScanProfile, BatchVekModule::Measurement, "2FF9A41F-CD80-4C9C-84D5-F748C05E47E3", false},
    {Flag::ToolOutputParameter, BatchVekModule::Measurement, "9DD69F4A-A81D-4010-904A-359CCB0F25F9", true},
    {Flag::ToolOutputFeature, BatchVekModule::Measurement, "2C900C03-4DA8-46A1-AFDE-0E316E97C7A9", true},
    {Flag::ToolResultState, BatchVekModule::Measurement, "5A62E6B8-1341-4DBC-BAAA-D49A7200731D", true},
    {Flag::ParameterStatus, BatchVekModule::Measurement, "45818BBA-A308-48C6-B1C7-4DBCA213773A", false},
    {Flag::PlayState, BatchVekModule::Measurement, "799808FA-1A7E-4EB6-875B-6EC5B02E7580", false},
    {Flag::SystemStatus, BatchVekModule::System, "25CDE56B-D6E6-4E76-AB53-60A6C66D389B", false},
    {Flag::TrackStatistics, BatchVekModule::System, "CB3B806D-2B73-4ADA-B120-51A9F8B66515", false},
    {Flag::PointCloudTransmission, BatchVekModule::PointCloud, "41AF0E35-502E-4104-A845-503B05A00FE3", false},
    {Flag::PointCloudProgress, BatchVekModule::PointCloud, "79E0F769-5B28-402C-9331-2ACBBC2274C6", false},
    {Flag::ReGenPointCloudTransmission, BatchVekModule::Measurement, "3063955D-EDF9-4BE1-A09A-8DCDD01E327D",
     true},
    {Flag::SdkServerStatistics, BatchVekModule::Measurement, "6B032D72-1DDD-40B1-84DB-112B83684A40", false},
    {Flag::ModelMatching, BatchVekModule::Measurement, "DDC185D0-B107-41A6-956D-D9C7B4BB6947", true},
    {Flag::ModelMatchingResult, BatchVekModule::Measurement, "2498B304-50DC-4E34-AE6F-3B5983A1659E", true},
    {Flag::DebugExternalSignal, BatchVekModule::Measurement, "31BFFC18-1A0C-D22B-70AB-E29F3879AFD2", false},
}};

// A flag whose value follows the scan model under a pattern.
struct ScanDependentFlag {
    Flag flag;
    std::uint32_t scan_model;
};

struct PatternDefinition {
    std::initializer_list<Flag> enabled;
    std::initializer_list<Flag> disabled;
    std::initializer_list<ScanDependentFlag> by_scan;
    std::uint64_t interval_ms;
};

// Flags a pattern does not name keep their value: the play-state and
// external-signal flags always (pattern 0 aside), flag 4 under patterns 3
// and 4, flag 3 under pattern 7.
const PatternDefinition& PatternOf(BatchPattern pattern) {
    static const PatternDefinition kOff{
        {},
        {Flag::ScanProfile, Flag::ToolPrimitive, Flag::ToolOutputParameter, Flag::ToolOutputFeature,
         Flag::ToolResultState, Flag::OriginImage, Flag::PointCloudTransmission, Flag::PointCloudProgress,
         Flag::ReGenPointCloudTransmission, Flag::ParameterStatus, Flag::PlayState, Flag::SystemStatus,
         Flag::TrackStatistics, Flag::SdkServerStatistics, Flag::ModelMatching, Flag::ModelMatchingResult,
         Flag::DebugExternalSignal},
        {},
        300};
    static const PatternDefinition kIdleProfile{
        {Flag::ScanProfile, Flag::ToolPrimitive, Flag::SystemStatus, Flag::SdkServerStatistics},
        {Flag::ToolOutputParameter, Flag::ToolOutputFeature, Flag::ToolResultState, Flag::OriginImage,
         Flag::PointCloudTransmission, Flag::PointCloudProgress, Flag::ReGenPointCloudTransmission,
         Flag::ParameterStatus, Flag::TrackStatistics, Flag::ModelMatching, Flag::ModelMatchingResult},
        {},
        200};
    static const PatternDefinition kImage{
        {Flag::OriginImage, Flag::SystemStatus, Flag::SdkServerStatistics},
        {Flag::ScanProfile, Flag::ToolPrimitive, Flag::ToolOutputParameter, Flag::ToolOutputFeature,
         Flag::ToolResultState, Flag::PointCloudTransmission, Flag::PointCloudProgress,
         Flag::ReGenPointCloudTransmission, Flag::ParameterStatus, Flag::TrackStatistics, Flag::ModelMatching,
         Flag::ModelMatchingResult},
        {},
        1000};
    static const PatternDefinition kIdleCloud{
        {Flag::ToolPrimitive, Flag::PointCloudTransmission, Flag::PointCloudProgress, Flag::SystemStatus,
         Flag::SdkServerStatistics},
        {Flag::ScanProfile, Flag::ToolOutputParameter, Flag::ToolOutputFeature, Flag::OriginImage,
         Flag::ReGenPointCloudTransmission, Flag::ParameterStatus, Flag::TrackStatistics, Flag::ModelMatching,
         Flag::ModelMatchingResult},
        {},
        100};
    static const PatternDefinition kCloudMatching{
        {Flag::ToolPrimitive, Flag::PointCloudTransmission, Flag::PointCloudProgress, Flag::SystemStatus,
         Flag::SdkServerStatistics, Flag::ModelMatching, Flag::ModelMatchingResult},
        {Flag::ScanProfile, Flag::ToolOutputParameter, Flag::ToolOutputFeature, Flag::OriginImage,
         Flag::ReGenPointCloudTransmission, Flag::ParameterStatus, Flag::TrackStatistics},
        {},
        100};
    static const PatternDefinition kMeasuring{
        {Flag::ToolPrimitive, Flag::ToolOutputParameter, Flag::ToolOutputFeature, Flag::ToolResultState,
         Flag::SystemStatus, Flag::SdkServerStatistics},
        {Flag::OriginImage, Flag::ParameterStatus, Flag::TrackStatistics, Flag::ModelMatching,
         Flag::ModelMatchingResult},
        {{Flag::ScanProfile, kProfileScan},
         {Flag::PointCloudTransmission, kCloudScan},
         {Flag::PointCloudProgress, kCloudScan},
         {Flag::ReGenPointCloudTransmission, kCloudScan}},
        300};
    static const PatternDefinition kStatistics{
        {Flag::ToolPrimitive, Flag::ParameterStatus, Flag::SystemStatus, Flag::TrackStatistics,
         Flag::SdkServerStatistics},
        {Flag::ToolOutputParameter, Flag::ToolOutputFeature, Flag::ToolResultState, Flag::ModelMatching,
         Flag::ModelMatchingResult},
        {{Flag::OriginImage, kImageScan},
         {Flag::ScanProfile, kProfileScan},
         {Flag::PointCloudTransmission, kCloudScan},
         {Flag::PointCloudProgress, kCloudScan},
         {Flag::ReGenPointCloudTransmission, kCloudScan}},
        200};
    static const PatternDefinition kStatusOnly{
        {Flag::SystemStatus, Flag::SdkServerStatistics},
        {Flag::ScanProfile, Flag::ToolPrimitive, Flag::ToolOutputParameter, Flag::ToolResultState,
         Flag::OriginImage, Flag::PointCloudTransmission, Flag::PointCloudProgress,
         Flag::ReGenPointCloudTransmission, Flag::ParameterStatus, Flag::TrackStatistics, Flag::ModelMatching,
         Flag::ModelMatchingResult},
        {},
        200};
    switch (pattern) {
        case BatchPattern::Off:
            return kOff;
        case BatchPattern::IdleProfile:
            return kIdleProfile;
        case BatchPattern::Image:
            return kImage;
        case BatchPattern::IdleCloud:
            return kIdleCloud;
        case BatchPattern::CloudMatching:
            return kCloudMatching;
        case BatchPattern::Measuring:
            return kMeasuring;
        case BatchPattern::Statistics:
            return kStatistics;
        case BatchPattern::StatusOnly:
            return kStatusOnly;
    }
    return kOff;
}

bool KnownPattern(BatchPattern pattern) {
    return static_cast<std::uint8_t>(pattern) <= static_cast<std::uint8_t>(BatchPattern::StatusOnly);
}

template <class M>
bool Running() {
    return utility::Module<M>::IsStartedUp() && !utility::Module<M>::IsDestroyed();
}

}  // namespace

BatchCmdModule::BatchCmdModule(SensorLayoutInfoType layout)
    : PersistentRunModule(EModuleTyp_BatchCmd),
      sensor_layout_(std::move(layout)),
      in_flight_(std::make_shared<BatchInFlight>()) {}

BatchCmdModule::~BatchCmdModule() = default;

void BatchCmdModule::OnStartUp() {
    utility::LogInfo("BatchCmdModule::OnStartUp");
}

void BatchCmdModule::OnShutDown() {
    utility::LogInfo("BatchCmdModule::OnShutDown");
}

void BatchCmdModule::BeginMainLoop() {
    PersistentRunModule::BeginMainLoop();
    main_sensor_ = std::get<0>(sensor_layout_);
    SetFPSLimit(20);
    image_source_ = main_sensor_ ? LayoutDeviceId() : std::string();
    last_batch_time_ = Clock::now();
    for (const auto& definition : kFlagDefinitions) {
        flag_table_[definition.flag] = FlagEntry{false, definition.module, definition.guid};
        if (definition.gated) {
            gated_guids_.insert(definition.guid);
        }
    }
    DirtyUpdate();
    utility::LogInfo("BatchCmdModule::BeginMainLoop");
}

void BatchCmdModule::EndMainLoop() {
    utility::LogInfo("BatchCmdModule::EndMainLoop");
    flag_table_.clear();
    gated_guids_.clear();
    realtime_cmd_guard_ = 0;
}

void BatchCmdModule::PreUpdate() {
    PersistentRunModule::PreUpdate();
    StartCycle(Clock::now());
}

void BatchCmdModule::FixedUpdate() {
    PersistentRunModule::FixedUpdate();
}

void BatchCmdModule::PostUpdate() {
    PersistentRunModule::PostUpdate();
}

bool BatchCmdModule::InFlight() const {
    return in_flight_->IsRaised();
}

void BatchCmdModule::StartCycle(Clock::time_point now) {
    if (main_sensor_ && (!frontend_connected_ || !project_fetched_)) {
        return;
    }
    if (in_flight_->IsRaised()) {
        if (now - in_flight_since_ <= kInFlightTimeout) {
            return;
        }
        // Its visitor was lost on the way; a late one can no longer release
        // a later cycle.
        in_flight_->ReleaseAny();
        ++timed_out_cycles_;
        spdlog::warn("batch cycle gave no sign for {} ms; starting the next ({} given up so far)",
                     kInFlightTimeout.count(), timed_out_cycles_);
    }
    const auto elapsedNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_batch_time_).count();
    const auto elapsedMs = elapsedNs / 1000000;
    if (elapsedMs <= 0 || static_cast<std::uint64_t>(elapsedMs) <= batch_interval_ms_) {
        return;
    }
    last_batch_time_ = now;

    std::vector<std::shared_ptr<command::VekCommand>> commands;
    const bool factoryRunning = Running<command::CommandFactory>();
    for (const auto& [flag, entry] : flag_table_) {
        const bool enabled = std::get<0>(entry);
        if (!enabled) {
            if (flag != Flag::PlayState || !main_sensor_ || !play_once_request_) {
                continue;
            }
            play_once_request_ = false;
        }
        if (!factoryRunning) {
            continue;
        }
        auto created = command::CommandFactory::Instance().CreateCommandByGuid(std::get<2>(entry));
        if (auto vek = std::dynamic_pointer_cast<command::VekCommand>(created)) {
            // A byte-buffer publication names itself by its GUID and run-time
            // GUID, and the desktop program drops one whose second is empty.
            vek->run_time_guid = utility::UUID::GenerateUUID();
            commands.push_back(std::move(vek));
        }
    }
    if (commands.empty()) {
        return;
    }
    const std::uint64_t cycle = in_flight_->Raise();
    in_flight_since_ = now;
    auto visitor = std::make_shared<BatchCmdVekPrivate>(std::move(commands), main_sensor_, scan_model_,
                                                        gated_guids_, realtime_cmd_guard_,
                                                        BatchCmdVekPrivate::Cycle{in_flight_, cycle});
    if (!SendVisitor(std::move(visitor))) {
        in_flight_->Release(cycle);
    }
}

bool BatchCmdModule::SendVisitor(std::shared_ptr<IModuleVisitor> visitor) {
    if (!Running<ActorManagerModule>() || !ActorManagerModule::Instance().RouteManager()) {
        return false;
    }
    ActorManagerModule::Instance().RouteMsg(init_module_visitor_v,
                                            IModuleVisitorSharedPtr(std::move(visitor)));
    return true;
}

bool BatchCmdModule::IsFlagEnabled(BatchCmdFlag flag) const {
    const auto entry = flag_table_.find(flag);
    return entry != flag_table_.end() && std::get<0>(entry->second);
}

void BatchCmdModule::SetFlag(BatchCmdFlag flag, bool enabled) {
    const auto entry = flag_table_.find(flag);
    if (entry != flag_table_.end()) {
        std::get<0>(entry->second) = enabled;
    }
}

void BatchCmdModule::ChageBatchPattern(BatchPattern pattern) {
    current_pattern_ = pattern;
    // A value outside the table changes no flag and no interval.
    if (KnownPattern(pattern)) {
        const PatternDefinition& definition = PatternOf(pattern);
        for (Flag flag : definition.enabled) {
            SetFlag(flag, true);
        }
        for (Flag flag : definition.disabled) {
            SetFlag(flag, false);
        }
        for (const auto& dependent : definition.by_scan) {
            SetFlag(dependent.flag, scan_model_ == dependent.scan_model);
        }
        batch_interval_ms_ = definition.interval_ms;
    }
    if (pattern == BatchPattern::Off) {
        SetActiveTool(std::string());
    }
    // Only the sensor whose camera the desktop program shows sends its image.
    if (IsFlagEnabled(Flag::OriginImage) && image_source_ != LayoutDeviceId()) {
        SetFlag(Flag::OriginImage, false);
    }
}

void BatchCmdModule::DirtyUpdate() {
    if (!accelerator_ && accelerator_joined_) {
        // A sensor head behind an accelerator: the accelerator talks to the
        // desktop program.
        ChageBatchPattern(BatchPattern::Off);
        return;
    }
    if (!main_sensor_) {
        switch (scan_model_) {
            case kImageScan:
                ChageBatchPattern(BatchPattern::Image);
                break;
            case kProfileScan:
            case kCloudScan:
                ChageBatchPattern(BatchPattern::Off);
                break;
            default:
                break;
        }
    } else {
        switch (job_state_) {
            case 0:
                switch (scan_model_) {
                    case kProfileScan:
                        ChageBatchPattern(BatchPattern::IdleProfile);
                        break;
                    case kImageScan:
                        ChageBatchPattern(BatchPattern::Image);
                        break;
                    case kCloudScan:
                        ChageBatchPattern(BatchPattern::IdleCloud);
                        break;
                    default:
                        break;
                }
                break;
            case 1:
                ChageBatchPattern(BatchPattern::Measuring);
                break;
            case 2:
                ChageBatchPattern(BatchPattern::Statistics);
                break;
            case 3:
                ChageBatchPattern(BatchPattern::StatusOnly);
                break;
            case 4:
                ChageBatchPattern(BatchPattern::CloudMatching);
                break;
            default:
                break;
        }
    }
    realtime_cmd_guard_ = 0;
}

void BatchCmdModule::ChangePlayStateBatch(bool enable) {
    SetFlag(Flag::PlayState, enable);
}

void BatchCmdModule::ChangeDebugExternalSignalBatch(bool enable) {
    SetFlag(Flag::DebugExternalSignal, enable);
}

void BatchCmdModule::SetFrontendConnected(bool connected) {
    frontend_connected_ = connected;
    if (!connected) {
        project_fetched_ = false;
    }
}

void BatchCmdModule::ResetCurrentImageSource() {
    image_source_ = main_sensor_ ? LayoutDeviceId() : std::string();
}

void BatchCmdModule::UpdateRealtimeCmdGuard(const std::uint64_t& guard) {
    realtime_cmd_guard_ = guard;
}

void BatchCmdModule::SetAcceleratorFlags(bool accelerator, bool acceleratorJoined) {
    accelerator_ = accelerator;
    accelerator_joined_ = acceleratorJoined;
}

void BatchCmdModule::SetActiveTool(const std::string& runTimeGuid) {
    active_tool_ = runTimeGuid;
    // The tool commands read it on the core worker's thread.
    command::ActiveToolRunTimeGuid::Set(runTimeGuid);
}

}  // namespace Quorvane
