/*
 * Wraps one spidev descriptor: Open() first, then SetOpt() for the bus settings, then transfers
 * with DoMsg() or DoWrite(). The descriptor is the only state that changes, and its value decides
 * what Open() and Close() do. Failures print a line and return false.
 */
#include "stripcam/Devices/SpiDev.h"

#include <fcntl.h>
#include <linux/spi/spidev.h>

#include <cstdio>

#include "stripcam/Devices/SystemInterface.h"

namespace QuorvaneSDK::DevFOps {

SpiDev::~SpiDev() {
    if (fd_ > 0) {
        Close();
    }
}

bool SpiDev::Open(const std::string& path) {
    // A failed open leaves a negative descriptor, which also counts as not closed, so Close() has
    // to run before another Open().
    if (fd_ != 0) {
        puts("SpiDev::Open is up");
        return false;
    }
    fd_ = System().Open(path, O_RDWR);
    if (fd_ < 0) {
        printf("SpiDev::Open error! spidev_name:%s\n", path.c_str());
        return false;
    }
    return true;
}

bool SpiDev::Close() {
    if (fd_ > 0) {
        System().Close(fd_);
    }
    fd_ = 0;
    return true;
}

bool SpiDev::SetOpt(SpiMode mode, bool lsb_first, unsigned char bits, unsigned int speed) {
    SystemInterface& system = System();
    // The variables have the sizes these requests transfer, one byte each and four for the speed.
    // The table below stores their addresses.
    uint8_t mode_byte = static_cast<uint8_t>(mode);
    uint8_t lsb = lsb_first ? 1 : 0;
    uint8_t bits_per_word = bits;
    uint32_t max_speed = speed;
    struct Request {
        unsigned long request;
        void* argument;
        const char* message;
    };
    const Request requests[] = {
        {SPI_IOC_WR_MODE, &mode_byte, "SpiDev::SetOpt wr_mode"},
        {SPI_IOC_RD_MODE, &mode_byte, "SpiDev::SetOpt rd_mode"},
        {SPI_IOC_WR_LSB_FIRST, &lsb, "SpiDev::SetOpt wr_lsb_fist"},
        {SPI_IOC_RD_LSB_FIRST, &lsb, "SpiDev::SetOpt rd_lsb_fist"},
        {SPI_IOC_WR_BITS_PER_WORD, &bits_per_word, "SpiDev::SetOpt wr bits_per_word"},
        {SPI_IOC_RD_BITS_PER_WORD, &bits_per_word, "SpiDev::SetOpt rd bits_per_word"},
        {SPI_IOC_WR_MAX_SPEED_HZ, &max_speed, "SpiDev::SetOpt wr max_speed_hz"},
        {SPI_IOC_RD_MAX_SPEED_HZ, &max_speed, "SpiDev::SetOpt rd max_speed_hz"},
    };
    // Each setting is written and then read back into the same variable. The first refused request
    // ends the loop, and settings made before it stay in force.
    for (const Request& entry : requests) {
        if (system.Ioctl(fd_, entry.request, entry.argument) < 0) {
            puts(entry.message);
            return false;
        }
    }
    return true;
}

bool SpiDev::DoMsg(const uint8_t* tx, uint8_t* rx, uint32_t length) {
    // Zeroing matters: a speed or word size of 0 in the transfer means the device's own setting,
    // as made by SetOpt().
    spi_ioc_transfer transfer{};
    transfer.tx_buf = reinterpret_cast<unsigned long>(tx);
    transfer.rx_buf = reinterpret_cast<unsigned long>(rx);
    transfer.len = length;
    transfer.delay_usecs = delay_us_;
    transfer.cs_change = 0;
    // The request returns the number of bytes transferred, so anything below 1 is a failure. An
    // empty transfer is refused before it reaches the driver.
    if (length == 0 || System().Ioctl(fd_, SPI_IOC_MESSAGE(1), &transfer) < 1) {
        puts("SpiDev::DoMsg error");
        return false;
    }
    return true;
}

bool SpiDev::DoWrite(const uint8_t* data, uint32_t length) {
    if (System().Write(fd_, data, length) < 0) {
        puts("SpiDev::DoWrite error");
        return false;
    }
    return true;
}

}  // namespace QuorvaneSDK::DevFOps
