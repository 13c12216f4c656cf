// The main window with its docks, ribbon, views and status bar: the
// connection state, the scan mode, the title, the language and the busy
// cursor, driven through the signal hub as the commands drive them.

#include "shell/QuorvaMeterApp.h"

#include "command/VekCommand.h"
#include "common/desktop/LocalizedDock.h"
#include "common/desktop/LogPanel.h"
#include "common/desktop/QSexyToolTip.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/WidgetFrame.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/desktop/testing/ProgramLook.h"
#include "program/ProgramStartUp.h"
#include "shell/CoreGUIRibbonBuilder.h"
#include "shell/DesktopProgram.h"
#include "shell/FrontendResources.h"
#include "shell/ModelGuids.h"
#include "shell/ProfileViewPage.h"
#include "shell/SharedDockBuilder.h"
#include "shell/UICmdRouter.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLCDNumber>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <atomic>
#include <string>
#include <vector>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;
using port::CommuStatusObject;

// Runs an event loop until the window ends the run or the quiet time passes
// (then -1); the work starts once the loop runs.
int RunUntilExit(const std::function<void()>& work, std::chrono::milliseconds quiet) {
    // The application's own exit code also ends loops nested in its thread, so a restart arrives
    // here as the result of exec(). The work has to start from inside the loop: an exit requested
    // before exec() would not come back as 773.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, work);
    // The loop is the timer's context object, so a timer still pending when the loop goes out of
    // scope is dropped and its lambda never touches a dead reference. -1 cannot be mistaken for
    // kRestartCode.
    QTimer::singleShot(quiet.count(), &loop, [&loop] { loop.exit(-1); });
    return loop.exec();
}

// Finds only translators that are children of the application. findChildren() hands back its own
// list, so deleting inside the loop does not disturb it.
void RemoveInstalledTranslators() {
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QApplication::removeTranslator(translator);
        delete translator;
    }
}

// Gives each test a running signal hub and a fully built window. Tests may shut the window down or
// start another one themselves; TearDown copes with either state.
class MainWindow : public ::testing::Test {
protected:
    // The order matters: the factories and sources must be installed before InitWindow(), which
    // builds the pages and the status bar from them, and the hub runs before the window does. The
    // command router is not started here; tests that need it start it themselves.
    void SetUp() override {
        InitFrontendResources();
        ProgramStartUp::RegisterMetaTypes();
        ProgramStartUp::InstallProgramParts();
        UISignalsAndSlots::StartUp();
        QuorvaMeterApp::StartUp();
        QuorvaMeterApp::Instance().InitWindow();
    }
    // Sources and shut-down steps set by a test hold references to that test's locals, which are
    // gone by now. Both are therefore replaced before the window is shut down.
    void TearDown() override {
        // Puts back the program's sources where a test replaced them.
        ProgramStartUp::InstallProgramParts();
        for (const auto module :
             {QuorvaMeterApp::OuterModule::kProjectImage, QuorvaMeterApp::OuterModule::kMapping,
              QuorvaMeterApp::OuterModule::kPrimitives}) {
            QuorvaMeterApp::SetOuterShutDown(module, nullptr);
        }
        // Only a window that was started and not yet destroyed is shut down, since several tests
        // end theirs in the body.
        if (QuorvaMeterApp::IsStartedUp() && !QuorvaMeterApp::IsDestroyed()) {
            QuorvaMeterApp::ShutDown();
        }
        RemoveInstalledTranslators();
        // Qt keeps override cursors on a stack and each restore takes off one, so the loop runs
        // until none is left. Otherwise a failed cursor test would hand its wait cursor to the
        // next test.
        while (QApplication::overrideCursor() != nullptr) {
            QApplication::restoreOverrideCursor();
        }
    }
    // Fetches the instance anew on each call. After a test has shut the window down and started
    // another, a reference taken earlier is dead, while this one gives the new window.
    QuorvaMeterApp& Window() { return QuorvaMeterApp::Instance(); }
    UISignalsAndSlots& Hub() { return UISignalsAndSlots::Instance(); }
};

