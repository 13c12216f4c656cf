#include "stripcam/Simulation/SimulatedSystem.h"

#include <sys/mman.h>

namespace QuorvaneSDK::Simulation {
namespace {

template <class T>
T Result(T value) {
    if (value < 0) {
        errno = static_cast<int>(-value);
        return -1;
    }
    return value;
}

}  // namespace

void SimulatedSystem::AddDevice(const std::string& path, SimDevice* device) {
    std::lock_guard<std::mutex> guard(mutex_);
    devices_[path] = device;
}

void SimulatedSystem::FailOpen(const std::string& path, int error) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (error == 0) {
        open_failures_.erase(path);
    } else {
        open_failures_[path] = error;
    }
}

void SimulatedSystem::Settle(std::chrono::microseconds duration) {
    std::lock_guard<std::mutex> guard(mutex_);
    settled_ += duration;
}

std::chrono::microseconds SimulatedSystem::SettledTime() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return settled_;
}

int SimulatedSystem::OpenCount(const std::string& path) const {
    std::lock_guard<std::mutex> guard(mutex_);
    int count = 0;
    for (const auto& entry : open_files_) {
        count += entry.second.path == path ? 1 : 0;
    }
    return count;
}

SimDevice* SimulatedSystem::FindDevice(const std::string& path) const {
    const auto exact = devices_.find(path);
    if (exact != devices_.end()) {
        return exact->second;
    }
    for (const auto& entry : devices_) {
        const std::string& prefix = entry.first;
        if (!prefix.empty() && prefix.back() == '/' && path.compare(0, prefix.size(), prefix) == 0) {
            return entry.second;
        }
    }
    return nullptr;
}

bool SimulatedSystem::Lookup(int fd, OpenFile& file) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto entry = open_files_.find(fd);
    if (entry == open_files_.end()) {
        return false;
    }
    file = entry->second;
    return true;
}

int SimulatedSystem::Open(const std::string& path, int flags) {
    SimDevice* device = nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto failure = open_failures_.find(path);
        if (failure != open_failures_.end()) {
            errno = failure->second;
            return -1;
        }
        device = FindDevice(path);
    }
    if (device == nullptr) {
        errno = ENOENT;
        return -1;
    }
    const int opened = device->Open(path, flags);
    if (opened < 0) {
        errno = -opened;
        return -1;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    const int fd = next_fd_++;
    open_files_[fd] = OpenFile{device, path};
    return fd;
}

int SimulatedSystem::Close(int fd) {
    OpenFile file{};
    {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto entry = open_files_.find(fd);
        if (entry == open_files_.end()) {
            errno = EBADF;
            return -1;
        }
        file = entry->second;
        open_files_.erase(entry);
    }
    file.device->Close(file.path);
    return 0;
}

ssize_t SimulatedSystem::Read(int fd, void* data, size_t length) {
    OpenFile file{};
    if (!Lookup(fd, file)) {
        errno = EBADF;
        return -1;
    }
    return Result(file.device->Read(file.path, data, length));
}

ssize_t SimulatedSystem::Write(int fd, const void* data, size_t length) {
    OpenFile file{};
    if (!Lookup(fd, file)) {
        errno = EBADF;
        return -1;
    }
    return Result(file.device->Write(file.path, data, length));
}

int SimulatedSystem::Ioctl(int fd, unsigned long request, void* argument) {
    OpenFile file{};
    if (!Lookup(fd, file)) {
        errno = EBADF;
        return -1;
    }
    return Result(file.device->Ioctl(file.path, request, argument));
}

int SimulatedSystem::PollReadable(int fd, int timeout_ms) {
    OpenFile file{};
    if (!Lookup(fd, file)) {
        errno = EBADF;
        return -1;
    }
    return Result(file.device->PollReadable(timeout_ms));
}

void* SimulatedSystem::Mmap(size_t length, int, int, int fd, off_t offset) {
    OpenFile file{};
    if (!Lookup(fd, file)) {
        errno = EBADF;
        return MAP_FAILED;
    }
    int error = 0;
    void* address = file.device->Mmap(length, offset, error);
    if (address == nullptr) {
        errno = error;
        return MAP_FAILED;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    mappings_[address] = file.device;
    return address;
}

int SimulatedSystem::Munmap(void* address, size_t length) {
    SimDevice* device = nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto entry = mappings_.find(address);
        if (entry == mappings_.end()) {
            errno = EINVAL;
            return -1;
        }
        device = entry->second;
        mappings_.erase(entry);
    }
    device->Munmap(address, length);
    return 0;
}

}  // namespace QuorvaneSDK::Simulation
