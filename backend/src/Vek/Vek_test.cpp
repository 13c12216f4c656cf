// Starts the real backend program on a private data folder.

#include "Quorvane/core/TestFolder.h"
#include "Vek/VekTestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace Quorvane::testing;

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
    PrepareMainSensorFolder(root.Path());
    const std::string out = root / "stdout.txt";
    VekProcess vek({"--root_dir", root.Path()}, out);
    for (const char* line : {"CoreModule::BeginMainLoop", "BatchCmdModule::BeginMainLoop"}) {
        EXPECT_TRUE(WaitFor(vek, [&] { return ReadAll(out).find(line) != std::string::npos; },
                            std::chrono::seconds(30)))
            << line << "\n" << ReadAll(out);
    }
    EXPECT_TRUE(vek.Running());
}

struct StopCase {
    int signal;
    const char* name;
    bool mainSensor;  // a stand-alone main sensor reaches run time; an assist waits in the handshake
};

void PrintTo(const StopCase& stop, std::ostream* out) {
    *out << stop.name << (stop.mainSensor ? " at run time" : " in the handshake");
}

class VekStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(VekStop, StopsItsWorkersInOrderAndEndsWithStatusZero) {
    const StopCase stop = GetParam();
    Quorvane::testing::TestFolder root;
    if (stop.mainSensor) {
        PrepareMainSensorFolder(root.Path());
    } else {
        PrepareAssistSensorFolder(root.Path());
    }
    const std::string out = root / "stdout.txt";
    const std::string log = root / "data/logs/rotating.txt";
    VekProcess vek({"--root_dir", root.Path()}, out);
    const std::string phase = stop.mainSensor ? "hub: entering the run time phase" : "hub: entering the handshake phase";
    ASSERT_TRUE(WaitFor(vek, [&] { return ReadAll(log).find(phase) != std::string::npos; }, std::chrono::seconds(60)))
        << ReadAll(out);

    vek.Signal(stop.signal);
    const std::optional<int> status = vek.WaitForExit(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "still running\n" << ReadAll(out);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status << "\n" << ReadAll(out);

    const std::string text = ReadAll(log);
    const std::string last = "shut down (" + std::string(stop.name) + ")\n";
    EXPECT_EQ(text.rfind(last), text.size() - last.size()) << "the log ends with the stop\n" << text;
    const std::size_t logic = text.find("hub: logic worker stopped");
    EXPECT_NE(logic, std::string::npos) << text;
    if (stop.mainSensor) {
        EXPECT_LT(text.find("hub: core worker stopped"), logic) << "the logic worker, with camera and transport, last";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, VekStop,
                         ::testing::Values(StopCase{SIGINT, "SIGINT", true}, StopCase{SIGTERM, "SIGTERM", true},
                                           StopCase{SIGINT, "SIGINT", false}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name) + (info.param.mainSensor ? "AtRunTime" : "InHandshake");
                         });

INSTANTIATE_TEST_SUITE_P(RootOption, VekStartUp,
                         ::testing::Values(std::vector<std::string>{"--root_dir", "<root>"},
                                           std::vector<std::string>{"--root_dir=<root>"},
                                           std::vector<std::string>{"-r", "<root>"}));

}  // namespace