TEST_F(MainWindow, SkeletonAndTheFiveDocksInTheirAreasHiddenWithHeaders) {
    QuorvaMeterApp& window = Window();
    auto* holder = window.centralWidget();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->objectName(), "INTERNAL_HOLDER");
    EXPECT_EQ(window.GetRibbon()->objectName(), "INTERNAL_RIBBON");
    EXPECT_EQ(window.GetRibbon()->height(), 70);
    QMainWindow* inner = window.GetInnerWindow();
    EXPECT_EQ(inner->objectName(), "INTERNAL_MAIN");
    // QMainWindow sets the window flag on itself even when it has a parent, so a nested one stays
    // a top-level window unless that flag is cleared.
    EXPECT_FALSE(inner->isWindow()) << "the inner main window sits inside the holder";
    EXPECT_EQ(inner->parentWidget(), holder);
    // Compared as a whole, so an extra option such as nested docks fails as well as a missing one.
    EXPECT_EQ(inner->dockOptions(), QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    EXPECT_EQ(inner->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(inner->centralWidget(), window.GetViewStack());

    struct Row {
        const char* dock;
        const char* title;
        const char* panel;
        const char* panel_class;
        Qt::DockWidgetArea area;
    };
    // The leading space belongs to each title and is compared literally.
    const std::vector<Row> rows{
        {"TEMPLATE_PANEL", " Template", "TEMPLATE_CONTROL", "Quorvane::ui::TemplatePanel",
         Qt::RightDockWidgetArea},
        {"SCAN_PANEL", " Scan", "SCAN_CONTROL", "Quorvane::ui::ScanSettingPanel", Qt::RightDockWidgetArea},
        {"LOG_PANEL", " Log", "LOG_CONTROL", "Quorvane::ui::LogPanel", Qt::BottomDockWidgetArea},
        {"TOOL_PANEL", " Measure", "TOOL_CONTROL", "Quorvane::ui::ToolPanel", Qt::RightDockWidgetArea},
        {"TOOL_STAT_PANEL", " Statistics", "INSTRUMENT_CONTROL", "Quorvane::ui::InstrumentPanel",
         Qt::RightDockWidgetArea},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dock);
        ASSERT_EQ(window.GetDocks().count(row.dock), 1u);
        auto* dock = qobject_cast<LocalizedDock*>(window.GetDocks().at(row.dock));
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->GetTitle(), row.title);
        EXPECT_EQ(dock->titleBarWidget(), dock->GetHeader());
        // Closable alone means that the user can neither drag the dock elsewhere nor float it, so
        // it stays in the area checked next.
        EXPECT_EQ(dock->features(), QDockWidget::DockWidgetClosable);
        EXPECT_EQ(inner->dockWidgetArea(dock), row.area);
        // The window is never shown in this test, so isVisible() would be false for everything.
        // isHidden() gives the dock's own state, whatever its parents do.
        EXPECT_TRUE(dock->isHidden());
        ASSERT_NE(dock->widget(), nullptr);
        EXPECT_EQ(dock->widget()->objectName(), row.panel);
        // The meta-object gives the class name with its namespace, which tells the real panel type
        // without needing the panel's header.
        EXPECT_STREQ(dock->widget()->metaObject()->className(), row.panel_class);
        EXPECT_EQ(dock->GetHeader()->GetHelpPopup()->parentWidget(), &window) << "help belongs to the window";
    }
    EXPECT_EQ(window.GetDocks().size(), 6u) << "the five and the view page's SCAN_3D_PANEL";
    // The view page is registered as a dock too but sits in the page stack, which is why the area
    // check above leaves it out.
    EXPECT_EQ(window.GetDocks().at("SCAN_3D_PANEL"), window.GetViewStack()->widget(0));

    // A name already used gives the first dock; its title stays.
    EXPECT_EQ(window.CreateDock("LOG_PANEL", "Other", ":/app/app/large/scan.png"),
              window.GetDocks().at("LOG_PANEL"));
    EXPECT_EQ(qobject_cast<LocalizedDock*>(window.GetDocks().at("LOG_PANEL"))->GetTitle(), " Log");
}

