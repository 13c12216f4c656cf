#pragma once

// Starts the real backend program as a child process for tests.

#include "common/utility/EndWithParent.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::testing {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class VekProcess {
public:
    // `environment` ("NAME=value") is added to the test's own for this process only.
    VekProcess(const std::vector<std::string>& arguments, const std::string& stdoutPath,
               const std::vector<std::string>& environment = {}) {
        // Everything the child needs is made here: between fork and exec the
        // child of a threaded process may only make async-signal-safe calls.
        std::vector<std::string> copies{VEK_EXECUTABLE};
        copies.insert(copies.end(), arguments.begin(), arguments.end());
        // The simulated camera library this build made.
        copies.push_back("--camera_lib_dir");
        copies.push_back(STRIPCAM_LIBRARY_DIR);
        std::vector<char*> argv;
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        // A variable given here replaces the inherited one of its name.
        std::vector<std::string> variables(environment);
        for (char** inherited = environ; *inherited != nullptr; ++inherited) {
            if (!NamedIn(*inherited, environment))
                variables.emplace_back(*inherited);
        }
        std::vector<char*> envp;
        for (auto& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        const int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            Quorvane::utility::EndWithParent(parent);
            if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (out >= 0) ::close(out);
    }
    ~VekProcess() {
        if (Running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Running() const {
        if (pid_ <= 0 || ended_) return false;
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return !ended_;
    }
    void Signal(int signalNumber) const {
        if (Running()) ::kill(pid_, signalNumber);
    }
    // The wait status once the process has ended within `limit`.
    std::optional<int> WaitForExit(std::chrono::seconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (Running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended_) return std::nullopt;
        return status_;
    }

private:
    static bool NamedIn(const std::string& variable, const std::vector<std::string>& environment) {
        const std::string name = variable.substr(0, variable.find('=') + 1);
        for (const std::string& given : environment) {
            if (given.compare(0, name.size(), name) == 0)
                return true;
        }
        return false;
    }

    pid_t pid_ = -1;
    mutable bool ended_ = false;
    mutable int status_ = 0;
};

// The sanitizers' option variables of a child process that writes its
// reports to files "<prefix>.<pid>" instead of the test's output, the
// inherited options kept (a later option overrides an earlier one).
inline std::vector<std::string> SanitizerLogEnvironment(const std::string& prefix) {
    std::vector<std::string> variables;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* inherited = std::getenv(name);
        std::string options = inherited != nullptr ? inherited : "";
        if (!options.empty())
            options += ':';
        variables.push_back(std::string(name) + "=" + options + "log_path=" + prefix);
    }
    return variables;
}

// Every report written under `prefix` (see SanitizerLogEnvironment), each
// headed by its file's name; empty when there is none.
inline std::string SanitizerReports(const std::string& prefix) {
    const std::filesystem::path path(prefix);
    const std::string stem = path.filename().string() + ".";
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        if (entry.path().filename().string().rfind(stem, 0) == 0)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::string reports;
    for (const auto& file : files) {
        const std::string text = ReadAll(file.string());
        if (!text.empty())
            reports += "==== " + file.filename().string() + "\n" + text;
    }
    return reports;
}

inline bool WaitFor(const VekProcess& vek, const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        if (!vek.Running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// A data folder with the shipped defaults, a stand-alone main sensor.
inline void PrepareMainSensorFolder(const std::string& root) {
    std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, root, std::filesystem::copy_options::recursive);
}

// The shipped defaults with the layout of an assist sensor, which waits for
// its main sensor in the handshake.
inline void PrepareAssistSensorFolder(const std::string& root) {
    std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, root, std::filesystem::copy_options::recursive);
    std::ofstream(root + "/Data/Vek/Settings.json") << R"({"global_setting":{"list":[{
        "guid":"0B523227-910C-4B98-A736-BBC1E5E12EA4",
        "sensor_layout":{"main_sensor":false,"main_sensor_id":"","row_index":0,"column_index":0,
        "master_id":0,"accelerator":{"is_accelerator_joined":false,"accelerator_ip":"","sensor_ip":""},
        "master_info":{"existed":false,"device_id":""}}}]}})";
}

}  // namespace Quorvane::testing
