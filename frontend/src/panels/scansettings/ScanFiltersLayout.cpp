/*
 * Shows eight filter models as four tabs with an X and a Y control each. One index, page * 2 +
 * axis, ties together the GUID, the control and the refresh entry of a filter. User changes arrive
 * in CheckChanged or ValueChanged, which update the model and send it when the channel is idle and
 * something differs, and otherwise put the control back to the model's state. Updates from the
 * model come through Refresh for one filter or UpdateParametersToUI for all of them.
 */
#include "panels/scansettings/ScanFiltersLayout.h"

#include "common/desktop/RibbonInputs.h"
#include "common/desktop/TabWidgetOverrideScroll.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "panels/scanmodels/FilterParameterModel.h"
#include "panels/scansettings/FilterCtrl.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "shell/UISignalsAndSlots.h"

#include <QSignalBlocker>

namespace Quorvane::ui {

using namespace scanpanel;

// The position decides which control a GUID belongs to: smoothing is page 2, so its Y filter is 2
// * 2 + 1 = 5. Reordering the entries or the tab titles alone would connect controls to the wrong
// models.
const std::array<const char*, 8> ScanFiltersLayout::kFilterGuids{
    "9D32A30A-E19F-4DFE-9B5C-505D36E9E23A", "93BDDA88-2104-4322-A334-8BD43B885A37",
    "48210C8C-5FB4-43A0-85BB-C0925E0A953B", "9E1DFE0C-601B-4997-B418-B0CF0EFDE3AC",
    "9BF6A40A-4761-4838-85D3-FB1C5B07AC60", "D1CB6937-4E36-4B0C-BFBB-D5B1FC35BBB7",
    "118E6103-D55D-43A1-9717-A37D763A0E9E", "AD341307-A598-49EC-A2ED-DABDC8AA396C"};

namespace {

// Page 0, axis 1 in the common filter index.
constexpr std::size_t kGapFillingY = 1;

// The index is not checked and must be below 8. The result can be null.
std::shared_ptr<scan::FilterParameterModel> Filter(std::size_t filter) {
    return ModelOf<scan::FilterParameterModel>(ScanFiltersLayout::kFilterGuids[filter]);
}

// Gap filling Y waits for a loaded job.
bool Ignored(std::size_t filter) {
    if (filter != kGapFillingY) {
        return false;
    }
    // The order of the tests matters: the project instance is asked for only while it is alive,
    // and CurrentJob is used only after GetCurrentJob has reported a job. A job with an empty GUID
    // counts as not loaded.
    return !Alive<FrontendProject>() || !FrontendProject::Instance().GetCurrentJob() ||
           FrontendProject::Instance().CurrentJob().GetGuid().empty();
}

}  // namespace

ScanFiltersLayout::ScanFiltersLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel)
    : refresh_(refresh), panel_(panel) {
    tabs_ = new TabWidgetOverrideScroll(panel ? panel->widget() : nullptr);
    const std::array<QString, 4> titles{tr("Gap Filling"), tr("Median"), tr("Smoothing"), tr("Decimation")};
    for (std::size_t page = 0; page < titles.size(); ++page) {
        auto* widget = new QWidget;
        // Pages behind the first start with an ignored size so that they do not stretch the tab
        // widget to the largest page. This is done here because currentChanged is connected only
        // after the tabs are added, so SizePages does not run for the first one.
        if (page > 0) {
            widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        }
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(2, 2, 2, 2);
        for (std::size_t axis = 0; axis < 2; ++axis) {
            const std::size_t filter = page * 2 + axis;
            controls_[filter] = new FilterCtrl(axis == 0 ? "X" : "Y", widget);
            layout->addWidget(controls_[filter]);
        }
        tabs_->addTab(widget, titles[page]);
    }
    addWidget(tabs_);
    connect(tabs_, &QTabWidget::currentChanged, this, &ScanFiltersLayout::SizePages);
    if (Alive<UISignalsAndSlots>()) {
        connect(
            &UISignalsAndSlots::Instance(), &UISignalsAndSlots::ScanModeChanged, this,
            [this](size_t mode) {
                // Odd indexes are the Y filters; they are visible in mode 2 only, while the X
                // filters at even indexes stay as they are.
                for (std::size_t filter = 1; filter < controls_.size(); filter += 2) {
                    controls_[filter]->setVisible(mode == 2);
                }
            },
            Qt::DirectConnection);
    }
    for (std::size_t filter = 0; filter < controls_.size(); ++filter) {
        // filter is captured by value, so each connection keeps its own index after the loop has
        // moved on.
        connect(controls_[filter], &FilterCtrl::CheckChanged, this,
                [this, filter](FilterCtrl*, bool checked) { CheckChanged(filter, checked); });
        connect(controls_[filter], &FilterCtrl::ValueChanged, this,
                [this, filter](FilterCtrl*, float value) { ValueChanged(filter, value); });
        refresh_[kFilterGuids[filter]] = [this, filter] { Refresh(filter); };
    }
}

