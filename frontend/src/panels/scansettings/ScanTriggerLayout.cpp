/*
 * Builds the trigger form, a source selector above a stack of four pages with a shared external
 * input box below, and ties it to a parameter model. Edits are written to the model and sent to
 * the backend while the channel is idle; on a busy channel the control is set back.
 * UpdateParametersToUI carries the model to the widgets and emits the source position and the
 * highest frame rate. The model stores the source as a code, not a position, so both directions
 * translate through its source_keys map. Signals from the shared hub change the spacing units,
 * hide spacing rows and deliver debug pulses, which are turned into log text.
 */
#include "panels/scansettings/ScanTriggerLayout.h"

#include "common/desktop/ErrorObject.h"
#include "common/desktop/RibbonInputs.h"
#include "panels/scanmodels/TriggerParameterModel.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "panels/scansettings/SliderSpinPair.h"
#include "shell/UISignalsAndSlots.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <array>
#include <cmath>
#include <map>

namespace Quorvane::ui {

using namespace scanpanel;

namespace {

// Can return null, in which case the handlers and the refresh do nothing.
std::shared_ptr<scan::TriggerParameterModel> Trigger() {
    return ModelOf<scan::TriggerParameterModel>(kTriggerGuid);
}

// The position in the sensor's source list that holds code; -1 when none does.
int PositionOfCode(const std::map<int, int>& keys, int code) {
    // The map runs from position to code, so the reverse way is a search. With {0: 4, 1: 9}, code
    // 9 gives 1 and code 5 gives -1. If a code appears twice the lowest position wins, as std::map
    // iterates in key order.
    for (const auto& [position, key] : keys) {
        if (key == code) {
            return position;
        }
    }
    return -1;
}

QHBoxLayout* Row() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// Wraps the row in a widget, because a bare layout cannot be hidden. The layout comes back through
// row, for the caller to fill.
QWidget* RowWidget(QWidget* parent, QHBoxLayout*& row) {
    auto* widget = new QWidget(parent);
    row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    return widget;
}

}  // namespace

// Writes one line per pulse: stamp, offset from the start of its group, and value, the last two
// padded to five characters. groupStart is read and updated, so a caller that keeps it lets a
// group run on from one batch to the next.
QString BuildDebugPulseText(const std::vector<command::DebugExternalSignalPulseTypePtr>& pulses,
                            std::uint64_t& groupStart) {
    QString text;
    bool first = true;
    for (const auto& pulse : pulses) {
        if (!pulse) {
            continue;
        }
        const std::uint64_t stamp = pulse->first;
        // The distance is taken from the group's start, not from the previous pulse. From
        // groupStart 0, stamp 100000 opens a group with offset 0, 100020 joins it with offset 20,
        // and 160100 is 60100 away and opens the next. The subtraction is unsigned, so a stamp
        // before groupStart wraps to a huge number and opens a group too.
        if (stamp - groupStart > 50000) {
            groupStart = stamp;
            text += "\r\n\r\n";
        } else if (!first) {
            // Skipped for the first pulse written, so a batch that continues a group does not
            // begin with a line break.
            text += "\r\n";
        }
        first = false;
        text += QString::number(stamp) + "-------" + QString("%1").arg(stamp - groupStart, 5) + ":" +
                QString("%1").arg(static_cast<int>(pulse->second), 5);
    }
    return text;
}

ScanTriggerLayout::ScanTriggerLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel)
    : panel_(panel), refresh_(refresh) {
    // The widgets must exist before the handlers and hub connections below use them.
    BuildWidgets(panel ? panel->widget() : nullptr);
    ConnectHandlers();
    // The hub is touched only while it exists. Passing this as the context object makes Qt cut
    // these connections when the layout is destroyed.
    if (Alive<UISignalsAndSlots>()) {
        auto& hub = UISignalsAndSlots::Instance();
        connect(
            &hub, &UISignalsAndSlots::UpdatePointGenType, this,
            [this](bool rotational) {
                // ScanSurfaceGenerationLayout sends this after its refresh. Only the three spacing
                // labels change; the numbers are not converted.
                for (QLabel* unit : spacing_units_) {
                    unit->setText(rotational ? QString::fromUtf8("°") : tr("mm"));
                }
            },
            Qt::DirectConnection);
        connect(
            &hub, &UISignalsAndSlots::ScanModeChanged, this,
            [this](size_t mode) {
                // The encoder page keeps its spacing in every mode; only the external and software
                // rows depend on it. Both stay as built until the first signal arrives.
                external_spacing_row_->setVisible(mode == 2);
                software_spacing_row_->setVisible(mode == 2);
            },
            Qt::DirectConnection);
        // With the default connection type, a signal raised on another thread is queued to this
        // object's thread, whereas the two direct connections above run on the thread that emits.
        connect(&hub, &UISignalsAndSlots::DebugExternalSignal, this, &ScanTriggerLayout::UpdateDebugSignals);
    }
    refresh_[kTriggerGuid] = [this] { UpdateParametersToUI(); };
}

