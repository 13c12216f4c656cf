#pragma once

#include <condition_variable>
#include <mutex>

#include "stripcam/Devices/WatchdogTimer.h"
#include "stripcam/Runnable/Runnable.h"

namespace QuorvaneSDK {

// Arms the hardware watchdog and feeds it every two seconds.
class WatchDogThread : public Utility::Runnable {
public:
    explicit WatchDogThread(uint32_t feed_period_us = 2000000) : feed_period_us_(feed_period_us) {}
    ~WatchDogThread() override;

protected:
    void BeforeRun() override;
    void LoopRun() override;
    void WakeLoop() override;

private:
    WatchdogTimer timer_{30, 2};
    const uint32_t feed_period_us_;
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    bool wake_requested_ = false;  // guarded by wake_mutex_
};

}  // namespace QuorvaneSDK
