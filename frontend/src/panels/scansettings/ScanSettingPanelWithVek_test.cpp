// The scan panel in the main window against the real backend on the
// simulated head, in a private network namespace: edits reach the sensor,
// the panel then shows what the sensor answered, and an edit while another
// is pending is refused with its control restored.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandModels.h"
#include "command/ProjectCommands.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/SSToolBoxItem.h"
#include "common/desktop/testing/GuiTesting.h"
#include "model/parameter2ui/DesktopVekTesting.h"
#include "model/project/FrontendProject.h"
#include "panels/scanmodels/ActiveAreaModel.h"
#include "panels/scanmodels/AlignmentParameterModel.h"
#include "panels/scanmodels/ExposureParameterModel.h"
#include "panels/scanmodels/FilterParameterModel.h"
#include "panels/scanmodels/PartDetectionParameterModel.h"
#include "panels/scanmodels/PointCloudGenParameterModel.h"
#include "panels/scanmodels/PointSpacingParamModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "panels/scanmodels/SensorAdvancedParameterModel.h"
#include "panels/scanmodels/SubSamplingModel.h"
#include "panels/scanmodels/TriggerParameterModel.h"
#include "panels/scansettings/ExposureSliderMapping.h"
#include "panels/scansettings/FilterCtrl.h"
#include "panels/scansettings/ScanActiveAreaTab.h"
#include "panels/scansettings/ScanAlignmentLayout.h"
#include "panels/scansettings/ScanAvailablePointTab.h"
#include "panels/scansettings/ScanFiltersLayout.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "panels/scansettings/ScanPartDetectionLayout.h"
#include "panels/scansettings/ScanSensorLayout.h"
#include "panels/scansettings/ScanSettingPanel.h"
#include "panels/scansettings/ScanSurfaceGenerationLayout.h"
#include "panels/scansettings/ScanTriggerLayout.h"
#include "panels/scansettings/SliderSpinPair.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/SharedDockBuilder.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;
using namespace scanpanel;

// Used by the calibrated fixture alone, whose MakeVek passes this text on together with the path
// of scene.json.
constexpr const char* kPlateScene = R"({"noise_px": 0.02, "parts": [
    {"type": "plate", "x": -30, "width": 60, "y": 0, "length": 600, "height": 10}]})";

// Fixture for tests that drive the real main window. SetUp starts the modules and a head, connects
// the two and finds the panel. The tests then work the widgets as a user would and read the
// outcome from both the scan models and the widgets. Nearly all waiting goes through Until,
// because an edit made while a command is pending is refused.
class ScanPanelWithVek : public ::testing::Test {
protected:
    // The steps build on one another: the head exists before the logic connects to it, and the
    // window is shown before the panel is looked up in it. A failed ASSERT here makes gtest skip
    // the test body but still call TearDown.
    void SetUp() override {
        testing::StartDesktopModules(testing::DesktopModules::kBinding, &log_);
        // The virtual call is made here and not in a constructor, so a derived fixture's override
        // is the one that runs, with its members already constructed.
        vek_ = MakeVek();
        ASSERT_TRUE(testing::ConnectLogicToVek(*vek_));
        testing::ShowMainWindow(1400, 900);
        panel_ = QuorvaMeterApp::Instance().findChild<ScanSettingPanel*>("SCAN_CONTROL");
        ASSERT_NE(panel_, nullptr);
    }
    // gtest calls this before the fixture's members are destroyed, so vek_ and log_ still exist
    // while the desktop stops.
    void TearDown() override { testing::StopDesktopWithVek(); }
    // Has a side effect while a window selection is pending, so it is no neutral query there;
    // UntilQuietAnd covers that case.
    static bool Idle() { return command::IsExclusiveChannelIdle(); }
    // The condition is evaluated after the channel is found idle, so it sees the models once the
    // pending command is done. Returns false when 90 s pass without both being true.
    static bool Until(const std::function<bool()>& condition) {
        return testing::WaitFor([&] { return Idle() && condition(); }, 90s);
    }
    // Sends a command and blocks until it has finished and the channel is idle again. A null
    // command, such as the result of a failed cast, or a busy channel gives false at once with
    // nothing sent.
    bool Run(const std::shared_ptr<command::VekCommand>& command) {
        if (!command || !Idle()) {
            return false;
        }
        command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
        return Until([&] { return command->GetLastStep() == command::CommandObjectType::FINISHED; });
    }
    // The ids are the scan_mode values: clicking button 2 is expected to bring the model to
    // scan_mode 2. The group is found by type without a name, and an unknown id gives null.
    QAbstractButton* ModeButton(int id) const { return panel_->findChild<QButtonGroup*>()->button(id); }