// The table holds a callback that captures this, so it is emptied before the object goes.
ScanTriggerLayout::~ScanTriggerLayout() {
    refresh_.clear();
}

QWidget* ScanTriggerLayout::GetReverseSpinBox() const {
    return reverse_spin_;
}

// Fills row with label, slider, spin box and unit, and returns the object that joins slider and
// spin box. row must really be a QHBoxLayout, as it is for the callers here. unit is optional:
// pass null when the unit text never changes, as for the frame rate.
SliderSpinPair* ScanTriggerLayout::MakePair(QWidget* parent, int scale, QLayout* row, const QString& label,
                                            QLabel** unit, const QString& unitText) {
    auto* box = qobject_cast<QHBoxLayout*>(row);
    auto* slider = new DisableScrollSlider(Qt::Horizontal, parent);
    auto* spin = new RibbonDoubleSpinBox(parent);
    spin->setDecimals(3);
    box->addWidget(new QLabel(label, parent));
    box->addWidget(slider, 1);
    box->addWidget(spin);
    auto* unitLabel = new QLabel(unitText, parent);
    box->addWidget(unitLabel);
    if (unit) {
        *unit = unitLabel;
    }
    return new SliderSpinPair(slider, spin, scale, this);
}

void ScanTriggerLayout::BuildWidgets(QWidget* parent) {
    auto* sourceRow = Row();
    sourceRow->addWidget(new QLabel(tr("Source:"), parent));
    source_combo_ = new DisableScrollComboBox(parent);
    source_combo_->setObjectName("trigger_source_combo");
    // The position of an item is also the index of its page and the number that
    // UpdateParametersToUI compares source with, so items and pages must keep the same order.
    source_combo_->addItems({tr("Time"), tr("Encoder"), tr("External input"), tr("Software")});
    sourceRow->addWidget(source_combo_, 1);
    sourceRow->addStretch(1);
    addLayout(sourceRow);

    pages_ = new QStackedWidget(parent);
    // Reused as the out parameter of three MakePair calls; each result is pushed into
    // spacing_units_ before the next call overwrites it.
    QLabel* unit = nullptr;

    auto* timePage = new QWidget;
    auto* timeLayout = new QVBoxLayout(timePage);
    timeLayout->setContentsMargins(2, 2, 2, 2);
    auto* rateRow = Row();
    frame_rate_ = MakePair(timePage, 1000, rateRow, tr("Frame Rate:"), nullptr, tr("Hz"));
    timeLayout->addLayout(rateRow);
    time_gate_ = new RibbonCheckBox(tr("Gate on External Input"), timePage);
    timeLayout->addWidget(time_gate_);
    timeLayout->addStretch();

    auto* encoderPage = new QWidget;
    auto* encoderLayout = new QVBoxLayout(encoderPage);
    encoderLayout->setContentsMargins(2, 2, 2, 2);
    auto* spacingRow = Row();
    encoder_spacing_ = MakePair(encoderPage, 1000, spacingRow, tr("Spacing:"), &unit, tr("mm"));
    spacing_units_.push_back(unit);
    encoderLayout->addLayout(spacingRow);
    auto* behaviorRow = Row();
    behaviorRow->addWidget(new QLabel(tr("Behavior:"), encoderPage), 1);
    behavior_combo_ = new DisableScrollComboBox(encoderPage);
    // The index is stored as encoder_behavior. The third item, 2, is the one that brings up the
    // reverse distance row.
    behavior_combo_->addItems({tr("Ingnore Backward"), tr("Track Backward"), tr("Bi-Derectinal")});
    behaviorRow->addWidget(behavior_combo_, 1);
    encoderLayout->addLayout(behaviorRow);
    QHBoxLayout* reverseLayout = nullptr;
    reverse_row_ = RowWidget(encoderPage, reverseLayout);
    reverseLayout->addWidget(new QLabel(tr("Reverse Distance:"), reverse_row_), 4);
    reverse_mode_combo_ = new DisableScrollComboBox(reverse_row_);
    reverse_mode_combo_->addItems({tr("Custom"), tr("Auto")});
    reverseLayout->addWidget(reverse_mode_combo_, 1);
    auto* reverseSpin = new RibbonDoubleSpinBox(reverse_row_);
    reverseSpin->setDecimals(8);
    // Later methods cast this member back to QDoubleSpinBox, so it must keep pointing at one.
    reverse_spin_ = reverseSpin;
    reverseLayout->addWidget(reverseSpin, 2);
    reverseLayout->addWidget(new QLabel(tr("mm"), reverse_row_));
    encoderLayout->addWidget(reverse_row_);
    encoder_gate_ = new RibbonCheckBox(tr("Gate on External Input"), encoderPage);
    encoderLayout->addWidget(encoder_gate_);
    encoderLayout->addStretch();

    auto* externalPage = new QWidget;
    auto* externalLayout = new QVBoxLayout(externalPage);
    externalLayout->setContentsMargins(2, 2, 2, 2);
    QHBoxLayout* externalRow = nullptr;
    external_spacing_row_ = RowWidget(externalPage, externalRow);
    external_spacing_ = MakePair(external_spacing_row_, 1000, externalRow, tr("Spacing:"), &unit, tr("mm"));
    spacing_units_.push_back(unit);
    externalLayout->addWidget(external_spacing_row_);
    auto* unitsRow = Row();
    unitsRow->addWidget(new QLabel(tr("Units:"), externalPage));
    units_combo_ = new DisableScrollComboBox(externalPage);
    // Index 1 means millimetres; the refresh relabels the delay unit by the same number.
    units_combo_->addItems({QString::fromUtf8("μs(Time)"), tr("mm(Encoder)")});
    unitsRow->addWidget(units_combo_);
    externalLayout->addLayout(unitsRow);
    auto* delayRow = Row();
    trigger_delay_ = MakePair(externalPage, 1, delayRow, tr("Trigger Delay:"), &delay_unit_label_, tr("us"));
    externalLayout->addLayout(delayRow);
    externalLayout->addStretch();

    auto* softwarePage = new QWidget;
    auto* softwareLayout = new QVBoxLayout(softwarePage);
    softwareLayout->setContentsMargins(0, 5, 0, 10);
    QHBoxLayout* softwareRow = nullptr;
    software_spacing_row_ = RowWidget(softwarePage, softwareRow);
    software_spacing_ = MakePair(software_spacing_row_, 1000, softwareRow, tr("Spacing:"), &unit, tr("mm"));
    spacing_units_.push_back(unit);
    softwareLayout->addWidget(software_spacing_row_);
    software_gate_ = new RibbonCheckBox(tr("Gate on External Input"), softwarePage);
    softwareLayout->addWidget(software_gate_);
    softwareLayout->addStretch();

    for (QWidget* page : {timePage, encoderPage, externalPage, softwarePage}) {
        pages_->addWidget(page);
    }
    addWidget(pages_);

    // One box serves several sources, so it sits below the stack and not on a page. It starts
    // hidden, and the refresh shows it when the gate of the current source is on.
    external_widget_ = new QWidget(parent);
    auto* externalInput = new QVBoxLayout(external_widget_);
    externalInput->setContentsMargins(0, 0, 0, 0);
    auto* filterRow = Row();
    filterRow->addWidget(new QLabel(tr("Filter Width:"), external_widget_), 1);
    filter_width_ = new RibbonSpinBox(external_widget_);
    // The upper limit is repeated in UpdateParametersToUI, where the model's value is cut to it;
    // change both together.
    filter_width_->setRange(0, 100000000);
    filterRow->addWidget(filter_width_, 1);
    filterRow->addWidget(new QLabel(tr("us"), external_widget_));
    externalInput->addLayout(filterRow);
    debug_enable_ = new RibbonCheckBox(tr("Debug Enable"), external_widget_);
    externalInput->addWidget(debug_enable_);
    addWidget(external_widget_);
    external_widget_->hide();

    ShowPage(0);
    frame_rate_->GetSlider()->setValue(0);
}

