#include "Quorvane/command/SystemFigures.h"

#include "Quorvane/core/DevicePlatform.h"
#include "Quorvane/core/FileSystem.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Quorvane::command {
namespace {

using Clock = std::chrono::steady_clock;

std::string ReadText(const std::string& absolutePath) {
    std::ifstream file(platform::DevicePlatform::DevicePath(absolutePath));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::uint64_t ReadCounter(const std::string& absolutePath) {
    const std::string text = ReadText(absolutePath);
    return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 10);
}

// (active, idle) jiffies of the aggregate "cpu" line; guest time counted
// as the caller asks.
std::pair<std::uint64_t, std::uint64_t> CpuJiffies(bool withGuest) {
    std::istringstream stat(ReadText("/proc/stat"));
    std::string label;
    std::uint64_t fields[10] = {};
    stat >> label;
    if (label != "cpu") {
        return {0, 0};
    }
    for (auto& field : fields) {
        stat >> field;
    }
    // user nice system idle iowait irq softirq steal guest guest_nice
    std::uint64_t active = fields[0] + fields[1] + fields[2] + fields[5] + fields[6] + fields[7];
    if (withGuest) {
        active += fields[8] + fields[9];
    }
    return {active, fields[3] + fields[4]};
}

float Fraction(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0f : static_cast<float>(static_cast<double>(part) / static_cast<double>(whole));
}

std::uint64_t MemInfoValue(const std::string& text, const std::string& key) {
    const auto at = text.find(key + ":");
    return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + key.size() + 1, nullptr, 10);
}

struct Direction {
    std::uint64_t last_bytes = 0;
    double average = 0.0;
    double max = 0.0;
    std::uint64_t samples = 0;
};

// Process-wide state of the two-snapshot CPU figure and the network rates;
// guarded by StateMutex().
struct CollectState {
    bool cpu_taken = false;
    Clock::time_point cpu_time;
    std::pair<std::uint64_t, std::uint64_t> cpu_snapshot;
    float cpu = 0.0f;
    bool net_taken = false;
    Clock::time_point net_time;
    Direction send;
    Direction receive;
};

std::mutex& StateMutex() {
    static std::mutex mutex;
    return mutex;
}

CollectState& State() {
    static CollectState state;
    return state;
}

// Rate since the last call, its running average and maximum.
void Rates(Direction& direction, std::uint64_t bytes, double seconds, bool first, float& now, float& average,
           float& max) {
    if (!first && seconds > 0.0 && bytes >= direction.last_bytes) {
        const double rate = static_cast<double>(bytes - direction.last_bytes) / seconds;
        ++direction.samples;
        direction.average += (rate - direction.average) / static_cast<double>(direction.samples);
        direction.max = std::max(direction.max, rate);
        now = static_cast<float>(rate);
    }
    direction.last_bytes = bytes;
    average = static_cast<float>(direction.average);
    max = static_cast<float>(direction.max);
}

}  // namespace

float SystemFigures::CpuUtilization() {
    const auto [active, idle] = CpuJiffies(false);
    return Fraction(active, active + idle);
}

float SystemFigures::MemoryUtilization() {
    const std::string text = ReadText("/proc/meminfo");
    const std::uint64_t total = MemInfoValue(text, "MemTotal");
    const std::uint64_t free = MemInfoValue(text, "MemFree");
    return total == 0 || free > total ? 0.0f : Fraction(total - free, total);
}

std::int64_t SystemFigures::UpTime() {
    const std::string text = ReadText("/proc/uptime");
    const double seconds = text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
    return seconds > 0.0 && seconds < 9e15 ? static_cast<std::int64_t>(seconds) : 0;
}

std::string SystemFigures::OperatingSystem() {
    std::istringstream release(ReadText("/etc/os-release"));
    std::string line;
    while (std::getline(release, line)) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            std::string name = line.substr(12);
            name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
            return name;
        }
    }
    return {};
}

