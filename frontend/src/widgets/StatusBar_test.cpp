// The status bar against the hub and a recording command factory: queue
// colours, the sync sequence, destroy-all only resetting an idle channel,
// the unread badge and the return to the start page behind its seams.

#include "widgets/StatusBar.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/SystemSettingCommands.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/testing/GuiTesting.h"
#include "model/project/FrontendProject.h"
#include "model/project/ProjectModulesTesting.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;
using command::CommandObjectType::CommandSyncInfo;

// The list lives as long as the process and is shared by all tests, hence the clearing in SetUp.
// Creators append to it in the order in which commands are made.
std::vector<std::string>& CreatedGuids() {
    static std::vector<std::string> created;
    return created;
}

// Builds a creator that notes the guid when the factory makes the command, not when it is sent. A
// count of zero therefore proves that the command was not even created. The guid pointer is
// captured as it is, so it must point to a string that outlives the creator; the kGuid constants
// do.
template <class T>
command::CommandFactory::Creator RecordingStatusCommand(const char* guid) {
    return [guid]() -> std::shared_ptr<command::VekCommand> {
        CreatedGuids().push_back(guid);
        return std::make_shared<T>(guid);
    };
}

// Gives each test a shown host of 800 by 120 with a status bar at its bottom, on running project
// modules. The host is a plain QWidget and not the main window, so the bar has no docks and the
// log toggle acts on count, icon and badge alone.
class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitFrontendResources();
        RegisterHubMetaTypes();
        CreatedGuids().clear();
        // Only the two commands these tests need are registered: the reset, which destroy-all may
        // send, and the profile command, which serves to occupy the channel.
        command::CommandFactory::SetTestFamilies([](command::CommandFactory& factory) {
            factory.RegisterCmd(
                command::ResetCommandStateCmd::kGuid,
                RecordingStatusCommand<command::ResetCommandStateCmd>(command::ResetCommandStateCmd::kGuid));
            factory.RegisterCmd(
                command::ShowProfileCmd::kGuid,
                RecordingStatusCommand<command::ShowProfileCmd>(command::ShowProfileCmd::kGuid));
        });
        testing::StartProjectModules();
        host_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host_.get());
        layout->addStretch(1);
        // The bar connects to the hub in its constructor and only if the hub is running, so it is
        // built after the modules have started.
        bar_ = new StatusBar(host_.get());
        layout->addWidget(bar_);
        host_->resize(800, 120);
        host_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    }
    void TearDown() override {
        // The seams are static and may hold lambdas that refer to locals of a finished test, so
        // they are emptied before the next test can reach them.
        StatusBar::SetReturnSeams(nullptr, nullptr);
        // Destroying the host also destroys the bar and the badge, its children, while the hub
        // they are connected to still exists.
        host_.reset();
        testing::StopProjectModules();
    }

    UISignalsAndSlots& Hub() { return UISignalsAndSlots::Instance(); }
    // Sends a report the way the rest of the program does, through the hub, then lets the layout
    // and paint events it caused run so that sizes and colours can be checked.
    void Sync(CommandSyncInfo type, const QString& text) {
        emit Hub().UpdateSyncInfo(type, text);
        QApplication::processEvents();
    }
    // Looks for rows of the colour in a picture of the label, so it proves what is drawn and not
    // merely which style sheet is set.
    bool LabelShows(QLabel* label, const QColor& colour) {
        label->repaint();
        return !Quorvane::testing::RowsOfColour(Quorvane::testing::GrabWidget(label), colour, 30, 2).empty();
    }

    // The queue held this length at two samples in a row.
    void SampleQueue(std::size_t size) {
        emit Hub().UpdateCmdQueueSize(size);
        emit Hub().UpdateCmdQueueSize(size);
    }

    // The host owns the bar through Qt's parent relation; bar_ only points to it and dangles once
    // host_ is reset.
    std::unique_ptr<QWidget> host_;
    StatusBar* bar_ = nullptr;
};

