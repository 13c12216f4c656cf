/*
 * Builds the sensor part of the scan panel: a device selector above a set of tabs, with exposure
 * and spacing handled here and the active area, available points and HDR left to helper objects.
 * User input goes from widget to model to backend, or out as a command on the logic route. The
 * Update...ToUI methods bring model values back with widget signals blocked, so a refresh is not
 * taken for user input. Handlers that write check ChannelIdle() first and otherwise put the
 * widgets back. Both exposure pages share exposure_min_ and exposure_max_, which follow the
 * current mode.
 */
#include "panels/scansettings/ScanSensorLayout.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/ProjectCommands.h"
#include "command/ScanSettingCommands.h"
#include "common/desktop/ErrorObject.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/TabWidgetOverrideScroll.h"
#include "common/series/SeriesModelTable.h"
#include "panels/scanmodels/ExposureParameterModel.h"
#include "panels/scanmodels/MatrixEditParameterModel.h"
#include "panels/scanmodels/PointSpacingParamModel.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "panels/scanmodels/SubSamplingModel.h"
#include "panels/scansettings/ExposureSliderMapping.h"
#include "panels/scansettings/MultiCheckBoxCtrl.h"
#include "panels/scansettings/ScanActiveAreaTab.h"
#include "panels/scansettings/ScanAvailablePointTab.h"
#include "panels/scansettings/ScanHdrTab.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Quorvane::ui {

using namespace scanpanel;

namespace {

// Sliders hold whole numbers, so the spacing slider counts in thousandths: position 250 divided by
// this scale shows as 0.25 in the box.
constexpr double kSliderScale = 1000.0;

// Looked up anew at each use instead of being stored. The result can be null, so callers test it
// before touching a field; the same goes for the two getters below.
std::shared_ptr<scan::ExposureParameterModel> Exposure() {
    return ModelOf<scan::ExposureParameterModel>(ScanSensorLayout::kExposureGuid);
}
std::shared_ptr<scan::PointSpacingParamModel> Spacing() {
    return ModelOf<scan::PointSpacingParamModel>(ScanSensorLayout::kPointSpacingGuid);
}
std::shared_ptr<scan::SubSamplingModel> SubSampling() {
    return ModelOf<scan::SubSamplingModel>(ScanSensorLayout::kSubSamplingGuid);
}

// Gives an empty string when the manager is not alive. SelectDevice() refuses an empty id, so the
// selector then stays where it is.
std::string CurrentDevice() {
    return Alive<scan::ScanParameterManager>() ? scan::ScanParameterManager::Instance().active_device
                                               : std::string();
}

// 21 to 25 from the connected sensor's model text; 0 when unknown.
int SensorFamily() {
    if (!Alive<logic::LogicModule>()) {
        return 0;
    }
    const std::string model = logic::LogicModule::Instance().GetSensorModel();
    const auto* info = series::FindSeriesInfo(series::SeriesNumberForModel(model));
    return info != nullptr ? info->family : 0;
}

QHBoxLayout* Row() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// Only the shown page takes room, so the stack is as tall as that page.
void FitShown(const std::vector<QWidget*>& pages, QWidget* shown) {
    for (QWidget* page : pages) {
        // A stacked widget is normally as large as its largest page. The Ignored policy takes a
        // page's size hint out of that calculation.
        if (page != shown) {
            page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        }
    }
    // The shown page can be null, for instance when a tab index of -1 finds no widget; then the
    // other pages are merely set to Ignored.
    if (shown) {
        shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        shown->resize(shown->minimumSizeHint());
        shown->adjustSize();
    }
}

// Returns null both when the factory is not alive and when the created object is not of the
// requested type, so a caller needs only one test before filling in the command.
template <class Command>
std::shared_ptr<Command> Create(const char* guid) {
    if (!Alive<command::CommandFactory>()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<Command>(command::CommandFactory::Instance().CreateCommandByGuid(guid));
}

// The range is set before the position because a slider clamps its value to the range in force:
// with an old maximum of 10, a position of 40 would end up as 10. Signals are blocked so that the
// paired box keeps the exact model value instead of one converted back from the slider.
void SetSlider(QSlider* slider, int maximum, int position) {
    const QSignalBlocker block(slider);
    slider->setRange(0, maximum);
    slider->setValue(position);
}

}  // namespace

ScanSensorLayout::ScanSensorLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel)
    : QVBoxLayout(), panel_(panel), refresh_(refresh) {
    setSpacing(5);
    device_combo_ = new DisableScrollComboBox(panel);
    device_combo_->setObjectName("sensor_device_combo");
    auto* deviceRow = new QHBoxLayout;
    deviceRow->setContentsMargins(0, 0, 0, 5);
    deviceRow->addStretch(1);
    deviceRow->addWidget(device_combo_, 2);
    deviceRow->addStretch(1);
    addLayout(deviceRow);

    auto* tabs = new TabWidgetOverrideScroll(panel);
    tabs->SetTabsLeftAligned();
    tabs_ = tabs;
    addWidget(tabs_);
    // Read once during construction; the tabs keep this enabled state unless something else
    // changes it.
    const bool readOnly = Alive<logic::LogicModule>() && logic::LogicModule::Instance().IsReadOnly();
    const QString titles[] = {tr("Active area"), tr("Exposure indicator"), tr("Spacing"),
                              tr("Available point")};
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        pages_[i] = new QWidget(panel);
        auto* layout = new QVBoxLayout(pages_[i]);
        layout->setContentsMargins(2, 2, 2, 2);
        // The first four pages become tabs and have a title each. The remaining page starts hidden
        // outside the tab bar and is handed to the HDR helper along with tabs_.
        if (i < 4) {
            tabs_->addTab(pages_[i], titles[i]);
            tabs_->setTabEnabled(static_cast<int>(i), !readOnly);
        } else {
            pages_[i]->hide();
        }
    }
    // The helpers and builders work on pages that already have their layouts, so they must run
    // after the loop above. They must also run before the connect calls further down, which use
    // the widgets created here.
    active_area_ = new ScanActiveAreaTab(refresh_, pages_[0], this, this);
    BuildExposureTab();
    BuildSpacingTab();
    available_point_ = new ScanAvailablePointTab(refresh_, pages_[3], this);
    hdr_ = new ScanHdrTab(refresh_, tabs_, pages_[4], this);
    hdr_->ApplySeries(SensorFamily(), false);
    // The family is looked up again at each signal, so a sensor that was connected after
    // construction is taken into account.
    connect(
        &UISignalsAndSlots::Instance(), &UISignalsAndSlots::ShowFullImageSettingBtn, this,
        [this] { hdr_->ApplySeries(SensorFamily(), true); }, Qt::DirectConnection);
    pages_[3]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    ConnectExposure();
    ConnectSpacing();
    ConnectDevices();
    // Connected last on purpose: adding the first tab already emits currentChanged, and ShowTab()
    // uses active_area_, which is still unset at that moment.
    connect(tabs_, &QTabWidget::currentChanged, this, &ScanSensorLayout::ShowTab, Qt::DirectConnection);

    // Each entry ties a model's guid to the method that reloads its widgets. The lambdas capture
    // this, so they must not be called after the layout is destroyed.
    refresh_[kExposureGuid] = [this] { UpdateExposureToUI(); };
    refresh_[kPointSpacingGuid] = [this] { UpdatePointSpacingToUI(); };
    refresh_[kSubSamplingGuid] = [this] { UpdateSubSamplingToUI(); };
}

