/*
 * Shows the part-matching settings held in the scan parameter model, lets the user edit them and
 * displays the match results. A hub signal with the settings' GUID leads to
 * UpdatePartMatchingToUI(), which copies the model into the controls. An edit takes the opposite
 * way: its handler gets the model from EditableModel(), changes it and sends it to the backend.
 * The two result rows stand for the first and second result of the chosen algorithm, and the
 * selected row decides whose limits the Min and Max boxes show and edit. Live results go straight
 * to the rows without touching the model.
 */
#include "widgets/templatepanel/TemplatePanel.h"

#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterAccess.h"
#include "command/CommandManager.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/SSToolBoxItem.h"
#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/PartMatchingParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/UISignalsAndSlots.h"
#include "widgets/OutputListWidget.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace Quorvane::ui {

namespace {

using scan::PartMatchingParameterModel;

// Below this a re-entered value counts as unchanged.
constexpr double kEditTolerance = 0.001;
constexpr int kJobStatePartMatching = 4;

// Each Instance() call in this file comes after this check, so the panel can exist before the
// singletons start and after they are destroyed.
template <class M>
bool Alive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

// Null while the hub is not alive, so callers test the pointer before they emit.
UISignalsAndSlots* Hub() {
    return Alive<UISignalsAndSlots>() ? &UISignalsAndSlots::Instance() : nullptr;
}

// Looked up anew on each call instead of being kept. The result is null when the manager is not
// alive, when it has no such model, or when the model is of another type.
std::shared_ptr<PartMatchingParameterModel> Model() {
    if (!Alive<scan::ScanParameterManager>()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<PartMatchingParameterModel>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(
            scan::ScanCommonGuid::PartMatchingSettingGuid_, std::string()));
}

// Also false without a live command manager, which makes EditableModel() refuse the edit.
bool ChannelIdle() {
    return Alive<command::CommandManager>() && command::IsExclusiveChannelIdle();
}

// The settings of the algorithm, none for an unknown one.
const PartMatchingParameterModel::Algorithm* GroupOf(const PartMatchingParameterModel& model) {
    // The numbers are those stored in match_algorithm. The pointer leads into the model, so the
    // caller must hold the model for as long as it uses the group.
    switch (model.match_algorithm) {
        case 0:
            return &model.bounding_box;
        case 1:
            return &model.ellipse;
        default:
            return nullptr;
    }
}

// Reuses the switch above. Casting const away is allowed because the model passed in is not const
// itself.
PartMatchingParameterModel::Algorithm* GroupOf(PartMatchingParameterModel& model) {
    return const_cast<PartMatchingParameterModel::Algorithm*>(
        GroupOf(static_cast<const PartMatchingParameterModel&>(model)));
}

// Null for a row that does not exist, including -1 for no selection, so callers can pass
// currentRow() unchecked.
OutputListWidget* RowWidget(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    return item == nullptr ? nullptr : qobject_cast<OutputListWidget*>(list->itemWidget(item));
}

// Open range: a value on either bound fails.
int RowState(bool valid, const PartMatchingParameterModel::Result& result) {
    // The states are 1 for no valid result, 3 for inside the limits and 4 for outside. With limits
    // 2 and 5, a value of 4.9 gives 3 and a value of 5 gives 4.
    if (!valid) {
        return 1;
    }
    return result.value > result.min && result.value < result.max ? 3 : 4;
}

QGridLayout* FramedGrid(QFrame* frame) {
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    auto* grid = new QGridLayout(frame);
    // Labels and inputs share the spare width equally; the unit in column 2 gets no stretch and
    // stays narrow.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

}  // namespace

TemplatePanel::TemplatePanel(QWidget* parent) : ScrollAreaWidget(parent) {
    content_layout_->setAlignment(Qt::AlignTop);
    // The controls must exist before Connect() uses them. The stretch added after them takes the
    // spare height below the tool box.
    BuildWidgets();
    content_layout_->addStretch(1);
    Connect();
    // UpdateScanAndProjectSetting() looks up the GUID it receives in this map and ignores GUIDs
    // that have no entry. A further setting is supported by adding its callback here.
    update_callbacks_[scan::ScanCommonGuid::PartMatchingSettingGuid_] = [this] { UpdatePartMatchingToUI(); };
}

// Widgets are created without a parent and get one when their layout is installed on a widget, so
// each of them has to end up in a layout to be owned and shown.
void TemplatePanel::BuildWidgets() {
    tool_box_item_ = new SSToolBoxItem(this, tr("Part Matching"));
    tool_box_item_->SetExpanded(true);

    info_icon_ = new QLabel;
    info_icon_->setPixmap(QPixmap(":/app/app/medium/info.png"));
    conditions_header_ = new QLabel(
        tr("The template matching function can be used only when the following conditions are met:"));
    conditions_header_->setWordWrap(true);
    // The inner arg() puts the words between the font tags, giving for example "<font color =
    // #88FF88>sample detection </font>". A translation must keep both the tags and the %1.
    const QString green = tr("<font color = #88FF88>%1</font>");
    condition1_text_ =
        new QLabel(tr("1.Enable ") + green.arg(tr("sample detection "), 0, QChar(' ')) + "<br/>");
    condition2_text_ = new QLabel(
        tr("2.Set ") + green.arg(tr("sample coordinate system reference "), 0, QChar(' ')) + "<br/>");
    condition1_text_->setTextFormat(Qt::RichText);
    condition2_text_->setTextFormat(Qt::RichText);
    // The marks stay empty until UpdateConditions() fills them.
    condition1_mark_ = new QLabel;
    condition2_mark_ = new QLabel;

    conditions_widget_ = new QWidget;
    auto* conditions_layout = new QHBoxLayout(conditions_widget_);
    conditions_layout->setContentsMargins(8, 8, 8, 8);
    conditions_layout->setSpacing(5);
    conditions_layout->addWidget(info_icon_);
    auto* texts = new QVBoxLayout;
    texts->addWidget(conditions_header_);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(condition1_text_);
    row1->addWidget(condition1_mark_);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(condition2_text_);
    row2->addWidget(condition2_mark_);
    texts->addLayout(row1);
    texts->addLayout(row2);
    conditions_layout->addLayout(texts, 1);

    enable_box_ = new RibbonCheckBox(tr("Enable"));
    parameters_widget_ = new QWidget;
    algorithm_box_ = new DisableScrollComboBox;
    // OnAlgorithmChanged() stores the item's index as match_algorithm, so the position of an entry
    // must agree with the cases in GroupOf(): 0 is the bounding box.
    algorithm_box_->addItem(tr("Bounding Box"));
    auto* algorithm_row = new QHBoxLayout;
    algorithm_row->setContentsMargins(0, 0, 0, 0);
    algorithm_row->addWidget(new RibbonLabel(tr("Match Algorithm:")));
    algorithm_row->addWidget(algorithm_box_);

    auto* section = new QVBoxLayout;
    section->setContentsMargins(2, 2, 2, 2);
    section->addWidget(conditions_widget_);
    section->addWidget(enable_box_);
    section->addWidget(parameters_widget_);
    // Added last, but index 0 puts the gap above the conditions.
    section->insertSpacing(0, 5);
    tool_box_item_->GetContent()->setLayout(section);
    content_layout_->addWidget(tool_box_item_);

    auto* parameters_frame = new QFrame;
    auto* parameters_grid = FramedGrid(parameters_frame);
    z_angle_box_ = new RibbonDoubleSpinBox;
    // A spin box clamps what it is given, so a stored angle of 400 would be shown as 360.
    z_angle_box_->setRange(-360.0, 360.0);
    asymmetry_box_ = new DisableScrollComboBox;
    // The index is stored directly as the asymmetry setting, so the order of these entries is part
    // of the data and must not change.
    asymmetry_box_->addItems({tr("None"), tr("Along Major Axis"), tr("Along Minor Axis")});
    parameters_grid->addWidget(new RibbonLabel(tr("Z Angle:")), 0, 0);
    parameters_grid->addWidget(z_angle_box_, 0, 1);
    parameters_grid->addWidget(new RibbonLabel("°"), 0, 2);
    parameters_grid->addWidget(new RibbonLabel(tr("Asymmetry Detection:")), 1, 0);
    parameters_grid->addWidget(asymmetry_box_, 1, 1);

    auto* criteria_frame = new QFrame;
    auto* criteria_grid = FramedGrid(criteria_frame);
    minimum_box_ = new RibbonDoubleSpinBox;
    minimum_box_->setRange(0.0, 1000000.0);
    maximum_box_ = new RibbonDoubleSpinBox;
    maximum_box_->setRange(0.0, 1000000.0);
    criteria_grid->addWidget(new RibbonLabel(tr("Min:")), 0, 0);
    criteria_grid->addWidget(minimum_box_, 0, 1);
    criteria_grid->addWidget(new RibbonLabel("mm"), 0, 2);
    criteria_grid->addWidget(new RibbonLabel(tr("Max:")), 1, 0);
    criteria_grid->addWidget(maximum_box_, 1, 1);
    criteria_grid->addWidget(new RibbonLabel("mm"), 1, 2);

    result_list_ = new RibbonListWidget;
    // Everything from the algorithm down to the limits lies in this one widget, so it can be
    // hidden or disabled as a whole. The Enable box stays outside it and can still be clicked
    // while the rest is disabled.
    parameters_layout_ = new QVBoxLayout(parameters_widget_);
    parameters_layout_->setContentsMargins(0, 0, 0, 0);
    parameters_layout_->addLayout(algorithm_row);
    parameters_layout_->addWidget(new RibbonLabel(tr("Parameters")));
    parameters_layout_->addWidget(parameters_frame);
    parameters_layout_->addWidget(new RibbonLabel(tr("Match Result")));
    parameters_layout_->addWidget(result_list_);
    parameters_layout_->addWidget(new RibbonLabel(tr("Acceptance Criteria")));
    parameters_layout_->addWidget(criteria_frame);

    // Room for two rows until RebuildResultList() sets the height from the real number of rows.
    result_list_->setFixedHeight(2 * row_height_);
    // The starting state is that of unmet conditions; UpdateConditions() switches to the controls.
    conditions_widget_->show();
    enable_box_->hide();
    parameters_widget_->hide();
}

// Runs after the combo boxes are filled, because adding the first item already changes the current
// index and would otherwise call the edit slots. The panel's own controls are connected before the
// hub is tested, so they work without a hub.
void TemplatePanel::Connect() {
    connect(result_list_, &QListWidget::currentRowChanged, this, &TemplatePanel::SlotListIndexChanged,
            Qt::DirectConnection);
    // clicked comes only from the user, not from setChecked(), so showing the model does not send
    // it back.
    connect(enable_box_, &QCheckBox::clicked, this, &TemplatePanel::OnEnableClicked, Qt::DirectConnection);
    // Unlike clicked, this signal also fires when code changes the index, so
    // UpdatePartMatchingToUI() blocks the two combo boxes while it sets them.
    connect(algorithm_box_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TemplatePanel::OnAlgorithmChanged, Qt::DirectConnection);
    connect(asymmetry_box_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TemplatePanel::OnAsymmetryChanged, Qt::DirectConnection);
    // Emitted on Enter and on loss of focus, even if nothing was changed. The handlers therefore
    // compare with the stored value before they send.
    connect(z_angle_box_, &QDoubleSpinBox::editingFinished, this, &TemplatePanel::OnZAngleEdited,
            Qt::DirectConnection);
    connect(minimum_box_, &QDoubleSpinBox::editingFinished, this, &TemplatePanel::OnMinEdited,
            Qt::DirectConnection);
    connect(maximum_box_, &QDoubleSpinBox::editingFinished, this, &TemplatePanel::OnMaxEdited,
            Qt::DirectConnection);

    UISignalsAndSlots* hub = Hub();
    if (hub == nullptr) {
        return;
    }
    connect(hub, &UISignalsAndSlots::UpdateScanSetting, this, &TemplatePanel::UpdateScanAndProjectSetting);
    connect(hub, &UISignalsAndSlots::UpdateProjectSetting, this, &TemplatePanel::UpdateScanAndProjectSetting);
    connect(hub, &UISignalsAndSlots::UpdateTemplateMatchingOutputParameter, this,
            &TemplatePanel::ShowMatchResults);
    connect(hub, &UISignalsAndSlots::PointCloudPartDectionTypeChanged, this,
            &TemplatePanel::UpdateConditions);
    connect(hub, &UISignalsAndSlots::ShowToolPrimitives, this, [this](bool show) {
        if (show && InPartMatchingState()) {
            UpdatePartMatchingToUI();
        }
    });
    // The refresh emits the tool and primitive GUIDs again, now that the render window has
    // finished its initialisation.
    connect(hub, &UISignalsAndSlots::PointCloudRenderWindowFinishedInitNotify, this, [this] {
        if (InPartMatchingState()) {
            UpdatePartMatchingToUI();
        }
    });
}

// A missing manager or model counts as not being in the part-matching state, so the two hub
// handlers that ask here do nothing then.
bool TemplatePanel::InPartMatchingState() const {
    if (!Alive<scan::ScanParameterManager>()) {
        return false;
    }
    const auto state = std::dynamic_pointer_cast<scan::JobStateParameterModel>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(
            scan::ScanCommonGuid::JobStateModeGuid_, std::string()));
    return state && state->job_state == kJobStatePartMatching;
}