    // The simulated head as it starts without a calibration.
    virtual std::unique_ptr<testing::DesktopVek> MakeVek() { return std::make_unique<testing::DesktopVek>(); }

    // Owned by the fixture and released after TearDown has run.
    std::unique_ptr<testing::DesktopVek> vek_;
    // StartDesktopModules receives its address, so the string must live as long as the modules
    // run. The tests print it on failure and also search it for messages.
    std::string log_;
    // Found in the main window's object tree, not owned here.
    ScanSettingPanel* panel_ = nullptr;
};

// Acquire Intensity on the simulated head, whose series does not allow it:
// the sensor changes nothing and answers, without an error, with the
// unchanged setting, which the box shows again: off.
TEST_F(ScanPanelWithVek, ARefusedIntensityShowsTheSensorsUnchangedValue) {
    // Loads the project from the head first. The factory returns a more general type, and if the
    // cast fails Run gets null and the assertion reports it.
    ASSERT_TRUE(Run(std::dynamic_pointer_cast<command::ProjectGetCmd>(
        command::CommandFactory::Instance().CreateCommandByGuid(command::ProjectGetCmd::kGuid))))
        << vek_->Log();
    // Run merely waits for the command to finish, so the hub signal that brings the job to the
    // widgets is raised by hand.
    emit UISignalsAndSlots::Instance().UpdateJobInfoToUI();
    if (ModelOf<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode != 2) {
        ModeButton(2)->click();
        ASSERT_TRUE(Until([&] {
            return ModelOf<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode == 2;
        })) << log_;
    }
    // Looks the model up anew at each call, so a check after the answer does not depend on an
    // object fetched before it.
    const auto model = [] { return ModelOf<scan::ScanCollectIntensityModel>(kCollectIntensityGuid); };
    ASSERT_TRUE(model()) << log_;
    ASSERT_FALSE(model()->enable) << "the simulated head starts without intensity";
    QCheckBox* box = nullptr;
    // The box is recognised by its label. With several matches the last one would win; with none,
    // box stays null and the next assertion stops the test.
    for (auto* candidate : panel_->findChildren<QCheckBox*>()) {
        box = candidate->text() == "Acquire Intensity" ? candidate : box;
    }
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled());
    // Collects the reasons of refusals announced on the hub. An answer with the unchanged value is
    // not a refusal, so the list has to stay empty.
    std::vector<QString> refused;
    QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::ScanSettingRefused, panel_,
                     [&](QString, QString reason) { refused.push_back(reason); });
    box->click();
    // The click switches the box on before the answer is there. Without this check, a box that had
    // ignored the click would pass the wait below.
    ASSERT_TRUE(box->isChecked());
    // The model was off before the click as well, so it is the box going back to unchecked that
    // shows the answer has arrived.
    ASSERT_TRUE(Until([&] { return !box->isChecked() && !model()->enable; })) << log_ << vek_->Log();
    // The streamed text is evaluated just when the expectation fails, that is when the list has an
    // entry, so front() is not called on an empty vector.
    EXPECT_TRUE(refused.empty()) << refused.front().toStdString();
    // The condition cannot become true, so this is a plain pause of 300 ms before the picture; its
    // false result is ignored.
    testing::WaitFor([] { return false; }, 300ms);
    testing::SaveScreenshot(&QuorvaMeterApp::Instance(), "refused_intensity");
}