ScanSensorLayout::~ScanSensorLayout() {
    // Drops the callbacks that point to this object. It empties the whole table, including entries
    // that were put there by others.
    refresh_.clear();
}

// Makes the tab area as tall as the current page and tells the active area helper whether its own
// tab, index 0, is in front.
void ScanSensorLayout::ShowTab(int index) {
    // The pages are read from the tab widget at each change and not from pages_, so tabs added or
    // removed since construction are counted correctly.
    std::vector<QWidget*> pages;
    for (int i = 0; i < tabs_->count(); ++i) {
        pages.push_back(tabs_->widget(i));
    }
    FitShown(pages, tabs_->widget(index));
    active_area_->ShowTransformationOnTab(index == 0);
}

// ---- device selector ----

void ScanSensorLayout::ConnectDevices() {
    connect(
        device_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        [this](int index) {
            const std::string id = device_combo_->itemData(index).toString().toStdString();
            // An index of -1 means that nothing is selected, and an item without an id has no
            // device to switch to.
            if (index < 0 || id.empty()) {
                return;
            }
            if (ChannelIdle()) {
                if (auto switchCmd =
                        Create<command::SwitchActiveDeviceCmd>(command::SwitchActiveDeviceCmd::kGuid)) {
                    switchCmd->SetDeviceId(id);
                    command::CommandManager::Instance().SendCommand(switchCmd,
                                                                    command::CommandManager::kLogicRoute);
                }
            } else {
                // The combo box has already moved to the user's choice by now, so it is set back
                // to the active device. SelectDevice() blocks signals, which keeps this handler
                // from running again.
                SelectDevice(CurrentDevice());
            }
        },
        Qt::DirectConnection);
    // This path only moves the selector to match a switch announced elsewhere. No command goes
    // out, since SelectDevice() blocks the signal that would send one; an id missing from the list
    // is reported in the log.
    connect(
        &UISignalsAndSlots::Instance(), &UISignalsAndSlots::SwitchDeviceByID, this,
        [this](const QString& deviceId) {
            if (!SelectDevice(deviceId.toStdString())) {
                emit UISignalsAndSlots::Instance().ShowLogMessage(
                    error::ErrorObject(1, tr("Sensor %1 is not in the sensor list").arg(deviceId)));
            }
        },
        Qt::DirectConnection);
}

