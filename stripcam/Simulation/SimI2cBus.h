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

// A chip on a simulated I2C bus: a register file addressed by the first one
// or two bytes of a write, which a following read continues from. Chips
// without registers (potentiometers, DA chip) simply keep what was written.
class SimI2cChip {
public:
    explicit SimI2cChip(unsigned address_bytes) : address_bytes_(address_bytes) {}

    void Write(const uint8_t* data, size_t length);
    void Read(uint8_t* data, size_t length);

    uint8_t Register(uint32_t reg) const;
    void SetRegister(uint32_t reg, uint8_t value);
    // Every write message the chip received, in order.
    std::vector<std::vector<uint8_t>> Writes() const;
    void ClearWrites();

private:
    const unsigned address_bytes_;
    mutable std::mutex mutex_;
    std::map<uint32_t, uint8_t> registers_;     // guarded by mutex_
    uint32_t pointer_ = 0;                      // guarded by mutex_
    std::vector<std::vector<uint8_t>> writes_;  // guarded by mutex_
};

// An i2c-dev bus: I2C_RDWR transfers go to the chip at each message's address.
class SimI2cBus : public SimDevice {
public:
    SimI2cBus(std::string path, SimJournal& journal) : path_(std::move(path)), journal_(journal) {}

    void AddChip(uint16_t address, std::shared_ptr<SimI2cChip> chip);
    std::shared_ptr<SimI2cChip> Chip(uint16_t address) const;
    // Transfers fail with EIO while set.
    void SetFailing(bool failing);

    int Ioctl(const std::string& path, unsigned long request, void* argument) override;

private:
    const std::string path_;
    SimJournal& journal_;
    mutable std::mutex mutex_;
    std::map<uint16_t, std::shared_ptr<SimI2cChip>> chips_;  // guarded by mutex_
    bool failing_ = false;                                   // guarded by mutex_
};

}  // namespace QuorvaneSDK::Simulation
