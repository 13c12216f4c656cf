// The emulator's whole road with the built programs, as a user takes it, on a
// private X server and network: a sensor on the simulated head (two plates)
// records profiles, the desktop program exports the scene from its system
// dialog, the emulator launcher imports and runs it, and the desktop program
// the launcher starts plays the recorded frames.
// Closing the launcher ends every program it started. Each step is driven
// through the programs' automation sockets and leaves its screenshot in
// <build>/screenshots/program/.

#include "common/desktop/testing/ChildProcessSanitizer.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/ProgramDriver.h"
#include "common/desktop/testing/SceneHeights.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <optional>

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

QString Screenshots() {
    return QString(QUORVANE_SCREENSHOT_DIR) + "/program";
}

// A program started with its automation socket, and its output.
class DrivenProgram {
public:
    void Start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               const QString& socket) {
        sanitizer_.emplace(socket.toStdString() + ".sanitizer");
        process_.setProcessEnvironment(WithSanitizerLog(*sanitizer_, environment));
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, arguments);
        started_ = process_.waitForStarted(60000);
        connected_ = started_ && driver.Connect(socket, 180s);
    }
    // A program another one started: only its socket.
    void Attach(const QString& socket, std::chrono::seconds limit) {
        connected_ = driver.Connect(socket, limit);
    }
    // A sanitizer's report of the program, or of one it started, fails the test.
    ~DrivenProgram() {
        Kill();
        if (sanitizer_) {
            sanitizer_->Check(process_.program().toStdString(), ExitWaitStatus(process_));
        }
    }
    bool Ready() const { return connected_; }
    void Kill() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(60000);
        }
    }
    bool Ended(std::chrono::seconds limit) {
        return process_.state() == QProcess::NotRunning ||
               process_.waitForFinished(static_cast<int>(limit.count() * 1000));
    }
    qint64 Pid() const { return process_.processId(); }
    std::string Output() {
        output_ += process_.readAll();
        return output_.toStdString();
    }
    // The screen under the window of the named widget.
    QString Shot(const QString& name, const QString& widget) {
        const QString path = Screenshots() + "/" + name + ".png";
        const QJsonObject answer = driver.Ask({{"do", "screenshot"}, {"path", path}, {"name", widget}});
        EXPECT_TRUE(answer["ok"].toBool())
            << name.toStdString() << ": " << answer["error"].toString().toStdString();
        return path;
    }
    QString TextOf(const QString& name) {
        const auto widget = driver.First(name);
        return widget ? (*widget)["text"].toString() : QString();
    }
    bool Enabled(const QString& name) {
        const auto widget = driver.First(name);
        return widget && (*widget)["enabled"].toBool();
    }

    ProgramDriver driver;

private:
    std::optional<ChildSanitizer> sanitizer_;
    QProcess process_;
    QByteArray output_;
    bool started_ = false;
    bool connected_ = false;
};

// The start page lists the sensor on this machine; Connect opens the main window.
::testing::AssertionResult ConnectToTheSensor(DrivenProgram& desktop) {
    ProgramDriver& driver = desktop.driver;
    if (!WaitUntil([&] { return driver.Rows("device_tree").join('\n').contains("127.0.0.1"); }, 180s) ||
        !WaitUntil([&] { return desktop.Enabled("connect_button"); }, 120s)) {
        return ::testing::AssertionFailure() << "the start page offers no sensor to connect to";
    }
    if (!driver.Act("click", "connect_button") ||
        !WaitUntil([&] { return driver.Shown("SCAN_3D_PANEL"); }, 180s)) {
        return ::testing::AssertionFailure() << "no main window after Connect";
    }
    return ::testing::AssertionSuccess();
}

// The plot's report, drawn in profile mode with at least that many frames.
bool ProfilesDrawn(ProgramDriver& driver, int frames) {
    const QJsonObject frame = driver.Invoke("ProfilerVisualView", "PlotFrame");
    return frame["ok"].toBool() && frame["mode"].toInt() == 1 && frame["drawn"].toBool() &&
           frame["profile_frames"].toInt() >= frames;
}

// The live processes whose parent is pid.
std::vector<pid_t> ChildrenOf(qint64 pid) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == pid &&
            state != 'Z') {
            children.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

bool Gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true;
    }
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

class EmulatorRoad : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(Screenshots()); }
    QString Path(const std::string& relative) const { return QString::fromStdString(folder_ / relative); }

    TestFolder folder_;
};