TEST_F(MainWindow, RibbonButtonsInOrderOneCheckedPanelTwoPagesAndTheUsageDisplays) {
    QuorvaMeterApp& window = Window();
    Ribbon* ribbon = window.GetRibbon();
    EXPECT_TRUE(ribbon->GetPageTabs()->tabBar()->isHidden());
    // The program's side panel, the job and record strip, has the side tabs.
    EXPECT_NE(ribbon->GetSecondTabs(), nullptr);
    ASSERT_EQ(ribbon->GetPages().size(), 1u);
    std::vector<QString> texts;
    // findChildren() follows the order in which children were added, so the collected texts also
    // prove the order of the buttons.
    for (auto* button : ribbon->GetPages()[0]->findChildren<RibbonButton*>()) {
        texts.push_back(button->text());
    }
    EXPECT_EQ(texts, (std::vector<QString>{"Manage", "Scan", "Template", "Measure", "Output", "Statistics"}));

    struct Row {
        const char* name;
        const char* text;
    };
    // Object names are matched with case, and "action_panelctrl_Output" is the one name here whose
    // last part starts with a capital.
    const std::vector<Row> panels{{"action_panelctrl_scan", "Scan"},
                                  {"action_panelctrl_template", "Template"},
                                  {"action_panelctrl_tool", "Measure"},
                                  {"action_panelctrl_Output", "Output"},
                                  {"action_panelctrl_stats", "Statistics"}};
    auto* group = window.findChild<QButtonGroup*>("tool_button_group");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->exclusive());
    EXPECT_EQ(group->buttons().size(), 5);
    for (const Row& row : panels) {
        auto* button = ribbon->findChild<QToolButton*>(row.name);
        ASSERT_NE(button, nullptr) << row.name;
        EXPECT_EQ(button->text(), row.text);
        EXPECT_EQ(button->toolTip(), row.text);
        EXPECT_TRUE(button->isCheckable());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    auto* scan = ribbon->findChild<QToolButton*>("action_panelctrl_scan");
    auto* stats = ribbon->findChild<QToolButton*>("action_panelctrl_stats");
    // Two clicks show the exclusive group at work: the second button takes the check from the
    // first.
    scan->click();
    stats->click();
    EXPECT_FALSE(scan->isChecked());
    EXPECT_TRUE(stats->isChecked());
    RibbonButton* manage = nullptr;
    // Manage is looked up by its text, as it has no entry in the table of panel buttons above.
    for (auto* button : ribbon->findChildren<RibbonButton*>()) {
        if (button->text() == "Manage") {
            manage = button;
        }
    }
    ASSERT_NE(manage, nullptr);
    // QButtonGroup::id() returns -1 for a button that is not in the group. Because of that, the
    // click on Manage below leaves Statistics checked.
    EXPECT_EQ(group->id(manage), -1) << "Manage is outside the group";
    EXPECT_FALSE(manage->isCheckable());
    bool manageShown = false;
    // Hub and window live in the same thread, so the lambda runs directly and the flag is set
    // before click() returns.
    QObject::connect(&Hub(), &UISignalsAndSlots::ManageDlgShow, &window,
                     [&](bool shown) { manageShown = shown; });
    manage->click();
    EXPECT_TRUE(manageShown);
    EXPECT_TRUE(stats->isChecked());

    EXPECT_EQ(window.GetViewStack()->count(), 2);
    // The output page the program's factory makes holds index 1 (an empty page without one).
    EXPECT_NE(window.GetViewStack()->widget(1), nullptr);
    for (const char* name : {"action_sensor_cpu", "action_sensor_memory"}) {
        auto* display = ribbon->findChild<QLCDNumber*>(name);
        ASSERT_NE(display, nullptr) << name;
        EXPECT_EQ(display->digitCount(), 5);
        EXPECT_EQ(display->segmentStyle(), QLCDNumber::Flat);
        EXPECT_EQ(display->mode(), QLCDNumber::Dec);
        // The style sheet is compared as plain text, so even an added space would fail here.
        EXPECT_EQ(display->styleSheet(), "border:0px;color:lightgreen;");
    }
    EXPECT_EQ(ribbon->findChild<QLCDNumber*>("action_sensor_cpu")->toolTip(), "sensor cpu usage");
    auto* accelerator = ribbon->findChild<QLabel*>("label_accelerator_png");
    ASSERT_NE(accelerator, nullptr);
    // A pixmap loaded from a missing resource is null and raises no error, so this check is what
    // notices a lost icon.
    EXPECT_FALSE(accelerator->pixmap(Qt::ReturnByValue).isNull()) << "the icon resource is compiled in";
}

