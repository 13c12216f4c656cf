/*
 * Tests the runner with real processes: copies of one recording stub take the place of the scene's
 * programs and append their start and stop lines to a common log. The fixture builds the program
 * folder, points the stub at the log through the environment and collects the names from
 * ProgramStarted. Tests start a plan, end a program or stop the runner, then compare the log, the
 * signals and the record file. Start lines are compared sorted because the processes race to write
 * them, while stop lines are compared in order because the runner waits for each end.
 */
#include "emulator/run/SceneRunner.h"

#include "common/desktop/testing/GuiTesting.h"
#include "common/testing/ChildSanitizer.h"
#include "common/testing/TestFolder.h"
#include "emulator/run/ProgramRecord.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace Quorvane::emulator {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A temporary program folder with the recording stand-in installed as the
// backend, the desktop program and the scene's master program.
class SceneRunnerStubs : public ::testing::Test {
protected:
    // Each role gets its own copy of the stub under its own path, so that log lines and executable
    // paths tell the programs apart.
    void SetUp() override {
        for (const fs::path& program :
             {Base() / "Vek", Base() / "quorvane_frontend", Base() / "Data/master/Master"}) {
            fs::create_directories(program.parent_path());
            fs::copy_file(QUORVANE_RECORDING_STUB, program);
        }
        fs::create_directories(Base() / "Data/A");
        fs::create_directories(Base() / "Data/B");
        // Set in the test's own environment, which the started processes inherit because the
        // runner gives them no other.
        qputenv("QUORVANE_STUB_LOG", QByteArray::fromStdString((Base() / "stub.log").string()));
        runner_.SetGrace(5000ms);
        QObject::connect(&runner_, &SceneRunner::ProgramStarted,
                         [this](const QString& name) { started_.push_back(name.toStdString()); });
    }
    // Stops the programs first, so that none outlives the test and its folder. The variables are
    // cleared for all tests alike, since a leftover one would change how the stub behaves in the
    // next.
    void TearDown() override {
        runner_.StopNow();
        qunsetenv("QUORVANE_STUB_LOG");
        qunsetenv("QUORVANE_STUB_IGNORE_TERM");
        qunsetenv("QUORVANE_STUB_SANITIZER_REPORT");
    }

