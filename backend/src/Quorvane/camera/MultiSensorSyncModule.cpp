/*
 * Pairs the records of several sensors into frames by equal time stamp. Records wait in two
 * queues, this sensor's own and the one filled by ReceiveSensorFrame. On a main sensor, PreUpdate
 * moves them into one ring per sensor, and PostUpdate matches the ring fronts, builds frames and
 * hands them to the queue the scan mode selects. The rings exist from BeginMainLoop to
 * EndMainLoop, and matching relies on each ring holding ascending time stamps.
 */
#include "Quorvane/camera/MultiSensorSyncModule.h"

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/SensorFrameProfileData.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "common/runtime/Logger.h"

#include <algorithm>
#include <array>

template class Quorvane::utility::Module<Quorvane::MultiSensorSyncModule>;

namespace Quorvane {
namespace {

std::uint64_t Key(const SensorFrameMsgPtr& record) { return record->time_stamp; }

bool IsActive(const MultiSensorSyncModule::RingEntry& entry) { return std::get<0>(entry); }
MultiSensorSyncModule::SensorRing& Ring(const MultiSensorSyncModule::RingEntry& entry) {
    return *std::get<1>(entry);
}

// The frame memory belongs to the logic module, whose start-up and shut-down
// do not wait for this actor's frames.
bool FrameMemoryRunning() { return FrameMemoryManager::IsStartedUp() && !FrameMemoryManager::IsDestroyed(); }

void PopOldest(MultiSensorSyncModule::SensorRing& ring) {
    SensorFrameMsgPtr dropped;
    ring.readBuff(&dropped, 1);
}

}  // namespace

MultiSensorSyncModule::MultiSensorSyncModule(SensorLayoutInfoType layout)
    : PersistentRunModule(EModuleTyp_MultiSensorSync), layout_(std::move(layout)) {
    utility::LogInfo("MultiSensorSyncModule::MultiSensorSyncModule");
}

void MultiSensorSyncModule::OnStartUp() { utility::LogInfo("MultiSensorSyncModule::OnStartUp"); }

void MultiSensorSyncModule::BeginMainLoop() {
    PersistentRunModule::BeginMainLoop();
    SetFPSLimit(kDefaultFrameRate);
    SetSensorLayout();
    utility::LogInfo("MultiSensorSyncModule::BeginMainLoop");
}

void MultiSensorSyncModule::EndMainLoop() { rings_.clear(); }

void MultiSensorSyncModule::SetSensorLayout() {
    is_main_ = std::get<0>(layout_);
    own_device_id_ = std::get<1>(layout_);
    const auto& assists = std::get<3>(layout_);
    has_assist_ = !assists.empty();
    // Discards whatever the old rings held. The own ring starts active, each assist ring with the
    // flag from its layout entry.
    rings_.clear();
    rings_.emplace(own_device_id_, RingEntry{true, std::make_shared<SensorRing>()});
    for (const auto& [sensorId, entry] : assists) {
        // emplace keeps the own ring should an assist entry repeat the own id.
        rings_.emplace(sensorId, RingEntry{std::get<0>(entry), std::make_shared<SensorRing>()});
    }
}

// Switches sensors on and off without a rebuild: the rings, their records and the main and own
// identity stay as SetSensorLayout left them. A sensor id that has no ring yet gets none here.
void MultiSensorSyncModule::UpdateSensorLayoutInfo(bool ownActive, const SensorLayoutInfoType& layout) {
    layout_ = layout;
    if (auto own = rings_.find(own_device_id_); own != rings_.end()) {
        std::get<0>(own->second) = ownActive;
    }
    for (const auto& [sensorId, entry] : std::get<3>(layout_)) {
        if (sensorId == own_device_id_) {
            continue;
        }
        if (auto ring = rings_.find(sensorId); ring != rings_.end()) {
            std::get<0>(ring->second) = std::get<0>(entry);
        }
    }
}

void MultiSensorSyncModule::PreUpdate() {
    PersistentRunModule::PreUpdate();
    if (is_main_ && FrameMemoryRunning()) {
        CollectProfileData();
    }
}

void MultiSensorSyncModule::FixedUpdate() { PersistentRunModule::FixedUpdate(); }

void MultiSensorSyncModule::PostUpdate() {
    PersistentRunModule::PostUpdate();
    if (is_main_ && FrameMemoryRunning()) {
        VekSyncLogic();
    }
}

void MultiSensorSyncModule::CollectProfileData() {
    auto& memory = FrameMemoryManager::Instance();
    std::array<SensorFrameMsgPtr, kCollectBatch> batch;
    if (auto own = rings_.find(own_device_id_); own != rings_.end() && IsActive(own->second)) {
        // At most one batch is taken from each queue per call; the rest waits there for the next
        // cycle.
        const std::size_t count = memory.own_frame_queue_->try_dequeue_bulk(batch.begin(), batch.size());
        SensorRing& ring = Ring(own->second);
        for (std::size_t i = 0; i < count; ++i) {
            if (batch[i] && !ring.pushOne(batch[i])) {
                break;  // ring full: the rest of this batch is dropped
            }
        }
        std::fill(batch.begin(), batch.begin() + count, nullptr);
    }
    const std::size_t count = memory.sensor_frame_queue_->try_dequeue_bulk(batch.begin(), batch.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!batch[i]) {
            continue;
        }
        // Unknown sensor or full ring: the record is dropped.
        if (auto ring = rings_.find(batch[i]->sensor_id); ring != rings_.end()) {
            Ring(ring->second).pushOne(batch[i]);
        }
    }
}

