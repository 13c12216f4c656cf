#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace QuorvaneSDK {

// The system calls through which every device class reaches its device file:
// the real kernel on a sensor head, simulated devices everywhere else. Results
// and errno follow the system calls of the same names.
class SystemInterface {
public:
    virtual ~SystemInterface() = default;
    virtual int Open(const std::string& path, int flags) = 0;
    virtual int Close(int fd) = 0;
    virtual ssize_t Read(int fd, void* data, size_t length) = 0;
    virtual ssize_t Write(int fd, const void* data, size_t length) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
    // Waits up to timeout_ms for fd to become readable (POLLIN); 1 ready, 0 time-out, -1 error.
    virtual int PollReadable(int fd, int timeout_ms) = 0;
    virtual void* Mmap(size_t length, int prot, int flags, int fd, off_t offset) = 0;
    virtual int Munmap(void* address, size_t length) = 0;
    // Waits while the hardware settles after a command (a reset, a clock
    // start): the real head needs the time, the simulated one has settled.
    virtual void Settle(std::chrono::microseconds duration) = 0;
};

// The implementation chosen for this process (Platform.cpp).
SystemInterface& System();

// The real kernel.
class KernelSystem : public SystemInterface {
public:
    int Open(const std::string& path, int flags) override;
    int Close(int fd) override;
    ssize_t Read(int fd, void* data, size_t length) override;
    ssize_t Write(int fd, const void* data, size_t length) override;
    int Ioctl(int fd, unsigned long request, void* argument) override;
    int PollReadable(int fd, int timeout_ms) override;
    void* Mmap(size_t length, int prot, int flags, int fd, off_t offset) override;
    int Munmap(void* address, size_t length) override;
    void Settle(std::chrono::microseconds duration) override;
};

}  // namespace QuorvaneSDK
