// Row indexing of the generation module: a profile frame's row by trigger
// mode, encoder direction and restarts, and the start and stop of
// variable-length scans.

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "Quorvane/scan/generation/PointCloudResampleThread.h"

#include <cmath>

namespace Quorvane {
namespace {

// An encoder_direction_ of 0 stands beside these two values and means that no direction has been
// taken yet.
constexpr std::uint8_t kForward = 1;
constexpr std::uint8_t kBackward = 2;

}  // namespace

// Adds the rows that fit into the time since last_key_, rounded to the nearest. With a row_period_
// of 1000, 150000 ticks give 150000 * 0.02 / 1000 = 3 rows.
void PointCloudGenModule::CalcCurRowInTimeTriggerMode(const std::uint64_t& frameNumber,
                                                      const std::uint64_t& timeStamp) {
    // Both differences are unsigned, so an older frame or stamp would wrap to a huge step; such a
    // frame leaves the row as it is.
    if (frameNumber < std::get<0>(last_key_) || timeStamp < std::get<1>(last_key_) || row_period_ == 0) {
        return;
    }
    const double delta = static_cast<float>(timeStamp - std::get<1>(last_key_));
    cur_row_ += static_cast<std::int32_t>(std::round(delta * 0.02 / static_cast<double>(row_period_)));
}

void PointCloudGenModule::CalcCurRowInEncoderTriggerMode(const std::int64_t& encoderValue) {
    if (row_period_ == 0) {
        return;
    }
    const std::int64_t delta = encoderValue - std::get<2>(last_key_);
    const auto advance = [&](std::int64_t d) {
        cur_row_ +=
            static_cast<std::int32_t>(std::roundf(static_cast<float>(d) / static_cast<float>(row_period_)));
    };
    // In trace mode 2 travel either way adds rows, and the reversing step itself adds none. With
    // four counts a row, encoder values 4, 0, -4 give rows 1, 1, 2; in the other modes they give
    // 1, 0, -1.
    const bool bidirectional = trigger_.encoder.traceMode == 2;
    if (delta > 0) {
        if (encoder_direction_ == kBackward) {
            encoder_direction_ = kForward;
            direction_changed_ = true;
            if (!bidirectional) {
                advance(delta);
            }
        } else {
            encoder_direction_ = kForward;
            direction_changed_ = false;
            advance(delta);
        }
    } else if (delta < 0) {
        // With the direction still 0, a first backward move is no reversal and counts its rows at
        // once.
        if (encoder_direction_ != kBackward && encoder_direction_ != 0) {
            encoder_direction_ = kBackward;
            direction_changed_ = true;
            if (!bidirectional) {
                advance(delta);
            }
        } else {
            direction_changed_ = false;
            advance(bidirectional ? -delta : delta);
        }
    } else {
        direction_changed_ = false;
    }
}

void PointCloudGenModule::CalcCurRowInExternalAndSoftTriggerMode(const std::uint64_t& frameNumber) {
    if (frameNumber < std::get<0>(last_key_) || exposure_count_ == 0) {
        return;
    }
    // Truncation counts only full groups of exposures: at three frames a row, a distance of 8
    // frames gives 2 rows.
    cur_row_ += static_cast<std::int32_t>(std::trunc(
        static_cast<float>(frameNumber - std::get<0>(last_key_)) / static_cast<float>(exposure_count_)));
}

// Call this before last_key_ moves on to the same frame, because the helpers measure their step
// from it. An unknown trigger source leaves the row unchanged.
void PointCloudGenModule::CalcCurRowIndex(const std::uint64_t& frameNumber, const std::uint64_t& timeStamp,
                                          const std::int64_t& encoderValue) {
    switch (trigger_.source.triggerSource) {
        case 0:
            CalcCurRowInTimeTriggerMode(frameNumber, timeStamp);
            break;
        case 1:
            CalcCurRowInEncoderTriggerMode(encoderValue);
            break;
        case 2:
        case 3:
            CalcCurRowInExternalAndSoftTriggerMode(frameNumber);
            break;
        default:
            break;
    }
    // Only forward jumps count as loss: from row 1 to row 4, rows 2 and 3 are missing, so 2 is
    // added. The clouds receive the buffer's running total, not just this gap.
    if (pre_row_ < cur_row_ && cur_row_ - pre_row_ != 1) {
        frame_period_info_.droped_profile += cur_row_ - pre_row_ - 1;
        buffer_rows_lost_ += cur_row_ - pre_row_ - 1;
        for (auto& [key, entry] : cur_buffer_) {
            if (const auto& cloud = std::get<2>(entry)) {
                cloud->rows_lost_ = buffer_rows_lost_;
            }
        }
    }
}

// Turns the latest encoder move into a restart request. Reason 3 is a reversal in trace mode 2;
// reasons 1 and 2 arise only in mode 0 while moving backward. Mode 1 never asks for one.
void PointCloudGenModule::ProcessEncoderTrigger() {
    const std::int32_t mode = trigger_.encoder.traceMode;
    if (mode == 2) {
        if (direction_changed_) {
            restart_request_ = true;
            restart_reason_ = 3;
            // Cleared here so that one reversal raises one request.
            direction_changed_ = false;
        }
        return;
    }
    if (mode != 0 || encoder_direction_ != kBackward) {
        return;
    }
    const std::int32_t d = cur_row_ - base_row_;
    if (cur_row_ < pre_row_) {
        if (d > 0) {
            auto* resample = PointCloudResampleThread::GetIns();
            const std::int32_t used = resample != nullptr ? resample->GetMaxPartRowIndex(cur_buffer_) : -1;
            // A queued part that reaches row 3 still needs row 1, so moving back from row 2 to row
            // 1 must restart rather than overwrite it. -1 means there is no such part.
            if (used != -1 && used >= cur_row_) {
                restart_request_ = true;
                restart_reason_ = 1;
            }
        } else {
            restart_request_ = true;
            restart_reason_ = 2;
        }
    } else if (d <= 0) {
        restart_request_ = true;
        restart_reason_ = 2;
    }
}

void PointCloudGenModule::RecordFrameRestartInfo(const std::uint64_t& frameNumber,
                                                 const std::uint64_t& timeStamp,
                                                 const std::int64_t& encoderValue, std::int32_t startRow) {
    // Later row steps are measured from this key, and setting pre_row_ equal to cur_row_ keeps the
    // new start from counting as a gap. buffer_rows_lost_ is left alone, as it belongs to the
    // buffer and not to the period.
    last_key_ = restart_key_ = FrameKey{frameNumber, timeStamp, encoderValue};
    base_row_ = 0;
    cur_row_ = pre_row_ = startRow;
    frame_period_info_.cur_row = startRow;
    frame_period_info_.cur_len = y_resolution_ * startRow;
    frame_period_info_.max_row = total_rows_;
    frame_period_info_.max_len = max_scan_length_;
    frame_period_info_.sample_count = 0;
    frame_period_info_.droped_profile = 0;
    frame_period_info_.frame_time = 0;
}

// Besides answering, this sets the row to -1 while a variable-length scan is not started, which
// also keeps StopChecksWhileRestartNeeded from finishing a scan without rows.
bool PointCloudGenModule::CheckAllowInsertProfile() {
    if (VariableLength() &&
        ((!ExternalStart() && !surface_gen_.softwareStartStop) || (ExternalStart() && !ext_start_state_))) {
        cur_row_ = -1;
        return false;
    }
    return cur_row_ - base_row_ >= 0 && cur_row_ - base_row_ < total_rows_;
}

// Has no effect on fixed-length or externally started scans. Clearing both guards lets a software
// stop pass the check in StopChecksWhileRestartNeeded.
void PointCloudGenModule::SetSoftCtrlStatusInVariableLengthMode(bool started) {
    if (!VariableLength() || ExternalStart()) {
        return;
    }
    surface_gen_.softwareStartStop = started;
    entered_guard_ = false;
    software_source_guard_ = false;
}

// The first value tells whether a state was taken; the second counts only if it was.
std::pair<bool, bool> PointCloudGenModule::PopPcExtTriggerState() {
    if (!utility::Module<CamearManager>::IsStartedUp() || utility::Module<CamearManager>::IsDestroyed()) {
        return {false, false};
    }
    bool level = false;
    const bool popped = utility::Module<CamearManager>::Instance().PopExtTriggerState(level);
    return {popped, level};
}

void PointCloudGenModule::SetExtTriggerState() {
    if (!VariableLength() || !ExternalStart()) {
        return;
    }
    // Takes at most one queued state per call; with none waiting, the last level stays in force.
    const auto [popped, level] = PopPcExtTriggerState();
    if (popped) {
        ext_start_state_ = level;
    }
}

void PointCloudGenModule::ClearPcExtTriggerStateQueue() {
    ext_start_state_ = false;
    ext_started_ = false;
}

void PointCloudGenModule::StopChecksWhileRestartNeeded() {
    if (ExternalStart()) {
        SetExtTriggerState();
        if (ext_started_ && !ext_start_state_ && cur_row_ >= 0) {
            // Cleared before finishing, so one fall of the input ends the scan once.
            ext_started_ = false;
            FinishVariableLengthScan();
        }
    } else if (!surface_gen_.softwareStartStop && !entered_guard_ && !software_source_guard_ &&
               cur_row_ >= 0) {
        FinishVariableLengthScan();
    }
}

void PointCloudGenModule::FinishVariableLengthScan() {
    // The order matters: the group is closed first so that the last buffer goes out with the
    // closing type, and reset only afterwards so that the next scan opens a new group. Fifty rows
    // in buffers of 20 leave as types 1, 4 and 48, the last with 10 rows.
    UpdatePointCloudGroupInfo(true);
    InsertPartInfo(false, false);
    ResetPointCloudGroupInfo();
    cur_row_ = 0;
    frame_period_info_.cur_row = 0;
    frame_period_info_.cur_len = 0.0;
}

}  // namespace Quorvane
