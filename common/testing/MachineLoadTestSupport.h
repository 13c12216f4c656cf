#pragma once

// Test support for the figures a backend reports of the machine it runs on:
// the kernel's uptime and a core kept busy, so that a load shows.

#include <atomic>
#include <cstdint>
#include <fstream>
#include <thread>

namespace Quorvane::testing {

// The machine's seconds since boot, as its kernel counts them.
inline std::uint64_t MachineUptime() {
    std::ifstream file("/proc/uptime");
    double seconds = 0;
    file >> seconds;
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

// Keeps one core busy until it goes.
class BusyCore {
public:
    BusyCore()
        : thread_([this] {
              volatile std::uint64_t spin = 0;
              while (!stop_.load(std::memory_order_relaxed)) {
                  spin = spin + 1;
              }
          }) {}
    ~BusyCore() {
        stop_ = true;
        thread_.join();
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace Quorvane::testing
