#pragma once

#include <string>

namespace Quorvane {

// One process of the sensor, with its processor share taken once at
// construction so that sorting never reads its files again.
class Process {
public:
    explicit Process(int pid);

    int Pid() const { return pid_; }
    std::string User() const;
    std::string Command() const;
    std::string Ram() const;
    // Seconds after boot at which it started, not its age.
    long UpTime() const;
    // Processor seconds over its age in whole seconds; 0 for a process of age 0.
    float CpuUtilization() const { return cpu_share_; }
    // Higher processor share first.
    bool operator<(const Process& other) const { return cpu_share_ > other.cpu_share_; }

private:
    int pid_;
    float cpu_share_ = 0.0f;
};

}  // namespace Quorvane
