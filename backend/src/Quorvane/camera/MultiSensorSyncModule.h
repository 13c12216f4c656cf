#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/camera/Ringbuffer.h"
#include "Quorvane/core/PersistentRunModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "common/utility/Module.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

namespace Quorvane {

// Pairs the frame records of the main sensor and its assist sensors into
// synchronised frames: one ring per sensor, records of equal camera time
// stamps make one frame. Everything runs on the synchronisation actor's
// thread; the frame memory's queues are the hand-over points to the others.
class MultiSensorSyncModule : public PersistentRunModule, public utility::Module<MultiSensorSyncModule> {
public:
    static constexpr std::uint32_t kRingSlots = 512;
    static constexpr std::size_t kCollectBatch = 256;
    static constexpr std::uint32_t kDefaultFrameRate = 300;
    // Frame rate after a frame-rate notification on a layout without assist sensors.
    static constexpr std::uint32_t kSingleSensorFrameRate = 15;

    using SensorRing = utility::Ringbuffer<SensorFrameMsgPtr, kRingSlots, true>;
    // Active flag and the sensor's ring.
    using RingEntry = std::tuple<bool, std::shared_ptr<SensorRing>>;

    void BeginMainLoop() override;
    void EndMainLoop() override;
    void PreUpdate() override;
    void PostUpdate() override;
    void FixedUpdate() override;

    void SetSensorLayout();
    // Refreshes the rings' active flags from the record; the ring table and
    // the own id stay as they were when the main loop began.
    void UpdateSensorLayoutInfo(bool ownActive, const SensorLayoutInfoType& layout);
    void CollectProfileData();
    void VekSyncLogic();
    void ClearCacheBuffer();

    // 1 profile measurement, 2 point-cloud generation, -1 none.
    void SetScanMode(std::int32_t mode) { scan_mode_ = mode; }
    std::int32_t GetScanMode() const { return scan_mode_; }
    bool HasAssistSensor() const { return has_assist_; }
    MatchedProfileTypePtr GetCurrentSyncFrame() const { return current_frame_; }
    // Stored count of a sensor's ring; 0 for an unknown sensor.
    std::uint32_t RingSize(const std::string& sensorId) const;

    // The main sensor's reception of one frame-channel message: unpacks it and
    // queues the record for pairing. A message that is no consistent record
    // is dropped and counted; false then, and while the module is not started.
    static bool ReceiveSensorFrame(const char* data, std::uint32_t length);

protected:
    void OnStartUp() override;
    void OnShutDown() override {}

private:
    friend class utility::Module<MultiSensorSyncModule>;
    explicit MultiSensorSyncModule(SensorLayoutInfoType layout);

    // False when an active ring is empty or no ring is active; otherwise the
    // largest oldest time stamp of the active rings.
    bool FindTarget(std::uint64_t& target);
    // Drops the records older than the target; false when a ring ran empty.
    // Sets `behind` when some ring's oldest record is newer than the target.
    bool AlignToTarget(std::uint64_t target, bool& behind);
    MatchedProfileTypePtr BuildFrame();
    void HandOn(const MatchedProfileTypePtr& frame);

    std::unordered_map<std::string, RingEntry> rings_;
    std::string own_device_id_;
    bool is_main_ = false;
    bool has_assist_ = false;
    MatchedProfileTypePtr current_frame_;
    SensorLayoutInfoType layout_;
    // Written by scan-mode visitors and the job synchronisation.
    std::atomic<std::int32_t> scan_mode_{-1};
};

}  // namespace Quorvane

extern template class Quorvane::utility::Module<Quorvane::MultiSensorSyncModule>;