TEST_F(MainWindow, WithoutAScanDockTheRibbonHasNoScanButton) {
    // Ending the window ends the hub too, so both are started again, the hub first. InitWindow()
    // is left out on purpose: the new window has just the docks made below.
    QuorvaMeterApp::ShutDown();
    UISignalsAndSlots::StartUp();
    QuorvaMeterApp::StartUp();
    QuorvaMeterApp& window = Window();
    window.CreateDock("TOOL_PANEL", " Measure", "");
    window.CreateDock("LOG_PANEL", " Log", "");
    CoreGUIRibbonBuilder builder(&window);
    // The builder is run directly and adds panel buttons according to the docks it finds. Measure
    // appears because TOOL_PANEL exists, Scan, Template and Statistics are absent with their
    // docks, and the log dock brings no button. Manage and Output appear without a dock of their
    // own.
    builder.Build(&window);
    std::vector<QString> texts;
    ASSERT_FALSE(window.GetRibbon()->GetPages().empty());
    for (auto* button : window.GetRibbon()->GetPages()[0]->findChildren<RibbonButton*>()) {
        texts.push_back(button->text());
    }
    EXPECT_EQ(texts, (std::vector<QString>{"Manage", "Measure", "Output"}));
    EXPECT_EQ(window.GetRibbon()->findChild<QToolButton*>("action_panelctrl_scan"), nullptr);
}

TEST_F(MainWindow, ConnectionOrdersAreKeptAndOnlyALossRestarts) {
    std::vector<std::pair<int, QString>> logs;
    QObject::connect(
        &Hub(), &UISignalsAndSlots::ShowLogMessage, &Window(),
        [&](const error::ErrorObject& record) { logs.emplace_back(record.GetLevel(), record.GetText()); });
    // Traced through the slot: order 3 is kept, 2 is older and is dropped although it reports a
    // loss, 4 is kept, and 0 is dropped like 2. The last order ends at 4, nothing is logged, and
    // the loop runs out its 500 ms.
    const int quiet = RunUntilExit(
        [&] {
            emit Hub().ConnectionStatusChanged(3, CommuStatusObject::Connected, "Net state:\tconnected");
            emit Hub().ConnectionStatusChanged(2, CommuStatusObject::Disconnected, "late");
            emit Hub().ConnectionStatusChanged(4, CommuStatusObject::Connected, "Net state:\tconnected");
            emit Hub().ConnectionStatusChanged(0, CommuStatusObject::Disconnected, "order 0");
        },
        500ms);
    EXPECT_EQ(quiet, -1) << "an old order or a connected state never restarts";
    EXPECT_EQ(Window().GetLastConnectionOrder(), 4u);
    EXPECT_TRUE(logs.empty());

    // Order 5 is newer than 4 and reports a loss, so it is logged and ends the loop at once; the
    // 30 s are only an upper limit. The logged text is the window's own sentence, not the message
    // carried by the signal.
    const int lost = RunUntilExit(
        [&] {
            emit Hub().ConnectionStatusChanged(5, CommuStatusObject::Disconnected,
                                               "Net state:\tDisconnected");
        },
        30s);
    EXPECT_EQ(lost, QuorvaMeterApp::kRestartCode);
    // Must stop the test on failure, since the next lines read the first element.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].first, 4);
    EXPECT_EQ(logs[0].second, "Sensor system is disconnected!");
}

