/*
 * Builds a form with a type selector above a stack of four pages and keeps it in step with a
 * shared parameter model. User edits run from widget to handler to model to backend, but only
 * while the channel is idle; otherwise combos and number fields go back to the model's value. In
 * the other direction UpdateParametersToUI, reached through the refresh table, copies the model
 * into the widgets and then announces whether the type is rotational. Combo index, stored type
 * number and page index are one and the same number, so the three orders must change together.
 */
#include "panels/scansettings/ScanSurfaceGenerationLayout.h"

#include "common/desktop/RibbonInputs.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectLists.h"
#include "panels/scanmodels/PointCloudGenParameterModel.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "shell/UISignalsAndSlots.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>

#include <cmath>

namespace Quorvane::ui {

using namespace scanpanel;

namespace {

// The model is looked up on each use rather than stored, and the result can be null, so callers
// test it first.
std::shared_ptr<scan::PointCloudGenParameterModel> Generation() {
    return ModelOf<scan::PointCloudGenParameterModel>(kPointCloudGenGuid);
}

// Decimals come before the range because QDoubleSpinBox rounds its limits to the decimals in
// force. The lower limit is zero, so a negative value cannot be entered.
RibbonDoubleSpinBox* MakeSpin(QWidget* parent, double maximum) {
    auto* spin = new RibbonDoubleSpinBox(parent);
    spin->setDecimals(3);
    spin->setRange(0.0, maximum);
    return spin;
}

}  // namespace

ScanSurfaceGenerationLayout::ScanSurfaceGenerationLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel)
    : panel_(panel), refresh_(refresh) {
    Build(panel ? panel->widget() : nullptr);
    // Must follow Build: filling an empty combo moves its index from -1 to 0 and emits
    // currentIndexChanged, which a connected handler would take for a user's choice and write to
    // the model.
    Connect();
    // The callback captures this, so it must not stay in the table once the layout is gone.
    refresh_[kPointCloudGenGuid] = [this] { UpdateParametersToUI(); };
}

// Empties the whole table, which also drops the callback that holds this.
ScanSurfaceGenerationLayout::~ScanSurfaceGenerationLayout() {
    refresh_.clear();
}

