#pragma once

// For tests that start something which, once started, stays for the life of
// its process (the camera library): the test body runs in a new process of
// the same test executable, so no later test of this process finds it.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Quorvane::testing {

// True in the test process, once the current test has run in its own
// process (its failures are printed there and counted here); the caller
// then returns. False in that own process, where the body runs.
inline bool RanInItsOwnProcess(std::chrono::seconds timeout = std::chrono::seconds(240)) {
    static const char* const kMarker = "QUORVANE_OWN_PROCESS_TEST";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const char* marked = std::getenv(kMarker);
    if (marked != nullptr && name == marked) {
        return false;
    }
    std::error_code error;
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::vector<std::string> words = {executable, "--gtest_filter=" + name};
    std::vector<std::string> variables = {std::string(kMarker) + "=" + name};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::string(*variable).rfind(std::string(kMarker) + "=", 0) != 0) {
            variables.emplace_back(*variable);
        }
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    pid_t child = -1;
    if (error || ::posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        ADD_FAILURE() << "could not start " << name << " in its own process";
        return true;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (::waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << name << " did not end in its own process within " << timeout.count() << " s";
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << name << " failed in its own process (its output is above), status " << status;
    return true;
}

}  // namespace Quorvane::testing
