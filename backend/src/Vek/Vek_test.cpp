// Starts the real backend program on a private data folder.

#include "common/testing/RefusedFileTestSupport.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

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
    for (const char* line : {"CoreModule::BeginMainLoop", "BatchCmdModule::BeginMainLoop",
                             "PointCloudGenModule::OnStartUp", "PointCloudGenModule::BeginMainLoop"}) {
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

// What shows that the backend is where the case stops it. A stand-alone main
// sensor runs its workers' main loops from job synchronisation on, which
// goes on to run time at once; an assist sensor brings its network up at
// the end of layout initialisation and from then on waits in the handshake.
bool ReachedItsPhase(const StopCase& stop, const std::string& out, const std::string& log) {
    if (stop.mainSensor) {
        return ReadAll(out).find("[Quorvane INFO] CoreModule::BeginMainLoop") != std::string::npos;
    }
    return ReadAll(log).find("startup with ip address") != std::string::npos;
}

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
    ASSERT_TRUE(WaitFor(
        vek, [&] { return ReachedItsPhase(stop, out, log); }, std::chrono::seconds(60)))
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

// Something other than a readable settings file at the settings and
// localisation paths: the backend runs with the defaults as for a missing
// file (without its layout it waits as an assist sensor in the handshake,
// without its device record it stays unreachable) and still stops on SIGINT.
// The three settings files are read silently, so their refusal shows as the
// logic module's fall-back to the defaults; the update description and the
// localisation name the path they could not read. The settings are read one
// after another and a refused file ends that chain, and the localisation is
// read once a main sensor starts measuring, so each group holds paths that
// are all reached.
using RefusedGroup = std::vector<std::string>;

// What the log shows once the backend has met the refused file at `path`.
std::string RefusalTrace(const std::filesystem::path& root, const std::string& path) {
    for (const char* settings :
         {"Data/Vek/Settings.json", "Data/Vek/DeviceInfo.json", "Data/Vek/AdditionalInfo.json"}) {
        if (path == settings) {
            return "logic: the settings could not be loaded";
        }
    }
    return (root / path).string();
}

class VekRefusedSettings : public ::testing::TestWithParam<std::tuple<RefusedFile, RefusedGroup>> {};

TEST_P(VekRefusedSettings, StartsWithTheDefaultsAndStopsOnSigint) {
    const RefusedFile kind = std::get<0>(GetParam());
    const RefusedGroup& group = std::get<1>(GetParam());
    Quorvane::testing::TestFolder root;
    PrepareMainSensorFolder(root.Path());
    for (const std::string& path : group) {
        ASSERT_TRUE(PlantRefusedFile(root / path, kind)) << path;
    }
    const std::string out = root / "stdout.txt";
    const std::string log = root / "data/logs/rotating.txt";
    VekProcess vek({"--root_dir", root.Path()}, out);
    ASSERT_TRUE(WaitFor(
        vek,
        [&] {
            const std::string text = ReadAll(log);
            return std::all_of(group.begin(), group.end(), [&](const std::string& path) {
                return text.find(RefusalTrace(root.Path(), path)) != std::string::npos;
            });
        },
        std::chrono::seconds(90)))
        << "every refused file is met\n"
        << ReadAll(out) << ReadAll(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(vek.Running()) << ReadAll(log);
    vek.Signal(SIGINT);
    const std::optional<int> status = vek.WaitForExit(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "still running\n" << ReadAll(out);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status << "\n"
                                                                 << ReadAll(log);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, VekRefusedSettings,
    ::testing::Combine(::testing::Values(RefusedFile::Directory, RefusedFile::Fifo, RefusedFile::Oversized,
                                         RefusedFile::SymlinkLoop),
                       ::testing::Values(RefusedGroup{"Data/Vek/Settings.json", "Data/Vek/description"},
                                         RefusedGroup{"Data/Vek/AdditionalInfo.json"},
                                         RefusedGroup{"Data/Vek/DeviceInfo.json"},
                                         RefusedGroup{"Data/Localization/Localization.json"})),
    [](const ::testing::TestParamInfo<std::tuple<RefusedFile, RefusedGroup>>& info) {
        std::string name = RefusedFileName(std::get<0>(info.param));
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        const std::string first = std::get<1>(info.param).front();
        for (char c : first.substr(first.rfind('/') + 1)) {
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        }
        return name;
    });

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