// One long run over a single head, where later steps rely on the state left by earlier ones:
// Profile for frame rate and filters, then mode 0, then Surface for generation and part detection,
// and Profile again for the pictures. A new step has to leave the channel idle and the mode as the
// next step expects it.
TEST_F(ScanPanelWithVek, EditsReachTheSensorAndThePanelShowsItsAnswer) {
    ASSERT_TRUE(Run(std::dynamic_pointer_cast<command::ProjectGetCmd>(
        command::CommandFactory::Instance().CreateCommandByGuid(command::ProjectGetCmd::kGuid))))
        << vek_->Log();
    ASSERT_NE(FrontendProject::Instance().GetCurrentJob(), nullptr) << log_;
    emit UISignalsAndSlots::Instance().UpdateJobInfoToUI();
    auto mode = ModelOf<scan::ScanModelParameterModel>(kScanModeGuid);
    auto trigger = ModelOf<scan::TriggerParameterModel>(kTriggerGuid);
    ASSERT_TRUE(mode && trigger) << log_;
    // Profile first, so the frame rate and the filters apply.
    if (mode->scan_mode != 1) {
        ModeButton(1)->click();
        ASSERT_TRUE(Until([&] {
            return ModelOf<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode == 1;
        })) << log_;
    }

    SliderSpinPair* rate = panel_->GetTriggerLayout()->GetFrameRate();
    rate->GetSpin()->setValue(50.0);
    // Setting a value in code does not emit editingFinished, which Qt raises on Enter or loss of
    // focus. Emitting it stands for the user completing the edit, here and for the other spin
    // boxes below.
    emit rate->GetSpin()->editingFinished();
    ASSERT_TRUE(Until([&] {
        const auto answered = ModelOf<scan::TriggerParameterModel>(kTriggerGuid);
        return answered && std::abs(answered->frame_rate - 50.0f) < 0.001f;
    })) << log_
        << vek_->Log();
    EXPECT_NEAR(panel_->GetTriggerLayout()->GetFrameRate()->GetSpin()->value(), 50.0, 0.001);

    // The same index picks the control here and the GUID in kFilterGuids below, so both have to
    // keep the same order.
    FilterCtrl* median = panel_->GetFiltersLayout()->GetControl(2);
    median->GetCheckBox()->click();
    ASSERT_TRUE(Until([&] {
        const auto answered = ModelOf<scan::FilterParameterModel>(ScanFiltersLayout::kFilterGuids[2]);
        return answered && answered->enable;
    })) << log_
        << vek_->Log();
    // The model is checked first and the widget in a wait of its own, because the refresh of the
    // widget may come after the model has changed.
    EXPECT_TRUE(testing::WaitFor([&] { return median->GetCheckBox()->isChecked(); }, 30s));

    // The Sensor box: exposure by slider release, gain, spacing (the simulated
    // head's series has no sub-sampling: it refuses the switch).
    ScanSensorLayout* sensor = panel_->GetSensorLayout();
    const auto exposure = [] {
        return ModelOf<scan::ExposureParameterModel>(ScanSensorLayout::kExposureGuid);
    };
    ASSERT_TRUE(exposure()) << log_;
    // The steps below use the single-exposure slider and box, so another mode would make them
    // meaningless.
    ASSERT_EQ(exposure()->exposure_mode, 0) << "the simulated head starts on single exposure";
    {
        const auto model = exposure();
        const ExposureSliderMapping mapping(model->exposure_min, model->exposure_max);
        // Picks a value that differs from the current one: 500 becomes 700, anything else becomes
        // 500.
        const int target = model->exposure == 500 ? 700 : 500;
        sensor->GetSingleSlider()->setValue(mapping.ExposureToSlider(target));
        // The slider moves in whole positions, so the exposure it lands on may differ a little
        // from the target. The value shown in the box is what the sensor is expected to take.
        const int shown = sensor->GetSingleBox()->value();
        ASSERT_NE(shown, model->exposure);
        // Moving the slider in code involves no mouse release, so the release that ends a drag is
        // emitted by hand.
        emit sensor->GetSingleSlider()->sliderReleased();
        ASSERT_TRUE(Until([&] { return exposure()->exposure == shown; })) << log_ << vek_->Log();
        EXPECT_TRUE(testing::WaitFor([&] { return sensor->GetSingleBox()->value() == shown; }, 30s));
    }
    {
        const auto model = exposure();
        ASSERT_LT(model->gain_min, model->gain_max);
        // Picks a different gain that is still in range: at the minimum it goes one up, otherwise
        // down to the minimum. With a minimum of 1, a gain of 1 becomes 2 and a gain of 3 becomes
        // 1. The assertion above guarantees room for the step up.
        const int gain = model->gain == model->gain_min ? model->gain_min + 1 : model->gain_min;
        sensor->GetGainBox()->setValue(gain);
        emit sensor->GetGainBox()->editingFinished();
        ASSERT_TRUE(Until([&] { return exposure()->gain == gain; })) << log_ << vek_->Log();
        // The edit went in through the box and is checked on the slider, which shows that both
        // controls follow the model.
        EXPECT_TRUE(testing::WaitFor([&] { return sensor->GetGainSlider()->value() == gain; }, 30s));
    }
    {
        const auto spacing = [] {
            return ModelOf<scan::PointSpacingParamModel>(ScanSensorLayout::kPointSpacingGuid);
        };
        ASSERT_TRUE(spacing() && spacing()->active) << log_;
        // Three quarters of the way through the allowed range, rounded to three decimals. For
        // limits of 0.01 and 0.055 that is 0.04375, rounded to 0.044. The checks below allow half
        // a unit of the third decimal.
        const double target =
            std::round((spacing()->value_min + (spacing()->value_max - spacing()->value_min) * 0.75) *
                       1000.0) /
            1000.0;
        // Were the target already the current spacing, the wait below would succeed without any
        // edit reaching the sensor.
        ASSERT_GT(std::abs(target - spacing()->value), 0.0001);
        sensor->GetSpacingBox()->setValue(target);
        emit sensor->GetSpacingBox()->editingFinished();
        ASSERT_TRUE(Until([&] { return std::abs(spacing()->value - target) < 0.0005; }))
            << log_ << vek_->Log();
        EXPECT_TRUE(testing::WaitFor(
            [&] { return std::abs(sensor->GetSpacingBox()->value() - target) < 0.0005; }, 30s));
    }
    // The window is tried on a calibrated head (below): without a calibration
    // the head knows no measurement area and refuses every window.
    ScanActiveAreaTab* area = sensor->GetActiveArea();
    // A spot threshold on the Available point tab.
    {
        const auto advanced = [] {
            return ModelOf<scan::SensorAdvancedParameterModel>(ScanAvailablePointTab::kAdvancedGuid);
        };
        ASSERT_TRUE(advanced()) << log_;
        QSpinBox* threshold = sensor->GetAvailablePoint()->GetSpotThreshold();
        const int target = advanced()->spot_threshold == 40 ? 41 : 40;
        threshold->setValue(target);
        emit threshold->editingFinished();
        // The head may answer with another threshold than the one typed, so the value cannot prove
        // that anything was sent. A busy channel right after the edit does.
        ASSERT_FALSE(Idle()) << "the advanced settings are sent";
        // With a constant condition this waits for nothing but the pending command to end.
        ASSERT_TRUE(Until([] { return true; })) << log_ << vek_->Log();
        // The simulated head keeps a threshold it does not offer: the box shows its answer.
        const auto answered = advanced();
        if (answered->spot_threshold_active) {
            EXPECT_EQ(answered->spot_threshold, target);
        }
        EXPECT_TRUE(testing::WaitFor(
            [&] {
                // Both sides are read afresh at each attempt: the box has to show the answered
                // threshold, and be enabled exactly when the answer marks it active.
                return threshold->value() == advanced()->spot_threshold &&
                       threshold->isEnabled() == advanced()->spot_threshold_active;
            },
            30s));
    }
    // A stationary alignment cleared.
    {
        const auto alignment = [] {
            return ModelOf<scan::AlignmentParameterModel>(ScanAlignmentLayout::kModelGuid);
        };
        ASSERT_TRUE(alignment()) << log_;
        ASSERT_EQ(alignment()->type, 0);
        auto* state = panel_->findChild<QLabel*>("alignment_state_label");
        ASSERT_NE(state, nullptr);
        panel_->GetAlignmentLayout()->GetClear()->click();
        // As with the threshold, a busy channel proves the sending, since the alignment may have
        // been clear before the click.
        ASSERT_FALSE(Idle()) << "the clear is sent";
        ASSERT_TRUE(Until([] { return true; })) << log_ << vek_->Log();
        EXPECT_FALSE(alignment()->aligned);
        EXPECT_TRUE(testing::WaitFor(
            [&] { return state->text() == QString::fromStdString(alignment()->status_text); }, 30s));
    }

    ModeButton(0)->click();
    // A second edit while the first is pending is refused and restored.
    ASSERT_FALSE(Idle());
    // Follows the first click with no event loop run in between, so mode 0 is still pending. The
    // refusal is immediate: the button is already unchecked when the click returns.
    ModeButton(2)->click();
    EXPECT_FALSE(ModeButton(2)->isChecked());
    // The sensor ends in mode 0, the first edit, which shows that the second click was dropped and
    // not queued.
    ASSERT_TRUE(Until([&] { return ModelOf<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode == 0; }))
        << log_ << vek_->Log();
    EXPECT_TRUE(testing::WaitFor([&] { return ModeButton(0)->isChecked(); }, 30s));

    // Surface: a fixed length of 25 mm, then part detection on.
    ModeButton(2)->click();
    ASSERT_TRUE(Until([&] { return ModelOf<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode == 2; }))
        << log_ << vek_->Log();
    ScanSurfaceGenerationLayout* surface = panel_->GetSurfaceLayout();
    const auto generation = [] { return ModelOf<scan::PointCloudGenParameterModel>(kPointCloudGenGuid); };
    ASSERT_TRUE(generation()) << log_;
    // The combo index, generation_type and the page index use the same number, so 1 is expected in
    // all three places.
    if (generation()->generation_type != 1) {
        surface->GetTypeCombo()->setCurrentIndex(1);
        ASSERT_TRUE(Until([&] { return generation()->generation_type == 1; })) << log_ << vek_->Log();
    }
    EXPECT_TRUE(testing::WaitFor([&] { return surface->GetPages()->currentIndex() == 1; }, 30s));
    surface->GetLength()->setValue(25.0);
    emit surface->GetLength()->editingFinished();
    ASSERT_TRUE(Until([&] { return std::abs(generation()->length - 25.0) < 0.001; })) << log_ << vek_->Log();
    EXPECT_TRUE(testing::WaitFor(
        [&] {
            // The type is checked again along with the length, since the refresh after a length
            // edit must not move the combo to another entry.
            return std::abs(surface->GetLength()->value() - 25.0) < 0.001 &&
                   surface->GetTypeCombo()->currentIndex() == 1;
        },
        30s));

    ScanPartDetectionLayout* part = panel_->GetPartDetectionLayout();
    const auto detection = [] {
        return ModelOf<scan::PartDetectionParameterModel>(ScanPartDetectionLayout::kModelGuid);
    };
    ASSERT_TRUE(detection()) << log_;
    // A click toggles, so detection is first brought to off. The next click is then certain to be
    // the one that switches it on.
    if (detection()->detection_enabled) {
        part->GetEnable()->click();
        ASSERT_TRUE(Until([&] { return !detection()->detection_enabled; })) << log_ << vek_->Log();
    }
    part->GetEnable()->click();
    ASSERT_TRUE(Until([&] { return detection()->detection_enabled; })) << log_ << vek_->Log();
    EXPECT_TRUE(testing::WaitFor(
        [&] { return part->GetEnable()->isChecked() && part->GetSettings()->isEnabled(); }, 30s));

    // Back to Profile for the picture with both sections open.
    ModeButton(1)->click();
    ASSERT_TRUE(Until([&] { return ModelOf<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode == 1; }));
    // The Scan work state shows the dock.
    auto* scanButton = QuorvaMeterApp::Instance().findChild<QToolButton*>("action_panelctrl_scan");
    ASSERT_NE(scanButton, nullptr);
    // The edits so far were made by calls on the widgets and did not need the dock to be on
    // screen; the pictures do.
    scanButton->click();
    ASSERT_TRUE(Until([&] { return panel_->isVisible(); })) << log_ << vek_->Log();
    panel_->GetBox("Trigger")->SetExpanded(true);
    panel_->GetBox("Filters")->SetExpanded(true);
    // Runs the event loop for a moment so that the opened boxes are laid out and painted before
    // the picture is taken.
    QTest::qWait(300);
    EXPECT_FALSE(testing::SaveScreenshot(&QuorvaMeterApp::Instance(), "scan_panel_connected").isEmpty());

    // The Sensor box on its Active area tab with the transformation open, and the Alignment box.
    panel_->GetBox("Trigger")->SetExpanded(false);
    // Closes the boxes of the previous picture to make room for Sensor and Alignment.
    panel_->GetBox("Filters")->SetExpanded(false);
    panel_->GetBox("Sensor")->SetExpanded(true);
    panel_->GetBox("Alignment")->SetExpanded(true);
    sensor->GetTabs()->setCurrentIndex(0);
    area->GetTransformationButton()->setChecked(true);
    QTest::qWait(300);
    EXPECT_FALSE(
        testing::SaveScreenshot(&QuorvaMeterApp::Instance(), "scan_panel_sensor_connected").isEmpty());
    panel_->ensureWidgetVisible(panel_->GetBox("Alignment"));
    QTest::qWait(300);
    EXPECT_FALSE(
        testing::SaveScreenshot(&QuorvaMeterApp::Instance(), "scan_panel_alignment_connected").isEmpty());
}

