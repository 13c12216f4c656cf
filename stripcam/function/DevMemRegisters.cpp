/*
 * Moves single register words to and from physical memory: ReadWord and WriteWord each place one
 * access between MapBlock and UnmapBlock, so no descriptor or mapping outlives a call.
 */
#include "stripcam/function/DevMemRegisters.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

namespace QuorvaneSDK {
namespace {
constexpr size_t kBlockMapLength = 255;  // the mapping covers the page, so word 63 is reachable
}

// On success the caller owns both the mapping and fd and must hand them to UnmapBlock; after null
// there is nothing left to release. block is the mmap offset, so it must be a multiple of the page
// size.
volatile uint32_t* DevMemRegisters::MapBlock(uint32_t block, int& fd) {
    fd = open("/dev/mem", O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        printf("open(/dev/mem) failed.");
        return nullptr;
    }
    void* map = mmap(nullptr, kBlockMapLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, block);
    if (map == MAP_FAILED) {
        printf("mmap(/dev/mem) failed at %x\n", block);
        close(fd);
        return nullptr;
    }
    return static_cast<volatile uint32_t*>(map);
}

void DevMemRegisters::UnmapBlock(volatile uint32_t* words, int fd) {
    close(fd);
    munmap(const_cast<uint32_t*>(words), kBlockMapLength);
}

bool DevMemRegisters::ReadWord(uint32_t block, uint32_t index, uint32_t& value) {
    int fd = -1;
    volatile uint32_t* words = MapBlock(block, fd);
    if (words == nullptr) {
        return false;
    }
    // The index counts 32-bit words, not bytes: index 3 is the word at block + 12.
    value = words[index];
    UnmapBlock(words, fd);
    return true;
}

bool DevMemRegisters::WriteWord(uint32_t block, uint32_t index, uint32_t value) {
    int fd = -1;
    volatile uint32_t* words = MapBlock(block, fd);
    if (words == nullptr) {
        return false;
    }
    words[index] = value;
    UnmapBlock(words, fd);
    return true;
}

}  // namespace QuorvaneSDK
