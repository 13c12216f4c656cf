// The log dock: colour and file fragment per level, markup kept literal,
// the level filter and "Clear Log", the wrapping search, the search field's
// first click, the accelerator manager's variant and an unwritable folder.

#include "common/desktop/LogPanel.h"

#include "common/desktop/RibbonInputs.h"
#include "common/desktop/SearchLineEdit.h"
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

namespace {

using namespace Quorvane;
using namespace std::chrono_literals;

// Stands for the signal hub: one signal of the same name and argument.
class LogSource : public QObject {
    Q_OBJECT
signals:
    // The panel receives its source as a plain QObject, so the signal's name and fully qualified
    // argument type must match what the panel connects to.
    void ShowLogMessage(Quorvane::error::ErrorObject logMsg);
};

// Opens the file a second time while the panel still holds it, so a test sees only what the panel
// has already flushed. A file that cannot be opened gives an empty string, which fails the
// caller's content checks.
QString ReadLogFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

class LogPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the panel is built: the panel appends to today's file, and text left
        // by an earlier test would satisfy later checks.
        QFile::remove(ui::LogPanel::LogFilePathFor(QDate::currentDate()));
        panel = std::make_unique<ui::LogPanel>(nullptr, &source);
        // White text needs a dark page to be seen.
        panel->GetView()->setStyleSheet("background-color:#000000;");
        panel->resize(900, 300);
        panel->show();
        // The grabbed images and the simulated clicks and focus changes need a window that is
        // really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    // The panel's connection is queued, so the message reaches it only when the event loop runs.
    // Without processEvents the checks after an Emit would still see the old state.
    void Emit(error::ErrorObject::ErrorLevel level, const QString& text) {
        emit source.ShowLogMessage(error::ErrorObject(level, text));
        QApplication::processEvents();
    }

    QString ViewText() const { return panel->GetView()->toPlainText(); }

    // Declared before the panel, so it is destroyed after it and the panel never outlives its
    // source.
    LogSource source;
    std::unique_ptr<ui::LogPanel> panel;
};

// The level is a plain number so that values without a named level, 0 and 7 here, can stand in the
// same table.
struct LogLevelCase {
    int level;
    QColor colour;
    const char* fileName;
};

TEST_F(LogPanelTest, EachLevelHasItsColourInTheViewAndItsNameInTheFile) {
    const LogLevelCase cases[] = {
        {1, QColor(200, 0, 200), "Debug"},   {2, QColor(255, 255, 255), "Info"},
        {3, QColor(200, 200, 0), "Warning"}, {4, QColor(200, 0, 0), "Error"},
        {0, QColor(255, 255, 255), "0"},     {7, QColor(255, 255, 255), "7"},
    };
    // Entry 0 is "All"; at the starting filter only the level 3 line would reach the view.
    panel->GetLevelFilter()->setCurrentIndex(0);
    // A level-3 message first: a stray level must not inherit its name.
    Emit(3, "before");
    for (const LogLevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        // Leaves the line under test as the only one in the view, so a pixel of the expected
        // colour cannot come from an earlier level. Levels 0, 2 and 7 share white and could
        // otherwise pass for each other.
        panel->GetView()->clear();
        Emit(static_cast<error::ErrorObject::ErrorLevel>(c.level),
             QString("MMMMMMMMMMMMMMMM %1").arg(c.level));
        const QImage image = Quorvane::testing::GrabWidget(panel->GetView());
        EXPECT_FALSE(Quorvane::testing::RowsOfColour(image, c.colour, 40, 3).empty());
        const QString file = ReadLogFile(panel->GetLogFilePath());
        // Only the end of the file is compared, because each message is appended after the ones
        // before. For level 7 the level cell must read "7" and the message must end in "M 7",
        // followed by two line breaks.
        EXPECT_TRUE(
            file.endsWith(QString("</td><td class='level'>%1<br />\n</td><td class='msg'>MMMMMMMMMMMMMMMM "
                                  "%2<br />\n<br />\n")
                              .arg(c.fileName)
                              .arg(c.level)))
            << file.right(120).toStdString();
    }
    Quorvane::testing::SaveScreenshot(panel.get(), "levels");
}

