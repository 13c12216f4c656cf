/*
 * Builds the alignment form and keeps it in step with the alignment model in both directions. A
 * report runs the handler in the refresh table, which fills the widgets from the model with their
 * change signals blocked where an echo would send the model back. A user's edit travels the other
 * way: it is written to the model and sent, but only while the channel is idle; otherwise the form
 * is put back to the model's values. The polygon corners share one map of chosen devices, keyed by
 * corner number, which is broadcast to them after changes. Widgets must exist before they are
 * connected, and combos must be filled before a value is picked in them.
 */
#include "panels/scansettings/ScanAlignmentLayout.h"

#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "panels/scanmodels/AlignmentParameterModel.h"
#include "panels/scansettings/ClearLayout.h"
#include "panels/scansettings/MovingAlignmentProgressDlg.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "shell/UISignalsAndSlots.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::ui {

using namespace scanpanel;

namespace {

using Model = scan::AlignmentParameterModel;
using Record = scan::AlignmentTargetParams;

// Bar dimensions of any size the sensor may carry; the box never clamps them.
constexpr double kBarMaximum = 1000000.0;

// Looked up anew for each use rather than held, and the callers treat a null result as nothing to
// do.
std::shared_ptr<Model> Alignment() {
    return ModelOf<Model>(ScanAlignmentLayout::kModelGuid);
}

// The bar record of a type with the model's target.
Record& BarRecord(Model& model, int type) {
    // Type 0 ignores the target. Any other type, including -1 from a combo without a selection, is
    // decided by the target: 1 gives the moving bar, everything else the flat surface.
    if (type == 0) {
        return model.stationary_bar;
    }
    return model.target == 1 ? model.moving_bar : model.moving_flat_surface;
}

// Signals are blocked because clearing and refilling a combo changes its index, which would reach
// the edit handlers and send the model in the middle of a refresh.
void Fill(QComboBox* combo, const std::map<std::int32_t, std::string>& names, int current) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto& [key, name] : names) {
        combo->addItem(QString::fromStdString(name), key);
    }
    // The current number is a position, not a key: with three names, 2 picks the last one and 3
    // leaves the combo blank. Passing -1 also leaves it blank.
    combo->setCurrentIndex(current < combo->count() ? current : -1);
}

// Three decimals make the smallest typed step 0.001, well above the 0.0001 that the edit handler
// takes as no change.
RibbonDoubleSpinBox* BarBox(QWidget* parent) {
    auto* box = new RibbonDoubleSpinBox(parent);
    box->setDecimals(3);
    box->setRange(0.0, kBarMaximum);
    return box;
}

// Serves both the integer and the floating-point boxes. The signals stay blocked through the range
// changes too, since these can alter the value by themselves.
template <class Box, class T>
void ShowValue(Box* box, bool editable, T value) {
    const QSignalBlocker block(box);
    box->setEnabled(editable);
    // A value beyond the box's range would be clamped and written back.
    if (value > box->maximum()) {
        box->setMaximum(value);
    }
    // A count of -1, for instance, lowers the minimum from 0 to -1. A widened limit is kept, so
    // later typing is held to the wider range as well.
    if (value < box->minimum()) {
        box->setMinimum(value);
    }
    box->setValue(value);
}

}  // namespace

// The refresh handler is entered last, when the widgets it fills exist and are connected. The
// metatype has to be registered for a signal argument of this type to be queued.
ScanAlignmentLayout::ScanAlignmentLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel)
    : panel_(panel), refresh_(refresh) {
    qRegisterMetaType<PloygonCtrlComboIndex>("PloygonCtrlComboIndex");
    Build(panel ? panel->widget() : nullptr);
    Connect();
    refresh_[kModelGuid] = [this] { UpdateParametersToUI(); };
}

// The handler in the table captured this object and must not outlive it. The whole table is
// emptied, not just the entry for this model.
ScanAlignmentLayout::~ScanAlignmentLayout() {
    refresh_.clear();
}

