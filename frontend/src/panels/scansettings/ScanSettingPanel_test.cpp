// The scan panel and its trigger section inside the main window, against a
// recording command sink: what each control sends while the channel is idle,
// what it restores while it is busy, and what the panel shows for each model.

#include "panels/scansettings/ScanPanelTesting.h"

#include "command/RecordingCommandModels.h"
#include "common/desktop/BusyEditNotice.h"
#include "common/desktop/LocalizedDock.h"
#include "common/utility/JsonText.h"

#include <QToolTip>

namespace Quorvane::ui {
namespace {

using namespace scanpanel;
using scanpaneltest::ScanPanel;
using testing::MadeCommands;

TEST_F(ScanPanel, ModeButtonsSendTheModeWhenIdleAndRestoreTheModelsModeWhenBusy) {
    SetMode(1, true);
    ASSERT_TRUE(ModeButton(1)->isChecked());
    const std::size_t before = made_->Size();
    ModeButton(1)->click();
    EXPECT_EQ(made_->Size(), before) << "the current mode sends nothing";
    EXPECT_TRUE(ModeButton(1)->isChecked());

    ModeButton(2)->click();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->GetGuid(), command::ScanModelCmd::kGuid);
    EXPECT_EQ(Model<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode, 2);

    // Busy now: the model says 2 until the sensor answers.
    Model<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode = 1;
    ModeButton(0)->click();
    EXPECT_EQ(made_->Size(), before + 1) << "nothing while the channel is busy";
    EXPECT_TRUE(ModeButton(1)->isChecked());
    EXPECT_FALSE(ModeButton(0)->isChecked());
}

TEST_F(ScanPanel, OptionsSendTheirStateWhenIdleAndKeepTheModelWhenBusy) {
    SetMode(1, false);
    struct Case {
        QString text;
        const char* guid;
        std::string command;
    };
    for (const Case& c :
         {Case{"Acquire Intensity", kCollectIntensityGuid, command::ScanCollectIntensityCmd::kGuid},
          Case{"Uniform Spacing ", kUniformSpacingGuid, command::ScanUniformCmd::kGuid}}) {
        SCOPED_TRACE(c.text.toStdString());
        FreeChannel();
        auto model = std::dynamic_pointer_cast<scan::ScanSwitchParameterModel>(
            scan::ScanParameterManager::Instance().job_models[c.guid]);
        model->enable = false;
        RibbonCheckBox* box = Option(c.text);
        ASSERT_NE(box, nullptr);
        box->setChecked(false);
        const std::size_t before = made_->Size();
        box->click();
        ASSERT_EQ(made_->Size(), before + 1);
        EXPECT_EQ(made_->Last()->GetGuid(), c.command);
        EXPECT_TRUE(model->enable);
        model->enable = false;
        QToolTip::hideText();
        box->click();  // busy: nothing sent, nothing reported
        EXPECT_EQ(made_->Size(), before + 1);
        EXPECT_EQ(box->isChecked(), model->enable);
        EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() == ui::BusyEditNoticeText());
    }
}

// The sensor refuses a switch and answers the request alone, without its
// models: the box and the model show the stored value again, the reason is
// at the box, and the 3-D view's brightness save follows the stored value.
TEST_F(ScanPanel, ARefusedOptionShowsTheStoredValueAgainWithTheReason) {
    SetMode(2, true);
    const std::string reason = "the sensor series does not allow this setting; nothing changed";
    std::vector<bool> intensity;
    QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::CollectIntensityChanged, panel_,
                     [&](bool on) { intensity.push_back(on); });
    for (const auto& [text, guid] :
         {std::pair<QString, const char*>{"Acquire Intensity", kCollectIntensityGuid},
          std::pair<QString, const char*>{"Uniform Spacing ", kUniformSpacingGuid}}) {
        SCOPED_TRACE(text.toStdString());
        FreeChannel();
        auto model = std::dynamic_pointer_cast<scan::ScanSwitchParameterModel>(
            scan::ScanParameterManager::Instance().job_models[guid]);
        model->enable = false;
        model->UpdateSettingToParameter();
        Report(guid);
        RibbonCheckBox* box = Option(text);
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->isChecked());
        box->click();
        ASSERT_TRUE(model->enable) << "the edit is sent";
        const auto command = made_->All().back();
        Json::Value reply(Json::objectValue);
        ASSERT_TRUE(command->ConvertToJsonValue(reply));
        reply["error"]["error_level"] = 2;
        reply["error"]["error_code"] = 1;
        reply["error"]["error_msg"] = reason;
        intensity.clear();
        testing::AnswerCommand(*command, utility::JsonToStdString(reply));
        EXPECT_TRUE(command->IsFailed());
        EXPECT_FALSE(model->enable) << "the model shows what the sensor last answered";
        EXPECT_FALSE(box->isChecked());
        EXPECT_TRUE(QToolTip::text().contains(QString::fromStdString(reason)))
            << QToolTip::text().toStdString();
        if (guid == std::string(kCollectIntensityGuid)) {
            EXPECT_EQ(intensity, std::vector<bool>{false}) << "the brightness save follows";
        }
        QToolTip::hideText();
    }
}

