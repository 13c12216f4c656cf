#pragma once

// The sensor box's "Active area" tab: the measurement window (typed, or
// selected in the 2-D view and then saved) and, below the tabs, the sensor
// transformation. GUI thread only.

#include "panels/scansettings/ScanSettingPanel.h"

#include <QObject>

#include <array>
#include <tuple>

class QDoubleSpinBox;
class QPushButton;
class QVBoxLayout;

namespace Quorvane::ui {

class RibbonButton;
class RibbonLabel;

class ScanActiveAreaTab : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kActiveAreaGuid = "F93A89C5-05E5-448A-A42B-CA4B2DEED39B";
    static constexpr const char* kTransformationGuid = "9F4D2E22-E39A-48C3-8DE6-94A507AC3AA3";
    // Rows of the window; each has a minimum, a value and a maximum box.
    enum Row { kXRange = 0, kMeterRange = 1, kXStart = 2, kZStart = 3 };
    enum Column { kMin = 0, kValue = 1, kMax = 2 };
    using Bounds = std::tuple<float, float, float>;  // value, minimum, maximum

    // Builds into page; the transformation panel goes below the tabs in section.
    ScanActiveAreaTab(ScanRefreshTable& refresh, QWidget* page, QVBoxLayout* section, QObject* parent);

    void UpdateActiveAreaToUI();
    void UpdateTransformationToUI();
    // On the Active area tab the panel follows its button; elsewhere it hides.
    void ShowTransformationOnTab(bool activeAreaTab);

    QPushButton* GetSelect() const { return select_; }
    QPushButton* GetReset() const { return reset_; }
    QPushButton* GetFullFrame() const { return full_frame_; }
    QDoubleSpinBox* GetAreaBox(Row row, Column column) const { return area_[row * 3 + column]; }
    RibbonButton* GetTransformationButton() const { return transform_button_; }
    QWidget* GetTransformationPanel() const { return transform_panel_; }
    QDoubleSpinBox* GetTransformationBox(int axis) const {
        return transform_[static_cast<std::size_t>(axis)];
    }

private:
    void Build(QWidget* page, QVBoxLayout* section);
    void Connect();
    void CommitAreaValues(bool edited);
    void SetAreaFromView(const Bounds& xRange, const Bounds& meterRange, const Bounds& xStart,
                         const Bounds& zStart);
    void SendTransformation();
    void OnSelect();
    void OnReset();

    QWidget* area_grid_ = nullptr;
    QWidget* transform_panel_ = nullptr;
    QPushButton* select_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* full_frame_ = nullptr;
    RibbonLabel* note_ = nullptr;
    std::array<QDoubleSpinBox*, 12> area_{};
    RibbonButton* transform_button_ = nullptr;
    std::array<QDoubleSpinBox*, 6> transform_{};
    bool on_active_area_tab_ = true;
};

// The busy handler of a pending window selection: the selection is saved
// before another command takes the channel.
void SaveRoiSelection();

}  // namespace Quorvane::ui