// Returns false and leaves the selection alone when the id is empty or not listed. Items are
// matched by their stored id, not by the visible text, which also contains the position.
bool ScanSensorLayout::SelectDevice(const std::string& deviceId) {
    const int index = device_combo_->findData(QString::fromStdString(deviceId));
    if (index < 0 || deviceId.empty()) {
        return false;
    }
    const QSignalBlocker block(device_combo_);
    device_combo_->setCurrentIndex(index);
    return true;
}

void ScanSensorLayout::FillDevices() {
    // Clearing and refilling changes the current index several times; unblocked, each change could
    // send a switch command.
    const QSignalBlocker block(device_combo_);
    device_combo_->clear();
    const auto matrix = ModelOf<scan::MatrixEditParameterModel>(kMatrixEditGuid);
    if (!matrix) {
        return;
    }
    // Row, then column; sensors sharing a cell all stay, by id.
    std::vector<std::tuple<std::int32_t, std::int32_t, std::string>> placed;
    for (const auto& [id, cell] : matrix->matrix_table) {
        if (cell.placed) {
            placed.emplace_back(cell.row, cell.column, id);
        }
    }
    // Tuples compare field by field, which yields the row, column, id order. A sensor at row 0,
    // column 2 therefore comes before one at row 1, column 1.
    std::sort(placed.begin(), placed.end());
    const std::string current = CurrentDevice();
    for (const auto& [row, column, id] : placed) {
        // Row 0 is labelled Top and any other row Bottom, so id A at row 0, column 2 reads
        // "Top2-A" in the untranslated text.
        const QString text = (row == 0 ? tr("Top") : tr("Bottom")) + QString::number(column) + "-" +
                             QString::fromStdString(id);
        device_combo_->addItem(text, QString::fromStdString(id));
        // The item just added is the last one, hence count() - 1. If no id matches, the box keeps
        // the first item, which Qt selects when an empty box is filled.
        if (id == current) {
            device_combo_->setCurrentIndex(device_combo_->count() - 1);
        }
    }
}

// ---- exposure tab ----