TEST_F(ScanPanel, JobStateShowsItsDockAndPageAndSwitchesTheSurfaceView) {
    struct Case {
        int state;
        const char* dock;
        int page;
        std::vector<bool> switched;
    };
    const std::vector<Case> cases{{0, "SCAN_PANEL", 0, {true}},      {1, "TOOL_PANEL", 0, {true}},
                                  {2, "TOOL_STAT_PANEL", 0, {}},     {3, nullptr, 1, {}},
                                  {4, "TEMPLATE_PANEL", 0, {false}}, {7, "TEMPLATE_PANEL", 0, {}}};
    SetMode(2, true);
    auto& window = QuorvaMeterApp::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Model<scan::JobStateParameterModel>(kJobStateGuid)->job_state = c.state;
        switched_.clear();
        Report(kJobStateGuid);
        for (const char* dock : {"SCAN_PANEL", "TOOL_PANEL", "TOOL_STAT_PANEL", "TEMPLATE_PANEL"}) {
            EXPECT_EQ(!window.GetDocks().at(dock)->isHidden(), c.dock && std::string(c.dock) == dock) << dock;
        }
        EXPECT_EQ(window.GetViewStack()->currentIndex(), c.page);
        EXPECT_EQ(switched_, c.switched);
    }
    // Profile mode never switches the surface view.
    SetMode(1, true);
    switched_.clear();
    Model<scan::JobStateParameterModel>(kJobStateGuid)->job_state = 0;
    Report(kJobStateGuid);
    EXPECT_TRUE(switched_.empty());
}

TEST_F(ScanPanel, RibbonButtonsRequestTheirStateOncePerClickWhateverTheRedraws) {
    Model<scan::JobStateParameterModel>(kJobStateGuid)->job_state = 0;
    for (int i = 0; i < 3; ++i) {
        SetMode(2, true);
    }
    const std::size_t before = made_->Size();
    RibbonButton("action_panelctrl_tool")->click();
    ASSERT_EQ(made_->Size(), before + 1) << "one click, one command";
    EXPECT_EQ(made_->Last()->GetGuid(), command::JobStateCmd::kGuid);
    EXPECT_EQ(Model<scan::JobStateParameterModel>(kJobStateGuid)->job_state, 1);
    // Busy: the Output click is refused and the selection returns to Measure.
    RibbonButton("action_panelctrl_Output")->click();
    EXPECT_EQ(made_->Size(), before + 1);
}

TEST_F(ScanPanel, BoxesAndRibbonButtonsFollowModeSpacingAndSensorCount) {
    struct Case {
        int sensors;
        int mode;
        bool uniform;
        bool sensor, alignment, surface, filters, part, measure, templ, options;
    };
    const std::vector<Case> cases{
        {1, 0, true, true, false, false, false, false, false, false, false},
        {1, 1, false, true, true, false, false, false, true, false, true},
        {1, 1, true, true, true, false, true, false, true, false, true},
        {1, 2, false, false, false, true, false, false, true, true, true},
        {1, 2, true, false, false, true, true, true, true, true, true},
        {2, 2, true, false, false, true, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.sensors << " sensors, mode " << c.mode << " uniform " << c.uniform);
        LoadProject(c.sensors);
        SetMode(c.mode, c.uniform);
        EXPECT_EQ(!panel_->GetBox("Sensor")->isHidden(), c.sensor);
        EXPECT_EQ(!panel_->GetBox("Alignment")->isHidden(), c.alignment);
        EXPECT_EQ(!panel_->GetBox("Surface Generation")->isHidden(), c.surface);
        EXPECT_EQ(!panel_->GetBox("Filters")->isHidden(), c.filters);
        EXPECT_EQ(!panel_->GetBox("Part Detection")->isHidden(), c.part);
        EXPECT_EQ(panel_->GetBox("Part Detection")->isEnabled(), c.sensors == 1);
        EXPECT_EQ(!RibbonButton("action_panelctrl_tool")->isHidden(), c.measure);
        EXPECT_EQ(!RibbonButton("action_panelctrl_template")->isHidden(), c.templ);
        EXPECT_EQ(!Option("Acquire Intensity")->parentWidget()->isHidden(), c.options);
    }
}

