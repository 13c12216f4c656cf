/*
 * Runs the active area controls: a grid of minimum, value and maximum for four rows, the selection
 * buttons, and a folding panel of six transformation values. Edits go into the shared models and
 * from there to the backend or the view; the refresh callbacks write the models back into the
 * widgets. The buttons state their request as a number in roi_operation_type, which
 * UpdateActiveAreaToUI turns into captions, and the click handlers read those captions to choose
 * the next request.
 */
#include "panels/scansettings/ScanActiveAreaTab.h"

#include "command/CommandManager.h"
#include "command/ScanSettingCommands.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "panels/scanmodels/ActiveAreaModel.h"
#include "panels/scanmodels/SensorTransformationParameterModel.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace Quorvane::ui {

using namespace scanpanel;

namespace {

using AreaModel = scan::ActiveAreaModel;

// Looked up again at each use instead of being kept; callers test the result for null before using
// it.
std::shared_ptr<AreaModel> Area() {
    return ModelOf<AreaModel>(ScanActiveAreaTab::kActiveAreaGuid);
}
std::shared_ptr<scan::SensorTransformationParameterModel> Transformation() {
    return ModelOf<scan::SensorTransformationParameterModel>(ScanActiveAreaTab::kTransformationGuid);
}

// Without a live logic module the answer is false, so the controls count as writable.
bool ReadOnly() {
    return Alive<logic::LogicModule>() && logic::LogicModule::Instance().IsReadOnly();
}

// The model's value of box (row, column): its values are kept value, min, max.
AreaModel::BoundedValue& Field(AreaModel& model, int row, int column) {
    // Maps the grid's order of min, value, max to the model's order. Row 2, column 1 is a value,
    // so its index is 2 * 3 + 0 = 6.
    static constexpr int kModelColumn[] = {1, 0, 2};
    return model.*AreaModel::kValues[row * 3 + kModelColumn[column]];
}

void ShowBox(QDoubleSpinBox* box, double minimum, double maximum, double value) {
    // The blocker comes first because setRange alone can change the value and signal it. The range
    // precedes the value because setValue clamps to the range in force.
    const QSignalBlocker block(box);
    box->setRange(minimum, maximum);
    box->setValue(value);
}

// A new range moves the start's highest allowed value by the change; a new
// start lets the range reach the same far edge.
void LinkAreaEdge(AreaModel& model, int row, float v) {
    auto& xRange = model.x_field_view_cur.value;
    auto& meter = model.measurement_range_cur.value;
    switch (row) {
        case ScanActiveAreaTab::kXRange:
            // Computed before xRange is overwritten, as it needs the old range. With starts from 0
            // to 20 and a range of 100, typing 80 gives a highest start of 20 + 100 - 80 = 40, and
            // the far edge stays at 120.
            model.x_start_max.value =
                (model.x_start_max.value - model.x_start_min.value) + xRange - v + model.x_start_min.value;
            xRange = v;
            break;
        case ScanActiveAreaTab::kMeterRange:
            // The same rule for the other axis; again the old meter range must still be in place.
            model.z_start_max.value =
                (model.z_start_max.value - model.z_start_min.value) + meter - v + model.z_start_min.value;
            meter = v;
            break;
        case ScanActiveAreaTab::kXStart:
            model.x_start_cur.value = v;
            // With a highest start of 40 and a range of 80, typing a start of 30 gives a largest
            // range of 40 + 80 - 30 = 90, so the far edge is again 120. The range itself is left
            // alone.
            model.x_field_view_max.value =
                (model.x_start_max.value - model.x_start_min.value) + xRange - v + model.x_start_min.value;
            break;
        case ScanActiveAreaTab::kZStart:
            model.z_start_cur.value = v;
            model.measurement_range_max.value =
                (model.z_start_max.value - model.z_start_min.value) + meter - v + model.z_start_min.value;
            break;
        default:
            break;
    }
}

RibbonDoubleSpinBox* MakeBox(QWidget* parent) {
    auto* box = new RibbonDoubleSpinBox(parent);
    box->setDecimals(3);
    return box;
}

}  // namespace

// Sends the same request, 3, as a click on the select button while it reads Save. It does nothing
// when there is no model or the model cannot send.
void SaveRoiSelection() {
    const auto model = Area();
    if (model && model->CanSendToBackend()) {
        model->roi_operation_type = 3;
        model->SendModelToBackend(nullptr);
    }
}

