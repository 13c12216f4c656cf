#pragma once

// FPGA register access: every register word the library touches goes through
// these functions, one word at a time under fpga_contol.

#include <pthread.h>
#include <stdint.h>

#ifdef __cplusplus
#include <optional>

extern "C" {
#endif

extern pthread_mutex_t fpga_contol;

// The word's value; 0xFFFFFFFF when the register block cannot be reached.
uint32_t fpga_read_addr(uint32_t addr, uint32_t index);
// 0 after the write; -1 when the register block cannot be reached.
int fpga_write_addr(uint32_t addr, uint32_t index, uint32_t value);

#ifdef __cplusplus
}

namespace QuorvaneSDK {

// One 32-bit word of a register block: the memory device of the real head or
// the simulated FPGA. Callers hold fpga_contol.
class FpgaRegisterBackend {
public:
    virtual ~FpgaRegisterBackend() = default;
    virtual bool ReadWord(uint32_t block, uint32_t index, uint32_t& value) = 0;
    virtual bool WriteWord(uint32_t block, uint32_t index, uint32_t value) = 0;
};

// The backend chosen for this process (Platform.cpp).
FpgaRegisterBackend& ActiveFpgaBackend();

namespace fpga {

// Every block is mapped 256 bytes long: word indices 0 to 63.
constexpr uint32_t kWordsPerBlock = 64;

// Unlike fpga_read_addr, a failed read is told apart from a word holding all ones.
std::optional<uint32_t> Read(uint32_t block, uint32_t index);
bool Write(uint32_t block, uint32_t index, uint32_t value);
// Writes (old AND keep_mask) OR bits under one hold of fpga_contol, so two
// threads cannot interleave inside it; writes nothing when the read fails.
bool Modify(uint32_t block, uint32_t index, uint32_t keep_mask, uint32_t bits);
// A 64-bit counter in two words (low, high), read high-low-high so a carry
// between the two halves never gives a torn value.
std::optional<uint64_t> Read64(uint32_t block, uint32_t low_index, uint32_t high_index);

}  // namespace fpga
}  // namespace QuorvaneSDK
#endif
