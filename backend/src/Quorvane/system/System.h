#pragma once

#include "Quorvane/system/Process.h"
#include "Quorvane/system/Processor.h"

#include <string>
#include <vector>

namespace Quorvane {

// System-wide figures of the sensor and its process list.
class System {
public:
    Processor& Cpu() { return cpu_; }
    // Rebuilt on every call, highest processor share first; valid until the next call.
    std::vector<Process>& Processes();
    float MemoryUtilization() const;
    long UpTime() const;
    int TotalProcesses() const;
    int RunningProcesses() const;
    std::string Kernel() const;
    std::string OperatingSystem() const;

private:
    Processor cpu_;
    std::vector<Process> processes_;
};

// Clock texts.
namespace Format {
// hours:minutes:seconds, each of at least two digits.
std::string ElapsedTime(long seconds);
}  // namespace Format

}  // namespace Quorvane