TEST_F(StatusBarTest, QueueSizeColours) {
    // The pairs 5 and 6, and 10 and 11, sit on either side of the two colour limits; 4000 checks
    // that a four-digit figure is still drawn in red.
    const std::pair<std::size_t, QColor> cases[] = {
        {0, QColor("#00FF00")},  {5, QColor("#00FF00")},  {6, QColor("#76a24f")},
        {10, QColor("#76a24f")}, {11, QColor(255, 0, 0)}, {4000, QColor(255, 0, 0)},
    };
    for (const auto& [size, colour] : cases) {
        SCOPED_TRACE(size);
        SampleQueue(size);
        EXPECT_EQ(bar_->GetQueueSizeLabel()->text(), QString::number(size));
        EXPECT_TRUE(LabelShows(bar_->GetQueueSizeLabel(), colour));
    }
}

// Counts the paints a widget gets.
struct PaintCounter : Quorvane::testing::EventCounter {
    explicit PaintCounter(QWidget* widget) : EventCounter(widget, QEvent::Paint) {}
};

// The size is sent 20 times a second; the label, and the window with it,
// repaints only when its figure or colour changes.
TEST_F(StatusBarTest, QueueSizeRepaintsOnlyWhenItsFigureOrColourChanges) {
    QLabel* label = bar_->GetQueueSizeLabel();
    PaintCounter counter(label);
    const auto paintsAfter = [&](std::size_t size) {
        // Counting starts afresh for each size, so the result covers only the paints caused by
        // these two samples.
        counter.count = 0;
        SampleQueue(size);
        // The repaint a change asks for comes in a later event.
        Quorvane::testing::WaitUntilQuiet(label, QEvent::Paint);
        return counter.count;
    };
    ASSERT_GT(paintsAfter(3), 0);
    // With 3 as the previous sample and 3 as the new one, text and style stay the same. The style
    // sheet is not set again, and QLabel ignores a text equal to its own.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(paintsAfter(3), 0) << "the same figure and colour repainted";
    }
    EXPECT_GT(paintsAfter(4), 0);
    // The first sample of 12 still shows 4, the lower of 4 and 12; the second shows 12 and turns
    // the label red. The last check sends 12 twice more and changes nothing.
    EXPECT_GT(paintsAfter(12), 0);
    EXPECT_TRUE(LabelShows(label, QColor(255, 0, 0)));
    EXPECT_EQ(paintsAfter(12), 0);
}

// The length is sampled every 50 ms just before the queue is run: a reply
// passing through is seen at one sample only and shows nothing; the label
// shows the lower of the last two samples, the first sample at once.
TEST_F(StatusBarTest, QueueSizeShowsTheLengthTheQueueHeldForTwoSamples) {
    // Each entry is a sample and the figure expected right after it. 30 shows as 1 at first
    // because the sample before was 1, and as 30 once repeated; 25 after 30 shows at once, since a
    // fall is already the lower value; 7 after 3 followed by 0 never appears.
    const std::pair<std::size_t, const char*> samples[] = {
        {0, "0"},   {1, "0"},   {0, "0"}, {1, "0"}, {1, "1"}, {30, "1"},
        {30, "30"}, {25, "25"}, {3, "3"}, {7, "3"}, {0, "0"}, {0, "0"},
    };
    int step = 0;
    for (const auto& [size, shown] : samples) {
        SCOPED_TRACE(::testing::Message() << "sample " << step++ << ": " << size);
        emit Hub().UpdateCmdQueueSize(size);
        EXPECT_EQ(bar_->GetQueueSizeLabel()->text(), shown);
    }
    // The paints the figures above asked for.
    Quorvane::testing::WaitUntilQuiet(bar_->GetQueueSizeLabel(), QEvent::Paint);
    // Replies passing one by one, as the sensor's batches do while it stands still.
    PaintCounter counter(bar_->GetQueueSizeLabel());
    // Each 1 has a 0 before and after it, so the lower of two neighbouring samples is 0 throughout
    // and neither text nor style changes.
    for (int batch = 0; batch < 6; ++batch) {
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{0}}) {
            emit Hub().UpdateCmdQueueSize(size);
            QTest::qWait(20);
        }
    }
    // A repaint is delivered in a later event, so the count is read only after the event loop has
    // had time to bring any that are still pending.
    QTest::qWait(100);
    EXPECT_EQ(counter.count, 0) << "the figure blinked for replies passing through";
    EXPECT_EQ(bar_->GetQueueSizeLabel()->text(), "0");
    SampleQueue(2);  // a length that lasts is shown
    QTest::qWait(100);
    EXPECT_GT(counter.count, 0);
}