// The order in which pages are added is part of the logic, because a stationary target number is
// used directly as the page index: 1 is the bar and 2 the polygon. A new page must not be put in
// between.
void ScanAlignmentLayout::Build(QWidget* parent) {
    type_label_ = new QLabel(tr("Type:"), parent);
    type_combo_ = new DisableScrollComboBox(parent);
    target_label_ = new QLabel(tr("Target:"), parent);
    stationary_target_ = new DisableScrollComboBox(parent);
    moving_target_ = new DisableScrollComboBox(parent);
    pages_ = new QStackedWidget(parent);
    pages_->setStyleSheet(".QWidget{background-color:#61656A;border:0px solid #61656A;}");

    // The blank page is shown for target 0 and for any index out of range.
    pages_->addWidget(new QWidget(pages_));
    auto* bar = new QFrame(pages_);
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setStyleSheet(".QWidget{background-color:#61656A;}");
    auto* barGrid = new QGridLayout(bar);
    barGrid->setContentsMargins(5, 2, 5, 2);
    height_ = BarBox(bar);
    width_ = BarBox(bar);
    hole_count_ = new RibbonSpinBox(bar);
    hole_count_->setRange(0, std::numeric_limits<int>::max());
    hole_diameter_ = BarBox(bar);
    hole_distance_ = BarBox(bar);
    dof_ = new DisableScrollComboBox(bar);
    hole_distance_label_ = new QLabel(tr("Hole Distance:"), bar);
    dof_label_ = new QLabel(tr("Degree Of Freedom:"), bar);
    // The hole distance and degree of freedom labels are members because they appear and disappear
    // with the alignment type; the other labels stay and need no handle. An empty unit still gets
    // a label, so each row fills all three columns.
    const std::tuple<QLabel*, QWidget*, const char*> rows[] = {
        {new RibbonLabel(tr("Height:"), bar), height_, "mm"},
        {new RibbonLabel(tr("Width:"), bar), width_, "mm"},
        {new RibbonLabel(tr("Hole Count:"), bar), hole_count_, ""},
        {new RibbonLabel(tr("Hole Diameter:"), bar), hole_diameter_, "mm"},
        {hole_distance_label_, hole_distance_, "mm"},
        {dof_label_, dof_, ""}};
    int row = 0;
    for (const auto& [label, control, unit] : rows) {
        barGrid->addWidget(label, row, 0);
        barGrid->addWidget(control, row, 1);
        barGrid->addWidget(new RibbonLabel(unit, bar), row, 2);
        ++row;
    }
    barGrid->setColumnStretch(0, 2);
    barGrid->setColumnStretch(1, 2);
    pages_->addWidget(bar);

    auto* polygon = new QWidget(pages_);
    auto* polygonLayout = new QVBoxLayout(polygon);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(tr("Number Of Corners"), polygon), 4);
    remove_corner_ = new RibbonButton(QString(), "-", QString(), true, Qt::ToolButtonTextOnly, polygon);
    remove_corner_->SetSmallStyle();
    // The text is more than a display: its change signal decides whether a corner may be removed,
    // so code that changes the number of corners must update it too.
    corner_count_ = new QLineEdit("0", polygon);
    corner_count_->setReadOnly(true);
    corner_count_->setAlignment(Qt::AlignCenter);
    add_corner_ = new RibbonButton(QString(), "+", QString(), true, Qt::ToolButtonTextOnly, polygon);
    add_corner_->SetSmallStyle();
    countRow->addWidget(remove_corner_);
    countRow->addWidget(corner_count_, 1);
    countRow->addWidget(add_corner_);
    polygonLayout->addLayout(countRow);
    auto* cornerFrame = new QFrame(polygon);
    cornerFrame->setFrameShape(QFrame::Panel);
    cornerFrame->setFrameShadow(QFrame::Raised);
    corner_frame_ = cornerFrame;
    corner_list_ = new QVBoxLayout(corner_frame_);
    corner_list_->setContentsMargins(5, 2, 5, 2);
    polygonLayout->addWidget(corner_frame_);
    polygonLayout->addStretch(1);
    pages_->addWidget(polygon);

    auto* other = new QWidget(pages_);
    auto* otherGrid = new QGridLayout(other);
    otherGrid->addWidget(new QLabel(tr("Diameter:"), other), 0, 0);
    otherGrid->addWidget(new QLineEdit(other), 0, 1);
    otherGrid->addWidget(new QLabel("mm", other), 0, 2);
    otherGrid->addWidget(new QLabel(tr("Height:"), other), 1, 0);
    otherGrid->addWidget(new QLineEdit(other), 1, 1);
    otherGrid->addWidget(new QLabel("mm", other), 1, 2);
    pages_->addWidget(other);

    align_ = new QPushButton(tr("Align"), parent);
    clear_ = new QPushButton(tr("Clear Alignment"), parent);
    advanced_ = new QWidget(parent);
    advanced_->setStyleSheet(".QWidget{background-color:#61656A;border:0px solid #61656A;}");
    auto* advancedLayout = new QVBoxLayout(advanced_);
    advancedLayout->addWidget(new QLabel(tr("Advanced"), advanced_));
    calibration_ = new RibbonCheckBox(tr("Encoder Or Speed Calibration"), advanced_);
    advancedLayout->addWidget(calibration_);

    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(type_label_, 2);
    typeRow->addWidget(type_combo_, 2);
    addLayout(typeRow);
    auto* targetRow = new QHBoxLayout;
    targetRow->setContentsMargins(0, 0, 0, 0);
    targetRow->addWidget(target_label_, 2);
    targetRow->addWidget(stationary_target_, 2);
    targetRow->addWidget(moving_target_, 2);
    addLayout(targetRow);
    addSpacing(5);
    addWidget(pages_);
    addWidget(advanced_);
    auto* buttons = new QHBoxLayout;
    buttons->addSpacing(30);
    buttons->addWidget(align_);
    buttons->addWidget(clear_);
    buttons->addSpacing(30);
    addLayout(buttons);
    // The form starts out as the stationary type until a report says otherwise.
    moving_target_->hide();
    advanced_->hide();
    // Set by hand because the initial "0" was written before the text's change signal was
    // connected.
    remove_corner_->setEnabled(false);
    ShowPage(0);
}

