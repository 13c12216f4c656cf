// Starts the real backend program on a private data folder.

#include "Quorvane/core/TestFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string ReadAll(const std::string& path) {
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

bool WaitFor(const VekProcess& vek, const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        if (!vek.Running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

class VekStartUp : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(VekStartUp, LogsIntoTheDataFolderAndKeepsRunning) {
    Quorvane::testing::TestFolder root;
    const std::string out = root / "stdout.txt";
    std::vector<std::string> arguments = GetParam();
    for (auto& a : arguments) {
        if (a == "<root>") a = root.Path();
        if (a == "--root_dir=<root>") a = "--root_dir=" + root.Path();
    }
    VekProcess vek(arguments, out);

    const std::string log = root / "data/logs/rotating.txt";
    ASSERT_TRUE(WaitFor(vek, [&] { return ReadAll(log).find("log initialize successfully!") != std::string::npos; },
                        std::chrono::seconds(30)))
        << "stdout: " << ReadAll(out);
    ASSERT_TRUE(WaitFor(vek, [&] { return ReadAll(out).find("Set Working Dir :\t" + root.Path() + "\n") !=
                                     std::string::npos; },
                        std::chrono::seconds(10)))
        << ReadAll(out);
    // The abnormal-exit record lands below the data folder, not in /data.
    ASSERT_TRUE(WaitFor(vek, [&] { return ReadAll(root / "data/AbnormalExitRecord.dat") == "1\n"; },
                        std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(vek.Running());
}

TEST(VekPhases, StandaloneMainSensorReachesRunTimeWithItsWorkers) {
    Quorvane::testing::TestFolder root;
    std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, root.Path(), std::filesystem::copy_options::recursive);
    std::ofstream(root / "Data/Vek/Settings.json") << R"({"global_setting":{"list":[{
        "guid":"0B523227-910C-4B98-A736-BBC1E5E12EA4",
        "sensor_layout":{"main_sensor":true,"main_sensor_id":"00000000","row_index":0,"column_index":0,
        "master_id":0,"accelerator":{"is_accelerator_joined":false,"accelerator_ip":"","sensor_ip":""},
        "master_info":{"existed":false,"device_id":""}}}]}})";
    const std::string out = root / "stdout.txt";
    VekProcess vek({"--root_dir", root.Path()}, out);
    for (const char* line : {"CoreModule::BeginMainLoop", "BatchCmdModule::BeginMainLoop"}) {
        EXPECT_TRUE(WaitFor(vek, [&] { return ReadAll(out).find(line) != std::string::npos; },
                            std::chrono::seconds(30)))
            << line << "\n" << ReadAll(out);
    }
    EXPECT_TRUE(vek.Running());
}

INSTANTIATE_TEST_SUITE_P(RootOption, VekStartUp,
                         ::testing::Values(std::vector<std::string>{"--root_dir", "<root>"},
                                           std::vector<std::string>{"--root_dir=<root>"},
                                           std::vector<std::string>{"-r", "<root>"}));

}  // namespace
