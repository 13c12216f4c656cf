#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace QuorvaneSDK::Simulation {

// The SPI sensors as their drivers see them: each decodes the frames of its
// register protocol, keeps a register file and answers reads. Registers that
// no frame wrote read 0, except the identification and status words the
// drivers wait for.
class SimSpiSensorChip {
public:
    virtual ~SimSpiSensorChip() = default;
    // One SPI transfer; rx is null for a plain write.
    virtual void Transfer(const uint8_t* tx, uint8_t* rx, size_t length) = 0;
};

// 8-bit addresses and values in 24-bit frames, read data one bit late.
class SimGmax2509Chip : public SimSpiSensorChip {
public:
    SimGmax2509Chip();
    void Transfer(const uint8_t* tx, uint8_t* rx, size_t length) override;
    uint8_t Register(uint8_t address) const;
    void SetRegister(uint8_t address, uint8_t value);
    // (address, value) of every write, in order.
    std::vector<std::pair<uint8_t, uint8_t>> Writes() const;
    void ClearWrites();

private:
    mutable std::mutex mutex_;
    std::map<uint8_t, uint8_t> registers_;             // guarded by mutex_
    std::vector<std::pair<uint8_t, uint8_t>> writes_;  // guarded by mutex_
};

// 16-bit addresses, 8-bit values; writes may burst over consecutive registers.
class SimGsprintChip : public SimSpiSensorChip {
public:
    SimGsprintChip();
    void Transfer(const uint8_t* tx, uint8_t* rx, size_t length) override;
    uint8_t Register(uint16_t address) const;
    void SetRegister(uint16_t address, uint8_t value);
    std::vector<std::pair<uint16_t, uint8_t>> Writes() const;
    void ClearWrites();

private:
    mutable std::mutex mutex_;
    std::map<uint16_t, uint8_t> registers_;             // guarded by mutex_
    std::vector<std::pair<uint16_t, uint8_t>> writes_;  // guarded by mutex_
};

// Command bytes, register pages of 16-bit registers with 16-bit addresses,
// and a status word that reports the clocks running and no update busy.
class SimE2vChip : public SimSpiSensorChip {
public:
    struct Write {
        uint8_t page;
        uint16_t address;
        uint16_t value;
    };
    SimE2vChip();
    void Transfer(const uint8_t* tx, uint8_t* rx, size_t length) override;
    uint16_t Register(uint8_t page, uint16_t address) const;
    void SetRegister(uint8_t page, uint16_t address, uint16_t value);
    std::vector<Write> Writes() const;
    // Single-byte commands (update, stop, ...) in order, slice configuration included.
    std::vector<uint8_t> Commands() const;
    void ClearWrites();
    // The status word reads busy (bits 0 and 4 set, clocks down) for the next `reads` reads.
    void BusyFor(int reads);

private:
    static constexpr uint16_t kReadyStatus = 0x00E0;
    mutable std::mutex mutex_;
    uint8_t page_ = 0;                                            // guarded by mutex_
    std::map<std::pair<uint8_t, uint16_t>, uint16_t> registers_;  // guarded by mutex_
    std::vector<Write> writes_;                                   // guarded by mutex_
    std::vector<uint8_t> commands_;                               // guarded by mutex_
    int busy_reads_ = 0;                                          // guarded by mutex_
};

}  // namespace QuorvaneSDK::Simulation
