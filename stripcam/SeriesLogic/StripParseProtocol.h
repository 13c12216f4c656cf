#pragma once

#include <atomic>
#include <cstdint>

namespace QuorvaneSDK {

// How a strip buffer is laid out: the size of its record-count trailer and
// of one point.
class StripParseProtocol {
public:
    virtual ~StripParseProtocol() = default;
    virtual uint32_t StripCountNumberOfBytes() const { return 8; }
    virtual uint32_t DataNumberOfBytes() const { return 8; }
    virtual void SetBrFlag(unsigned int) {}
    virtual void SetCFlag(unsigned int) {}
};

// Series 22 tx48 with the line rebuilt on the processor: one 16-bit row per column.
class StripParseProtocol22tx48Arm : public StripParseProtocol {
public:
    uint32_t DataNumberOfBytes() const override { return 2; }
};

// Processor rebuild whose point size follows the intensity and continuous flags.
// The flags are set from C API threads while the strip thread reads the size.
class StripParseProtocol25Arm : public StripParseProtocol {
public:
    uint32_t DataNumberOfBytes() const override { return bytes_per_point_.load(); }
    void SetBrFlag(unsigned int value) override;
    void SetCFlag(unsigned int value) override;

private:
    void Recompute();

    std::atomic<uint8_t> bytes_per_point_{2};
    std::atomic<bool> br_flag_{false};
    std::atomic<bool> c_flag_{false};
};

}  // namespace QuorvaneSDK
