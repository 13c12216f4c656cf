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

INSTANTIATE_TEST_SUITE_P(RootOption, VekStartUp,
                         ::testing::Values(std::vector<std::string>{"--root_dir", "<root>"},
                                           std::vector<std::string>{"--root_dir=<root>"},
                                           std::vector<std::string>{"-r", "<root>"}));

}  // namespace
