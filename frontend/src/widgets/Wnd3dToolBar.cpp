/*
 * Builds the tool bar of the 2D/3D view and relays its state to the rest of the UI. The
 * constructor creates the controls for all scan modes up front, and ScanModeChanged then lays out
 * the ones a mode needs. Clicks mostly leave as signals on the shared UISignalsAndSlots hub, while
 * profile check boxes send a ShowProfileCmd through the command manager instead. Hub signals also
 * come back in and update buttons, so several handlers set a check state with signals blocked to
 * avoid echoing it. Colour range changes go out through EmitColourInfo, which reads the current
 * min and max boxes each time.
 */
#include "widgets/Wnd3dToolBar.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/SystemSettingCommands.h"
#include "common/desktop/QSexyToolTip.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "model/project/FrontendProject.h"
#include "model/project/ProfileShowControlInfo.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "shell/UISignalsAndSlots.h"
#include "widgets/ProfileCheckBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Quorvane::ui {

namespace {

// Guards singleton access: Instance() is called in this code only after the singleton has started
// and before it is destroyed. Handlers can run during start-up or shutdown, so they ask again each
// time.
template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

constexpr const char* kIntensityGuid = "3C7CC4B3-A4E0-4D06-9641-A623C225F6DD";
constexpr const char* kJobStateGuid = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";
constexpr int kTemplateJobState = 4;
constexpr const char* kPopupStyle = ".QWidget{background-color:#41454A;border: none; border-radius: 5px;}";

// Returns null outside the hub's lifetime, so a caller has to test the result before emitting.
UISignalsAndSlots* Hub() {
    return IsAlive<UISignalsAndSlots>() ? &UISignalsAndSlots::Instance() : nullptr;
}

// A missing model counts as intensity off.
bool IntensityCollected() {
    if (!IsAlive<scan::ScanParameterManager>()) {
        return false;
    }
    // The cast yields null both when no model is found and when the model has another type, so the
    // single test below covers both cases.
    auto model = std::dynamic_pointer_cast<scan::ScanCollectIntensityModel>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(kIntensityGuid, std::string()));
    return model && model->enable;
}

// A missing model counts as a job state other than the template panel's.
bool TemplateJobState() {
    if (!IsAlive<scan::ScanParameterManager>()) {
        return false;
    }
    auto model = std::dynamic_pointer_cast<scan::JobStateParameterModel>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(kJobStateGuid, std::string()));
    return model && model->job_state == kTemplateJobState;
}

QFrame* MakeSeparator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedWidth(1);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet("color:#21262B");
    return line;
}

// Changes a check state without emitting toggled. The earlier blocking state is put back rather
// than simply cleared, so a caller that had already blocked the button keeps it blocked.
void SetCheckedQuietly(QAbstractButton* button, bool checked) {
    const bool blocked = button->blockSignals(true);
    button->setChecked(checked);
    button->blockSignals(blocked);
}

}  // namespace

// The button starts hidden and belongs to the tool bar. Those that go into the bar become visible
// when ScanModeChanged places them.
RibbonButton* Wnd3dToolBar::MakeButton(const char* icon, const QString& tip, const char* text, bool checkable,
                                       int iconSize) {
    auto* button = new RibbonButton(icon, text, tip, checkable, Qt::ToolButtonIconOnly, this);
    button->SetButtonGeometry(QSize(26, 26), QSize(iconSize, iconSize), true);
    button->hide();
    return button;
}

// Creates a popup owned by the tool bar and hands back an empty content widget through the out
// parameter. The caller still has to give that widget a layout, register it with SetContentWidget
// and attach the popup to a button.
QSexyToolTip* Wnd3dToolBar::MakePopup(const QString& contentStyle, QWidget** content) {
    auto* popup = new QSexyToolTip(this);
    popup->SetMargin(0);
    *content = new QWidget(popup);
    (*content)->setStyleSheet(contentStyle);
    auto* layout = new QVBoxLayout(popup);
    layout->addWidget(*content);
    return popup;
}