void TemplatePanel::UpdateScanAndProjectSetting(QString guid) {
    const auto found = update_callbacks_.find(guid.toStdString());
    if (found != update_callbacks_.end()) {
        found->second();
    }
}

// Both values must be non-zero. With enable 1 and reference 0 the conditions stay visible, the
// first marked [√] and the second [×]. Once both are met the marks are hidden, so they need no
// update.
void TemplatePanel::UpdateConditions(uint32_t enable, uint32_t reference) {
    const bool met = enable != 0 && reference != 0;
    conditions_widget_->setVisible(!met);
    enable_box_->setVisible(met);
    parameters_widget_->setVisible(met);
    if (!met) {
        condition1_mark_->setText(enable != 0 ? "[√]" : "[×]");
        condition2_mark_->setText(reference != 0 ? "[√]" : "[×]");
    }
}

// Fills the list again for the given algorithm while keeping the selected row. The new rows carry
// a name and a GUID but no value yet; the caller has to set the values afterwards.
void TemplatePanel::RebuildResultList(int algorithm) {
    // Must be read before clear(), which resets the current row to -1.
    const int remembered = result_list_->currentRow();
    {
        // Without the block, clearing would run SlotListIndexChanged() in the middle of the
        // rebuild.
        const QSignalBlocker block(result_list_);
        result_list_->clear();
    }
    const auto model = Model();
    // An unknown algorithm leaves the list empty; the test also keeps the index into
    // result_parameter_guids within 0 and 1.
    if ((algorithm == 0 || algorithm == 1) && model) {
        const auto& guids = model->result_parameter_guids[algorithm];
        const QString titles[2] = {algorithm == 0 ? tr("Width") : tr("Minor"),
                                   algorithm == 0 ? tr("Length") : tr("Major")};
        const std::string* row_guids[2] = {&guids.first, &guids.second};
        for (int row = 0; row < 2; ++row) {
            auto* item = new QListWidgetItem;
            item->setSizeHint(QSize(row_height_, row_height_));
            auto* widget = new OutputListWidget(result_list_, QString());
            widget->InitUi(1);
            widget->SetName(titles[row]);
            // Kept on the row's widget so that selecting the row can announce it without another
            // look at the model.
            widget->run_time_guid = QString::fromStdString(*row_guids[row]);
            result_list_->addItem(item);
            result_list_->setItemWidget(item, widget);
        }
    }
    // Nothing is selected if nothing was before or if the row is gone: row 1 returns in a list of
    // two, but not in an empty one.
    if (remembered >= 0 && remembered < result_list_->count()) {
        {
            const QSignalBlocker block(result_list_);
            result_list_->setCurrentRow(remembered);
        }
        OutputListWidget* widget = RowWidget(result_list_, remembered);
        if (UISignalsAndSlots* hub = Hub(); hub != nullptr && widget != nullptr) {
            // The blocked selection above did not reach SlotListIndexChanged(), so the GUID of the
            // row is announced here instead.
            emit hub->FlushDynamicShowPrimitiveRunTimeGuid(widget->run_time_guid);
        }
    }
    // Fits the list to its rows with 2 pixels to spare, so an empty list shrinks to a height of 2.
    result_list_->setFixedHeight(2 + result_list_->count() * row_height_);
}

