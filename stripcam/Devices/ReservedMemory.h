/*
 * Declares an owner of one memory mapping, made on construction and removed on destruction.
 */
#pragma once

#include <cstdint>

namespace QuorvaneSDK {

// A window of physical memory through "/dev/mem".
class ReservedMemory {
public:
    ReservedMemory(uint64_t offset, uint64_t length);
    virtual ~ReservedMemory();
    // A copy would unmap the same address and close the same descriptor a second time.
    ReservedMemory(const ReservedMemory&) = delete;
    ReservedMemory& operator=(const ReservedMemory&) = delete;
    void* GetMappAddr() const { return address_; }

private:
    uint64_t offset_;
    uint64_t length_;
    int fd_ = -1;
    void* address_ = nullptr;
};

}  // namespace QuorvaneSDK