// Creates every control once; switching modes later only moves them in and out of main_layout_,
// which stays empty until ScanModeChanged runs. Controls and initial values come first and
// connections last, so filling in defaults triggers no handler.
Wnd3dToolBar::Wnd3dToolBar(QWidget* parent) : parent_(parent) {
    setObjectName("Wnd3dToolBar");
    setMinimumHeight(35);
    QPalette palette;
    palette.setBrush(QPalette::All, backgroundRole(), QBrush(QColor(97, 101, 106)));
    setPalette(palette);
    setAutoFillBackground(true);
    main_layout_ = new QHBoxLayout();
    main_layout_->setContentsMargins(0, 0, 0, 0);
    main_layout_->setSpacing(0);

    save_image_ = MakeButton(":/app/app/large/image_save.png", tr("Save Image"), "1", false, 18);
    configure_view_ = MakeButton(":/app/app/medium/setting.png", tr("Configure View"), "2", false, 18);
    fit_views_ = MakeButton(":/app/app/large/autofixed.png", tr("Fit to Window"), "3", false, 18);
    // These boxes have no parent yet. Adding them to the popup's layout below reparents them to
    // its content widget, which then owns them.
    exposure_ = new RibbonCheckBox(tr("Exposure"));
    spots_ = new RibbonCheckBox(tr("Spots"));
    dropouts_ = new RibbonCheckBox(tr("Dropouts"));

    QWidget* content = nullptr;
    // The leading dot in the style selector matches plain QWidget objects only, not subclasses, so
    // the background applies to the content widget and leaves labels and check boxes inside it
    // alone.
    settings_popup_ = MakePopup(kPopupStyle, &content);
    auto* settingsLayout = new QVBoxLayout(content);
    settingsLayout->setContentsMargins(5, 0, 5, 5);
    settingsLayout->setSpacing(2);
    settingsLayout->addWidget(new QLabel(tr("Setting"), content));
    settingsLayout->addWidget(exposure_);
    settingsLayout->addWidget(spots_);
    settingsLayout->addWidget(dropouts_);
    settings_popup_->SetContentWidget(content);
    settings_popup_->SetPreferredSide(2);
    settings_popup_->AttachToButton(configure_view_);

    separator_a_ = MakeSeparator(this);
    separator_b_ = MakeSeparator(this);
    separator_a_->hide();
    separator_b_->hide();
    progress_bar_ = new QProgressBar(this);
    progress_bar_->setRange(0, 100);
    progress_bar_->setStyleSheet(
        "QProgressBar{border:1px solid "
        "#61656A;background:#61656A;text-align:center;color:#FFBA02;border-radius:"
        "5px;}QProgressBar::chunk{background-color:#2A82DA;margin:0px;width:2px;}");
    progress_bar_->setOrientation(Qt::Horizontal);
    progress_bar_->setFixedWidth(150);
    progress_bar_->hide();

    heightmap_ = MakeButton(":/app/app/large/heightmap.png", tr("Heightmap"), "1", true, 20);
    grayscale_ = MakeButton(":/app/app/large/grayscale.png", tr("Grayscale"), "2", true, 20);
    uniform_ = MakeButton(":/app/app/large/uniform.png", tr("Uniform"), "3", true, 20);
    intensity_ = MakeButton(":/app/app/large/intensity.png", tr("Intensity"), "3", true, 20);
    view_3d_ = MakeButton(":/app/app/large/3d.png", tr("View 3D Display"), "4", true, 18);
    points_ = MakeButton(":/app/app/large/point.png", tr("Points"), "5", true, 17);
    mesh_ = MakeButton(":/app/app/large/mesh.png", tr("Mesh"), "6", true, 17);
    data_show_ = MakeButton(":/app/app/large/setting.png", tr("Layout"), "7", false, 18);
    save_point_cloud_ = MakeButton(":/app/app/large/image_save.png", tr("Save PointCloud"), "8", false, 18);
    fit_3d_ = MakeButton(":/app/app/large/autofixed.png", tr("Fit to Window"), "9", false, 18);

    range_ = new DisableScrollComboBox();
    // Adding items to an empty combo box moves its index from -1 to 0. The currentIndexChanged
    // connection is made much later, so this does not reach RangeChanged while min_ and max_ are
    // still unset. The item order matters: index 1 enables the limits and index 2 is the area
    // mode.
    range_->addItems({tr("Auto"), tr("Manual"), tr("Auto Area")});
    min_ = new RibbonDoubleSpinBox();
    max_ = new RibbonDoubleSpinBox();
    // Both limits start disabled to match the initial Auto entry; RangeChanged enables them for
    // Manual.
    for (auto [box, value] : {std::pair{min_, -10.0}, std::pair{max_, 10.0}}) {
        box->setRange(-10000000, 10000000);
        box->setValue(value);
        box->setEnabled(false);
    }

    // The ids are passed unchanged to the hub as colour model and primitive type, and other
    // methods rely on them: id 3 means intensity in CollectIntensityChanged, and id 0 is the
    // fallback in RenderWindowReset. Button groups are exclusive by default, so one choice
    // replaces another.
    colour_group_ = new QButtonGroup(this);
    colour_group_->addButton(heightmap_, 0);
    colour_group_->addButton(grayscale_, 1);
    colour_group_->addButton(uniform_, 2);
    colour_group_->addButton(intensity_, 3);
    primitive_group_ = new QButtonGroup(this);
    primitive_group_->addButton(points_, 0);
    primitive_group_->addButton(mesh_, 1);

    data_show_popup_ = MakePopup(kPopupStyle, &content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(5, 0, 5, 5);
    grid->setSpacing(2);
    grid->addWidget(new QLabel(tr("Data Show"), content), 0, 0);
    grid->addWidget(new QLabel(tr("Range:"), content), 1, 0);
    grid->addWidget(range_, 1, 1);
    grid->addWidget(new QLabel(tr("Min:"), content), 2, 0);
    grid->addWidget(min_, 2, 1);
    grid->addWidget(new QLabel("mm", content), 2, 2);
    grid->addWidget(new QLabel(tr("Max:"), content), 3, 0);
    grid->addWidget(max_, 3, 1);
    grid->addWidget(new QLabel("mm", content), 3, 2);
    grid->setColumnStretch(1, 1);
    data_show_popup_->SetContentWidget(content);
    data_show_popup_->SetPreferredSide(2);
    data_show_popup_->AttachToButton(data_show_);
    data_show_->setCheckable(true);

    save_cloud_push_ = new QPushButton(tr("Save PointCloud"));
    save_depth_push_ = new QPushButton(tr("Save Depth Image"));
    save_brightness_push_ = new QPushButton(tr("Save Brightness Image"));
    save_popup_ = MakePopup(kPopupStyle, &content);
    auto* saveLayout = new QVBoxLayout(content);
    saveLayout->setContentsMargins(5, 0, 5, 5);
    saveLayout->setSpacing(2);
    saveLayout->addWidget(save_cloud_push_);
    saveLayout->addWidget(save_depth_push_);
    saveLayout->addWidget(save_brightness_push_);
    save_popup_->SetContentWidget(content);
    save_popup_->SetPreferredSide(2);
    save_popup_->AttachToButton(save_point_cloud_);

    profiles_ = MakeButton(":/app/app/large/layout.png", tr("Layout"), "1", false, 18);
    top_ = new ProfileCheckBox(tr("TOP"), 0, 0);
    bottom_ = new ProfileCheckBox(tr("Bottom"), 0, 0);
    top_and_bottom_ = new ProfileCheckBox(tr("TOP") + "+" + tr("Bottom"), 0, 0);
    auto* line = new QFrame();
    line->setStyleSheet("background: transparent;color:#21262B");
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(3);
    profile_popup_ =
        MakePopup(".QWidget{background-color:#3B4045;border: none; border-radius: 5px;}", &content);
    profile_popup_layout_ = new QVBoxLayout(content);
    profile_popup_layout_->setContentsMargins(5, 0, 5, 5);
    profile_popup_layout_->setSpacing(0);
    profile_popup_layout_->addWidget(top_);
    profile_popup_layout_->addWidget(bottom_);
    profile_popup_layout_->addWidget(top_and_bottom_);
    profile_popup_layout_->addWidget(line);
    // A separate nested layout for the per-device boxes lets ShowControlInfo empty and refill it
    // without touching the three whole-profile boxes above.
    sensor_layout_ = new QVBoxLayout();
    sensor_layout_->setContentsMargins(0, 0, 0, 0);
    profile_popup_layout_->addLayout(sensor_layout_);
    // Hidden until ShowControlInfo learns which of the three choices are enabled.
    for (ProfileCheckBox* box : {top_, bottom_, top_and_bottom_}) {
        box->hide();
    }
    profile_popup_->SetContentWidget(content);
    profile_popup_->SetPreferredSide(3);
    profile_popup_->AttachToButton(profiles_);

    setLayout(main_layout_);

    UISignalsAndSlots* hub = Hub();
    // Looks the hub up on each showing rather than capturing it, so this connection also works if
    // the hub did not exist at construction.
    connect(profile_popup_, &QSexyToolTip::preshow, this, [] {
        if (UISignalsAndSlots* h = Hub()) {
            emit h->UnSelectCurrentTool();
        }
    });
    // Without a live hub at this point none of these connections are made, and they are not
    // retried later. The purely local wiring further down is set up either way.
    if (hub != nullptr) {
        connect(hub, &UISignalsAndSlots::ScanModeChanged, this, &Wnd3dToolBar::ScanModeChanged);
        // Queued delivery runs the slot from the tool bar's event loop, not inside the emitter's
        // call, so the progress bar is touched only in the thread that owns it.
        connect(hub, &UISignalsAndSlots::UpdatePointCloudProcessStage, this,
                &Wnd3dToolBar::SlotUpdatePointCloudProcessStage, Qt::QueuedConnection);
        connect(hub, &UISignalsAndSlots::CurrentJobChanged, this, &Wnd3dToolBar::JobReset);
        // Passing hub as the context object ties the connection to its lifetime: Qt drops it when
        // the hub is destroyed, so the captured pointer is not used afterwards.
        connect(fit_views_, &QToolButton::clicked, hub, [hub] { emit hub->Reset3DView(); });
        connect(exposure_, &QCheckBox::clicked, hub, [hub](bool on) { emit hub->EnableExpose(on); });
        connect(spots_, &QCheckBox::clicked, hub, [hub](bool on) { emit hub->ShowImageValidPoint(on); });
        connect(dropouts_, &QCheckBox::clicked, hub, [hub](bool on) { emit hub->ShowImageInvalidPoint(on); });
        connect(save_image_, &QToolButton::clicked, hub, [hub] { emit hub->SaveCurrentFrameData(); });
        connect(save_cloud_push_, &QPushButton::clicked, hub, [hub] { emit hub->SaveCurrentFrameData(); });
        connect(save_depth_push_, &QPushButton::clicked, hub, [hub] { emit hub->SaveCurrentDepthImage(); });
        connect(save_brightness_push_, &QPushButton::clicked, hub,
                [hub] { emit hub->SaveCurrentBrightnessImage(); });
        connect(fit_3d_, &QToolButton::clicked, hub, [hub] { emit hub->ResetPointCloudCameraTransform(); });
        // Uses toggled, so programmatic changes would be sent as well. The return connection from
        // Switch3DSurface below sets the button quietly, which stops the signal from circling
        // back.
        connect(view_3d_, &QToolButton::toggled, hub, [hub](bool on) { emit hub->Switch3DSurface(on); });
        connect(colour_group_, &QButtonGroup::idClicked, hub,
                [hub](int id) { emit hub->ChangePointCloudColorModel(id); });
        connect(primitive_group_, &QButtonGroup::idClicked, hub,
                [hub](int id) { emit hub->ChangePointCloudPrimitiveType(id); });
        // Replays the three check boxes when an image window has finished initialising, so the new
        // window matches what the popup shows.
        connect(hub, &UISignalsAndSlots::ImageRenderWindowFinishedInitNotify, this, [this, hub] {
            emit hub->EnableExpose(exposure_->isChecked());
            emit hub->ShowImageValidPoint(spots_->isChecked());
            emit hub->ShowImageInvalidPoint(dropouts_->isChecked());
        });
        connect(hub, &UISignalsAndSlots::PointCloudRenderWindowFinishedInitNotify, this,
                &Wnd3dToolBar::RenderWindowReset);
        connect(hub, &UISignalsAndSlots::CollectIntensityChanged, this,
                &Wnd3dToolBar::CollectIntensityChanged);
        connect(hub, &UISignalsAndSlots::UpdateProfileShowControlInfo, this, &Wnd3dToolBar::ShowControlInfo);
        connect(hub, &UISignalsAndSlots::Switch3DSurface, this,
                [this](bool show) { SetCheckedQuietly(view_3d_, show); });
        connect(hub, &UISignalsAndSlots::UniformSpacingChanged, this, &Wnd3dToolBar::UniformSpacingChanged);
    }
    connect(top_, &QCheckBox::clicked, this,
            [this](bool checked) { WholeProfileChoice(top_, "Top", checked); });
    connect(bottom_, &QCheckBox::clicked, this,
            [this](bool checked) { WholeProfileChoice(bottom_, "Bottom", checked); });
    connect(top_and_bottom_, &QCheckBox::clicked, this,
            [this](bool checked) { WholeProfileChoice(top_and_bottom_, "Top+Bottom", checked); });
    connect(range_, qOverload<int>(&QComboBox::currentIndexChanged), this, &Wnd3dToolBar::RangeChanged);
    // editingFinished also fires when the box merely loses focus, so a value within 0.0001 of the
    // last applied one is ignored. Going from -10 to -9.5 differs by 0.5 and is sent; leaving the
    // box at -10 is not.
    connect(min_, &QDoubleSpinBox::editingFinished, this, [this] {
        const float value = static_cast<float>(min_->value());
        if (std::fabs(value - applied_min_) <= 0.0001f) {
            return;
        }
        EmitColourInfo(range_->currentIndex());
        applied_min_ = value;
    });
    connect(max_, &QDoubleSpinBox::editingFinished, this, [this] {
        const float value = static_cast<float>(max_->value());
        if (std::fabs(value - applied_max_) <= 0.0001f) {
            return;
        }
        EmitColourInfo(range_->currentIndex());
        applied_max_ = value;
    });
    // Sends the range again on every opening. This is needed in area mode, because closing the
    // popup sent type 3 and reopening has to switch back to type 2.
    connect(data_show_popup_, &QSexyToolTip::shown, this, [this] {
        if (range_->currentIndex() == 2) {
            if (UISignalsAndSlots* h = Hub()) {
                emit h->UnSelectCurrentTool();
            }
        }
        EmitColourInfo(range_->currentIndex());
    });
    // Type 3 is not an entry of range_. It is sent when area mode stops being active, here because
    // the popup closed while Auto Area stays selected in the combo box.
    connect(data_show_popup_, &QSexyToolTip::hidden, this, [this] {
        if (range_->currentIndex() == 2) {
            EmitColourInfo(3);
        }
    });
    // In area mode the popup does not hide by itself, so unchecking its button has to send type 3
    // as well.
    connect(data_show_, &QToolButton::clicked, this, [this](bool checked) {
        if (!checked && range_->currentIndex() == 2) {
            EmitColourInfo(3);
        }
    });
}

// The vector is a copy but the boxes are not. The next ShowControlInfo schedules them for
// deletion, so callers must not keep the pointers.
std::vector<ProfileCheckBox*> Wnd3dToolBar::GetSensorBoxes() const {
    return sensor_boxes_;
}

std::vector<QWidget*> Wnd3dToolBar::ShownControls() const {
    std::vector<QWidget*> shown;
    for (int i = 0; i < main_layout_->count(); ++i) {
        if (QWidget* widget = main_layout_->itemAt(i)->widget()) {
            // isHidden reports an explicit hide, unlike isVisible, which is also false while a
            // parent is not shown. A placed control therefore counts even before the tool bar
            // itself appears. Stretches and spacings have no widget and are skipped.
            if (!widget->isHidden()) {
                shown.push_back(widget);
            }
        }
    }
    return shown;
}

// Sends both limits with every type, even when the boxes are disabled; the type is a range_ index
// from 0 to 2, or 3 when area mode is left.
void Wnd3dToolBar::EmitColourInfo(int type) {
    if (UISignalsAndSlots* hub = Hub()) {
        emit hub->ChangePointCloudShowColorInfo(type, static_cast<float>(min_->value()),
                                                static_cast<float>(max_->value()));
    }
}

// Takes items from the front until takeAt returns null. Widgets are only hidden, because their
// parents still own them and they are reused; spacers and nested layouts are deleted with their
// item, after a nested layout has been emptied.
void Wnd3dToolBar::EmptyLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
        } else if (QLayout* nested = item->layout()) {
            EmptyLayout(nested);
        }
        delete item;
    }
}

