/*
 * Keeps the state behind simulated device files in memory: a text that reads and writes act on,
 * anonymous memory in place of a device buffer, and a watchdog that only notes what it is told.
 * Device calls change this state, and accessors such as Text, MappedBytes and KeepAliveCount let
 * other code inspect it under the same mutex.
 */
#include "stripcam/Simulation/SimFiles.h"

#include <sys/mman.h>

#include <linux/watchdog.h>

#include <algorithm>
#include <cstring>

namespace QuorvaneSDK::Simulation {

ssize_t SimTextFile::Read(const std::string&, void* data, size_t length) {
    std::lock_guard<std::mutex> guard(mutex_);
    // No read position is kept: every read starts at the first byte, and a short buffer gets only
    // the beginning.
    const size_t n = std::min(length, text_.size());
    std::memcpy(data, text_.data(), n);
    return static_cast<ssize_t>(n);
}

ssize_t SimTextFile::Write(const std::string&, const void* data, size_t length) {
    std::lock_guard<std::mutex> guard(mutex_);
    // A write replaces the whole text, even when it is shorter than the old one.
    text_.assign(static_cast<const char*>(data), length);
    return static_cast<ssize_t>(length);
}

std::string SimTextFile::Text() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return text_;
}

void SimTextFile::SetText(std::string text) {
    std::lock_guard<std::mutex> guard(mutex_);
    text_ = std::move(text);
}

// Releases mappings still open, so their addresses must not be used after the device is gone.
SimUdmaBuf::~SimUdmaBuf() {
    for (const auto& entry : lengths_) {
        ::munmap(entry.first, entry.second);
    }
}

void* SimUdmaBuf::Mmap(size_t length, off_t offset, int& errno_out) {
    if (length == 0 || offset != 0) {
        errno_out = EINVAL;
        return nullptr;
    }
    // Anonymous pages come zeroed without a pass over every byte: a 4k head
    // maps hundreds of megabytes, which a sanitizer build would write byte by byte.
    void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, not null, so it is translated for the caller.
    if (address == MAP_FAILED) {
        errno_out = ENOMEM;
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    lengths_[address] = length;
    return address;
}

void SimUdmaBuf::Munmap(void* address, size_t) {
    // The lock spans both unmapping and erasing. Otherwise a concurrent Mmap could be given the
    // same address and lose its new entry.
    std::lock_guard<std::mutex> guard(mutex_);
    const auto entry = lengths_.find(address);
    // The recorded length is used, not the caller's; an unknown or already released address is
    // ignored.
    if (entry != lengths_.end()) {
        ::munmap(entry->first, entry->second);
        lengths_.erase(entry);
    }
}

size_t SimUdmaBuf::MappedBytes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t total = 0;
    for (const auto& entry : lengths_) {
        // Sums lengths as requested, without page rounding: 100 and 4096 give 4196.
        total += entry.second;
    }
    return total;
}

int SimWatchdog::Open(const std::string&, int) {
    journal_.Record("open /dev/watchdog");
    return 0;
}

ssize_t SimWatchdog::Write(const std::string&, const void*, size_t length) {
    // Accepts the bytes without counting a keep-alive; only the ioctl does that.
    return static_cast<ssize_t>(length);
}

int SimWatchdog::Ioctl(const std::string&, unsigned long request, void* argument) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (request == WDIOC_SETTIMEOUT) {
        // The value is stored and no timer starts.
        timeout_ = *static_cast<int*>(argument);
        return 0;
    }
    if (request == WDIOC_KEEPALIVE) {
        ++keep_alive_count_;
        return 0;
    }
    return -ENOTTY;
}

int SimWatchdog::KeepAliveCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return keep_alive_count_;
}

int SimWatchdog::Timeout() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return timeout_;
}

}  // namespace QuorvaneSDK::Simulation