ScanActiveAreaTab::ScanActiveAreaTab(ScanRefreshTable& refresh, QWidget* page, QVBoxLayout* section,
                                     QObject* parent)
    : QObject(parent) {
    Build(page, section);
    Connect();
    // Both callbacks capture this, so the tab has to exist for as long as the table may call them.
    refresh[kActiveAreaGuid] = [this] { UpdateActiveAreaToUI(); };
    refresh[kTransformationGuid] = [this] { UpdateTransformationToUI(); };
}

void ScanActiveAreaTab::Build(QWidget* page, QVBoxLayout* section) {
    // The cast is unchecked: the page must arrive with a QVBoxLayout already set.
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->setAlignment(Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    select_ = new QPushButton(tr("Select"), page);
    reset_ = new QPushButton(tr("Reset"), page);
    full_frame_ = new QPushButton(tr("Full Frame"), page);
    buttons->addWidget(select_);
    buttons->addWidget(reset_);
    buttons->addWidget(full_frame_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    note_ = new RibbonLabel(tr("*This action will disable sub-sampling!"), page);
    layout->addWidget(note_);
    layout->addSpacing(20);

    area_grid_ = new QWidget(page);
    auto* outer = new QHBoxLayout(area_grid_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    const QString heads[] = {tr("Min"), tr("Value"), tr("Max")};
    for (int c = 0; c < 3; ++c) {
        grid->addWidget(new RibbonLabel(heads[c], area_grid_), 0, c + 1, Qt::AlignCenter);
        grid->setColumnStretch(c + 1, 1);
    }
    const QString rows[] = {tr("X Range:"), tr("Meter Range:"), tr("X Start:"), tr("Z Start:")};
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new RibbonLabel(rows[r], area_grid_), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            area_[static_cast<std::size_t>(r * 3 + c)] = MakeBox(area_grid_);
            grid->addWidget(area_[static_cast<std::size_t>(r * 3 + c)], r + 1, c + 1);
        }
        grid->addWidget(new RibbonLabel("mm", area_grid_), r + 1, 4);
    }
    outer->addLayout(grid, 1);
    outer->addStretch(0);
    layout->addWidget(area_grid_);

    auto* transformRow = new QHBoxLayout;
    transformRow->addStretch(1);
    transform_button_ =
        new RibbonButton(QString(), tr("Transformation"), QString(), true, Qt::ToolButtonTextUnderIcon, page);
    transform_button_->SetIconOnly(true);
    transform_button_->setStyleSheet(
        "QToolButton{background-color:#6D6D6D;}QToolButton::checked{background-color:#6D6D6D;}");
    transform_button_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    transform_button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    transform_button_->setArrowType(Qt::DownArrow);
    transform_button_->setIconSize(QSize(4, 16));
    transformRow->addWidget(transform_button_);
    layout->addLayout(transformRow);
    layout->addStretch(1);

    // The panel belongs to the page's parent and sits in the section's layout, so it does not hide
    // along with the page. ShowTransformationOnTab has to do that.
    transform_panel_ = new QWidget(page->parentWidget());
    auto* transformGrid = new QGridLayout(transform_panel_);
    transformGrid->setColumnStretch(0, 1);
    transformGrid->setColumnStretch(1, 1);
    const QString axes[] = {tr("X Offset:"), tr("Y Offset:"), tr("Z Offset:"),
                            tr("X Angle:"),  tr("Y Angle:"),  tr("Z Angle:")};
    for (int i = 0; i < 6; ++i) {
        transformGrid->addWidget(new RibbonLabel(axes[i], transform_panel_), i, 0);
        auto* box = MakeBox(transform_panel_);
        // A wide starting range; UpdateTransformationToUI narrows it for the axes whose model
        // range is in use.
        box->setRange(-65535.0, 65535.0);
        transform_[static_cast<std::size_t>(i)] = box;
        transformGrid->addWidget(box, i, 1);
        transformGrid->addWidget(new RibbonLabel(i < 3 ? "mm" : "°", transform_panel_), i, 2);
    }
    section->addWidget(transform_panel_);
    section->setSpacing(0);
    transform_panel_->hide();
}

void ScanActiveAreaTab::Connect() {
    for (int r = 0; r < 4; ++r) {
        // Only the value column commits typed input. Qt emits editingFinished on loss of focus
        // too, even with nothing changed, so CommitAreaValues compares before it acts.
        connect(
            GetAreaBox(static_cast<Row>(r), kValue), &QDoubleSpinBox::editingFinished, this,
            [this] { CommitAreaValues(true); }, Qt::DirectConnection);
    }
    auto& hub = UISignalsAndSlots::Instance();
    connect(&hub, &UISignalsAndSlots::ROIPrimitiveChangeToUI, this, &ScanActiveAreaTab::SetAreaFromView,
            Qt::DirectConnection);
    connect(
        &hub, &UISignalsAndSlots::ShowFullImageSettingBtn, this, [this] { full_frame_->show(); },
        Qt::DirectConnection);
    connect(
        transform_button_, &QToolButton::toggled, this,
        [this](bool checked) {
            // The toggle can also arrive while another tab is in front; the panel then stays
            // hidden, and ShowTransformationOnTab brings it up later from the button's checked
            // state.
            transform_panel_->setVisible(checked && on_active_area_tab_);
            transform_button_->setArrowType(checked ? Qt::UpArrow : Qt::DownArrow);
        },
        Qt::DirectConnection);
    connect(select_, &QPushButton::clicked, this, &ScanActiveAreaTab::OnSelect, Qt::DirectConnection);
    connect(reset_, &QPushButton::clicked, this, &ScanActiveAreaTab::OnReset, Qt::DirectConnection);
    connect(
        full_frame_, &QPushButton::clicked, this,
        [] {
            const auto model = Area();
            if (model && model->CanSendToBackend()) {
                // Request 5 lies outside the numbers that UpdateActiveAreaToUI maps to captions,
                // so the other two buttons keep their texts.
                model->roi_operation_type = 5;
                model->SendModelToBackend(nullptr);
            }
        },
        Qt::DirectConnection);
    for (QDoubleSpinBox* box : transform_) {
        connect(box, &QDoubleSpinBox::editingFinished, this, &ScanActiveAreaTab::SendTransformation,
                Qt::DirectConnection);
    }
}

void ScanActiveAreaTab::ShowTransformationOnTab(bool activeAreaTab) {
    on_active_area_tab_ = activeAreaTab;
    transform_panel_->setVisible(activeAreaTab && transform_button_->isChecked());
}

namespace {

// A pending selection is saved before any other command goes.
void InstallSaveOnNextCommand() {
    if (Alive<command::CommandManager>()) {
        command::CommandManager::Instance().SetBusyHandler(&SaveRoiSelection, {command::ScanROICmd::kGuid});
    }
}

}  // namespace

void ScanActiveAreaTab::OnSelect() {
    const auto model = Area();
    if (!model || !model->CanSendToBackend()) {
        return;
    }
    // The caption serves as the state, so these texts must match those set in
    // UpdateActiveAreaToUI. Select sends 1, Save sends 3, and any other text sends 0.
    const QString text = select_->text();
    if (text == tr("Select")) {
        model->roi_operation_type = 1;
        model->SendModelToBackend(nullptr);
        InstallSaveOnNextCommand();
    } else {
        model->roi_operation_type = text == tr("Save") ? 3 : 0;
        model->SendModelToBackend(nullptr);
    }
}

void ScanActiveAreaTab::OnReset() {
    const auto model = Area();
    if (!model || !model->CanSendToBackend()) {
        return;
    }
    const QString text = reset_->text();
    // Reset sends 4; while a selection is open the same button reads Cancel and sends 2.
    model->roi_operation_type = text == tr("Reset") ? 4 : (text == tr("Cancel") ? 2 : 0);
    model->SendModelToBackend(nullptr);
}

// With edited false, all twelve boxes are copied into the model as they stand, for numbers that
// came from the view. With edited true, only the value column is read, and each changed row also
// moves the bound linked to it.
void ScanActiveAreaTab::CommitAreaValues(bool edited) {
    const auto model = Area();
    if (!model) {
        return;
    }
    if (!edited) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 3; ++c) {
                Field(*model, r, c).value =
                    static_cast<float>(GetAreaBox(static_cast<Row>(r), static_cast<Column>(c))->value());
            }
        }
        return;
    }
    model->roi_operation_type = 1;
    bool changed = false;
    for (int r = 0; r < 4; ++r) {
        const double typed = GetAreaBox(static_cast<Row>(r), kValue)->value();
        // The model holds floats and the box a double, so equal numbers can differ slightly. The
        // tolerance is a tenth of the box's smallest step of 0.001.
        if (std::fabs(typed - Field(*model, r, kValue).value) > 0.0001) {
            // Linking changes the maximum of another row but not its value, so the comparisons for
            // the rows still to come are not disturbed.
            LinkAreaEdge(*model, r, static_cast<float>(typed));
            changed = true;
        }
    }
    if (changed) {
        // Typed values wait for the save like a selection made in the view.
        InstallSaveOnNextCommand();
        // Shows the moved bounds in the boxes and, with the operation now at 1, turns the captions
        // to Save and Cancel. The signal after it passes the new numbers on to the view.
        UpdateActiveAreaToUI();
        emit UISignalsAndSlots::Instance().ROIUIChangeToPrimitive();
    }
}

