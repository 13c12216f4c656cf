/*
 * Performs I2C transfers through the Linux i2c-dev interface, opening the bus device for each one
 * and closing it on every path after a successful open. Both public forms share Transfer, which
 * sends one message for a plain write and two for a write followed by a read.
 */
#include "stripcam/Devices/I2cDev.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cstdio>

#include "stripcam/Devices/SystemInterface.h"

namespace QuorvaneSDK {

bool I2cDev::Open() {
    fd_ = System().Open(path_, O_RDWR);
    if (fd_ < 0) {
        perror("I2cDev::Open() Unable to open i2c control file");
        return false;
    }
    return true;
}

int I2cDev::Close() {
    const int result = System().Close(fd_);
    fd_ = -1;
    return result;
}

bool I2cDev::I2cRdWr(const std::vector<uint8_t>& w) {
    return Transfer(w, nullptr);
}

bool I2cDev::I2cRdWr(const std::vector<uint8_t>& w, std::vector<uint8_t>& r) {
    return Transfer(w, &r);
}

bool I2cDev::Transfer(std::vector<uint8_t> w, std::vector<uint8_t>* r) {
    if (!Open()) {
        return false;
    }
    SystemInterface& system = System();
    // This request takes the count itself as its argument, not a pointer to it.
    if (system.Ioctl(fd_, I2C_RETRIES, reinterpret_cast<void*>(10)) < 0) {
        Close();
        return false;
    }
    // The caller sets the read length by sizing `r` beforehand. Reading into a separate buffer
    // leaves `r` unchanged if the transfer fails.
    std::vector<uint8_t> read_buffer(r != nullptr ? r->size() : 0);
    i2c_msg messages[2] = {};
    messages[0].addr = static_cast<__u16>(address_ & 0xFF);
    messages[0].flags = 0;
    messages[0].len = static_cast<__u16>(w.size());
    // The messages point into `w` and read_buffer, so neither may be resized before the transfer
    // below.
    messages[0].buf = w.data();
    i2c_rdwr_ioctl_data transfer{messages, 1};
    if (r != nullptr) {
        messages[1].addr = messages[0].addr;
        messages[1].flags = I2C_M_RD;
        messages[1].len = static_cast<__u16>(read_buffer.size());
        messages[1].buf = read_buffer.data();
        transfer.nmsgs = 2;
    }
    const bool ok = system.Ioctl(fd_, I2C_RDWR, &transfer) >= 0;
    if (ok && r != nullptr) {
        *r = read_buffer;
    }
    Close();
    return ok;
}

}  // namespace QuorvaneSDK
