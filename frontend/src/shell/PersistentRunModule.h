#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace Quorvane::logic {

struct StartUpDesc;

// A frame loop on a worker thread: BeginMainLoop, then PreUpdate, FixedUpdate
// and PostUpdate once per frame while running, then EndMainLoop.
class PersistentRunModule {
public:
    explicit PersistentRunModule(const std::shared_ptr<StartUpDesc>& desc);
    virtual ~PersistentRunModule();

    virtual void BeginMainLoop() {}
    virtual void EndMainLoop() {}
    virtual void PreUpdate() {}
    virtual void PostUpdate() {}
    virtual void FixedUpdate() {}

    // Period 1000 / rate ms (integer division); 0 for no limit.
    void SetFPSLimit(std::int32_t framesPerSecond);
    std::int64_t GetFramePeriod() const { return frame_period_ms_; }

    // Set before the worker thread starts, so that a stop that comes before
    // the thread's first instruction is not overwritten.
    void PrepareRun() { running_ = true; }
    // The body of the worker thread.
    void RunLoop();
    void StopLoop() { running_ = false; }
    bool IsRunning() const { return running_.load(); }

private:
    std::atomic<bool> running_{false};
    std::int64_t frame_period_ms_ = 0;
    std::chrono::steady_clock::time_point clock_start_;
    std::int64_t last_frame_ms_ = 0;
};

}  // namespace Quorvane::logic
