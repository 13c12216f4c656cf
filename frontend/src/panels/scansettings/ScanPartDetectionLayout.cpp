/*
 * Builds the part detection settings and keeps them in step with their model. An edit looks the
 * model up, writes its field and sends the model if the exclusive channel is idle; otherwise the
 * widget goes back to the model's value. In the other direction the refresh table calls
 * UpdateParametersToUI, which fills the widgets from the model. The layout keeps no values of its
 * own, so what counts is always in the model.
 */
#include "panels/scansettings/ScanPartDetectionLayout.h"

#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "panels/scanmodels/PartDetectionParameterModel.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "shell/UISignalsAndSlots.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include <cmath>
#include <utility>

namespace Quorvane::ui {

using namespace scanpanel;

namespace {

using M = scan::PartDetectionParameterModel;

// Looked up at each use and not stored, so a change of device or project cannot leave an old model
// behind. It can be empty, and the callers here then return without touching a widget.
std::shared_ptr<M> Detection() {
    return ModelOf<M>(ScanPartDetectionLayout::kModelGuid);
}

// The box clamps whatever it is given: a model value of 12000 shows as 10000, and a negative one
// as 0 where the minimum is 0.
RibbonDoubleSpinBox* MakeSpin(QWidget* parent, double minimum) {
    auto* spin = new RibbonDoubleSpinBox(parent);
    spin->setDecimals(3);
    spin->setRange(minimum, 10000.0);
    return spin;
}

// The box rounds to three decimals, so a float 0.1, which is slightly more than 0.1 as a double,
// shows as 0.100. Signals are blocked so that filling the box does not look like an edit.
void SetSpin(QDoubleSpinBox* spin, float value) {
    const QSignalBlocker block(spin);
    spin->setValue(value);
}

void SetBox(QCheckBox* box, bool value) {
    const QSignalBlocker block(box);
    box->setChecked(value);
}

}  // namespace

// Build must come before Connect, which needs the widgets, and the table entry comes last, when a
// refresh can already find everything it fills.
ScanPartDetectionLayout::ScanPartDetectionLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel)
    : panel_(panel), refresh_(refresh) {
    // Without a panel the widgets are created with no parent.
    Build(panel ? panel->widget() : nullptr);
    Connect();
    refresh_[kModelGuid] = [this] { UpdateParametersToUI(); };
}

// The table's callback holds this, so it has to be gone before the layout is. clear() drops every
// entry of the table, not just the one set by the constructor.
ScanPartDetectionLayout::~ScanPartDetectionLayout() {
    refresh_.clear();
}

