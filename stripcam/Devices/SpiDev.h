#pragma once

#include <cstdint>
#include <string>

namespace QuorvaneSDK::DevFOps {

// A spidev device.
class SpiDev {
public:
    enum SpiMode : uint32_t { MODE0 = 0, MODE1 = 1, MODE2 = 2, MODE3 = 3 };

    ~SpiDev();
    // True only when it opened the device now.
    bool Open(const std::string& path);
    bool Close();
    bool SetOpt(SpiMode mode, bool lsb_first, unsigned char bits, unsigned int speed);
    // One full-duplex transfer.
    bool DoMsg(const uint8_t* tx, uint8_t* rx, uint32_t length);
    bool DoWrite(const uint8_t* data, uint32_t length);

private:
    int fd_ = 0;  // 0 means closed
    uint16_t delay_us_ = 1;
};

}  // namespace QuorvaneSDK::DevFOps