void ScanSurfaceGenerationLayout::Build(QWidget* parent) {
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new RibbonLabel(tr("Type:"), parent), 1);
    type_combo_ = new DisableScrollComboBox(parent);
    // The item position is stored as generation_type and picks the page, so a new type needs its
    // item here and its page at the same place in the list below. Rotational is also tested by its
    // number, 3, in UpdateParametersToUI.
    type_combo_->addItems({tr("Continuous"), tr("Fixed Length"), tr("Variable Length"), tr("Rotational")});
    typeRow->addWidget(type_combo_, 1);
    addLayout(typeRow);

    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    pages_ = new QStackedWidget(frame);
    frameLayout->addWidget(pages_);

    // The pages start without a parent; the stack takes ownership when they are added further
    // down.
    auto* continuous = new QWidget;
    auto* continuousLayout = new QVBoxLayout(continuous);
    continuousLayout->setContentsMargins(0, 0, 0, 0);
    continuousLayout->addSpacing(10);
    continuousLayout->addWidget(new RibbonLabel(tr("*Part Detection is enabled"), continuous));

    auto* fixed = new QWidget;
    auto* fixedGrid = new QGridLayout(fixed);
    fixedGrid->setContentsMargins(2, 2, 2, 2);
    fixedGrid->setColumnStretch(0, 1);
    fixedGrid->setColumnStretch(1, 1);
    fixedGrid->addWidget(new RibbonLabel(tr("Start Trigger:"), fixed), 0, 0);
    start_trigger_combo_ = new DisableScrollComboBox(fixed);
    start_trigger_combo_->addItem(tr("Sequential"));
    fixedGrid->addWidget(start_trigger_combo_, 0, 1);
    fixedGrid->addWidget(new RibbonLabel(tr("Length:"), fixed), 1, 0);
    auto* lengthRow = new QHBoxLayout;
    length_ = MakeSpin(fixed, 10000.0);
    lengthRow->addWidget(length_, 1);
    lengthRow->addWidget(new RibbonLabel("mm", fixed));
    fixedGrid->addLayout(lengthRow, 1, 1);

    auto* variable = new QWidget;
    auto* variableLayout = new QVBoxLayout(variable);
    variableLayout->setContentsMargins(0, 0, 0, 0);
    auto* variableGrid = new QGridLayout;
    variableGrid->setContentsMargins(2, 2, 2, 2);
    variableGrid->setColumnStretch(0, 1);
    variableGrid->setColumnStretch(1, 1);
    variableGrid->addWidget(new RibbonLabel(tr("Max Length:"), variable), 0, 0);
    max_length_ = MakeSpin(variable, 10000.0);
    variableGrid->addWidget(max_length_, 0, 1);
    variableGrid->addWidget(new RibbonLabel("mm", variable), 0, 2);
    variableGrid->addWidget(new RibbonLabel(tr("Trigger:"), variable), 1, 0);
    trigger_combo_ = new DisableScrollComboBox(variable);
    // Software must stay at 0, because that value decides whether the test buttons are shown.
    trigger_combo_->addItems({tr("Software"), tr("External Input")});
    variableGrid->addWidget(trigger_combo_, 1, 1);
    variableLayout->addLayout(variableGrid);
    // The test buttons get a widget of their own so that they can be hidden and their painting
    // held back as one.
    test_container_ = new QWidget(variable);
    auto* testLayout = new QHBoxLayout(test_container_);
    testLayout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(tr("test operate:"), test_container_);
    group->setStyleSheet(
        "QGroupBox{border-color: #3B4045;border-width: 1px;border-style: solid;margin-top: 7ex;}");
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(5, 5, 5, 5);
    start_ = new QPushButton(tr("Start"), group);
    stop_ = new QPushButton(tr("Stop"), group);
    groupLayout->addWidget(start_, 1);
    groupLayout->addWidget(stop_, 1);
    testLayout->addWidget(group);
    variableLayout->addWidget(test_container_);
    variableLayout->addStretch();

    auto* rotational = new QWidget;
    auto* rotationalLayout = new QVBoxLayout(rotational);
    rotationalLayout->setContentsMargins(0, 0, 0, 0);
    auto* resolutionRow = new QHBoxLayout;
    resolutionRow->setContentsMargins(2, 2, 2, 2);
    resolutionRow->addWidget(new RibbonLabel(tr("Encoder Resolution:"), rotational), 1);
    encoder_resolution_ = MakeSpin(rotational, 10000000.0);
    resolutionRow->addWidget(encoder_resolution_, 1);
    resolutionRow->addWidget(new RibbonLabel("ticks/rev", rotational));
    rotationalLayout->addLayout(resolutionRow);
    rotationalLayout->addWidget(new RibbonLabel(tr("* Assuming one millimeter per degree."), rotational));

    for (QWidget* page : {continuous, fixed, variable, rotational}) {
        pages_->addWidget(page);
    }
    addWidget(frame);
    ShowPage(0);
}

// A QStackedWidget sizes itself for its largest page, except that pages with an Ignored policy do
// not count. Giving only the shown page Preferred lets the box shrink to that page, so pages must
// be switched through here and not by setCurrentIndex alone.
void ScanSurfaceGenerationLayout::ShowPage(int index) {
    if (index < 0 || index >= pages_->count()) {
        index = 0;  // a type of no page shows the first
    }
    for (int page = 0; page < pages_->count(); ++page) {
        const auto policy = page == index ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        pages_->widget(page)->setSizePolicy(policy, policy);
    }
    QWidget* shown = pages_->widget(index);
    shown->resize(shown->minimumSizeHint());
    shown->adjustSize();
    pages_->setCurrentIndex(index);
}

