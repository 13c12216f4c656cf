// The Alignment box: corners assigned to sensors, bar dimensions, Align and
// Clear, the moving type and the state shown in the title bar, against a
// recording command sink.

#include "panels/scansettings/ScanAlignmentLayout.h"

#include "panels/scanmodels/AlignmentParameterModel.h"
#include "panels/scansettings/ScanPanelTesting.h"

#include <QLineEdit>

namespace Quorvane::ui {
namespace {

// Fixture with three placed sensors and an enabled alignment model. Tests write to the shared
// model directly and then call Report with its GUID, so the box is checked through the same
// refresh path that a backend update would take.
class ScanAlignment : public scanpaneltest::ScanPanel {
protected:
    void SetUp() override {
        ScanPanel::SetUp();
        layout_ = panel_->GetAlignmentLayout();
        ASSERT_NE(layout_, nullptr);
        auto matrix = Model<scan::MatrixEditParameterModel>(ScanSensorLayout::kMatrixEditGuid);
        // The id "1" is contained in "11", so a comparison by substring instead of by whole id
        // would show up in the corner tests.
        for (const auto& [id, column] : {std::pair{"1", 0}, std::pair{"11", 1}, std::pair{"2", 2}}) {
            auto& cell = matrix->matrix_table[id];
            cell.placed = true;
            cell.column = column;
        }
        auto model = Alignment();
        model->alignment_enabled = true;
        model->type_show_names = {{0, "Stationary"}, {1, "Moving"}};
        model->target_show_names = {{0, "Flat Surface"}, {1, "Bar"}, {2, "Polygon"}};
        model->dof_show_names = {{0, "X,Z,Y Angle"}};
    }
    // A moving Align can leave a progress dialog open when a test stops early. It is deleted
    // before the base fixture goes down; with no dialog open the delete acts on null and does
    // nothing.
    void TearDown() override {
        delete CurrentMovingAlignmentProgress();
        ScanPanel::TearDown();
    }
    static std::shared_ptr<scan::AlignmentParameterModel> Alignment() {
        return Model<scan::AlignmentParameterModel>(ScanAlignmentLayout::kModelGuid);
    }
    // Puts the model into stationary polygon mode with one corner per entry and refreshes the box.
    // x grows by 10 before it is stored, so {"11", "None", "1"} gives corners at 10, 20 and 30,
    // and a mixed-up order can be seen in the coordinates.
    void Polygon(std::vector<std::string> sensors) {
        auto model = Alignment();
        model->type = 0;
        model->target = 2;
        model->polygon_corners.clear();
        double x = 0.0;
        for (const auto& sensor : sensors) {
            model->polygon_corners.push_back({1.0, x += 10.0, sensor});
        }
        Report(ScanAlignmentLayout::kModelGuid);
    }
    // A sensor taken by another corner keeps its item in the combo and only its row in the popup
    // is hidden. Both conditions are therefore needed: findData gives -1 for an unknown device,
    // and isRowHidden tells a taken one from a free one.
    bool Offered(int corner, const QString& device) const {
        QComboBox* combo = layout_->Corner(corner)->GetSensor();
        const int row = combo->findData(device);
        return row >= 0 && !qobject_cast<QListView*>(combo->view())->isRowHidden(row);
    }

