#include "shell/PersistentRunModule.h"

#include <thread>

namespace Quorvane::logic {

PersistentRunModule::PersistentRunModule(const std::shared_ptr<StartUpDesc>& /*desc*/) {}

PersistentRunModule::~PersistentRunModule() = default;

void PersistentRunModule::SetFPSLimit(std::int32_t framesPerSecond) {
    frame_period_ms_ = framesPerSecond > 0 ? 1000 / framesPerSecond : 0;
}

void PersistentRunModule::RunLoop() {
    clock_start_ = std::chrono::steady_clock::now();
    const auto elapsedMs = [this] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     clock_start_)
            .count();
    };
    BeginMainLoop();
    while (running_) {
        WaitForWork();
        if (!running_) {
            break;
        }
        if (frame_period_ms_ > 0) {
            // One sleep to the frame's start, not one a millisecond.
            const std::int64_t deadline = last_frame_ms_ + frame_period_ms_;
            if (elapsedMs() < deadline) {
                std::this_thread::sleep_until(clock_start_ + std::chrono::milliseconds(deadline));
            }
            last_frame_ms_ = elapsedMs();
        }
        PreUpdate();
        FixedUpdate();
        PostUpdate();
    }
    EndMainLoop();
}

void PersistentRunModule::WaitForWork() {
    // Cleared before the look at the work: whatever is queued after this
    // point wakes the wait below, whatever was queued before it is seen.
    wake_pending_.exchange(false);
    if (!running_ || HasWork()) {
        return;
    }
    const auto until = NextTimedWork();
    std::unique_lock<std::mutex> lock(wake_mutex_);
    wake_.wait_until(lock, until, [this] { return wake_pending_.load() || !running_.load(); });
}

void PersistentRunModule::WakeLoop() {
    if (!wake_pending_.exchange(true)) {
        // Taken and left, so that a wait that has just looked at the flag
        // is already waiting when the notice comes.
        { std::lock_guard<std::mutex> lock(wake_mutex_); }
        wake_.notify_one();
    }
}

void PersistentRunModule::StopLoop() {
    running_ = false;
    { std::lock_guard<std::mutex> lock(wake_mutex_); }
    wake_.notify_one();
}

}  // namespace Quorvane::logic