// The target is the largest of the oldest time stamps, the earliest moment all active sensors can
// still share. False when an active ring is empty or no ring is active; without the second case
// VekSyncLogic would build empty frames without end.
bool MultiSensorSyncModule::FindTarget(std::uint64_t& target) {
    bool anyActive = false;
    target = 0;
    for (const auto& [sensorId, entry] : rings_) {
        if (!IsActive(entry)) {
            continue;
        }
        const SensorFrameMsgPtr* oldest = Ring(entry).front();
        if (oldest == nullptr) {
            return false;
        }
        anyActive = true;
        target = std::max(target, Key(*oldest));
    }
    return anyActive;
}

// Drops records older than the target, which can no longer find a partner. False means a ring ran
// empty and matching has to wait for more records. If one ring holds 100 and 300 and the other
// starts at 200, the target is 200: 100 is dropped, and 300, already past the target, sets behind.
bool MultiSensorSyncModule::AlignToTarget(std::uint64_t target, bool& behind) {
    bool ranEmpty = false;
    behind = false;
    for (const auto& [sensorId, entry] : rings_) {
        if (!IsActive(entry)) {
            continue;
        }
        SensorRing& ring = Ring(entry);
        while (!ring.isEmpty() && Key(*ring.front()) < target) {
            PopOldest(ring);
        }
        if (ring.isEmpty()) {
            ranEmpty = true;
        } else if (Key(*ring.front()) > target) {
            behind = true;
        }
    }
    return !ranEmpty;
}

// Takes one record from each active ring. The caller must have aligned the rings, since none is
// checked for being empty here. The frame key comes from this sensor's own record and stays all
// zero while the own ring is inactive.
MatchedProfileTypePtr MultiSensorSyncModule::BuildFrame() {
    auto frame = std::make_shared<MatchedProfileType>(FrameKey{0, 0, 0}, MatchedProfileType::second_type{});
    for (const auto& [sensorId, entry] : rings_) {
        if (!IsActive(entry)) {
            continue;
        }
        SensorFrameMsgPtr record;
        Ring(entry).popOne(record);
        if (record->sensor_id == own_device_id_) {
            frame->first = FrameKey{record->frame_number, record->time_stamp, record->encoder_value};
        }
        frame->second[record->sensor_id] = {record->row_index, record->column_index, record->profile};
    }
    return frame;
}

// A frame its queue does not accept is counted as dropped and not offered again. In scan modes
// other than 1 and 2 the frame goes nowhere, though VekSyncLogic has already counted the match.
void MultiSensorSyncModule::HandOn(const MatchedProfileTypePtr& frame) {
    auto& statistics = TrackStatisManager::Instance();
    auto& memory = FrameMemoryManager::Instance();
    if (scan_mode_ == 1) {
        if (memory.sync_frame_queue_->try_enqueue(frame)) {
            ++statistics.profile_measure_trigger;
        } else {
            ++statistics.profile_measure_drop_trigger;
        }
    } else if (scan_mode_ == 2) {
        if (!memory.point_cloud_frame_queue_->try_enqueue(*memory.point_cloud_frame_token_, frame)) {
            ++statistics.point_cloud_gen_trigger_drop;
        }
    }
}

void MultiSensorSyncModule::VekSyncLogic() {
    std::uint64_t target = 0;
    // With 100, 150, 200 in one ring and 100, 200 in the other, the first pass yields frame 100,
    // the second drops 150 and yields 200, and the third stops on empty rings. A retry after
    // behind has a higher target, so the loop cannot stall.
    while (FindTarget(target)) {
        bool behind = false;
        if (!AlignToTarget(target, behind)) {
            return;
        }
        if (behind) {
            continue;  // a newer target from the new oldest records
        }
        current_frame_ = BuildFrame();
        ++TrackStatisManager::Instance().profile_syn_success_trigger;
        HandOn(current_frame_);
    }
}

void MultiSensorSyncModule::ClearCacheBuffer() {
    // Inactive rings are emptied too, so a sensor switched on later does not start with old
    // records.
    for (auto& [sensorId, entry] : rings_) {
        Ring(entry).resetAll();
    }
    FrameMemoryManager::Instance().ClearSensorProfileFrameCacheBuffer();
}

std::uint32_t MultiSensorSyncModule::RingSize(const std::string& sensorId) const {
    const auto ring = rings_.find(sensorId);
    return ring == rings_.end() ? 0 : Ring(ring->second).size();
}

// Queues the decoded record and leaves the rings to CollectProfileData. False means not running,
// malformed or not accepted by the queue; of these, just the malformed case is counted here.
bool MultiSensorSyncModule::ReceiveSensorFrame(const char* data, std::uint32_t length) {
    if (!IsStartedUp() || IsDestroyed() || !FrameMemoryRunning()) {
        return false;
    }
    auto record = SensorFrameProfileData::FastDeserialization(data, length);
    if (!record) {
        ++TrackStatisManager::Instance().sensor_frame_malformed_drop;
        return false;
    }
    return FrameMemoryManager::Instance().sensor_frame_queue_->try_enqueue(std::move(record));
}

}  // namespace Quorvane
