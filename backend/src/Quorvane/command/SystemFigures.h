#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The system figures the status commands report, read from the proc and sys
// file systems below the device platform's root (a fixture folder in tests).
namespace Quorvane::command {

// CPU and memory as fractions 0..1, up time in seconds, storage in MiB,
// network rates in bytes per second and totals in bytes.
struct SensorSystemInfo {
    float cpu = 0.0f;
    float memory = 0.0f;
    std::int64_t up_time = 0;
    float storage_used = 0.0f;
    float storage_total = 0.0f;
    float send_now = 0.0f;
    float send_average = 0.0f;
    float send_max = 0.0f;
    float send_total = 0.0f;
    std::uint64_t send_errors = 0;
    std::uint64_t send_drops = 0;
    float receive_now = 0.0f;
    float receive_average = 0.0f;
    float receive_max = 0.0f;
    float receive_total = 0.0f;
    std::uint64_t receive_errors = 0;
    std::uint64_t receive_drops = 0;
};

struct ProcessFigures {
    std::int32_t pid = 0;
    std::string user;
    std::string command;
    std::string ram;  // kB of virtual memory / 1000, as decimal text
    std::int32_t up_time = 0;
    float cpu_utilization = 0.0f;
};

class SystemFigures {
public:
    // This device's figures. CPU compares two snapshots at least 2 s apart
    // and network rates the counters since the last call; both keep their
    // state for the whole process.
    static SensorSystemInfo LocalSystemInfo();
    // Since boot, from the "cpu" line of the stat file.
    static float CpuUtilization();
    static float MemoryUtilization();
    static std::int64_t UpTime();
    static std::string OperatingSystem();
    static std::string Kernel();
    static std::int32_t RunningProcesses();
    // Highest CPU utilisation first.
    static std::vector<ProcessFigures> Processes();
};

}  // namespace Quorvane::command
