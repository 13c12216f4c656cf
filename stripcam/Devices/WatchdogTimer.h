/*
 * Keeps the watchdog's descriptor and its two periods in seconds. No thread runs here: the owner
 * calls Start once, then Feed at the interval GetKeepAlivePeriod returns.
 */
#pragma once

namespace QuorvaneSDK {

// The hardware watchdog: opening "/dev/watchdog" arms it.
class WatchdogTimer {
public:
    WatchdogTimer(unsigned timeout_s, unsigned keep_alive_s)
        : timeout_s_(timeout_s), keep_alive_s_(keep_alive_s) {}
    virtual ~WatchdogTimer();
    WatchdogTimer(const WatchdogTimer&) = delete;
    WatchdogTimer& operator=(const WatchdogTimer&) = delete;
    bool Start();
    bool Feed();
    unsigned GetKeepAlivePeriod() const { return keep_alive_s_; }

private:
    int fd_ = -1;
    unsigned timeout_s_;
    unsigned keep_alive_s_;
};

}  // namespace QuorvaneSDK
