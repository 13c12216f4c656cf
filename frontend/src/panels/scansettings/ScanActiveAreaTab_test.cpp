// The Active area tab: the window's edge link, the selection's buttons and
// its save before any other command, the window from the 2-D view and the
// sensor transformation, against a recording command sink.

#include "panels/scansettings/ScanActiveAreaTab.h"

#include "panels/scanmodels/ActiveAreaModel.h"
#include "panels/scanmodels/SensorTransformationParameterModel.h"
#include "panels/scansettings/ScanPanelTesting.h"

#include <QTabWidget>

namespace Quorvane::ui {
namespace {

using Tab = ScanActiveAreaTab;

// The fixture looks at the tab from outside: the recorded commands, the model behind the tab's
// GUID, and the two hub signals through which the tab talks to the 2-D view.
class ScanActiveArea : public scanpaneltest::ScanPanel {
protected:
    // The base SetUp has to run first because it provides the panel that the tab is taken from.
    // The hub is connected before the first report, so shown_ may already hold entries when a test
    // body starts; the tests therefore read only its last entry.
    void SetUp() override {
        ScanPanel::SetUp();
        tab_ = panel_->GetSensorLayout()->GetActiveArea();
        ASSERT_NE(tab_, nullptr);
        auto& hub = UISignalsAndSlots::Instance();
        QObject::connect(&hub, &UISignalsAndSlots::ShowROIPrimitives, &hub,
                         [this](bool show) { shown_.push_back(show); });
        QObject::connect(&hub, &UISignalsAndSlots::ROIUIChangeToPrimitive, &hub, [this] { ++to_view_; });
        Report(Tab::kActiveAreaGuid);
    }
    static std::shared_ptr<scan::ActiveAreaModel> Area() {
        return Model<scan::ActiveAreaModel>(Tab::kActiveAreaGuid);
    }
    // Setting a spin box from code does not raise editingFinished, which Qt ties to Return or loss
    // of focus, so the signal is emitted by hand to imitate a finished edit.
    void Type(Tab::Row row, double value) {
        QDoubleSpinBox* box = tab_->GetAreaBox(row, Tab::kValue);
        box->setValue(value);
        emit box->editingFinished();
    }
    // Counts over the whole record, not since the last call. A test either compares with a count
    // taken earlier or relies on knowing each command made so far.
    std::size_t CountMade(const char* guid) const {
        std::size_t n = 0;
        for (const auto& command : made_->All()) {
            n += command->GetGuid() == guid ? 1 : 0;
        }
        return n;
    }

