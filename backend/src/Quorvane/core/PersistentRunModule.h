#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/core/Timer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane {

// Base of every worker's run module: a paced main loop of frames, each frame
// running the queued visitors' phases beside the module's own work. All of it
// runs on the owning actor's thread except the interaction flag.
class PersistentRunModule {
public:
    static constexpr std::size_t kMaxQueuedVisitors = 1024;
    // Two seconds of busy frames let messages through once.
    static constexpr double kMaxBusyMicroseconds = 2000000.0;

    explicit PersistentRunModule(EModuleTyp moduleType);
    virtual ~PersistentRunModule() = default;

    virtual void BeginMainLoop();
    virtual void EndMainLoop() {}
    virtual void PreUpdate();
    virtual void PostUpdate();
    virtual void FixedUpdate();

    void SetFPSLimit(std::uint32_t fps);
    // False (and the visitor is dropped) when the queue is full.
    bool EnqueueModuleVisitor(std::shared_ptr<IModuleVisitor> visitor);
    void RunMainLoopFrame();

    bool GetWaitFlag() const { return wait_flag_; }
    std::uint64_t GetWaitTime() const { return wait_time_; }
    double GetFramePeriod() const { return frame_period_; }
    double GetLastFrameDuration() const { return last_frame_duration_; }
    EModuleTyp GetModuleType() const { return module_type_; }
    std::size_t QueuedVisitorCount() const { return visitors_.size(); }

    // Written by the hub's run-time state around each request; the derived
    // modules skip their own per-frame work while it is set.
    std::atomic<bool> interaction_flag{false};

protected:
    // Pacing of one frame of duration D; separate so it can be reasoned
    // about (and tested) without timing.
    void UpdatePacing(double frameDuration);

private:
    double frame_margin_ = 50.0;
    bool wait_flag_ = true;
    std::uint64_t wait_time_ = 2000;
    double busy_accumulator_ = 0.0;
    double frame_period_ = 0.0;
    utility::Timer frame_timer_;
    double last_frame_duration_ = 0.0;
    std::vector<std::shared_ptr<IModuleVisitor>> visitors_;
    EModuleTyp module_type_;
};

// Thread-safe counter with a lower and an upper threshold.
class AtomicEnumerator {
public:
    AtomicEnumerator(std::int32_t minThreshold, std::int32_t maxThreshold)
        : min_threshold_(minThreshold), max_threshold_(maxThreshold) {}

    void AddEnumator() { ++count_; }
    void SubEnumator() { --count_; }
    bool IsMaxThresholdTrigged() const { return count_ >= max_threshold_; }
    bool IsMinThresholdTrigged() const { return count_ <= min_threshold_; }

private:
    std::atomic<std::int32_t> count_{0};
    std::int32_t min_threshold_;
    std::int32_t max_threshold_;
};

}  // namespace Quorvane
