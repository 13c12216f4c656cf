#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace QuorvaneSDK::Simulation {

// One simulated device file. Operations return what the system call would,
// with a negative errno value in place of -1.
class SimDevice {
public:
    virtual ~SimDevice() = default;
    // `path` is the opened path, for devices that serve several (GPIO).
    virtual int Open(const std::string& path, int flags) { return 0; }
    virtual void Close(const std::string& path) {}
    virtual ssize_t Read(const std::string& path, void* data, size_t length) { return -EINVAL; }
    virtual ssize_t Write(const std::string& path, const void* data, size_t length) { return -EINVAL; }
    virtual int Ioctl(const std::string& path, unsigned long request, void* argument) { return -ENOTTY; }
    // 1 readable, 0 time-out, negative on error.
    virtual int PollReadable(int timeout_ms) { return 1; }
    // The address of a mapping, or null with errno_out set.
    virtual void* Mmap(size_t length, off_t offset, int& errno_out) {
        errno_out = ENODEV;
        return nullptr;
    }
    virtual void Munmap(void* address, size_t length) {}
};

}  // namespace QuorvaneSDK::Simulation
