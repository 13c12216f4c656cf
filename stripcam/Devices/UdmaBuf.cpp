/*
 * Maps /dev/udmabuf0 shared and writable, zeroes it, and keeps the driver's sysfs sync files open
 * for the life of the object, so that a sync needs writes but no opens. Sync first describes the
 * range and direction, then writes the two trigger files. A failed open or mapping is logged and
 * leaves -1 or null behind, which the later methods test; the constructor itself reports nothing
 * to its caller, who has to check GetMappAddr.
 */
#include "stripcam/Devices/UdmaBuf.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cstring>
#include <string>

#include "stripcam/Devices/SystemInterface.h"
#include "stripcam/Log.h"

namespace QuorvaneSDK {
namespace {

const std::string kSysfsDir = "/sys/class/u-dma-buf/udmabuf0/";

int OpenSyncFile(const char* name, const char* failure) {
    const int fd = System().Open(kSysfsDir + name, O_WRONLY);
    if (fd < 0) {
        log_error("%s", failure);
    }
    return fd;
}

// Sends the value as decimal text, the form sysfs attributes take: 131072 goes out as six
// characters. Returns the result of the write, or -1 for a file that did not open.
int WriteNumber(int fd, uint64_t value) {
    if (fd < 0) {
        return -1;
    }
    const std::string text = std::to_string(value);
    return static_cast<int>(System().Write(fd, text.data(), text.size()));
}

}  // namespace

UdmaBuf::UdmaBuf(uint64_t offset, uint64_t length) : offset_(offset), length_(length) {
    SystemInterface& system = System();
    fd_ = system.Open("/dev/udmabuf0", O_RDWR);
    if (fd_ < 0) {
        log_error("UdmaBuf mmap!");
    } else {
        void* map =
            system.Mmap(length_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(offset_));
        // mmap signals failure with MAP_FAILED, not null, so address_ is set only on success and
        // null keeps meaning "not mapped".
        if (map == MAP_FAILED) {
            log_error("UdmaBuf mmap failed!");
        } else {
            address_ = map;
            log_info("UdmaBuf mmap succuffully!");
            std::memset(address_, 0, length_);
        }
    }
    sync_offset_fd_ = OpenSyncFile("sync_offset", "sync_offset open failed!");
    sync_size_fd_ = OpenSyncFile("sync_size", "sync_size open failed!");
    sync_direction_fd_ = OpenSyncFile("sync_direction", "sync_direction open failed!");
    sync_for_cpu_fd_ = OpenSyncFile("sync_for_cpu", "sync_for_cpu open failed!");
    sync_for_device_fd_ = OpenSyncFile("sync_for_device", "sync_for_device open failed!");
}

UdmaBuf::~UdmaBuf() {
    SystemInterface& system = System();
    if (address_ != nullptr) {
        system.Munmap(address_, length_);
    }
    for (int fd :
         {fd_, sync_offset_fd_, sync_size_fd_, sync_direction_fd_, sync_for_cpu_fd_, sync_for_device_fd_}) {
        if (fd >= 0) {
            system.Close(fd);
        }
    }
}

void UdmaBuf::ClearBuf() {
    if (address_ != nullptr) {
        std::memset(address_, 0, length_);
    }
}

int UdmaBuf::Sync(uint64_t size, uint64_t offset, unsigned direction) {
    // Offset, size and direction go first, because the driver uses them when a trigger file is
    // written. The caller sees the result of the last write only.
    WriteNumber(sync_offset_fd_, offset);
    WriteNumber(sync_size_fd_, size);
    WriteNumber(sync_direction_fd_, direction);
    WriteNumber(sync_for_cpu_fd_, direction == 2 ? 1 : 0);
    return WriteNumber(sync_for_device_fd_, direction == 1 ? 1 : 0);
}

void UdmaBuf::SetSyncMode(unsigned char mode) {
    SystemInterface& system = System();
    const int fd = system.Open(kSysfsDir + "sync_mode", O_WRONLY);
    if (fd < 0) {
        log_error("SetSyncMode failed!");
        return;
    }
    WriteNumber(fd, mode);
    system.Close(fd);
}

}  // namespace QuorvaneSDK
