#pragma once

#include <map>
#include <mutex>
#include <string>

#include "stripcam/Devices/SystemInterface.h"
#include "stripcam/Simulation/SimDevice.h"

namespace QuorvaneSDK::Simulation {

// The system calls of the simulated head: descriptors that dispatch by the
// opened path to simulated devices. Paths it does not know do not exist.
class SimulatedSystem : public SystemInterface {
public:
    // `device` serves exactly `path`; a path ending in "/" serves everything below it.
    void AddDevice(const std::string& path, SimDevice* device);
    // The next opens of `path` fail with `error` (0 clears).
    void FailOpen(const std::string& path, int error);
    int OpenCount(const std::string& path) const;

    int Open(const std::string& path, int flags) override;
    int Close(int fd) override;
    ssize_t Read(int fd, void* data, size_t length) override;
    ssize_t Write(int fd, const void* data, size_t length) override;
    int Ioctl(int fd, unsigned long request, void* argument) override;
    int PollReadable(int fd, int timeout_ms) override;
    void* Mmap(size_t length, int prot, int flags, int fd, off_t offset) override;
    int Munmap(void* address, size_t length) override;
    // The simulated devices take every command at once: no wait, only the
    // time the real head would have waited is added up.
    void Settle(std::chrono::microseconds duration) override;
    std::chrono::microseconds SettledTime() const;

private:
    struct OpenFile {
        SimDevice* device;
        std::string path;
    };
    SimDevice* FindDevice(const std::string& path) const;
    bool Lookup(int fd, OpenFile& file) const;

    mutable std::mutex mutex_;
    std::map<std::string, SimDevice*> devices_;  // guarded by mutex_
    std::map<std::string, int> open_failures_;   // guarded by mutex_
    std::map<int, OpenFile> open_files_;         // guarded by mutex_
    std::map<void*, SimDevice*> mappings_;       // guarded by mutex_
    int next_fd_ = 1000;                         // guarded by mutex_
    std::chrono::microseconds settled_{0};       // guarded by mutex_
};

}  // namespace QuorvaneSDK::Simulation
