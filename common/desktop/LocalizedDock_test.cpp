// Docks with our own header: help in the locale's language, no dragging,
// undock and re-dock.

#include "common/desktop/LocalizedDock.h"

#include "common/desktop/QSexyToolTip.h"
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>

#include <memory>

namespace {

using namespace std::chrono_literals;
using Quorvane::ui::DockOptions;
using Quorvane::ui::LocalizedDock;
using Quorvane::ui::LocalizedDockHeader;
using Quorvane::ui::LocalizedDockOptions;

// ASSERT_TRUE needs a void function, and its failure leaves only this helper: SetUp goes on, and
// the test then shows the placeholder text where it expects the page.
void WriteHelp(const QString& root, const QString& language, const QString& name, const QString& body) {
    QDir().mkpath(root + "/Help/Docks/" + language);
    QFile file(root + "/Help/Docks/" + language + "/" + name + ".html");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<html><body><p>" + body + "</p></body></html>").toUtf8());
}

class DockFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved ahead of the first assertion, because TearDown also runs after a failed SetUp and
        // would otherwise write back default options.
        saved_ = DockOptions();
        ASSERT_TRUE(root_.isValid());
        DockOptions().help_parent = [this] { return &window_; };
        DockOptions().help_root = root_.path();
        // Reads locale_ at each call, so a test changes the language by assigning the member
        // before it builds a dock.
        DockOptions().locale_name = [this] { return locale_; };
        WriteHelp(root_.path(), "English", "SCAN_PANEL", "Scan settings help");
        WriteHelp(root_.path(), "Chinese", "SCAN_PANEL", QString::fromUtf8("扫描设置帮助"));
    }
    // The options outlive the fixture, while the lambdas in them capture it; restoring drops them
    // before the fixture is destroyed.
    void TearDown() override { DockOptions() = saved_; }

    // A dock with a panel in the shown window.
    LocalizedDock* ShowDock(const char* name, const char* title, Qt::DockWidgetArea area) {
        window_.resize(800, 500);
        // Made without a parent; addDockWidget hands the dock to window_, which deletes it.
        auto* dock = new LocalizedDock(name, title, "");
        dock->setWidget(new QLabel("panel"));
        window_.addDockWidget(area, dock);
        window_.show();
        return dock;
    }

    LocalizedDockOptions saved_;
    QTemporaryDir root_;
    QString locale_ = "en_US";
    // Declared last and so destroyed first, taking its docks and help popups along while the other
    // members still exist.
    QMainWindow window_;
};

