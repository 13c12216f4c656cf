#pragma once

#include <string>
#include <vector>

// Facts about the sensor's Linux system and its processes, read anew on
// every call from the files below "/proc/", "/etc/os-release" and
// "/etc/passwd" (below the system files root). A file that cannot be read, or
// holds no matching entry, gives the empty result: "", an empty list or 0.
namespace Quorvane::LinuxParser {

inline const std::string kProcDirectory{"/proc/"};
inline const std::string kCmdlineFilename{"/cmdline"};
inline const std::string kCpuinfoFilename{"/cpuinfo"};
inline const std::string kStatusFilename{"/status"};
inline const std::string kStatFilename{"/stat"};
inline const std::string kUptimeFilename{"/uptime"};
inline const std::string kMeminfoFilename{"/meminfo"};
inline const std::string kVersionFilename{"/version"};
inline const std::string kOSPath{"/etc/os-release"};
inline const std::string kPasswordPath{"/etc/passwd"};

std::string OperatingSystem();
std::string Kernel();
std::vector<int> Pids();
// (MemTotal - MemFree) / MemTotal, 0 when either is missing or the total is 0.
float MemoryUtilization();
long UpTime();
// Processor times of all processors in whole seconds.
long Jiffies();
long ActiveJiffies();
long IdleJiffies();
// Processor seconds of one process and its waited-for children.
long ActiveJiffies(int pid);
std::vector<std::string> CpuUtilization();
int TotalProcesses();
int RunningProcesses();
std::string Command(int pid);
// "VmSize:" in units of 1000 kB; "0" without one.
std::string Ram(int pid);
std::string Uid(int pid);
std::string User(int pid);
// Seconds after boot at which the process started.
long UpTime(int pid);

// The clock-tick rate, asked anew on each call.
long ClockTicks();

}  // namespace Quorvane::LinuxParser
