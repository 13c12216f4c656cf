#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace Quorvane {

class CPUSnapshot;
class DevReaderLinuxSys;
class Device;

// Process-wide state of the processor-load figure.
struct CpuUsage {
    static std::uint8_t loop_count_;
    static std::chrono::steady_clock::time_point last_stat_time_;
    // (idle, active) clock ticks of the aggregate line at the two readings.
    static std::pair<std::uint64_t, std::uint64_t> first_cpu_snapshot_;
    static std::pair<std::uint64_t, std::uint64_t> second_cpu_snapshot_;
    static float cpu_usage_;
};

extern std::unique_ptr<DevReaderLinuxSys> g_net_reader;
extern std::unique_ptr<Device> g_net_device_ptr;

// The sensor's processor load, memory, uptime, storage and network figures.
// Every figure lives in process-wide state, so collectors are made, used and
// dropped; a whole collection (NetInfoUpdate to the last getter) is held
// under CollectionLock, since two threads may collect at once.
class SystemInfoCollect {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Capacity and free bytes of the file system holding the path; none on failure.
    using SpaceQuery =
        std::function<std::optional<std::pair<std::uint64_t, std::uint64_t>>(const std::string&)>;

    virtual ~SystemInfoCollect() = default;

    static std::unique_lock<std::recursive_mutex> CollectionLock();

    // Busy share between the last two readings at least 2 s apart.
    float GetCPuUsage();
    float MemoryUtilization();
    std::int32_t UpTime();
    // (used, total) MiB of the file system holding the working folder; 0, 0 when it cannot be asked.
    std::pair<float, float> StorageInfo();
    // One sample of the platform's network interface.
    void NetInfoUpdate();
    float getDataInPerSecond();
    float getDataOutPerSecond();
    float getDataInAverage();
    float getDataOutAverage();
    float getDataInMax();
    float getDataOutMax();
    float getDataInTotal();
    float getDataOutTotal();
    std::uint64_t getErrorsInTotal();
    std::uint64_t getErrorsOutTotal();
    std::uint64_t getDropsInTotal();
    std::uint64_t getDropsOutTotal();

    // For tests: the clocks of the load sampler and the network samples,
    // the space query, and a fresh start of the process-wide samplers.
    static void SetClock(Clock clock);
    static void SetSpaceQuery(SpaceQuery query);
    static void ResetSamplers();
};

// The calling thread's scheduling: true only when the policy reads back as asked.
bool EnableRealtime();
bool DisableRealtime();

}  // namespace Quorvane