// The view's tab is named after the page it shows.
TEST_F(ScanPanel, TheViewDocksTabIsNamedAfterTheModesPage) {
    for (const auto& [mode, title] :
         {std::pair{2, "Surface"}, std::pair{0, "Video"}, std::pair{1, "Profile"}}) {
        SCOPED_TRACE(mode);
        SetMode(mode, true);
        const auto& docks = QuorvaMeterApp::Instance().GetDocks();
        ASSERT_EQ(docks.count("SCAN_3D_PANEL"), 1u);
        auto* view = qobject_cast<LocalizedDock*>(docks.at("SCAN_3D_PANEL"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetHeader()->GetTitleLabel()->text(), title);
        EXPECT_EQ(view->GetTitle(), title);
        EXPECT_EQ(view->windowTitle(), title);
    }
}

TEST_F(ScanPanel, RotationalGenerationIsReportedOnlyInSurfaceMode) {
    Model<scan::PointCloudGenParameterModel>(kPointCloudGenGuid)->generation_type = 3;
    // The mode's report comes first; the surface section's own refresh follows it.
    gen_type_.clear();
    SetMode(1, true);
    ASSERT_FALSE(gen_type_.empty());
    EXPECT_FALSE(gen_type_.front());
    gen_type_.clear();
    SetMode(2, true);
    ASSERT_FALSE(gen_type_.empty());
    EXPECT_TRUE(gen_type_.front());
}

TEST_F(ScanPanel, UnknownGuidIsIgnoredAndTheRefreshTableRunsKnownOnes) {
    Report("00000000-0000-0000-0000-000000000000");
    Model<scan::ScanModelParameterModel>(kScanModeGuid)->scan_mode = 2;
    Report(kScanModeGuid);
    EXPECT_TRUE(ModeButton(2)->isChecked());
}

TEST_F(ScanPanel, ClosingAsksOnlyForAnUnsavedJob) {
    int asked = 0;
    ScanSettingPanel::SetCloseQuestion([&asked](QWidget*) {
        ++asked;
        return false;
    });
    FrontendProject::Instance().is_save_job = false;
    emit UISignalsAndSlots::Instance().CloseAppWindow();
    EXPECT_EQ(asked, 1);
}

// The trigger section.

ScanTriggerLayout& Trigger(ScanSettingPanel* panel) {
    return *panel->GetTriggerLayout();
}

TEST_F(ScanPanel, TriggerRedrawFollowsSourceBehaviourAndUnits) {
    auto model = Model<scan::TriggerParameterModel>(kTriggerGuid);
    // The sources are known once a tree is read: here the model's own three.
    model->UpdateParameterToSetting();
    struct Case {
        int source;
        int behaviour;
        bool automatic;
        int units;
        bool gates;
        int page;
        bool externalWidget;
        bool reverseRow;
        const char* delayUnit;
    };
    const std::vector<Case> cases{
        {0, 2, false, 0, true, 0, true, true, "μs"},
        {0, 0, true, 1, false, 0, false, false, "mm"},
        {1, 1, true, 0, true, 1, true, false, "μs"},
        {2, 2, true, 1, true, 2, false, true, "mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        model->trigger_source = c.source;
        model->encoder_behavior = c.behaviour;
        model->reverse_distance_auto = c.automatic;
        model->delay_unit = c.units;
        model->time_gate = model->encoder_gate = model->software_gate = c.gates;
        model->frame_rate_max = 241.5f;
        const std::size_t before = made_->Size();
        Report(kTriggerGuid);
        EXPECT_EQ(made_->Size(), before) << "a redraw sends nothing";
        auto& trigger = Trigger(panel_);
        EXPECT_EQ(trigger.GetPages()->currentIndex(), c.page);
        EXPECT_EQ(trigger.GetSourceCombo()->currentIndex(), c.source);
        EXPECT_EQ(!trigger.GetExternalInputWidget()->isHidden(), c.externalWidget);
        EXPECT_EQ(!trigger.GetReverseRow()->isHidden(), c.reverseRow);
        EXPECT_EQ(trigger.GetReverseSpinBox()->isEnabled(), !c.automatic);
        EXPECT_EQ(trigger.GetDelayUnitLabel()->text(), QString::fromUtf8(c.delayUnit));
        EXPECT_EQ(panel_->findChild<QLabel*>("max_frame_rate_label")->text(), "241.500");
    }
}

TEST_F(ScanPanel, TriggerSourceComboHoldsTheFourSourcesAndMapsPositionsThroughTheSensorsList) {
    auto& trigger = Trigger(panel_);
    auto* combo = trigger.GetSourceCombo();
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), "Time");
    EXPECT_EQ(combo->itemText(1), "Encoder");
    EXPECT_EQ(combo->itemText(2), "External input");
    EXPECT_EQ(combo->itemText(3), "Software");
    std::vector<int> emitted;
    const auto connection = QObject::connect(&trigger, &ScanTriggerLayout::signalUpdateTriggerSource,
                                             [&emitted](int32_t index) { emitted.push_back(index); });

    auto model = Model<scan::TriggerParameterModel>(kTriggerGuid);
    // A sensor without the encoder: option index to source code.
    model->source_keys = {{0, 0}, {1, 2}, {2, 3}};
    model->source_names = {{0, "Time"}, {2, "External input"}, {3, "Software"}};
    model->trigger_source = 3;
    Report(kTriggerGuid);
    EXPECT_EQ(combo->count(), 4) << "the sensor's list does not rebuild the combo";
    EXPECT_EQ(combo->currentIndex(), 2) << "code 3 is the third option";
    EXPECT_EQ(trigger.GetPages()->currentIndex(), 2);
    QObject::disconnect(connection);
    EXPECT_EQ(emitted, (std::vector<int>{2}));

    // The code of the option at the chosen index.
    combo->setCurrentIndex(1);
    EXPECT_EQ(model->trigger_source, 2);
    ASSERT_NE(made_->Last(), nullptr);
    EXPECT_EQ(made_->Last()->GetGuid(), command::ScanTriggerSourceCmd::kGuid);
    // An index without an option leaves the source, and still sends.
    FreeChannel();
    const std::size_t before = made_->Size();
    combo->setCurrentIndex(3);
    EXPECT_EQ(model->trigger_source, 2);
    EXPECT_EQ(made_->Size(), before + 1);
    // Busy: back to the index of the option with the model's code.
    model->trigger_source = 0;
    combo->setCurrentIndex(2);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(model->trigger_source, 0);
    // A source code outside the list leaves combo and page as they are.
    model->trigger_source = 1;
    Report(kTriggerGuid);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(trigger.GetPages()->currentIndex(), 2);

    // Exposure mode 1 hides the external input's row, index 2; any other mode shows it.
    panel_->SlotUpdateExposureMode(1);
    auto* view = qobject_cast<QListView*>(combo->view());
    EXPECT_TRUE(view->isRowHidden(2));
    panel_->SlotUpdateExposureMode(0);
    EXPECT_FALSE(view->isRowHidden(2));
}

