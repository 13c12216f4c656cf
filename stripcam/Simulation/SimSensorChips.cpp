/*
 * Decodes SPI frames for three sensor protocols into register maps and answers reads from them.
 * Transfer is the path a driver's frames take: a write changes the register and is logged, a read
 * fills rx. Register and SetRegister reach the same map from the side without touching the log, so
 * the logs hold only what arrived in frames. One mutex per chip guards its state, and the logs are
 * handed out as copies.
 */
#include "stripcam/Simulation/SimSensorChips.h"

namespace QuorvaneSDK::Simulation {

// ---- GMAX2509 ---------------------------------------------------------------

SimGmax2509Chip::SimGmax2509Chip() {
    // Stored directly rather than through Transfer, so the write log starts empty.
    registers_[0xC0] = 0x34;  // a temperature reading
    registers_[0xC1] = 0x02;
}

void SimGmax2509Chip::Transfer(const uint8_t* tx, uint8_t* rx, size_t length) {
    // Frames of another length are ignored: no register changes and rx stays as the caller left
    // it.
    if (length != 3) {
        return;
    }
    // Bit 23 marks a write, bits 22 to 15 hold the address and bits 14 to 7 the value. Writing
    // 0x34 to address 0x12 is the word 0x891A00.
    const uint32_t word = (uint32_t{tx[0]} << 16) | (uint32_t{tx[1]} << 8) | tx[2];
    const uint8_t address = static_cast<uint8_t>((word >> 15) & 0xFF);
    std::lock_guard<std::mutex> guard(mutex_);
    if ((word & 0x800000u) != 0) {
        const uint8_t value = static_cast<uint8_t>((word >> 7) & 0xFF);
        registers_[address] = value;
        writes_.emplace_back(address, value);
    } else if (rx != nullptr) {
        // The value is shifted by 6, not by the 7 of a write, which puts it one bit later on the
        // wire: 0x34 answers 00 0D 00. A register not yet written is created here as 0.
        const uint32_t answer = uint32_t{registers_[address]} << 6;
        rx[0] = static_cast<uint8_t>(answer >> 16);
        rx[1] = static_cast<uint8_t>(answer >> 8);
        rx[2] = static_cast<uint8_t>(answer);
    }
}

uint8_t SimGmax2509Chip::Register(uint8_t address) const {
    std::lock_guard<std::mutex> guard(mutex_);
    // Looks up without inserting, as a const method must; an absent register reads 0, the same as
    // over Transfer.
    const auto entry = registers_.find(address);
    return entry == registers_.end() ? 0 : entry->second;
}

void SimGmax2509Chip::SetRegister(uint8_t address, uint8_t value) {
    std::lock_guard<std::mutex> guard(mutex_);
    registers_[address] = value;
}

std::vector<std::pair<uint8_t, uint8_t>> SimGmax2509Chip::Writes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return writes_;
}

// Forgets the log only; the registers keep their values.
void SimGmax2509Chip::ClearWrites() {
    std::lock_guard<std::mutex> guard(mutex_);
    writes_.clear();
}

// ---- GSPRINT6502BSI -----------------------------------------------------------

SimGsprintChip::SimGsprintChip() {
    registers_[0x2500] = 0x80;  // a temperature reading
    registers_[0x2501] = 0x01;
}

void SimGsprintChip::Transfer(const uint8_t* tx, uint8_t* rx, size_t length) {
    if (length < 3) {
        return;
    }
    // The top bit of the first byte is the write flag, which leaves 15 bits of address.
    const uint16_t address = static_cast<uint16_t>(((tx[0] & 0x7F) << 8) | tx[1]);
    std::lock_guard<std::mutex> guard(mutex_);
    if ((tx[0] & 0x80) != 0) {
        // Each further byte goes to the next address and is logged on its own: 81 10 AA BB stores
        // AA at 0x0110 and BB at 0x0111.
        for (size_t i = 2; i < length; ++i) {
            const uint16_t target = static_cast<uint16_t>(address + (i - 2));
            registers_[target] = tx[i];
            writes_.emplace_back(target, tx[i]);
        }
    } else if (rx != nullptr) {
        // A read answers one register, in the third byte, however long the frame is.
        rx[2] = registers_[address];
    }
}

