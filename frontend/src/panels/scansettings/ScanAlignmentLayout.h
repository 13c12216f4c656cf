#pragma once

// The Alignment box of the scan panel: stationary or moving alignment
// against a flat surface, a bar or a polygon whose corners are assigned to
// sensors; Align and Clear Alignment. GUI thread only.

#include "panels/scansettings/AlignmentPloygonCtrl.h"
#include "panels/scansettings/ScanSettingPanel.h"

#include <QVBoxLayout>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace Quorvane::scan {
class AlignmentParameterModel;
struct AlignmentTargetParams;
}  // namespace Quorvane::scan

namespace Quorvane::ui {

class RibbonButton;

class ScanAlignmentLayout : public QVBoxLayout {
    Q_OBJECT

public:
    static constexpr const char* kModelGuid = "4A0014C8-EBF4-467C-9829-D57D6CE5940B";
    // A polygon has at least 3 corners and at most as many as the model carries.
    static constexpr int kMinCorners = 3;

    ScanAlignmentLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel);
    ~ScanAlignmentLayout() override;

    void UpdateParametersToUI();

    QComboBox* GetTypeCombo() const { return type_combo_; }
    QComboBox* GetStationaryTarget() const { return stationary_target_; }
    QComboBox* GetMovingTarget() const { return moving_target_; }
    QStackedWidget* GetPages() const { return pages_; }
    QPushButton* GetAlign() const { return align_; }
    QPushButton* GetClear() const { return clear_; }
    QDoubleSpinBox* GetHeight() const { return height_; }
    QDoubleSpinBox* GetWidth() const { return width_; }
    QSpinBox* GetHoleCount() const { return hole_count_; }
    QDoubleSpinBox* GetHoleDiameter() const { return hole_diameter_; }
    QDoubleSpinBox* GetHoleDistance() const { return hole_distance_; }
    QComboBox* GetDegreeOfFreedom() const { return dof_; }
    RibbonButton* GetAddCorner() const { return add_corner_; }
    RibbonButton* GetRemoveCorner() const { return remove_corner_; }
    QLineEdit* GetCornerCount() const { return corner_count_; }
    QWidget* GetAdvanced() const { return advanced_; }
    QCheckBox* GetCalibration() const { return calibration_; }
    int CornerCount() const;
    AlignmentPloygonCtrl* Corner(int index) const;
    const PloygonCtrlComboIndex& GetSelectionMap() const { return selection_; }

signals:
    void signalUpdateAlignmentStates(bool states, QString str);
    void SignalComboIndexChanged(PloygonCtrlComboIndex ployctrl_index);

private slots:
    void SlotAlignClicked();
    void SlotAlignClearClicked();
    void SlotTargetBarParamsChanged();

private:
    void Build(QWidget* parent);
    void Connect();
    void AddCorner();
    void RemoveCorner();
    void ClearCorners();
    void ShowPage(int index);
    void StoreBar(scan::AlignmentTargetParams& record, bool withDof) const;
    void ShowBar(const scan::AlignmentTargetParams& record, bool withDof);
    void OnTypeOrTarget();
    // The shown type, target and bar into the model with this action; empty
    // when there is no model or the channel is busy (the box then shows the model).
    std::shared_ptr<scan::AlignmentParameterModel> TakeEdits(int action);

    ScanSettingPanel* panel_;
    ScanRefreshTable& refresh_;
    QLabel* type_label_ = nullptr;
    QLabel* target_label_ = nullptr;
    QComboBox* type_combo_ = nullptr;
    QComboBox* stationary_target_ = nullptr;
    QComboBox* moving_target_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPushButton* align_ = nullptr;
    QPushButton* clear_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QSpinBox* hole_count_ = nullptr;
    QDoubleSpinBox* hole_diameter_ = nullptr;
    QDoubleSpinBox* hole_distance_ = nullptr;
    QLabel* hole_distance_label_ = nullptr;
    QComboBox* dof_ = nullptr;
    QLabel* dof_label_ = nullptr;
    RibbonButton* add_corner_ = nullptr;
    RibbonButton* remove_corner_ = nullptr;
    QLineEdit* corner_count_ = nullptr;
    QWidget* corner_frame_ = nullptr;
    QVBoxLayout* corner_list_ = nullptr;
    QWidget* advanced_ = nullptr;
    QCheckBox* calibration_ = nullptr;
    PloygonCtrlComboIndex selection_;
};

}  // namespace Quorvane::ui