    fs::path Base() const { return fs::path(folder_.Path()) / "program"; }
    ProgramPaths Paths() const {
        const QString base = QString::fromStdString(Base().string());
        return {base, base + "/Vek", base + "/quorvane_frontend", "", base + "/Logs"};
    }
    // A log not yet written gives no lines, so waiting conditions can call this before the first
    // program has started.
    std::vector<std::string> Log() const {
        std::ifstream in(Base() / "stub.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // A started program writes its line on its own time, so lines of programs
    // started one after the other may come in either order; the runner's
    // order is that of its ProgramStarted signals.
    std::vector<std::string> SortedStartLines() const {
        std::vector<std::string> lines = LinesStartingWith("start");
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> lines) {
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : Log()) {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test.
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    // Waits for both the signal and the lines, because RunStarted only says that the processes
    // were started, not that they have written anything.
    bool StartAndWait(const std::vector<std::string>& assists) {
        QSignalSpy started(&runner_, &SceneRunner::RunStarted);
        runner_.Start(PlanRun(Paths(), assists));
        // Backend and desktop program make two; a scene with assists also has the master. No
        // assists give 2, the assists A and B give 2 + 3 = 5.
        const std::size_t expected = assists.size() + (assists.empty() ? 2 : 3);
        return testing::WaitFor(
            [&] { return started.count() == 1 && LinesStartingWith("start").size() >= expected; }, 30s);
    }
    bool WaitForRunEnd() {
        return testing::WaitFor([&] { return !runner_.IsRunning(); }, 60s);
    }
    void EndProgram(const QString& name) {
        const qint64 pid = runner_.ProcessId(name);
        // The assertion returns from this helper before the kill. That matters for pid 0, with
        // which kill would signal the whole process group of the test.
        ASSERT_GT(pid, 0) << name.toStdString();
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    }

    // The order of the members counts: runner_ is built from the folder's path, and it is
    // destroyed first, while the list its signal handler writes to and the folder still exist.
    testing::TestFolder folder_;
    std::vector<std::string> started_;
    SceneRunner runner_{
        QString::fromStdString((fs::path(folder_.Path()) / "program" / "Logs" / "running.txt").string())};
};

TEST_F(SceneRunnerStubs, StandaloneStartsTheBackendThenTheDesktopProgramAndItsEndStopsTheBackend) {
    ASSERT_TRUE(StartAndWait({}));
    const std::string base = Base().string();
    EXPECT_EQ(started_, (std::vector<std::string>{"Vek", "quorvane_frontend"}));
    EXPECT_EQ(SortedStartLines(), Sorted({"start Vek " + base + " --root_dir " + base,
                                          "start quorvane_frontend " + base + " 127.0.0.1 emulator"}));
    // The record is rewritten each time a program reports its start, before ProgramStarted goes
    // out, so both are listed by now.
    EXPECT_EQ(ReadProgramRecord((Base() / "Logs/running.txt").string()).size(), 2u);
    EndProgram("quorvane_frontend");
    ASSERT_TRUE(WaitForRunEnd());
    // Not sorted: the backend is terminated only after the desktop program's end has been noticed,
    // so the order of these lines is fixed.
    EXPECT_EQ(LinesStartingWith("stop"),
              (std::vector<std::string>{"stop quorvane_frontend " + base, "stop Vek " + base}));
    EXPECT_TRUE(ReadProgramRecord((Base() / "Logs/running.txt").string()).empty());
    EXPECT_TRUE(fs::exists(Base() / "Logs/Vek.log"));
}

// The programs of a scene get the environment of the one who runs it: a
// sanitizer's report of the backend lands in the test's log and fails it.
TEST_F(SceneRunnerStubs, AReportOfAProgramItStartedReachesTheSanitizerLogOfTheTest) {
    const testing::ChildSanitizer sanitizer((fs::path(folder_.Path()) / "scene.sanitizer").string(),
                                            testing::SanitizerKind::Address);
    {
        // Needed only while the programs start, since a process takes its environment along at its
        // start. It may end before StopNow does.
        const testing::InheritedSanitizerLog inherited(sanitizer);
        qputenv("QUORVANE_STUB_SANITIZER_REPORT", "Vek");
        ASSERT_TRUE(StartAndWait({}));
    }
    runner_.StopNow();
    // The inner check is meant to fail here: the macro passes only if exactly one non-fatal
    // failure with this text is raised.
    EXPECT_NONFATAL_FAILURE(sanitizer.Check("the scene's programs", std::nullopt),
                            "AddressSanitizer: heap-use-after-free");
}

// Covers the full plan with two assists, where the stop order is not simply the start order
// reversed: A starts before B and also stops before it.
TEST_F(SceneRunnerStubs, AssistsMasterBackendAndDesktopProgramStartInOrderAndStopInOrder) {
    ASSERT_TRUE(StartAndWait({"A", "B"}));
    const std::string base = Base().string();
    EXPECT_EQ(started_, (std::vector<std::string>{"A", "B", "Master", "Vek", "quorvane_frontend"}));
    // Both assists and the main backend run the same executable, so only the working folder and
    // the root_dir argument tell their lines apart.
    EXPECT_EQ(SortedStartLines(), Sorted({
                                      "start Vek " + base + "/Data/A --root_dir " + base + "/Data/A",
                                      "start Vek " + base + "/Data/B --root_dir " + base + "/Data/B",
                                      "start Master " + base + "/Data/master Master",
                                      "start Vek " + base + " --root_dir " + base,
                                      "start quorvane_frontend " + base + " 127.0.0.1 emulator",
                                  }));
    EndProgram("quorvane_frontend");
    ASSERT_TRUE(WaitForRunEnd());
    // Backend, master, then the assists in list order, one after the other.
    EXPECT_EQ(LinesStartingWith("stop"),
              (std::vector<std::string>{"stop quorvane_frontend " + base, "stop Vek " + base,
                                        "stop Master " + base + "/Data/master",
                                        "stop Vek " + base + "/Data/A", "stop Vek " + base + "/Data/B"}));
}

// The mirror case of ending the desktop program: the backend's line comes first because it ended
// by itself, and the desktop program heads the queue of the rest.
TEST_F(SceneRunnerStubs, TheBackendsEndStopsTheDesktopProgramAndTheOthers) {
    ASSERT_TRUE(StartAndWait({"A"}));
    EndProgram("Vek");  // the main backend: the assist's program has the name "A"
    ASSERT_TRUE(WaitForRunEnd());
    const std::string base = Base().string();
    EXPECT_EQ(
        LinesStartingWith("stop"),
        (std::vector<std::string>{"stop Vek " + base, "stop quorvane_frontend " + base,
                                  "stop Master " + base + "/Data/master", "stop Vek " + base + "/Data/A"}));
}

TEST_F(SceneRunnerStubs, StopNowEndsEveryProgramAndAStubbornOneIsKilledAfterTheGrace) {
    qputenv("QUORVANE_STUB_IGNORE_TERM", "Master");
    // Shorter than the fixture's value, because StopNow waits it out in full for the program that
    // ignores its terminate.
    runner_.SetGrace(2000ms);
    ASSERT_TRUE(StartAndWait({"A"}));
    std::vector<qint64> pids;
    // The pids are taken before the stop, as ProcessId gives 0 once the run is gone.
    for (const char* name : {"A", "Master", "Vek", "quorvane_frontend"}) {
        pids.push_back(runner_.ProcessId(name));
    }
    runner_.StopNow();
    EXPECT_FALSE(runner_.IsRunning());
    for (const qint64 pid : pids) {
        // No start tick means that the process no longer exists, so this checks the system itself
        // and not the runner's own state.
        EXPECT_FALSE(ProcessStartTick(static_cast<pid_t>(pid))) << pid;
    }
    // Four programs ran, but a killed process gets no chance to write its stop line, which leaves
    // 4 - 1 = 3.
    EXPECT_EQ(LinesStartingWith("stop").size(), 3u) << "the master ignored its terminate and was killed";
}

TEST_F(SceneRunnerStubs, WhatAnEarlierLauncherLeftIsStoppedFirstButASameNamedProgramElsewhereIsNot) {
    fs::create_directories(fs::path(folder_.Path()) / "elsewhere");
    const fs::path other = fs::path(folder_.Path()) / "elsewhere" / "Vek";
    fs::copy_file(QUORVANE_RECORDING_STUB, other);
    // Two processes started outside the runner: one from the program folder, as an earlier
    // launcher would leave it, and one of the same name from another folder.
    QProcess stale;
    QProcess sameName;
    stale.setWorkingDirectory(QString::fromStdString(Base().string()));
    stale.start(QString::fromStdString((Base() / "Vek").string()), {"stale"});
    sameName.start(QString::fromStdString(other.string()), {"elsewhere"});
    ASSERT_TRUE(stale.waitForStarted(30000));
    ASSERT_TRUE(sameName.waitForStarted(30000));
    ASSERT_TRUE(testing::WaitFor([&] { return LinesStartingWith("start").size() == 2; }, 30s));
    auto staleRecord = DescribeProcess(static_cast<pid_t>(stale.processId()));
    auto otherRecord = DescribeProcess(static_cast<pid_t>(sameName.processId()));
    ASSERT_TRUE(staleRecord && otherRecord);
    // A line whose executable no longer matches its pid is not acted on.
    otherRecord->executable = staleRecord->executable;
    // The second line carries the pid and start tick of the other program but the path of the
    // stale one. Only the comparison of executables can spare it.
    ASSERT_TRUE(WriteProgramRecord((Base() / "Logs/running.txt").string(), {*staleRecord, *otherRecord}));

    // The log already holds two start lines, which satisfies the count in StartAndWait. The new
    // programs' lines therefore need the separate wait for four below.
    ASSERT_TRUE(StartAndWait({})) << ::testing::PrintToString(Log());
    EXPECT_TRUE(testing::WaitFor([&] { return stale.state() == QProcess::NotRunning; }, 30s));
    EXPECT_EQ(sameName.state(), QProcess::Running);
    // The started programs write their own lines on their own time.
    ASSERT_TRUE(testing::WaitFor([&] { return LinesStartingWith("start").size() >= 4; }, 30s))
        << ::testing::PrintToString(Log());
    // Expected are the two early starts at 0 and 1, the stale program's stop at 2 and the run's
    // own starts from 3 on.
    const auto log = Log();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[2], "stop Vek " + Base().string()) << "the stale copy stops before the run starts";
    EXPECT_EQ(log[3].rfind("start ", 0), 0u);
    EXPECT_EQ(started_, (std::vector<std::string>{"Vek", "quorvane_frontend"}));
    sameName.terminate();
    sameName.waitForFinished(30000);
}

TEST_F(SceneRunnerStubs, ARerunWaitsForTheFirstRunAndItsEndLeavesTheNewRunAlone) {
    ASSERT_TRUE(StartAndWait({}));
    // Created after the first run has started, so it counts the second run's signal alone.
    QSignalSpy started(&runner_, &SceneRunner::RunStarted);
    runner_.Start(PlanRun(Paths(), {}));
    ASSERT_TRUE(testing::WaitFor([&] { return started.count() == 1; }, 60s));
    ASSERT_TRUE(testing::WaitFor([&] { return LinesStartingWith("start").size() == 4; }, 30s));
    const auto log = Log();
    // Two starts, two stops and two starts again. The stops at 2 and 3 show that the second run
    // began only after the first had ended.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.begin() + 4),
              (std::vector<std::string>{"stop quorvane_frontend " + Base().string(),
                                        "stop Vek " + Base().string()}));
    // Give any late handler of the first run its chance to act.
    testing::WaitFor([] { return false; }, 1000ms);
    // A handler left from the first run would show here as a stopped program or a third stop line.
    EXPECT_TRUE(runner_.IsRunning());
    EXPECT_GT(runner_.ProcessId("Vek"), 0);
    EXPECT_GT(runner_.ProcessId("quorvane_frontend"), 0);
    EXPECT_EQ(LinesStartingWith("stop").size(), 2u);
}

TEST_F(SceneRunnerStubs, AProgramThatCannotStartIsReportedAndTheOthersStart) {
    // With its file gone the master fails to start, which must not hold up the backend and desktop
    // program that come after it in the plan.
    fs::remove(Base() / "Data/master/Master");
    QSignalSpy failed(&runner_, &SceneRunner::ProgramFailed);
    QSignalSpy started(&runner_, &SceneRunner::RunStarted);
    runner_.Start(PlanRun(Paths(), {"A"}));
    // Three start lines, from A, Vek and the desktop program. RunStarted still comes, as a failed
    // program counts as dealt with.
    ASSERT_TRUE(testing::WaitFor(
        [&] { return started.count() == 1 && LinesStartingWith("start").size() == 3; }, 30s));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "Master");
    // The reason names the program's path and what the system said.
    const QString reason = failed.at(0).at(1).toString();
    EXPECT_TRUE(reason.contains(QString::fromStdString((Base() / "Data/master/Master").string())))
        << reason.toStdString();
    EXPECT_TRUE(reason.contains("No such file")) << reason.toStdString();
    EXPECT_EQ(LinesStartingWith("start").size(), 3u);
}

