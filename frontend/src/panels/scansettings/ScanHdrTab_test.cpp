// The Available point and HDR tabs: spot settings always sent, the HDR
// shares on the two-handle slider and the HDR tab per sensor series.

#include "panels/scansettings/ScanHdrTab.h"

#include "common/desktop/RangeSlider.h"
#include "panels/scanmodels/HDRParameterModel.h"
#include "panels/scanmodels/SensorAdvancedParameterModel.h"
#include "panels/scansettings/ScanAvailablePointTab.h"
#include "panels/scansettings/ScanPanelTesting.h"

#include <QFrame>
#include <QTabWidget>

namespace Quorvane::ui {
namespace {

// Adds the two tabs under test to the panel fixture. Most tests here write fields of the shared
// model directly, call Report so the tab shows them, then work the widgets and look at the model
// and the recorded commands.
class ScanSpotAndHdr : public scanpaneltest::ScanPanel {
protected:
    // The base builds the window first; the tabs are reached through panel_, which is null before
    // that.
    void SetUp() override {
        ScanPanel::SetUp();
        hdr_ = panel_->GetSensorLayout()->GetHdr();
        spot_ = panel_->GetSensorLayout()->GetAvailablePoint();
        ASSERT_TRUE(hdr_ && spot_);
    }
    // The manager's own model for the current device, not a copy, so a field written through it is
    // what the tab reads at the next Report.
    static std::shared_ptr<scan::HDRParameterModel> Hdr() {
        return Model<scan::HDRParameterModel>(ScanHdrTab::kHdrGuid);
    }
    static std::shared_ptr<scan::SensorAdvancedParameterModel> Advanced() {
        return Model<scan::SensorAdvancedParameterModel>(ScanAvailablePointTab::kAdvancedGuid);
    }
    // Adds what the boxes show, not the model's fields, so it checks the result of a handle move
    // even before anything is sent.
    int Sum() const { return hdr_->GetT(0)->value() + hdr_->GetT(1)->value() + hdr_->GetT(2)->value(); }

    ScanHdrTab* hdr_ = nullptr;
    ScanAvailablePointTab* spot_ = nullptr;
};

// The lower handle stands at T1 and the upper at T1 + T2, so shares of 30, 30 and 40 give 30 and
// 60.
TEST_F(ScanSpotAndHdr, SharesOfTheModelPlaceTheHandlesAndTheHandlesNeverMeet) {
    auto model = Hdr();
    model->hdr_enabled = true;
    model->t1 = 30;
    model->t2 = 30;
    model->t3 = 40;
    Report(ScanHdrTab::kHdrGuid);
    RangeSlider* range = hdr_->GetRange();
    EXPECT_EQ(range->GetLowerValue(), 30);
    EXPECT_EQ(range->GetUpperValue(), 60);

    // Upper onto lower pushes it one higher; lower onto upper one lower.
    range->setUpperValue(30);
    // Both handles at 30 would leave T2 nothing, so the upper one ends at 31: T1 30, T2 1, T3 69.
    EXPECT_EQ(range->GetUpperValue(), 31);
    EXPECT_EQ(Sum(), 100);
    EXPECT_EQ(hdr_->GetT(1)->value(), 1);
    // The upper handle is at 31, so the lower one asked for 31 stops at 30.
    range->setLowerValue(31);
    EXPECT_EQ(range->GetLowerValue(), 30);
    EXPECT_EQ(Sum(), 100);
    // At the ends the push is clamped back and nothing repeats.
    range->setLowerValue(1);
    // With the lower handle at 1, the upper one ends at 2 and the shares are 1, 1 and 98.
    range->setUpperValue(1);
    EXPECT_EQ(range->GetUpperValue(), 2);
    range->setUpperValue(99);
    // The mirror case: the upper handle is at 99, so the lower one ends at 98 and the shares are
    // 98, 1 and 1.
    range->setLowerValue(99);
    EXPECT_EQ(range->GetLowerValue(), 98);
    EXPECT_EQ(Sum(), 100);

    // Shares of 100 with T2 0: both handles at T1.
    model->t1 = 50;
    model->t2 = 0;
    model->t3 = 50;
    // A report may bring the handles together where a move may not: the lower goes to 50 and the
    // upper to 50 + 0.
    Report(ScanHdrTab::kHdrGuid);
    EXPECT_EQ(range->GetLowerValue(), 50);
    EXPECT_EQ(range->GetUpperValue(), 50);

    // Shares that are not 100 leave the handles; a handle then writes only its two boxes.
    model->t1 = 10;
    model->t2 = 20;
    model->t3 = 30;
    // These shares add up to 60, so the handles stay at 50 and 50 from the report before, while
    // the boxes take the model's values.
    Report(ScanHdrTab::kHdrGuid);
    EXPECT_EQ(range->GetLowerValue(), 50);
    // T1 and T2 are worked out again from the handles and T3 is left alone, so for now the boxes
    // add up to 80.
    range->setLowerValue(40);
    EXPECT_EQ(hdr_->GetT(0)->value(), 40);
    EXPECT_EQ(hdr_->GetT(1)->value(), 10);  // 50 - 40
    EXPECT_EQ(hdr_->GetT(2)->value(), 30);  // as the model had it
    // The upper handle writes T2 and T3, which brings the sum back to 100: 40, 30 and 30.
    range->setUpperValue(70);
    EXPECT_EQ(hdr_->GetT(1)->value(), 30);  // 70 - T1 40
    EXPECT_EQ(hdr_->GetT(2)->value(), 30);  // 100 - 70
}

TEST_F(ScanSpotAndHdr, HdrSendsOnlyAChangeAndRestoresWhenBusy) {
    auto model = Hdr();
    model->hdr_enabled = false;
    model->t1 = 30;
    model->t2 = 30;
    model->t3 = 40;
    Report(ScanHdrTab::kHdrGuid);
    // Counts are compared with this one, since building the window and reporting may already have
    // made commands.
    const std::size_t before = made_->Size();
    // The signal is raised by hand with the handles where the report put them, so the boxes still
    // equal the model.
    emit hdr_->GetRange()->sliderReleased();
    EXPECT_EQ(made_->Size(), before) << "nothing changed";
    hdr_->GetEnable()->click();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->command->GetGuid(), command::ScanHDRCmd::kGuid);
    EXPECT_TRUE(model->hdr_enabled);

