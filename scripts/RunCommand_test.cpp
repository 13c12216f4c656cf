// The run command as a user starts it on a desktop: the backend on the
// simulated head and the desktop program, which connects by itself; Ctrl-C
// ends both. Runs scripts/run.sh on this build as it is (nothing rebuilt).

#include "common/desktop/testing/ChildProcessSanitizer.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// The name of a running process, empty once it is gone.
std::string ProcessName(pid_t pid) {
    std::string name = ReadFile("/proc/" + std::to_string(pid) + "/comm");
    while (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

// The processes whose parent is the given one.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // "pid (comm) state ppid ...": the name may hold spaces, the last ')' ends it.
        const std::string stat = ReadFile(entry.path().string() + "/stat");
        const std::size_t end = stat.rfind(')');
        if (end == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(end + 1));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) {
            children.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return children;
}

class RunCommand : public ::testing::Test {
protected:
    void TearDown() override {
        if (run_.state() != QProcess::NotRunning) {
            run_.kill();
            run_.waitForFinished(60000);
        }
        for (pid_t pid : programs_) {
            if (!ProcessName(pid).empty()) {
                ::kill(pid, SIGKILL);
            }
        }
        sanitizer_.Check("run.sh or a program it started", Quorvane::testing::ExitWaitStatus(run_));
    }

    std::string RunDir() const { return folder_ / "run"; }
    std::string Output() {
        output_ += run_.readAll().toStdString();
        return output_;
    }
    std::string Context() {
        return "\nrun.sh:\n" + Output() + "\ndesktop program:\n" +
               ReadFile(RunDir() + "/data/logs/desktop.txt");
    }

    Quorvane::testing::TestFolder folder_;
    // The run command's programs inherit its sanitizer options.
    Quorvane::testing::ChildSanitizer sanitizer_{folder_ / "run.sanitizer"};
    QProcess run_;
    std::string output_;
    std::vector<pid_t> programs_;
};

TEST_F(RunCommand, WithADisplayTheDesktopProgramConnectsToTheBackendAndCtrlCEndsBoth) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the test runs on its private X server";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUORVANE_RUN_PREBUILT", QUORVANE_PREBUILT_DIR);
    environment.insert("QUORVANE_RUN_DIR", QString::fromStdString(RunDir()));
    environment.remove("QUORVANE_RUN_DESKTOP");
    run_.setProcessEnvironment(Quorvane::testing::WithSanitizerLog(sanitizer_, environment));
    run_.setProcessChannelMode(QProcess::MergedChannels);
    run_.start("bash", QStringList{QUORVANE_RUN_SCRIPT});
    ASSERT_TRUE(run_.waitForStarted(60000));
    const pid_t script = static_cast<pid_t>(run_.processId());

    // Both programs come up as children of the run command.
    ASSERT_TRUE(WaitUntil(
        [&] {
            programs_ = ChildrenOf(script);
            int found = 0;
            for (pid_t pid : programs_) {
                const std::string name = ProcessName(pid);
                found += name == "Vek" || name == "quorvane_fronte" ? 1 : 0;
            }
            return found == 2;
        },
        180s))
        << Context();

    // The desktop program says it connected, the backend that a desktop program joined.
    const std::string backendLog = RunDir() + "/data/logs/rotating.txt";
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ReadFile(RunDir() + "/data/logs/desktop.txt")
                       .find("connected to the sensor at 127.0.0.1") != std::string::npos;
        },
        240s))
        << Context();
    EXPECT_TRUE(WaitUntil(
        [&] { return ReadFile(backendLog).find("desktop program connected from node") != std::string::npos; },
        120s))
        << Context();

    // Ctrl-C: the run command ends both and itself with status 0.
    ASSERT_EQ(::kill(script, SIGINT), 0);
    ASSERT_TRUE(run_.waitForFinished(180000)) << Context();
    EXPECT_EQ(run_.exitStatus(), QProcess::NormalExit) << Context();
    EXPECT_EQ(run_.exitCode(), 0) << Context();
    for (pid_t pid : programs_) {
        const std::string name = ProcessName(pid);
        EXPECT_TRUE(name != "Vek" && name != "quorvane_fronte") << name << " " << pid << " still runs";
    }
    EXPECT_NE(ReadFile(backendLog).find("shut down (SIGINT)"), std::string::npos) << ReadFile(backendLog);
    EXPECT_NE(Output().find("Stopping the desktop program, then Vek"), std::string::npos) << Context();
    // Each program's own end: the desktop program closes as its window's
    // close does, the backend shuts down, both with status 0.
    EXPECT_NE(Output().find("The desktop program ended (status 0)"), std::string::npos) << Context();
    EXPECT_NE(Output().find("Vek ended (status 0)"), std::string::npos) << Context();
}

}  // namespace
