/*
 * Samples processor load, storage and network traffic into process-wide state and gathers them,
 * with memory and uptime, into one SensorSystemInfo record. The collector objects hold nothing
 * themselves, so one made later carries on with the same samples. NetInfoUpdate takes a network
 * sample, and the rate and total getters only read what that sample left, so it has to run first.
 * One recursive mutex guards the shared state, and GetSensorSystemInfo holds it across the whole
 * collection. The clock and the space query can be replaced, which lets tests step time and choose
 * sizes.
 */
#include "Quorvane/system/SystemInfoCollect.h"

#include "Quorvane/system/CPUSnapshot.h"
#include "Quorvane/system/DevReader.h"
#include "Quorvane/system/Device.h"
#include "Quorvane/system/SensorSystemInfo.h"
#include "Quorvane/system/System.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/runtime/NetworkInterfaces.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <filesystem>

namespace Quorvane {

// Position in the sampling cycle: 0 means no time has been stamped yet, 1 that the next reading
// opens a pair, 2 that the next reading closes it.
std::uint8_t CpuUsage::loop_count_ = 0;
std::chrono::steady_clock::time_point CpuUsage::last_stat_time_{};
std::pair<std::uint64_t, std::uint64_t> CpuUsage::first_cpu_snapshot_{0, 0};
std::pair<std::uint64_t, std::uint64_t> CpuUsage::second_cpu_snapshot_{0, 0};
float CpuUsage::cpu_usage_ = 0.0f;

// The device works through a raw pointer to the reader, so the reader has to outlive it. Declared
// in this order, the device is destroyed first at exit.
std::unique_ptr<DevReaderLinuxSys> g_net_reader;
std::unique_ptr<Device> g_net_device_ptr;

namespace {

constexpr std::int64_t kMiB = 1048576;
constexpr auto kSamplingStep = std::chrono::seconds(2);

// Guards every process-wide figure above and the two injectable hooks.
std::recursive_mutex g_collection_mutex;

// Returns a reference so that SetClock can replace the stored function. Callers hold
// g_collection_mutex while they use it.
SystemInfoCollect::Clock& InstalledClock() {
    static SystemInfoCollect::Clock clock = [] { return std::chrono::steady_clock::now(); };
    return clock;
}

// The error_code overload reports a missing path as an error instead of throwing. The free figure
// includes blocks the file system reserves for privileged users.
std::optional<std::pair<std::uint64_t, std::uint64_t>> FileSystemSpace(const std::string& path) {
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(path, error);
    if (error) {
        return std::nullopt;
    }
    return std::make_pair(static_cast<std::uint64_t>(space.capacity), static_cast<std::uint64_t>(space.free));
}

SystemInfoCollect::SpaceQuery& InstalledSpaceQuery() {
    static SystemInfoCollect::SpaceQuery query = FileSystemSpace;
    return query;
}

// Null until the first NetInfoUpdate and after a reset. The pointer leads into the device, so it
// is good only while the caller holds the collection lock.
const Statistics* NetStatistics() {
    return g_net_device_ptr ? &g_net_device_ptr->getStatistics() : nullptr;
}

// Picks a frame of the statistics and then a counter within it, so one body serves all the rate
// getters. Without a device the rate is 0.
float RateOf(const DataFrame Statistics::*frame, std::uint64_t DataFrame::*counter) {
    const std::lock_guard<std::recursive_mutex> lock(g_collection_mutex);
    const Statistics* statistics = NetStatistics();
    return statistics != nullptr ? static_cast<float>(statistics->*frame.*counter) : 0.0f;
}

// Totals come from the newest raw sample in the history, not from a computed frame. No device or
// an empty history gives 0.
std::uint64_t NewestOf(std::uint64_t DataFrame::*counter) {
    const std::lock_guard<std::recursive_mutex> lock(g_collection_mutex);
    const Statistics* statistics = NetStatistics();
    return statistics != nullptr && !statistics->history.empty() ? statistics->history.back().*counter : 0;
}

// The named interface while the system has its folder (a sensor's "eth0");
// without it, the interface the machine is reached on, as its address is
// reported, so a PC shows its own traffic.
std::string SampledInterface() {
    const std::string named = platform::DevicePlatform::GetNetworkInterfaceName();
    std::error_code error;
    if (std::filesystem::is_directory(platform::DevicePlatform::SystemFilePath("/sys/class/net/" + named),
                                      error)) {
        return named;
    }
    const auto interfaces = platform::ListNetworkInterfaces();
    const platform::NetworkInterface* reached = platform::ChooseReportedInterface(named, interfaces);
    return reached != nullptr ? reached->name : named;
}

// Asks for the highest priority the policy allows, then reads the policy back, since success is
// reported only for what is really in force. On Linux that priority is 0 for SCHED_OTHER, the only
// value it accepts; SCHED_FIFO normally needs a privilege, and a refusal gives false.
bool SetPolicy(int policy) {
    sched_param parameter{};
    parameter.sched_priority = ::sched_get_priority_max(policy);
    if (::pthread_setschedparam(::pthread_self(), policy, &parameter) != 0) {
        return false;
    }
    int current = -1;
    return ::pthread_getschedparam(::pthread_self(), &current, &parameter) == 0 && current == policy;
}

}  // namespace

// The mutex is recursive because a thread that holds this lock for a whole collection takes it
// again inside the single getters.
std::unique_lock<std::recursive_mutex> SystemInfoCollect::CollectionLock() {
    return std::unique_lock<std::recursive_mutex>(g_collection_mutex);
}

// Works as a small state machine over calls. With calls 2 s apart, the first stamps the time, the
// second stores the opening reading, the third closes the pair and computes the load, and the
// fourth opens a new pair. A fresh load therefore appears on every second reading, and the calls
// between return the previous one.
float SystemInfoCollect::GetCPuUsage() {
    const auto lock = CollectionLock();
    const auto now = InstalledClock()();
    if (CpuUsage::loop_count_ == 0) {
        CpuUsage::last_stat_time_ = now;
        ++CpuUsage::loop_count_;
    }
    // The very first call always leaves here, because its own stamp was set to now just above.
    if (now - CpuUsage::last_stat_time_ < kSamplingStep) {
        return CpuUsage::cpu_usage_;
    }
    // Stamped before the read, so a failed read also waits a full step before the next try. The
    // cycle position stays as it was.
    CpuUsage::last_stat_time_ = now;
    const CPUSnapshot snapshot;
    if (!snapshot.HasAggregate()) {
        return CpuUsage::cpu_usage_;  // nothing read: the last load stands
    }
    const auto& t = snapshot.Entries()[CPUSnapshot::INDEX_TOT].times;
    // Columns 3 and 4 of the aggregate line are idle and iowait, both counted as idle time. The
    // other eight are summed as active.
    const std::pair<std::uint64_t, std::uint64_t> pair{t[3] + t[4],
                                                       t[0] + t[1] + t[2] + t[5] + t[6] + t[7] + t[8] + t[9]};
    ++CpuUsage::loop_count_;
    // The count was raised to 2 for an opening reading and to 3 for a closing one. Setting it back
    // to 1 keeps the eight-bit counter from growing.
    if (CpuUsage::loop_count_ % 2 == 1) {
        CpuUsage::loop_count_ = 1;
        CpuUsage::second_cpu_snapshot_ = pair;
        const auto& [idle1, active1] = CpuUsage::first_cpu_snapshot_;
        const auto& [idle2, active2] = CpuUsage::second_cpu_snapshot_;
        // Counters that went back, or no time at all, say nothing new.
        if (idle2 >= idle1 && active2 >= active1 && (idle2 - idle1) + (active2 - active1) > 0) {
            // With 300 more active and 700 more idle ticks the load is 300 / 1000 = 0.3.
            const double busy = static_cast<double>(active2 - active1);
            const double total = busy + static_cast<double>(idle2 - idle1);
            CpuUsage::cpu_usage_ = static_cast<float>(std::clamp(busy / total, 0.0, 1.0));
        }
    } else {
        CpuUsage::first_cpu_snapshot_ = pair;
    }
    return CpuUsage::cpu_usage_;
}

float SystemInfoCollect::MemoryUtilization() {
    return System().MemoryUtilization();
}

// Only the upper end is capped; a negative uptime passes through and is turned into 0 by
// GetSensorSystemInfo.
std::int32_t SystemInfoCollect::UpTime() {
    const long seconds = System().UpTime();
    return seconds > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(seconds);
}

std::pair<float, float> SystemInfoCollect::StorageInfo() {
    std::string folder = utility::filesystem::GetWorkingDirectory();
    if (folder.empty()) {
        folder = platform::DevicePlatform::DevicePath("/data");
    }
    // The query is copied out under the lock and run after it, so this method does not itself hold
    // the lock during a slow file system call. A caller's own collection lock stays held.
    SpaceQuery query;
    {
        const auto lock = CollectionLock();
        query = InstalledSpaceQuery();
    }
    std::optional<std::pair<std::uint64_t, std::uint64_t>> space;
    try {
        space = query(folder);
    } catch (const std::exception&) {
        space.reset();
    }
    // More free than capacity would make the used figure negative, and a capacity above INT64_MAX
    // would not survive the casts below.
    if (!space || space->second > space->first || space->first > static_cast<std::uint64_t>(INT64_MAX)) {
        return {0.0f, 0.0f};
    }
    const auto capacity = static_cast<std::int64_t>(space->first);
    const auto free = static_cast<std::int64_t>(space->second);
    // Integer division drops the part below a whole MiB before the conversion: 1572863 bytes give
    // 1, not 1.5.
    return {static_cast<float>((capacity - free) / kMiB), static_cast<float>(capacity / kMiB)};
}

void SystemInfoCollect::NetInfoUpdate() {
    const auto lock = CollectionLock();
    const std::string name = SampledInterface();
    // A change of interface starts a new device, so the history and maxima of one interface never
    // mix with another's. The old device is released before the reader it points to.
    if (!g_net_device_ptr || g_net_device_ptr->getName() != name) {
        g_net_device_ptr.reset();
        g_net_reader = std::make_unique<DevReaderLinuxSys>(name);
        g_net_reader->setClock(InstalledClock());
        g_net_device_ptr = std::make_unique<Device>(g_net_reader.get());
    }
    g_net_device_ptr->update();
}

float SystemInfoCollect::getDataInPerSecond() {
    return RateOf(&Statistics::secondFrame, &DataFrame::dataIn);
}
float SystemInfoCollect::getDataOutPerSecond() {
    return RateOf(&Statistics::secondFrame, &DataFrame::dataOut);
}
float SystemInfoCollect::getDataInAverage() {
    return RateOf(&Statistics::averageFrame, &DataFrame::dataIn);
}
float SystemInfoCollect::getDataOutAverage() {
    return RateOf(&Statistics::averageFrame, &DataFrame::dataOut);
}
float SystemInfoCollect::getDataInMax() {
    return RateOf(&Statistics::maxFrame, &DataFrame::dataIn);
}
float SystemInfoCollect::getDataOutMax() {
    return RateOf(&Statistics::maxFrame, &DataFrame::dataOut);
}
// A float holds 24 significant bits, so byte totals above 16777216 are rounded; the error and drop
// totals stay whole integers.
float SystemInfoCollect::getDataInTotal() {
    return static_cast<float>(NewestOf(&DataFrame::dataIn));
}
float SystemInfoCollect::getDataOutTotal() {
    return static_cast<float>(NewestOf(&DataFrame::dataOut));
}
std::uint64_t SystemInfoCollect::getErrorsInTotal() {
    return NewestOf(&DataFrame::errorsIn);
}
std::uint64_t SystemInfoCollect::getErrorsOutTotal() {
    return NewestOf(&DataFrame::errorsOut);
}
std::uint64_t SystemInfoCollect::getDropsInTotal() {
    return NewestOf(&DataFrame::dropsIn);
}
std::uint64_t SystemInfoCollect::getDropsOutTotal() {
    return NewestOf(&DataFrame::dropsOut);
}

void SystemInfoCollect::SetClock(Clock clock) {
    const auto lock = CollectionLock();
    // An empty function restores the steady clock.
    InstalledClock() = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
    // An existing reader was given its clock when it was made, so it has to be told of the new
    // one; otherwise load and network samples would run on different clocks.
    if (g_net_reader) {
        g_net_reader->setClock(InstalledClock());
    }
}

void SystemInfoCollect::SetSpaceQuery(SpaceQuery query) {
    const auto lock = CollectionLock();
    InstalledSpaceQuery() = query ? std::move(query) : SpaceQuery(FileSystemSpace);
}

void SystemInfoCollect::ResetSamplers() {
    const auto lock = CollectionLock();
    CpuUsage::loop_count_ = 0;
    CpuUsage::last_stat_time_ = {};
    CpuUsage::first_cpu_snapshot_ = {0, 0};
    CpuUsage::second_cpu_snapshot_ = {0, 0};
    CpuUsage::cpu_usage_ = 0.0f;
    // Same order as in NetInfoUpdate: the device goes before the reader it points to.
    g_net_device_ptr.reset();
    g_net_reader.reset();
}

SensorSystemInfo LocalSystemInfoCollect::GetSensorSystemInfo() {
    // Held to the return, so that no other collection can add a sample between this thread's
    // NetInfoUpdate and its last getter.
    const auto lock = SystemInfoCollect::CollectionLock();
    SystemInfoCollect collect;
    SensorSystemInfo info;
    collect.NetInfoUpdate();
    std::tie(info.storageUsed, info.storageTotal) = collect.StorageInfo();
    info.cpuUsage = collect.GetCPuUsage();
    info.memoryUtilization = collect.MemoryUtilization();
    const std::int32_t upTime = collect.UpTime();
    info.upTime = upTime < 0 ? 0 : static_cast<std::uint64_t>(upTime);
    info.dataOutPerSecond = collect.getDataOutPerSecond();
    info.dataOutAverage = collect.getDataOutAverage();
    info.dataOutMax = collect.getDataOutMax();
    info.dataOutTotal = collect.getDataOutTotal();
    info.errorsOutTotal = collect.getErrorsOutTotal();
    info.dropsOutTotal = collect.getDropsOutTotal();
    info.dataInPerSecond = collect.getDataInPerSecond();
    info.dataInAverage = collect.getDataInAverage();
    info.dataInMax = collect.getDataInMax();
    info.dataInTotal = collect.getDataInTotal();
    info.errorsInTotal = collect.getErrorsInTotal();
    info.dropsInTotal = collect.getDropsInTotal();
    return info;
}

bool EnableRealtime() {
    return SetPolicy(SCHED_FIFO);
}

bool DisableRealtime() {
    return SetPolicy(SCHED_OTHER);
}

}  // namespace Quorvane
