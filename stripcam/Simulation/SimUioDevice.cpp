/*
 * Plays an interrupt line for a driver that reads, writes and polls a UIO node. Raise adds to
 * pending_ and count_ under mutex_ and wakes waiters; Read takes one pending interrupt and
 * switches the UIO enable off, so further raises are refused until Write puts a nonzero word back.
 * Closing the last handle or setting the read failure also ends a blocked Read.
 */
#include "stripcam/Simulation/SimUioDevice.h"

#include <chrono>
#include <cstring>

namespace QuorvaneSDK::Simulation {

int SimUioDevice::Open(const std::string&, int) {
    std::lock_guard<std::mutex> guard(mutex_);
    ++open_count_;
    journal_.Record("open " + path_);
    return 0;
}

void SimUioDevice::Close(const std::string&) {
    std::lock_guard<std::mutex> guard(mutex_);
    --open_count_;
    journal_.Record("close " + path_);
    pending_changed_.notify_all();
}

ssize_t SimUioDevice::Read(const std::string&, void* data, size_t length) {
    if (length < sizeof(uint32_t)) {
        return -EINVAL;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Three raises before the first read leave pending_ and count_ at 3; that read returns 3 with
    // 2 still pending. The last Close ends the wait too, and with nothing pending the read gives
    // EIO.
    pending_changed_.wait(lock, [this] { return pending_ > 0 || read_failing_ || open_count_ == 0; });
    if (read_failing_ || pending_ == 0) {
        return -EIO;
    }
    --pending_;
    uio_enabled_ = false;
    std::memcpy(data, &count_, sizeof(count_));
    return sizeof(uint32_t);
}

ssize_t SimUioDevice::Write(const std::string&, const void* data, size_t length) {
    if (length != sizeof(uint32_t)) {
        return -EINVAL;
    }
    uint32_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    std::lock_guard<std::mutex> guard(mutex_);
    uio_enabled_ = value != 0;
    return sizeof(uint32_t);
}

int SimUioDevice::PollReadable(int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool ready = pending_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                                 [this] { return pending_ > 0 || read_failing_; });
    if (read_failing_) {
        return -EIO;
    }
    return ready ? 1 : 0;
}

bool SimUioDevice::Raise() {
    // Asked before mutex_ is taken, so the callback never runs under this device's lock.
    if (!fpga_enabled_()) {
        return false;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    if (!uio_enabled_ || open_count_ == 0) {
        return false;
    }
    ++pending_;
    ++count_;
    pending_changed_.notify_all();
    return true;
}

void SimUioDevice::SetReadFailing(bool failing) {
    std::lock_guard<std::mutex> guard(mutex_);
    read_failing_ = failing;
    pending_changed_.notify_all();
}

int SimUioDevice::OpenCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return open_count_;
}

uint32_t SimUioDevice::InterruptCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return count_;
}

}  // namespace QuorvaneSDK::Simulation