void ScanSensorLayout::BuildExposureTab() {
    QWidget* page = pages_[1];
    // The cast relies on the constructor having given each page a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    auto* modeRow = Row();
    modeRow->addWidget(new QLabel(tr("Exposure Mode:"), page), 2);
    mode_combo_ = new DisableScrollComboBox(page);
    modeRow->addWidget(mode_combo_, 1);
    layout->addLayout(modeRow);

    auto* gainRow = Row();
    gainRow->addWidget(new QLabel(tr("Gain:"), page));
    gain_slider_ = new DisableScrollSlider(Qt::Horizontal, page);
    gain_box_ = new RibbonSpinBox(page);
    gainRow->addWidget(gain_slider_, 3);
    gainRow->addWidget(gain_box_, 1);
    auto* gap = new QLabel(page);
    gap->setFixedWidth(15);
    gainRow->addWidget(gap);
    layout->addLayout(gainRow);

    exposure_pages_ = new QStackedWidget(page);
    auto* single = new QWidget(exposure_pages_);
    auto* singleLayout = new QVBoxLayout(single);
    singleLayout->setContentsMargins(0, 0, 0, 0);
    auto* singleRow = Row();
    singleRow->addWidget(new QLabel(tr("Exposure:"), single));
    single_slider_ = new DisableScrollSlider(Qt::Horizontal, single);
    single_box_ = new RibbonSpinBox(single);
    singleRow->addWidget(single_slider_, 3);
    singleRow->addWidget(single_box_, 1);
    auto* unit = new QLabel("µs", single);
    unit->setFixedWidth(15);
    singleRow->addWidget(unit);
    singleLayout->addLayout(singleRow);
    singleLayout->addStretch(0);
    // The order of the two addWidget calls matters: the single page gets index 0 and the multi
    // page index 1, the same numbers that exposure_mode uses for them.
    exposure_pages_->addWidget(single);

    auto* multi = new QWidget(exposure_pages_);
    auto* multiLayout = new QVBoxLayout(multi);
    multiLayout->setContentsMargins(0, 0, 0, 0);
    auto* listRow = Row();
    exposure_list_ = new QListWidget(multi);
    exposure_list_->setStyleSheet("QListWidget{background-color:#646464;border:1px solid gray;}");
    exposure_list_->setFixedHeight(110);
    exposure_list_->setFixedWidth(100);
    exposure_list_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The row count has to agree with kExposureCount, because UpdateExposureToUI() uses that
    // constant to index both rows_ and the list items. Labels count from 1, so row 0 is
    // "Exposure1".
    for (int i = 0; i < 5; ++i) {
        auto* item = new QListWidgetItem(QString(), exposure_list_);
        item->setSizeHint(QSize(20, 20));
        rows_[static_cast<std::size_t>(i)] =
            new MultiCheckBoxCtrl(exposure_list_, tr("Exposure%1").arg(i + 1));
        exposure_list_->setItemWidget(item, rows_[static_cast<std::size_t>(i)]);
    }
    listRow->addWidget(exposure_list_);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = Row();
    top->addStretch(1);
    column->addLayout(top);
    auto* multiRow = Row();
    multiRow->addWidget(new QLabel(tr("Exposure:"), multi));
    multi_slider_ = new DisableScrollSlider(Qt::Horizontal, multi);
    multi_box_ = new RibbonSpinBox(multi);
    multiRow->addWidget(multi_slider_, 1);
    multiRow->addWidget(multi_box_, 0);
    multiRow->addWidget(new QLabel("µs", multi));
    column->addLayout(multiRow);
    column->addWidget(new QLabel(multi));
    column->addStretch(1);
    listRow->addLayout(column, 1);
    multiLayout->addLayout(listRow);
    intensity_row_ = new QWidget(multi);
    auto* intensityLayout = new QHBoxLayout(intensity_row_);
    intensityLayout->addWidget(new RibbonLabel(tr("Intensity:"), intensity_row_));
    intensity_combo_ = new DisableScrollComboBox(intensity_row_);
    intensityLayout->addWidget(intensity_combo_);
    multiLayout->addWidget(intensity_row_);
    exposure_pages_->addWidget(multi);
    layout->addWidget(exposure_pages_);
    layout->addStretch(1);
    // Starts on the single page and shrinks the other one, so the sizes are right even before the
    // first model refresh.
    ShowExposurePage(0);
}

// Switches the page and refits the sizes together; changing the index alone would leave the new
// page with the Ignored policy.
void ScanSensorLayout::ShowExposurePage(int index) {
    exposure_pages_->setCurrentIndex(index);
    FitShown({exposure_pages_->widget(0), exposure_pages_->widget(1)}, exposure_pages_->widget(index));
}

