// The Sensor box: the exposure slider's mapping, the device selector, and the
// exposure and spacing tabs against a recording command sink.

#include "panels/scansettings/ExposureSliderMapping.h"
#include "panels/scansettings/MultiCheckBoxCtrl.h"
#include "panels/scansettings/ScanPanelTesting.h"

#include <QListWidget>
#include <QTabWidget>

#include <limits>

namespace Quorvane::ui {
namespace {

using namespace scanpanel;

// An exposure range in microseconds.
struct MappingCase {
    double min;
    double max;
};

TEST(ExposureSliderMapping, MiddleOfTheSliderIsOneMillisecondAboveTheMinimum) {
    // The slider has a thousand steps per microsecond of the maximum: 10000 us give 10,000,000
    // steps. Half of that, 5,000,000, stands for 1000 us, which leaves the other 9000 us to the
    // upper half.
    const ExposureSliderMapping mapping(0, 10000);
    EXPECT_EQ(mapping.SliderMaximum(), 10000000);
    EXPECT_EQ(mapping.ExposureToSlider(1000), 5000000);
    EXPECT_EQ(mapping.SliderToExposure(5000000), 1000);
}

// Above the first millisecond q = 299.99 is taken in single precision
// (299.989990234375, q - 1 = 298.989990234375): 1531 us (t 1521, p 1.521)
// sits at round(300000000 x (1 - 0.5 (q - p)^2 / (q - 1)^2)) = 150522305,
// where double precision gives 150522304.
TEST(ExposureSliderMapping, TheUpperCurveTakesQInSinglePrecision) {
    // t counts from the minimum, 1531 - 10 = 1521, while the factor 300,000,000 comes from the
    // maximum, 300000 x 1000. At p = 1 the curve gives one half and at p = q it gives 1, so it
    // starts at the slider's middle and ends at its end.
    const ExposureSliderMapping mapping(10, 300000);
    EXPECT_EQ(mapping.ExposureToSlider(1531), 150522305);
}

TEST(ExposureSliderMapping, EndsAreExactAndTheWayBackIsMonotonicOverAGrid) {
    // The ranges include the borders of the first millisecond: spans of exactly 1000 us, of 1001
    // us and of only 400 us. The last one, 5,000,000 us, would need more steps than an int holds.
    const MappingCase cases[] = {{0, 10000}, {10, 300000}, {100, 10000}, {500, 1500}, {0, 1000},
                                 {0, 400},   {20, 2500},   {1000, 2001}, {0, 5000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "min " << c.min << " max " << c.max);
        const ExposureSliderMapping mapping(c.min, c.max);
        const int full = mapping.SliderMaximum();
        EXPECT_EQ(mapping.ExposureToSlider(c.min), 0);
        EXPECT_EQ(mapping.ExposureToSlider(c.max), full) << "the slider's end is the maximum";
        EXPECT_EQ(mapping.SliderToExposure(0), c.min);
        EXPECT_EQ(mapping.SliderToExposure(full), c.max) << "not max + min";
        const int span = static_cast<int>(c.max - c.min);
        // Limits the number of probes: a span of 5,000,000 gives step 250 and 20001 probes. A span
        // of 9900 divides to 0, which max lifts to 1, since a step of 0 would keep the loop from
        // advancing.
        const int step = std::max(1, span / 20000);
        int last = -1;
        int mismatches = 0;
        for (int x = static_cast<int>(c.min); x <= static_cast<int>(c.max); x += step) {
            const int position = mapping.ExposureToSlider(x);
            // Equal positions are allowed, because a saturated slider can hold several
            // microseconds on one step; going backwards is not.
            EXPECT_GE(position, last) << x;
            last = position;
            // Where one microsecond moves the slider, it comes back unchanged.
            if (x < c.max && mapping.ExposureToSlider(x + 1) - position >= 2 &&
                mapping.SliderToExposure(position) != x) {
                // Counted here and checked once after the loop, so a broken mapping gives one
                // failure per range instead of thousands. Values whose neighbour lies less than
                // two steps away are left out, as rounding may then return another microsecond.
                ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(ExposureSliderMapping, DegenerateRangesStayInsideTheSlider) {
    // No span, no maximum: everything sits at the start and reads the minimum.
    for (const auto& c : {MappingCase{0, 0}, MappingCase{50, 50}, MappingCase{80, 40}}) {
        // The third range has its maximum, 40, below its minimum, 80. It must still read 80 at
        // both ends of the slider instead of dividing by a negative span.
        const ExposureSliderMapping mapping(c.min, c.max);
        EXPECT_EQ(mapping.ExposureToSlider(c.max), 0);
        EXPECT_EQ(mapping.SliderToExposure(mapping.SliderMaximum()), static_cast<int>(c.min));
    }
    // Beyond 2,147,483 us the slider saturates and still reaches the maximum.
    const ExposureSliderMapping big(0, 3000000);
    // 3,000,000 us would need 3,000,000,000 steps, above the int limit of 2,147,483,647. The end
    // of the slider must still mean 3,000,000 us, so the scale is squeezed and the range is not
    // cut off.
    EXPECT_EQ(big.SliderMaximum(), std::numeric_limits<int>::max());
    EXPECT_EQ(big.ExposureToSlider(3000000), std::numeric_limits<int>::max());
    EXPECT_EQ(big.SliderToExposure(std::numeric_limits<int>::max()), 3000000);
    EXPECT_EQ(big.SliderToExposure(big.ExposureToSlider(1000)), 1000);
}

class ScanSensor : public scanpaneltest::ScanPanel {
protected:
    void SetUp() override {
        // The base has to run first, because panel_ is used right after it. A failed ASSERT in
        // SetUp keeps the test body from running with a null sensor_.
        ScanPanel::SetUp();
        sensor_ = panel_->GetSensorLayout();
        ASSERT_NE(sensor_, nullptr);
    }
    // Hands out the model that the section itself reads, so a test changes fields here and then
    // calls Report to have them shown.
    static std::shared_ptr<scan::ExposureParameterModel> Exposure() {
        return Model<scan::ExposureParameterModel>(ScanSensorLayout::kExposureGuid);
    }
    // Row 0 is listed as Top and row 1 as Bottom. A cell with placed false stays out of the device
    // list, whatever its row and column.
    static void Place(const std::string& id, int row, int column, bool placed = true) {
        auto matrix = Model<scan::MatrixEditParameterModel>(ScanSensorLayout::kMatrixEditGuid);
        auto& cell = matrix->matrix_table[id];
        cell.placed = placed;
        cell.row = row;
        cell.column = column;
    }
    QStringList DeviceTexts() const {
        QStringList texts;
        for (int i = 0; i < sensor_->GetDeviceCombo()->count(); ++i) {
            texts << sensor_->GetDeviceCombo()->itemText(i);
        }
        return texts;
    }
    // Counts over the whole test, earlier commands included, so expectations are running totals
    // and not differences.
    std::size_t CountMade(const char* guid) const {
        std::size_t n = 0;
        for (const auto& command : made_->All()) {
            n += command->GetGuid() == guid ? 1 : 0;
        }
        return n;
    }

    ScanSensorLayout* sensor_ = nullptr;
};

TEST_F(ScanSensor, DevicesAreListedByRowAndColumnAndTheCurrentOneIsSelectedSilently) {
    Place("SENSOR_B", 1, 1);
    Place("SENSOR_A", 0, 1);
    // With row 0 and column 0 this sensor would head the list if unplaced cells were not skipped.
    Place("SENSOR_C", 0, 0, false);
    scan::ScanParameterManager::Instance().active_device = "SENSOR_B";
    sensor_->UpdateParametersToUI();
    EXPECT_EQ(DeviceTexts(), (QStringList{"Top1-SENSOR_A", "Bottom1-SENSOR_B"}));
    EXPECT_EQ(sensor_->GetDeviceCombo()->currentIndex(), 1);
    EXPECT_EQ(CountMade(command::SwitchActiveDeviceCmd::kGuid), 0u);

    // Column 8 of the top row and column 0 of the bottom one both stay.
    Place("SENSOR_D", 0, 8);
    Place("SENSOR_E", 1, 0);
    sensor_->UpdateParametersToUI();
    // Rows sort before columns, so Top8 precedes Bottom0. A combined key such as row x 8 + column
    // would give 8 for both and could lose one of them.
    EXPECT_EQ(DeviceTexts(),
              (QStringList{"Top1-SENSOR_A", "Top8-SENSOR_D", "Bottom0-SENSOR_E", "Bottom1-SENSOR_B"}));
    // The selection follows the device and not the index: SENSOR_B moves from position 1 to
    // position 3.
    EXPECT_EQ(sensor_->GetDeviceCombo()->currentText(), "Bottom1-SENSOR_B");
}

TEST_F(ScanSensor, ChoosingADeviceSendsTheSwitchWhenIdleAndReturnsWhenBusy) {
    Place("1", 0, 0);
    Place("11", 0, 1);
    scan::ScanParameterManager::Instance().active_device = "11";
    sensor_->UpdateParametersToUI();
    ASSERT_EQ(sensor_->GetDeviceCombo()->currentIndex(), 1);

    // Moving from index 1 to 0 is a real change, so the combo box signals it just as it does for a
    // user's choice.
    sensor_->GetDeviceCombo()->setCurrentIndex(0);
    ASSERT_EQ(CountMade(command::SwitchActiveDeviceCmd::kGuid), 1u);
    auto sent = std::dynamic_pointer_cast<command::SwitchActiveDeviceCmd>(made_->All().back());
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->GetDeviceId(), "1");

    FreeChannel();
    // From here on a choice must be undone. The active device is still "11", so that is the entry
    // to come back.
    HoldChannel();
    // Setting the index already shown emits nothing. Going 0, 1, 0 produces at least one real
    // change whichever entry is current at the start.
    sensor_->GetDeviceCombo()->setCurrentIndex(0);
    sensor_->GetDeviceCombo()->setCurrentIndex(1);
    sensor_->GetDeviceCombo()->setCurrentIndex(0);
    EXPECT_EQ(CountMade(command::SwitchActiveDeviceCmd::kGuid), 1u);
    EXPECT_EQ(sensor_->GetDeviceCombo()->currentText(), "Top1-11")
        << "the exact id, not the first containing it";
}

TEST_F(ScanSensor, HubSwitchSelectsTheExactIdAndKeepsTheSelectionForAnUnknownOne) {
    Place("1", 0, 0);
    Place("11", 0, 1);
    Place("111", 1, 0);
    scan::ScanParameterManager::Instance().active_device = "1";
    sensor_->UpdateParametersToUI();
    emit UISignalsAndSlots::Instance().SwitchDeviceByID("11");
    EXPECT_EQ(sensor_->GetDeviceCombo()->currentText(), "Top1-11");
    const std::size_t logged = log_.size();
    // An id that is not in the list leaves the selection alone and adds one entry to the log.
    emit UISignalsAndSlots::Instance().SwitchDeviceByID("9");
    EXPECT_EQ(sensor_->GetDeviceCombo()->currentText(), "Top1-11");
    EXPECT_EQ(log_.size(), logged + 1);
    // A switch announced by the hub only moves the selection. Sending a command for it would echo
    // the switch back.
    EXPECT_EQ(CountMade(command::SwitchActiveDeviceCmd::kGuid), 0u);
}

TEST_F(ScanSensor, SingleExposureAndGainSendOnlyAChangeAndRestoreWhenBusy) {
    auto model = Exposure();
    model->exposure_mode = 0;
    model->exposure_min = 0;
    model->exposure_max = 10000;
    model->exposure = 200;
    model->gain_min = 0;
    model->gain_max = 48;
    model->gain = 4;
    Report(ScanSensorLayout::kExposureGuid);
    EXPECT_EQ(sensor_->GetSingleBox()->value(), 200);
    EXPECT_EQ(sensor_->GetSingleSlider()->maximum(), 10000000);

    // The slider moves the box; the release sends.
    const std::size_t before = made_->Size();
    sensor_->GetSingleSlider()->setValue(5000000);
    EXPECT_EQ(sensor_->GetSingleBox()->value(), 1000);
    // setValue moves the slider but does not emit sliderReleased, so the test emits the signal
    // that commits the value.
    emit sensor_->GetSingleSlider()->sliderReleased();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->command->GetGuid(), command::ScanExposureCmd::kGuid);
    EXPECT_EQ(model->exposure, 1000);

    // The first command keeps the channel busy until it is freed. Without this step the missing
    // second command could come from the busy channel and not from the unchanged value.
    FreeChannel();
    emit sensor_->GetSingleSlider()->sliderReleased();
    EXPECT_EQ(made_->Size(), before + 1) << "an unchanged exposure sends nothing";

    sensor_->GetGainBox()->setValue(9);
    emit sensor_->GetGainBox()->editingFinished();
    EXPECT_EQ(sensor_->GetGainSlider()->value(), 9);
    ASSERT_EQ(made_->Size(), before + 2);
    EXPECT_EQ(model->gain, 9);

    HoldChannel();
    model->gain = 9;
    // The slider pulls its box to 20 before the release. The refusal therefore has to reset both
    // controls to 9.
    sensor_->GetGainSlider()->setValue(20);
    emit sensor_->GetGainSlider()->sliderReleased();
    EXPECT_EQ(SentSinceHold(), 0u);
    EXPECT_EQ(sensor_->GetGainBox()->value(), 9) << "restored from the model";
    EXPECT_EQ(sensor_->GetGainSlider()->value(), 9);
}

TEST_F(ScanSensor, MultipleExposureShowsCheckedRowsAndKeepsTheRowInTheIntensityChoice) {
    auto model = Exposure();
    model->mode_show_names = {{0, "Single"}, {1, "Multiple"}};
    model->mode_positions = {{0, 0}, {1, 1}};
    model->exposure_mode = 1;
    model->multi_exposure_min = 10;
    model->multi_exposure_max = 20000;
    model->exposures = {{{100, true}, {200, false}, {300, true}, {400, true}, {500, false}}};
    model->SetActiveExposureIndex(1);  // unchecked: the last checked row is shown
    // The intensity choice lists the checked rows 0, 2 and 3 as three entries, so row 3 is found
    // at position 2 under the name Exposure4.
    model->intensity_exposure_index = 3;
    Model<scan::ScanCollectIntensityModel>(kCollectIntensityGuid)->enable = true;
    std::vector<int> modes;
    QObject::connect(sensor_, &ScanSensorLayout::sigUpdateExposureMode, sensor_,
                     [&modes](int32_t mode) { modes.push_back(mode); });
    const std::size_t before = made_->Size();
    // The full redraw: the trigger's sources first, then the sensor.
    SetMode(1, true);
    EXPECT_EQ(made_->Size(), before) << "a refresh sends nothing";
    // One redraw must announce the mode exactly once.
    EXPECT_EQ(modes, std::vector<int>{1});
    EXPECT_EQ(sensor_->GetExposurePages()->currentIndex(), 1);
    EXPECT_EQ(sensor_->GetModeCombo()->currentIndex(), 1);
    EXPECT_EQ(sensor_->GetExposureList()->currentRow(), 3);
    EXPECT_EQ(sensor_->GetMultiBox()->value(), 400);
    ASSERT_EQ(sensor_->GetIntensityCombo()->count(), 3);
    EXPECT_EQ(sensor_->GetIntensityCombo()->itemText(2), "Exposure4");
    EXPECT_EQ(sensor_->GetIntensityCombo()->currentIndex(), 2);
    // isHidden tests the widget's own flag. isVisible would also be false whenever a parent is not
    // shown.
    EXPECT_FALSE(sensor_->GetIntensityRow()->isHidden());

    // The row number travels as item data, whatever the text.
    sensor_->GetIntensityCombo()->setItemText(0, "Erste");
    sensor_->GetIntensityCombo()->setCurrentIndex(0);
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(model->intensity_exposure_index, 0);

    // Releasing without moving sends; with no current row no time is written.
    FreeChannel();
    // A current row of -1 means that no row is selected. The release must then leave the five
    // times alone, although it still sends.
    sensor_->GetExposureList()->setCurrentRow(-1);
    const auto times = model->exposures;
    emit sensor_->GetMultiSlider()->sliderReleased();
    EXPECT_EQ(made_->Size(), before + 2);
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(model->exposures[i].value, times[i].value) << i;
    }

    // Multiple exposure hides the trigger's external input, the third of the four sources.
    auto* combo = panel_->GetTriggerLayout()->GetSourceCombo();
    auto* sources = qobject_cast<QListView*>(combo->view());
    ASSERT_NE(sources, nullptr);
    ASSERT_EQ(combo->itemText(2), "External input");
    EXPECT_TRUE(sources->isRowHidden(2));
    // A redraw from the sensor's own list of sources keeps it hidden.
    auto trigger = Model<scan::TriggerParameterModel>(kTriggerGuid);
    trigger->source_keys = {{0, 0}, {1, 2}};
    Report(kTriggerGuid);
    // The sensor's list names two sources, yet the combo box keeps its four entries, so index 2 is
    // still the external input.
    EXPECT_EQ(combo->count(), 4);
    EXPECT_TRUE(sources->isRowHidden(2));
}

TEST_F(ScanSensor, RowChecksSendTheFlagsAndTheListSendsTheActiveIndex) {
    auto model = Exposure();
    model->exposure_mode = 1;
    model->exposures = {{{100, true}, {200, false}, {300, false}, {400, false}, {500, false}}};
    Report(ScanSensorLayout::kExposureGuid);
    const std::size_t before = made_->Size();
    sensor_->GetExposureRow(2)->GetCheckBox()->click();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_TRUE(model->exposures[2].enabled);
    // Checking a row also makes it the active one, besides setting its flag.
    EXPECT_EQ(model->GetActiveExposureIndex(), 2);

    FreeChannel();
    // Row 4 is unchecked; selecting it still sends the active index, because the selection does
    // not depend on the check.
    sensor_->GetExposureList()->setCurrentRow(4);
    ASSERT_EQ(CountMade(command::MulitExposureActiveIndexCmd::kGuid), 1u);

    HoldChannel();
    // The click has already checked the box when the busy channel is noticed, so the refusal has
    // to take the check away again.
    sensor_->GetExposureRow(3)->GetCheckBox()->click();
    EXPECT_EQ(SentSinceHold(), 0u);
    EXPECT_FALSE(sensor_->GetExposureRow(3)->GetCheckBox()->isChecked()) << "restored from the model";
}

TEST_F(ScanSensor, ExternalInputHidesTheMultipleExposureMode) {
    auto model = Exposure();
    model->mode_show_names = {{0, "Single"}, {1, "Multiple"}};
    model->mode_positions = {{0, 0}, {1, 1}};
    Report(ScanSensorLayout::kExposureGuid);
    auto* view = qobject_cast<QListView*>(sensor_->GetModeCombo()->view());
    ASSERT_NE(view, nullptr);
    sensor_->UpdateTriggerSource(2);
    EXPECT_TRUE(view->isRowHidden(1));
    // A source other than code 2 brings the multiple mode back, so the hiding is not permanent.
    sensor_->UpdateTriggerSource(1);
    EXPECT_FALSE(view->isRowHidden(1));

    // The trigger section's source reaches the sensor section through the panel
    // (its sources known from a read tree: here the model's own three).
    auto trigger = Model<scan::TriggerParameterModel>(kTriggerGuid);
    trigger->UpdateParameterToSetting();
    trigger->trigger_source = 2;
    Report(kTriggerGuid);
    EXPECT_TRUE(view->isRowHidden(1));
    trigger->trigger_source = 0;
    Report(kTriggerGuid);
    EXPECT_FALSE(view->isRowHidden(1));
}

TEST_F(ScanSensor, SpacingSendsBeyondTheToleranceAndFollowsModeAndUniformSpacing) {
    auto spacing = Model<scan::PointSpacingParamModel>(ScanSensorLayout::kPointSpacingGuid);
    spacing->value_min = 0.05f;
    spacing->value_max = 0.17f;
    spacing->value = 0.1f;
    spacing->active = true;
    Report(ScanSensorLayout::kPointSpacingGuid);
    // The slider counts thousandths: 0.1 is shown as 100 and 0.123 as 123.
    EXPECT_EQ(sensor_->GetSpacingSlider()->value(), 100);
    const std::size_t before = made_->Size();
    // The model holds 0.1 as a float, about 0.1000000015, and the box holds it as a double. An
    // exact comparison would see a change here and send.
    sensor_->GetSpacingBox()->setValue(0.1);
    emit sensor_->GetSpacingBox()->editingFinished();
    EXPECT_EQ(made_->Size(), before) << "within the tolerance";
    sensor_->GetSpacingBox()->setValue(0.123);
    emit sensor_->GetSpacingBox()->editingFinished();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->command->GetGuid(), command::ScanSolutionCmd::kGuid);
    EXPECT_EQ(sensor_->GetSpacingSlider()->value(), 123);
    EXPECT_NEAR(spacing->value, 0.123, 1e-6);

    HoldChannel();
    spacing->value = 0.1f;
    sensor_->GetSpacingBox()->setValue(0.15);
    emit sensor_->GetSpacingBox()->editingFinished();
    EXPECT_EQ(SentSinceHold(), 0u);
    EXPECT_NEAR(sensor_->GetSpacingBox()->value(), 0.1, 1e-6);
    sensor_->GetSubSampling()->click();
    EXPECT_EQ(SentSinceHold(), 0u);
    EXPECT_FALSE(sensor_->GetSubSampling()->isChecked());

    auto& hub = UISignalsAndSlots::Instance();
    QWidget* page = sensor_->GetTabs()->widget(2);
    // Without uniform spacing the controls remain in mode 2 alone. With it, mode 2 still shows
    // them and mode 0 still hides them.
    emit hub.UniformSpacingChanged(false);
    for (const auto& [mode, shown] : {std::pair{0, false}, std::pair{1, false}, std::pair{2, true}}) {
        emit hub.ScanModeChanged(static_cast<size_t>(mode));
        // isVisibleTo asks whether the widget would show if its page did, so the result does not
        // depend on which tab is open.
        EXPECT_EQ(sensor_->GetSpacingWidget()->isVisibleTo(page), shown) << mode;
    }
    emit hub.UniformSpacingChanged(true);
    EXPECT_TRUE(sensor_->GetSpacingWidget()->isVisibleTo(page));
    emit hub.ScanModeChanged(0);
    EXPECT_FALSE(sensor_->GetSpacingWidget()->isVisibleTo(page));
}

TEST_F(ScanSensor, SubSamplingSendsItsStateWhenIdle) {
    auto model = Model<scan::SubSamplingModel>(ScanSensorLayout::kSubSamplingGuid);
    model->sub_sampling_state = false;
    Report(ScanSensorLayout::kSubSamplingGuid);
    const std::size_t before = made_->Size();
    sensor_->GetSubSampling()->click();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->command->GetGuid(), command::SubSamplingCmd::kGuid);
    EXPECT_TRUE(model->sub_sampling_state);
}

}  // namespace
}  // namespace Quorvane::ui
