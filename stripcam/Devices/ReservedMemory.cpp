/*
 * Maps a range of /dev/mem for the lifetime of the object. The constructor does not throw on
 * failure but logs it and leaves the address null, so callers check GetMappAddr() before use.
 */
#include "stripcam/Devices/ReservedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>

#include "stripcam/Devices/SystemInterface.h"
#include "stripcam/Log.h"

namespace QuorvaneSDK {

ReservedMemory::ReservedMemory(uint64_t offset, uint64_t length) : offset_(offset), length_(length) {
    SystemInterface& system = System();
    fd_ = system.Open("/dev/mem", O_RDWR | O_NONBLOCK);
    if (fd_ < 0) {
        log_error("ReservedMemory mmap!");
        return;
    }
    // mmap() requires the offset to be a multiple of the page size.
    void* map = system.Mmap(length_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(offset_));
    if (map == MAP_FAILED) {
        log_error("ReservedMemory mmap failed!");
        // The descriptor stays open here; the destructor closes it.
        return;
    }
    address_ = map;
    log_info("ReservedMemory mmap succuffully!");
}

ReservedMemory::~ReservedMemory() {
    SystemInterface& system = System();
    if (address_ != nullptr) {
        system.Munmap(address_, length_);
    }
    if (fd_ >= 0) {
        system.Close(fd_);
    }
}

}  // namespace QuorvaneSDK