// Rebuilds the bar from scratch for the given mode. The old items are removed first, otherwise
// spacings would pile up with each change. A mode other than 0, 1 or 2 leaves the bar empty.
void Wnd3dToolBar::ScanModeChanged(size_t mode) {
    scan_mode_ = mode;
    EmptyLayout(main_layout_);
    data_show_popup_->auto_hide = true;
    // The explicit show is required because EmptyLayout or the constructor has hidden the widget.
    auto place = [this](QWidget* widget) {
        main_layout_->addWidget(widget);
        widget->show();
    };
    switch (mode) {
        case 0:
            main_layout_->addStretch(1);
            place(configure_view_);
            place(save_image_);
            place(fit_views_);
            // save_image_ is shared by modes 0 and 1, so each of them sets its own tooltip.
            save_image_->setToolTip(tr("Save Image"));
            break;
        case 1:
            place(profiles_);
            main_layout_->addStretch(1);
            place(save_image_);
            place(fit_views_);
            save_image_->setToolTip(tr("Save Profile"));
            break;
        case 2:
            place(profiles_);
            main_layout_->addSpacing(5);
            place(heightmap_);
            place(grayscale_);
            place(uniform_);
            place(intensity_);
            main_layout_->addSpacing(5);
            place(separator_a_);
            main_layout_->addSpacing(5);
            place(view_3d_);
            main_layout_->addSpacing(5);
            place(separator_b_);
            main_layout_->addSpacing(5);
            place(points_);
            place(mesh_);
            main_layout_->addStretch(1);
            // Reserves the place between the two stretches but keeps the bar hidden until a
            // processing stage is reported.
            main_layout_->addWidget(progress_bar_);
            progress_bar_->hide();
            main_layout_->addStretch(1);
            place(data_show_);
            place(save_point_cloud_);
            place(fit_3d_);
            // Has to follow the place call, which shows the button unconditionally.
            intensity_->setVisible(IntensityCollected());
            break;
        default:
            break;
    }
}

