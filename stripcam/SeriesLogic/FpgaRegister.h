#pragma once

#include <cstdint>

namespace QuorvaneSDK {

// Where the FPGA's register blocks sit in the processor's address space.
class FpgaRegister {
public:
    virtual ~FpgaRegister() = default;
    virtual uint32_t GetImageBaseAddress() const { return image_base_; }
    virtual uint32_t GetRebuildBaseAddress() const { return rebuild_base_; }

    // Offsets from the image base.
    static constexpr uint32_t kExposureOffset = 0x00000;
    static constexpr uint32_t kTriggerOffset = 0x10000;
    static constexpr uint32_t kImageRouteOffset = 0x20000;
    static constexpr uint32_t kOutputOffset = 0x30000;
    static constexpr uint32_t kStripRouteOffset = 0x40000;
    // Offsets from the rebuild base.
    static constexpr uint32_t kStripMemoryOffset = 0x00000;
    static constexpr uint32_t kStripThresholdOffset = 0x10000;
    static constexpr uint32_t kCallbackLostOffset = 0x20000;
    static constexpr uint32_t kImageFilterOffset = 0x40000;
    static constexpr uint32_t kRebuildOffset = 0x50000;
    static constexpr uint32_t kStripSelectorOffset = 0x60000;

protected:
    FpgaRegister(uint32_t image_base, uint32_t rebuild_base)
        : image_base_(image_base), rebuild_base_(rebuild_base) {}

private:
    uint32_t image_base_;
    uint32_t rebuild_base_;
};

class FpgaRegisterZynq : public FpgaRegister {
public:
    static constexpr uint32_t kImageBase = 0x43C00000;
    static constexpr uint32_t kRebuildBase = 0x83C00000;
    FpgaRegisterZynq() : FpgaRegister(kImageBase, kRebuildBase) {}
};

class FpgaRegisterZynqMp : public FpgaRegister {
public:
    static constexpr uint32_t kImageBase = 0xA0000000;
    static constexpr uint32_t kRebuildBase = 0xB0000000;
    FpgaRegisterZynqMp() : FpgaRegister(kImageBase, kRebuildBase) {}
};

}  // namespace QuorvaneSDK