// In the main window's status bar: a new figure, of one digit or of
// several, repaints the figure alone, not the rest of the bar (with a GL
// view in the window each repaint composes the whole window).
TEST_F(StatusBarTest, ANewQueueFigureRepaintsNoOtherPartOfTheBar) {
    // This window gets a second bar beside the fixture's. Both listen to the same hub, but only
    // the widgets of the new one are counted.
    QMainWindow window;
    auto* bar = new StatusBar(&window);
    window.statusBar()->insertPermanentWidget(0, bar, 1);
    window.resize(1000, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The return button stands for the rest of the bar: it shares the layout with the figure and
    // would be painted again if the whole bar were.
    auto* other = bar->findChild<QWidget*>("return_button");
    ASSERT_NE(other, nullptr);
    emit Hub().UpdateCmdQueueSize(5);
    Quorvane::testing::WaitUntilQuiet(&window, QEvent::UpdateRequest);  // the window's first paints
    PaintCounter label(bar->GetQueueSizeLabel()), counter(other);
    // The sizes cross from one digit to two and three and pass through different colours, the
    // changes that would alter the width of a label without a fixed size.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{0}, std::size_t{12},
                                   std::size_t{3}, std::size_t{140}}) {
        SCOPED_TRACE(size);
        label.count = counter.count = 0;
        SampleQueue(size);
        Quorvane::testing::WaitUntilQuiet(&window, QEvent::UpdateRequest);
        EXPECT_EQ(bar->GetQueueSizeLabel()->text(), QString::number(size));
        EXPECT_EQ(counter.count, 0);
    }
    // The counters are reset in each round, so this covers the last size, 140. It shows that the
    // counter does see paints and that the zeros for the button mean something.
    EXPECT_GT(label.count, 0);
}

// Walks through the reports in an order in which each step starts from what the one before left:
// waiting, success, a new wait within the two seconds, failure, and cleared.
TEST_F(StatusBarTest, SyncSequence) {
    QLabel* label = bar_->GetSyncLabel();
    Sync(command::CommandObjectType::SYNCHRONIZING, "Synchronizing...");
    EXPECT_EQ(label->text(), "Synchronizing...");
    EXPECT_TRUE(LabelShows(label, QColor("#F0F000")));
    EXPECT_TRUE(bar_->GetDestroyAllButton()->isVisible());

    Sync(command::CommandObjectType::SYNC_SUCCESS, "Synchronous...Success");
    EXPECT_EQ(label->text(), "Synchronous...Success");
    EXPECT_TRUE(LabelShows(label, QColor("#00FF00")));
    EXPECT_FALSE(bar_->GetDestroyAllButton()->isVisible());
    // The text goes when the two-second timer fires; ten seconds is only the limit for waiting on
    // a slow machine.
    EXPECT_TRUE(Quorvane::testing::WaitFor([label] { return label->text().isEmpty(); }, 10s));

    // A new report inside the two seconds keeps its text: the timer was stopped.
    Sync(command::CommandObjectType::SYNC_SUCCESS, "Synchronous...Success");
    Sync(command::CommandObjectType::SYNCHRONIZING, "Synchronizing...");
    EXPECT_FALSE(bar_->GetHideTimer()->isActive());
    // Longer than the timer's 2000 ms, so a timer that was still running would have emptied the
    // text by now.
    QTest::qWait(2500);
    EXPECT_EQ(label->text(), "Synchronizing...");

    Sync(command::CommandObjectType::SYNC_FAILED, "Synchronous...Failed");
    EXPECT_EQ(label->text(), "Synchronous...Failed");
    EXPECT_TRUE(LabelShows(label, QColor(255, 0, 0)));
    EXPECT_FALSE(bar_->GetDestroyAllButton()->isVisible());
    EXPECT_TRUE(Quorvane::testing::WaitFor([label] { return label->text().isEmpty(); }, 10s));

    // Cleared (type 2) shows the container and leaves text and button.
    Sync(command::CommandObjectType::SYNCHRONIZING, "Synchronizing...");
    // Hidden by hand, so that its being visible below can only come from the cleared report.
    bar_->GetSyncContainer()->hide();
    Sync(command::CommandObjectType::SYNC_CLEARED, "");
    EXPECT_TRUE(bar_->GetSyncContainer()->isVisible());
    EXPECT_EQ(label->text(), "Synchronizing...");
    EXPECT_TRUE(bar_->GetDestroyAllButton()->isVisible());
}