    HoldChannel();
    // The box is checked at this point. The click unchecks it, and as the channel is busy it has
    // to come back checked.
    model->hdr_enabled = true;
    hdr_->GetEnable()->click();
    EXPECT_EQ(SentSinceHold(), 0u);
    EXPECT_TRUE(hdr_->GetEnable()->isChecked()) << "restored from the model";
}

TEST_F(ScanSpotAndHdr, HdrTabPerSeriesIsAddedOnce) {
    QTabWidget* tabs = panel_->GetSensorLayout()->GetTabs();
    // Four tabs stand before any series is applied, so the HDR tab lands at index 4 below.
    ASSERT_EQ(tabs->count(), 4);
    // Series 22 gets no HDR tab with either value of the flag.
    hdr_->ApplySeries(22, false);
    hdr_->ApplySeries(22, true);
    EXPECT_EQ(tabs->indexOf(hdr_->GetPage()), -1);
    // Series 24: only with the full image settings, then with the shares.
    hdr_->ApplySeries(24, false);
    EXPECT_EQ(tabs->indexOf(hdr_->GetPage()), -1);
    hdr_->ApplySeries(24, true);
    // The repeated call must leave the count at 5, not raise it to 6.
    hdr_->ApplySeries(24, true);
    EXPECT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(4), "HDR");
    // isHidden() tells whether the widget itself was hidden. isVisible() would also be false for a
    // shown widget on a tab page that is not in front.
    EXPECT_TRUE(hdr_->GetKBlock()->isHidden());
    EXPECT_FALSE(hdr_->GetRange()->isHidden());
    EXPECT_FALSE(hdr_->GetTBlock()->isHidden());
}

// The reverse of series 24: the K block is shown while the shares and their slider are hidden. The
// second call, with the flag set, must not add another tab.
TEST_F(ScanSpotAndHdr, SeriesTwentyFiveShowsTheSwitchAndTheKBlockAtOnce) {
    QTabWidget* tabs = panel_->GetSensorLayout()->GetTabs();
    hdr_->ApplySeries(25, false);
    hdr_->ApplySeries(25, true);
    EXPECT_EQ(tabs->count(), 5);
    EXPECT_TRUE(hdr_->GetTBlock()->isHidden());
    EXPECT_TRUE(hdr_->GetRange()->isHidden());
    EXPECT_FALSE(hdr_->GetKBlock()->isHidden());
}