// Returns false when nothing was sent: a singleton is not alive, the write channel is not idle, or
// the factory gave no ShowProfileCmd. True means only that the command was passed to SendCommand.
// Type 0 goes with a whole-profile name, type 1 with a device id.
bool Wnd3dToolBar::SendShowProfile(std::uint32_t type, const std::string& name, bool show) {
    if (!IsAlive<command::CommandManager>() || !IsAlive<command::CommandFactory>() ||
        !command::CommandManager::Instance().CheckChannelIdle(command::CommandObjectType::NET_WRITE, true,
                                                              "")) {
        return false;
    }
    auto command = std::dynamic_pointer_cast<command::ShowProfileCmd>(
        command::CommandFactory::Instance().CreateCommandByGuid(command::ShowProfileCmd::kGuid));
    if (!command) {
        return false;
    }
    command->SetProfile(type, name, show);
    command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
    return true;
}

void Wnd3dToolBar::WholeProfileChoice(ProfileCheckBox* box, const char* name, bool checked) {
    if (!SendShowProfile(0, name, checked)) {
        // The click has already flipped the box, so setting the opposite value restores the state
        // from before the click.
        SetCheckedQuietly(box, !checked);
    }
}

void Wnd3dToolBar::SelectProfile(ProfileCheckBox* box, bool checked) {
    if (!SendShowProfile(1, box->GetDeviceId(), checked)) {
        SetCheckedQuietly(box, !checked);
    }
}