void ScanPartDetectionLayout::Build(QWidget* parent) {
    setContentsMargins(2, 2, 2, 2);
    // The switch stands outside settings_, which is disabled while detection is off; inside it the
    // user could not turn detection on again.
    enable_ = new RibbonCheckBox(tr("Enable"), parent);
    addWidget(enable_);
    settings_ = new QWidget(parent);
    auto* column = new QVBoxLayout(settings_);
    column->setContentsMargins(0, 0, 0, 0);

    auto* group = new QGroupBox(tr("Frame Of Reference"), settings_);
    group->setStyleSheet("QGroupBox::title{color:#eff0f1;}QGroupBox::title:disabled{color: #96999C;}");
    auto* groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->setSpacing(0);
    auto makeButton = [group](const QString& text, const char* icon) {
        auto* button = new RibbonButton(icon, text, QString(), true, Qt::ToolButtonTextUnderIcon, group);
        button->SetButtonGeometry(QSize(52, 76), QSize(45, 45), false);
        return button;
    };
    sensor_ = makeButton(tr("Sensor"), ":/app/app/large/sensor.png");
    part_ = makeButton(tr("Part"), ":/app/app/large/part.png");
    reference_ = new QButtonGroup(this);
    reference_->setExclusive(true);
    // The ids are the values stored in frame_of_reference: 0 for Sensor, 1 for Part. Changing them
    // changes what is sent.
    reference_->addButton(sensor_, 0);
    reference_->addButton(part_, 1);
    groupRow->addStretch(1);
    groupRow->addWidget(sensor_);
    groupRow->addWidget(part_);
    groupRow->addStretch(1);
    column->addWidget(group);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Puts label, control and unit into columns 0, 1 and 2; an empty unit leaves column 2 free.
    auto row = [this, grid](int index, const QString& label, QWidget* control, const QString& unit) {
        grid->addWidget(new RibbonLabel(label, settings_), index, 0);
        grid->addWidget(control, index, 1);
        if (!unit.isEmpty()) {
            grid->addWidget(new RibbonLabel(unit, settings_), index, 2);
        }
    };
    // The height may lie below zero, so this box starts at -10000; the other number boxes start at
    // 0.
    height_ = MakeSpin(settings_, -10000.0);
    row(0, tr("Height Threshold:"), height_, "mm");
    direction_ = new DisableScrollComboBox(settings_);
    // The order of the entries is the stored threshold_direction: Top is 0, Bottom is 1. Adding
    // them moves the index from -1 to 0, which sends nothing because Connect has not run yet.
    direction_->addItems({tr("Top"), tr("Bottom")});
    row(1, tr("Threshold Direction:"), direction_, QString());
    gap_width_ = MakeSpin(settings_, 0.0);
    row(2, tr("Gap Width:"), gap_width_, "mm");
    gap_length_ = MakeSpin(settings_, 0.0);
    row(3, tr("Gap Length:"), gap_length_, "mm");
    min_area_ = MakeSpin(settings_, 0.0);
    // Rows 4 and 5 are left empty. The unit begins with an invisible zero-width character, so the
    // label's text does not equal a plain "mm²".
    row(6, tr("Min Area:"), min_area_, QString::fromUtf8("\u200Cmm²"));
    max_length_ = MakeSpin(settings_, 0.0);
    row(7, tr("Max Part Length:"), max_length_, "mm");
    column->addLayout(grid);

    edge_ = new RibbonCheckBox(tr("Edge Filtering"), settings_);
    column->addWidget(edge_);
    // A child of settings_, so it is disabled along with the rest when detection is off; its
    // visibility follows the edge filtering switch.
    edge_frame_ = new QFrame(settings_);
    edge_frame_->setFrameShape(QFrame::Panel);
    edge_frame_->setFrameShadow(QFrame::Raised);
    auto* edgeGrid = new QGridLayout(edge_frame_);
    edgeGrid->setColumnStretch(0, 1);
    edgeGrid->setColumnStretch(1, 1);
    edgeGrid->addWidget(new RibbonLabel(tr("Preserve Interior Feature:"), edge_frame_), 0, 0);
    preserve_ = new RibbonCheckBox(QString(), edge_frame_);
    edgeGrid->addWidget(preserve_, 0, 1);
    edgeGrid->addWidget(new RibbonLabel(tr("Edge Filtering Width:"), edge_frame_), 1, 0);
    edge_width_ = MakeSpin(edge_frame_, 0.0);
    edgeGrid->addWidget(edge_width_, 1, 1);
    edgeGrid->addWidget(new RibbonLabel("mm", edge_frame_), 1, 2);
    edgeGrid->addWidget(new RibbonLabel(tr("Edge Filtering Length:"), edge_frame_), 2, 0);
    edge_length_ = MakeSpin(edge_frame_, 0.0);
    edgeGrid->addWidget(edge_length_, 2, 1);
    edgeGrid->addWidget(new RibbonLabel("mm", edge_frame_), 2, 2);
    column->addWidget(edge_frame_);
    addWidget(settings_);
}

