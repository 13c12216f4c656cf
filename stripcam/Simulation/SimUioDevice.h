#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "stripcam/Simulation/SimDevice.h"
#include "stripcam/Simulation/SimJournal.h"

namespace QuorvaneSDK::Simulation {

// A UIO interrupt device: a 4-byte read returns the interrupt count once an
// interrupt is pending; writing 1 re-enables the interrupt.
class SimUioDevice : public SimDevice {
public:
    // `enabled` tells whether the FPGA's enable bit for this interrupt is set.
    SimUioDevice(std::string path, SimJournal& journal, std::function<bool()> enabled)
        : path_(std::move(path)), journal_(journal), fpga_enabled_(std::move(enabled)) {}

    int Open(const std::string& path, int flags) override;
    void Close(const std::string& path) override;
    ssize_t Read(const std::string& path, void* data, size_t length) override;
    ssize_t Write(const std::string& path, const void* data, size_t length) override;
    int PollReadable(int timeout_ms) override;

    // The FPGA raises the interrupt; false when its enable bit or the UIO enable is off.
    bool Raise();
    // Reads fail with EIO while set.
    void SetReadFailing(bool failing);
    int OpenCount() const;
    uint32_t InterruptCount() const;

private:
    const std::string path_;
    SimJournal& journal_;
    const std::function<bool()> fpga_enabled_;
    mutable std::mutex mutex_;
    std::condition_variable pending_changed_;
    int open_count_ = 0;         // guarded by mutex_
    uint32_t pending_ = 0;       // guarded by mutex_
    uint32_t count_ = 0;         // guarded by mutex_
    bool uio_enabled_ = true;    // guarded by mutex_
    bool read_failing_ = false;  // guarded by mutex_
};

}  // namespace QuorvaneSDK::Simulation