std::string SystemFigures::Kernel() {
    std::string text = ReadText("/proc/sys/kernel/osrelease");
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

std::int32_t SystemFigures::RunningProcesses() {
    const std::string text = ReadText("/proc/stat");
    const auto at = text.find("procs_running ");
    if (at == std::string::npos) {
        return 0;
    }
    const long value = std::strtol(text.c_str() + at + 14, nullptr, 10);
    return value < 0 || value > 0x7fffffff ? 0 : static_cast<std::int32_t>(value);
}

std::vector<ProcessFigures> SystemFigures::Processes() {
    std::vector<ProcessFigures> processes;
    const std::string proc = platform::DevicePlatform::DevicePath("/proc");
    DIR* folder = opendir(proc.c_str());
    if (!folder) {
        return processes;
    }
    const long ticks = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
    const double systemUp = static_cast<double>(UpTime());
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            name.size() > 9) {
            continue;
        }
        ProcessFigures process;
        process.pid = std::atoi(name.c_str());
        const std::string base = "/proc/" + name;
        const std::string status = ReadText(base + "/status");
        const auto uidAt = status.find("Uid:");
        if (uidAt != std::string::npos) {
            const auto uid = static_cast<uid_t>(std::strtoul(status.c_str() + uidAt + 4, nullptr, 10));
            struct passwd record {};
            struct passwd* found = nullptr;
            char buffer[1024];
            if (getpwuid_r(uid, &record, buffer, sizeof buffer, &found) == 0 && found) {
                process.user = found->pw_name;
            }
        }
        process.ram = std::to_string(static_cast<std::uint64_t>(MemInfoValue(status, "VmSize") * 0.001));
        process.command = ReadText(base + "/cmdline");
        std::replace(process.command.begin(), process.command.end(), '\0', ' ');
        // Fields after the command's closing parenthesis: state is field 3.
        const std::string stat = ReadText(base + "/stat");
        const auto close = stat.rfind(')');
        if (close != std::string::npos) {
            std::istringstream fields(stat.substr(close + 2));
            std::vector<std::string> values;
            for (std::string value; fields >> value;) {
                values.push_back(value);
            }
            if (values.size() >= 20) {
                double cpuTicks = 0.0;
                for (int field = 11; field <= 14; ++field) {  // utime stime cutime cstime
                    cpuTicks += std::strtod(values[field].c_str(), nullptr);
                }
                const double start = std::strtod(values[19].c_str(), nullptr) / static_cast<double>(ticks);
                process.up_time = start < 2e9 ? static_cast<std::int32_t>(start) : 0;
                const double alive = systemUp - start;
                process.cpu_utilization =
                    alive > 0.0 ? static_cast<float>(cpuTicks / static_cast<double>(ticks) / alive) : 0.0f;
            }
        }
        processes.push_back(std::move(process));
    }
    closedir(folder);
    std::sort(processes.begin(), processes.end(), [](const ProcessFigures& a, const ProcessFigures& b) {
        return a.cpu_utilization > b.cpu_utilization;
    });
    return processes;
}

SensorSystemInfo SystemFigures::LocalSystemInfo() {
    SensorSystemInfo info;
    const auto now = Clock::now();
    const auto cpu = CpuJiffies(true);
    const std::string device = platform::DevicePlatform::GetNetworkInterfaceName();
    const std::string statistics = "/sys/class/net/" + device + "/statistics/";
    const std::uint64_t sent = ReadCounter(statistics + "tx_bytes");
    const std::uint64_t received = ReadCounter(statistics + "rx_bytes");
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        auto& state = State();
        if (!state.cpu_taken) {
            state.cpu_taken = true;
            state.cpu_time = now;
            state.cpu_snapshot = cpu;
        } else if (now - state.cpu_time >= std::chrono::seconds(2)) {
            const std::uint64_t active =
                cpu.first >= state.cpu_snapshot.first ? cpu.first - state.cpu_snapshot.first : 0;
            const std::uint64_t idle =
                cpu.second >= state.cpu_snapshot.second ? cpu.second - state.cpu_snapshot.second : 0;
            state.cpu = Fraction(active, active + idle);
            state.cpu_time = now;
            state.cpu_snapshot = cpu;
        }
        info.cpu = state.cpu;
        const double seconds = std::chrono::duration<double>(now - state.net_time).count();
        const bool first = !state.net_taken;
        Rates(state.send, sent, seconds, first, info.send_now, info.send_average, info.send_max);
        Rates(state.receive, received, seconds, first, info.receive_now, info.receive_average,
              info.receive_max);
        state.net_taken = true;
        state.net_time = now;
    }
    info.memory = MemoryUtilization();
    info.up_time = UpTime();
    info.send_total = static_cast<float>(sent);
    info.receive_total = static_cast<float>(received);
    info.send_errors = ReadCounter(statistics + "tx_errors");
    info.send_drops = ReadCounter(statistics + "tx_dropped");
    info.receive_errors = ReadCounter(statistics + "rx_errors");
    info.receive_drops = ReadCounter(statistics + "rx_dropped");

    std::string folder = utility::filesystem::GetWorkingDirectory();
    if (folder.empty()) {
        folder = platform::DevicePlatform::DevicePath("/data");
    }
    struct statvfs storage {};
    if (statvfs(folder.c_str(), &storage) == 0) {
        const std::uint64_t total = static_cast<std::uint64_t>(storage.f_blocks) * storage.f_frsize;
        const std::uint64_t free = static_cast<std::uint64_t>(storage.f_bfree) * storage.f_frsize;
        info.storage_total = static_cast<float>(total >> 20);
        info.storage_used = static_cast<float>((total - std::min(free, total)) >> 20);
    }
    return info;
}

}  // namespace Quorvane::command
