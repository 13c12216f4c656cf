#pragma once

#include "stripcam/function/fpga.h"

namespace QuorvaneSDK {

// The real head: each access opens "/dev/mem", maps the block, moves one word
// and unmaps it again.
class DevMemRegisters : public FpgaRegisterBackend {
public:
    bool ReadWord(uint32_t block, uint32_t index, uint32_t& value) override;
    bool WriteWord(uint32_t block, uint32_t index, uint32_t value) override;

private:
    volatile uint32_t* MapBlock(uint32_t block, int& fd);
    static void UnmapBlock(volatile uint32_t* words, int fd);
};

}  // namespace QuorvaneSDK
