#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QuorvaneSDK {

// One chip on an i2c-dev bus; the bus device is opened for every transfer.
class I2cDev {
public:
    I2cDev(std::string path, uint32_t address) : path_(std::move(path)), address_(address) {}

    bool Open();
    int Close();
    // One write transfer of w.
    bool I2cRdWr(const std::vector<uint8_t>& w);
    // A write of w followed by a read of r.size() bytes, in one combined transfer.
    bool I2cRdWr(const std::vector<uint8_t>& w, std::vector<uint8_t>& r);

    const std::string& GetPath() const { return path_; }
    uint32_t GetAddress() const { return address_; }

private:
    bool Transfer(std::vector<uint8_t> w, std::vector<uint8_t>* r);

    std::string path_;
    uint32_t address_;
    int fd_ = -1;  // valid only during a transfer
};

}  // namespace QuorvaneSDK
