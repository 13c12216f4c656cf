#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velnor {

// A stop request that a client thread can sleep on: its pauses end as soon
// as the owner asks it to stop, so stopping never waits out a pause.
class StopSignal {
public:
    void Request() {
        std::lock_guard<std::mutex> lock(mutex_);
        requested_ = true;
        wake_.notify_all();
    }
    // Lets a stopped client be run again.
    void Reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        requested_ = false;
    }
    bool Requested() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requested_;
    }
    // Sleeps for the duration unless a stop comes first; true when stopped.
    template <class Rep, class Period>
    bool SleepFor(std::chrono::duration<Rep, Period> duration) {
        std::unique_lock<std::mutex> lock(mutex_);
        return wake_.wait_for(lock, duration, [this] { return requested_; });
    }

private:
    mutable std::mutex mutex_;  // guards requested_
    std::condition_variable wake_;
    bool requested_ = false;
};

}  // namespace velnor