TEST_F(ScanSpotAndHdr, SpotEditsAlwaysSendAndAnEmptySelectionChoosesNothing) {
    auto model = Advanced();
    model->material_active = true;
    model->spot_threshold = 10;
    model->spot_selection = 2;
    // The selection stays 2 while its lists are empty, so the combo has no entry to stand for it.
    model->spot_selection_names.clear();
    model->spot_selection_keys.clear();
    Report(ScanAvailablePointTab::kAdvancedGuid);
    EXPECT_EQ(spot_->GetSpotSelection()->count(), 0);
    const std::size_t before = made_->Size();
    // The box still shows the model's 10. Unlike the HDR tab, this one sends without comparing
    // first.
    emit spot_->GetSpotThreshold()->editingFinished();
    ASSERT_EQ(made_->Size(), before + 1) << "the model's own value still sends";
    EXPECT_EQ(made_->Last()->command->GetGuid(), command::ScanAdvanceCmd::kGuid);
    // An empty combo has the current index -1, and that must not overwrite the model's 2.
    EXPECT_EQ(model->spot_selection, 2);

    spot_->GetSpotThreshold()->setValue(40);
    // The command sent above may still hold the channel; with a new manager this edit is accepted
    // for certain.
    FreeChannel();
    emit spot_->GetSpotThreshold()->editingFinished();
    EXPECT_EQ(model->spot_threshold, 40);

    HoldChannel();
    // The refused 50 must give way to 40, the last value that was accepted.
    spot_->GetSpotThreshold()->setValue(50);
    emit spot_->GetSpotThreshold()->editingFinished();
    EXPECT_EQ(SentSinceHold(), 0u);
    EXPECT_EQ(spot_->GetSpotThreshold()->value(), 40) << "restored from the model";
}

// The material list's flag enables the spot frame and is the flag each
// changed value takes; an unchanged value keeps its own.
TEST_F(ScanSpotAndHdr, TheSpotSettingsFlagEnablesTheFrameAndMarksChangedValues) {
    auto model = Advanced();
    // The lists have to be filled before a report, because the combo needs three entries for
    // setCurrentIndex(2) further down.
    model->spot_selection_names = {{0, "Best"}, {1, "Top"}, {2, "Bottom"}};
    model->spot_selection_keys = {{0, 0}, {1, 1}, {2, 2}};
    for (const bool flag : {false, true}) {
        model->material_active = flag;
        Report(ScanAvailablePointTab::kAdvancedGuid);
        EXPECT_EQ(spot_->GetSpotFrame()->isEnabled(), flag) << flag;
    }
    // The spot-settings flag is off while the three values have theirs on, so a flag that was
    // taken over can be told from one that was kept.
    model->material_active = false;
    model->spot_threshold = 10;
    model->spot_threshold_active = true;
    model->spot_width_max = 31;
    model->spot_width_max_active = true;
    model->spot_selection = 0;
    model->spot_selection_active = true;
    Report(ScanAvailablePointTab::kAdvancedGuid);
    FreeChannel();
    spot_->GetSpotThreshold()->setValue(12);
    emit spot_->GetSpotThreshold()->editingFinished();
    EXPECT_EQ(model->spot_threshold, 12);
    EXPECT_FALSE(model->spot_threshold_active) << "a changed value takes the spot-settings flag";
    EXPECT_TRUE(model->spot_width_max_active) << "an unchanged value keeps its flag";
    model->material_active = true;
    FreeChannel();
    // The combo reacts to the index change itself, so no signal is raised by hand as it is for the
    // threshold box.
    spot_->GetSpotSelection()->setCurrentIndex(2);
    EXPECT_EQ(model->spot_selection, 2);
    EXPECT_TRUE(model->spot_selection_active);
    EXPECT_EQ(made_->Last()->command->GetGuid(), command::ScanAdvanceCmd::kGuid);
}

TEST_F(ScanSpotAndHdr, ProfileModeHidesTheFifthSpotSelection) {
    auto model = Advanced();
    model->spot_selection_names = {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}};
    model->spot_selection_keys = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // Rows are hidden in the combo's list view, not removed from its items, so the check needs the
    // view as a QListView.
    auto* view = qobject_cast<QListView*>(spot_->GetSpotSelection()->view());
    ASSERT_NE(view, nullptr);
    // Mode 1 comes first, so mode 2 also proves that a hidden row is shown again.
    for (const auto& [mode, hidden] : {std::pair{1, true}, std::pair{2, false}}) {
        // The mode belongs to another model than the one reported; the spot tab must read it when
        // its own settings are refreshed.
        Model<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode = mode;
        Report(ScanAvailablePointTab::kAdvancedGuid);
        EXPECT_EQ(view->isRowHidden(4), hidden) << mode;
    }
}

}  // namespace
}  // namespace Quorvane::ui
