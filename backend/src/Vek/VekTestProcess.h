#pragma once

// Starts the real backend program as a child process for tests.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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
    VekProcess(const std::vector<std::string>& arguments, const std::string& stdoutPath) {
        pid_ = ::fork();
        if (pid_ == 0) {
            std::FILE* out = std::freopen(stdoutPath.c_str(), "w", stdout);
            (void)out;
            std::vector<char*> argv;
            std::string program = VEK_EXECUTABLE;
            argv.push_back(program.data());
            std::vector<std::string> copies = arguments;
            // The simulated camera library this build made.
            copies.push_back("--camera_lib_dir");
            copies.push_back(STRIPCAM_LIBRARY_DIR);
            for (auto& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~VekProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

inline bool WaitFor(const VekProcess& vek, const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        if (!vek.Running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// A data folder with the shipped defaults and a stand-alone main sensor
// layout (the shipped layout is an assist sensor waiting for its main).
inline void PrepareMainSensorFolder(const std::string& root) {
    std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, root, std::filesystem::copy_options::recursive);
    std::ofstream(root + "/Data/Vek/Settings.json") << R"({"global_setting":{"list":[{
        "guid":"0B523227-910C-4B98-A736-BBC1E5E12EA4",
        "sensor_layout":{"main_sensor":true,"main_sensor_id":"00000000","row_index":0,"column_index":0,
        "master_id":0,"accelerator":{"is_accelerator_joined":false,"accelerator_ip":"","sensor_ip":""},
        "master_info":{"existed":false,"device_id":""}}}]}})";
}

}  // namespace Quorvane::testing