// Wires the exposure widgets to the model. Each handler fetches the model when it runs, so
// connecting works even if no model exists yet.
void ScanSensorLayout::ConnectExposure() {
    connect(
        mode_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        [this](int index) {
            const auto model = Exposure();
            if (!model) {
                return;
            }
            if (!ChannelIdle()) {
                UpdateExposureToUI();
                return;
            }
            // The combo index is a position in the list, not a mode value, so it is translated
            // through mode_positions.
            const auto found = model->mode_positions.find(index);
            if (found != model->mode_positions.end()) {
                model->exposure_mode = found->second;
            }
            model->SendModelToBackend(nullptr);
        },
        Qt::DirectConnection);
    connect(
        intensity_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        [this](int index) {
            const auto model = Exposure();
            if (!model || index < 0) {
                return;
            }
            if (!ChannelIdle()) {
                UpdateExposureToUI();
                return;
            }
            // The list contains only enabled exposures, so the row number is stored as item data.
            // With rows 0 and 3 enabled, combo index 1 gives exposure 3.
            model->intensity_exposure_index = intensity_combo_->itemData(index).toInt();
            model->SendModelToBackend(nullptr);
        },
        Qt::DirectConnection);

    // The limits are read when the lambda runs, not when it is created, so the conversion follows
    // whichever exposure mode was loaded last.
    const auto toBox = [this](int position) {
        return ExposureSliderMapping(exposure_min_, exposure_max_).SliderToExposure(position);
    };
    const auto toSlider = [this](int exposure) {
        return ExposureSliderMapping(exposure_min_, exposure_max_).ExposureToSlider(exposure);
    };
    // Gain needs no conversion: its slider and box are given the same range and the same whole
    // numbers.
    const auto same = [](int value) { return value; };
    using Model = scan::ExposureParameterModel;
    const auto single = [this] { CommitExposureValue(single_box_, &Model::exposure); };
    PairSliderAndBox(single_slider_, single_box_, toBox, toSlider, single, single);
    const auto gain = [this] { CommitExposureValue(gain_box_, &Model::gain); };
    PairSliderAndBox(gain_slider_, gain_box_, same, same, gain, gain);

    // The row being edited; none when the list has no current row.
    const auto currentRow = [this]() -> int {
        const int row = exposure_list_->currentRow();
        return row >= 0 && row < static_cast<int>(Model::kExposureCount) ? row : -1;
    };
    // Released, the row's time is sent even when unchanged; typed, only a change.
    const auto multi = [this, currentRow](bool always) {
        const auto model = Exposure();
        if (!model) {
            return;
        }
        if (!ChannelIdle()) {
            UpdateExposureToUI();
            return;
        }
        const int row = currentRow();
        bool changed = false;
        if (row >= 0) {
            auto& time = model->exposures[static_cast<std::size_t>(row)].value;
            // The comparison has to come before the assignment, otherwise the old time would be
            // lost and no change could be seen.
            changed = time != multi_box_->value();
            time = multi_box_->value();
        }
        if (always || changed) {
            model->SendModelToBackend(nullptr);
        }
    };
    // Dragging has already copied each slider position into the box by the time of release, so
    // both callbacks can read the time from the box.
    PairSliderAndBox(
        multi_slider_, multi_box_, toBox, toSlider, [multi] { multi(true); }, [multi] { multi(false); });
    connect(exposure_list_, &QListWidget::currentRowChanged, this,
            &ScanSensorLayout::SlotCurrentListIndexChanged);
    for (MultiCheckBoxCtrl* row : rows_) {
        connect(row, &MultiCheckBoxCtrl::signalCheckboxClicked, this,
                &ScanSensorLayout::SlotCheckStateChanged, Qt::DirectConnection);
    }
}

// Keeps a slider and a spin box showing the same value. Moving the slider only updates the box;
// onRelease runs when the handle is let go, so a drag does not send every value on the way.
// onEdited runs after the slider has followed a typed value.
void ScanSensorLayout::PairSliderAndBox(QSlider* slider, QSpinBox* box, std::function<int(int)> toBox,
                                        std::function<int(int)> toSlider, std::function<void()> onRelease,
                                        std::function<void()> onEdited) {
    connect(slider, &QSlider::valueChanged, this, [box, toBox](int position) {
        const QSignalBlocker block(box);
        box->setValue(toBox(position));
    });
    connect(slider, &QSlider::sliderReleased, this, onRelease);
    connect(box, &QSpinBox::editingFinished, this, [slider, box, toSlider, onEdited] {
        {
            // Without the block, the slider's valueChanged would write its converted position back
            // into the box, and a typed value that falls between two slider steps would be
            // replaced.
            const QSignalBlocker block(slider);
            slider->setValue(toSlider(box->value()));
        }
        onEdited();
    });
}

// The member pointer lets gain and single exposure share this code. Qt also emits editingFinished
// when the box merely loses focus, so an unchanged value is not sent again.
void ScanSensorLayout::CommitExposureValue(QSpinBox* box, std::int32_t scan::ExposureParameterModel::*field) {
    const auto model = Exposure();
    if (!model) {
        return;
    }
    if (!ChannelIdle()) {
        UpdateExposureToUI();
    } else if (box->value() != (*model).*field) {
        (*model).*field = box->value();
        model->SendModelToBackend(nullptr);
    }
}

// Tells the logic side which exposure row is being edited. It sends a command and does not write
// the model; -1, which the list reports when it has no current row, is ignored.
void ScanSensorLayout::SlotCurrentListIndexChanged(int index) {
    if (index < 0 || index >= static_cast<int>(scan::ExposureParameterModel::kExposureCount)) {
        return;
    }
    if (!ChannelIdle()) {
        UpdateExposureToUI();
        return;
    }
    if (auto active =
            Create<command::MulitExposureActiveIndexCmd>(command::MulitExposureActiveIndexCmd::kGuid)) {
        active->SetActiveIndex(index);
        command::CommandManager::Instance().SendCommand(active, command::CommandManager::kLogicRoute);
    }
}

