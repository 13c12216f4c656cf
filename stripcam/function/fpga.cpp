/*
 * Carries register accesses to the active backend, checking the word index first and then holding
 * fpga_contol for the transfer. Read, Write and Modify take the lock themselves, and Read64 and
 * the two C functions are built on Read and Write. A caller must therefore not hold fpga_contol
 * already, or the call would wait for itself.
 */
#include "stripcam/function/fpga.h"

#include <mutex>

#include "stripcam/Log.h"

pthread_mutex_t fpga_contol = PTHREAD_MUTEX_INITIALIZER;

namespace QuorvaneSDK::fpga {
namespace {

class FpgaLock {
public:
    FpgaLock() { pthread_mutex_lock(&fpga_contol); }
    ~FpgaLock() { pthread_mutex_unlock(&fpga_contol); }
    FpgaLock(const FpgaLock&) = delete;
    FpgaLock& operator=(const FpgaLock&) = delete;
};

bool ValidIndex(uint32_t index) {
    if (index >= kWordsPerBlock) {
        printf("fpga register index %u out of range\n", index);
        return false;
    }
    return true;
}

}  // namespace

std::optional<uint32_t> Read(uint32_t block, uint32_t index) {
    log_trace("fpga_read_addr: %lx", static_cast<unsigned long>(block + 4 * index));
    if (!ValidIndex(index)) {
        return std::nullopt;
    }
    FpgaLock lock;
    uint32_t value = 0;
    if (!ActiveFpgaBackend().ReadWord(block, index, value)) {
        return std::nullopt;
    }
    return value;
}

bool Write(uint32_t block, uint32_t index, uint32_t value) {
    log_trace("fpga_write_addr: %lx", static_cast<unsigned long>(block + 4 * index));
    if (!ValidIndex(index)) {
        return false;
    }
    FpgaLock lock;
    return ActiveFpgaBackend().WriteWord(block, index, value);
}

bool Modify(uint32_t block, uint32_t index, uint32_t keep_mask, uint32_t bits) {
    // A read and a write of one word, logged as such; the lock spans both.
    log_trace("fpga_read_addr: %lx", static_cast<unsigned long>(block + 4 * index));
    if (!ValidIndex(index)) {
        return false;
    }
    FpgaLock lock;
    // Goes to the backend directly, because Read and Write would lock fpga_contol a second time
    // and hang on it.
    FpgaRegisterBackend& backend = ActiveFpgaBackend();
    uint32_t old = 0;
    if (!backend.ReadWord(block, index, old)) {
        return false;
    }
    log_trace("fpga_write_addr: %lx", static_cast<unsigned long>(block + 4 * index));
    // With old 0xABCD, keep_mask 0xFF00 and bits 0x12 the word becomes 0xAB12. bits is not masked,
    // so it can also set a bit inside keep_mask.
    return backend.WriteWord(block, index, (old & keep_mask) | bits);
}

std::optional<uint64_t> Read64(uint32_t block, uint32_t low_index, uint32_t high_index) {
    // A carry between the halves shows as a changed high word: read again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each Read locks separately, so the counter can move on between them. While it goes from
        // 0x1FFFFFFFF to 0x200000000, the reads may give high 1, low 0, high 2; those halves do
        // not belong together, and the attempt is dropped.
        const std::optional<uint32_t> high = Read(block, high_index);
        const std::optional<uint32_t> low = Read(block, low_index);
        const std::optional<uint32_t> high_again = Read(block, high_index);
        if (!high || !low || !high_again) {
            return std::nullopt;
        }
        if (*high == *high_again) {
            return (static_cast<uint64_t>(*high) << 32) | *low;
        }
    }
    printf("fpga 64-bit counter at %x did not settle\n", block + 4 * low_index);
    return std::nullopt;
}

}  // namespace QuorvaneSDK::fpga

extern "C" uint32_t fpga_read_addr(uint32_t addr, uint32_t index) {
    // An index of 64 or more gives the same all-ones value as a failed backend read.
    return QuorvaneSDK::fpga::Read(addr, index).value_or(0xFFFFFFFFu);
}

extern "C" int fpga_write_addr(uint32_t addr, uint32_t index, uint32_t value) {
    return QuorvaneSDK::fpga::Write(addr, index, value) ? 0 : -1;
}
