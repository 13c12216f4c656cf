// The program's run in-process: its arguments, the start page's frame, the
// main window's placement and the end of a run that asks for a restart.

#include "shell/DesktopProgram.h"

#include "common/desktop/SingleInstanceGuard.h"
#include "common/desktop/WidgetFrame.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/runtime/TaskFlowManager.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// Runs each row through ParseProgramArguments in-process, so the expected values in the rows are
// the contract for the command line.
TEST(ProgramArgumentsTable, PresetEmulatorAndGeometry) {
    struct Case {
        QStringList arguments;
        QString preset;
        bool emulator;
        std::optional<QRect> geometry;
    };
    // The second argument counts as the emulator switch only when it is the last one: a trailing
    // "x" turns it off again. Geometry needs a non-empty preset and four numbers after it. "10",
    // "-20", "1024", "768" gives QRect(10, -20, 1024, 768), a fifth extra argument is ignored, and
    // "zero" or a missing height gives no geometry at all.
    const std::vector<Case> cases{
        {{}, "", false, std::nullopt},
        {{"127.0.0.1"}, "127.0.0.1", false, std::nullopt},
        {{"127.0.0.1", "emulator"}, "127.0.0.1", true, std::nullopt},
        {{"127.0.0.1", "emulator", "x"}, "127.0.0.1", false, std::nullopt},
        {{"", "emulator"}, "", true, std::nullopt},
        {{"192.168.1.5", "0", "0", "800", "600"}, "192.168.1.5", false, QRect(0, 0, 800, 600)},
        {{"192.168.1.5", "10", "-20", "1024", "768", "more"},
         "192.168.1.5",
         false,
         QRect(10, -20, 1024, 768)},
        {{"", "0", "0", "800", "600"}, "", false, std::nullopt},
        {{"192.168.1.5", "0", "0", "800"}, "192.168.1.5", false, std::nullopt},
        {{"192.168.1.5", "0"}, "192.168.1.5", false, std::nullopt},
        {{"192.168.1.5", "0", "zero", "800", "600"}, "192.168.1.5", false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the failing row by its joined arguments, as all rows share the same three checks.
        SCOPED_TRACE(c.arguments.join(" ").toStdString());
        const ProgramArguments parsed = ParseProgramArguments(c.arguments);
        EXPECT_EQ(parsed.preset, c.preset);
        EXPECT_EQ(parsed.emulator, c.emulator);
        EXPECT_EQ(parsed.geometry, c.geometry);
    }
}

TEST(ProgramArgumentsTable, SensorLanguageFollowsTheLocale) {
    EXPECT_EQ(SensorLanguageForLocale("zh_CN"), 183);
    // Near misses: "zh_TW" shows that the language part alone is not enough for 183, and the empty
    // name falls to 38 like any other locale.
    for (const char* other : {"en_US", "en_us", "zh_TW", "de_DE", ""}) {
        EXPECT_EQ(SensorLanguageForLocale(other), 38) << other;
    }
}

// Covers both ends of FinishRun: ordinary results pass through untouched, while the restart code
// becomes 0 after one relaunch.
TEST(ProgramEnd, OnlyRestartRelaunchesWithoutArgumentsAfterTheGuardIsFree) {
    const std::string key = "program_end_test";
    // These results are handed back as they are. The guard can be null here, and the relauncher
    // must not be called.
    for (const int result : {0, 1, -1}) {
        int launches = 0;
        EXPECT_EQ(DesktopProgram::FinishRun(result, nullptr,
                                            [&](const QString&, const QStringList&) {
                                                ++launches;
                                                return true;
                                            }),
                  result);
        EXPECT_EQ(launches, 0);
    }
    // Started here so that the last check of this test can see FinishRun take it down.
    TaskFlowManager::StartUp();
    SingleInstanceGuard guard(key);
    // If the guard were not held at this point, finding it free later would prove nothing.
    ASSERT_TRUE(guard.IsHeld());
    QString program;
    // Optional, so that a relauncher that was not called can be told from one that was called with
    // an empty list.
    std::optional<QStringList> arguments;
    bool guardFree = false;
    EXPECT_EQ(DesktopProgram::FinishRun(QuorvaMeterApp::kRestartCode, &guard,
                                        [&](const QString& path, const QStringList& given) {
                                            program = path;
                                            arguments = given;
                                            // Tries the same key from inside the relauncher, while
                                            // the outer guard object still exists. It can be held
                                            // only if FinishRun gave the key up before
                                            // relaunching, which the new process depends on. The
                                            // temporary ends with this statement.
                                            guardFree = SingleInstanceGuard(key).IsHeld();
                                            return true;
                                        }),
              0);
    EXPECT_EQ(program, QCoreApplication::applicationFilePath());
    ASSERT_TRUE(arguments.has_value());
    EXPECT_TRUE(arguments->isEmpty());
    EXPECT_TRUE(guardFree) << "the new instance must find the guard free";
    EXPECT_TRUE(TaskFlowManager::IsDestroyed());
}

// Returns the first visible top-level WidgetFrame, or null. The tests poll it until a frame
// appears and also use it to see that none is left after a run.
WidgetFrame* ShownFrame() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<WidgetFrame*>(widget); frame != nullptr && frame->isVisible()) {
            return frame;
        }
    }
    return nullptr;
}

