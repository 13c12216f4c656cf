#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "stripcam/Simulation/SimDevice.h"
#include "stripcam/Simulation/SimJournal.h"

namespace QuorvaneSDK::Simulation {

// A spidev device. Each transfer goes to a frame decoder, which answers in
// the receive buffer; a sensor's decoder knows its command frames and the
// identification and status words its driver polls.
class SimSpiDevice : public SimDevice {
public:
    // tx and length always; rx is null for a plain write.
    using Decoder = std::function<void(const uint8_t* tx, uint8_t* rx, size_t length)>;

    SimSpiDevice(std::string path, SimJournal& journal) : path_(std::move(path)), journal_(journal) {}

    void SetDecoder(Decoder decoder);
    // Transfers fail with EIO while set.
    void SetFailing(bool failing);
    int Open(const std::string& path, int flags) override;
    ssize_t Write(const std::string& path, const void* data, size_t length) override;
    int Ioctl(const std::string& path, unsigned long request, void* argument) override;

    std::vector<std::vector<uint8_t>> Frames() const;
    uint32_t SpeedHz() const;
    uint8_t Mode() const;

private:
    void Transfer(const uint8_t* tx, uint8_t* rx, size_t length);

    const std::string path_;
    SimJournal& journal_;
    mutable std::mutex mutex_;
    Decoder decoder_;                           // guarded by mutex_
    std::vector<std::vector<uint8_t>> frames_;  // guarded by mutex_
    uint8_t mode_ = 0;                          // guarded by mutex_
    uint8_t lsb_first_ = 0;                     // guarded by mutex_
    uint8_t bits_per_word_ = 8;                 // guarded by mutex_
    uint32_t speed_hz_ = 0;                     // guarded by mutex_
    bool failing_ = false;                      // guarded by mutex_
};

}  // namespace QuorvaneSDK::Simulation
