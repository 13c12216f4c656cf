// The moving alignment's progress dialog: one at a time, the bar follows the
// rows, the last row closes it, and Cancel drops only the pending alignment.

#include "panels/scansettings/MovingAlignmentProgressDlg.h"

#include "panels/scansettings/ScanPanelTesting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QProgressBar>

namespace Quorvane::ui {
namespace {

using namespace scanpanel;

// Adds to the scan panel fixture the means to report rows, to leave an alignment pending and to
// carry out deferred deletions on demand.
class AlignmentProgress : public scanpaneltest::ScanPanel {
protected:
    void TearDown() override {
        // A test that stops early can leave its dialog open, and the static pointer would carry it
        // into the next test. Deleting null does nothing, so a dialog already dismissed is fine
        // too.
        delete CurrentMovingAlignmentProgress();
        Flush();
        ScanPanel::TearDown();
    }
    // Dismiss only schedules the deletion, and no event loop runs in the test body. Sending the
    // deferred deletes by hand lets a test see its QPointer turn null.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static void Progress(int total, int current) {
        emit UISignalsAndSlots::Instance().MovingAlignmentProgress(total, current);
    }
    // Leaves the channel held by an alignment, the state in which Cancel has something to drop.
    std::shared_ptr<command::VekCommand> SendAlignment() {
        auto align =
            command::CommandFactory::Instance().CreateCommandByGuid(command::ScanAlignmentCmd::kGuid);
        EXPECT_TRUE(align && command::CommandManager::Instance().SendCommand(align, 0));
        EXPECT_FALSE(ChannelIdle());
        return align;
    }
};

TEST_F(AlignmentProgress, BarFollowsTheRowsAndTheLastRowClosesTheOneDialog) {
    ShowMovingAlignmentProgress();
    QPointer<MovingAlignmentProgressDlg> dialog = CurrentMovingAlignmentProgress();
    ASSERT_NE(dialog, nullptr);
    ShowMovingAlignmentProgress();
    EXPECT_EQ(CurrentMovingAlignmentProgress(), dialog) << "a second Align reuses it";
    Progress(5, 3);
    EXPECT_EQ(dialog->GetProgressBar()->maximum(), 5);
    EXPECT_EQ(dialog->GetProgressBar()->value(), 3);
    EXPECT_FALSE(dialog->GetCloseButton()->isVisible());
    // Row 7 is not equal to the total of 5, so the dialog must not take it for the last row.
    Progress(5, 7);
    EXPECT_EQ(dialog->GetProgressBar()->value(), 3) << "outside the range the bar stays";
    EXPECT_NE(CurrentMovingAlignmentProgress(), nullptr);
    // Another receiver of the progress keeps its connection when the dialog goes.
    int others = 0;
    QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::MovingAlignmentProgress, panel_,
                     [&others](int, int) { ++others; });
    Progress(5, 5);
    EXPECT_EQ(CurrentMovingAlignmentProgress(), nullptr);
    Flush();
    EXPECT_TRUE(dialog.isNull());
    // Sent after the dialog has been deleted. The counter reaches 2 only if the panel's own
    // connection outlived the dialog's.
    Progress(5, 5);
    EXPECT_EQ(others, 2);
}

TEST_F(AlignmentProgress, CancelDropsOnlyThePendingAlignmentThenSendsTheCancelForm) {
    ShowMovingAlignmentProgress();
    QPointer<MovingAlignmentProgressDlg> dialog = CurrentMovingAlignmentProgress();
    ASSERT_NE(dialog, nullptr);
    // Another command holds the channel: it stays, nothing is sent.
    HoldChannel();
    dialog->GetCancelButton()->click();
    EXPECT_EQ(SentSinceHold(), 0u);
    EXPECT_FALSE(ChannelIdle()) << "the other command is still pending";
    EXPECT_TRUE(dialog->GetCloseButton()->isHidden());

    FreeChannel();
    SendAlignment();
    // Counted after the pending alignment was made, so the one extra command is the cancel itself.
    const std::size_t before = made_->Size();
    dialog->GetCancelButton()->click();
    ASSERT_EQ(made_->Size(), before + 1);
    const auto sent = made_->Last();
    EXPECT_EQ(sent->command->GetGuid(), command::ScanAlignmentCmd::kGuid);
    EXPECT_TRUE(sent->members["cancel_moving_align_vek"].asBool());
    EXPECT_FALSE(dialog->GetCloseButton()->isHidden());

    // Closing clears the current pointer at once, but the object lives until the flush.
    dialog->GetCloseButton()->click();
    EXPECT_EQ(CurrentMovingAlignmentProgress(), nullptr);
    Flush();
    EXPECT_TRUE(dialog.isNull());
}

}  // namespace
}  // namespace Quorvane::ui