// The head with its calibration, over a plate: it knows its measurement area,
// so the window shown is the head's own and a selection of it is saved.
class ScanPanelWithCalibratedVek : public ScanPanelWithVek {
protected:
    // The scene path is given twice, to the helper and in STRIPCAM_SCENE, and both have to name
    // the same file.
    std::unique_ptr<testing::DesktopVek> MakeVek() override {
        return std::make_unique<testing::DesktopVek>(
            testing::CalibratedHeadSeeing(scene_folder_ / "scene.json", kPlateScene, STRIPCAM_WRITE_EXPARAM),
            std::vector<std::string>{"STRIPCAM_SCENE=" + (scene_folder_ / "scene.json")});
    }
    static std::shared_ptr<scan::ActiveAreaModel> Area() {
        return ModelOf<scan::ActiveAreaModel>(ScanActiveAreaTab::kActiveAreaGuid);
    }
    // Moves the shown window as a drag in the profile view does: 10 mm in from
    // the left, 20 mm narrower, nothing sent.
    static void NarrowFromTheView() {
        // Starts from the window currently in the model, so repeated calls add up once the
        // previous window is saved. A window from -40 with width 80 becomes one from -30 with
        // width 60, its right edge moving from 40 to 30. The measurement range and the z start are
        // passed on unchanged.
        const auto area = Area();
        const float width = area->x_field_view_cur.value - 20.0f;
        const float start = area->x_start_cur.value + 10.0f;
        emit UISignalsAndSlots::Instance().ROIPrimitiveChangeToUI(
            {width, 0.2f, width},
            {area->measurement_range_cur.value, 0.2f, area->measurement_range_cur.value},
            {start, start, start},
            {area->z_start_cur.value, area->z_start_cur.value, area->z_start_cur.value});
    }