void ScanAlignmentLayout::Connect() {
    // A single handler is enough, since it reads type and target from the combos and does not care
    // which one changed. Refreshes do not come through here because Fill blocks the signals.
    for (QComboBox* combo : {type_combo_, stationary_target_, moving_target_}) {
        connect(
            combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { OnTypeOrTarget(); },
            Qt::DirectConnection);
    }
    // The clicked signal comes from the user and not from setChecked. On a busy channel the box
    // has already changed its tick, so the refresh is needed to take it back.
    connect(
        calibration_, &QCheckBox::clicked, this,
        [this](bool checked) {
            const auto model = Alignment();
            if (!model) {
                return;
            }
            if (!ChannelIdle()) {
                UpdateParametersToUI();
                return;
            }
            model->encoder_or_speed_calibration = checked;
            model->SendModelToBackend(nullptr);
        },
        Qt::DirectConnection);
    // A box edit counts only when it changes the shown record's value.
    const auto onEdit = [this](auto* box, auto Record::*field) {
        connect(
            box, &std::remove_pointer_t<decltype(box)>::editingFinished, this,
            [this, box, field] {
                const auto model = Alignment();
                if (!model) {
                    return;
                }
                const Record& record = BarRecord(*model, type_combo_->currentIndex());
                // editingFinished also comes when a box merely loses focus, and without this test
                // each pass through the form would send a command. Both sides are compared as
                // float, the precision StoreBar writes for lengths: 12.5 against 12.5 sends
                // nothing, 12.501 does.
                if (std::fabs(static_cast<float>(box->value()) - static_cast<float>(record.*field)) >
                    0.0001f) {
                    SlotTargetBarParamsChanged();
                }
            },
            Qt::DirectConnection);
    };
    onEdit(height_, &Record::height);
    onEdit(width_, &Record::width);
    onEdit(hole_count_, &Record::holes_count);
    onEdit(hole_diameter_, &Record::holes_diameter);
    onEdit(hole_distance_, &Record::holes_distance);
    // No comparison is needed here, as refreshes change this combo with its signals blocked.
    connect(
        dof_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        [this] { SlotTargetBarParamsChanged(); }, Qt::DirectConnection);
    // At exactly kMinCorners the button is off, which matches the check in RemoveCorner.
    connect(
        corner_count_, &QLineEdit::textChanged, this,
        [this](const QString& text) { remove_corner_->setEnabled(text.toInt() > kMinCorners); },
        Qt::DirectConnection);
    connect(
        add_corner_, &QToolButton::clicked, this,
        [this] {
            // Painting is held back while the corner is inserted and laid out, so the intermediate
            // sizes do not flicker. The panel may be null.
            QWidget* view = panel_ ? static_cast<QWidget*>(panel_) : nullptr;
            if (view) {
                view->setUpdatesEnabled(false);
            }
            AddCorner();
            // Sent after AddCorner, which connects the new corner to this signal; sent earlier,
            // the new corner would miss the devices already chosen.
            emit SignalComboIndexChanged(selection_);
            // Lets pending layout work finish before painting resumes. Other events can be handled
            // in here too, so the corners must already be in a consistent state.
            QCoreApplication::processEvents();
            if (view) {
                view->setUpdatesEnabled(true);
            }
        },
        Qt::DirectConnection);
    connect(
        remove_corner_, &QToolButton::clicked, this,
        [this] {
            QWidget* view = panel_ ? static_cast<QWidget*>(panel_) : nullptr;
            if (view) {
                view->setUpdatesEnabled(false);
            }
            RemoveCorner();
            // Handling one layout request can post another for the parent, so several passes are
            // made before the panel is painted again.
            for (int pass = 0; pass < 3; ++pass) {
                QCoreApplication::processEvents();
            }
            if (view) {
                view->setUpdatesEnabled(true);
            }
            // The removed corner's entry is gone from the map by now, which lets the remaining
            // corners offer its device again.
            emit SignalComboIndexChanged(selection_);
        },
        Qt::DirectConnection);
    connect(align_, &QPushButton::clicked, this, &ScanAlignmentLayout::SlotAlignClicked,
            Qt::DirectConnection);
    connect(clear_, &QPushButton::clicked, this, &ScanAlignmentLayout::SlotAlignClearClicked,
            Qt::DirectConnection);
}