// Makes the clicked row the active one, then stores the check state of all rows and sends them
// together.
void ScanSensorLayout::SlotCheckStateChanged(MultiCheckBoxCtrl* ptrCtrl, bool checked) {
    multi_slider_->setEnabled(checked);
    multi_box_->setEnabled(checked);
    const auto model = Exposure();
    if (!model) {
        return;
    }
    if (!ChannelIdle()) {
        UpdateExposureToUI();
        return;
    }
    const auto found = std::find(rows_.begin(), rows_.end(), ptrCtrl);
    if (found != rows_.end()) {
        // The distance from the start of rows_ is the exposure index, so the order of rows_ must
        // match that of model->exposures.
        model->SetActiveExposureIndex(static_cast<std::int32_t>(found - rows_.begin()));
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        model->exposures[i].enabled = rows_[i]->GetCheckBox()->isChecked();
    }
    model->SendModelToBackend(nullptr);
}

void ScanSensorLayout::UpdateTriggerSource(int32_t source) {
    if (auto* view = qobject_cast<QListView*>(mode_combo_->view())) {
        // Hides the entry at index 1 from the popup list for source 2 and shows it again for any
        // other source. The current selection is not changed.
        view->setRowHidden(1, source == 2);
    }
}

// Reloads the whole exposure tab from the model. It also serves as the undo for input that arrives
// while ChannelIdle() is false, so it must not write to the model.
void ScanSensorLayout::UpdateExposureToUI() {
    const auto model = Exposure();
    if (!model) {
        return;
    }
    const int mode = model->exposure_mode;
    {
        const QSignalBlocker block(mode_combo_);
        mode_combo_->clear();
        // Items are added in the iteration order of mode_show_names, while selection goes by the
        // indexes in mode_positions. The two maps must describe the same order, or the wrong name
        // is shown for a mode.
        for (const auto& [key, name] : model->mode_show_names) {
            mode_combo_->addItem(QString::fromStdString(name));
        }
        for (const auto& [index, value] : model->mode_positions) {
            if (value == mode) {
                mode_combo_->setCurrentIndex(index);
                break;
            }
        }
    }
    // Only modes 0 and 1 have a page. The comparison with the current page keeps the signal and
    // the resizing from repeating when a refresh brings no mode change.
    if ((mode == 0 || mode == 1) && mode != exposure_pages_->currentIndex()) {
        emit sigUpdateExposureMode(mode);
        ShowExposurePage(mode);
    }
    {
        const QSignalBlocker sliderBlock(gain_slider_);
        const QSignalBlocker boxBlock(gain_box_);
        // Both ranges are set before the values, since a gain outside the old range would be
        // clamped.
        gain_slider_->setRange(model->gain_min, model->gain_max);
        gain_box_->setRange(model->gain_min, model->gain_max);
        gain_slider_->setValue(model->gain);
        gain_box_->setValue(model->gain);
    }
    if (mode != 0) {
        constexpr std::size_t kRows = scan::ExposureParameterModel::kExposureCount;
        for (std::size_t i = 0; i < kRows; ++i) {
            const QSignalBlocker block(rows_[i]->GetCheckBox());
            rows_[i]->GetCheckBox()->setChecked(model->exposures[i].enabled);
        }
        const int active = model->GetActiveExposureIndex();
        // Falls back to row 0 when the model's active index is out of range, so the array accesses
        // below stay within bounds.
        int shownRow = active >= 0 && active < static_cast<int>(kRows) ? active : 0;
        const bool activeChecked = model->exposures[static_cast<std::size_t>(shownRow)].enabled;
        // These limits must be updated before the mapping below is built, and they stay in force
        // for later slider moves in this mode.
        exposure_min_ = model->multi_exposure_min;
        exposure_max_ = model->multi_exposure_max;
        for (std::size_t i = 0; i < kRows; ++i) {
            QListWidgetItem* item = exposure_list_->item(static_cast<int>(i));
            if (model->exposures[i].enabled) {
                item->setFlags(item->flags() | Qt::ItemIsEnabled);
                if (!activeChecked) {
                    // Runs on for each enabled row, so the last one wins. If active row 0 is
                    // unchecked and rows 1 and 3 are checked, row 3 is shown; with none checked,
                    // the active row stays.
                    shownRow = static_cast<int>(i);
                }
            } else {
                // Without this flag the item cannot be picked as the current row by clicking it.
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            }
        }
        const int shownTime = model->exposures[static_cast<std::size_t>(shownRow)].value;
        const ExposureSliderMapping mapping(exposure_min_, exposure_max_);
        SetSlider(multi_slider_, mapping.SliderMaximum(), mapping.ExposureToSlider(shownTime));
        {
            // With the list unblocked, setCurrentRow() would reach SlotCurrentListIndexChanged()
            // and send an active index command for a mere refresh.
            const QSignalBlocker listBlock(exposure_list_);
            const QSignalBlocker boxBlock(multi_box_);
            multi_box_->setRange(model->multi_exposure_min, model->multi_exposure_max);
            exposure_list_->setCurrentRow(shownRow);
            multi_box_->setValue(shownTime);
        }
        multi_slider_->setEnabled(true);
        multi_box_->setEnabled(true);
        const bool intensity = [] {
            const auto collect = ModelOf<scan::ScanCollectIntensityModel>(kCollectIntensityGuid);
            return collect && collect->enable;
        }();
        // The intensity choice is only visible while the intensity model exists and is enabled.
        // The combo box is filled either way, so it is up to date when it appears.
        intensity_row_->setVisible(intensity);
        const QSignalBlocker block(intensity_combo_);
        intensity_combo_->clear();
        for (std::size_t i = 0; i < kRows; ++i) {
            if (model->exposures[i].enabled) {
                intensity_combo_->addItem(rows_[i]->GetText(), static_cast<int>(i));
            }
        }
        // Searches by exposure row, not by list position. A stored row that is not enabled has no
        // item, and the first entry then remains selected.
        const int found = intensity_combo_->findData(model->intensity_exposure_index);
        if (found >= 0) {
            intensity_combo_->setCurrentIndex(found);
        }
    } else {
        // Single mode has its own limits in the model; storing them here switches the shared
        // slider conversion over to them.
        exposure_min_ = model->exposure_min;
        exposure_max_ = model->exposure_max;
        const ExposureSliderMapping mapping(exposure_min_, exposure_max_);
        SetSlider(single_slider_, mapping.SliderMaximum(), mapping.ExposureToSlider(model->exposure));
        const QSignalBlocker block(single_box_);
        single_box_->setRange(model->exposure_min, model->exposure_max);
        single_box_->setValue(model->exposure);
    }
}