TEST_F(ScanPanel, TriggerNumbersSendBeyondTheToleranceAndRestoreWhenBusy) {
    auto model = Model<scan::TriggerParameterModel>(kTriggerGuid);
    model->frame_rate = 100.0f;
    Report(kTriggerGuid);
    SliderSpinPair* rate = Trigger(panel_).GetFrameRate();
    const std::size_t before = made_->Size();
    rate->GetSpin()->setValue(100.0001);
    emit rate->GetSpin()->editingFinished();
    EXPECT_EQ(made_->Size(), before) << "within 0.0001 is unchanged";
    rate->GetSpin()->setValue(50.0);
    emit rate->GetSpin()->editingFinished();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_FLOAT_EQ(model->frame_rate, 50.0f);
    EXPECT_EQ(rate->GetSlider()->value(), 50000);
    // Busy: the box and slider go back to the model.
    rate->GetSpin()->setValue(60.0);
    emit rate->GetSpin()->editingFinished();
    EXPECT_EQ(made_->Size(), before + 1);
    EXPECT_DOUBLE_EQ(rate->GetSpin()->value(), 50.0);
    EXPECT_EQ(rate->GetSlider()->value(), 50000);
    // Toggles: busy puts the box back to the opposite of its new state.
    auto* gate = Trigger(panel_).GetTimeGate();
    gate->click();
    EXPECT_FALSE(gate->isChecked());
    EXPECT_FALSE(model->time_gate);
    {
        // A box out of step with the model: still the opposite of the click.
        model->time_gate = true;
        gate->click();
        EXPECT_FALSE(gate->isChecked());
        EXPECT_TRUE(model->time_gate);
        model->time_gate = false;
    }
    FreeChannel();
    gate->click();
    EXPECT_TRUE(model->time_gate);
    EXPECT_EQ(made_->Size(), before + 2);
}

TEST(SliderSpinPairTruncation, TheSliderHoldsTheTypedValueTimesAThousandTruncatedAndTheBoxKeepsIt) {
    QSlider slider(Qt::Horizontal);
    QDoubleSpinBox spin;
    spin.setDecimals(3);
    SliderSpinPair pair(&slider, &spin, 1000, nullptr);
    pair.SetRange(0.0, 100.0);
    double committed = -1.0;
    pair.commit = [&committed](double value) { committed = value; };
    // 1.001 x 1000 is 1000.9999999999999 in double precision, 8.001 x 1000
    // is 8000.999999999999: both truncate one below.
    const struct {
        double typed;
        int slider;
    } cases[] = {{0.5, 500}, {2.345, 2345}, {1.001, 1000}, {8.001, 8000}, {4.001, 4001}, {1.005, 1004}};
    for (const auto& c : cases) {
        spin.setValue(c.typed);
        emit spin.editingFinished();
        EXPECT_EQ(slider.value(), c.slider) << c.typed;
        EXPECT_DOUBLE_EQ(committed, c.typed) << "the box's value is committed";
        EXPECT_DOUBLE_EQ(spin.value(), c.typed) << "the box keeps what was typed";
    }
    pair.SetValue(8.001);
    EXPECT_EQ(slider.value(), 8000);
    EXPECT_DOUBLE_EQ(spin.value(), 8.001);
    // The slider's own move shows its position / 1000 in the box.
    slider.setValue(1234);
    EXPECT_DOUBLE_EQ(spin.value(), 1.234);
}

TEST(DebugPulses, GroupsByFiftyMillisecondsAndWritesEveryPulse) {
    using Pulse = command::DebugExternalSignalPulseType;
    auto pulses = [](std::vector<std::pair<std::uint64_t, bool>> list) {
        std::vector<command::DebugExternalSignalPulseTypePtr> out;
        for (const auto& p : list) {
            out.push_back(std::make_shared<Pulse>(p));
        }
        return out;
    };
    std::uint64_t start = 0;
    EXPECT_EQ(BuildDebugPulseText(pulses({{100000, true}, {100010, false}, {200000, true}}), start),
              "\r\n\r\n100000-------    0:    1\r\n100010-------   10:    0\r\n\r\n200000-------    0:    1");
    EXPECT_EQ(start, 200000u);
    // Below the group start: the unsigned difference is large, a new group.
    EXPECT_EQ(BuildDebugPulseText(pulses({{150000, false}}), start), "\r\n\r\n150000-------    0:    0");
    EXPECT_EQ(start, 150000u);
    // Continues the group across lists.
    EXPECT_EQ(BuildDebugPulseText(pulses({{150020, true}}), start), "150020-------   20:    1");

    std::vector<std::pair<std::uint64_t, bool>> many;
    for (std::uint64_t i = 0; i < 20005; ++i) {
        many.emplace_back(150020 + i, true);
    }
    const QString text = BuildDebugPulseText(pulses(many), start);
    EXPECT_EQ(text.count("-------"), 20005) << "every pulse gets its line";
    EXPECT_TRUE(text.startsWith("150020-------   20:    1\r\n"));
}

TEST_F(ScanPanel, DebugPulsesReachTheLogAsOneDebugRecord) {
    std::vector<command::DebugExternalSignalPulseTypePtr> list{
        std::make_shared<command::DebugExternalSignalPulseType>(100000, true)};
    log_.clear();
    Trigger(panel_).UpdateDebugSignals({});
    EXPECT_TRUE(log_.empty());
    Trigger(panel_).UpdateDebugSignals(list);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].GetLevel(), 1);
    EXPECT_TRUE(log_[0].GetText().contains("100000-------"));
}

// The filters section.

std::shared_ptr<scan::FilterParameterModel> FilterModel(std::size_t filter) {
    return ModelOf<scan::FilterParameterModel>(ScanFiltersLayout::kFilterGuids[filter]);
}

TEST_F(ScanPanel, FilterCheckSendsTheModelsValueAndRestoresWhenBusy) {
    auto model = FilterModel(2);  // median X
    model->value = 0.0015f;
    model->enable = false;
    SetMode(1, true);
    FilterCtrl* ctrl = panel_->GetFiltersLayout()->GetControl(2);
    const std::size_t before = made_->Size();
    ctrl->GetCheckBox()->click();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->GetGuid(), command::FilterDataCmd::kGuid);
    EXPECT_TRUE(model->enable);
    EXPECT_FLOAT_EQ(model->value, 0.0015f) << "the box's rounded 0.002 stays out of the model";
    EXPECT_FALSE(ctrl->GetPair()->GetSlider()->isEnabled()) << "the look waits for the model's refresh";
    // Busy: the box goes back to the model.
    model->enable = false;
    ctrl->GetCheckBox()->click();
    EXPECT_EQ(made_->Size(), before + 1);
    EXPECT_FALSE(ctrl->GetCheckBox()->isChecked());
    // Only the check box goes back: the value widgets keep their state.
    model->enable = true;
    ctrl->GetCheckBox()->click();
    EXPECT_EQ(made_->Size(), before + 1);
    EXPECT_TRUE(ctrl->GetCheckBox()->isChecked());
    EXPECT_FALSE(ctrl->GetPair()->GetSlider()->isEnabled());
    // The refresh shows the model, disabled wholly when it is not available.
    model->enable = true;
    model->active = false;
    Report(ScanFiltersLayout::kFilterGuids[2]);
    EXPECT_TRUE(ctrl->GetCheckBox()->isChecked());
    EXPECT_TRUE(ctrl->GetPair()->GetSlider()->isEnabledTo(ctrl));
    EXPECT_FALSE(ctrl->isEnabled());
}

TEST_F(ScanPanel, FilterValueSendsOnlyAChangeAndRestoresWhenBusy) {
    auto model = FilterModel(4);  // smoothing X
    model->value = 2.5f;
    model->enable = true;
    SetMode(1, true);
    FilterCtrl* ctrl = panel_->GetFiltersLayout()->GetControl(4);
    QDoubleSpinBox* spin = ctrl->GetPair()->GetSpin();
    const std::size_t before = made_->Size();
    emit spin->editingFinished();
    EXPECT_EQ(made_->Size(), before) << "the model's own value sends nothing";
    spin->setValue(1.001);
    emit spin->editingFinished();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_FLOAT_EQ(model->value, 1.001f);
    // 1.001 x 1000 is 1000.9999999999999: the slider stands at 1000.
    EXPECT_EQ(ctrl->GetPair()->GetSlider()->value(), 1000);
    spin->setValue(3.0);
    emit spin->editingFinished();  // busy
    EXPECT_EQ(made_->Size(), before + 1);
    EXPECT_NEAR(spin->value(), 1.001, 1e-9);
    // Put back from the model's 1.001f (1.00100004673...): the slider at 1001.
    EXPECT_EQ(ctrl->GetPair()->GetSlider()->value(), 1001);
    // A release sends the slider's position / 1000, not what the box holds.
    FreeChannel();
    const std::size_t freed = made_->Size();
    ctrl->GetPair()->GetSlider()->setValue(1500);
    EXPECT_DOUBLE_EQ(spin->value(), 1.5);
    spin->setValue(2.0);
    emit ctrl->GetPair()->GetSlider()->sliderReleased();
    ASSERT_EQ(made_->Size(), freed + 1);
    EXPECT_FLOAT_EQ(model->value, 1.5f);
}

TEST_F(ScanPanel, FilterYControlsShowOnlyInSurfaceModeAndGapYWaitsForAJob) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        SetMode(mode, true);
        for (std::size_t filter = 0; filter < 8; ++filter) {
            EXPECT_EQ(!panel_->GetFiltersLayout()->GetControl(filter)->isHidden(),
                      filter % 2 == 0 || mode == 2)
                << filter;
        }
    }
    // Without a current job the gap filling Y edit is ignored, X is sent.
    Json::Value project;
    ASSERT_TRUE(testing::ReadCapturedProjectImage(project));
    project["cur_job"]["job"] = "no job";  // a job that does not read leaves none
    FrontendProject::Instance().ConvertFromJsonValue(project);
    ASSERT_EQ(FrontendProject::Instance().GetCurrentJob(), nullptr);
    const std::size_t before = made_->Size();
    panel_->GetFiltersLayout()->GetControl(1)->GetCheckBox()->click();
    EXPECT_EQ(made_->Size(), before);
    panel_->GetFiltersLayout()->GetControl(0)->GetCheckBox()->click();
    EXPECT_EQ(made_->Size(), before + 1);
}

// The surface generation section.

TEST_F(ScanPanel, SurfaceGenerationSendsChoicesAndNumbersAndRestoresWhenBusy) {
    auto model = Model<scan::PointCloudGenParameterModel>(kPointCloudGenGuid);
    model->generation_type = 1;
    model->length = 10.0;
    SetMode(2, true);
    ScanSurfaceGenerationLayout& surface = *panel_->GetSurfaceLayout();
    const std::size_t before = made_->Size();
    surface.GetLength()->setValue(10.00005);
    emit surface.GetLength()->editingFinished();
    EXPECT_EQ(made_->Size(), before) << "within 0.0001 is unchanged";
    EXPECT_DOUBLE_EQ(surface.GetLength()->value(), 10.0);
    surface.GetLength()->setValue(25.0);
    emit surface.GetLength()->editingFinished();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->GetGuid(), command::ScanPointCloudGenCmd::kGuid);
    EXPECT_DOUBLE_EQ(model->length, 25.0);
    // Busy: the combo goes back, the page waits for the refresh.
    surface.GetTypeCombo()->setCurrentIndex(3);
    EXPECT_EQ(surface.GetTypeCombo()->currentIndex(), 1);
    EXPECT_EQ(model->generation_type, 1);
    EXPECT_EQ(surface.GetPages()->currentIndex(), 1);
    FreeChannel();
    surface.GetTypeCombo()->setCurrentIndex(3);
    EXPECT_EQ(model->generation_type, 3);
    EXPECT_EQ(surface.GetPages()->currentIndex(), 1);
    gen_type_.clear();
    Report(kPointCloudGenGuid);
    EXPECT_EQ(surface.GetPages()->currentIndex(), 3);
    EXPECT_EQ(gen_type_, std::vector<bool>{true});
}

TEST_F(ScanPanel, SurfaceGenerationRefreshShowsTheModel) {
    auto model = Model<scan::PointCloudGenParameterModel>(kPointCloudGenGuid);
    struct Case {
        int sensors;
        int type;
        int trigger;
        bool started;
        int page;
        bool continuousEnabled;
    };
    // Once several sensors were seen "Continuous" stays disabled, a model's type 0 still shown.
    const std::vector<Case> cases{{1, 2, 0, false, 2, true},
                                  {1, 2, 1, true, 2, true},
                                  {2, 0, 0, true, 0, false},
                                  {1, 9, 0, false, 0, false},
                                  {1, 3, 0, false, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sensors << " sensors, type " << c.type);
        LoadProject(c.sensors);
        model = Model<scan::PointCloudGenParameterModel>(kPointCloudGenGuid);
        model->generation_type = c.type;
        model->trigger = c.trigger;
        model->software_start = c.started;
        const std::size_t before = made_->Size();
        Report(kPointCloudGenGuid);
        EXPECT_EQ(made_->Size(), before);
        ScanSurfaceGenerationLayout& surface = *panel_->GetSurfaceLayout();
        EXPECT_EQ(surface.GetPages()->currentIndex(), c.page);
        EXPECT_EQ(!surface.GetTestContainer()->isHidden(), c.trigger == 0);
        EXPECT_EQ(surface.GetStart()->isEnabled(), !c.started);
        EXPECT_EQ(surface.GetStop()->isEnabled(), c.started);
        auto* items = qobject_cast<QStandardItemModel*>(surface.GetTypeCombo()->model());
        EXPECT_EQ(items->item(0)->isEnabled(), c.continuousEnabled);
    }
}

