#pragma once

// The record of the programs a run started (pid, start tick, executable),
// kept in a file so that a later launcher stops what an earlier one left
// running. Only a process whose executable and start tick still match its
// line is touched: never another program of the same name or a reused pid.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::emulator {

struct RecordedProgram {
    pid_t pid = 0;
    std::uint64_t start_tick = 0;
    std::string executable;
};

// The process's start time in clock ticks since boot (/proc/<pid>/stat), none when it is gone.
std::optional<std::uint64_t> ProcessStartTick(pid_t pid);
// Where /proc/<pid>/exe points, empty when unreadable.
std::string ProcessExecutable(pid_t pid);
// The record of a live process, none when it is gone.
std::optional<RecordedProgram> DescribeProcess(pid_t pid);

// One program per line; a missing or broken file holds none.
std::vector<RecordedProgram> ReadProgramRecord(const std::string& file);
bool WriteProgramRecord(const std::string& file, const std::vector<RecordedProgram>& programs);

// True while the process of the record is the one recorded.
bool IsStillRunning(const RecordedProgram& program);
// Terminates a still-running recorded process, kills it after grace; true
// when it is gone.
bool StopRecordedProgram(const RecordedProgram& program, std::chrono::milliseconds grace);

}  // namespace Quorvane::emulator