void ScanActiveAreaTab::SetAreaFromView(const Bounds& xRange, const Bounds& meterRange, const Bounds& xStart,
                                        const Bounds& zStart) {
    // Listed in the order of the grid rows, since the loop index is used as the Row.
    const Bounds rows[] = {xRange, meterRange, xStart, zStart};
    for (int r = 0; r < 4; ++r) {
        const auto [value, minimum, maximum] = rows[r];
        ShowBox(GetAreaBox(static_cast<Row>(r), kValue), minimum, maximum, value);
        // A range of a single number pins the box, so the limit shown cannot be stepped or typed
        // away.
        ShowBox(GetAreaBox(static_cast<Row>(r), kMin), minimum, minimum, minimum);
        ShowBox(GetAreaBox(static_cast<Row>(r), kMax), maximum, maximum, maximum);
    }
    // Passing false stores the numbers without linking and returns before the signal to the view,
    // so a change made in the view is not echoed back to it. The model receives them as rounded by
    // the boxes to three decimals.
    CommitAreaValues(false);
}

void ScanActiveAreaTab::UpdateActiveAreaToUI() {
    const auto model = Area();
    if (!model) {
        return;
    }
    const int operation = model->roi_operation_type;
    // Only 1 means that a selection is open. Numbers 0 to 4 other than 1 restore the resting
    // captions, and anything else leaves them as they are.
    if (operation == 1) {
        select_->setText(tr("Save"));
        reset_->setText(tr("Cancel"));
    } else if (operation >= 0 && operation <= 4) {
        select_->setText(tr("Select"));
        reset_->setText(tr("Reset"));
    }
    emit UISignalsAndSlots::Instance().ShowROIPrimitives(operation == 1);
    const bool enabled = model->roi_editable;
    // In read-only mode the inputs are disabled, but the note and the transformation button follow
    // enabled alone, so the panel can still be unfolded and read.
    const bool editable = enabled && !ReadOnly();
    select_->setEnabled(editable);
    reset_->setEnabled(editable);
    // Each refresh hides the button again; the ShowFullImageSettingBtn signal is what shows it.
    full_frame_->hide();
    note_->setEnabled(enabled);
    transform_button_->setEnabled(enabled);
    area_grid_->setEnabled(editable);
    transform_panel_->setEnabled(editable);
    for (int r = 0; r < 4; ++r) {
        const auto& minimum = Field(*model, r, kMin);
        const auto& value = Field(*model, r, kValue);
        const auto& maximum = Field(*model, r, kMax);
        QDoubleSpinBox* minBox = GetAreaBox(static_cast<Row>(r), kMin);
        QDoubleSpinBox* valueBox = GetAreaBox(static_cast<Row>(r), kValue);
        QDoubleSpinBox* maxBox = GetAreaBox(static_cast<Row>(r), kMax);
        minBox->setEnabled(minimum.active);
        ShowBox(minBox, minimum.value, minimum.value, minimum.value);
        valueBox->setEnabled(value.active);
        ShowBox(valueBox, minimum.value, maximum.value, value.value);
        maxBox->setEnabled(maximum.active);
        ShowBox(maxBox, maximum.value, maximum.value, maximum.value);
    }
}