class ProgramRun : public ::testing::Test {
protected:
    // Runs before each test of the fixture. The resources register once per process however often
    // this is called, and the shell options must be in place before a frame is made.
    void SetUp() override {
        InitFrontendResources();
        RegisterHubMetaTypes();
        DesktopProgram::InstallShellOptions();
    }
};

TEST_F(ProgramRun, ClosingTheStartPageEndsTheRunWithoutAConnection) {
    DesktopProgram program(ParseProgramArguments({"10.0.0.9", "emulator"}), "Tool V1", "zh_CN");
    ProgramArguments given;
    int language = 0;
    // Turns null when the page is deleted, which is how the test sees at the end that the frame
    // owned it.
    QPointer<QWidget> made;
    DesktopProgram::SetStartPageFactory(
        [&](const ProgramArguments& arguments, int sensorLanguage) -> QWidget* {
            given = arguments;
            language = sensorLanguage;
            // The hub has to be started before the connect below asks for its instance.
            UISignalsAndSlots::StartUp();
            made = new QDialog();
            // As the start page does: the frame's close button ends the program.
            QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::CloseAppWindow, made.data(),
                             [] { QCoreApplication::quit(); });
            return made.data();
        });
    // An ASSERT inside the callback leaves only the callback, not the test, so this flag proves
    // that its checks were reached.
    bool checked = false;
    // RunStartPage blocks in its own event loop, so the checks are queued beforehand and run from
    // inside that loop.
    QTimer::singleShot(0, qApp, [&] {
        ASSERT_TRUE(testing::WaitFor([] { return ShownFrame() != nullptr; }, 30s));
        WidgetFrame* frame = ShownFrame();
        EXPECT_EQ(frame->size(), QSize(520, 520));
        EXPECT_TRUE(frame->findChild<QPushButton*>("btnMenu_Max")->isHidden());
        EXPECT_EQ(frame->windowTitle(), "Tool V1");
        EXPECT_EQ(frame->GetContentWidget(), made.data());
        checked = true;
        // The click travels through the hub as CloseAppWindow to the page's handler, which quits,
        // and RunStartPage then returns false.
        frame->findChild<QPushButton*>("btnMenu_Close")->click();
    });
    EXPECT_FALSE(program.RunStartPage());
    // The factory captures locals of this test by reference and must not stay installed after they
    // are gone.
    DesktopProgram::SetStartPageFactory(nullptr);
    EXPECT_TRUE(checked);
    EXPECT_EQ(given.preset, "10.0.0.9");
    EXPECT_TRUE(given.emulator);
    EXPECT_EQ(language, 183);
    EXPECT_TRUE(made.isNull()) << "the frame takes its page with it";
    EXPECT_TRUE(UISignalsAndSlots::IsDestroyed()) << "a run that ends here leaves no hub behind";
}