TEST_F(LogPanelTest, MarkupAndPlaceholdersStayLiteral) {
    panel->GetLevelFilter()->setCurrentIndex(0);
    // Each part of the text would change if it were treated as more than text: "%2" by a later
    // arg() on a format string, the tags by rich text in the view, and "&" by HTML in the file.
    Emit(4, "value %2 <b>bold</b> & \u00e9t\u00e9");
    EXPECT_EQ(ViewText(), QString("value %2 <b>bold</b> & \u00e9t\u00e9"));
    const QString file = ReadLogFile(panel->GetLogFilePath());
    // The file is HTML, so the markup characters are escaped there while the view shows them
    // unchanged. The accented letters also show that the file is written as UTF-8.
    EXPECT_TRUE(file.contains("<td class='msg'>value %2 &lt;b&gt;bold&lt;/b&gt; &amp; \u00e9t\u00e9<br />"))
        << file.toStdString();
    EXPECT_TRUE(file.startsWith("<td class='time'>"));

    // This slot takes strings instead of an ErrorObject; source and message are joined with a
    // colon and a space, and markup in either part stays literal.
    panel->MessageAdded("<src>", "a <i>b</i>", "ERROR");
    EXPECT_TRUE(ViewText().endsWith("<src>: a <i>b</i>")) << ViewText().toStdString();
}

TEST_F(LogPanelTest, FilterShowsOneLevelOrAllAndClearForgets) {
    // Filter entries 1 to 4 have the same index as the level they show, so 3 is "Warning", the
    // main window's starting entry.
    EXPECT_EQ(panel->GetLevelFilter()->currentIndex(), 3);
    Emit(1, "debug one");
    Emit(3, "warning one");
    Emit(4, "error one");
    Emit(2, "info one");
    Emit(9, "odd one");
    // An empty message is dropped altogether: six are sent, but the kept count below is five.
    Emit(1, "");
    EXPECT_EQ(ViewText(), "warning one");
    // The kept list also holds the messages the filter hides; that is what lets a later filter
    // change bring them back.
    EXPECT_EQ(panel->GetKeptCount(), 5u);

    const std::pair<int, QString> filters[] = {
        {4, "error one"},
        {1, "debug one"},
        {2, "info one"},
        {0, "debug one\nwarning one\nerror one\ninfo one\nodd one"},
    };
    // Each change rebuilds the view from the kept list in order of arrival. Level 9 has no entry
    // of its own, so "odd one" appears under "All" only.
    for (const auto& [index, shown] : filters) {
        panel->GetLevelFilter()->setCurrentIndex(index);
        EXPECT_EQ(ViewText(), shown) << index;
    }
    // Under "All" each line keeps its level's colour.
    const QTextBlock errorLine = panel->GetView()->document()->findBlockByNumber(2);
    // Blocks count from 0, so block 2 is "error one", after the debug and the warning line.
    EXPECT_EQ(errorLine.begin().fragment().charFormat().foreground().color(), QColor(200, 0, 0));

    QTest::mouseClick(panel->GetClearButton(), Qt::LeftButton);
    EXPECT_TRUE(ViewText().isEmpty());
    EXPECT_EQ(panel->GetKeptCount(), 0u);
    Emit(4, "error two");
    // Switching the filter rebuilds the view, so "error one" would return here if clearing had
    // emptied only the view and not the kept list.
    panel->GetLevelFilter()->setCurrentIndex(4);
    EXPECT_EQ(ViewText(), "error two");
    const QString file = ReadLogFile(panel->GetLogFilePath());
    // Clearing does not touch the file: messages from before and after it are both still there.
    EXPECT_TRUE(file.contains("debug one") && file.contains("error one") && file.contains("error two"));
}

