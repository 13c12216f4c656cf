/*
 * Answers each system figure by asking LinuxParser anew, and keeps only the process list, which is
 * rebuilt and sorted in place on request.
 */
#include "Quorvane/system/System.h"

#include "Quorvane/system/LinuxParser.h"

#include <algorithm>

namespace Quorvane {

std::vector<Process>& System::Processes() {
    processes_.clear();
    for (const int pid : LinuxParser::Pids()) {
        processes_.emplace_back(pid);
    }
    std::sort(processes_.begin(), processes_.end());
    return processes_;
}

float System::MemoryUtilization() const {
    return LinuxParser::MemoryUtilization();
}
long System::UpTime() const {
    return LinuxParser::UpTime();
}
int System::TotalProcesses() const {
    return LinuxParser::TotalProcesses();
}
int System::RunningProcesses() const {
    return LinuxParser::RunningProcesses();
}
std::string System::Kernel() const {
    return LinuxParser::Kernel();
}
std::string System::OperatingSystem() const {
    return LinuxParser::OperatingSystem();
}

namespace Format {

// Hours are not wrapped into days and grow past two digits: 3725 gives 01:02:05 and 360000 gives
// 100:00:00. A negative count is not handled.
std::string ElapsedTime(long seconds) {
    const auto twoDigits = [](long value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    return twoDigits(seconds / 3600) + ":" + twoDigits((seconds % 3600) / 60) + ":" + twoDigits(seconds % 60);
}

}  // namespace Format
}  // namespace Quorvane
