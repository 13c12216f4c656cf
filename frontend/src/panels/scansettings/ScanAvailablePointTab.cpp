/*
 * Shows the advanced sensor model in a tab page and sends the user's edits back. The constructor
 * builds the controls and registers the refresh under kAdvancedGuid, so a model update runs
 * UpdateSensorAdvancedToUI, which fills the widgets with their signals blocked. An edit takes the
 * opposite path: SendSensorAdvanced copies the widgets into the shared model and sends it. When
 * the channel is not idle the edit is dropped and the widgets are filled from the model again.
 */
#include "panels/scansettings/ScanAvailablePointTab.h"

#include "common/desktop/RibbonInputs.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/SensorAdvancedParameterModel.h"
#include "panels/scansettings/ScanModelAccess.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace Quorvane::ui {

using namespace scanpanel;

namespace {

using Model = scan::SensorAdvancedParameterModel;

// The result can be null, so both users of it check before touching a widget.
std::shared_ptr<Model> Advanced() {
    return ModelOf<Model>(ScanAvailablePointTab::kAdvancedGuid);
}

// Puts one model value into a spin box without triggering a send. T is deduced from the range and
// from the value, so the two must have the same type.
template <class Box, class T>
void ShowValue(Box* box, const scan::RangeRecord<T>& range, bool active, T value) {
    const QSignalBlocker block(box);
    // The range has to be set before the value because setValue clamps to the current limits: with
    // an old maximum of 255, a new value of 500 would end up as 255. Without range.use the limits
    // already on the box stay in force.
    if (range.use) {
        box->setRange(range.min, range.max);
    }
    box->setEnabled(active);
    box->setValue(value);
}

// Rows follow the ascending keys of the map, and the keys themselves are not stored in the items.
// current is a row number, so it stands for a key as long as the keys run 0, 1, 2 without gaps.
// Signals are blocked because clearing and refilling change the current index, which would
// otherwise send the model.
void FillCombo(QComboBox* combo, const std::map<std::int32_t, std::string>& names, int current) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto& [key, name] : names) {
        combo->addItem(QString::fromStdString(name));
    }
    combo->setCurrentIndex(current);
}

}  // namespace

// The page must already have a QVBoxLayout, since its layout is cast without a check. The refresh
// entry captures this, so it must not be called once the tab is gone.
ScanAvailablePointTab::ScanAvailablePointTab(ScanRefreshTable& refresh, QWidget* page, QObject* parent)
    : QObject(parent) {
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    auto* materialRow = new QHBoxLayout;
    material_ = new DisableScrollComboBox(page);
    materialRow->addWidget(material_, 1);
    materialRow->addStretch(1);
    layout->addLayout(materialRow);

    spot_frame_ = new QFrame(page);
    spot_frame_->setFrameShape(QFrame::Panel);
    spot_frame_->setFrameShadow(QFrame::Raised);
    auto* grid = new QGridLayout(spot_frame_);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setColumnStretch(1, 1);
    // A maximum of 0 means that no limit is set here. The two width boxes use this and take their
    // limits from the model at refresh.
    auto spin = [this](int maximum) {
        auto* box = new RibbonSpinBox(spot_frame_);
        if (maximum > 0) {
            box->setRange(0, maximum);
        }
        return box;
    };
    spot_threshold_ = spin(255);
    width_max_ = spin(0);
    width_min_ = spin(0);
    spot_selection_ = new DisableScrollComboBox(spot_frame_);
    analog_ = spin(65535);
    digital_ = new RibbonDoubleSpinBox(spot_frame_);
    digital_->setRange(0, 65535);
    sensitivity_ = spin(65535);
    threshold_ = spin(65535);
    // A null control marks a heading row that has a label only.
    const std::pair<QString, QWidget*> rows[] = {{tr("Spot Threshold:"), spot_threshold_},
                                                 {tr("Spot Width Max:"), width_max_},
                                                 {tr("Spot Width Min:"), width_min_},
                                                 {tr("Spot Selection:"), spot_selection_},
                                                 {tr("Camera Gain"), nullptr},
                                                 {tr("Analog:"), analog_},
                                                 {tr("Digital:"), digital_},
                                                 {tr("Dynamic Exposure"), nullptr},
                                                 {tr("Sensitivity:"), sensitivity_},
                                                 {tr("Threshold:"), threshold_}};
    // Counting starts at 1, which puts Spot Threshold on row 1 and Camera Gain on row 5, the first
    // hidden one. Adding or removing a row above Camera Gain also means moving the limit of 5 used
    // in the loop.
    int row = 1;
    for (const auto& [text, control] : rows) {
        auto* label = new QLabel(text, spot_frame_);
        grid->addWidget(label, row, 0);
        if (control) {
            grid->addWidget(control, row, 1);
        }
        // The camera gain and dynamic exposure rows are not offered.
        if (row >= 5) {
            // Hidden controls still exist and take part in refreshing and sending, so they must
            // not be left uncreated.
            label->hide();
            if (control) {
                control->hide();
            }
        }
        ++row;
    }
    layout->addWidget(spot_frame_);
    layout->addStretch(1);

    for (QComboBox* combo : {material_, spot_selection_}) {
        connect(
            combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { SendSensorAdvanced(); }, Qt::DirectConnection);
    }
    // editingFinished comes once at the end of an edit, so typing 120 sends one model and not one
    // each for 1, 12 and 120.
    for (QSpinBox* box : {spot_threshold_, width_max_, width_min_, analog_, sensitivity_, threshold_}) {
        connect(box, &QSpinBox::editingFinished, this, &ScanAvailablePointTab::SendSensorAdvanced,
                Qt::DirectConnection);
    }
    connect(digital_, &QDoubleSpinBox::editingFinished, this, &ScanAvailablePointTab::SendSensorAdvanced,
            Qt::DirectConnection);
    refresh[kAdvancedGuid] = [this] { UpdateSensorAdvancedToUI(); };
}