void ScanActiveAreaTab::SendTransformation() {
    const auto model = Transformation();
    if (!model) {
        return;
    }
    // While another command is pending the typed numbers are dropped, and the boxes go back to
    // what the model holds.
    if (!ChannelIdle()) {
        UpdateTransformationToUI();
        return;
    }
    bool stored = false;
    for (std::size_t i = 0; i < transform_.size(); ++i) {
        const double typed = transform_[i]->value();
        if (std::fabs(typed - model->axes[i].value) > 0.001) {
            model->axes[i].value = static_cast<float>(typed);
            stored = true;
        }
    }
    // All changed axes travel in one send, and leaving a box without a change sends nothing.
    if (stored) {
        model->SendModelToBackend(nullptr);
    }
}

void ScanActiveAreaTab::UpdateTransformationToUI() {
    const auto model = Transformation();
    if (!model) {
        return;
    }
    for (std::size_t i = 0; i < transform_.size(); ++i) {
        const QSignalBlocker block(transform_[i]);
        // The range has to be set before the value, which would otherwise be clamped to the old
        // limits. An axis whose range is not in use keeps the range it had.
        if (model->axis_ranges[i].use) {
            transform_[i]->setRange(model->axis_ranges[i].min, model->axis_ranges[i].max);
        }
        transform_[i]->setValue(model->axes[i].value);
        transform_[i]->setEnabled(model->axes[i].active);
    }
}

}  // namespace Quorvane::ui
