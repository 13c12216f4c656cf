#include "stripcam/Runnable/WatchDogThread.h"

#include <chrono>

namespace QuorvaneSDK {

WatchDogThread::~WatchDogThread() {
    StopBeforeDestruction();
}

void WatchDogThread::BeforeRun() {
    {
        std::lock_guard<std::mutex> guard(wake_mutex_);
        wake_requested_ = false;
    }
    timer_.Start();
}

void WatchDogThread::LoopRun() {
    timer_.Feed();
    std::unique_lock<std::mutex> lock(wake_mutex_);
    wake_.wait_for(lock, std::chrono::microseconds(feed_period_us_), [this] { return wake_requested_; });
}

void WatchDogThread::WakeLoop() {
    {
        std::lock_guard<std::mutex> guard(wake_mutex_);
        wake_requested_ = true;
    }
    wake_.notify_all();
}

}  // namespace QuorvaneSDK
