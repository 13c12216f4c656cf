#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Quorvane::logic {

struct StartUpDesc;

// A frame loop on a worker thread: BeginMainLoop, then PreUpdate, FixedUpdate
// and PostUpdate once per frame while running, then EndMainLoop. Frames are
// at least one period apart. Between them the thread sleeps while HasWork
// says there is nothing to do, until WakeLoop or the time NextTimedWork
// names: an idle loop costs no processor time.
class PersistentRunModule {
public:
    explicit PersistentRunModule(const std::shared_ptr<StartUpDesc>& desc);
    virtual ~PersistentRunModule();

    virtual void BeginMainLoop() {}
    virtual void EndMainLoop() {}
    virtual void PreUpdate() {}
    virtual void PostUpdate() {}
    virtual void FixedUpdate() {}
    // Whether a frame has something to do now (called on the worker thread).
    virtual bool HasWork() const { return true; }
    // When a frame is due without new work (timed checks); worker thread.
    virtual std::chrono::steady_clock::time_point NextTimedWork() const {
        return std::chrono::steady_clock::now();
    }

    // Period 1000 / rate ms (integer division); 0 for no limit.
    void SetFPSLimit(std::int32_t framesPerSecond);
    std::int64_t GetFramePeriod() const { return frame_period_ms_; }

    // Set before the worker thread starts, so that a stop that comes before
    // the thread's first instruction is not overwritten.
    void PrepareRun() { running_ = true; }
    // The body of the worker thread.
    void RunLoop();
    void StopLoop();
    bool IsRunning() const { return running_.load(); }
    // Any thread, after queuing work: the sleeping loop runs a frame.
    void WakeLoop();

private:
    void WaitForWork();

    std::atomic<bool> running_{false};
    std::atomic<bool> wake_pending_{false};
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    std::int64_t frame_period_ms_ = 0;
    std::chrono::steady_clock::time_point clock_start_;
    std::int64_t last_frame_ms_ = 0;
};

}  // namespace Quorvane::logic