// The desktop program would only wait on an empty start page and cover the
// warning: without the main backend it is not started and the others stop.
TEST_F(SceneRunnerStubs, AMainBackendThatCannotStartIsReportedAndTheDesktopProgramIsNotStarted) {
    // The assist runs the same backend program, so it cannot start either.
    ProgramPaths paths = Paths();
    // The assist A fails first and the run goes on, the master starts, then the main backend fails
    // and the run stops. That gives two failures and one started program.
    paths.backend = QString::fromStdString((Base() / "missing" / "Vek").string());
    QSignalSpy failed(&runner_, &SceneRunner::ProgramFailed);
    QSignalSpy ended(&runner_, &SceneRunner::RunEnded);
    runner_.Start(PlanRun(paths, {"A"}));
    // Waits for RunEnded, because RunStarted does not come in a run that stops before the end of
    // its plan.
    ASSERT_TRUE(testing::WaitFor([&] { return ended.count() == 1; }, 60s)) << failed.count();
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(0).at(0).toString(), "A");
    EXPECT_EQ(failed.at(1).at(0).toString(), "Vek");
    const QString reason = failed.at(1).at(1).toString();
    EXPECT_TRUE(reason.contains(paths.backend)) << reason.toStdString();
    EXPECT_EQ(started_, (std::vector<std::string>{"Master"}));
    EXPECT_TRUE(LinesStartingWith("start quorvane_frontend").empty());
    // The master started before it is stopped again.
    EXPECT_EQ(LinesStartingWith("stop"),
              (std::vector<std::string>{"stop Master " + (Base() / "Data/master").string()}));
    EXPECT_FALSE(runner_.IsRunning());
    EXPECT_TRUE(ReadProgramRecord((Base() / "Logs/running.txt").string()).empty());
}

}  // namespace
}  // namespace Quorvane::emulator