TEST_F(MainWindow, ScanModesPickTheViewAndBackFromThreeDGivesAFreshProfileView) {
    std::optional<std::uint32_t> mode;
    // The window asks this source for the mode whenever it needs it. The lambda reads the local
    // variable by reference, so assigning it later changes what the window sees without installing
    // a new source.
    QuorvaMeterApp::SetScanModeSource([&] { return mode; });
    const QString scanMode = QString::fromStdString(scan::ScanCommonGuid::ScanModeGuid_);
    QuorvaMeterApp& window = Window();

    emit Hub().UpdateScanSetting(scanMode);
    ASSERT_NE(window.GetProfileView(), nullptr) << "no scan-mode model: nothing changes";
    EXPECT_EQ(window.GetProfileView()->GetDisplayMode(), 0);

    struct Step {
        std::uint32_t mode;
        bool profile;
        int display;
    };
    // Modes 0 and 1 use the profile view with display modes 2 and 1, so the display number is not
    // simply the scan mode. Modes 2 and 7 both lead to the point cloud page, and their display
    // value is not read. The last step returns from that page, where the profile view was null, so
    // the view found then has to be a new one.
    for (const Step& step :
         {Step{0, true, 2}, Step{1, true, 1}, Step{2, false, 0}, Step{7, false, 0}, Step{1, true, 1}}) {
        SCOPED_TRACE(step.mode);
        // The mode is set before the signal because the signal carries only the model's guid; the
        // window then fetches the value from the source.
        mode = step.mode;
        emit Hub().UpdateScanSetting(scanMode);
        EXPECT_EQ(window.GetProfileView() != nullptr, step.profile);
        EXPECT_EQ(window.GetPointCloudView() != nullptr, !step.profile);
        if (step.profile) {
            EXPECT_EQ(window.GetProfileView()->GetDisplayMode(), step.display);
            // A view made on the way back must land in the view page again and not float without a
            // parent.
            EXPECT_EQ(window.GetProfileView()->GetWidget()->parentWidget()->objectName(), "VIEW_PAGE");
        }
    }
    // Another model's change leaves the view alone; a job update applies the mode.
    mode = 2;
    // The source already says 2 here, yet the profile view stays, which shows that the guid
    // decides whether the mode is read at all. The job update below carries no guid and reads it
    // every time.
    emit Hub().UpdateScanSetting("AD2054D4-2B14-4EF2-8C46-11965964DAF7");
    EXPECT_NE(window.GetProfileView(), nullptr);
    emit Hub().UpdateJobInfoToUI();
    EXPECT_EQ(window.GetProfileView(), nullptr);
    const QPointer<QWidget> page = window.GetPointCloudView();
    EXPECT_FALSE(page.isNull());
    // The surface mode reported again keeps the page it has (a new one could
    // take the old one's address, so the guard tells).
    emit Hub().UpdateScanSetting(scanMode);
    EXPECT_FALSE(page.isNull());
    EXPECT_EQ(window.GetPointCloudView(), page.data());
}

TEST_F(MainWindow, CustomInfoExtendsTheFrameTitleEachTimeItIsNotEmpty) {
    WidgetFrame frame;
    frame.SetTitle("Tool V1");
    // The window only emits the text; the frame that shows the title is connected from outside, as
    // here.
    QObject::connect(&Window(), &QuorvaMeterApp::SetTitleInfo, &frame, &WidgetFrame::SetTitle);
    std::optional<std::string> info;
    QuorvaMeterApp::SetCustomInfoSource([&] { return info; });
    emit Hub().UpdateJobInfoToUI();
    // An empty text is treated like a missing one, so neither update changes the title.
    info = std::string();
    emit Hub().UpdateJobInfoToUI();
    EXPECT_EQ(frame.windowTitle(), "Tool V1");
    // The single byte 0xE9 is not valid UTF-8 on its own but is the letter U+00E9 in Latin-1, so a
    // wrong decoding shows up in the title. The second update appends "-line" and that letter once
    // more, because the text is added to the title already there.
    info = std::string("line \xE9");
    emit Hub().UpdateJobInfoToUI();
    EXPECT_EQ(frame.windowTitle(), QString("Tool V1-line ") + QChar(0xE9)) << "bytes as Latin-1";
    emit Hub().UpdateJobInfoToUI();
    EXPECT_EQ(frame.windowTitle(), QString("Tool V1-line ") + QChar(0xE9) + "-line " + QChar(0xE9));
}