// Each sync text shows whole, in whatever font the labels get.
TEST_F(StatusBarTest, EverySyncTextShowsWholeBesideTheButton) {
    QLabel* label = bar_->GetSyncLabel();
    // The short waiting text comes again at the end, after the longer ones, to check it in a
    // container that may have grown and with the button back beside it.
    for (const auto& [type, text] :
         {std::pair{command::CommandObjectType::SYNCHRONIZING, "Synchronizing..."},
          std::pair{command::CommandObjectType::SYNC_SUCCESS, "Synchronous...Success"},
          std::pair{command::CommandObjectType::SYNC_FAILED, "Synchronous...Failed"},
          std::pair{command::CommandObjectType::SYNCHRONIZING, "Synchronizing..."}}) {
        SCOPED_TRACE(text);
        Sync(type, text);
        QApplication::processEvents();
        // The label must be at least as wide as its text in its own font, and lie wholly inside
        // the container; either one failing would cut the text.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text));
        const QRect inContainer(label->mapTo(bar_->GetSyncContainer(), QPoint(0, 0)), label->size());
        EXPECT_TRUE(bar_->GetSyncContainer()->rect().contains(inContainer));
        // The button shows only during the wait. While hidden it takes no room in the layout and
        // its old position means nothing, so the overlap is checked only when it is visible.
        if (bar_->GetDestroyAllButton()->isVisible()) {
            EXPECT_FALSE(inContainer.intersects(
                QRect(bar_->GetDestroyAllButton()->pos(), bar_->GetDestroyAllButton()->size())));
        }
        EXPECT_GE(bar_->GetSyncContainer()->width(), 130) << "never narrower than the design's";
    }
    Quorvane::testing::SaveScreenshot(host_.get(), "sync_text");
}

TEST_F(StatusBarTest, DestroyAllResetsOnlyAnIdleChannel) {
    QSignalSpy clears(&Hub(), &UISignalsAndSlots::DestoryAllCmdInCmdManager);
    // Busy: an exclusive command is in flight and nobody answers the clear-all.
    auto pending = command::CommandFactory::Instance().CreateCommandByGuid(command::ShowProfileCmd::kGuid);
    ASSERT_TRUE(pending);
    command::CommandManager::Instance().SendCommand(pending, command::CommandManager::kLogicRoute);
    QApplication::processEvents();
    // The button was not shown by the test: sending the command made the sync report arrive
    // through the hub.
    EXPECT_TRUE(bar_->GetDestroyAllButton()->isVisible());
    QTest::mouseClick(bar_->GetDestroyAllButton(), Qt::LeftButton);
    // A single clear signal shows that the function stopped at the idle check, before the reset
    // and the second signal.
    EXPECT_EQ(clears.count(), 1);
    EXPECT_FALSE(bar_->GetSyncContainer()->isVisible());
    EXPECT_EQ(std::count(CreatedGuids().begin(), CreatedGuids().end(), command::ResetCommandStateCmd::kGuid),
              0);

    // Idle once the manager forgot its commands.
    QObject::connect(&Hub(), &UISignalsAndSlots::DestoryAllCmdInCmdManager, bar_,
                     [] { command::CommandManager::Instance().OnShutDown(); });
    // The handler connected above runs inside the first emit, so the manager has dropped its
    // commands when the idle check follows. The reset is then created once and the second signal
    // goes out, making 1 + 2 = 3 in all.
    bar_->DestroyAllCommands();
    EXPECT_EQ(clears.count(), 3);
    EXPECT_EQ(std::count(CreatedGuids().begin(), CreatedGuids().end(), command::ResetCommandStateCmd::kGuid),
              1);
}