uint8_t SimGsprintChip::Register(uint16_t address) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto entry = registers_.find(address);
    return entry == registers_.end() ? 0 : entry->second;
}

void SimGsprintChip::SetRegister(uint16_t address, uint8_t value) {
    std::lock_guard<std::mutex> guard(mutex_);
    registers_[address] = value;
}

std::vector<std::pair<uint16_t, uint8_t>> SimGsprintChip::Writes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return writes_;
}

void SimGsprintChip::ClearWrites() {
    std::lock_guard<std::mutex> guard(mutex_);
    writes_.clear();
}

// ---- e2v Flash 4K ------------------------------------------------------------

SimE2vChip::SimE2vChip() {
    registers_[{0, 0x0001}] = 0x2030;
    registers_[{0, 0x0002}] = 0x25F9;
}

void SimE2vChip::Transfer(const uint8_t* tx, uint8_t* rx, size_t length) {
    if (length == 0) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    const uint8_t command = tx[0];
    if (command == 0x42 && length >= 5) {
        const uint16_t address = static_cast<uint16_t>((tx[1] << 8) | tx[2]);
        const uint16_t value = static_cast<uint16_t>((tx[3] << 8) | tx[4]);
        // The page is not in the frame; it is the one last selected by command 0x60, or 0 at the
        // start.
        registers_[{page_, address}] = value;
        writes_.push_back({page_, address, value});
    } else if (command == 0x02 && length >= 6 && rx != nullptr) {
        // A read answers from byte 4 on, two bytes per register, for as many registers as the frame holds.
        const uint16_t first = static_cast<uint16_t>((tx[1] << 8) | tx[2]);
        // A frame of 8 bytes reads two registers, at i = 4 and i = 6. An odd last byte is left
        // alone.
        for (size_t i = 4; i + 1 < length; i += 2) {
            const uint16_t address = static_cast<uint16_t>(first + (i - 4) / 2);
            uint16_t value = 0;
            // The status word is computed, so a value stored at page 0, address 0 is not seen by
            // this read. Each read uses up one busy count: after BusyFor(2) two reads give 0x0011
            // and the third kReadyStatus.
            if (page_ == 0 && address == 0) {
                value = busy_reads_ > 0 ? 0x0011 : kReadyStatus;
                busy_reads_ = busy_reads_ > 0 ? busy_reads_ - 1 : 0;
            } else {
                const auto entry = registers_.find({page_, address});
                value = entry == registers_.end() ? 0 : entry->second;
            }
            rx[i] = static_cast<uint8_t>(value >> 8);
            rx[i + 1] = static_cast<uint8_t>(value);
        }
    } else if (command == 0x60 && length >= 2) {
        page_ = tx[1];
    } else {
        // Whatever matched no branch lands here whole, including register frames that are too
        // short or a read without rx. Frames are joined without separators.
        commands_.insert(commands_.end(), tx, tx + length);
    }
}

uint16_t SimE2vChip::Register(uint8_t page, uint16_t address) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto entry = registers_.find({page, address});
    return entry == registers_.end() ? 0 : entry->second;
}

void SimE2vChip::SetRegister(uint8_t page, uint16_t address, uint16_t value) {
    std::lock_guard<std::mutex> guard(mutex_);
    registers_[{page, address}] = value;
}

std::vector<SimE2vChip::Write> SimE2vChip::Writes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return writes_;
}

std::vector<uint8_t> SimE2vChip::Commands() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return commands_;
}

// Clears both logs but keeps the registers, the selected page and the busy count.
void SimE2vChip::ClearWrites() {
    std::lock_guard<std::mutex> guard(mutex_);
    writes_.clear();
    commands_.clear();
}

void SimE2vChip::BusyFor(int reads) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Replaces what was left of an earlier count; 0 or less means ready at once.
    busy_reads_ = reads;
}

}  // namespace QuorvaneSDK::Simulation