// What the status bar's badge counted is shown when the log opens from it.
TEST_F(LogPanelTest, ShowLevelsPicksAFilterThatShowsThemAll) {
    struct Case {
        int filter;
        std::set<error::ErrorObject::ErrorLevel> levels;
        int shown;
    };
    // Filter 3 with levels 2 and 4 must go to 0, since no single entry shows both. Level 9 has no
    // entry and also gives 0. An empty set asks for nothing, so 3 stays, and "All" is not narrowed
    // to 2 because it already shows level 2.
    const Case cases[] = {
        {3, {2}, 2}, {3, {3}, 3}, {3, {4}, 4}, {3, {2, 3}, 0}, {3, {2, 4}, 0},
        {0, {2}, 0}, {4, {9}, 0}, {3, {}, 3},  {2, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "filter " << c.filter << ", " << c.levels.size() << " levels");
        panel->GetLevelFilter()->setCurrentIndex(c.filter);
        panel->ShowLevels(c.levels);
        EXPECT_EQ(panel->GetLevelFilter()->currentIndex(), c.shown);
    }
    panel->GetLevelFilter()->setCurrentIndex(3);
    // Arrives while the filter hides it, so ShowLevels has to bring it back from the kept list.
    Emit(2, "refused: the channel is busy");
    EXPECT_EQ(ViewText(), "");
    panel->ShowLevels({2});
    EXPECT_EQ(ViewText(), "refused: the channel is busy");
}

TEST_F(LogPanelTest, MessagesFromAnotherThreadArriveQueued) {
    panel->GetLevelFilter()->setCurrentIndex(0);
    std::thread worker([this] {
        for (int i = 0; i < 50; ++i) {
            emit source.ShowLogMessage(error::ErrorObject(2, QString("worker %1").arg(i)));
        }
    });
    // Joining before any event is handled works only because the emits are queued: the worker
    // never waits for the GUI thread. The 50 messages are then delivered while WaitFor runs, in
    // the order they were emitted.
    worker.join();
    ASSERT_TRUE(Quorvane::testing::WaitFor([this] { return panel->GetKeptCount() == 50; }, 10s));
    EXPECT_TRUE(ViewText().startsWith("worker 0\nworker 1\n"));
    EXPECT_TRUE(ViewText().endsWith("worker 49"));
}

TEST_F(LogPanelTest, SearchWrapsToTheStart) {
    panel->GetLevelFilter()->setCurrentIndex(0);
    for (const char* line : {"alpha", "needle one", "beta", "needle two", "gamma"}) {
        Emit(2, line);
    }
    // With the cursor behind the last line, the first search finds nothing ahead and has to wrap
    // to reach "needle one".
    panel->GetView()->moveCursor(QTextCursor::End);
    panel->GetSearchField()->setText("needle");
    panel->OnSearch();
    EXPECT_EQ(panel->GetView()->textCursor().block().text(), "needle one");
    // The Return key and the button run the same search as OnSearch, each going on from the last
    // match: the key moves to the second line, the button wraps back to the first.
    QTest::keyClick(panel->GetSearchField(), Qt::Key_Return);
    EXPECT_EQ(panel->GetView()->textCursor().block().text(), "needle two");
    QTest::mouseClick(panel->GetSearchButton(), Qt::LeftButton);
    EXPECT_EQ(panel->GetView()->textCursor().block().text(), "needle one");

    panel->GetSearchField()->setText("absent");
    const QTextCursor before = panel->GetView()->textCursor();
    panel->OnSearch();
    // A text found nowhere leaves the cursor at the start with nothing selected, not on the
    // previous match.
    EXPECT_EQ(panel->GetView()->textCursor().position(), 0);
    EXPECT_FALSE(panel->GetView()->textCursor().hasSelection());
    (void)before;
}