// Synchronises the profile popup with the project. The three whole-profile boxes are updated in
// place, and are left as they were if there is no combined info, while the per-device boxes are
// thrown away and created again.
void Wnd3dToolBar::ShowControlInfo() {
    if (!IsAlive<FrontendProject>()) {
        return;
    }
    const auto info = FrontendProject::Instance().GetProfileShowControlInfo();
    if (!info) {
        return;
    }
    if (const auto& combined = info->combined) {
        top_->setVisible(combined->top_enable);
        SetCheckedQuietly(top_, combined->top_show);
        bottom_->setVisible(combined->bottom_enable);
        SetCheckedQuietly(bottom_, combined->bottom_show);
        top_and_bottom_->setVisible(combined->top_and_bottom_enable);
        SetCheckedQuietly(top_and_bottom_, combined->top_and_bottom_show);
    }
    // Emptying the layout hides the old boxes at once; their deletion waits for the event loop.
    // That matters if this runs while one of the boxes is still delivering its own click signal.
    EmptyLayout(sensor_layout_);
    for (ProfileCheckBox* box : sensor_boxes_) {
        box->deleteLater();
    }
    sensor_boxes_.clear();

    // Every device its own box, by row, then column (then id, for a stable order).
    std::vector<std::shared_ptr<SingleSensorProfileShowInfo>> sensors;
    for (const auto& [id, sensor] : info->sensors) {
        if (sensor) {
            sensors.push_back(sensor);
        }
    }
    // Ties are resolved left to right: row 0, column 1 comes before row 1, column 0, and the
    // device id decides only when both row and column are equal.
    std::sort(sensors.begin(), sensors.end(), [](const auto& a, const auto& b) {
        return std::tie(a->row_index, a->col_index, a->device_id) <
               std::tie(b->row_index, b->col_index, b->device_id);
    });
    QWidget* content = profile_popup_->GetContentWidget();
    for (const auto& sensor : sensors) {
        auto* box = new ProfileCheckBox(QString(), static_cast<int>(sensor->row_index),
                                        static_cast<int>(sensor->col_index));
        box->setParent(content);
        box->setChecked(sensor->show);
        box->SetDeviceId(sensor->device_id);
        const QString id = QString::fromStdString(sensor->device_id);
        box->setToolTip(id);
        box->setText(box->text() + "--" + id);
        sensor_layout_->addWidget(box);
        // Changing a widget's parent hides it, so the new box needs an explicit show.
        box->show();
        // Connected after the initial state is set, so filling in the box cannot send a command.
        connect(box, &ProfileCheckBox::CheckBoxClicked, this, &Wnd3dToolBar::SelectProfile);
        sensor_boxes_.push_back(box);
    }
}