// Connected to the edit signals of all the controls, so it does not know which one changed and
// goes through the whole set each time.
void ScanAvailablePointTab::SendSensorAdvanced() {
    const auto model = Advanced();
    if (!model) {
        return;
    }
    // The model is left untouched here; refilling the widgets takes the rejected edit off the
    // screen.
    if (!ChannelIdle()) {
        UpdateSensorAdvancedToUI();
        return;
    }
    // An empty material list has index -1, and the model then keeps its material.
    if (material_->currentIndex() >= 0) {
        model->material = material_->currentIndex();
    }
    // A changed value takes the spot-settings flag as its enabled flag; the
    // others keep theirs as the sensor gave them.
    const bool spotSettings = model->material_active;
    const struct {
        QSpinBox* box;
        std::int32_t Model::*value;
        bool Model::*active;
    } integers[] = {{spot_threshold_, &Model::spot_threshold, &Model::spot_threshold_active},
                    {width_max_, &Model::spot_width_max, &Model::spot_width_max_active},
                    {width_min_, &Model::spot_width_min, &Model::spot_width_min_active},
                    {analog_, &Model::analog, &Model::analog_active},
                    {sensitivity_, &Model::sensitivity, &Model::sensitivity_active},
                    {threshold_, &Model::threshold, &Model::threshold_active}};
    // Pointers to members let one loop handle each box with its own value and flag. If the model
    // holds a spot threshold of 80 and the box shows 90, the value becomes 90 and its flag takes
    // material_active, while a box that still matches is skipped together with its flag.
    for (const auto& integer : integers) {
        if (integer.box->value() != (*model).*integer.value) {
            (*model).*integer.value = integer.box->value();
            (*model).*integer.active = spotSettings;
        }
    }
    // The model stores a float and the box a double, so equality would report false changes: 0.1f
    // read as a double is off from 0.1 by about 0.0000000015, far below the tolerance.
    if (std::fabs(digital_->value() - model->digital) > 0.0001) {
        model->digital = static_cast<float>(digital_->value());
        model->digital_active = spotSettings;
    }
    // An empty combo chooses nothing.
    const int selection = spot_selection_->currentIndex();
    // The row number is used as the key, so it is stored only when the model lists such a key.
    if (selection >= 0 && model->spot_selection_keys.count(selection) != 0) {
        model->spot_selection = selection;
        model->spot_selection_active = spotSettings;
    }
    model->SendModelToBackend(nullptr);
}

void ScanAvailablePointTab::UpdateSensorAdvancedToUI() {
    const auto model = Advanced();
    if (!model) {
        return;
    }
    FillCombo(material_, model->material_names, model->material);
    // A disabled frame disables its children whatever their own flags say, so material_active
    // overrides the flags applied below. The material combo sits outside the frame and stays
    // usable.
    spot_frame_->setEnabled(model->material_active);
    ShowValue(spot_threshold_, model->spot_threshold_range, model->spot_threshold_active,
              model->spot_threshold);
    ShowValue(analog_, model->analog_range, model->analog_active, model->analog);
    ShowValue(digital_, model->digital_range, model->digital_active, model->digital);
    ShowValue(sensitivity_, model->sensitivity_range, model->sensitivity_active, model->sensitivity);
    FillCombo(spot_selection_, model->spot_selection_names, model->spot_selection);
    spot_selection_->setEnabled(model->spot_selection_active);
    if (auto* view = qobject_cast<QListView*>(spot_selection_->view())) {
        const auto mode = ModelOf<scan::ScanModelParameterModel>(kScanModeGuid);
        // Row 4 is hidden in scan mode 1 and shown otherwise, also when there is no scan mode
        // model. Hiding does not renumber the rows, so the indexes still match the selection keys.
        view->setRowHidden(4, mode && mode->scan_mode == 1);
    }
    ShowValue(width_max_, model->spot_width_max_range, model->spot_width_max_active, model->spot_width_max);
    ShowValue(width_min_, model->spot_width_min_range, model->spot_width_min_active, model->spot_width_min);
    ShowValue(threshold_, model->threshold_range, model->threshold_active, model->threshold);
}

}  // namespace Quorvane::ui