// The list's item count is the corner count, so nothing but corners may be added to it, not even a
// spacer or stretch.
int ScanAlignmentLayout::CornerCount() const {
    return corner_list_->count();
}

// Gives null for an index outside the list and for an item that is not a corner, so callers check
// the result.
AlignmentPloygonCtrl* ScanAlignmentLayout::Corner(int index) const {
    QLayoutItem* item = corner_list_->itemAt(index);
    return item ? qobject_cast<AlignmentPloygonCtrl*>(item->widget()) : nullptr;
}

// Numbers start at 1: with two corners present the new one is 3, and 3 is its key in the selection
// map. The number stays valid for the corner's lifetime because corners are removed only from the
// end or all together.
void ScanAlignmentLayout::AddCorner() {
    corner_frame_->show();
    const qint64 n = CornerCount() + 1;
    corner_count_->setText(QString::number(n));
    auto* corner = new AlignmentPloygonCtrl(corner_frame_, n);
    corner_list_->addWidget(corner);
    selection_[n] = QString();
    connect(corner, &AlignmentPloygonCtrl::SignalPloygonCtrlComboChanged, this, [this, corner, n] {
        selection_[n] = corner->ChosenDevice();
        emit SignalComboIndexChanged(selection_);
    });
    // Connecting does not deliver the current selection. The caller has to emit the signal once it
    // has finished adding.
    connect(this, &ScanAlignmentLayout::SignalComboIndexChanged, corner,
            &AlignmentPloygonCtrl::SlotComboListChanged);
}

// The last corner's number equals the count, so with four corners the widget is at index 3 and its
// map entry has key 4. The minimum is checked here as well, independent of the button's state.
void ScanAlignmentLayout::RemoveCorner() {
    const int count = CornerCount();
    if (count <= kMinCorners) {
        return;
    }
    AlignmentPloygonCtrl* last = Corner(count - 1);
    selection_.remove(count);
    corner_list_->removeWidget(last);
    if (last) {
        // Its signals are cut first, so that nothing it emits while going away can put its entry
        // back into the map. Hiding and unparenting take it off the form at once, while
        // deleteLater leaves the deletion to the event loop.
        last->disconnect();
        last->hide();
        last->setParent(nullptr);
        last->deleteLater();
    }
    corner_count_->setText(QString::number(CornerCount()));
}

// The count text is left alone; the caller sets it with the new number of corners.
void ScanAlignmentLayout::ClearCorners() {
    ClearLayout(corner_list_);
    // Entries of corners that are gone would hide their sensors elsewhere.
    selection_.clear();
}