    ScanAlignmentLayout* layout_ = nullptr;
};

// The choice made in one corner must hide that sensor in the others but not in the corner that
// holds it, otherwise the current choice would vanish from its own list.
TEST_F(ScanAlignment, ASensorChosenInOneCornerIsOfferedOnlyThere) {
    Polygon({"None", "None", "None"});
    ASSERT_EQ(layout_->CornerCount(), 3);
    EXPECT_EQ(layout_->GetPages()->currentIndex(), 2);
    QComboBox* first = layout_->Corner(0)->GetSensor();
    EXPECT_EQ(first->itemText(0), "None");
    EXPECT_EQ(first->itemText(first->findData("1")), "Top0-1");
    layout_->Corner(0)->ChooseDevice("1");
    EXPECT_TRUE(Offered(0, "1"));
    EXPECT_FALSE(Offered(1, "1"));
    EXPECT_FALSE(Offered(2, "1"));
    EXPECT_TRUE(Offered(1, "11")) << "an id containing another is a different sensor";
    // An empty device id gives the sensor back, and its row must reappear in the other corners.
    layout_->Corner(0)->ChooseDevice(QString());
    EXPECT_TRUE(Offered(1, "1"));
    EXPECT_TRUE(Offered(2, "1"));
}

// Covers both directions: corners are filled from the model's sensor ids, and Align writes them
// back, with "None" kept as the text for an unassigned corner.
TEST_F(ScanAlignment, CornersComeFromTheModelByExactIdAndAlignSendsThem) {
    Polygon({"11", "None", "1"});
    EXPECT_EQ(layout_->Corner(0)->ChosenDevice(), "11");
    EXPECT_EQ(layout_->Corner(2)->ChosenDevice(), "1");
    EXPECT_EQ(layout_->GetCornerCount()->text(), "3");
    EXPECT_FALSE(layout_->GetRemoveCorner()->isEnabled());
    // Only the growth of the command count is checked, so commands recorded during setup or
    // refresh do not matter.
    const std::size_t before = made_->Size();
    layout_->GetAlign()->click();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->command->GetGuid(), command::ScanAlignmentCmd::kGuid);
    const auto model = Alignment();
    EXPECT_EQ(model->action, 1);
    ASSERT_EQ(model->polygon_corners.size(), 3u);
    EXPECT_EQ(model->polygon_corners[0].sensor, "11");
    EXPECT_EQ(model->polygon_corners[1].sensor, "None");
    EXPECT_DOUBLE_EQ(model->polygon_corners[2].x, 30.0);
}

// The model starts with five corners, of which the last holds "2", and is then cut to three. The
// selection map must shrink with it, or the removed corner would go on hiding "2" from the rest.
TEST_F(ScanAlignment, CornerCountNeverGoesBelowThreeHasNoUpperLimitAndStaleChoicesGo) {
    Polygon({"None", "None", "None", "None", "2"});
    ASSERT_EQ(layout_->CornerCount(), 5);
    std::vector<std::size_t> emitted;
    QObject::connect(layout_, &ScanAlignmentLayout::SignalComboIndexChanged, layout_,
                     [&emitted](const PloygonCtrlComboIndex& map) { emitted.push_back(map.size()); });
    // The model now has three corners: the fifth one's choice no longer hides "2".
    Polygon({"None", "None", "None"});
    EXPECT_EQ(layout_->GetSelectionMap().size(), 3);
    EXPECT_TRUE(Offered(0, "2"));
    // Drops the maps emitted by the refresh so that the check below counts just the one from the
    // click.
    emitted.clear();
    // The button is disabled at three corners and click() does nothing on a disabled button.
    // Enabling it by hand is the way to reach the lower limit inside the handler itself.
    layout_->GetRemoveCorner()->setEnabled(true);
    layout_->GetRemoveCorner()->click();
    EXPECT_EQ(layout_->CornerCount(), 3) << "never below three";
    EXPECT_EQ(emitted.size(), 1u) << "the map goes out anyway";
    for (int i = 0; i < 70; ++i) {
        layout_->GetAddCorner()->click();
    }
    // Three corners plus 70 clicks make 73; the single removal that follows leaves 72 corners and
    // 72 map entries.
    EXPECT_EQ(layout_->CornerCount(), 73);
    EXPECT_TRUE(layout_->GetRemoveCorner()->isEnabled());
    layout_->GetRemoveCorner()->click();
    EXPECT_EQ(layout_->CornerCount(), 72);
    EXPECT_EQ(layout_->GetSelectionMap().size(), 72);
}

// Walks one bar through the cases of an edit: unchanged, sent by Align, changed while the channel
// is free, and changed while it is held.
TEST_F(ScanAlignment, BarBoxesCarryLargeValuesAndSendOnlyChanges) {
    auto model = Alignment();
    model->type = 0;
    model->target = 1;
    model->stationary_bar.height_active = true;
    model->stationary_bar.height = 250.5f;
    model->stationary_bar.holes_count = 120;
    Report(ScanAlignmentLayout::kModelGuid);
    EXPECT_EQ(layout_->GetPages()->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(layout_->GetHeight()->value(), 250.5) << "not clamped to 99.99";
    EXPECT_EQ(layout_->GetHoleCount()->value(), 120);
    const std::size_t before = made_->Size();
    // setValue does not emit editingFinished, so the test emits it by hand to stand for the user
    // leaving the field. The value still equals the model's, hence no command.
    emit layout_->GetHeight()->editingFinished();
    EXPECT_EQ(made_->Size(), before) << "unchanged";
    layout_->GetAlign()->click();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_FLOAT_EQ(model->stationary_bar.height, 250.5f) << "Align writes the value back unchanged";
    EXPECT_EQ(model->stationary_bar.holes_count, 120);

    // The channel must be released after Align; while it is busy the next edit would be put back
    // instead of sent.
    FreeChannel();
    layout_->GetWidth()->setValue(12.0);
    emit layout_->GetWidth()->editingFinished();
    ASSERT_EQ(made_->Size(), before + 2);
    // A plain edit goes out with action 0, whereas Align sets it to 1, as the polygon test checks.
    EXPECT_EQ(model->action, 0);
    EXPECT_FLOAT_EQ(model->stationary_bar.width, 12.0f);

    // With the channel held, neither the edit to 20 nor Clear may send, and the width returns to
    // 12, the last value the model accepted.
    HoldChannel();
    layout_->GetWidth()->setValue(20.0);
    emit layout_->GetWidth()->editingFinished();
    layout_->GetClear()->click();
    EXPECT_EQ(SentSinceHold(), 0u);
    EXPECT_DOUBLE_EQ(layout_->GetWidth()->value(), 12.0) << "restored from the model";
}

// The moving type reads its own bar record, so the width of 40 set in moving_bar shows that the
// box did not pick stationary_bar.
TEST_F(ScanAlignment, MovingTypeShowsItsTargetsAndAdvancedButCannotBeChosen) {
    auto model = Alignment();
    model->type = 1;
    model->target = 1;
    model->moving_bar.width = 40.0f;
    model->moving_bar.dof_active = true;
    Report(ScanAlignmentLayout::kModelGuid);
    EXPECT_FALSE(layout_->GetMovingTarget()->isHidden());
    EXPECT_TRUE(layout_->GetStationaryTarget()->isHidden());
    EXPECT_FALSE(layout_->GetAdvanced()->isHidden());
    EXPECT_FALSE(layout_->GetDegreeOfFreedom()->isHidden());
    EXPECT_TRUE(layout_->GetHoleDistance()->isHidden());
    EXPECT_DOUBLE_EQ(layout_->GetWidth()->value(), 40.0);
    // The row is hidden in the popup only. The model can still select it, which is how this test
    // gets the moving type on display.
    EXPECT_TRUE(qobject_cast<QListView*>(layout_->GetTypeCombo()->view())->isRowHidden(1));

    // A moving Align opens the progress dialog; the next full update closes it.
    layout_->GetAlign()->click();
    ASSERT_NE(CurrentMovingAlignmentProgress(), nullptr);
    // The dialog outlives the release of the channel; the refresh that follows is what closes it.
    FreeChannel();
    Report(ScanAlignmentLayout::kModelGuid);
    EXPECT_EQ(CurrentMovingAlignmentProgress(), nullptr);
}

// Target 7 has no page in the stack, so the box must fall back to page 0 rather than keep a page
// from an earlier target. The same refresh carries the model's status text to the panel's label,
// found by its object name.
TEST_F(ScanAlignment, ATargetWithoutAPageShowsTheFirstAndTheStateReachesTheTitle) {
    auto model = Alignment();
    model->type = 0;
    model->target = 7;
    model->aligned = true;
    model->status_text = "aligned";
    Report(ScanAlignmentLayout::kModelGuid);
    EXPECT_EQ(layout_->GetPages()->currentIndex(), 0);
    auto* label = panel_->findChild<QLabel*>("alignment_state_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "aligned");
    EXPECT_TRUE(label->styleSheet().contains("#20B020"));
}

}  // namespace
}  // namespace Quorvane::ui