// A refusal logged at Information raises the badge; opening the log from
// the toggle shows it, though the panel starts filtered at "Warning".
TEST_F(MainWindow, TheLogOpenedFromTheBadgeShowsWhatTheBadgeCounted) {
    auto* toggle = Window().GetStatusBar()->findChild<QToolButton*>("log_toggle");
    ASSERT_NE(toggle, nullptr);
    auto* panel = qobject_cast<LogPanel*>(Window().GetDocks().at("LOG_PANEL")->widget());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetLevelFilter()->currentIndex(), 3);
    // What the window's pages logged at their start read and cleared first.
    QApplication::processEvents();
    // Opening and closing the log once marks the start-up records as read, and Clear empties the
    // panel. The filter is then set back to 3 because opening may have lowered it.
    toggle->click();
    toggle->click();
    panel->GetClearButton()->click();
    panel->GetLevelFilter()->setCurrentIndex(3);
    emit Hub().ShowLogMessage(error::ErrorObject(2, "Acquire Intensity refused: not on this series"));
    // The kept count includes records the filter hides: the level 2 record is below the filter at
    // 3 but still counts. The panel may take it in a little later, hence the wait.
    ASSERT_TRUE(testing::WaitFor([&] { return panel->GetKeptCount() == 1; }, 10s)) << panel->GetKeptCount();
    auto* badge = Window().findChild<QLabel*>("log_badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), "1");
    toggle->click();
    EXPECT_FALSE(Window().GetDocks().at("LOG_PANEL")->isHidden());
    EXPECT_EQ(panel->GetView()->toPlainText(), "Acquire Intensity refused: not on this series");
    // Opening with an unread record lowered the filter from 3 to 2, the level of that record,
    // which makes it visible.
    EXPECT_EQ(panel->GetLevelFilter()->currentIndex(), 2);
    toggle->click();
    // Read already: a later open leaves the user's filter as it is.
    panel->GetLevelFilter()->setCurrentIndex(4);
    toggle->click();
    EXPECT_EQ(panel->GetLevelFilter()->currentIndex(), 4);
}

// One case per process: after the application's exit no nested loop runs again.
struct LanguageCase {
    // The first text is the entry in the status bar's menu, the second the value expected in the
    // language file.
    const char* action;
    const char* stored;
};

// GoogleTest finds this overload by the argument's type; without it a failure would print the raw
// bytes of the two pointers.
void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << c.action;
}

