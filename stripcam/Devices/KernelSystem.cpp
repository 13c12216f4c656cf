/*
 * Forwards the SystemInterface calls to the kernel, so return values and errno reach the caller
 * unchanged. PollReadable() alone interprets a result, and Settle() really sleeps.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <thread>

#include "stripcam/Devices/SystemInterface.h"

namespace QuorvaneSDK {

int KernelSystem::Open(const std::string& path, int flags) {
    return ::open(path.c_str(), flags);
}

int KernelSystem::Close(int fd) {
    return ::close(fd);
}

ssize_t KernelSystem::Read(int fd, void* data, size_t length) {
    return ::read(fd, data, length);
}

ssize_t KernelSystem::Write(int fd, const void* data, size_t length) {
    return ::write(fd, data, length);
}

int KernelSystem::Ioctl(int fd, unsigned long request, void* argument) {
    return ::ioctl(fd, request, argument);
}

int KernelSystem::PollReadable(int fd, int timeout_ms) {
    pollfd entry{fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, timeout_ms);
    // poll() also counts a descriptor as ready when it has an error or is invalid; without this
    // check the caller would go on to read from it.
    if (ready > 0 && (entry.revents & (POLLERR | POLLNVAL)) != 0) {
        return -1;
    }
    return ready;
}

void* KernelSystem::Mmap(size_t length, int prot, int flags, int fd, off_t offset) {
    // The null address lets the kernel choose where the mapping goes.
    return ::mmap(nullptr, length, prot, flags, fd, offset);
}

int KernelSystem::Munmap(void* address, size_t length) {
    return ::munmap(address, length);
}

void KernelSystem::Settle(std::chrono::microseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace QuorvaneSDK
