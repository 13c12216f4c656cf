/*
 * Builds the scan panel as a column of boxes and keeps its mode buttons, options, ribbon buttons
 * and docks in step with the parameter models. Hub signals bring a model id, which
 * UpdateScanAndProjectSetting looks up in a table of refresh functions; UpdateJobInfoToUI redraws
 * everything at once. Clicks go the other way: with an idle channel the model is changed and sent,
 * otherwise the control returns to the model's state. The sections share the table by reference
 * and must be destroyed before it. scan_mode_ caches the mode, so it is set before the functions
 * that read it run.
 */
#include "panels/scansettings/ScanSettingPanel.h"

#include "common/desktop/BusyEditNotice.h"
#include "common/desktop/LocalizedDock.h"

#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/SSToolBoxItem.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectLists.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/PointCloudGenParameterModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "panels/scansettings/ScanAlignmentLayout.h"
#include "panels/scansettings/ScanFiltersLayout.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "panels/scansettings/ScanPartDetectionLayout.h"
#include "panels/scansettings/ScanSensorLayout.h"
#include "panels/scansettings/ScanSurfaceGenerationLayout.h"
#include "panels/scansettings/ScanTriggerLayout.h"
#include "shell/LogicModule.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDockWidget>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <limits>

namespace Quorvane::ui {

namespace scanpanel {
// Turns a value into whole thousandths for a slider, cutting toward zero: 1.2345 becomes 1234 and
// -1.2345 becomes -1234.
int ToMilli(double value) {
    const double scaled = std::trunc(value * 1000.0);
    // Ranges from the sensor may pass what a slider holds.
    if (std::isnan(scaled)) {
        return 0;
    }
    // Also catches positive infinity. An input of 3,000,000 scales to 3,000,000,000 and is held at
    // 2,147,483,647, since casting a double outside the int range is undefined.
    if (scaled >= std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (scaled <= std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(scaled);
}
}  // namespace scanpanel

using namespace scanpanel;

namespace {

// What the window shows for one job state: the object name of the ribbon button, the dock that
// belongs to it, and the page of the view stack. A null dock means that the state uses a page of
// its own without a dock.
struct JobStateRow {
    const char* button;
    const char* dock;
    int page;
};
// Indexed by job state: 0 Scan, 1 Measure, 2 Statistics, 3 Output, 4 Template.
const std::array<JobStateRow, 5> kJobStates{{
    {"action_panelctrl_scan", "SCAN_PANEL", 0},
    {"action_panelctrl_tool", "TOOL_PANEL", 0},
    {"action_panelctrl_stats", "TOOL_STAT_PANEL", 0},
    {"action_panelctrl_Output", nullptr, 1},
    {"action_panelctrl_template", "TEMPLATE_PANEL", 0},
}};
// UpdateJobStateUI shows and hides just the docks named here. A dock added to kJobStates has to be
// added here as well, or its visibility is not touched.
const std::array<const char*, 4> kStateDocks{"SCAN_PANEL", "TOOL_PANEL", "TOOL_STAT_PANEL", "TEMPLATE_PANEL"};

// One question for the whole process, created on first use. While it is empty, AskClose shows the
// message box.
std::function<bool(QWidget*)>& CloseQuestion() {
    static std::function<bool(QWidget*)> question;
    return question;
}

// Returns true when the application may close. An installed question replaces the message box
// entirely, so no modal loop starts then.
bool AskClose(QWidget* parent) {
    if (CloseQuestion()) {
        return CloseQuestion()(parent);
    }
    QMessageBox box(QMessageBox::Warning, ScanSettingPanel::tr("Close"),
                    ScanSettingPanel::tr("job not saved,Are you sure you want to close it?"),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Ok)->setText(ScanSettingPanel::tr("Yes"));
    box.button(QMessageBox::Cancel)->setText(ScanSettingPanel::tr("Cancel"));
    // Escape counts as Cancel, so only the confirming button returns true.
    return box.exec() == QMessageBox::Ok;
}

// An option's click: the new state sent when the channel is free, else the
// box shows the model's state again.
void SendOption(const char* guid, QCheckBox* box, bool checked) {
    const auto model = ModelOf<scan::ScanSwitchParameterModel>(guid);
    if (!model) {
        return;
    }
    // The click has already flipped the box. An idle channel makes the model follow it; a busy one
    // makes the box follow the model, with signals blocked so that nobody takes the correction for
    // a new change.
    if (ChannelIdle()) {
        model->enable = checked;
        model->SendModelToBackend(nullptr);
    } else {
        const QSignalBlocker block(box);
        box->setChecked(model->enable);
    }
}

// Asked before Instance() is used, so the panel can also be built and redrawn without a hub.
bool HubAlive() {
    return Alive<UISignalsAndSlots>();
}

// A missing project or device list counts as a single-sensor system.
bool IsMultiSensor() {
    if (!Alive<FrontendProject>()) {
        return false;
    }
    const auto devices = FrontendProject::Instance().GetDeviceList();
    return devices && devices->is_multi_sensor;
}

QFont TitleFont() {
    QFont font("Microsoft YaHei", 9);
    font.setWeight(75);
    return font;
}

}  // namespace

// An empty function brings the message box back.
void ScanSettingPanel::SetCloseQuestion(std::function<bool(QWidget*)> question) {
    CloseQuestion() = std::move(question);
}

// Returns null when the parent is not the application window, so the caller has to check the
// result.
QWidget* ScanSettingPanel::ForDock(QWidget* parent) {
    auto* app = qobject_cast<QuorvaMeterApp*>(parent);
    return app != nullptr ? new ScanSettingPanel(app) : nullptr;
}

ScanSettingPanel::ScanSettingPanel(QuorvaMeterApp* app) : ScrollAreaWidget(app), app_(app) {
    content_layout_->setContentsMargins(0, 0, 0, 0);
    content_layout_->setAlignment(Qt::AlignTop);
    QWidget* content = widget();

    auto makeMode = [content](const QString& text, const char* icon) {
        auto* button = new RibbonButton(icon, text, QString(), true, Qt::ToolButtonTextUnderIcon, content);
        button->SetButtonGeometry(QSize(52, 76), QSize(45, 45), false);
        return button;
    };
    profile_button_ = makeMode(tr("Profile"), ":/app/app/large/profile.png");
    video_button_ = makeMode(tr("Video"), ":/app/app/large/vedio.png");
    surface_button_ = makeMode(tr("Surface"), ":/app/app/large/surface.png");
    mode_group_ = new QButtonGroup(this);
    mode_group_->setExclusive(true);
    // The ids are the scan mode codes themselves: 0 video, 1 profile, 2 surface.
    // SlotScanModeBtnClicked writes the id straight into the model, so they must not be
    // renumbered.
    mode_group_->addButton(video_button_, 0);
    mode_group_->addButton(profile_button_, 1);
    mode_group_->addButton(surface_button_, 2);

    option_container_ = new QWidget(content);
    auto* optionLayout = new QVBoxLayout(option_container_);
    optionLayout->addWidget(new QLabel(tr(" Option"), option_container_));
    intensity_box_ = new RibbonCheckBox(tr("Acquire Intensity"), option_container_);
    uniform_box_ = new RibbonCheckBox(tr("Uniform Spacing "), option_container_);
    optionLayout->addWidget(intensity_box_);
    optionLayout->addWidget(uniform_box_);
    auto* optionRow = new QHBoxLayout;
    optionRow->setContentsMargins(2, 0, 2, 0);
    optionRow->addWidget(option_container_);

    auto* modeContainer = new QWidget(content);
    auto* modeColumn = new QVBoxLayout(modeContainer);
    modeColumn->setSpacing(0);
    modeColumn->setContentsMargins(0, 0, 0, 0);
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(0);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->addStretch(1);
    modeRow->addWidget(video_button_);
    modeRow->addWidget(profile_button_);
    modeRow->addWidget(surface_button_);
    modeRow->addStretch(1);
    modeColumn->addLayout(modeRow);

    // Puts a section's layout into its box and appends the box to the panel; the order of the
    // calls is the order on screen. setLayout makes the content widget the layout's parent, which
    // is why deleting the box also deletes the section.
    auto place = [this](SSToolBoxItem* box, QLayout* layout) {
        if (auto* vertical = qobject_cast<QVBoxLayout*>(layout)) {
            vertical->insertSpacing(0, 5);
        }
        box->GetContent()->setLayout(layout);
        content_layout_->addWidget(box);
    };

    scan_mode_box_ = new SSToolBoxItem(content, tr("Scan Mode"));
    scan_mode_box_->SetExpanded(true);
    // The mode box stays open: its arrow is hidden and collapsing is switched off.
    scan_mode_box_->GetArrowLabel()->hide();
    scan_mode_box_->collapsible = false;
    auto* modeBoxLayout = new QVBoxLayout;
    modeBoxLayout->setContentsMargins(2, 2, 2, 2);
    modeBoxLayout->addWidget(modeContainer);
    modeBoxLayout->addLayout(optionRow);
    place(scan_mode_box_, modeBoxLayout);

    trigger_box_ = new SSToolBoxItem(content, tr("Trigger"));
    trigger_box_->GetTitleExtraLayout()->setContentsMargins(0, 3, 2, 3);
    trigger_box_->GetTitleExtraLayout()->addStretch(1);
    auto* rateTitle = new QLabel(tr("Max Frame Rate:"), trigger_box_->GetTitleBar());
    frame_rate_label_ = new QLabel(trigger_box_->GetTitleBar());
    frame_rate_label_->setObjectName("max_frame_rate_label");
    frame_rate_label_->setStyleSheet("background-color:#3E3E3E;");
    frame_rate_label_->setAlignment(Qt::AlignCenter);
    rateTitle->setFont(TitleFont());
    frame_rate_label_->setFont(TitleFont());
    trigger_box_->GetTitleExtraLayout()->addWidget(rateTitle);
    trigger_box_->GetTitleExtraLayout()->addWidget(frame_rate_label_);
    // The section gets the panel's refresh table by reference and works on the same table as the
    // panel itself.
    trigger_layout_ = new ScanTriggerLayout(refresh_, this);
    trigger_layout_->setContentsMargins(4, 4, 4, 4);
    place(trigger_box_, trigger_layout_);
    connect(trigger_layout_, &ScanTriggerLayout::signalUpdateTriggerFrame, this,
            &ScanSettingPanel::SlotUpdateTriggerFrame);

    sensor_box_ = new SSToolBoxItem(content, tr("Sensor"));
    sensor_layout_ = new ScanSensorLayout(refresh_, this);
    sensor_layout_->setContentsMargins(2, 2, 2, 2);
    place(sensor_box_, sensor_layout_);
    // Multiple exposure and the external-input trigger exclude each other.
    connect(sensor_layout_, &ScanSensorLayout::sigUpdateExposureMode, this,
            &ScanSettingPanel::SlotUpdateExposureMode);
    // Connected only now, after the sensor section exists, because the slot uses sensor_layout_
    // without a check.
    connect(trigger_layout_, &ScanTriggerLayout::signalUpdateTriggerSource, this,
            &ScanSettingPanel::SlotUpdateTriggerSource);

    alignment_box_ = new SSToolBoxItem(content, tr("Alignment"));
    alignment_layout_ = new ScanAlignmentLayout(refresh_, this);
    alignment_layout_->setContentsMargins(4, 4, 4, 4);
    alignment_state_label_ = new QLabel(alignment_box_->GetTitleBar());
    alignment_state_label_->setObjectName("alignment_state_label");
    alignment_state_label_->setFont(TitleFont());
    alignment_state_label_->setAlignment(Qt::AlignCenter);
    alignment_box_->GetTitleExtraLayout()->setContentsMargins(0, 2, 0, 2);
    alignment_box_->GetTitleExtraLayout()->addWidget(alignment_state_label_);
    place(alignment_box_, alignment_layout_);
    // The slot writes to the label in the title bar, so the label is created before this
    // connection.
    connect(alignment_layout_, &ScanAlignmentLayout::signalUpdateAlignmentStates, this,
            &ScanSettingPanel::SlotUpdateAlignmentStates);
    surface_box_ = new SSToolBoxItem(content, tr("Surface Generation"));
    surface_layout_ = new ScanSurfaceGenerationLayout(refresh_, this);
    surface_layout_->setContentsMargins(2, 2, 2, 2);
    place(surface_box_, surface_layout_);
    part_box_ = new SSToolBoxItem(content, tr("Part Detection"));
    part_layout_ = new ScanPartDetectionLayout(refresh_, this);
    place(part_box_, part_layout_);
    filters_box_ = new SSToolBoxItem(content, tr("Filters"));
    filters_layout_ = new ScanFiltersLayout(refresh_, this);
    filters_layout_->setContentsMargins(2, 2, 2, 2);
    place(filters_box_, filters_layout_);
    content_layout_->addStretch(1);
    // The object names are the untranslated titles, so GetBox finds a box in whatever language the
    // panel is shown.
    const std::array<std::pair<SSToolBoxItem*, const char*>, 7> names{{{scan_mode_box_, "Scan Mode"},
                                                                       {trigger_box_, "Trigger"},
                                                                       {sensor_box_, "Sensor"},
                                                                       {alignment_box_, "Alignment"},
                                                                       {surface_box_, "Surface Generation"},
                                                                       {part_box_, "Part Detection"},
                                                                       {filters_box_, "Filters"}}};
    for (const auto& [box, name] : names) {
        box->setObjectName(name);
    }

    // The read-only state is read once, at construction; without a logic module the boxes stay
    // editable. The content is disabled and not the box itself.
    const bool readOnly = Alive<logic::LogicModule>() && logic::LogicModule::Instance().IsReadOnly();
    for (SSToolBoxItem* box : {scan_mode_box_, trigger_box_, alignment_box_, surface_box_, part_box_}) {
        box->GetContent()->setEnabled(!readOnly);
    }

    // clicked is emitted for a click but not for setChecked, so a redraw that sets the box does
    // not send the option again.
    connect(intensity_box_, &QCheckBox::clicked, this, &ScanSettingPanel::SlotAcquireIntensityClicked);
    connect(uniform_box_, &QCheckBox::clicked, this, &ScanSettingPanel::SlotUniformSpacingClicked);
    connect(mode_group_, &QButtonGroup::idClicked, this, &ScanSettingPanel::SlotScanModeBtnClicked);
    if (HubAlive()) {
        auto& hub = UISignalsAndSlots::Instance();
        // This signal and the next two carry a model id and end in the same lookup.
        connect(&hub, &UISignalsAndSlots::UpdateScanSetting, this,
                &ScanSettingPanel::UpdateScanAndProjectSetting);
        connect(&hub, &UISignalsAndSlots::UpdateProjectSetting, this,
                &ScanSettingPanel::UpdateScanAndProjectSetting);
        connect(&hub, &UISignalsAndSlots::UpdataFilterDataSetting, this,
                &ScanSettingPanel::UpdateScanAndProjectSetting);
        connect(&hub, &UISignalsAndSlots::UpdateJobInfoToUI, this,
                &ScanSettingPanel::UpdateScanSettingParametersToUI);
        // The direct connection runs the slot inside the emit, so the question has been answered
        // before the emitter goes on.
        connect(&hub, &UISignalsAndSlots::CloseAppWindow, this, &ScanSettingPanel::SlotCloseAppWindow,
                Qt::DirectConnection);
        // The refused option already shows the stored value again (UpdateScanSetting came first).
        connect(&hub, &UISignalsAndSlots::ScanSettingRefused, this, [this](QString guid, QString reason) {
            if (guid == kCollectIntensityGuid) {
                ShowRefusedEditNotice(intensity_box_, reason);
            } else if (guid == kUniformSpacingGuid) {
                ShowRefusedEditNotice(uniform_box_, reason);
            }
        });
    }

    // The entries capture this and are dropped first in the destructor.
    refresh_[kScanModeGuid] = [this] { UpdateScanModeToUI(); };
    refresh_[kUniformSpacingGuid] = [this] { UpdateUniformSpacingToUI(); };
    refresh_[kCollectIntensityGuid] = [this] { UpdateCollectIntensityToUI(); };
    refresh_[kJobStateGuid] = [this] { UpdateJobStateUI(); };
}

ScanSettingPanel::~ScanSettingPanel() {
    // The sections empty the table as they go, so it must outlive them.
    refresh_.clear();
    // Left to Qt, the boxes would go in the base class destructor, after refresh_ has already been
    // destroyed. Deleting them here lets the sections reach the table while it exists, and a
    // deleted child leaves its parent's list, so nothing is deleted twice.
    for (SSToolBoxItem* box :
         {scan_mode_box_, trigger_box_, sensor_box_, alignment_box_, filters_box_, surface_box_, part_box_}) {
        delete box;
    }
    // The sections went with their boxes, so these pointers would dangle from here on.
    trigger_layout_ = nullptr;
    sensor_layout_ = nullptr;
    alignment_layout_ = nullptr;
    filters_layout_ = nullptr;
    surface_layout_ = nullptr;
    part_layout_ = nullptr;
}

// Takes the untranslated title, such as "Part Detection", and returns null when no box has that
// name.
SSToolBoxItem* ScanSettingPanel::GetBox(const QString& title) const {
    for (SSToolBoxItem* box :
         {scan_mode_box_, trigger_box_, sensor_box_, alignment_box_, filters_box_, surface_box_, part_box_}) {
        if (box && box->objectName() == title) {
            return box;
        }
    }
    return nullptr;
}

void ScanSettingPanel::UpdateScanAndProjectSetting(QString guid) {
    const auto found = refresh_.find(guid.toStdString());
    // An id without an entry is ignored. Calling an empty function would throw, so that is tested
    // too.
    if (found != refresh_.end() && found->second) {
        // A copy: the entry may replace itself while it runs.
        const auto refresh = found->second;
        refresh();
    }
}

// Shows a mode without announcing it. An unknown mode has no button and leaves the current one
// checked. The exclusive group still unchecks the previous button while signals are blocked.
void ScanSettingPanel::CheckModeButton(int mode) {
    QAbstractButton* button = mode_group_->button(mode);
    if (button && !button->isChecked()) {
        const QSignalBlocker groupBlock(mode_group_);
        const QSignalBlocker buttonBlock(button);
        button->setChecked(true);
    }
}

// Mode 0 hides the Measure button and the options. The Template button needs mode 2 and a single
// sensor: in mode 2 with several sensors Measure shows and Template does not.
void ScanSettingPanel::ShowRibbonButtonsForMode(int mode) {
    if (QToolButton* measure = JobStateButton(1)) {
        measure->setVisible(mode != 0);
    }
    if (QToolButton* templ = JobStateButton(4)) {
        templ->setVisible(mode == 2 && !IsMultiSensor());
    }
    option_container_->setVisible(mode != 0);
}

// Searches by object name, first choosing the ribbon's page 0 and falling back to the whole ribbon
// when there is no such page. The result is null for a state outside 0 to 4, without a ribbon, or
// when no button has the name, so callers test it.
QToolButton* ScanSettingPanel::JobStateButton(int state) const {
    if (state < 0 || state >= static_cast<int>(kJobStates.size()) || !app_ || !app_->GetRibbon()) {
        return nullptr;
    }
    QWidget* page = app_->GetRibbon()->PageAt(0);
    QWidget* root = page ? page : static_cast<QWidget*>(app_->GetRibbon());
    return root->findChild<QToolButton*>(kJobStates[static_cast<std::size_t>(state)].button);
}

void ScanSettingPanel::UpdateScanSettingParametersToUI() {
    // Done before the job check, so it also applies while no job is open.
    if (IsMultiSensor()) {
        part_box_->setEnabled(false);
    }
    // Without a job, or with a job whose id is empty, the panel keeps what it last showed.
    if (!Alive<FrontendProject>() || !FrontendProject::Instance().GetCurrentJob() ||
        FrontendProject::Instance().CurrentJob().GetGuid().empty()) {
        return;
    }
    // Without the model the last known mode stays in use. It is read first because the job state
    // and spacing updates further down depend on scan_mode_.
    if (const auto model = ModelOf<scan::ScanModelParameterModel>(kScanModeGuid)) {
        scan_mode_ = model->scan_mode;
    }
    ApplyScanModeToUI(scan_mode_);

    if (app_ && app_->GetRibbon()) {
        QWidget* page = app_->GetRibbon()->PageAt(0);
        QWidget* root = page ? page : static_cast<QWidget*>(app_->GetRibbon());
        if (auto* accelerator = root->findChild<QLabel*>("label_accelerator_png")) {
            accelerator->setVisible(Alive<logic::LogicModule>() &&
                                    logic::LogicModule::Instance().IsAccelerator());
        }
    }
    // One connection per button however often the panel redraws.
    const std::array<void (ScanSettingPanel::*)(), 5> handlers{
        &ScanSettingPanel::SlotScanPanelBtnClicked, &ScanSettingPanel::SlotToolPanelBtnClicked,
        &ScanSettingPanel::SlotStatsPanelBtnClicked, &ScanSettingPanel::SlotOutputPanelBtnClicked,
        &ScanSettingPanel::SlotTemplatePanelBtnClicked};
    // The handlers stand in job state order, the same order as kJobStates. Qt can recognise a
    // repeated connection for member functions but not for lambdas, so UniqueConnection needs
    // these pointers.
    for (int state = 0; state < 5; ++state) {
        if (QToolButton* button = JobStateButton(state)) {
            connect(button, &QToolButton::clicked, this, handlers[static_cast<std::size_t>(state)],
                    Qt::UniqueConnection);
        }
    }
    ShowRibbonButtonsForMode(scan_mode_);
    CheckModeButton(scan_mode_);

    UpdateJobStateUI();
    UpdateUniformSpacingToUI();
    UpdateCollectIntensityToUI();
    // The trigger fills its list of sources before the sensor reports the exposure mode, because
    // that report hides one row of the list.
    trigger_layout_->UpdateParametersToUI();
    sensor_layout_->UpdateParametersToUI();
    alignment_layout_->UpdateParametersToUI();
    filters_layout_->UpdateParametersToUI();
    surface_layout_->UpdateParametersToUI();
    part_layout_->UpdateParametersToUI();
}

// Shows the boxes that belong to a mode and tells the hub. In mode 1 these are Sensor and
// Alignment, in mode 2 Surface Generation, and with uniform spacing Filters in both and Part
// Detection in mode 2.
void ScanSettingPanel::ApplyScanModeToUI(int mode) {
    QDockWidget* view = app_ ? app_->CreateDock("SCAN_3D_PANEL", QString(), QString()) : nullptr;
    sensor_box_->setVisible(mode != 2);
    alignment_box_->setVisible(mode == 1);
    surface_box_->setVisible(mode == 2);
    if (view) {
        const std::array<QString, 3> titles{tr("Video"), tr("Profile"), tr("Surface")};
        // A mode outside 0 to 2 has no title and leaves the dock's title as it was.
        if (mode >= 0 && mode < 3) {
            // The dock's header shows its own title label, which the window
            // title does not reach.
            if (auto* localized = qobject_cast<LocalizedDock*>(view)) {
                localized->SetTitle(titles[static_cast<std::size_t>(mode)]);
            } else {
                view->setWindowTitle(titles[static_cast<std::size_t>(mode)]);
            }
        }
    }
    // Taken from the box and not from the model, so it can lag behind during a full redraw.
    // UpdateUniformSpacingToUI sets the box afterwards and corrects both visibilities.
    const bool uniform = uniform_box_->isChecked();
    filters_box_->setVisible(mode != 0 && uniform);
    part_box_->setVisible(mode == 2 && uniform);
    if (HubAlive()) {
        auto& hub = UISignalsAndSlots::Instance();
        // The sensor section takes the mode from this signal to show or hide its spacing controls.
        emit hub.ScanModeChanged(static_cast<size_t>(mode));
        const auto gen = ModelOf<scan::PointCloudGenParameterModel>(kPointCloudGenGuid);
        // Sent on each call, so listeners also get false when the mode is left or the model is
        // missing.
        emit hub.UpdatePointGenType(mode == 2 && gen && gen->generation_type == 3);
    }
}

void ScanSettingPanel::UpdateScanModeToUI() {
    const auto model = ModelOf<scan::ScanModelParameterModel>(kScanModeGuid);
    if (!model) {
        return;
    }
    // Stored before the calls below and kept, because UpdateUniformSpacingToUI and
    // UpdateJobStateUI read the cached mode later.
    scan_mode_ = model->scan_mode;
    CheckModeButton(scan_mode_);
    ShowRibbonButtonsForMode(scan_mode_);
    ApplyScanModeToUI(scan_mode_);
}

void ScanSettingPanel::SlotScanModeBtnClicked(int id) {
    const auto model = ModelOf<scan::ScanModelParameterModel>(kScanModeGuid);
    if (!model) {
        return;
    }
    // Only the model changes here. The boxes follow in UpdateScanModeToUI when the hub reports the
    // mode's id.
    if (ChannelIdle() && id != model->scan_mode) {
        model->scan_mode = id;
        model->SendModelToBackend(nullptr);
        return;
    }
    // Reached when the channel is busy or the mode is already set. The click has moved the check,
    // so it goes back to the model's mode. With model mode 2 and Video clicked, unchecking Video
    // has no effect in an exclusive group, but checking Surface then unchecks it.
    const QSignalBlocker block(mode_group_);
    video_button_->setChecked(model->scan_mode == 0);
    profile_button_->setChecked(model->scan_mode == 1);
    surface_button_->setChecked(model->scan_mode == 2);
}

void ScanSettingPanel::SlotAcquireIntensityClicked(bool checked) {
    SendOption(kCollectIntensityGuid, intensity_box_, checked);
}

void ScanSettingPanel::SlotUniformSpacingClicked(bool checked) {
    SendOption(kUniformSpacingGuid, uniform_box_, checked);
}

void ScanSettingPanel::UpdateCollectIntensityToUI() {
    const auto model = ModelOf<scan::ScanCollectIntensityModel>(kCollectIntensityGuid);
    if (!model) {
        return;
    }
    {
        const QSignalBlocker block(intensity_box_);
        intensity_box_->setChecked(model->enable);
    }
    // Emitted after the box is set, and on each refresh, even when the value has not changed.
    if (HubAlive()) {
        emit UISignalsAndSlots::Instance().CollectIntensityChanged(model->enable);
    }
}

void ScanSettingPanel::UpdateUniformSpacingToUI() {
    const auto model = ModelOf<scan::ScanUniformSpacingParameterModel>(kUniformSpacingGuid);
    if (!model) {
        return;
    }
    {
        const QSignalBlocker block(uniform_box_);
        uniform_box_->setChecked(model->enable);
    }
    // The same rule as in ApplyScanModeToUI, applied again because the box has just changed. In
    // mode 0 both boxes stay as that function left them, in mode 1 only Filters follows, and in
    // mode 2 both do.
    if (scan_mode_ != 0) {
        filters_box_->setVisible(model->enable);
    }
    if (scan_mode_ == 2) {
        part_box_->setVisible(model->enable);
    }
    if (HubAlive()) {
        emit UISignalsAndSlots::Instance().UniformSpacingChanged(model->enable);
    }
}

// Brings ribbon, docks and view stack to the model's job state; a state outside the table changes
// nothing.
void ScanSettingPanel::UpdateJobStateUI() {
    const auto model = ModelOf<scan::JobStateParameterModel>(kJobStateGuid);
    if (!model || model->job_state < 0 || model->job_state >= static_cast<int>(kJobStates.size()) || !app_) {
        return;
    }
    const JobStateRow& row = kJobStates[static_cast<std::size_t>(model->job_state)];
    if (QToolButton* button = JobStateButton(model->job_state)) {
        // click() updates the button's look as a user's click would. With signals blocked it does
        // not come back through RequestJobState.
        const QSignalBlocker block(button);
        button->click();
    }
    // isHidden is true only for a ribbon that was hidden explicitly, so this also holds before the
    // main window is shown.
    const bool ribbonVisible = app_->GetRibbon() && !app_->GetRibbon()->isHidden();
    for (const char* name : kStateDocks) {
        const auto found = app_->GetDocks().find(name);
        // A dock that has not been created yet is skipped.
        if (found == app_->GetDocks().end()) {
            continue;
        }
        // At most one dock matches. For state 3 the name is null, so the four docks are hidden and
        // page 1 takes over.
        const bool own = row.dock && QString(row.dock) == name;
        found->second->setVisible(own && ribbonVisible);
    }
    if (app_->GetViewStack()) {
        app_->GetViewStack()->setCurrentIndex(row.page);
    }
    // States 0 and 1 switch the surface view on and state 4 switches it off. States 2 and 3 send
    // nothing, so the last setting stays.
    if (scan_mode_ == 2 && HubAlive()) {
        if (model->job_state == 0 || model->job_state == 1) {
            emit UISignalsAndSlots::Instance().Switch3DSurface(true);
        } else if (model->job_state == 4) {
            emit UISignalsAndSlots::Instance().Switch3DSurface(false);
        }
    }
}

// The common path of the five ribbon buttons. A sent request does not touch the docks; they change
// in UpdateJobStateUI once the model's id is reported.
void ScanSettingPanel::RequestJobState(int target) {
    const auto model = ModelOf<scan::JobStateParameterModel>(kJobStateGuid);
    if (!model) {
        return;
    }
    if (ChannelIdle() && model->job_state != target) {
        model->job_state = target;
        model->SendModelToBackend(nullptr);
        return;
    }
    // Refused or already in that state: in state 0 with a busy channel, a click on Measure ends
    // with the Scan button clicked again, without signals, so the ribbon matches the model.
    if (QToolButton* button = JobStateButton(model->job_state)) {
        const QSignalBlocker block(button);
        button->click();
    }
}

void ScanSettingPanel::SlotToolPanelBtnClicked() {
    RequestJobState(1);
}
// The argument is the index into kJobStates, here and in the neighbouring slots.
void ScanSettingPanel::SlotScanPanelBtnClicked() {
    RequestJobState(0);
}
void ScanSettingPanel::SlotStatsPanelBtnClicked() {
    RequestJobState(2);
}
void ScanSettingPanel::SlotOutputPanelBtnClicked() {
    RequestJobState(3);
}
void ScanSettingPanel::SlotTemplatePanelBtnClicked() {
    RequestJobState(4);
}

void ScanSettingPanel::SlotUpdateAlignmentStates(bool states, QString str) {
    // Green stands for true and red for false; the text comes from the alignment section.
    alignment_state_label_->setStyleSheet(states ? "background-color:#20B020;" : "background-color:#B02020;");
    alignment_state_label_->setText(str);
}

void ScanSettingPanel::SlotUpdateTriggerFrame(QString frame) {
    frame_rate_label_->setText(frame);
}

// One half of the mutual exclusion: source code 2 makes the sensor section hide its multiple
// exposure mode.
void ScanSettingPanel::SlotUpdateTriggerSource(int32_t mode) {
    sensor_layout_->UpdateTriggerSource(mode);
}

// The other half: multiple exposure makes the trigger section hide its external input.
void ScanSettingPanel::SlotUpdateExposureMode(int32_t mode) {
    trigger_layout_->HideSourceForExposureMode(mode);
}

void ScanSettingPanel::SlotCloseAppWindow() {
    // Without a project the job counts as unsaved, so the question is asked.
    const bool saved = Alive<FrontendProject>() && FrontendProject::Instance().is_save_job;
    // The question appears only for an unsaved job. A refusal does nothing, and a confirmation
    // ends the event loop with code 0, so the code after exec() still runs.
    if (saved || AskClose(this)) {
        QApplication::exit(0);
    }
}

}  // namespace Quorvane::ui