// Only the shown page keeps a policy that counts towards the stack's size, so the form is as high
// as that page needs. There is no fallback for an unknown index: callers must pass 0 to 3.
void ScanTriggerLayout::ShowPage(int index) {
    for (int page = 0; page < pages_->count(); ++page) {
        pages_->widget(page)->setSizePolicy(page == index ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                            page == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    if (QWidget* shown = pages_->widget(index)) {
        shown->resize(shown->minimumSizeHint());
        shown->adjustSize();
    }
    pages_->setCurrentIndex(index);
}

// Shared commit rule of the five slider pairs, with field naming the model member. On a busy
// channel the pair returns to the stored value and nothing is sent.
void ScanTriggerLayout::NumberRule(SliderSpinPair* pair, float scan::TriggerParameterModel::*field,
                                   double value) {
    const auto model = Trigger();
    if (!model) {
        return;
    }
    // The model stores floats, so the input is narrowed before the comparison; otherwise rounding
    // alone could count as a difference.
    const float typed = static_cast<float>(value);
    if (!ChannelIdle()) {
        pair->SetValue((*model).*field);
        return;
    }
    // With 12.5 stored, 12.501 is sent, while committing 12.5 again causes no traffic.
    if (std::fabs(typed - (*model).*field) > 0.0001f) {
        (*model).*field = typed;
        model->SendModelToBackend(nullptr);
    }
}

void ScanTriggerLayout::ConnectHandlers() {
    using M = scan::TriggerParameterModel;
    connect(source_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const auto model = Trigger();
        if (!model) {
            return;
        }
        if (ChannelIdle()) {
            // Turns the position into the sensor's code: with {0: 4, 1: 9}, picking item 1 stores
            // 9. A position without an entry leaves trigger_source as it was, and the model is
            // sent all the same.
            if (const auto option = model->source_keys.find(index); option != model->source_keys.end()) {
                model->trigger_source = option->second;
            }
            model->SendModelToBackend(nullptr);
            return;
        }
        const QSignalBlocker block(source_combo_);
        // The combo needs a position, so the stored code is translated back. If it has none, the
        // combo is left alone.
        const int back = PositionOfCode(model->source_keys, model->trigger_source);
        if (back >= 0) {
            source_combo_->setCurrentIndex(back);
        }
    });
    // A new number needs a row here and its SetRange and SetValue in UpdateParametersToUI.
    const std::array<std::pair<SliderSpinPair*, float M::*>, 5> pairs{{
        {frame_rate_, &M::frame_rate},
        {encoder_spacing_, &M::encoder_spacing},
        {external_spacing_, &M::external_spacing},
        {trigger_delay_, &M::trigger_delay},
        {software_spacing_, &M::software_spacing},
    }};
    for (const auto& [pair, field] : pairs) {
        pair->commit = [this, pair = pair, field = field](double value) { NumberRule(pair, field, value); };
    }
    const std::array<std::pair<RibbonCheckBox*, bool M::*>, 4> toggles{{
        {time_gate_, &M::time_gate},
        {encoder_gate_, &M::encoder_gate},
        {software_gate_, &M::software_gate},
        {debug_enable_, &M::debug_enable},
    }};
    for (const auto& [box, field] : toggles) {
        // clicked is used because setChecked does not emit it, so only the user can start this
        // handler.
        connect(box, &QCheckBox::clicked, this, [box = box, field = field](bool checked) {
            const auto model = Trigger();
            if (!model) {
                return;
            }
            if (ChannelIdle()) {
                (*model).*field = checked;
                model->SendModelToBackend(nullptr);
                return;
            }
            const QSignalBlocker block(box);
            // The click has already flipped the box. If it was just switched on while the channel
            // is busy, checked is true and the box goes back to false.
            box->setChecked(!checked);
        });
    }
    connect(filter_width_, &QSpinBox::editingFinished, this, [this] {
        const auto model = Trigger();
        if (!model) {
            return;
        }
        // Negative input is cut to 0 before the cast, since -1 would become a huge unsigned
        // number.
        const auto width = static_cast<std::uint64_t>(std::max(0, filter_width_->value()));
        if (!ChannelIdle()) {
            const QSignalBlocker block(filter_width_);
            filter_width_->setValue(static_cast<int>(model->filter_width));
        } else if (width != model->filter_width) {
            model->filter_width = width;
            model->SendModelToBackend(nullptr);
        }
    });
    // Takes a writer and a reader instead of a member pointer, because one of the fields is a bool
    // and the others are integers. The handler copies both functions, as the parameters are gone
    // by the time a signal arrives.
    auto choice = [this](DisableScrollComboBox* combo, std::function<void(M&, int)> write,
                         std::function<int(const M&)> read) {
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [combo, write, read](int index) {
                    const auto model = Trigger();
                    if (!model) {
                        return;
                    }
                    if (ChannelIdle()) {
                        write(*model, index);
                        model->SendModelToBackend(nullptr);
                    } else {
                        const QSignalBlocker block(combo);
                        combo->setCurrentIndex(read(*model));
                    }
                });
    };
    choice(
        behavior_combo_, [](M& m, int index) { m.encoder_behavior = index; },
        [](const M& m) { return m.encoder_behavior; });
    // Item 0, Custom, stores false and item 1, Auto, stores true.
    choice(
        reverse_mode_combo_, [](M& m, int index) { m.reverse_distance_auto = index != 0; },
        [](const M& m) { return m.reverse_distance_auto ? 1 : 0; });
    choice(
        units_combo_, [](M& m, int index) { m.delay_unit = index; }, [](const M& m) { return m.delay_unit; });
    auto* reverseSpin = static_cast<QDoubleSpinBox*>(reverse_spin_);
    // There is no threshold as in NumberRule: each finished edit is sent while the channel is
    // idle, even a change of 0.00005.
    connect(reverseSpin, &QDoubleSpinBox::editingFinished, this, [reverseSpin] {
        const auto model = Trigger();
        if (!model) {
            return;
        }
        if (ChannelIdle()) {
            model->reverse_distance = static_cast<float>(reverseSpin->value());
            model->SendModelToBackend(nullptr);
        } else {
            const QSignalBlocker block(reverseSpin);
            reverseSpin->setValue(model->reverse_distance);
        }
    });
}

