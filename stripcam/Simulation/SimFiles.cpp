#include "stripcam/Simulation/SimFiles.h"

#include <linux/watchdog.h>

#include <algorithm>
#include <cstring>

namespace QuorvaneSDK::Simulation {

ssize_t SimTextFile::Read(const std::string&, void* data, size_t length) {
    std::lock_guard<std::mutex> guard(mutex_);
    const size_t n = std::min(length, text_.size());
    std::memcpy(data, text_.data(), n);
    return static_cast<ssize_t>(n);
}

ssize_t SimTextFile::Write(const std::string&, const void* data, size_t length) {
    std::lock_guard<std::mutex> guard(mutex_);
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

void* SimUdmaBuf::Mmap(size_t length, off_t offset, int& errno_out) {
    if (length == 0 || offset != 0) {
        errno_out = EINVAL;
        return nullptr;
    }
    auto block = std::make_unique<uint8_t[]>(length);
    void* address = block.get();
    std::lock_guard<std::mutex> guard(mutex_);
    blocks_[address] = std::move(block);
    lengths_[address] = length;
    return address;
}

void SimUdmaBuf::Munmap(void* address, size_t) {
    std::lock_guard<std::mutex> guard(mutex_);
    blocks_.erase(address);
    lengths_.erase(address);
}

size_t SimUdmaBuf::MappedBytes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t total = 0;
    for (const auto& entry : lengths_) {
        total += entry.second;
    }
    return total;
}

int SimWatchdog::Open(const std::string&, int) {
    journal_.Record("open /dev/watchdog");
    return 0;
}

ssize_t SimWatchdog::Write(const std::string&, const void*, size_t length) {
    return static_cast<ssize_t>(length);
}

int SimWatchdog::Ioctl(const std::string&, unsigned long request, void* argument) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (request == WDIOC_SETTIMEOUT) {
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