// The callbacks in the table capture this and must not outlive the layout. The table is held by
// reference, so it has to exist until this destructor has run.
ScanFiltersLayout::~ScanFiltersLayout() {
    refresh_.clear();
}

// Gives the current page its preferred size and lets the layout ignore the others, so the box
// takes the height of the page on view. With no current page the index is -1, widget() returns
// null and nothing is resized.
void ScanFiltersLayout::SizePages(int current) {
    for (int page = 0; page < tabs_->count(); ++page) {
        const auto policy = page == current ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        tabs_->widget(page)->setSizePolicy(policy, policy);
    }
    if (QWidget* shown = tabs_->widget(current)) {
        shown->resize(shown->minimumSizeHint());
        shown->adjustSize();
    }
}

// Handles a click on a filter's check box. A busy channel or an unchanged state ends in the lines
// that set the box back, with signals blocked so that the correction does not come in here again.
void ScanFiltersLayout::CheckChanged(std::size_t filter, bool checked) {
    if (Ignored(filter)) {
        return;
    }
    const auto model = Filter(filter);
    if (!model) {
        return;
    }
    // The model's own value goes out with the new state, not the box's rounded text.
    if (ChannelIdle() && checked != model->enable) {
        model->enable = checked;
        model->SendModelToBackend(nullptr);
        return;
    }
    // Only the check box goes back; the value widgets keep their enabled state.
    const QSignalBlocker block(controls_[filter]->GetCheckBox());
    controls_[filter]->GetCheckBox()->setChecked(model->enable);
}

void ScanFiltersLayout::ValueChanged(std::size_t filter, float value) {
    if (Ignored(filter)) {
        return;
    }
    const auto model = Filter(filter);
    if (!model) {
        return;
    }
    // The signal carries only the value, so the check state is read from the control and both go
    // out in one send.
    const bool checked = controls_[filter]->GetCheckBox()->isChecked();
    if (ChannelIdle() && (checked != model->enable || !(value == model->value))) {
        model->enable = checked;
        model->value = value;
        model->SendModelToBackend(nullptr);
        return;
    }
    controls_[filter]->SetValue(model->value);
}

// Leaves the value range alone; UpdateParametersToUI is where the controls get their limits.
void ScanFiltersLayout::Refresh(std::size_t filter) {
    if (Ignored(filter)) {
        return;
    }
    const auto model = Filter(filter);
    if (!model) {
        return;
    }
    controls_[filter]->SetChecked(model->enable);
    controls_[filter]->SetValue(model->value);
    controls_[filter]->setEnabled(model->active);
}

// Does not ask Ignored, so gap filling Y is filled here even when no job is loaded. A filter
// without a model is skipped and the rest are still updated.
void ScanFiltersLayout::UpdateParametersToUI() {
    for (std::size_t filter = 0; filter < controls_.size(); ++filter) {
        const auto model = Filter(filter);
        if (!model) {
            continue;
        }
        controls_[filter]->SetRange(model->value_range.min, model->value_range.max);
        controls_[filter]->SetChecked(model->enable);
        controls_[filter]->SetValue(model->value);
        controls_[filter]->setEnabled(model->active);
    }
}

}  // namespace Quorvane::ui
