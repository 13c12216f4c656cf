/*
 * Answers the open, write and ioctl calls of a spidev client in memory. Settings are stored and
 * read back, while Write and the message ioctl both end in Transfer, which logs the frame and
 * passes it to the decoder. The mutex guards settings, frames and decoder, and is released before
 * Transfer, which locks it again.
 */
#include "stripcam/Simulation/SimSpiDevice.h"

#include <linux/spi/spidev.h>

#include <cstring>

namespace QuorvaneSDK::Simulation {

void SimSpiDevice::SetDecoder(Decoder decoder) {
    std::lock_guard<std::mutex> guard(mutex_);
    decoder_ = std::move(decoder);
}

void SimSpiDevice::SetFailing(bool failing) {
    std::lock_guard<std::mutex> guard(mutex_);
    failing_ = failing;
}

int SimSpiDevice::Open(const std::string&, int) {
    journal_.Record("open " + path_);
    return 0;
}

void SimSpiDevice::Transfer(const uint8_t* tx, uint8_t* rx, size_t length) {
    // The decoder is copied under the lock and called without it, so it may call back into this
    // device without a deadlock.
    Decoder decoder;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        frames_.emplace_back(tx, tx + length);
        decoder = decoder_;
    }
    if (rx != nullptr) {
        // Bytes the decoder does not fill, or all of them when there is no decoder, read as 0.
        std::memset(rx, 0, length);
    }
    if (decoder) {
        decoder(tx, rx, length);
    }
}

ssize_t SimSpiDevice::Write(const std::string&, const void* data, size_t length) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Fails before Transfer, so a failed write leaves no frame in the log.
        if (failing_) {
            return -EIO;
        }
    }
    Transfer(static_cast<const uint8_t*>(data), nullptr, length);
    return static_cast<ssize_t>(length);
}

int SimSpiDevice::Ioctl(const std::string&, unsigned long request, void* argument) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Settings requests return from inside the switch, so they succeed even while the device is
    // set to fail.
    switch (request) {
        case SPI_IOC_WR_MODE:
            mode_ = *static_cast<uint8_t*>(argument);
            return 0;
        case SPI_IOC_RD_MODE:
            *static_cast<uint8_t*>(argument) = mode_;
            return 0;
        case SPI_IOC_WR_LSB_FIRST:
            lsb_first_ = *static_cast<uint8_t*>(argument);
            return 0;
        case SPI_IOC_RD_LSB_FIRST:
            *static_cast<uint8_t*>(argument) = lsb_first_;
            return 0;
        case SPI_IOC_WR_BITS_PER_WORD:
            bits_per_word_ = *static_cast<uint8_t*>(argument);
            return 0;
        case SPI_IOC_RD_BITS_PER_WORD:
            *static_cast<uint8_t*>(argument) = bits_per_word_;
            return 0;
        case SPI_IOC_WR_MAX_SPEED_HZ:
            speed_hz_ = *static_cast<uint32_t*>(argument);
            return 0;
        case SPI_IOC_RD_MAX_SPEED_HZ:
            *static_cast<uint32_t*>(argument) = speed_hz_;
            return 0;
        default:
            break;
    }
    const bool failing = failing_;
    lock.unlock();
    // Only a message of exactly one transfer is accepted; the request code includes the argument's
    // size, so two transfers give another code.
    if (request != SPI_IOC_MESSAGE(1)) {
        return -ENOTTY;
    }
    if (failing) {
        return -EIO;
    }
    const auto* transfer = static_cast<const spi_ioc_transfer*>(argument);
    // A transfer without transmit data is refused, even if it only wants to receive.
    if (transfer->len == 0 || transfer->tx_buf == 0) {
        return -EINVAL;
    }
    // spidev carries the buffer addresses as 64-bit integers; an rx_buf of 0 becomes a null rx,
    // which Transfer takes as write-only.
    Transfer(reinterpret_cast<const uint8_t*>(transfer->tx_buf), reinterpret_cast<uint8_t*>(transfer->rx_buf),
             transfer->len);
    return static_cast<int>(transfer->len);
}

std::vector<std::vector<uint8_t>> SimSpiDevice::Frames() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return frames_;
}

uint32_t SimSpiDevice::SpeedHz() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return speed_hz_;
}

uint8_t SimSpiDevice::Mode() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return mode_;
}

}  // namespace QuorvaneSDK::Simulation