void ScanAlignmentLayout::ShowPage(int index) {
    if (index < 0 || index >= pages_->count()) {
        index = 0;
    }
    // A stacked widget asks for room for its largest page. Ignoring the size of the pages lets the
    // form shrink to the current one, which alone gets its normal policy back below.
    for (int i = 0; i < pages_->count(); ++i) {
        pages_->widget(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    pages_->setCurrentIndex(index);
    QWidget* page = pages_->widget(index);
    page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    page->resize(page->minimumSizeHint());
    page->adjustSize();
}

// Writes the record without looking at which boxes are enabled. A disabled box holds what ShowBar
// put there, so its field receives the displayed value.
void ScanAlignmentLayout::StoreBar(Record& record, bool withDof) const {
    record.height = static_cast<float>(height_->value());
    record.width = static_cast<float>(width_->value());
    record.holes_count = hole_count_->value();
    record.holes_diameter = static_cast<float>(hole_diameter_->value());
    record.holes_distance = static_cast<float>(hole_distance_->value());
    // A blank combo has no key to store, so the record keeps the one it had.
    if (withDof && dof_->currentIndex() >= 0) {
        record.dof_key = static_cast<std::int8_t>(dof_->currentData().toInt());
    }
}

// The degree of freedom combo must be filled before this runs, because the record's key is
// searched among its items. An unknown key leaves it blank, and StoreBar then does not overwrite
// the key.
void ScanAlignmentLayout::ShowBar(const Record& record, bool withDof) {
    ShowValue(height_, record.height_active, static_cast<double>(record.height));
    ShowValue(width_, record.width_active, static_cast<double>(record.width));
    ShowValue(hole_count_, record.holes_count_active, record.holes_count);
    ShowValue(hole_diameter_, record.holes_diameter_active, static_cast<double>(record.holes_diameter));
    ShowValue(hole_distance_, record.holes_distance_active, static_cast<double>(record.holes_distance));
    if (withDof) {
        const QSignalBlocker block(dof_);
        dof_->setEnabled(record.dof_active);
        dof_->setCurrentIndex(dof_->findData(static_cast<int>(record.dof_key)));
    }
}

// Writes the form into the model and leaves the sending to the caller. Null means there is nothing
// to send: either no model exists, or the channel is busy and the edits were replaced by the
// model's values. The action is 1 for aligning and 0 for a plain parameter edit.
std::shared_ptr<scan::AlignmentParameterModel> ScanAlignmentLayout::TakeEdits(int action) {
    const auto model = Alignment();
    if (!model) {
        return nullptr;
    }
    if (!ChannelIdle()) {
        UpdateParametersToUI();
        return nullptr;
    }
    model->action = action;
    model->type = type_combo_->currentIndex();
    if (model->type == 0) {
        model->target = stationary_target_->currentIndex();
        // Only target 1 shows the bar page for the stationary type; for other targets the boxes
        // may hold another record's values and must not be stored.
        if (model->target == 1) {
            StoreBar(model->stationary_bar, false);
        }
    } else if (model->type == 1) {
        // The moving target is not read from its combo here. The model keeps the one
        // OnTypeOrTarget stored, and it decides which of the two moving records is written.
        StoreBar(BarRecord(*model, 1), true);
    }
    return model;
}

void ScanAlignmentLayout::SlotAlignClicked() {
    const auto model = TakeEdits(1);
    if (!model) {
        return;
    }
    if (model->type == 0 && model->target == 2) {
        // The corners are read from the widgets only on Align, so coordinates typed earlier reach
        // the model at this point. The old list is cleared first, or repeated clicks would append
        // the same corners again.
        model->polygon_corners.clear();
        for (int i = 0; i < CornerCount(); ++i) {
            const AlignmentPloygonCtrl* corner = Corner(i);
            if (!corner) {
                continue;
            }
            const QString device = corner->ChosenDevice();
            // The order is z, x, sensor. A corner without a device is stored under the name "None"
            // rather than as an empty string.
            model->polygon_corners.push_back({corner->GetZ()->value(), corner->GetX()->value(),
                                              device.isEmpty() ? "None" : device.toStdString()});
        }
    } else if (model->type == 1) {
        ShowMovingAlignmentProgress();
    }
    model->SendModelToBackend(nullptr);
}

// Does not go through TakeEdits, so edits in the form are neither stored nor taken back. A click
// on a busy channel is dropped, and no widget needs restoring because a button holds no value.
void ScanAlignmentLayout::SlotAlignClearClicked() {
    const auto model = Alignment();
    if (model && ChannelIdle()) {
        model->action = 2;
        model->SendModelToBackend(nullptr);
    }
}

void ScanAlignmentLayout::SlotTargetBarParamsChanged() {
    if (const auto model = TakeEdits(0)) {
        model->SendModelToBackend(nullptr);
    }
}

// The target is read from the combo that belongs to the newly chosen type. Bar values are not
// stored, since the boxes still show the record of the previous choice.
void ScanAlignmentLayout::OnTypeOrTarget() {
    const auto model = Alignment();
    if (!model) {
        return;
    }
    if (!ChannelIdle()) {
        UpdateParametersToUI();
        return;
    }
    model->type = type_combo_->currentIndex();
    model->target = model->type == 1 ? moving_target_->currentIndex() : stationary_target_->currentIndex();
    model->SendModelToBackend(nullptr);
}

// Also serves as the undo for a refused edit, so it must restore each widget an edit may have
// changed and must not send anything itself.
void ScanAlignmentLayout::UpdateParametersToUI() {
    const auto model = Alignment();
    if (!model) {
        return;
    }
    const bool editable = model->alignment_enabled;
    for (QWidget* widget : std::initializer_list<QWidget*>{align_, clear_, type_label_, target_label_,
                                                           type_combo_, stationary_target_, pages_}) {
        widget->setEnabled(editable);
    }
    {
        const QSignalBlocker block(calibration_);
        calibration_->setChecked(model->encoder_or_speed_calibration);
    }
    Fill(type_combo_, model->type_show_names, model->type);
    // Row 1 is hidden in the drop-down but stays in the combo, so positions still equal type
    // numbers and a model of type 1 can be shown. It is hidden again each time because Fill
    // recreates the rows.
    if (auto* view = qobject_cast<QListView*>(type_combo_->view())) {
        view->setRowHidden(1, true);
    }
    // Filled without a selection; for type 1, ShowBar picks the entry by key afterwards.
    Fill(dof_, model->dof_show_names, -1);
    const int type = model->type;
    // The visible widgets depend on the type alone. With a type other than 0 or 1 both groups are
    // hidden and the blank page is shown.
    stationary_target_->setVisible(type == 0);
    hole_distance_label_->setVisible(type == 0);
    hole_distance_->setVisible(type == 0);
    moving_target_->setVisible(type == 1);
    advanced_->setVisible(type == 1);
    dof_label_->setVisible(type == 1);
    dof_->setVisible(type == 1);
    int page = 0;
    if (type == 1) {
        Fill(moving_target_, model->target_show_names, model->target);
        ShowBar(BarRecord(*model, 1), true);
        // A report that arrives while the progress dialog is current drives it to its final step.
        if (CurrentMovingAlignmentProgress()) {
            emit UISignalsAndSlots::Instance().MovingAlignmentProgress(100, 100);
        }
        page = 1;
    } else if (type == 0) {
        Fill(stationary_target_, model->target_show_names, model->target);
        page = model->target;
        if (model->target == 1) {
            ShowBar(model->stationary_bar, false);
        } else if (model->target == 2) {
            // The old corners must go first, because AddCorner numbers from the current count:
            // three entries then get the numbers 1 to 3 again instead of continuing after the old
            // ones.
            ClearCorners();
            corner_frame_->setVisible(!model->polygon_corners.empty());
            // This matters for an empty list, where the text becomes 0 and the frame stays hidden.
            // Otherwise AddCorner counts the text up again from 1 to the same number.
            corner_count_->setText(QString::number(model->polygon_corners.size()));
            for (const auto& entry : model->polygon_corners) {
                AddCorner();
                AlignmentPloygonCtrl* corner = Corner(CornerCount() - 1);
                if (!corner) {
                    break;
                }
                corner->GetX()->setValue(entry.x);
                corner->GetZ()->setValue(entry.z);
                corner->ChooseDevice(QString::fromStdString(entry.sensor));
                // Stores what the corner really shows after the choice, which need not be the name
                // in the model. The broadcast waits until the loop is done, so the corners receive
                // the complete map.
                selection_[corner->GetNumber()] = corner->ChosenDevice();
            }
            emit SignalComboIndexChanged(selection_);
        }
    }
    // Comes after the filling, because the page is sized from its contents and from which rows are
    // visible.
    ShowPage(page);
    emit signalUpdateAlignmentStates(model->aligned, QString::fromStdString(model->status_text));
}

}  // namespace Quorvane::ui
