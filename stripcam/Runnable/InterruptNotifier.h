#pragma once

#include <atomic>
#include <string>

#include "stripcam/Runnable/Runnable.h"

namespace QuorvaneSDK {

// A thread waiting on a UIO interrupt device: a 4-byte read returns once per
// interrupt, writing the 32-bit value 1 re-enables it. A device that cannot
// be opened or read ends the loop with one message: no event is ever
// reported that was not read.
class InterruptNotifier : public Utility::Runnable {
public:
    ~InterruptNotifier() override;
    const std::string& GetDeviceName() const { return device_name_; }
    // Whether the loop ended on a device error.
    bool HasFailed() const { return failed_.load(); }

protected:
    explicit InterruptNotifier(std::string device_name) : device_name_(std::move(device_name)) {}
    void BeforeRun() override;
    void LoopRun() override;
    void AfterRun() override;
    // One interrupt was read; runs before the interrupt is re-enabled.
    virtual void OnInterrupt() = 0;

private:
    void Fail(const char* what);
    void CloseDevice();

    std::string device_name_;
    int fd_ = -1;  // used by the notifier thread only, closed after it ended
    std::atomic<bool> failed_{false};
};

}  // namespace QuorvaneSDK
