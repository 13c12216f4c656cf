#pragma once

// The right-hand Scan dock: scan mode, options and one box per group of scan
// settings of the current job. Edits go into a model that sends itself; the
// widgets follow the models when the hub reports their GUIDs. GUI thread only.

#include "common/desktop/ScrollAreaWidget.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace Quorvane::ui {

class QuorvaMeterApp;
class RibbonButton;
class RibbonCheckBox;
class SSToolBoxItem;
class ScanAlignmentLayout;
class ScanFiltersLayout;
class ScanPartDetectionLayout;
class ScanSensorLayout;
class ScanSurfaceGenerationLayout;
class ScanTriggerLayout;

// Model GUID to the refresh of the widgets that show that model.
using ScanRefreshTable = std::unordered_map<std::string, std::function<void()>>;

class ScanSettingPanel : public ScrollAreaWidget {
    Q_OBJECT

public:
    explicit ScanSettingPanel(QuorvaMeterApp* app);
    // The Scan dock's panel factory: a panel for the main window, none for
    // another parent.
    static QWidget* ForDock(QWidget* parent);
    ~ScanSettingPanel() override;

    // Asked before closing an unsaved job; true closes. Tests answer it.
    static void SetCloseQuestion(std::function<bool(QWidget*)> question);

    SSToolBoxItem* GetBox(const QString& title) const;
    ScanTriggerLayout* GetTriggerLayout() const { return trigger_layout_; }
    ScanSensorLayout* GetSensorLayout() const { return sensor_layout_; }
    ScanAlignmentLayout* GetAlignmentLayout() const { return alignment_layout_; }
    ScanFiltersLayout* GetFiltersLayout() const { return filters_layout_; }
    ScanSurfaceGenerationLayout* GetSurfaceLayout() const { return surface_layout_; }
    ScanPartDetectionLayout* GetPartDetectionLayout() const { return part_layout_; }

public slots:
    void UpdateScanAndProjectSetting(QString guid);
    void UpdateScanSettingParametersToUI();
    void SlotUpdateAlignmentStates(bool states, QString str);
    void SlotUpdateTriggerFrame(QString frame);
    void SlotUpdateTriggerSource(int32_t mode);
    void SlotToolPanelBtnClicked();
    void SlotScanPanelBtnClicked();
    void SlotStatsPanelBtnClicked();
    void SlotOutputPanelBtnClicked();
    void UpdateJobStateUI();
    void SlotUpdateExposureMode(int32_t mode);
    void SlotTemplatePanelBtnClicked();

private:
    void UpdateScanModeToUI();
    void UpdateUniformSpacingToUI();
    void UpdateCollectIntensityToUI();
    void ApplyScanModeToUI(int mode);
    void SlotScanModeBtnClicked(int id);
    void SlotAcquireIntensityClicked(bool checked);
    void SlotUniformSpacingClicked(bool checked);
    void SlotCloseAppWindow();
    void RequestJobState(int target);
    void ShowRibbonButtonsForMode(int mode);
    QToolButton* JobStateButton(int state) const;
    void CheckModeButton(int mode);

    ScanRefreshTable refresh_;
    RibbonButton* profile_button_ = nullptr;
    RibbonButton* video_button_ = nullptr;
    RibbonButton* surface_button_ = nullptr;
    QuorvaMeterApp* app_ = nullptr;
    QWidget* option_container_ = nullptr;
    RibbonCheckBox* intensity_box_ = nullptr;
    RibbonCheckBox* uniform_box_ = nullptr;
    QButtonGroup* mode_group_ = nullptr;
    SSToolBoxItem* scan_mode_box_ = nullptr;
    SSToolBoxItem* trigger_box_ = nullptr;
    SSToolBoxItem* sensor_box_ = nullptr;
    SSToolBoxItem* alignment_box_ = nullptr;
    SSToolBoxItem* filters_box_ = nullptr;
    SSToolBoxItem* surface_box_ = nullptr;
    SSToolBoxItem* part_box_ = nullptr;
    ScanTriggerLayout* trigger_layout_ = nullptr;
    ScanSensorLayout* sensor_layout_ = nullptr;
    ScanAlignmentLayout* alignment_layout_ = nullptr;
    ScanFiltersLayout* filters_layout_ = nullptr;
    ScanSurfaceGenerationLayout* surface_layout_ = nullptr;
    ScanPartDetectionLayout* part_layout_ = nullptr;
    QLabel* alignment_state_label_ = nullptr;
    QLabel* frame_rate_label_ = nullptr;
    int scan_mode_ = 1;
};

}  // namespace Quorvane::ui
