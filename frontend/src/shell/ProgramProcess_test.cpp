// The program as its own process on the private X server and network: one
// instance per user, a lock that a killed instance leaves free, and the run
// against Vek on the simulated head up to the restart after the backend is
// lost.

#include "common/desktop/SingleInstanceGuard.h"
#include "common/desktop/testing/ChildProcessSanitizer.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// The process that holds the program's lock, from the lock file.
qint64 LockHolder() {
    QFile file(QString::fromStdString(SingleInstanceGuard::LockPath("quorvane_frontend")));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return file.readAll().trimmed().toLongLong();
}

bool Alive(qint64 pid) {
    // A detached process may be our child in the namespace: reap it when it ends.
    ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

void StopProcess(qint64 pid) {
    if (!Alive(pid)) {
        return;
    }
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    testing::WaitFor([&] { return !Alive(pid); }, 30s);
}

QStringList CommandLineOf(qint64 pid) {
    QFile file(QString("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList parts;
    for (const QByteArray& part : file.readAll().split('\0')) {
        if (!part.isEmpty()) {
            parts << QString::fromLocal8Bit(part);
        }
    }
    return parts;
}

class ProgramProcess : public ::testing::Test {
protected:
    void Start(QProcess& process, const QStringList& arguments) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setProcessEnvironment(
            testing::WithSanitizerLog(sanitizer_, QProcessEnvironment::systemEnvironment()));
        // Started from elsewhere: the program finds its files beside itself.
        process.setWorkingDirectory(QDir::tempPath());
        process.start(QUORVANE_FRONTEND_EXECUTABLE, arguments);
        ASSERT_TRUE(process.waitForStarted(30000));
    }
    // Owned here: an assertion that ends a test early must not leave the
    // tear-down with processes of a finished scope.
    QProcess& NewProcess() {
        started_.push_back(std::make_unique<QProcess>());
        return *started_.back();
    }
    void TearDown() override {
        for (const auto& process : started_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(30000);
            }
        }
        StopProcess(LockHolder());
        for (const auto& process : started_) {
            sanitizer_.Check("quorvane_frontend", testing::ExitWaitStatus(*process));
        }
    }
    testing::TestFolder folder_;
    testing::ChildSanitizer sanitizer_{folder_ / "frontend.sanitizer"};
    std::vector<std::unique_ptr<QProcess>> started_;
};

TEST_F(ProgramProcess, ASecondInstanceEndsWithMinusOneAndAKilledOneLeavesTheLockFree) {
    QProcess& first = NewProcess();
    Start(first, {});
    ASSERT_TRUE(testing::WaitFor([&] { return LockHolder() == first.processId(); }, 60s))
        << first.readAll().data();

    QProcess& second = NewProcess();
    Start(second, {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 255);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first instance is not disturbed";

    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(30000));
    QProcess& third = NewProcess();
    Start(third, {});
    EXPECT_TRUE(testing::WaitFor([&] { return LockHolder() == third.processId(); }, 60s))
        << "a crashed instance never locks the program out";
    EXPECT_EQ(third.state(), QProcess::Running);
}

// Ctrl-C or a stop request closes the program as its window's close does:
// status 0, and the lock is free for the next start.
TEST_F(ProgramProcess, SigintAndSigtermCloseTheProgramWithStatusZero) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QProcess& program = NewProcess();
        Start(program, {});
        ASSERT_TRUE(testing::WaitFor([&] { return LockHolder() == program.processId(); }, 60s))
            << program.readAll().data();
        // The start page is up once its event loop runs.
        testing::WaitFor([] { return false; }, 2s);
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(60000));
        const QByteArray output = program.readAll();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.data();
        EXPECT_EQ(program.exitCode(), 0) << output.data();
        EXPECT_TRUE(output.contains(signal == SIGINT ? "Closing on SIGINT" : "Closing on SIGTERM"))
            << output.data();
        EXPECT_FALSE(Alive(LockHolder())) << "the lock is given up";
    }
}

// The maximised main window, as the screen shows it: the frame's grey title
// bar across the screen and the ribbon's dark rows under it.
bool MainWindowOnScreen(QImage* shot) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return false;
    }
    const QImage image = screen->grabWindow(0).toImage();
    if (image.isNull()) {
        return false;
    }
    *shot = image;
    const auto titleRows = testing::RowsOfColour(image, QColor(0x61, 0x65, 0x6A), 6, image.width() * 3 / 4);
    const auto darkRows = testing::RowsOfColour(image, QColor(59, 64, 69), 6, image.width() / 2);
    return titleRows.size() >= 20 && darkRows.size() >= 20;
}

TEST_F(ProgramProcess, ConnectsShowsTheMainWindowAndRestartsAtTheStartPageWhenVekIsLost) {
    testing::DesktopVek vek;
    ASSERT_TRUE(vek.WaitForAnnouncement(120s, true)) << vek.Log();

    QProcess& program = NewProcess();
    Start(program, {"127.0.0.1"});
    QByteArray output;
    auto read = [&] {
        output += program.readAll();
        return output;
    };
    // The start-up page connects to the preset address and hands over to the main window.
    QImage shot;
    ASSERT_TRUE(testing::WaitFor([&] { return MainWindowOnScreen(&shot); }, 120s))
        << read().data() << vek.Log();
    const QString folder = QString(QUORVANE_SCREENSHOT_DIR) + "/ProgramProcess";
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/main_window_connected.png", "PNG"));
    const qint64 firstPid = program.processId();
    EXPECT_EQ(LockHolder(), firstPid);

    EXPECT_FALSE(read().contains("cannot read")) << "the string tables lie beside the program\n"
                                                 << output.data();

    vek.Stop(SIGKILL);
    ASSERT_TRUE(program.waitForFinished(120000)) << read().data();
    read();
    EXPECT_TRUE(output.contains("Sensor system is disconnected!")) << output.data();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // The new instance holds the lock, runs without arguments and shows the start page.
    qint64 restarted = 0;
    ASSERT_TRUE(testing::WaitFor(
        [&] {
            restarted = LockHolder();
            return restarted != 0 && restarted != firstPid && Alive(restarted);
        },
        60s));
    const QStringList commandLine = CommandLineOf(restarted);
    ASSERT_EQ(commandLine.size(), 1) << commandLine.join(" ").toStdString();
    EXPECT_TRUE(commandLine[0].endsWith("quorvane_frontend"));
    StopProcess(restarted);
    EXPECT_FALSE(Alive(restarted));
}

}  // namespace
}  // namespace Quorvane::ui
