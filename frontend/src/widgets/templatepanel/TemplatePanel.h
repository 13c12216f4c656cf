#pragma once

// The dock that edits part matching of the current job: whether it runs,
// its algorithm, the Z angle and asymmetry detection and the acceptance
// ranges of the two match results, and shows the latest results in pass or
// fail colours. Everything lives in the job's part-matching scan model; the
// panel keeps no copy and sends every edit through the model.

#include "common/desktop/ScrollAreaWidget.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

class QLabel;
class QVBoxLayout;

namespace Quorvane::parameter {
class Parameter;
}
namespace Quorvane::scan {
class PartMatchingParameterModel;
}

namespace Quorvane::ui {

class DisableScrollComboBox;
class RibbonCheckBox;
class RibbonDoubleSpinBox;
class RibbonListWidget;
class SSToolBoxItem;

class TemplatePanel : public ScrollAreaWidget {
    Q_OBJECT

public:
    explicit TemplatePanel(QWidget* parent);

    void UpdatePartMatchingToUI();
    void RebuildResultList(int algorithm);
    void ShowMatchResults(std::map<size_t, std::shared_ptr<Quorvane::parameter::Parameter>> params);
    void UpdateConditions(uint32_t enable, uint32_t reference);

    void OnEnableClicked(bool checked);
    void OnAlgorithmChanged(int index);
    void OnAsymmetryChanged(int index);
    void OnZAngleEdited();
    void OnMinEdited();
    void OnMaxEdited();

    // Read by tests.
    QWidget* ConditionsWidget() const { return conditions_widget_; }
    QWidget* ParametersWidget() const { return parameters_widget_; }
    QLabel* ConditionMark(int index) const { return index == 0 ? condition1_mark_ : condition2_mark_; }
    RibbonCheckBox* EnableBox() const { return enable_box_; }
    DisableScrollComboBox* AlgorithmBox() const { return algorithm_box_; }
    DisableScrollComboBox* AsymmetryBox() const { return asymmetry_box_; }
    RibbonDoubleSpinBox* ZAngleBox() const { return z_angle_box_; }
    RibbonDoubleSpinBox* MinimumBox() const { return minimum_box_; }
    RibbonDoubleSpinBox* MaximumBox() const { return maximum_box_; }
    RibbonListWidget* ResultList() const { return result_list_; }

public slots:
    void UpdateScanAndProjectSetting(QString guid);
    void SlotListIndexChanged(int index);

private:
    void BuildWidgets();
    void Connect();
    // The model to edit; none while the channel is busy (the edit is dropped).
    std::shared_ptr<scan::PartMatchingParameterModel> EditableModel();
    void ShowRange(const scan::PartMatchingParameterModel& model);
    void EditRangeBound(bool minimum);
    bool InPartMatchingState() const;

    std::unordered_map<std::string, std::function<void()>> update_callbacks_;
    QLabel* info_icon_ = nullptr;
    QLabel* conditions_header_ = nullptr;
    QLabel* condition1_text_ = nullptr;
    QLabel* condition2_text_ = nullptr;
    QLabel* condition1_mark_ = nullptr;
    QLabel* condition2_mark_ = nullptr;
    QWidget* conditions_widget_ = nullptr;
    RibbonCheckBox* enable_box_ = nullptr;
    QWidget* parameters_widget_ = nullptr;
    SSToolBoxItem* tool_box_item_ = nullptr;
    RibbonDoubleSpinBox* z_angle_box_ = nullptr;
    DisableScrollComboBox* asymmetry_box_ = nullptr;
    RibbonListWidget* result_list_ = nullptr;
    RibbonDoubleSpinBox* minimum_box_ = nullptr;
    RibbonDoubleSpinBox* maximum_box_ = nullptr;
    QVBoxLayout* parameters_layout_ = nullptr;
    DisableScrollComboBox* algorithm_box_ = nullptr;
    int row_height_ = 30;
};

}  // namespace Quorvane::ui