void TemplatePanel::ShowRange(const PartMatchingParameterModel& model) {
    const PartMatchingParameterModel::Algorithm* group = GroupOf(model);
    if (group == nullptr) {
        return;
    }
    // With no selection the current row is -1 and the second result is used, the same choice as in
    // EditRangeBound(), so the boxes show the limits that an edit would change.
    const auto& result = result_list_->currentRow() != 0 ? group->second : group->first;
    const QSignalBlocker block_min(minimum_box_);
    const QSignalBlocker block_max(maximum_box_);
    minimum_box_->setValue(result.min);
    maximum_box_->setValue(result.max);
}

// Copies the whole model into the controls without sending anything back. With matching disabled
// it stops early, leaving the algorithm, angle and limits as they were shown last.
void TemplatePanel::UpdatePartMatchingToUI() {
    const auto model = Model();
    if (!model) {
        return;
    }
    UISignalsAndSlots* hub = Hub();
    enable_box_->setChecked(model->matching_enabled);
    parameters_widget_->setEnabled(model->matching_enabled);
    // Has to come before the values and limits are set, since it replaces the row widgets and
    // restores the selection that ShowRange() depends on.
    RebuildResultList(model->match_algorithm);
    if (!model->matching_enabled) {
        if (hub != nullptr) {
            // The empty GUIDs have to follow RebuildResultList(), which may just have announced
            // the remembered row; in this order the last word is that nothing is active.
            emit hub->NotifyActiveToolRuntimeGuid(QString(), false);
            emit hub->FlushDynamicShowPrimitiveRunTimeGuid(QString());
        }
        for (int index = 0; index < 2; ++index) {
            if (OutputListWidget* widget = RowWidget(result_list_, index)) {
                // State 1 is the one RowState() gives for a result that is not valid.
                widget->SetValue(0.0, 0.0, 1);
            }
        }
        return;
    }
    const std::string tool_guid = model->result_group_guids[model->match_algorithm];
    if (hub != nullptr) {
        emit hub->NotifyActiveToolRuntimeGuid(QString::fromStdString(tool_guid), false);
    }
    {
        const QSignalBlocker block_enable(enable_box_);
        // Without this block, setting the index would call OnAlgorithmChanged() and send the model
        // just received back to the backend. The asymmetry box below is blocked for the same
        // reason.
        const QSignalBlocker block_algorithm(algorithm_box_);
        algorithm_box_->setCurrentIndex(model->match_algorithm);
    }
    const PartMatchingParameterModel::Algorithm* group = GroupOf(*model);
    if (group == nullptr) {
        return;
    }
    // Needs no block: only editingFinished is connected, and setValue() does not emit it.
    z_angle_box_->setValue(group->z_angle);
    {
        const QSignalBlocker block(asymmetry_box_);
        asymmetry_box_->setCurrentIndex(group->asymmetry);
    }
    const PartMatchingParameterModel::Result* results[2] = {&group->first, &group->second};
    for (int index = 0; index < 2; ++index) {
        if (OutputListWidget* widget = RowWidget(result_list_, index)) {
            widget->SetValue(results[index]->value, results[index]->value,
                             RowState(group->result_valid, *results[index]));
        }
    }
    ShowRange(*model);
}