void ScanSurfaceGenerationLayout::Connect() {
    using M = scan::PointCloudGenParameterModel;
    // Binds a combo to an integer field that holds the item index. The combo is also the context
    // object, so Qt drops the connection with it and the handler needs no pointer to the layout.
    auto choice = [](QComboBox* combo, std::int32_t M::*field) {
        connect(
            combo, QOverload<int>::of(&QComboBox::currentIndexChanged), combo,
            [combo, field](int index) {
                const auto model = Generation();
                if (!model) {
                    return;
                }
                if (ChannelIdle()) {
                    (*model).*field = index;
                    model->SendModelToBackend(nullptr);
                } else {
                    // The user's pick has already changed the combo, so it is put back. Without
                    // the blocker that change would call this handler again.
                    const QSignalBlocker block(combo);
                    combo->setCurrentIndex((*model).*field);
                }
            },
            Qt::DirectConnection);
    };
    choice(type_combo_, &M::generation_type);
    choice(start_trigger_combo_, &M::start_trigger);
    choice(trigger_combo_, &M::trigger);
    auto number = [](QDoubleSpinBox* spin, double M::*field) {
        connect(
            spin, &QDoubleSpinBox::editingFinished, spin,
            [spin, field] {
                const auto model = Generation();
                if (!model) {
                    return;
                }
                // editingFinished also comes when a field merely loses focus, so a value is sent
                // only if it differs. With 12.5 stored, 12.501 is off by 0.001 and is sent, while
                // 12.5 is not. An unchanged value takes the same branch as a busy channel and is
                // simply shown again.
                if (ChannelIdle() && std::fabs(spin->value() - (*model).*field) > 0.0001) {
                    (*model).*field = spin->value();
                    model->SendModelToBackend(nullptr);
                } else {
                    const QSignalBlocker block(spin);
                    spin->setValue((*model).*field);
                }
            },
            Qt::DirectConnection);
    };
    number(length_, &M::length);
    number(max_length_, &M::max_length);
    number(encoder_resolution_, &M::encoder_resolution);
    // A click only records the wanted state and sends it; the buttons swap their enabled state
    // later, in UpdateParametersToUI. On a busy channel the click is dropped. The lambda copies
    // state by name because a structured binding cannot be captured directly before C++20.
    for (auto [button, state] : {std::pair{start_, true}, std::pair{stop_, false}}) {
        connect(
            button, &QPushButton::clicked, button,
            [state = state] {
                const auto model = Generation();
                if (model && ChannelIdle()) {
                    model->software_start = state;
                    model->SendModelToBackend(nullptr);
                }
            },
            Qt::DirectConnection);
    }
}

// This can be called with no job open, so project, job and model are checked before a widget is
// touched. The combos are set with signals blocked, or a refresh would look like a user edit and
// be sent to the backend.
void ScanSurfaceGenerationLayout::UpdateParametersToUI() {
    if (!Alive<FrontendProject>() || !FrontendProject::Instance().GetCurrentJob() ||
        FrontendProject::Instance().CurrentJob().GetGuid().empty()) {
        return;
    }
    const auto model = Generation();
    if (!model) {
        return;
    }
    const int type = model->generation_type;
    {
        const QSignalBlocker block(type_combo_);
        // An unknown number, say 9, shows as the first item while the model keeps 9.
        type_combo_->setCurrentIndex(type >= 0 && type < type_combo_->count() ? type : 0);
    }
    // Several sensors cannot scan continuously: the item's flags are cleared for good.
    const auto devices = FrontendProject::Instance().GetDeviceList();
    if (devices && devices->devices.size() > 1) {
        // The combo's default QStandardItemModel keeps item flags under the role Qt::UserRole - 1.
        // Zero leaves the item neither enabled nor selectable: it stays in the list, so the other
        // indexes do not shift, but the user cannot pick it.
        type_combo_->setItemData(0, 0, Qt::UserRole - 1);
    }
    {
        const QSignalBlocker block(start_trigger_combo_);
        start_trigger_combo_->setCurrentIndex(model->start_trigger);
    }
    {
        const QSignalBlocker lengthBlock(length_);
        const QSignalBlocker maxBlock(max_length_);
        length_->setValue(model->length);
        max_length_->setValue(model->max_length);
    }
    {
        const QSignalBlocker block(trigger_combo_);
        trigger_combo_->setCurrentIndex(model->trigger);
    }
    // Painting is held until the page is settled, so the steps in between are not drawn.
    test_container_->setUpdatesEnabled(false);
    test_container_->setVisible(model->trigger == 0);
    // Exactly one of the two buttons is enabled at a time.
    start_->setEnabled(!model->software_start);
    stop_->setEnabled(model->software_start);
    {
        const QSignalBlocker block(encoder_resolution_);
        encoder_resolution_->setValue(model->encoder_resolution);
    }
    const int page = type >= 0 && type < pages_->count() ? type : 0;
    // Sizes are worked out again only when the page really changes.
    if (pages_->currentIndex() != page) {
        ShowPage(page);
    }
    test_container_->setUpdatesEnabled(true);
    if (Alive<UISignalsAndSlots>()) {
        // Sent on every refresh that gets this far, changed or not. ScanTriggerLayout answers by
        // labelling its spacings in degrees for true and in millimetres for false.
        emit UISignalsAndSlots::Instance().UpdatePointGenType(type == 3);
    }
}

}  // namespace Quorvane::ui