TEST_F(EmulatorRoad,
       ASensorsRecordingExportedByTheDesktopPlaysInTheSceneTheLauncherImportsAndItsCloseEndsTheRun) {
    std::ofstream(folder_ / "plates.json") << kTwoPlateScene;
    const QString sceneAnswer = Path("exports/road.zip");
    QDir().mkpath(Path("exports"));
    {
        // The sensor records while it measures; the desktop program exports.
        DesktopVek vek(
            [](const std::string& root) {
                const std::string exparam = root + "/Data/Vek/exparam.txt";
                ASSERT_EQ(std::system(
                              (std::string(STRIPCAM_WRITE_EXPARAM) + " " + exparam + " > /dev/null").c_str()),
                          0);
            },
            {"STRIPCAM_SCENE=" + (folder_ / "plates.json")});
        ASSERT_TRUE(vek.WaitForAnnouncement(180s, true)) << vek.Log();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVANE_AUTOMATION", Path("desktop.socket"));
        DrivenProgram desktop;
        desktop.Start(QUORVANE_FRONTEND_EXECUTABLE, {}, environment, Path("desktop.socket"));
        ASSERT_TRUE(desktop.Ready()) << desktop.Output();
        ProgramDriver& driver = desktop.driver;
        ASSERT_TRUE(ConnectToTheSensor(desktop)) << desktop.Output();
        if (!driver.Shown("SCAN_CONTROL")) {
            ASSERT_TRUE(driver.Act("click", "action_panelctrl_scan"));
            ASSERT_TRUE(WaitUntil([&] { return driver.Shown("SCAN_CONTROL"); }, 60s));
        }
        ASSERT_TRUE(driver.Act("click", "Profile", "SCAN_CONTROL"));
        ASSERT_TRUE(WaitUntil([&] { return ProfilesDrawn(driver, 3); }, 120s)) << desktop.Output();

        // Record, then stop recording and measuring, and save the job. The
        // buttons' tool tips say what a click does next.
        ASSERT_TRUE(WaitUntil([&] { return desktop.Enabled("action_recordctrl_back"); }, 60s));
        ASSERT_TRUE(driver.Act("click", "action_recordctrl_back"));
        ASSERT_TRUE(
            WaitUntil([&] { return desktop.TextOf("action_recordctrl_label_sumframe").toInt() >= 20; }, 120s))
            << "recorded: " << desktop.TextOf("action_recordctrl_label_sumframe").toStdString() << ", "
            << EnabledTip(driver, "action_recordctrl_back").toStdString();
        ASSERT_TRUE(ClickAway(driver, "action_recordctrl_back", "Stop Record", 120s));
        ASSERT_TRUE(ClickAway(driver, "action_recordctrl_play", "Stop", 120s));
        EXPECT_EQ(EnabledTip(driver, "action_recordctrl_play"), "Play");
        desktop.Shot("road_sensor_recorded", "SCAN_3D_PANEL");

        // The system dialog: its job page saves the job, its Emulator page
        // exports the scene.
        ASSERT_TRUE(driver.Act("click", "Manage"));
        ASSERT_TRUE(WaitUntil([&] { return driver.Shown("page_list"); }, 60s));
        int saveButton = -1;
        const QJsonArray saves = driver.Find("Save");
        for (int i = 0; i < saves.size() && saveButton < 0; ++i) {
            if (saves[i].toObject()["class"].toString() == "QPushButton") {
                saveButton = i;
            }
        }
        ASSERT_GE(saveButton, 0) << QJsonDocument(saves).toJson().toStdString();
        ASSERT_TRUE(driver.Act("click", "Save", {}, {{"index", saveButton}}))
            << driver.Last()["error"].toString().toStdString();
        std::this_thread::sleep_for(3s);
        ASSERT_TRUE(driver.Act("click", "page_list", {}, {{"entry", "Emulator"}}))
            << driver.Last()["error"].toString().toStdString();
        ASSERT_TRUE(WaitUntil([&] { return driver.Shown("btnUploading"); }, 60s));
        ASSERT_TRUE(driver.Act("click", "btnUploading"));
        ASSERT_TRUE(WaitUntil([&] { return driver.Shown("fileNameEdit"); }, 60s))
            << "no file dialog; windows: "
            << QJsonDocument(driver.Ask({{"do", "windows"}})).toJson().toStdString();
        ASSERT_TRUE(driver.Act("type", "fileNameEdit", {}, {{"text", sceneAnswer}}));
        ASSERT_TRUE(driver.Act("key", "fileNameEdit", {}, {{"key", "Return"}}));
        ASSERT_TRUE(WaitUntil(
            [&] { return desktop.TextOf("export_result").startsWith("The scene was written to"); }, 180s))
            << desktop.TextOf("export_result").toStdString() << desktop.Output() << vek.Log();
        desktop.Shot("road_desktop_exported", "btnUploading");
        desktop.Kill();
        vek.Stop(SIGTERM);
    }
    ASSERT_TRUE(fs::is_regular_file(folder_ / "exports/road/S.txt"));

    // The launcher imports the scene folder and runs it; the desktop program
    // it starts inherits the automation variable the launcher does not use.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUORVANE_EMULATOR_AUTOMATION", Path("launcher.socket"));
    environment.insert("QUORVANE_AUTOMATION", Path("played.socket"));
    DrivenProgram launcher;
    launcher.Start(QUORVANE_EMULATOR_EXECUTABLE,
                   {"--base-folder", Path("launcher"), "--backend", VEK_EXECUTABLE, "--frontend",
                    QUORVANE_FRONTEND_EXECUTABLE, "--camera-lib-dir", STRIPCAM_LIBRARY_DIR},
                   environment, Path("launcher.socket"));
    ASSERT_TRUE(launcher.Ready()) << launcher.Output();
    ProgramDriver& scenes = launcher.driver;
    const auto rows = [&] {
        QStringList names;
        for (const QJsonValue& row :
             scenes.Ask({{"do", "items"}, {"class", "QTreeWidget"}})["rows"].toArray()) {
            names << row.toObject()["columns"].toArray()[0].toString();
        }
        return names;
    };
    ASSERT_TRUE(scenes.Act("click", "Import Scene"));
    ASSERT_TRUE(WaitUntil([&] { return scenes.Shown("fileNameEdit"); }, 60s));
    ASSERT_TRUE(scenes.Act("type", "fileNameEdit", {}, {{"text", Path("exports/road")}}));
    ASSERT_TRUE(scenes.Act("key", "fileNameEdit", {}, {{"key", "Return"}}));
    ASSERT_TRUE(WaitUntil([&] { return rows().contains("road"); }, 120s))
        << rows().join(", ").toStdString()
        << QJsonDocument(scenes.Ask({{"do", "windows"}})).toJson().toStdString();
    launcher.Shot("road_launcher_imported", "Import Scene");

    QJsonObject run{{"do", "double_click"}, {"class", "QTreeWidget"}, {"entry", "road"}};
    ASSERT_TRUE(scenes.Ask(run)["ok"].toBool());
    DrivenProgram playedView;
    playedView.Attach(Path("played.socket"), 240s);
    ASSERT_TRUE(playedView.Ready()) << launcher.Output();
    ASSERT_TRUE(ConnectToTheSensor(playedView)) << launcher.Output();
    ASSERT_TRUE(WaitUntil([&] { return playedView.Enabled("action_recordctrl_play"); }, 120s));
    // The emulator starts in play-back; its box only shows it.
    const auto playback = playedView.driver.First("action_recordctrl_playback");
    ASSERT_TRUE(playback);
    EXPECT_TRUE((*playback)["checked"].toBool());
    ASSERT_TRUE(playedView.driver.Act("click", "action_recordctrl_play"));
    ASSERT_TRUE(WaitUntil([&] { return ProfilesDrawn(playedView.driver, 3); }, 180s))
        << QJsonDocument(playedView.driver.Invoke("ProfilerVisualView", "PlotFrame")).toJson().toStdString();
    // The ribbon shows the emulated machine's memory load; the emulator has
    // no head temperature, which must not cost the other figures.
    const auto memoryShown = [&] {
        const auto memory = playedView.driver.First("action_sensor_memory");
        return memory ? (*memory)["text"].toString().toDouble() : 0.0;
    };
    EXPECT_TRUE(WaitUntil([&] { return memoryShown() > 0.0; }, 60s)) << memoryShown();
    ExpectViewAtSceneHeights(playedView.driver, Screenshots() + "/road_emulator_playing.png");
    // The record played through, one frame back holds still for the shot.
    const auto drawnFrames = [&] {
        return playedView.driver.Invoke("ProfilerVisualView", "PlotFrame")["profile_frames"].toInt();
    };
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto play = playedView.driver.First("action_recordctrl_play");
            return play && (*play)["tooltip"].toString() == "Play" &&
                   playedView.Enabled("action_recordctrl_back");
        },
        120s));
    const int beforeStep = drawnFrames();
    ASSERT_TRUE(playedView.driver.Act("click", "action_recordctrl_back"));
    ASSERT_TRUE(WaitUntil([&] { return drawnFrames() > beforeStep; }, 60s));
    std::this_thread::sleep_for(1s);
    EXPECT_GE(drawnFrames(), 3);
    ExpectViewAtSceneHeights(playedView.driver, Screenshots() + "/road_emulator_played.png");

    // Closing the launcher ends the backend and the desktop program it started.
    const std::vector<pid_t> started = ChildrenOf(launcher.Pid());
    ASSERT_GE(started.size(), 2u) << "the backend and the desktop program";
    ASSERT_TRUE(scenes.Act("click", "btnMenu_Close"));
    EXPECT_TRUE(launcher.Ended(120s)) << launcher.Output();
    for (const pid_t pid : started) {
        EXPECT_TRUE(WaitUntil([&] { return Gone(pid); }, 60s))
            << "process " << pid << " outlives the launcher";
    }
}

}  // namespace
}  // namespace Quorvane::testing