// The page's device tree widens itself for its columns: the frame keeps it
// whole instead of cutting the last column off at its edge.
TEST_F(ProgramRun, TheStartFrameGrowsToAPageThatNeedsMoreThan520Pixels) {
    DesktopProgram program(ParseProgramArguments({}), "Tool V1", "en_US");
    QPointer<QWidget> wide;
    DesktopProgram::SetStartPageFactory([&](const ProgramArguments&, int) -> QWidget* {
        UISignalsAndSlots::StartUp();
        auto* page = new QDialog();
        auto* layout = new QVBoxLayout(page);
        // Without margins the inner widget fills the page, so its width can be compared with the
        // frame's directly.
        layout->setContentsMargins(0, 0, 0, 0);
        wide = new QWidget(page);
        layout->addWidget(wide);
        QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::CloseAppWindow, page,
                         [] { QCoreApplication::quit(); });
        return page;
    });
    bool checked = false;
    QTimer::singleShot(0, qApp, [&] {
        ASSERT_TRUE(testing::WaitFor([] { return ShownFrame() != nullptr; }, 30s));
        WidgetFrame* frame = ShownFrame();
        EXPECT_EQ(frame->size(), QSize(520, 520));
        // Widened only after the frame is shown at 520, as the test is about a frame that grows
        // afterwards.
        wide->setMinimumWidth(640);
        // The inner widget's rectangle in the frame's coordinates. At x = 0 and 640 wide it would
        // stick out of a frame that stayed at 520.
        const auto inFrame = [&] { return QRect(wide->mapTo(frame, QPoint(0, 0)), wide->size()); };
        // Layout changes reach the frame through later events, so both conditions are polled: the
        // widget has its width, and no part of it is cut off.
        EXPECT_TRUE(
            testing::WaitFor([&] { return wide->width() >= 640 && frame->rect().contains(inFrame()); }, 10s))
            << wide->width() << " wide at " << inFrame().x() << " in a frame " << frame->width() << " wide";
        // Growth is sideways only.
        EXPECT_EQ(frame->height(), 520);
        checked = true;
        frame->findChild<QPushButton*>("btnMenu_Close")->click();
    });
    EXPECT_FALSE(program.RunStartPage());
    DesktopProgram::SetStartPageFactory(nullptr);
    EXPECT_TRUE(checked);
}

TEST_F(ProgramRun, GeometryFixesTheFrameAndHidesTheRibbonElseTheFrameIsMaximised) {
    struct Case {
        QStringList arguments;
        bool fixed;
    };
    for (const Case& c : {Case{{"127.0.0.1", "30", "40", "800", "600"}, true}, Case{{"127.0.0.1"}, false}}) {
        SCOPED_TRACE(c.fixed);
        // Needed in each round, because the end of RunMainWindow destroys the hub, as checked at
        // the bottom of the loop.
        UISignalsAndSlots::StartUp();
        DesktopProgram program(ParseProgramArguments(c.arguments), "Tool V1", "en_US");
        QTimer::singleShot(0, qApp, [&] {
            // EXPECT and the null check below are used instead of ASSERT so that the exit call is
            // reached in any case. Without it RunMainWindow would not return and the test would
            // hang.
            EXPECT_TRUE(testing::WaitFor([] { return ShownFrame() != nullptr; }, 30s));
            WidgetFrame* frame = ShownFrame();
            if (frame != nullptr) {
                QuorvaMeterApp& window = QuorvaMeterApp::Instance();
                EXPECT_EQ(frame->GetContentWidget(), &window);
                EXPECT_EQ(frame->windowTitle(), "Tool V1");
                EXPECT_EQ(window.GetRibbon()->isVisible(), !c.fixed);
                EXPECT_EQ(frame->IsMaximized(), !c.fixed);
                if (c.fixed) {
                    // Equal minimum and maximum sizes are what keep the user from resizing the
                    // frame.
                    EXPECT_EQ(frame->minimumSize(), QSize(800, 600));
                    EXPECT_EQ(frame->maximumSize(), QSize(800, 600));
                    // The position may settle only after the frame is shown, so it is polled
                    // rather than read once.
                    EXPECT_TRUE(
                        testing::WaitFor([&] { return frame->geometry() == QRect(30, 40, 800, 600); }, 30s))
                        << frame->geometry().x() << "," << frame->geometry().y();
                    EXPECT_TRUE(frame->findChild<QPushButton*>("btnMenu_Max")->isHidden());
                }
                // The info is appended to the program's title with a dash, "Tool V1" and "custom"
                // giving "Tool V1-custom".
                emit window.SetTitleInfo("custom");
                EXPECT_EQ(frame->windowTitle(), "Tool V1-custom");
            }
            QApplication::exit(QuorvaMeterApp::kRestartCode);
        });
        // The exit code of the event loop comes back unchanged. Turning it into a restart is left
        // to FinishRun.
        EXPECT_EQ(program.RunMainWindow(), QuorvaMeterApp::kRestartCode);
        EXPECT_TRUE(QuorvaMeterApp::IsDestroyed());
        EXPECT_TRUE(UISignalsAndSlots::IsDestroyed()) << "the window ends the connection's modules";
        EXPECT_EQ(ShownFrame(), nullptr);
    }
}

}  // namespace
}  // namespace Quorvane::ui