// Runs when the selection changes, except where RebuildResultList() blocks it. It loads the limits
// of the chosen result and announces the row's GUID. An index of -1 shows the second result's
// limits and announces nothing, as there is no row widget.
void TemplatePanel::SlotListIndexChanged(int index) {
    const auto model = Model();
    if (!model) {
        return;
    }
    if (const PartMatchingParameterModel::Algorithm* group = GroupOf(*model)) {
        const auto& result = index == 0 ? group->first : group->second;
        const QSignalBlocker block_min(minimum_box_);
        const QSignalBlocker block_max(maximum_box_);
        minimum_box_->setValue(result.min);
        maximum_box_->setValue(result.max);
    }
    OutputListWidget* widget = RowWidget(result_list_, index);
    if (UISignalsAndSlots* hub = Hub(); hub != nullptr && widget != nullptr) {
        emit hub->FlushDynamicShowPrimitiveRunTimeGuid(widget->run_time_guid);
    }
}

// Keys 0 and 1 are the row numbers; other keys are ignored, and a row without an entry keeps what
// it shows. Only the display changes, so the next UpdatePartMatchingToUI() puts the values stored
// in the model back.
void TemplatePanel::ShowMatchResults(
    std::map<size_t, std::shared_ptr<Quorvane::parameter::Parameter>> params) {
    for (size_t key = 0; key < 2; ++key) {
        const auto found = params.find(key);
        if (found == params.end()) {
            continue;
        }
        const auto value = std::dynamic_pointer_cast<parameter::FloatValueParameter>(found->second);
        OutputListWidget* widget = RowWidget(result_list_, static_cast<int>(key));
        if (!value || widget == nullptr) {
            continue;
        }
        // Uses the same state numbers as RowState(), but here the parameter itself judges whether
        // it is within its limits.
        const int state = value->GetValid() == 0 ? 1 : value->IsQualified() ? 3 : 4;
        const float shown = parameter::access::ValueOf(*value);
        widget->SetValue(shown, shown, state);
    }
}

