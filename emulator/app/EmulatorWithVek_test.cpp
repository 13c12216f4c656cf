#include "common/desktop/LocalizedDock.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/ScreenPixels.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/WidgetFrame.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/testing/ChildSanitizer.h"
#include "common/testing/TestFolder.h"
#include "emulator/app/EmulatorOptions.h"
#include "emulator/app/Management.h"
#include "emulator/app/QuorvaEmulatorApp.h"
#include "emulator/app/SceneManager.h"
#include "emulator/run/SceneRunner.h"

#include <Poco/DateTime.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace Quorvane::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scene as the desktop program's export writes it: the shipped data
// folder, its device type "emulator", deflated into "<name>_<model>.zip".
void WriteScene(const fs::path& folder, const std::string& name) {
    const fs::path source = fs::path(QUORVANE_DEFAULT_DATA_DIR) / "Data";
    fs::create_directories(folder);
    std::ofstream archive(folder / (name + "_X7.zip"), std::ios::binary);
    Poco::Zip::Compress compress(archive, true);
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string relative = "Data/" + fs::relative(entry.path(), source).string();
        std::string bytes = ReadWhole(entry.path());
        if (relative == "Data/Vek/DeviceInfo.json") {
            const std::string from = "\"device_type\":\"sensor\"";
            const auto at = bytes.find(from);
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, from.size(), "\"device_type\":\"emulator\"");
        }
        std::istringstream in(bytes);
        compress.addFile(in, Poco::DateTime(), Poco::Path(relative, Poco::Path::PATH_UNIX),
                         Poco::Zip::ZipCommon::CM_DEFLATE, Poco::Zip::ZipCommon::CL_NORMAL);
    }
    compress.close();
    std::ofstream(folder / "S.txt") << "The shipped data folder\nas an emulator";
}

class EmulatorWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend and the desktop program the launcher starts inherit this.
        inherited_.emplace(sanitizer_);
        frame_options_ = WidgetFrame::DefaultOptions();
        dock_options_ = DockOptions();
        WriteScene(Base() / "EmulatorScene" / "Shipped", "Shipped");
        LauncherOptions() = {QString::fromStdString(folder_.Path()), VEK_EXECUTABLE,
                             QUORVANE_FRONTEND_EXECUTABLE, STRIPCAM_LIBRARY_DIR};
        settings::SettingManager::StartUp();
        ApplyEmulatorLook();
    }
    void TearDown() override {
        if (frame_ != nullptr) {
            CloseEmulatorWindow(frame_);
        }
        settings::SettingManager::ShutDown();
        WidgetFrame::DefaultOptions() = frame_options_;
        DockOptions() = dock_options_;
        utility::SetScreenPixelsScaled(false);
        LauncherOptions() = {};
        inherited_.reset();
        sanitizer_.Check("a program of the scene", std::nullopt);
    }
    fs::path Base() const { return fs::path(folder_.Path()); }

    testing::TestFolder folder_;
    const testing::ChildSanitizer sanitizer_{(fs::path(folder_.Path()) / "scene.sanitizer").string()};
    std::optional<testing::InheritedSanitizerLog> inherited_;
    WidgetFrameOptions frame_options_;
    LocalizedDockOptions dock_options_;
    WidgetFrame* frame_ = nullptr;
};

TEST_F(EmulatorWithVek, ADoubleClickRunsVekAndTheDesktopProgramWhichConnectsAndItsEndStopsVek) {
    frame_ = OpenEmulatorWindow();
    Management* panel = QuorvaEmulatorApp::Instance().Panel();
    QTreeWidgetItem* row = panel->Tree()->findItems("Shipped", Qt::MatchExactly, 0).value(0);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(testing::WaitFor([&] { return panel->isVisible(); }, 30s));
    QSignalSpy requested(panel, &Management::RunRequested);
    const QPoint centre = panel->Tree()->visualItemRect(row).center();
    QTest::mouseClick(panel->Tree()->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(panel->Tree()->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(testing::WaitFor([&] { return requested.count() == 1; }, 60s));
    ASSERT_TRUE(requested.at(0).at(0).toBool());
    EXPECT_NE(ReadWhole(Base() / "Data/Vek/DeviceInfo.json").find("\"emulator\""), std::string::npos);

    emulator::SceneRunner& runner = SceneManager::Instance().Runner();
    const fs::path frontendLog = Base() / "Logs/quorvane_frontend.log";
    const fs::path vekLog = Base() / "Logs/Vek.log";
    // The sensor logs the desktop program's connection; the start-up page
    // prints none of its own.
    const bool connected = testing::WaitFor(
        [&] { return ReadWhole(vekLog).find("desktop program connected from node") != std::string::npos; },
        120s);
    ASSERT_TRUE(connected) << ReadWhole(frontendLog) << ReadWhole(vekLog);
    EXPECT_FALSE(testing::SaveScreenshot(frame_, "launcher_running").isEmpty());
    const qint64 vek = runner.ProcessId("Vek");
    const qint64 frontend = runner.ProcessId("quorvane_frontend");
    ASSERT_GT(vek, 0);
    ASSERT_GT(frontend, 0);

    const auto closed = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(frontend), SIGTERM);
    ASSERT_TRUE(testing::WaitFor([&] { return !runner.IsRunning(); }, 60s));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
    std::cout << "Vek stopped " << took.count() << " ms after the desktop program was closed" << std::endl;
    EXPECT_NE(::kill(static_cast<pid_t>(vek), 0), 0) << "Vek is gone";
}

}  // namespace
}  // namespace Quorvane::ui