void Wnd3dToolBar::SlotUpdatePointCloudProcessStage(int stage) {
    if (scan_mode_ != 2) {
        return;
    }
    progress_bar_->show();
    // Maps stages to percent: stage 1 gives 33, stage 2 gives 66 after truncation and stage 3
    // gives 100. The clamp keeps negative or larger stages inside the bar's range.
    const double scaled = static_cast<double>(stage) * 33.333333333333336;
    progress_bar_->setValue(static_cast<int>(std::clamp(scaled, 0.0, 100.0)));
    if (stage == 3) {
        // Leaves the full bar visible for two seconds. With this as the context object, the timer
        // does nothing if the tool bar is destroyed first.
        QTimer::singleShot(2000, this, &Wnd3dToolBar::SlotHideProgress);
    }
}

void Wnd3dToolBar::SlotHideProgress() {
    progress_bar_->hide();
}

// Returns to heightmap and points for a new job. Blocking silences only the button's own signals;
// its group is a separate object and still emits idClicked, so the hub is told about id 0 in both
// groups.
void Wnd3dToolBar::JobReset() {
    progress_bar_->setValue(0);
    progress_bar_->hide();
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(heightmap_), static_cast<QAbstractButton*>(points_)}) {
        const bool blocked = button->blockSignals(true);
        button->click();
        button->blockSignals(blocked);
    }
}

