#include "Quorvane/system/Process.h"

#include "Quorvane/system/LinuxParser.h"

#include <cmath>

namespace Quorvane {

Process::Process(int pid) : pid_(pid) {
    const long age = LinuxParser::UpTime() - LinuxParser::UpTime(pid);
    if (age > 0) {
        const float share = static_cast<float>(LinuxParser::ActiveJiffies(pid)) / static_cast<float>(age);
        cpu_share_ = std::isfinite(share) ? share : 0.0f;
    }
}

std::string Process::User() const {
    return LinuxParser::User(pid_);
}
std::string Process::Command() const {
    return LinuxParser::Command(pid_);
}
std::string Process::Ram() const {
    return LinuxParser::Ram(pid_);
}
long Process::UpTime() const {
    return LinuxParser::UpTime(pid_);
}

}  // namespace Quorvane