    Tab* tab_ = nullptr;
    std::vector<bool> shown_;
    int to_view_ = 0;
};

// The far edge is start plus range, here 15. With a range of 20 the start may go up to 15 - 20 =
// -5; with a start of -10 the range may grow to 15 + 10 = 25. Each edit therefore moves the other
// row's maximum, in the model and in its box.
TEST_F(ScanActiveArea, EditingARangeOrAStartKeepsTheFarEdgeAndSendsNothing) {
    const std::size_t before = made_->Size();
    Type(Tab::kXRange, 20.0);
    EXPECT_FLOAT_EQ(Area()->x_field_view_cur.value, 20.0f);
    EXPECT_FLOAT_EQ(Area()->x_start_max.value, -5.0f);
    EXPECT_DOUBLE_EQ(tab_->GetAreaBox(Tab::kXStart, Tab::kMax)->value(), -5.0);
    EXPECT_EQ(to_view_, 1);
    Type(Tab::kXStart, -10.0);
    EXPECT_FLOAT_EQ(Area()->x_start_cur.value, -10.0f);
    EXPECT_FLOAT_EQ(Area()->x_field_view_max.value, 25.0f);
    EXPECT_DOUBLE_EQ(tab_->GetAreaBox(Tab::kXRange, Tab::kMax)->value(), 25.0);
    EXPECT_EQ(to_view_, 2);
    // A typed window only becomes pending: no command is made, yet the operation is 1 and the
    // button reads Save, the same state that a click on Select leads to.
    EXPECT_EQ(made_->Size(), before) << "the window goes with the save";
    EXPECT_EQ(Area()->roi_operation_type, 1);
    EXPECT_EQ(tab_->GetSelect()->text(), "Save");

    // The same value again changes nothing and tells the view nothing.
    Type(Tab::kXStart, -10.0);
    EXPECT_EQ(to_view_, 2);
}

// The operation codes seen here are 1 for Select, 2 for Cancel and 4 for Reset. The button texts
// are checked after a report, since it is the report that brings the model's state to the tab.
TEST_F(ScanActiveArea, SelectSaveCancelAndResetFollowTheModelsOperation) {
    ASSERT_EQ(tab_->GetSelect()->text(), "Select");
    ASSERT_EQ(tab_->GetReset()->text(), "Reset");
    tab_->GetSelect()->click();
    ASSERT_EQ(CountMade(command::ScanROICmd::kGuid), 1u);
    EXPECT_EQ(Area()->roi_operation_type, 1);
    // The click took the channel. It is freed before the next click, because a command on a busy
    // channel is refused, as the end of this test shows.
    FreeChannel();
    Report(Tab::kActiveAreaGuid);
    EXPECT_EQ(tab_->GetSelect()->text(), "Save");
    EXPECT_EQ(tab_->GetReset()->text(), "Cancel");
    ASSERT_FALSE(shown_.empty());
    EXPECT_TRUE(shown_.back());

    // One button has two meanings: with a selection pending it cancels and sends 2, without one
    // the same click resets and sends 4.
    tab_->GetReset()->click();
    EXPECT_EQ(CountMade(command::ScanROICmd::kGuid), 2u);
    EXPECT_EQ(Area()->roi_operation_type, 2);
    FreeChannel();
    Report(Tab::kActiveAreaGuid);
    EXPECT_EQ(tab_->GetSelect()->text(), "Select");
    EXPECT_EQ(tab_->GetReset()->text(), "Reset");
    EXPECT_FALSE(shown_.back());

    tab_->GetReset()->click();
    EXPECT_EQ(Area()->roi_operation_type, 4);
    // Busy: nothing.
    HoldChannel();
    tab_->GetSelect()->click();
    EXPECT_EQ(SentSinceHold(), 0u);
}

// A selection can be pending in two ways, typed without a command or started by Select with one.
// In both, a gain edit first causes one save with operation 3, and the edit itself is dropped.
TEST_F(ScanActiveArea, APendingSelectionIsSavedBeforeAnotherEditWhichIsRefused) {
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed window" : "Select");
        FreeChannel();
        // The first pass leaves the operation at 3, so it is set back to 0 and reported for the
        // second pass to start without a pending selection.
        Area()->roi_operation_type = 0;
        Report(Tab::kActiveAreaGuid);
        if (typed) {
            // The value must differ from the model's, since an unchanged one is ignored and would
            // leave nothing to save.
            Type(Tab::kXRange, Area()->x_field_view_cur.value - 1.0);
        } else {
            tab_->GetSelect()->click();
            // The sensor has answered the selection; its save handler stays.
            command::CommandManager::Instance().DropExclusiveCommand(command::ScanROICmd::kGuid);
        }
        auto exposure = Model<scan::ExposureParameterModel>(ScanSensorLayout::kExposureGuid);
        const int gain = exposure->gain;
        // Taken after the selection was made, so that the command of Select itself is not mistaken
        // for the save.
        const std::size_t rois = CountMade(command::ScanROICmd::kGuid);
        const std::size_t exposures = CountMade(command::ScanExposureCmd::kGuid);
        QSpinBox* gainBox = panel_->GetSensorLayout()->GetGainBox();
        gainBox->setValue(gain + 1);
        emit gainBox->editingFinished();
        EXPECT_EQ(CountMade(command::ScanROICmd::kGuid), rois + 1);
        EXPECT_EQ(Area()->roi_operation_type, 3);
        EXPECT_EQ(CountMade(command::ScanExposureCmd::kGuid), exposures) << "the edit is refused";
        EXPECT_EQ(exposure->gain, gain);
        EXPECT_EQ(gainBox->value(), gain) << "and restored";
    }
}

TEST_F(ScanActiveArea, AWindowFromTheViewFillsBoxesAndModelWithoutSending) {
    const std::size_t before = made_->Size();
    // Each group is value, minimum, maximum, in the order x range, measurement range, x start, z
    // start. The second group thus puts 12 in the value box, 1 in the minimum and 24 in the
    // maximum.
    emit UISignalsAndSlots::Instance().ROIPrimitiveChangeToUI({10.f, 2.f, 28.f}, {12.f, 1.f, 24.f},
                                                              {-7.f, -14.f, -3.f}, {-6.f, -12.f, -1.f});
    EXPECT_DOUBLE_EQ(tab_->GetAreaBox(Tab::kXRange, Tab::kValue)->value(), 10.0);
    EXPECT_DOUBLE_EQ(tab_->GetAreaBox(Tab::kMeterRange, Tab::kMin)->value(), 1.0);
    EXPECT_DOUBLE_EQ(tab_->GetAreaBox(Tab::kZStart, Tab::kMax)->value(), -1.0);
    const auto area = Area();
    EXPECT_FLOAT_EQ(area->x_field_view_cur.value, 10.f);
    EXPECT_FLOAT_EQ(area->x_field_view_min.value, 2.f);
    EXPECT_FLOAT_EQ(area->x_field_view_max.value, 28.f);
    EXPECT_FLOAT_EQ(area->measurement_range_cur.value, 12.f);
    EXPECT_FLOAT_EQ(area->x_start_min.value, -14.f);
    EXPECT_FLOAT_EQ(area->z_start_cur.value, -6.f);
    EXPECT_FLOAT_EQ(area->z_start_max.value, -1.f);
    EXPECT_EQ(made_->Size(), before);
    // A window that came from the view is not announced back to it; an echo here could make the
    // two sides update each other in turn.
    EXPECT_EQ(to_view_, 0);
}

TEST_F(ScanActiveArea, FullFrameWaitsForItsSignalAndSendsItsOperation) {
    // isHidden reports the widget's own state, whereas isVisible would also be false while a
    // parent is not on screen.
    EXPECT_TRUE(tab_->GetFullFrame()->isHidden());
    emit UISignalsAndSlots::Instance().ShowFullImageSettingBtn();
    EXPECT_FALSE(tab_->GetFullFrame()->isHidden());
    tab_->GetFullFrame()->click();
    EXPECT_EQ(Area()->roi_operation_type, 5);
    EXPECT_EQ(CountMade(command::ScanROICmd::kGuid), 1u);
    // The next report hides the button again, so each use needs a new ShowFullImageSettingBtn.
    Report(Tab::kActiveAreaGuid);
    EXPECT_TRUE(tab_->GetFullFrame()->isHidden());
}

TEST_F(ScanActiveArea, TransformationPanelFollowsItsButtonOnTheFirstTabAndSendsChanges) {
    QTabWidget* tabs = panel_->GetSensorLayout()->GetTabs();
    tabs->setCurrentIndex(0);
    tab_->GetTransformationButton()->setChecked(true);
    EXPECT_FALSE(tab_->GetTransformationPanel()->isHidden());
    EXPECT_EQ(tab_->GetTransformationButton()->arrowType(), Qt::UpArrow);
    // Changing tabs leaves the button checked, which is why coming back to the first tab shows the
    // panel again without a click.
    tabs->setCurrentIndex(2);
    EXPECT_TRUE(tab_->GetTransformationPanel()->isHidden()) << "hidden on another tab";
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(tab_->GetTransformationPanel()->isHidden());
    tab_->GetTransformationButton()->setChecked(false);
    EXPECT_TRUE(tab_->GetTransformationPanel()->isHidden());
    EXPECT_EQ(tab_->GetTransformationButton()->arrowType(), Qt::DownArrow);

    auto model = Model<scan::SensorTransformationParameterModel>(Tab::kTransformationGuid);
    // Gives the third axis a known value of 1.0 to measure the edits against. Typing 1.0005 is too
    // small a change to send, while 2.5 makes exactly one command and is written to the model.
    model->axes[2] = {true, 1.0f};
    Report(Tab::kTransformationGuid);
    const std::size_t before = made_->Size();
    QDoubleSpinBox* z = tab_->GetTransformationBox(2);
    z->setValue(1.0005);
    emit z->editingFinished();
    EXPECT_EQ(made_->Size(), before) << "within the tolerance";
    z->setValue(2.5);
    emit z->editingFinished();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->command->GetGuid(), command::ScanTransformCmd::kGuid);
    EXPECT_FLOAT_EQ(model->axes[2].value, 2.5f);

    // With the channel held the edit to 4.0 is refused, and the box returns to 2.5, the last value
    // that reached the model.
    HoldChannel();
    z->setValue(4.0);
    emit z->editingFinished();
    EXPECT_EQ(SentSinceHold(), 0u);
    EXPECT_DOUBLE_EQ(z->value(), 2.5) << "restored from the model";
}

}  // namespace
}  // namespace Quorvane::ui
