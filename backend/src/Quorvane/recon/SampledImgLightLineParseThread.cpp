/*
 * Turns raw line buffers into packets of consecutive frames, one slot per exposure. Each record is
 * parsed into the slot chosen by slot_index_, then kept or dropped by its time stamp and frame
 * number. When the last slot fills, the packet is queued and a new one begun. slot_index_ and
 * current_packet_ outlive a buffer, so one cycle may span several.
 */
#include "Quorvane/recon/SampledImgLightLineParseThread.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/records/ProfileData.h"
#include "common/runtime/StringUtility.h"

#include <spdlog/spdlog.h>

namespace Quorvane {

SampledImgLightLineParseThread::~SampledImgLightLineParseThread() {
    ShutDown();
}

void SampledImgLightLineParseThread::DestroyIns() {
    if (SampledImgLightLineParseThread* instance = GetIns()) {
        instance->sampling_template_.reset();
    }
    LineParseWorker<SampledImgLightLineParseThread>::DestroyIns();
}

void SampledImgLightLineParseThread::TakeSettings() {
    group_size_ = exposure_group_size_.load();
    // Zero would leave the packet without slots, while parsing always needs slot 0.
    if (group_size_ == 0) {
        group_size_ = 1;
    }
    min_stamp_ = min_time_stamp_.load();
}

void SampledImgLightLineParseThread::NewPacket() {
    current_packet_ = std::make_shared<scan::SampledProfilePacket>();
    current_packet_->first = true;
    current_packet_->second.first = 1;
    current_packet_->second.second.resize(group_size_);
}

void SampledImgLightLineParseThread::WorkThread() {
    TakeSettings();
    NewPacket();
    while (running_) {
        if (!ReadyToConsume(true)) {
            continue;
        }
        // Handled between buffers, so the group size and the slots change together while no record
        // is being parsed.
        if (clear_request_) {
            slot_index_ = 0;
            TakeSettings();
            current_packet_->second.second.resize(group_size_);
            clear_request_ = false;
        }
        try {
            const RawLineBufferPtr buffer = WaitForBuffer();
            if (!buffer) {
                continue;
            }
            if (!capture_) {
                paused_acknowledged_ = true;
                continue;
            }
            ParseSampledBuffer(buffer);
        } catch (const std::exception& error) {
            spdlog::error("SampledImgLightLineParseThread: {}", error.what());
            utility::Sleep(100);
        }
    }
    current_packet_.reset();
}

void SampledImgLightLineParseThread::ParseSampledBuffer(const RawLineBufferPtr& buffer) {
    if (!buffer) {
        return;
    }
    // Lets a call work before WorkThread has built a packet. The settings come first because
    // NewPacket sizes the slots from them.
    if (!current_packet_) {
        TakeSettings();
        NewPacket();
    }
    TrackStatisManager& statistics = TrackStatisManager::Instance();
    CamearManager& camera = CamearManager::Instance();
    FrameMemoryManager& memory = FrameMemoryManager::Instance();
    auto& [recordCount, position, bytes] = *buffer;
    for (std::uint32_t i = 0; i < recordCount; ++i) {
        std::uint32_t k = slot_index_ < group_size_ ? slot_index_ : 0;
        scan::SampledProfileRecord& slot = current_packet_->second.second[k];
        // The parser appends, so the slot starts empty.
        slot = scan::SampledProfileRecord{};
        if (!CameraUtility::ParseProfileBuffer(position, bytes, slot)) {
            // The failed record and those after it count as dropped: failing at i = 2 of 4 adds 2.
            statistics.camera_buffer_malformed_drop.fetch_add(recordCount - i);
            slot_index_ = 0;
            return;
        }
        // A stale record leaves last_frame_id_ alone, so the same frame number with a newer stamp
        // still counts as the next one.
        if (std::get<1>(slot) < min_stamp_) {
            slot_index_ = 0;
            continue;
        }
        const std::uint64_t frame = std::get<0>(slot);
        const std::uint64_t last = camera.last_frame_id_;
        if (frame != last + 1) {
            // Frame 8 after 5 adds 2. A frame at or below the last adds nothing; the test keeps
            // the unsigned difference from wrapping.
            if (frame > last) {
                statistics.camera_profile_transport_drop.fetch_add(frame - last - 1);
            }
            // The record that shows the gap is dropped; the next one may
            // begin the new cycle.
            camera.last_frame_id_ = frame;
            slot_index_ = 0;
            continue;
        }
        camera.last_frame_id_ = frame;
        // With three exposures a cycle opens at frames 1, 4 and 7, where frame % 3 is 1. A group
        // of one skips this, since frame % 1 is always 0.
        if (group_size_ >= 2 && k == 0) {
            slot_index_ = frame % group_size_ == 1 ? 1 : 0;
            continue;
        }
        if (group_size_ >= 2 && frame != std::get<0>(current_packet_->second.second[k - 1]) + 1) {
            slot_index_ = 0;
            continue;
        }
        if (k + 1 < group_size_) {
            slot_index_ = k + 1;
            continue;
        }
        slot_index_ = 0;
        if (!memory.sampled_profile_queue_->try_enqueue(*memory.sampled_profile_token_, current_packet_)) {
            statistics.profile_reconstruction_trigger_drop.fetch_add(group_size_);
        }
        // The queue may now share the old packet, so the next cycle gets its own, sized by the
        // latest settings.
        TakeSettings();
        NewPacket();
    }
}

}  // namespace Quorvane
