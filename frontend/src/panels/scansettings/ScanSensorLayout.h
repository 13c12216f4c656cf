/*
 * Declares a layout that shows scan parameters in paired sliders and boxes and sends edits as
 * commands. Refreshes arrive through the table shared with the panel, or through
 * UpdateParametersToUI for the whole section. A user's edit goes the other way: the control
 * changes, then a release or a finished edit writes the model and sends it, and a busy channel
 * puts the model's value back on the control. The exposure mode and the trigger source restrict
 * each other, one way by signal and the other way through UpdateTriggerSource.
 */
#pragma once

// The Sensor box of the scan panel: the active sensor of a multi-sensor
// system and the tabs of its settings (active area, exposure, spacing,
// available point). GUI thread only.

#include "panels/scansettings/ScanSettingPanel.h"

#include <QVBoxLayout>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QSlider;
class QSpinBox;
class QDoubleSpinBox;
class QStackedWidget;
class QTabWidget;

namespace Quorvane::scan {
class ExposureParameterModel;
}

namespace Quorvane::ui {

class MultiCheckBoxCtrl;
class ScanActiveAreaTab;
class ScanAvailablePointTab;
class ScanHdrTab;
class RibbonCheckBox;

// The panel hands this layout to the content widget of its box with setLayout, so deleting the box
// deletes the layout too.
class ScanSensorLayout : public QVBoxLayout {
    Q_OBJECT

public:
    static constexpr const char* kExposureGuid = "1CEE22EE-8554-4B2A-91E3-FD7D4F7581EF";
    static constexpr const char* kPointSpacingGuid = "3D263948-BD59-44E2-BDC2-828CA2A846C3";
    static constexpr const char* kSubSamplingGuid = "C5D2B36F-8BB2-41AA-B2CC-DD9E618B23DA";
    // The matrix model gives each sensor a row and a column, and the device selector takes its
    // entries and their order from it.
    static constexpr const char* kMatrixEditGuid = "A862C6D8-3D8E-4CC3-BE63-8B532784698A";

    // The table is kept by reference and belongs to the panel, so it has to outlive this layout.
    ScanSensorLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel);
    ~ScanSensorLayout() override;

    void UpdateParametersToUI();
    // Multiple exposure cannot run with the trigger's external input (code 2).
    void UpdateTriggerSource(int32_t source);

    ScanActiveAreaTab* GetActiveArea() const { return active_area_; }
    ScanAvailablePointTab* GetAvailablePoint() const { return available_point_; }
    ScanHdrTab* GetHdr() const { return hdr_; }
    QComboBox* GetDeviceCombo() const { return device_combo_; }
    QTabWidget* GetTabs() const { return tabs_; }
    QComboBox* GetModeCombo() const { return mode_combo_; }
    QSlider* GetGainSlider() const { return gain_slider_; }
    QSpinBox* GetGainBox() const { return gain_box_; }
    QStackedWidget* GetExposurePages() const { return exposure_pages_; }
    QSlider* GetSingleSlider() const { return single_slider_; }
    QSpinBox* GetSingleBox() const { return single_box_; }
    QSlider* GetMultiSlider() const { return multi_slider_; }
    QSpinBox* GetMultiBox() const { return multi_box_; }
    QListWidget* GetExposureList() const { return exposure_list_; }
    // Rows run from 0 to 4; at() throws std::out_of_range for others, and -1 becomes a huge index
    // through the cast and throws as well.
    MultiCheckBoxCtrl* GetExposureRow(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    QComboBox* GetIntensityCombo() const { return intensity_combo_; }
    QWidget* GetIntensityRow() const { return intensity_row_; }
    RibbonCheckBox* GetSubSampling() const { return sub_sampling_; }
    QSlider* GetSpacingSlider() const { return spacing_slider_; }
    QDoubleSpinBox* GetSpacingBox() const { return spacing_box_; }
    QWidget* GetSpacingWidget() const { return spacing_widget_; }

signals:
    // The panel passes the mode on to the trigger section, which hides the external input while
    // multiple exposure is chosen.
    void sigUpdateExposureMode(int32_t mode);

public slots:
    void SlotCurrentListIndexChanged(int index);
    void SlotCheckStateChanged(MultiCheckBoxCtrl* ptrCtrl, bool checked);

private:
    void BuildExposureTab();
    void BuildSpacingTab();
    void ConnectExposure();
    void ConnectSpacing();
    void ConnectDevices();
    void FillDevices();
    // Selects the item of that device id, signals blocked; false when none has it.
    bool SelectDevice(const std::string& deviceId);
    void ShowTab(int index);
    void ShowExposurePage(int index);
    void ShowSpacingFor(int scanMode);

    void UpdateExposureToUI();
    void UpdatePointSpacingToUI();
    void UpdateSubSamplingToUI();
    // The box follows the slider; a release or a finished edit commits.
    void PairSliderAndBox(QSlider* slider, QSpinBox* box, std::function<int(int)> toBox,
                          std::function<int(int)> toSlider, std::function<void()> onRelease,
                          std::function<void()> onEdited);
    // The pointer to member names the model field that takes the box's value, so the forward
    // declaration of the model is enough in this header.
    void CommitExposureValue(QSpinBox* box, std::int32_t scan::ExposureParameterModel::*field);
    void CommitSpacing();

    ScanSettingPanel* panel_;
    ScanRefreshTable& refresh_;
    QComboBox* device_combo_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::array<QWidget*, 5> pages_{};
    ScanActiveAreaTab* active_area_ = nullptr;
    ScanAvailablePointTab* available_point_ = nullptr;
    ScanHdrTab* hdr_ = nullptr;
    QComboBox* mode_combo_ = nullptr;
    QSlider* gain_slider_ = nullptr;
    QSpinBox* gain_box_ = nullptr;
    QStackedWidget* exposure_pages_ = nullptr;
    QSlider* single_slider_ = nullptr;
    QSpinBox* single_box_ = nullptr;
    double exposure_min_ = 0.0;
    double exposure_max_ = 0.0;
    QSlider* multi_slider_ = nullptr;
    QSpinBox* multi_box_ = nullptr;
    QListWidget* exposure_list_ = nullptr;
    // Row i stands for exposures[i] of the model, so the index must stay the same on both sides.
    std::array<MultiCheckBoxCtrl*, 5> rows_{};
    QComboBox* intensity_combo_ = nullptr;
    QWidget* intensity_row_ = nullptr;
    QWidget* spacing_widget_ = nullptr;
    RibbonCheckBox* sub_sampling_ = nullptr;
    QSlider* spacing_slider_ = nullptr;
    QDoubleSpinBox* spacing_box_ = nullptr;
    std::vector<QLabel*> spacing_labels_;
    // Together with the scan mode this decides whether the spacing controls show: hidden in mode
    // 0, shown in mode 2 even without uniform spacing, hidden in mode 1 without it.
    bool uniform_spacing_ = true;
    int scan_mode_ = 1;
};

}  // namespace Quorvane::ui