// ---- spacing tab ----

void ScanSensorLayout::BuildSpacingTab() {
    QWidget* page = pages_[2];
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    auto* subRow = Row();
    subRow->addWidget(new QLabel(tr("Sub-Sampling:"), page));
    sub_sampling_ = new RibbonCheckBox("1/2", page);
    // Decided once, while the tab is built. An unknown sensor has family 0, so the box stays
    // enabled for it.
    sub_sampling_->setEnabled(SensorFamily() != 25);
    subRow->addWidget(sub_sampling_);
    subRow->addStretch(1);
    layout->addLayout(subRow);
    layout->addWidget(new RibbonLabel(tr("*This action will disable ROI!"), page));
    layout->addSpacing(5);
    spacing_widget_ = new QWidget(page);
    auto* spacingLayout = new QVBoxLayout(spacing_widget_);
    spacingLayout->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = Row();
    auto* title = new RibbonLabel(tr("Spacing Interval"), spacing_widget_);
    titleRow->addWidget(title, 1);
    titleRow->addStretch(1);
    spacingLayout->addLayout(titleRow);
    auto* valueRow = Row();
    auto* x = new RibbonLabel("X:", spacing_widget_);
    spacing_slider_ = new DisableScrollSlider(Qt::Horizontal, spacing_widget_);
    spacing_box_ = new RibbonDoubleSpinBox(spacing_widget_);
    auto* mm = new RibbonLabel("mm", spacing_widget_);
    valueRow->addWidget(x);
    valueRow->addWidget(spacing_slider_, 3);
    valueRow->addWidget(spacing_box_, 1);
    valueRow->addWidget(mm);
    spacingLayout->addLayout(valueRow);
    // Collected so that UpdatePointSpacingToUI() can grey out the texts together with the slider
    // and box.
    spacing_labels_ = {x, mm, title};
    layout->addWidget(spacing_widget_);
    layout->addStretch(1);
}