void ScanPartDetectionLayout::Connect() {
    // Each widget is paired with a pointer to its model field, so a new switch or number needs one
    // more row here and one more line in UpdateParametersToUI.
    const std::pair<RibbonCheckBox*, bool M::*> toggles[] = {{enable_, &M::detection_enabled},
                                                             {edge_, &M::edge_filtering_enabled},
                                                             {preserve_, &M::preserve_interior_feature}};
    for (const auto& [box, field] : toggles) {
        ConnectToggle<M>(box, kModelGuid, field);
    }
    const std::pair<QDoubleSpinBox*, float M::*> numbers[] = {{height_, &M::height_threshold},
                                                              {gap_width_, &M::gap_width},
                                                              {gap_length_, &M::gap_length},
                                                              {min_area_, &M::min_area},
                                                              {max_length_, &M::max_part_length},
                                                              {edge_width_, &M::edge_filtering_width},
                                                              {edge_length_, &M::edge_filtering_length}};
    for (const auto& [spin, field] : numbers) {
        // The captures copy spin and field by name because structured bindings cannot be captured
        // directly before C++20. With spin as context, the connection ends when the box does.
        connect(
            spin, &QDoubleSpinBox::editingFinished, spin,
            [spin = spin, field = field] {
                const auto model = Detection();
                if (!model) {
                    return;
                }
                // Narrowed to float first, so it is compared in the precision the model stores.
                const auto value = static_cast<float>(spin->value());
                // editingFinished also comes when the box merely loses focus, so an unchanged
                // value must not send. With 5.0 in the model, 5.25 differs by 0.25 and is sent,
                // while 5.0 differs by 0 and is not.
                if (ChannelIdle() && std::fabs(value - (*model).*field) > 0.001f) {
                    (*model).*field = value;
                    model->SendModelToBackend(nullptr);
                } else {
                    // Reached when the channel is busy and also when the value is unchanged; in
                    // both cases the box shows the model's value again.
                    SetSpin(spin, (*model).*field);
                }
            },
            Qt::DirectConnection);
    }
    // This signal comes for a changed index whether the user or the program set it, so no
    // comparison with the model is made here.
    connect(
        direction_, QOverload<int>::of(&QComboBox::currentIndexChanged), direction_,
        [this](int index) {
            const auto model = Detection();
            if (!model) {
                return;
            }
            if (ChannelIdle()) {
                model->threshold_direction = index;
                model->SendModelToBackend(nullptr);
            } else {
                // Without the block, putting the old index back would run this handler a second
                // time.
                const QSignalBlocker block(direction_);
                direction_->setCurrentIndex(model->threshold_direction);
            }
        },
        Qt::DirectConnection);
    // idClicked comes from clicks and not from setChecked, so a refresh does not get here. A click
    // on the button already chosen does, and sends the model again.
    connect(
        reference_, &QButtonGroup::idClicked, reference_,
        [this](int id) {
            const auto model = Detection();
            if (!model) {
                return;
            }
            if (ChannelIdle()) {
                model->frame_of_reference = id;
                model->SendModelToBackend(nullptr);
            } else {
                // Any frame other than 0 counts as Part. Checking one button unchecks the other,
                // since the group is exclusive.
                const QSignalBlocker block(reference_);
                (model->frame_of_reference != 0 ? part_ : sensor_)->setChecked(true);
            }
        },
        Qt::DirectConnection);
}

// Without a project, a current job with a guid, or a model, it returns early and the widgets keep
// what they showed.
void ScanPartDetectionLayout::UpdateParametersToUI() {
    if (!Alive<FrontendProject>() || !FrontendProject::Instance().GetCurrentJob() ||
        FrontendProject::Instance().CurrentJob().GetGuid().empty()) {
        return;
    }
    const auto model = Detection();
    if (!model) {
        return;
    }
    SetBox(enable_, model->detection_enabled);
    // The click handler of the switch does not touch settings_, so the rest of the section is
    // enabled or disabled here, at the next refresh.
    settings_->setEnabled(model->detection_enabled);
    {
        // setChecked: a click into a disabled container would do nothing.
        const QSignalBlocker groupBlock(reference_);
        // The group and both buttons each send signals of their own, so blocking one of them would
        // not silence the others.
        const QSignalBlocker sensorBlock(sensor_);
        const QSignalBlocker partBlock(part_);
        (model->frame_of_reference != 0 ? part_ : sensor_)->setChecked(true);
    }
    if (Alive<UISignalsAndSlots>()) {
        // Sent at every refresh, changed or not. Detection on with the Part frame gives 1 and 1;
        // with detection off the first value is 0 and the frame is still passed on.
        emit UISignalsAndSlots::Instance().PointCloudPartDectionTypeChanged(
            model->detection_enabled ? 1u : 0u, static_cast<std::uint32_t>(model->frame_of_reference));
    }
    SetSpin(height_, model->height_threshold);
    // Set with its signals on: a changed index goes through the combo's handler.
    direction_->setCurrentIndex(model->threshold_direction);
    SetSpin(gap_width_, model->gap_width);
    SetSpin(gap_length_, model->gap_length);
    SetSpin(min_area_, model->min_area);
    SetSpin(max_length_, model->max_part_length);
    SetBox(edge_, model->edge_filtering_enabled);
    // Hidden rather than disabled while edge filtering is off; its boxes are still filled below,
    // so they are up to date when it appears.
    edge_frame_->setVisible(model->edge_filtering_enabled);
    SetBox(preserve_, model->preserve_interior_feature);
    SetSpin(edge_width_, model->edge_filtering_width);
    SetSpin(edge_length_, model->edge_filtering_length);
}

}  // namespace Quorvane::ui
