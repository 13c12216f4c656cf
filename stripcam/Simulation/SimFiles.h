#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "stripcam/Simulation/SimDevice.h"
#include "stripcam/Simulation/SimJournal.h"

namespace QuorvaneSDK::Simulation {

// A small sysfs file: reads give its text, writes replace it.
class SimTextFile : public SimDevice {
public:
    explicit SimTextFile(std::string text = {}) : text_(std::move(text)) {}
    ssize_t Read(const std::string& path, void* data, size_t length) override;
    ssize_t Write(const std::string& path, const void* data, size_t length) override;
    std::string Text() const;
    void SetText(std::string text);

private:
    mutable std::mutex mutex_;
    std::string text_;  // guarded by mutex_
};

// The u-dma-buf device: every mapping is a zeroed heap block.
class SimUdmaBuf : public SimDevice {
public:
    SimUdmaBuf() = default;
    ~SimUdmaBuf() override;
    SimUdmaBuf(const SimUdmaBuf&) = delete;
    SimUdmaBuf& operator=(const SimUdmaBuf&) = delete;
    void* Mmap(size_t length, off_t offset, int& errno_out) override;
    void Munmap(void* address, size_t length) override;
    size_t MappedBytes() const;

private:
    mutable std::mutex mutex_;
    std::map<void*, size_t> lengths_;  // guarded by mutex_; the mapped blocks
};

// The watchdog device: accepts its requests and never resets anything.
class SimWatchdog : public SimDevice {
public:
    explicit SimWatchdog(SimJournal& journal) : journal_(journal) {}
    int Open(const std::string& path, int flags) override;
    ssize_t Write(const std::string& path, const void* data, size_t length) override;
    int Ioctl(const std::string& path, unsigned long request, void* argument) override;
    int KeepAliveCount() const;
    int Timeout() const;

private:
    SimJournal& journal_;
    mutable std::mutex mutex_;
    int keep_alive_count_ = 0;  // guarded by mutex_
    int timeout_ = 0;           // guarded by mutex_
};

}  // namespace QuorvaneSDK::Simulation