// Hides the external input item when mode is 1. Removing it would move Software from 3 to 2 and
// break the match with pages and source_keys. The item can still be selected by code, and a
// selection already made is not changed.
void ScanTriggerLayout::HideSourceForExposureMode(int32_t mode) {
    if (auto* view = qobject_cast<QListView*>(source_combo_->view())) {
        view->setRowHidden(2, mode == 1);
    }
}

// Copies the whole model into the form, hidden pages included, so that a later page switch shows
// current values. Combos, check boxes and plain spin boxes are set with signals blocked, which
// keeps a refresh from being sent out as an edit.
void ScanTriggerLayout::UpdateParametersToUI() {
    const auto model = Trigger();
    if (!model) {
        return;
    }
    {
        const QSignalBlocker block(source_combo_);
        const int index = PositionOfCode(model->source_keys, model->trigger_source);
        // A code without a position keeps the combo and page as they are and emits nothing.
        if (index >= 0) {
            source_combo_->setCurrentIndex(index);
            emit signalUpdateTriggerSource(index);
            if (pages_->currentIndex() != index) {
                ShowPage(index);
            }
        }
    }
    // Read back from the combo, so it is still usable when the code had no position. The tests on
    // source below let just one section decide about the shared external box: with source 1, the
    // time gate has no say.
    const int source = source_combo_->currentIndex();

    frame_rate_->SetRange(model->frame_rate_min, model->frame_rate_max);
    frame_rate_->SetValue(model->frame_rate);
    {
        const QSignalBlocker block(time_gate_);
        time_gate_->setChecked(model->time_gate);
    }
    if (source == 0) {
        external_widget_->setVisible(model->time_gate);
    }

    // These three blockers last to the end of the function, because their combos are set at
    // different places further down.
    const QSignalBlocker behaviorBlock(behavior_combo_);
    const QSignalBlocker unitsBlock(units_combo_);
    const QSignalBlocker modeBlock(reverse_mode_combo_);
    auto* reverseSpin = static_cast<QDoubleSpinBox*>(reverse_spin_);
    encoder_spacing_->SetRange(model->encoder_spacing_min, model->encoder_spacing_max);
    // Replaces the three decimals from MakePair. It must come before SetValue, since a spin box
    // rounds to its decimals: 0.0012345 would be cut to 0.001.
    encoder_spacing_->GetSpin()->setDecimals(8);
    {
        const QSignalBlocker block(reverseSpin);
        // The range goes first because a spin box clamps to the limits in force. If they were 0 to
        // 100 and are now 0 to 500, setting 300 first would leave 100.
        reverseSpin->setRange(model->reverse_distance_min, model->reverse_distance_max);
        reverseSpin->setValue(model->reverse_distance);
    }
    encoder_spacing_->SetValue(model->encoder_spacing);
    behavior_combo_->setCurrentIndex(model->encoder_behavior);
    reverse_mode_combo_->setCurrentIndex(model->reverse_distance_auto ? 1 : 0);
    {
        const QSignalBlocker block(encoder_gate_);
        encoder_gate_->setChecked(model->encoder_gate);
    }
    if (source == 1) {
        external_widget_->setVisible(model->encoder_gate);
    }
    // In Auto mode the distance is still shown but cannot be edited.
    reverseSpin->setEnabled(!model->reverse_distance_auto);
    reverse_row_->setVisible(model->encoder_behavior == 2);

    trigger_delay_->SetRange(model->trigger_delay_min, model->trigger_delay_max);
    external_spacing_->SetRange(model->external_spacing_min, model->external_spacing_max);
    // This source has no gate option, so the shared box is never shown with it.
    if (source == 2) {
        external_widget_->hide();
    }
    units_combo_->setCurrentIndex(model->delay_unit);
    delay_unit_label_->setText(model->delay_unit == 1 ? tr("mm") : QString::fromUtf8("μs"));
    trigger_delay_->SetValue(model->trigger_delay);
    external_spacing_->SetValue(model->external_spacing);

    {
        const QSignalBlocker block(software_gate_);
        software_gate_->setChecked(model->software_gate);
    }
    if (source == 3) {
        external_widget_->setVisible(model->software_gate);
    }
    software_spacing_->SetRange(model->software_spacing_min, model->software_spacing_max);
    software_spacing_->SetValue(model->software_spacing);

    {
        const QSignalBlocker block(filter_width_);
        // The 64-bit width is cut before it is narrowed to int: 3000000000 would not fit, and
        // shows as 100000000.
        filter_width_->setValue(static_cast<int>(std::min<std::uint64_t>(model->filter_width, 100000000)));
    }
    {
        const QSignalBlocker block(debug_enable_);
        debug_enable_->setChecked(model->debug_enable);
    }
    // Carries the upper limit of the frame rate, not the current rate, as text with three
    // decimals: 1234.5 becomes 1234.500.
    emit signalUpdateTriggerFrame(QString::number(model->frame_rate_max, 'f', 3));
}

// Turns a batch of pulses into one log message. An empty batch is dropped, so it leaves no blank
// entry in the log.
void ScanTriggerLayout::UpdateDebugSignals(
    std::vector<Quorvane::command::DebugExternalSignalPulseTypePtr> debug_ext_signals) {
    if (debug_ext_signals.empty()) {
        return;
    }
    // group_start_ lives in the object, so offsets go on counting across batches. It advances even
    // when the hub is gone and the text is not shown.
    const QString text = BuildDebugPulseText(debug_ext_signals, group_start_);
    if (Alive<UISignalsAndSlots>()) {
        emit UISignalsAndSlots::Instance().ShowLogMessage(error::ErrorObject(1, text));
    }
}

}  // namespace Quorvane::ui