// Brings a newly initialised point cloud window in line with the bar. Clicking a button that is
// already checked keeps it checked in an exclusive group but still emits idClicked, so the current
// choice is sent again.
void Wnd3dToolBar::RenderWindowReset() {
    for (QButtonGroup* group : {colour_group_, primitive_group_}) {
        QAbstractButton* button =
            group->checkedButton() != nullptr ? group->checkedButton() : group->button(0);
        button->click();
    }
    // Goes through RangeChanged only if the index actually changes; an index already at 0 sends
    // nothing.
    range_->setCurrentIndex(0);
    if (scan_mode_ == 2) {
        if (UISignalsAndSlots* hub = Hub()) {
            // Turns the 3D surface off in the template job state and on otherwise, including when
            // the model is missing. The hub signal also updates view_3d_ through the connection
            // made in the constructor.
            emit hub->Switch3DSurface(!TemplateJobState());
        }
    }
}

void Wnd3dToolBar::CollectIntensityChanged(bool intensity) {
    if (scan_mode_ != 2) {
        return;
    }
    intensity_->setVisible(intensity);
    // A hidden button must not remain the active colour mode, so the choice falls back to
    // heightmap. A real click is used so that the hub hears of it through the group.
    if (!intensity && colour_group_->checkedId() == 3) {
        heightmap_->click();
    }
}