// Each edit handler starts here, before it changes anything, so a refused edit leaves the model as
// it was. Null means either no model or a busy channel, and the handlers treat both alike.
std::shared_ptr<PartMatchingParameterModel> TemplatePanel::EditableModel() {
    const auto model = Model();
    if (model && !ChannelIdle()) {
        // Nothing goes out while the channel is busy; the controls keep what
        // was entered until the model is shown again.
        return nullptr;
    }
    return model;
}

void TemplatePanel::OnEnableClicked(bool checked) {
    const auto model = EditableModel();
    if (!model) {
        return;
    }
    // Only the model changes here. The parameters below are enabled or disabled when
    // UpdatePartMatchingToUI() next shows the model.
    model->matching_enabled = checked;
    model->SendModelToBackend(nullptr);
}

void TemplatePanel::OnAlgorithmChanged(int index) {
    const auto model = EditableModel();
    if (!model) {
        return;
    }
    model->match_algorithm = index;
    model->SendModelToBackend(nullptr);
}

void TemplatePanel::OnAsymmetryChanged(int index) {
    const auto model = EditableModel();
    if (!model) {
        return;
    }
    if (PartMatchingParameterModel::Algorithm* group = GroupOf(*model)) {
        group->asymmetry = index;
    }
    model->SendModelToBackend(nullptr);
}