// Sends one message of level 1, which does not count, and two of other levels, which do, so the
// badge reads 2 and not 3.
TEST_F(StatusBarTest, BadgeCountsUnreadMessagesWhileTheLogIsClosed) {
    QLabel* badge = bar_->GetBadge();
    EXPECT_FALSE(badge->isVisible());
    emit Hub().ShowLogMessage(error::ErrorObject(1, "debug"));
    EXPECT_EQ(bar_->GetUnreadCount(), 0);
    emit Hub().ShowLogMessage(error::ErrorObject(2, "info"));
    emit Hub().ShowLogMessage(error::ErrorObject(4, "error"));
    EXPECT_EQ(bar_->GetUnreadCount(), 2);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), "2");
    // Over the toggle's top-right corner, in the host.
    const QRect toggle(bar_->GetLogToggle()->mapTo(host_.get(), QPoint(0, 0)), bar_->GetLogToggle()->size());
    EXPECT_TRUE(badge->geometry().intersects(toggle));
    Quorvane::testing::SaveScreenshot(host_.get(), "badge");

    // The first click checks the toggle and so opens the log, which resets the count. The message
    // that follows arrives while it is open, so the second click, which closes the log, finds
    // nothing unread.
    bar_->GetLogToggle()->click();
    EXPECT_EQ(bar_->GetUnreadCount(), 0);
    EXPECT_FALSE(badge->isVisible());
    emit Hub().ShowLogMessage(error::ErrorObject(4, "read at once"));
    EXPECT_EQ(bar_->GetUnreadCount(), 0);
    bar_->GetLogToggle()->click();
    EXPECT_EQ(bar_->GetUnreadCount(), 0);
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(StatusBarTest, ReturnQuitsWith773UnlessCancelled) {
    int asked = 0;
    std::vector<int> quits;
    bool answer = false;
    // Both replacements are needed: the real question would block in a modal box and the real exit
    // would end the application's event loop. They write to locals by reference, so the answer can
    // be changed between calls.
    StatusBar::SetReturnSeams(
        [&] {
            ++asked;
            return answer;
        },
        [&](int code) { quits.push_back(code); });
    // A saved job goes straight to quitting without a question. With an unsaved one the first call
    // is refused and leaves the list at one entry; the second is accepted and adds another.
    FrontendProject::Instance().is_save_job = true;
    QTest::mouseClick(bar_->GetReturnButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(quits, std::vector<int>{773});

    FrontendProject::Instance().is_save_job = false;
    bar_->SlotReturn();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quits.size(), 1u);
    answer = true;
    bar_->SlotReturn();
    EXPECT_EQ(quits, (std::vector<int>{773, 773}));
}

TEST_F(StatusBarTest, ProgressAndHiddenLanguageChoice) {
    // The type of the first argument picks the overload: 100 is a percentage, while false and true
    // below are the finished flag.
    emit Hub().AsyncTaskProgress(100, QString("Export"));
    EXPECT_TRUE(bar_->GetProgressBar()->isVisible());
    EXPECT_EQ(bar_->GetProgressBar()->value(), 100);
    EXPECT_EQ(bar_->GetProgressLabel()->text(), "Export");
    emit Hub().AsyncTaskProgress(false, QString("Busy"));
    // A maximum of 0 marks the busy indicator that replaces the percentage of the step before.
    EXPECT_EQ(bar_->GetProgressBar()->maximum(), 0);
    EXPECT_EQ(bar_->GetProgressLabel()->text(), "Busy");
    emit Hub().AsyncTaskProgress(true, QString("Done"));
    EXPECT_FALSE(bar_->GetProgressBar()->isVisible());
    // "Done" is not shown: a finished report hides the label without touching its text.
    EXPECT_EQ(bar_->GetProgressLabel()->text(), "Busy");

    EXPECT_FALSE(bar_->GetLanguageButton()->isVisible());
    QSignalSpy languages(bar_, &StatusBar::SignalLanguageChanged);
    // Index 1 is the English action. It can be triggered although the button that carries it is
    // hidden, and it goes through the real signal, which the slot needs to find its sender.
    bar_->GetLanguageButton()->actions().at(1)->trigger();
    ASSERT_EQ(languages.count(), 1);
    EXPECT_EQ(languages.at(0).at(0).toString(), "English");
}

}  // namespace
}  // namespace Quorvane::ui