TEST_F(LogPanelTest, FirstClickSelectsTheWholeSearchText) {
    SearchLineEdit* field = panel->GetSearchField();
    field->setText("some words");
    // The field must not have the focus beforehand, because only the click that brings it in
    // selects everything. The second click, with the focus already there, just places the cursor.
    panel->GetView()->setFocus();
    ASSERT_TRUE(Quorvane::testing::WaitFor([this] { return panel->GetView()->hasFocus(); }, 5s));
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, field->height() / 2));
    EXPECT_EQ(field->selectedText(), "some words");
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, field->height() / 2));
    EXPECT_TRUE(field->selectedText().isEmpty());

    QSignalSpy searches(field, &SearchLineEdit::SearchPerformed);
    // Typing a letter must not search; only the Enter key does. Key_Enter is the keypad's key,
    // while the wrapping search uses Key_Return.
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(searches.count(), 0);
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(searches.count(), 1);
}

TEST(LogPanelVariant, AcceleratorManagerStartsAtAllAndIgnoresTheSource) {
    LogSource source;
    ui::LogPanel panel(nullptr, &source, ui::LogPanel::Variant::kAcceleratorManager);
    EXPECT_EQ(panel.GetLevelFilter()->currentIndex(), 0);
    emit source.ShowLogMessage(error::ErrorObject(4, "not for this panel"));
    // Gives a queued connection the chance to deliver, so that a count of 0 shows there is none.
    QApplication::processEvents();
    EXPECT_EQ(panel.GetKeptCount(), 0u);
    panel.MessageAdded("svc", "started", "INFO");
    EXPECT_EQ(panel.GetView()->toPlainText(), "svc: started");
}

TEST(LogPanelFile, KeepsTheNewestMessagesOnly) {
    LogSource source;
    ui::LogPanel panel(nullptr, &source);
    // The loop runs to the limit inclusive, one message more than is kept, so exactly the oldest,
    // "m0", must drop out. Calling the slot directly avoids the event queue.
    for (int i = 0; i <= ui::LogPanel::kMaxKeptMessages; ++i) {
        panel.ShowLogMsg(error::ErrorObject(1, QString("m%1").arg(i)));
    }
    EXPECT_EQ(panel.GetKeptCount(), static_cast<std::size_t>(ui::LogPanel::kMaxKeptMessages));
    // The messages are level 1 and hidden by the starting filter; this switch builds the whole
    // view at once, from "m1" to "m100000".
    panel.GetLevelFilter()->setCurrentIndex(1);
    const QTextDocument* document = panel.GetView()->document();
    EXPECT_EQ(document->blockCount(), ui::LogPanel::kMaxKeptMessages);
    EXPECT_EQ(document->firstBlock().text(), "m1");
    EXPECT_EQ(document->lastBlock().text(), QString("m%1").arg(ui::LogPanel::kMaxKeptMessages));
}

TEST(LogPanelFile, UnwritableFolderGivesOneWarningLine) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray previous = qgetenv("HOME");
    // A file where the folder should be.
    QFile blocker(home.path() + "/Dravel");
    // No folder can be created below a regular file, whatever the user's permissions are, so
    // opening the log fails reliably.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Set before the panel is built, as the panel works out its path and opens the file while it
    // is constructed.
    qputenv("HOME", home.path().toUtf8());
    {
        LogSource source;
        ui::LogPanel panel(nullptr, &source);
        // The failure becomes a message of the panel's own, visible under the starting filter and
        // naming the path.
        EXPECT_EQ(panel.GetKeptCount(), 1u);
        EXPECT_TRUE(panel.GetView()->toPlainText().contains(panel.GetLogFilePath()));
        panel.ShowLogMsg(error::ErrorObject(3, "still shown"));
        // One line for the failure and one for the message: later messages do not repeat the
        // warning.
        EXPECT_EQ(panel.GetView()->document()->blockCount(), 2);
    }
    // Runs after the inner block has destroyed the panel, so the panel sees the same home folder
    // for its whole life.
    qputenv("HOME", previous);
    EXPECT_FALSE(QFileInfo(home.path() + "/Dravel/log").exists());
}

}  // namespace

#include "LogPanel_test.moc"
