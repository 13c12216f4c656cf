#include "stripcam/Simulation/SimI2cBus.h"

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cstdio>

namespace QuorvaneSDK::Simulation {

void SimI2cChip::Write(const uint8_t* data, size_t length) {
    std::lock_guard<std::mutex> guard(mutex_);
    writes_.emplace_back(data, data + length);
    if (address_bytes_ == 0 || length < address_bytes_) {
        return;
    }
    uint32_t reg = 0;
    for (unsigned i = 0; i < address_bytes_; ++i) {
        reg = (reg << 8) | data[i];
    }
    pointer_ = reg;
    for (size_t i = address_bytes_; i < length; ++i) {
        registers_[pointer_++] = data[i];
    }
}

void SimI2cChip::Read(uint8_t* data, size_t length) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (size_t i = 0; i < length; ++i) {
        const auto entry = registers_.find(pointer_++);
        data[i] = entry == registers_.end() ? 0 : entry->second;
    }
}

uint8_t SimI2cChip::Register(uint32_t reg) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto entry = registers_.find(reg);
    return entry == registers_.end() ? 0 : entry->second;
}

void SimI2cChip::SetRegister(uint32_t reg, uint8_t value) {
    std::lock_guard<std::mutex> guard(mutex_);
    registers_[reg] = value;
}

std::vector<std::vector<uint8_t>> SimI2cChip::Writes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return writes_;
}

void SimI2cChip::ClearWrites() {
    std::lock_guard<std::mutex> guard(mutex_);
    writes_.clear();
}

void SimI2cBus::AddChip(uint16_t address, std::shared_ptr<SimI2cChip> chip) {
    std::lock_guard<std::mutex> guard(mutex_);
    chips_[address] = std::move(chip);
}

std::shared_ptr<SimI2cChip> SimI2cBus::Chip(uint16_t address) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto entry = chips_.find(address);
    return entry == chips_.end() ? nullptr : entry->second;
}

void SimI2cBus::SetFailing(bool failing) {
    std::lock_guard<std::mutex> guard(mutex_);
    failing_ = failing;
}

int SimI2cBus::Ioctl(const std::string&, unsigned long request, void* argument) {
    switch (request) {
        case I2C_RETRIES:
        case I2C_TIMEOUT:
            return 0;
        case I2C_RDWR:
            break;
        default:
            return -ENOTTY;
    }
    const auto* transfer = static_cast<const i2c_rdwr_ioctl_data*>(argument);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (failing_) {
            return -EIO;
        }
    }
    for (uint32_t i = 0; i < transfer->nmsgs; ++i) {
        const i2c_msg& message = transfer->msgs[i];
        std::shared_ptr<SimI2cChip> chip = Chip(message.addr);
        if (!chip) {
            return -ENXIO;
        }
        if ((message.flags & I2C_M_RD) != 0) {
            chip->Read(message.buf, message.len);
            continue;
        }
        chip->Write(message.buf, message.len);
        std::string entry = "i2c " + path_;
        char byte[8];
        snprintf(byte, sizeof(byte), " %02x:", message.addr);
        entry += byte;
        for (uint16_t b = 0; b < message.len; ++b) {
            snprintf(byte, sizeof(byte), " %02x", message.buf[b]);
            entry += byte;
        }
        journal_.Record(entry);
    }
    return static_cast<int>(transfer->nmsgs);
}

}  // namespace QuorvaneSDK::Simulation
