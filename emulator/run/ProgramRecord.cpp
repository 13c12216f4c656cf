#include "emulator/run/ProgramRecord.h"

#include "common/runtime/FileSystem.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace Quorvane::emulator {

std::optional<std::uint64_t> ProcessStartTick(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) {
        return std::nullopt;
    }
    // The name in parentheses may hold spaces; fields count from after its last ')'.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    char state = 0;
    fields >> state;
    if (state == 'Z' || state == 'X') {
        return std::nullopt;
    }
    // After the state: 18 fields up to starttime (field 22 of the line).
    for (int i = 0; i < 18 && fields >> field; ++i) {
    }
    std::uint64_t tick = 0;
    if (!(fields >> tick)) {
        return std::nullopt;
    }
    return tick;
}

std::string ProcessExecutable(pid_t pid) {
    std::string target(4096, '\0');
    const ssize_t length =
        ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target.data(), target.size() - 1);
    if (length <= 0) {
        return {};
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

std::optional<RecordedProgram> DescribeProcess(pid_t pid) {
    const auto tick = ProcessStartTick(pid);
    std::string executable = ProcessExecutable(pid);
    if (!tick || executable.empty()) {
        return std::nullopt;
    }
    return RecordedProgram{pid, *tick, std::move(executable)};
}

std::vector<RecordedProgram> ReadProgramRecord(const std::string& file) {
    std::vector<RecordedProgram> programs;
    std::ifstream in(file);
    std::string line;
    // A record names a run's few programs; anything longer is no record of ours.
    while (programs.size() < 1000 && std::getline(in, line)) {
        std::istringstream fields(line);
        RecordedProgram program;
        if (!(fields >> program.pid >> program.start_tick) || program.pid <= 1) {
            continue;
        }
        fields.get();
        std::getline(fields, program.executable);
        if (!program.executable.empty() && program.executable.front() == '/') {
            programs.push_back(program);
        }
    }
    return programs;
}

bool WriteProgramRecord(const std::string& file, const std::vector<RecordedProgram>& programs) {
    std::string text;
    for (const RecordedProgram& program : programs) {
        text += std::to_string(program.pid) + " " + std::to_string(program.start_tick) + " " +
                program.executable + "\n";
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    return utility::filesystem::WriteFileAtomically(file, text);
}

bool IsStillRunning(const RecordedProgram& program) {
    const auto now = DescribeProcess(program.pid);
    return now && now->start_tick == program.start_tick && now->executable == program.executable;
}

bool StopRecordedProgram(const RecordedProgram& program, std::chrono::milliseconds grace) {
    if (!IsStillRunning(program)) {
        return true;
    }
    ::kill(program.pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!IsStillRunning(program)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (IsStillRunning(program)) {
        ::kill(program.pid, SIGKILL);
    }
    for (int i = 0; i < 250 && IsStillRunning(program); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !IsStillRunning(program);
}

}  // namespace Quorvane::emulator