class LanguageChoice : public MainWindow, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoice, WritesTheFileAndEndsWithRestart) {
    const LanguageCase c = GetParam();
    // Removes the whole folder, not just the language file, so that the run below has to create it
    // again.
    QDir(QFileInfo(QuorvaMeterApp::LanguageFilePath()).absolutePath()).removeRecursively();
    QAction* choice = nullptr;
    for (QAction* action : Window().GetStatusBar()->findChildren<QAction*>()) {
        if (action->text() == c.action) {
            choice = action;
        }
    }
    ASSERT_NE(choice, nullptr);
    // The menu entry reaches SlotLanguageChanged through the status bar's signal, which stores the
    // choice and ends the loop with the restart code.
    EXPECT_EQ(RunUntilExit([&] { choice->trigger(); }, 30s), QuorvaMeterApp::kRestartCode);
    QFile file(QuorvaMeterApp::LanguageFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the folder is made when missing";
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    // The whole object is compared, so any further key in the file would fail too.
    EXPECT_EQ(stored, QJsonObject({{"language", c.stored}}));
    EXPECT_EQ(QuorvaMeterApp::ReadStoredLanguage().value_or(""), c.stored);
    EXPECT_EQ(StartLanguageName(), c.stored) << "the next start takes the choice";
    EXPECT_FALSE(qApp->findChildren<QTranslator*>().isEmpty()) << "the translation is installed";
}

INSTANTIATE_TEST_SUITE_P(StatusBar, LanguageChoice,
                         ::testing::Values(LanguageCase{"English", "en_us"},
                                           LanguageCase{"Chinese", "zh_CN"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             // The text becomes part of the test's name, where only ASCII letters,
                             // digits and underscores are allowed; both stored values meet that.
                             return std::string(info.param.stored);
                         });

TEST_F(MainWindow, StoredLanguageOnlyCountsWhenItIsKnown) {
    // Opening a file for writing does not create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(QuorvaMeterApp::LanguageFilePath()).absolutePath());
    // Four ways to be unusable: a language that is not offered, bytes that are not JSON, a value
    // that is a number instead of a string, and an array where an object is expected. Each gives
    // no language, just like the missing file at the end.
    for (const QByteArray& content : {QByteArray("{\"language\": \"fr_FR\"}"), QByteArray("not json"),
                                      QByteArray("{\"language\": 3}"), QByteArray("[]")}) {
        QFile file(QuorvaMeterApp::LanguageFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the buffered bytes; the read below opens the file on its own and could
        // otherwise find it empty.
        file.close();
        EXPECT_FALSE(QuorvaMeterApp::ReadStoredLanguage().has_value()) << content.toStdString();
    }
    QFile::remove(QuorvaMeterApp::LanguageFilePath());
    EXPECT_FALSE(QuorvaMeterApp::ReadStoredLanguage().has_value());
}

TEST_F(MainWindow, SynchronisationLeavesNoWaitCursorWhetherItSucceedsFailsOrIsDropped) {
    using command::CommandObjectType::CommandSyncInfo;
    for (const CommandSyncInfo end : {CommandSyncInfo::SYNC_SUCCESS, CommandSyncInfo::SYNC_FAILED}) {
        SCOPED_TRACE(static_cast<int>(end));
        // The start is reported twice but ended once. If each start pushed its own cursor and the
        // end took off just one, a wait cursor would remain after the end.
        emit Hub().UpdateSyncInfo(CommandSyncInfo::SYNCHRONIZING, "sync");
        emit Hub().UpdateSyncInfo(CommandSyncInfo::SYNCHRONIZING, "sync");
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        emit Hub().UpdateSyncInfo(end, "done");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    emit Hub().UpdateSyncInfo(CommandSyncInfo::SYNCHRONIZING, "sync");
    emit Hub().UpdateSyncInfo(CommandSyncInfo::SYNC_CLEARED, "dropped");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A command whose UI step does nothing but record that it ran, so the test can tell that the
// window's timer reached it through the router.
class GuiStepCommand : public command::VekCommand {
public:
    GuiStepCommand() : VekCommand("5E3C0B5A-0000-4000-8000-00000000A001", 0, "GuiStepCommand", "") {
        SetNeedUpdateUI(true);
    }
    void UpdateUI() override { ran = true; }
    std::atomic<bool> ran{false};
};

TEST_F(MainWindow, TheTimerDrivesTheRouterAndTheWindowEndsTheConnectionsModules) {
    UICmdRouter::StartUp();
    auto command = std::make_shared<GuiStepCommand>();
    UICmdRouter::Instance().PushCommand(command);
    std::vector<size_t> sizes;
    // No event loop has run since the push, so the timer cannot have fired yet and this connection
    // sees the first report. That report says 1, the command still being in the queue.
    QObject::connect(&Hub(), &UISignalsAndSlots::UpdateCmdQueueSize, &Window(),
                     [&](size_t size) { sizes.push_back(size); });
    EXPECT_TRUE(testing::WaitFor([&] { return command->ran.load(); }, 30s));
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), 1u);

    // Ending the window alone takes the router and the hub with it; neither is shut down by the
    // test.
    QuorvaMeterApp::ShutDown();
    EXPECT_TRUE(UICmdRouter::IsDestroyed());
    EXPECT_TRUE(UISignalsAndSlots::IsDestroyed());
    // A second connection starts them again.
    UISignalsAndSlots::StartUp();
    UICmdRouter::StartUp();
    QuorvaMeterApp::StartUp();
    QuorvaMeterApp::ShutDown();
    // True both for a router that never ran and for one already destroyed, so the check asks only
    // that none is running.
    EXPECT_FALSE(UICmdRouter::IsStartedUp() && !UICmdRouter::IsDestroyed());
}

// The modules the shell cannot link go down around its own: the project
// image and the binding while the router still runs, the primitive
// manipulator after it and before the hub; each step once.
TEST_F(MainWindow, TheWindowEndsTheOuterModulesAroundTheLogicModuleAndTheRouter) {
    UICmdRouter::StartUp();
    std::vector<std::string> calls;
    // Builds a step that records its name together with the modules running at the moment it is
    // called, so one list proves both the order and the timing. A step called while router and hub
    // run gives "project router hub".
    const auto note = [&calls](const char* name) {
        return [&calls, name] {
            const bool router = UICmdRouter::IsStartedUp() && !UICmdRouter::IsDestroyed();
            const bool hub = UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed();
            calls.push_back(std::string(name) + (router ? " router" : "") + (hub ? " hub" : ""));
        };
    };
    using Outer = QuorvaMeterApp::OuterModule;
    // Installed in the reverse of the expected order, so the result shows that the window sets the
    // order and not the sequence of installation.
    QuorvaMeterApp::SetOuterShutDown(Outer::kPrimitives, note("primitives"));
    QuorvaMeterApp::SetOuterShutDown(Outer::kMapping, note("mapping"));
    QuorvaMeterApp::SetOuterShutDown(Outer::kProjectImage, note("project"));
    QuorvaMeterApp::ShutDown();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"project router hub", "mapping router hub", "primitives hub"}));
    // No step is installed for this second window, and the list stays at three entries: a step is
    // used up once it has been called.
    UISignalsAndSlots::StartUp();
    QuorvaMeterApp::StartUp();
    QuorvaMeterApp::ShutDown();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(MainWindow, MaximisedWindowWithTheRibbonAndAnOpenDockLooksDark) {
    // The program's look, as main sets it; the test's own comes back afterwards.
    const testing::ProgramLook look;
    // Made on the heap so that its end can be placed after the window's at the bottom of the test.
    auto* frame = new WidgetFrame();
    frame->SetContentWidget(&Window());
    frame->SetTitle("Dravel Sensor Configuration Tool V2.6.0.1.41915.20250827");
    frame->Maximize();
    Window().GetDocks().at("SCAN_PANEL")->show();
    // setChecked() does not emit clicked(), so it gives the button its pressed look, while the
    // dock is opened by its own show() above.
    Window().findChild<QToolButton*>("action_panelctrl_scan")->setChecked(true);
    ASSERT_TRUE(testing::WaitFor([&] { return frame->isVisible() && Window().isVisible(); }, 30s));
    // Lets pending layout and paint events run, so the picture shows the final state.
    QApplication::processEvents();
    const QImage image = testing::GrabWidget(frame);
    EXPECT_FALSE(testing::SaveScreenshot(frame, "main_window_scan_dock").isEmpty());
    ASSERT_FALSE(image.isNull());
    // The title bar's grey and the dark window colour fill whole rows.
    EXPECT_FALSE(testing::RowsOfColour(image, QColor(0x61, 0x65, 0x6A), 6, image.width() / 2).empty());
    // The required widths are fractions of the picture, half for the title bar and a third for the
    // window colour, so the check does not depend on the screen's size.
    EXPECT_FALSE(testing::RowsOfColour(image, QColor(59, 64, 69), 6, image.width() / 3).empty());
    // The ribbon sits on top, the opened dock and the view page below it.
    auto* dock = Window().GetDocks().at("SCAN_PANEL");
    EXPECT_TRUE(dock->isVisible());
    // Dock and ribbon have different parents, so both corners are mapped into the frame before
    // their heights are compared.
    EXPECT_GT(dock->mapTo(frame, QPoint(0, 0)).y(), Window().GetRibbon()->mapTo(frame, QPoint(0, 0)).y());
    EXPECT_LT(Window().GetRibbon()->mapTo(frame, QPoint(0, 0)).y(), 120);
    EXPECT_TRUE(Window().GetViewStack()->isVisible());
    // The window reparents into the frame; take it out before the frame goes.
    QuorvaMeterApp::ShutDown();
    delete frame;
}

}  // namespace
}  // namespace Quorvane::ui
