#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace QuorvaneSDK::Utility {

// The base of every library thread: prepare once, repeat one step while
// running, clean up once. Threads are never detached: Stop (and Cancel, its
// alias) wakes the step and joins, so no thread outlives its object.
class Runnable {
public:
    Runnable() = default;
    virtual ~Runnable();
    Runnable(const Runnable&) = delete;
    Runnable& operator=(const Runnable&) = delete;

    // False when the thread is already running.
    bool Start();
    // Clears the run flag, wakes a blocked step and joins the thread.
    bool Stop();
    // Stops the thread (the library never leaves a thread unattended).
    bool Cancel();
    bool IsRunning() const { return run_flag_.load(); }
    bool IsInRun() const { return in_run_flag_.load(); }
    bool IsStopped() const { return stopped_flag_.load(); }

    // Registered before Start; called on the worker thread.
    void RegisterBeforeRunFinishFunc(std::function<void()> f) { before_run_finish_ = std::move(f); }
    void RegisterAfterRunFinishFunc(std::function<void()> f) { after_run_finish_ = std::move(f); }

protected:
    virtual void BeforeRun() {}
    virtual void LoopRun() = 0;
    virtual void AfterRun() {}
    // Called by Stop after the run flag is cleared, from the stopping thread:
    // a step blocked on a device returns early.
    virtual void WakeLoop() {}
    // A step that cannot go on ends its own loop; AfterRun still runs.
    void EndLoop() { run_flag_ = false; }
    // Derived destructors call this first, so the thread never runs into a
    // half-destroyed object.
    void StopBeforeDestruction() { Stop(); }

private:
    void ThreadRun();

    std::mutex control_mutex_;  // serialises Start and Stop
    std::thread thread_;        // guarded by control_mutex_
    std::atomic<bool> run_flag_{false};
    std::atomic<bool> in_run_flag_{false};
    std::atomic<bool> stopped_flag_{false};
    std::function<void()> before_run_finish_;
    std::function<void()> after_run_finish_;
};

}  // namespace QuorvaneSDK::Utility