TEST_F(DockFixture, HeaderTreeAndHelpInTheSystemLocalesLanguage) {
    struct Case {
        const char* locale;
        const char* object_name;
        QString shown;
    };
    // "de_DE" covers the fall back to English, and "NO_HELP_PANEL" the placeholder, which is the
    // same in both languages. The texts are compared as plain text, so no heading tags appear in
    // them.
    const std::vector<Case> cases{
        {"en_US", "SCAN_PANEL", "Scan settings help"},
        {"zh_CN", "SCAN_PANEL", QString::fromUtf8("扫描设置帮助")},
        {"de_DE", "SCAN_PANEL", "Scan settings help"},
        {"en_US", "NO_HELP_PANEL", "Dock help information requires completion! NO_HELP_PANEL"},
        {"zh_CN", "NO_HELP_PANEL", "Dock help information requires completion! NO_HELP_PANEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.object_name);
        locale_ = c.locale;
        // The dock ends with each round, but its popup is a child of window_ and stays until the
        // fixture goes.
        LocalizedDock dock(c.object_name, " Scan", "tip");
        EXPECT_EQ(dock.objectName(), c.object_name);
        EXPECT_EQ(dock.toolTip(), "tip");
        LocalizedDockHeader* header = dock.GetHeader();
        ASSERT_EQ(dock.titleBarWidget(), header);
        EXPECT_EQ(header->GetTitleLabel()->objectName(), "title_label");
        EXPECT_EQ(header->GetTitleLabel()->text(), " Scan");
        // The header asks for ToScreenPixels(60), so this holds where that comes to 60 after
        // truncation.
        EXPECT_EQ(header->GetTitleLabel()->width(), 60);
        EXPECT_TRUE(header->GetUndockButton()->isHidden());
        ASSERT_NE(header->GetHelpPopup(), nullptr);
        EXPECT_EQ(header->GetHelpPopup()->parentWidget(), &window_);
        EXPECT_EQ(header->GetHelpPopup()->GetContentWidget(), header->GetHelpBrowser());
        EXPECT_EQ(header->GetHelpBrowser()->toPlainText().trimmed(), c.shown);
        EXPECT_EQ(header->GetHelpBrowser()->searchPaths(), QStringList{root_.path() + "/Help/Docks/"});
    }
}

TEST_F(DockFixture, HelpFilesResolveAgainstTheProgramsFolder) {
    // An empty root is what makes HelpRoot fall back to the program's folder. HelpFilePath only
    // joins names, so the files need not exist.
    DockOptions().help_root.clear();
    locale_ = "zh_CN";
    EXPECT_EQ(LocalizedDockHeader::HelpFilePath("LOG_PANEL"),
              QCoreApplication::applicationDirPath() + "/Help/Docks/Chinese/LOG_PANEL.html");
    locale_ = "en_GB";
    EXPECT_EQ(LocalizedDockHeader::HelpFilePath("LOG_PANEL"),
              QCoreApplication::applicationDirPath() + "/Help/Docks/English/LOG_PANEL.html");
}

TEST_F(DockFixture, HelpButtonOpensThePopup) {
    LocalizedDock* dock = ShowDock("SCAN_PANEL", " Scan", Qt::RightDockWidgetArea);
    dock->GetHeader()->GetHelpButton()->click();
    EXPECT_TRUE(
        Quorvane::testing::WaitFor([&] { return dock->GetHeader()->GetHelpPopup()->isVisible(); }, 10s));
    dock->GetHeader()->GetHelpPopup()->hide();
}

// Built while no window runs, the help popup has no parent: it goes with the
// dock, and one the window owns stays until the window goes.
TEST_F(DockFixture, AHelpPopupWithoutAWindowGoesWithItsDock) {
    DockOptions().help_parent = [] { return static_cast<QWidget*>(nullptr); };
    auto* dock = new LocalizedDock("SCAN_PANEL", " Scan", "");
    // QPointer turns null when its object is deleted, so it can be asked after the dock is gone.
    QPointer<Quorvane::ui::QSexyToolTip> popup = dock->GetHeader()->GetHelpPopup();
    ASSERT_FALSE(popup.isNull());
    EXPECT_EQ(popup->parent(), nullptr);
    // Deleting the dock deletes its child header, whose destroyed signal deletes the popup.
    delete dock;
    EXPECT_TRUE(popup.isNull());

    DockOptions().help_parent = [this] { return &window_; };
    dock = new LocalizedDock("SCAN_PANEL", " Scan", "");
    popup = dock->GetHeader()->GetHelpPopup();
    delete dock;
    // With a parent given, the header makes no such connection, so this popup outlives its dock.
    EXPECT_FALSE(popup.isNull());
}

// Plays a whole drag and then a double click by hand. The last of the five moves ends at (10, 5) +
// (-300, 200) = (-290, 205), far beyond a usual drag distance, so a dock that could be dragged
// would have left its place.
TEST_F(DockFixture, DraggingOrDoubleClickingTheHeaderLeavesTheDockInPlace) {
    LocalizedDock* dock = ShowDock("SCAN_PANEL", " Scan", Qt::RightDockWidgetArea);
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return dock->isVisible(); }, 10s));
    const QRect before = dock->geometry();
    QWidget* header = dock->GetHeader();
    const QPoint at(10, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, header->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(header, &press);
    for (int step = 1; step <= 5; ++step) {
        const QPoint to = at + QPoint(-60 * step, 40 * step);
        // A move names no button as its cause; the held left button stands in the next argument,
        // which is the one the dock's filter tests.
        QMouseEvent move(QEvent::MouseMove, to, header->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(header, &move);
        // Sent to the dock as well because it has a filter of its own, which the header's filter
        // would keep the move from reaching.
        QApplication::sendEvent(dock, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at, header->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(header, &release);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, header->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header, &twice);
    // Lets queued calls such as FloatingChanged run before the state is compared.
    QApplication::processEvents();
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(dock->geometry(), before);
    EXPECT_EQ(window_.dockWidgetArea(dock), Qt::RightDockWidgetArea);
}

TEST_F(DockFixture, UndockThenRedockGivesMinimumHeightAndTheHeaderBack) {
    LocalizedDock* dock = ShowDock("LOG_PANEL", " Log", Qt::BottomDockWidgetArea);
    LocalizedDockHeader* header = dock->GetHeader();
    // Called directly, since the undock button starts hidden.
    header->ToggleFloating();
    EXPECT_TRUE(dock->isFloating());
    // The header leaves through a queued call: the floating dock takes the native title bar.
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return dock->titleBarWidget() == nullptr; }, 10s));
    header->ToggleFloating();
    EXPECT_FALSE(dock->isFloating());
    // The minimum height is set within ToggleFloating and can be checked at once; the header comes
    // back only through the queued call, hence the wait below.
    EXPECT_EQ(dock->minimumHeight(), 100);
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return dock->titleBarWidget() == header; }, 10s));
    EXPECT_EQ(window_.dockWidgetArea(dock), Qt::BottomDockWidgetArea);
}

TEST_F(DockFixture, SetTitleAndTheOtherProgramsPlainHeader) {
    LocalizedDock dock("TOOL_PANEL", " Measure", "");
    dock.SetTitle(" Tools");
    EXPECT_EQ(dock.GetTitle(), " Tools");
    EXPECT_EQ(dock.GetHeader()->GetTitleLabel()->text(), " Tools");

    // The options count when a header is built, so only docks made from here on are plain; the one
    // above keeps its buttons.
    DockOptions().help_and_undock = false;
    // Can be empty here, because a plain header builds no popup and does not ask for its parent.
    DockOptions().help_parent = nullptr;
    LocalizedDock plain("PLAIN", " Plain", "");
    EXPECT_EQ(plain.GetHeader()->GetHelpButton(), nullptr);
    EXPECT_EQ(plain.GetHeader()->GetUndockButton(), nullptr);
    // The height of 25 is fixed for the plain header alone.
    EXPECT_EQ(plain.GetHeader()->GetTitleLabel()->size(), QSize(60, 25));
}

}  // namespace