    // Idle without taking the pending selection's save handler (asking with
    // Idle() is itself an attempt to send, which saves the selection).
    static bool UntilQuietAnd(const std::function<bool()>& condition) {
        // Needed between the click on Select and the move in the view: Until would save the
        // selection before NarrowFromTheView could change it.
        return testing::WaitFor(
            [&] {
                return command::CommandManager::Instance().CheckChannelIdle(
                           command::CommandObjectType::NET_WRITE, false, "") &&
                       condition();
            },
            90s);
    }

    // Constructed before SetUp calls MakeVek and kept until after TearDown, so the scene folder is
    // there for the whole run.
    testing::TestFolder scene_folder_;
};

// The button's text tells the state: "Save" while a selection is pending, "Select" otherwise. The
// first round saves by the button, the second by an edit elsewhere, and the sub-sampling check
// follows once no selection is pending.
TEST_F(ScanPanelWithCalibratedVek, ASelectedWindowIsSavedAndAnEditWhileItIsPendingSavesItFirst) {
    ScanSensorLayout* sensor = panel_->GetSensorLayout();
    ScanActiveAreaTab* tab = sensor->GetActiveArea();
    QPushButton* select = tab->GetSelect();
    // Area() is tested first because the model may not be there yet.
    ASSERT_TRUE(Until([&] { return Area() && select->isEnabled(); })) << log_;
    // Width and start are copied as plain numbers before any change; the expected windows below
    // are worked out from them.
    const float fullWidth = Area()->x_field_view_cur.value;
    const float fullStart = Area()->x_start_cur.value;
    // The test narrows the window twice by 20 mm, so a width of 40 or less would leave nothing of
    // it.
    ASSERT_GT(fullWidth, 40.0f) << "the head's own area is shown";

    // Select, narrow in the view, Save: the sensor keeps the window and
    // answers its limits.
    select->click();
    ASSERT_TRUE(UntilQuietAnd([&] { return select->text() == "Save"; })) << log_ << vek_->Log();
    NarrowFromTheView();
    // The same button now saves the moved window.
    select->click();
    ASSERT_TRUE(Until([&] { return select->text() == "Select"; })) << log_ << vek_->Log();
    // The log must not contain this message; the saved window has to be taken without that
    // complaint.
    EXPECT_EQ(log_.find("does not fit"), std::string::npos) << log_;
    EXPECT_NEAR(Area()->x_field_view_cur.value, fullWidth - 20.0f, 0.01f);
    EXPECT_NEAR(Area()->x_start_cur.value, fullStart + 10.0f, 0.01f);
    // The maximum the sensor works out: from the window's start to the area's right edge.
    EXPECT_NEAR(Area()->x_field_view_max.value, fullWidth - 10.0f, 0.01f);
    EXPECT_NEAR(tab->GetAreaBox(ScanActiveAreaTab::kXRange, ScanActiveAreaTab::kValue)->value(),
                fullWidth - 20.0f, 0.01);

    // Select again and edit the gain while the selection waits: the window is
    // saved first and the gain edit refused and restored.
    select->click();
    ASSERT_TRUE(UntilQuietAnd([&] { return select->text() == "Save"; })) << log_ << vek_->Log();
    NarrowFromTheView();
    const auto exposure = ModelOf<scan::ExposureParameterModel>(ScanSensorLayout::kExposureGuid);
    ASSERT_TRUE(exposure);
    const int gain = exposure->gain;
    QSpinBox* gainBox = sensor->GetGainBox();
    // One step away from the current gain, upwards just when it is at the minimum, so that the
    // edit is a real change.
    gainBox->setValue(gain == exposure->gain_min ? gain + 1 : gain - 1);
    emit gainBox->editingFinished();
    ASSERT_TRUE(Until([&] { return select->text() == "Select"; })) << log_ << vek_->Log();
    // The second narrowing starts from the first saved window: a width of 80 went to 60 and now to
    // 40, and a start of -40 to -30 and now -20.
    EXPECT_NEAR(Area()->x_field_view_cur.value, fullWidth - 40.0f, 0.01f);
    EXPECT_NEAR(Area()->x_start_cur.value, fullStart + 20.0f, 0.01f);
    // The model still has the old gain, so the edit that triggered the save was not sent after it.
    EXPECT_EQ(ModelOf<scan::ExposureParameterModel>(ScanSensorLayout::kExposureGuid)->gain, gain);
    EXPECT_TRUE(testing::WaitFor([&] { return gainBox->value() == gain; }, 30s));
    EXPECT_EQ(log_.find("does not fit"), std::string::npos) << log_;

    // Sub-sampling: the simulated series offers none, so the sensor changes
    // nothing and answers, without an error, with the setting still off,
    // which the box shows.
    const auto subSampling = [] {
        return ModelOf<scan::SubSamplingModel>(ScanSensorLayout::kSubSamplingGuid);
    };
    ASSERT_TRUE(subSampling()) << log_;
    ASSERT_FALSE(subSampling()->sub_sampling_state);
    QCheckBox* box = sensor->GetSubSampling();
    ASSERT_TRUE(box->isEnabled());
    box->click();
    // As with intensity, the box has to be seen on first, because the model is off before and
    // after and cannot show that the answer came.
    ASSERT_TRUE(box->isChecked());
    EXPECT_TRUE(
        testing::WaitFor([&] { return !subSampling()->sub_sampling_state && !box->isChecked(); }, 30s))
        << "the box stays as clicked" << log_ << vek_->Log();
}

}  // namespace
}  // namespace Quorvane::ui
