#pragma once

// Starts the real backend program as a child process for tests.

#include "common/testing/ChildSanitizer.h"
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
    // `environment` ("NAME=value") is added to the test's own for this process
    // only. Under a sanitizer the process's reports go to files beside
    // `stdoutPath`, and a report fails the test when the process ends.
    VekProcess(const std::vector<std::string>& arguments, const std::string& stdoutPath,
               const std::vector<std::string>& environment = {})
        : sanitizer_(std::filesystem::path(stdoutPath).replace_extension(".sanitizer").string()) {
        // Everything the child needs is made here: between fork and exec the
        // child of a threaded process may only make async-signal-safe calls.
        std::vector<std::string> copies{VEK_EXECUTABLE};
        copies.insert(copies.end(), arguments.begin(), arguments.end());
        // The simulated camera library this build made.
        copies.push_back("--camera_lib_dir");
        copies.push_back(STRIPCAM_LIBRARY_DIR);
        std::vector<char*> argv;
        for (auto& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = sanitizer_.ChildEnvironment(environment);
        std::vector<char*> envp;
        for (auto& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        const int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            Quorvane::utility::EndWithParent(parent);
            if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0)
                ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (out >= 0)
            ::close(out);
    }
    ~VekProcess() {
        if (Running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (pid_ > 0) {
            sanitizer_.Check("Vek (pid " + std::to_string(pid_) + ")",
                             ended_ ? std::optional<int>(status_) : std::nullopt);
        }
    }
    VekProcess(const VekProcess&) = delete;
    VekProcess& operator=(const VekProcess&) = delete;
    bool Running() const {
        if (pid_ <= 0 || ended_)
            return false;
        if (::waitpid(pid_, &status_, WNOHANG) == pid_)
            ended_ = true;
        return !ended_;
    }
    void Signal(int signalNumber) const {
        if (Running())
            ::kill(pid_, signalNumber);
    }
    // The wait status once the process has ended within `limit`.
    std::optional<int> WaitForExit(std::chrono::seconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (Running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended_)
            return std::nullopt;
        return status_;
    }

private:
    ChildSanitizer sanitizer_;
    pid_t pid_ = -1;
    mutable bool ended_ = false;
    mutable int status_ = 0;
};

inline bool WaitFor(const VekProcess& vek, const std::function<bool()>& condition,
                    std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        if (!vek.Running())
            break;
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
