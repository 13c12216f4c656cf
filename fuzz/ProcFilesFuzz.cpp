// The kernel's text files the system figures read: any program chooses its
// own process name and command line, so every reader gets arbitrary bytes.
// The input is cut at 0xFF bytes into the files of a temporary device root.

#include "Quorvane/system/CPUSnapshot.h"
#include "Quorvane/system/DevReader.h"
#include "Quorvane/system/Device.h"
#include "Quorvane/system/LinuxParser.h"
#include "Quorvane/system/System.h"
#include "Quorvane/system/SystemInfoCollect.h"
#include "common/runtime/DevicePlatform.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {
    "/proc/stat",       "/proc/meminfo",
    "/proc/uptime",     "/proc/version",
    "/etc/os-release",  "/etc/passwd",
    "/proc/42/stat",    "/proc/42/status",
    "/proc/42/cmdline", "/sys/class/net/eth9/statistics/rx_bytes",
};

struct Root {
    Root() {
        // Ten files are written per input: in memory when the machine offers it.
        const fs::path folder =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (folder / "quorvane-procfiles-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path = pattern;
        for (const char* file : kFiles) {
            fs::create_directories(fs::path(path + file).parent_path());
        }
        Quorvane::platform::DevicePlatform::SetDeviceRoot(path);
    }
    ~Root() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool Fraction(float value) {
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Root root;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    std::string stat;
    for (std::size_t i = 0; i < std::size(kFiles); ++i) {
        const std::size_t end = start <= input.size() ? input.find('\xFF', start) : std::string::npos;
        const std::string part =
            start <= input.size() ? input.substr(start, end == std::string::npos ? end : end - start) : "";
        std::ofstream(root.path + kFiles[i], std::ios::binary | std::ios::trunc) << part;
        if (i == 0) {
            stat = part;
        }
        start = end == std::string::npos ? input.size() + 1 : end + 1;
    }

    const Quorvane::CPUSnapshot snapshot(stat);
    Check(snapshot.Entries().size() <= stat.size());
    Check(Fraction(Quorvane::LinuxParser::MemoryUtilization()));
    Quorvane::System system;
    Check(Fraction(system.Cpu().Utilization()));
    for (const Quorvane::Process& process : system.Processes()) {
        Check(std::isfinite(process.CpuUtilization()) && process.CpuUtilization() >= 0.0f);
        process.User();
        process.Command();
        process.Ram();
    }
    system.OperatingSystem();
    system.Kernel();
    system.RunningProcesses();
    system.TotalProcesses();
    Quorvane::LinuxParser::CpuUtilization();
    Quorvane::Format::ElapsedTime(system.UpTime());

    Quorvane::DevReaderLinuxSys reader("eth9");
    Quorvane::Device device(&reader);
    device.update();
    std::ofstream(root.path + kFiles[std::size(kFiles) - 1], std::ios::trunc) << stat.substr(0, 24);
    device.update();
    const Quorvane::Statistics& statistics = device.getStatistics();
    Check(statistics.history.size() <= 2);
    return 0;
}
