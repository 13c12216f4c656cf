/*
 * Drives the generation of point clouds: setters store new settings and mark what they outdate,
 * DirtyUpdate turns those marks into rebuilt buffers and a new scan period, and FixedUpdate takes
 * queued profile frames through PickProfile. Three marks carry this: dirty_ asks for new buffers,
 * restart_requested_ for a new period, and restart_needed_ tells PickProfile to begin afresh with
 * its next frame. Clouds are shared with the resample thread, which BeginMainLoop creates,
 * DirtyUpdate stops around a rebuild and EndMainLoop destroys.
 */
#include "Quorvane/scan/generation/PointCloudGenModule.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/scan/generation/PointCloudResampleThread.h"
#include "common/runtime/Logger.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <iostream>
#include <tuple>

namespace Quorvane {
namespace {

// The gap between 1.0 and the next double. Near 100.0 neighbouring doubles lie about 1.4e-14
// apart, so for lengths of that size Differs amounts to an exact comparison.
constexpr double kTolerance = 2.220446049250313e-16;

bool Differs(double a, double b) {
    return std::fabs(a - b) > kTolerance;
}

// Stores a per-key value; true when it changed.
template <class Map, class Value>
bool StoreChanged(Map& map, const std::string& key, const Value& value) {
    auto found = map.find(key);
    // A key not stored yet counts as changed even when its value is 0, so a new sensor's first
    // geometry triggers a rebuild.
    if (found != map.end() && found->second == value) {
        return false;
    }
    map[key] = value;
    return true;
}

}  // namespace

setting::SurfaceGenSetting PointCloudGenModule::InitialSurfaceGen() {
    setting::SurfaceGenSetting surface;
    surface.countsPerRevolution = 1.0;
    return surface;
}

// Everything off or 0 but the longest part.
setting::PartDetectionSetting PointCloudGenModule::InitialPartDetection() {
    // The values are positional: SetPartDetectionInfo reads element 0 as the enable flag and
    // element 9, here 10, as the longest part.
    return {false, 0u, 0.0f, 0u, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, {false, false, 0.0f, 0.0f}};
}

// Time mode at 100 Hz; the members the module does not read at 0 or false.
setting::TriggerSourceSetting PointCloudGenModule::InitialTriggerSource() {
    setting::TriggerSourceSetting trigger;
    trigger.source = {0, 100.0f};
    trigger.time = {{100.0f, 0.0f, 0.0f}, false};
    trigger.encoder = {{0.001f, 0.0f, 0.0f}, 0, false, {0.0f, 0.0f, 0.0f}, false};
    trigger.external = {0, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    trigger.software = {false, {1.0f, 0.0f, 0.0f}};
    trigger.signal = {0, false};
    return trigger;
}

// The adapter is built from the member, as the parameter has been moved from by then; this relies
// on sensor_layout_ being declared before adapter_.
PointCloudGenModule::PointCloudGenModule(SensorLayoutInfoType layout)
    : PersistentRunModule(EModuleTyp_PointCloudGen),
      sensor_layout_(std::move(layout)),
      adapter_(std::make_unique<scan::PointCloudScanAdapter>(sensor_layout_)) {
    utility::LogInfo("PointCloudGenModule::PointCloudGenModule");
}

PointCloudGenModule::~PointCloudGenModule() {
    // A resample thread still running would hand buffers back to a module
    // that is gone: it is stopped before the pool goes.
    if (auto* resample = PointCloudResampleThread::GetIns()) {
        resample->SetHandBack({});
        resample->ShutDown();
    }
    utility::LogInfo("PointCloudGenModule::~PointCloudGenModule");
}

void PointCloudGenModule::OnStartUp() {
    utility::LogInfo("PointCloudGenModule::OnStartUp");
}

void PointCloudGenModule::BeginMainLoop() {
    PersistentRunModule::BeginMainLoop();
    SetFPSLimit(kIdleFrameRate);
    SetSensorLayout();
    utility::LogInfo("PointCloudGenModule::BeginMainLoop");
    PointCloudResampleThread::CreateIns();
    // Used buffers come back to the pool through this callback. It captures this, which is why the
    // destructor empties it, and the enqueue takes the pool mutex because the call comes from
    // outside the module's own loop.
    PointCloudResampleThread::GetIns()->SetHandBack(
        [this](CloudBuffer buffer) { EnqueuePreAllocatedBufferList(std::move(buffer)); });
    adapter_->InitiatePcGenImpl();
    adapter_->SetPartDetectParam(detect_param_);
}

void PointCloudGenModule::EndMainLoop() {
    // Stopped before the pool is cleared, so that no late hand-back puts a buffer into a pool
    // already emptied.
    if (auto* resample = PointCloudResampleThread::GetIns()) {
        resample->ShutDown();
        PointCloudResampleThread::DestroyIns();
    }
    ClearAllocatedBuffer();
    utility::LogInfo("PointCloudGenModule::EndMainLoop");
}

void PointCloudGenModule::SetSensorLayout() {
    multi_sensor_ = !std::get<3>(sensor_layout_).empty();
}

void PointCloudGenModule::UpdateSensorLayout(const SensorLayoutInfoType& layout) {
    if (layout == sensor_layout_) {
        return;
    }
    sensor_layout_ = layout;
    // The scanners follow the data sources of the layout; the old ones would
    // keep writing into clouds of sources that are gone.
    if (adapter_) {
        adapter_->ResetCurrentPointCloudPtr();
    }
    // Dropped rather than pooled: its clouds belong to the old keys, and the rebuild that dirty_
    // asks for empties the pool too.
    cur_buffer_.clear();
    adapter_ = std::make_unique<scan::PointCloudScanAdapter>(sensor_layout_);
    adapter_->InitiatePcGenImpl();
    // The new adapter has not seen the part detection settings, so the kept ones are handed over
    // again.
    adapter_->SetPartDetectParam(detect_param_);
    dirty_ = true;
}

void PointCloudGenModule::SetFrontendConnectState(bool connected) {
    frontend_connected_ = connected;
    if (auto* resample = PointCloudResampleThread::GetIns()) {
        resample->SetFrontendConnectState(connected);
    }
}

// Sorts a change into guards and restarts: a new start/stop control requests a restart, while a
// new length is left to DirtyUpdate, which recomputes the scan length from surface_gen_ and
// rebuilds if it differs.
void PointCloudGenModule::SetSurfaceGenType(const setting::SurfaceGenSetting& surface) {
    const setting::SurfaceGenSetting& old = surface_gen_;
    const bool entering = surface.mode == kVariableLengthMode && old.mode != kVariableLengthMode;
    const bool sameShape = surface.mode == old.mode && surface.fixedStartTrigger == old.fixedStartTrigger &&
                           !Differs(surface.fixedLength, old.fixedLength) &&
                           !Differs(surface.maximumLength, old.maximumLength);
    if (sameShape) {
        if (surface.startStopControl == old.startStopControl) {
            if (surface.softwareStartStop == old.softwareStartStop &&
                !Differs(surface.countsPerRevolution, old.countsPerRevolution)) {
                return;
            }
            entered_guard_ = false;
            software_source_guard_ = false;
        } else {
            entered_guard_ = false;
            // The control has changed on this path, so the guard is set exactly when it changed to
            // software control.
            software_source_guard_ = surface.startStopControl == kSoftwareStartStop;
            restart_requested_ = true;
        }
    } else {
        entered_guard_ = entering;
        software_source_guard_ =
            surface.startStopControl == kSoftwareStartStop && old.startStopControl != kSoftwareStartStop;
        if (surface.startStopControl != old.startStopControl) {
            restart_requested_ = true;
        }
    }
    // Assigned last, since old refers to this very member and the comparisons above need its
    // former values.
    surface_gen_ = surface;
}

// Elements 6, 7 and 10 are not copied into the parameters, yet a change in them still sets the
// mark and so begins a new scan period at the next DirtyUpdate.
void PointCloudGenModule::SetPartDetectionInfo(const setting::PartDetectionSetting& partDetection) {
    if (partDetection == part_detection_) {
        return;
    }
    part_detection_ = partDetection;
    scan::PointCloudScanNew::PartDetectParam param;
    param.enabled = std::get<0>(partDetection);
    param.keepAtOrAbove = std::get<3>(partDetection) == 0;
    param.partFrameOfReference = std::get<1>(partDetection) != 0;
    param.heightThreshold = std::get<2>(partDetection);
    param.gapWidth = std::get<4>(partDetection);
    param.gapLength = std::get<5>(partDetection);
    param.minArea = std::get<8>(partDetection);
    param.maxPartLength = std::get<9>(partDetection);
    detect_param_ = param;
    part_detection_dirty_ = true;
}

void PointCloudGenModule::SetTriggerSrc(const setting::TriggerSourceSetting& trigger) {
    // The trace mode helps decide whether rows run in reverse, which is stamped on each cloud at
    // allocation. Other trigger changes reach the buffers through the row count and resolution
    // that DirtyUpdate recomputes.
    if (trigger.encoder.traceMode != trigger_.encoder.traceMode) {
        dirty_ = true;
    }
    trigger_ = trigger;
}

bool PointCloudGenModule::SwitchGeneration(bool generate, std::uint32_t rateWhenOn) {
    if (generation_enabled_ == generate) {
        return false;
    }
    generation_enabled_ = generate;
    if (generate) {
        SetFPSLimit(rateWhenOn);
        // Both marks are set so that the next DirtyUpdate allocates buffers and hands the adapter
        // its detection parameters, even if no setting changed while generation was off.
        dirty_ = true;
        part_detection_dirty_ = true;
    } else {
        SetFPSLimit(kIdleFrameRate);
        // The buffers stay until DirtyUpdate, which stops the resample thread before letting them
        // go.
        deactivation_pending_ = true;
    }
    restart_requested_ = true;
    return true;
}

void PointCloudGenModule::SetPointCloudGenParameters() {
    adapter_->SetPartDetectParam(detect_param_);
}

void PointCloudGenModule::CalcBufferMaxLength() {
    const double length = CameraUtility::CalcPointCloudMaxDist(surface_gen_, part_detection_);
    if (Differs(length, max_scan_length_)) {
        max_scan_length_ = length;
        dirty_ = true;
    }
}

void PointCloudGenModule::CalcTotalRowAndYResolution() {
    const auto [period, resolution, rows] = CameraUtility::CalcPointCloudTotalRowAndYResolution(
        trigger_, max_scan_length_, motion_speed_, motion_resolution_);
    if (rows != total_rows_ || Differs(resolution, y_resolution_)) {
        total_rows_ = rows;
        y_resolution_ = resolution;
        dirty_ = true;
    }
    // Stored without setting dirty_: no cloud is laid out by the period, so a new value needs no
    // new buffers.
    row_period_ = period;
}

void PointCloudGenModule::CalcPointCloudMeasureInfo() {
    for (const auto& [key, area] : measurement_area_table_) {
        // The store stands before the || on purpose: with dirty_ first, short-circuiting would
        // skip the update once anything was dirty. Elements 0 and 2 are the x limits, 1 and 5 the
        // z limits.
        dirty_ = StoreChanged(x_start_, key, area[0]) || dirty_;
        dirty_ = StoreChanged(x_end_, key, area[2]) || dirty_;
        dirty_ = StoreChanged(z_start_, key, area[1]) || dirty_;
        dirty_ = StoreChanged(z_end_, key, area[5]) || dirty_;
    }
    const auto [yStart, yEnd] = CameraUtility::CalcPointCloudCoordinateY(max_scan_length_);
    if (yStart != y_start_ || yEnd != y_end_) {
        y_start_ = yStart;
        y_end_ = yEnd;
        dirty_ = true;
    }
}

void PointCloudGenModule::CalcSingleProfileColumns() {
    // Runs after CalcPointCloudMeasureInfo, which fills x_start_ and x_end_ with the same keys, so
    // the lookup of the end finds its entry.
    for (const auto& [key, xStart] : x_start_) {
        const std::int32_t columns = CameraUtility::CalSingleCombinedProfileColumns(
            uniform_ ? 1 : 0, image_size_table_, x_spacing_, xStart, x_end_[key], combined_measure_[0],
            combined_measure_[2]);
        // A new key's count is kept too: its first cloud needs it.
        dirty_ = StoreChanged(column_table_, key, columns) || dirty_;
    }
}

// Guards the allocation: 1 to 60000 rows and 0 to 60000 columns pass, 60001 of either is refused.
// A nonzero row period is required only for trigger sources 0 and 1.
bool PointCloudGenModule::GeometryUsable() const {
    const bool timed = trigger_.source.triggerSource == 0 || trigger_.source.triggerSource == 1;
    if (total_rows_ <= 0 || total_rows_ > kMaxCloudCells) {
        spdlog::error("PointCloudGenModule: {} rows per cloud cannot be held", total_rows_);
        return false;
    }
    // Written as a negated comparison so that a NaN resolution is refused along with 0 and
    // negative ones.
    if (!(y_resolution_ > 0.0) || (timed && row_period_ == 0) || exposure_count_ == 0) {
        spdlog::error(
            "PointCloudGenModule: no usable row spacing (y resolution {}, row period {}, frames per row {})",
            y_resolution_, row_period_, exposure_count_);
        return false;
    }
    for (const auto& [key, columns] : column_table_) {
        if (columns < 0 || columns > kMaxCloudCells) {
            spdlog::error("PointCloudGenModule: {} columns of '{}' cannot be held", columns, key);
            return false;
        }
    }
    return true;
}

void PointCloudGenModule::DirtyUpdate() {
    if (generation_enabled_) {
        // The order matters: the scan length feeds the y range and the row count, and the x limits
        // feed the columns.
        CalcBufferMaxLength();
        CalcPointCloudMeasureInfo();
        CalcTotalRowAndYResolution();
        CalcSingleProfileColumns();
        if (dirty_ || part_detection_dirty_) {
            auto* resample = PointCloudResampleThread::GetIns();
            // The thread reads the clouds and the adapter's results, so it is halted before either
            // changes and started again afterwards.
            if (resample != nullptr) {
                resample->ShutDown();
            }
            if (dirty_) {
                ClearAllocatedBuffer();
                // With unusable geometry the pool stays empty and dirty_ stays set, so the next
                // call tries again; until then PickProfile finds no buffer and keeps its restart
                // pending.
                if (GeometryUsable()) {
                    PreAllocateBuffer();
                    dirty_ = false;
                    ++rebuild_count_;
                }
            }
            if (part_detection_dirty_) {
                adapter_->SetPartDetectParam(detect_param_);
                part_detection_dirty_ = false;
            }
            if (resample != nullptr) {
                resample->StartUp();
            }
        } else if (!restart_requested_) {
            // Nothing changed and no restart is pending: the running scan period goes on
            // untouched.
            return;
        }
        frame_period_info_ = {};
        frame_period_info_.max_len = max_scan_length_;
        frame_period_info_.max_row = total_rows_;
        ext_start_state_ = false;
        ext_started_ = false;
        restart_requested_ = false;
        // Hands the restart over to PickProfile, which needs a frame to begin a period with.
        restart_needed_ = true;
        ++restart_count_;
        return;
    }
    if (deactivation_pending_) {
        if (auto* resample = PointCloudResampleThread::GetIns()) {
            resample->ShutDown();
        }
        ClearAllocatedBuffer();
        frame_period_info_ = {};
        ext_start_state_ = false;
        ext_started_ = false;
        deactivation_pending_ = false;
        // Switched on again, the geometry is rebuilt.
        dirty_ = true;
    }
}

void PointCloudGenModule::FixedUpdate() {
    PersistentRunModule::FixedUpdate();
    if (!generation_enabled_) {
        return;
    }
    auto& memory = utility::Module<FrameMemoryManager>::Instance();
    // Bounds the work of one update to 500 picks. The queue is looked at after a pick, so even
    // with an empty queue one pick runs and can notice an external stop; a frame missed by the
    // approximate size waits for the next update.
    for (std::int32_t i = 0; i < kMaxPicksPerFrame && !interaction_flag.load(); ++i) {
        PickProfile();
        if (memory.point_cloud_frame_queue_->size_approx() == 0) {
            break;
        }
    }
}

// Takes at most one frame and gives it a row. A pending restart makes it the first of a new
// buffer; otherwise the row is computed, and a full buffer or an encoder restart switches buffers
// before the profile is inserted.
void PointCloudGenModule::PickProfile() {
    auto& memory = utility::Module<FrameMemoryManager>::Instance();
    MatchedProfileTypePtr frame;
    if (restart_needed_) {
        if (VariableLength()) {
            StopChecksWhileRestartNeeded();
        } else {
            ResetPointCloudGroupInfo();
        }
        // Without a frame restart_needed_ stays set, so the next pick repeats the attempt.
        if (!memory.point_cloud_frame_queue_->try_dequeue(frame) || !frame) {
            return;
        }
        if (VariableLength() && ExternalStart() && !ext_started_ && ext_start_state_) {
            ext_started_ = true;
        }
        // The old buffer must go back first: PopAndSetCurBuffer clears cur_buffer_ without
        // returning it to the pool.
        PushAndResetCurBuffer();
        if (!PopAndSetCurBuffer(-1, -1)) {
            return;
        }
        const auto& [number, stamp, encoder] = frame->first;
        RecordFrameRestartInfo(number, stamp, encoder, 0);
        restart_request_ = false;
        restart_needed_ = false;
    } else {
        if (VariableLength() && ExternalStart()) {
            // Read before a frame is taken, so that a stop signal can end the scan even when no
            // more profiles arrive.
            SetExtTriggerState();
            if (ext_started_ && !ext_start_state_ && cur_row_ > 0) {
                ext_started_ = false;
                FinishVariableLengthScan();
            }
        }
        if (!memory.point_cloud_frame_queue_->try_dequeue(frame) || !frame) {
            return;
        }
        const auto& [number, stamp, encoder] = frame->first;
        if (VariableLength() && ExternalStart() && !ext_started_ && ext_start_state_) {
            // The frame that first sees the start signal becomes row 0 of a fresh buffer.
            ext_started_ = true;
            PushAndResetCurBuffer();
            if (!PopAndSetCurBuffer(-1, -1)) {
                restart_needed_ = true;
                return;
            }
            RecordFrameRestartInfo(number, stamp, encoder, 0);
        } else {
            CalcCurRowIndex(number, stamp, encoder);
            bool carried = false;
            // Rows count from base_row_: with base 200 and 1000 rows, row 1199 still fits and row
            // 1200 needs another buffer.
            if (cur_row_ - base_row_ >= total_rows_) {
                bool changed = false;
                const std::int32_t type = surface_gen_.mode;
                if (type == 1 || type == 2 || type == 3) {
                    if (type == 2) {
                        std::cout << "1111 std::get<0>(tempPtr->first): " << number << std::endl;
                    }
                    // Mode 2 keeps the group open, so its next cloud carries the same id; modes 1
                    // and 3 end the group here and reset it below, so their next cloud gets a new
                    // one.
                    UpdatePointCloudGroupInfo(type != 2);
                    InsertPartInfo(false, false);
                    if (type != 2) {
                        ResetPointCloudGroupInfo();
                    }
                    const auto transform = alignment_table_.find(std::get<1>(sensor_layout_));
                    const bool straight = transform == alignment_table_.end() ||
                                          (transform->second[3] == 0.0 && transform->second[5] == 0.0);
                    // Parsed as (straight or detection enabled) choosing between the two calls.
                    // Only a sensor turned about x or z, without part detection, passes the
                    // current row on to the adapter.
                    changed = straight || detect_param_.enabled ? PopAndSetCurBuffer(-1, -1)
                                                                : PopAndSetCurBuffer(cur_row_, cur_row_);
                } else if (type == 0) {
                    // Nothing is queued here, as mode 0 queues parts when they finish; only the
                    // rows of parts still open move on to the next buffer.
                    PushAndResetCurBuffer();
                    const auto& [first, last] = carry_range_.second;
                    if (carry_range_.first && last - first < total_rows_) {
                        if (!PopAndSetCurBuffer(first, last)) {
                            restart_needed_ = true;
                            return;
                        }
                        // The frame continues behind the carried rows: at row 1000 from base 0
                        // with rows 700 to 999 carried, it becomes row 300.
                        RecordFrameRestartInfo(number, stamp, encoder, cur_row_ - base_row_ - first);
                        carried = true;
                        changed = true;
                    } else {
                        changed = PopAndSetCurBuffer(-1, -1);
                    }
                }
                // No buffer was free or the mode is unknown: this frame is given up and the next
                // one tries a restart.
                if (!changed) {
                    restart_needed_ = true;
                    return;
                }
                if (!carried) {
                    RecordFrameRestartInfo(number, stamp, encoder, 0);
                }
            }
            if (trigger_.source.triggerSource == 1) {
                ProcessEncoderTrigger();
                if (restart_request_) {
                    // Taken before the buffers change. When reason 1 keeps rows, d = 120 keeps
                    // those up to 119 and puts this frame at row 120; with d = 0 the second
                    // argument is -1, which asks for a fresh buffer.
                    const std::int32_t d = cur_row_ - base_row_;
                    PushAndResetCurBuffer();
                    const bool keep = restart_reason_ == 1;
                    if (!PopAndSetCurBuffer(-1, keep ? d - 1 : -1)) {
                        restart_needed_ = true;
                        return;
                    }
                    RecordFrameRestartInfo(number, stamp, encoder, keep ? d : 0);
                    restart_request_ = false;
                }
            }
        }
    }
    // Insertion.
    if (CheckAllowInsertProfile()) {
        InsertProfile(frame);
    }
    const std::int32_t row = VariableLength() && cur_row_ < 0 ? 0 : std::max(0, cur_row_ - base_row_);
    frame_period_info_.cur_row = row;
    frame_period_info_.cur_len = y_resolution_ * row;
    // Set only after InsertProfile, which compares cur_row_ with the previous row to tell whether
    // the rows are continuous.
    pre_row_ = cur_row_;
    last_key_ = frame->first;
}

}  // namespace Quorvane