void TemplatePanel::OnZAngleEdited() {
    const auto model = EditableModel();
    if (!model) {
        return;
    }
    const double value = z_angle_box_->value();
    const float stored = model->match_algorithm == 0 ? model->bounding_box.z_angle : model->ellipse.z_angle;
    // With 45 stored, an entry of 45.0005 is dropped and 45.01 is sent. The tolerance also absorbs
    // the rounding between the stored float and the box's double, which would make an exact
    // comparison fail for a value such as 0.1.
    if (std::fabs(value - stored) <= kEditTolerance) {
        return;
    }
    if (PartMatchingParameterModel::Algorithm* group = GroupOf(*model)) {
        group->z_angle = static_cast<float>(value);
    }
    model->SendModelToBackend(nullptr);
}

void TemplatePanel::OnMinEdited() {
    EditRangeBound(true);
}

void TemplatePanel::OnMaxEdited() {
    EditRangeBound(false);
}

// Serves both limit boxes. The target is chosen by algorithm, selected row and side: with the
// ellipse, row 1 and minimum true, it is the min of the ellipse's second result.
void TemplatePanel::EditRangeBound(bool minimum) {
    const auto model = EditableModel();
    if (!model) {
        return;
    }
    PartMatchingParameterModel::Algorithm* group = GroupOf(*model);
    if (group == nullptr) {
        return;
    }
    auto& result = result_list_->currentRow() == 0 ? group->first : group->second;
    RibbonDoubleSpinBox* box = minimum ? minimum_box_ : maximum_box_;
    // A reference into the model, so the assignment below changes the very field that is then
    // sent.
    float& bound = minimum ? result.min : result.max;
    const double value = box->value();
    if (std::fabs(value - bound) <= kEditTolerance) {
        return;
    }
    bound = static_cast<float>(value);
    model->SendModelToBackend(nullptr);
}

}  // namespace Quorvane::ui