// The part detection section.

TEST_F(ScanPanel, PartDetectionSendsEditsAndRestoresWhenBusy) {
    auto model = Model<scan::PartDetectionParameterModel>(ScanPartDetectionLayout::kModelGuid);
    SetMode(2, true);
    ScanPartDetectionLayout& part = *panel_->GetPartDetectionLayout();
    const std::size_t before = made_->Size();
    part.GetEnable()->click();
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->GetGuid(), command::ScanPartDetectionCmd::kGuid);
    EXPECT_TRUE(model->detection_enabled);
    // Busy: each kind goes back to the model.
    model->detection_enabled = false;
    part.GetEnable()->click();
    EXPECT_FALSE(part.GetEnable()->isChecked());
    part.GetHeightThreshold()->setValue(5.0);
    emit part.GetHeightThreshold()->editingFinished();
    EXPECT_DOUBLE_EQ(part.GetHeightThreshold()->value(), 0.0);
    part.GetReference()->button(1)->click();
    EXPECT_TRUE(part.GetReference()->button(0)->isChecked());
    part.GetDirection()->setCurrentIndex(1);
    EXPECT_EQ(part.GetDirection()->currentIndex(), 0);
    EXPECT_EQ(made_->Size(), before + 1);
    // Idle: a threshold within 0.001 is unchanged, a larger change is sent.
    FreeChannel();
    part.GetHeightThreshold()->setValue(0.0005);
    emit part.GetHeightThreshold()->editingFinished();
    EXPECT_EQ(made_->Size(), before + 1);
    part.GetHeightThreshold()->setValue(-2.5);
    emit part.GetHeightThreshold()->editingFinished();
    EXPECT_EQ(made_->Size(), before + 2);
    EXPECT_FLOAT_EQ(model->height_threshold, -2.5f);
}

TEST_F(ScanPanel, PartDetectionRefreshSetsControlsAndSendsOnlyAChangedDirection) {
    auto model = Model<scan::PartDetectionParameterModel>(ScanPartDetectionLayout::kModelGuid);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reported;
    QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::PointCloudPartDectionTypeChanged,
                     &UISignalsAndSlots::Instance(),
                     [&reported](std::uint32_t enable, std::uint32_t reference) {
                         reported.emplace_back(enable, reference);
                     });
    model->detection_enabled = false;  // the settings are disabled, the buttons still follow
    model->frame_of_reference = 1;
    model->threshold_direction = 1;
    model->edge_filtering_enabled = true;
    FreeChannel();
    const std::size_t before = made_->Size();
    Report(ScanPartDetectionLayout::kModelGuid);
    ScanPartDetectionLayout& part = *panel_->GetPartDetectionLayout();
    // The direction combo is set with its signals on: its change sends the model once more.
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->GetGuid(), command::ScanPartDetectionCmd::kGuid);
    EXPECT_EQ(model->threshold_direction, 1);
    EXPECT_FALSE(part.GetSettings()->isEnabled());
    EXPECT_TRUE(part.GetReference()->button(1)->isChecked());
    EXPECT_EQ(part.GetDirection()->currentIndex(), 1);
    EXPECT_FALSE(part.GetEdgeFrame()->isHidden());
    EXPECT_EQ(reported, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0u, 1u}}));
    // The same direction again: nothing else is sent.
    FreeChannel();
    Report(ScanPartDetectionLayout::kModelGuid);
    EXPECT_EQ(made_->Size(), before + 1);
}

TEST_F(ScanPanel, ScreenshotOfTheScanDock) {
    auto& window = QuorvaMeterApp::Instance();
    Model<scan::JobStateParameterModel>(kJobStateGuid)->job_state = 0;
    SetMode(1, true);
    panel_->GetBox("Trigger")->SetExpanded(true);
    panel_->GetBox("Filters")->SetExpanded(true);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    QTest::qWait(200);
    EXPECT_TRUE(panel_->isVisible());
    EXPECT_FALSE(testing::SaveScreenshot(&window, "scan_panel_window").isEmpty());
    EXPECT_FALSE(testing::SaveScreenshot(panel_, "scan_panel").isEmpty());
}

}  // namespace
}  // namespace Quorvane::ui