void ScanSensorLayout::ConnectSpacing() {
    connect(spacing_slider_, &QSlider::valueChanged, this, [this](int value) {
        // The block is paired with the one in the handler below: each widget follows the other
        // without starting a loop of mutual updates.
        const QSignalBlocker block(spacing_box_);
        spacing_box_->setValue(value / kSliderScale);
    });
    connect(spacing_box_, &QDoubleSpinBox::editingFinished, this, [this] {
        {
            const QSignalBlocker block(spacing_slider_);
            spacing_slider_->setValue(ToMilli(spacing_box_->value()));
        }
        CommitSpacing();
    });
    connect(spacing_slider_, &QSlider::sliderReleased, this, &ScanSensorLayout::CommitSpacing);
    connect(
        sub_sampling_, &QCheckBox::clicked, this,
        [this](bool checked) {
            const auto model = SubSampling();
            if (!model) {
                return;
            }
            // The click has already changed the check mark, so when the change cannot be sent, the
            // mark is restored from the model.
            if (ChannelIdle()) {
                model->sub_sampling_state = checked;
                model->SendModelToBackend(nullptr);
            } else {
                UpdateSubSamplingToUI();
            }
        },
        Qt::DirectConnection);
    auto& hub = UISignalsAndSlots::Instance();
    connect(
        &hub, &UISignalsAndSlots::ScanModeChanged, this,
        [this](size_t mode) {
            // Remembered in scan_mode_ as well as applied at once to the visibility of the spacing
            // controls.
            scan_mode_ = static_cast<int>(mode);
            ShowSpacingFor(scan_mode_);
        },
        Qt::DirectConnection);
    connect(
        &hub, &UISignalsAndSlots::UniformSpacingChanged, this,
        [this](bool spacing) {
            uniform_spacing_ = spacing;
            // Repainting is held back while the visibility changes, so the page is redrawn once in
            // its final layout.
            pages_[2]->setUpdatesEnabled(false);
            spacing_widget_->setVisible(spacing);
            pages_[2]->setUpdatesEnabled(true);
        },
        Qt::DirectConnection);
}

void ScanSensorLayout::ShowSpacingFor(int scanMode) {
    pages_[2]->setUpdatesEnabled(false);
    // Mode 0 hides the spacing controls, mode 2 shows them regardless of uniform spacing, and any
    // other mode shows them only while uniform_spacing_ is set.
    spacing_widget_->setVisible(scanMode != 0 && (uniform_spacing_ || scanMode == 2));
    pages_[2]->setUpdatesEnabled(true);
}

void ScanSensorLayout::CommitSpacing() {
    const auto model = Spacing();
    if (!model) {
        return;
    }
    // The box works in double, but the value is stored through a float, so an exact comparison
    // could report a change where there is none. A step from 0.1 to 0.10005 is within the
    // tolerance and is not sent.
    if (ChannelIdle() && std::fabs(spacing_box_->value() - model->value) > 0.0001) {
        model->value = static_cast<float>(spacing_box_->value());
        model->SendModelToBackend(nullptr);
    } else {
        // Reached when ChannelIdle() is false and also when the change is too small; in both cases
        // the widgets return to the model's value.
        UpdatePointSpacingToUI();
    }
}

void ScanSensorLayout::UpdatePointSpacingToUI() {
    const auto model = Spacing();
    if (!model) {
        return;
    }
    {
        const QSignalBlocker sliderBlock(spacing_slider_);
        const QSignalBlocker boxBlock(spacing_box_);
        // The range comes first here too, because slider and box both clamp a value to the limits
        // they have at that moment.
        spacing_slider_->setRange(ToMilli(model->value_min), ToMilli(model->value_max));
        spacing_slider_->setValue(ToMilli(model->value));
        spacing_box_->setRange(model->value_min, model->value_max);
        spacing_box_->setValue(model->value);
    }
    // An inactive model still shows its current spacing, but it cannot be edited.
    spacing_slider_->setEnabled(model->active);
    spacing_box_->setEnabled(model->active);
    for (QLabel* label : spacing_labels_) {
        label->setEnabled(model->active);
    }
}

void ScanSensorLayout::UpdateSubSamplingToUI() {
    const auto model = SubSampling();
    if (!model) {
        return;
    }
    const QSignalBlocker block(sub_sampling_);
    sub_sampling_->setChecked(model->sub_sampling_state);
}

// Reloads everything in one pass by calling the methods directly, not through the refresh table.
// The methods defined here return early without a model, so one missing model does not keep the
// remaining tabs from being updated.
void ScanSensorLayout::UpdateParametersToUI() {
    FillDevices();
    active_area_->UpdateActiveAreaToUI();
    active_area_->UpdateTransformationToUI();
    UpdateExposureToUI();
    UpdatePointSpacingToUI();
    UpdateSubSamplingToUI();
    available_point_->UpdateSensorAdvancedToUI();
    hdr_->UpdateHDRToUI();
}

}  // namespace Quorvane::ui