void Wnd3dToolBar::UniformSpacingChanged(bool spacing) {
    if (!spacing) {
        // Moves the selection to points before mesh_ is disabled below, so the disabled button is
        // not left as the checked one.
        primitive_group_->button(0)->click();
        if (UISignalsAndSlots* hub = Hub()) {
            emit hub->ChangePointCloudPrimitiveType(0);
        }
    }
    mesh_->setEnabled(spacing);
    save_brightness_push_->setEnabled(spacing);
}

// Applies a new range mode. The last handled index is remembered so that the same index arriving
// twice has no effect.
void Wnd3dToolBar::RangeChanged(int index) {
    if (index == handled_range_index_) {
        return;
    }
    handled_range_index_ = static_cast<std::uint8_t>(index);
    UISignalsAndSlots* hub = Hub();
    if (index == 2) {
        min_->setEnabled(false);
        max_->setEnabled(false);
        // In area mode the popup is told not to hide automatically; the other modes turn that back
        // on below.
        data_show_popup_->auto_hide = false;
        if (hub != nullptr) {
            emit hub->UnSelectCurrentTool();
        }
        EmitColourInfo(2);
        return;
    }
    min_->setEnabled(index == 1);
    max_->setEnabled(index == 1);
    data_show_popup_->auto_hide = true;
    // Type 3 goes out before the new type so that area mode is ended first. It is sent on every
    // change to Auto or Manual, even when the previous mode was not the area: picking Manual sends
    // 3, then 1.
    EmitColourInfo(3);
    EmitColourInfo(index);
}

}  // namespace Quorvane::ui
