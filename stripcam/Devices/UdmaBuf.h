#pragma once

#include <cstdint>

namespace QuorvaneSDK {

// One physically contiguous buffer of the u-dma-buf driver, mapped into the
// process, with its cache synchronisation files.
class UdmaBuf {
public:
    UdmaBuf(uint64_t offset, uint64_t length);
    virtual ~UdmaBuf();
    UdmaBuf(const UdmaBuf&) = delete;
    UdmaBuf& operator=(const UdmaBuf&) = delete;

    // Null when the device could not be mapped.
    void* GetMappAddr() const { return address_; }
    uint64_t GetLength() const { return length_; }
    void ClearBuf();
    // direction 1 toward the device, 2 toward the processor.
    int Sync(uint64_t size, uint64_t offset, unsigned direction);
    void SetSyncMode(unsigned char mode);

private:
    uint64_t offset_;
    uint64_t length_;
    int fd_ = -1;
    void* address_ = nullptr;
    int sync_offset_fd_ = -1;
    int sync_size_fd_ = -1;
    int sync_direction_fd_ = -1;
    int sync_for_cpu_fd_ = -1;
    int sync_for_device_fd_ = -1;
};

}  // namespace QuorvaneSDK
