/*
 * Declares a vertical box layout that holds pointers to its input widgets and lends some of them
 * out through plain getters. The refresh table comes in by reference and the panel by pointer,
 * while UpdateParametersToUI() is the public call for refreshing the widgets.
 */
#pragma once

// The Part Detection box of the scan panel: part detection on surfaces with
// its frame of reference, thresholds, gaps, sizes and edge filtering.
// GUI thread only.

#include "panels/scansettings/ScanSettingPanel.h"

#include <QVBoxLayout>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QFrame;

namespace Quorvane::ui {

class RibbonButton;
class RibbonCheckBox;

class ScanPartDetectionLayout : public QVBoxLayout {
    Q_OBJECT

public:
    static constexpr const char* kModelGuid = "0CDB3BA5-7B60-45D4-9732-23FA56829B62";

    ScanPartDetectionLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel);
    ~ScanPartDetectionLayout() override;

    // Takes no arguments, so what the widgets show has to come from state the object can reach
    // itself.
    void UpdateParametersToUI();

    RibbonCheckBox* GetEnable() const { return enable_; }
    QWidget* GetSettings() const { return settings_; }
    QButtonGroup* GetReference() const { return reference_; }
    QComboBox* GetDirection() const { return direction_; }
    QDoubleSpinBox* GetHeightThreshold() const { return height_; }
    RibbonCheckBox* GetEdgeFiltering() const { return edge_; }
    QFrame* GetEdgeFrame() const { return edge_frame_; }

private:
    void Build(QWidget* parent);
    void Connect();

    ScanSettingPanel* panel_;
    // Held by reference and never reseated, so the table must outlive this layout.
    ScanRefreshTable& refresh_;
    // The widget pointers start as null, so a getter called before its widget has been created
    // returns null.
    RibbonCheckBox* enable_ = nullptr;
    QWidget* settings_ = nullptr;
    RibbonButton* sensor_ = nullptr;
    RibbonButton* part_ = nullptr;
    QButtonGroup* reference_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QComboBox* direction_ = nullptr;
    QDoubleSpinBox* gap_width_ = nullptr;
    QDoubleSpinBox* gap_length_ = nullptr;
    QDoubleSpinBox* min_area_ = nullptr;
    QDoubleSpinBox* max_length_ = nullptr;
    RibbonCheckBox* edge_ = nullptr;
    RibbonCheckBox* preserve_ = nullptr;
    QDoubleSpinBox* edge_width_ = nullptr;
    QDoubleSpinBox* edge_length_ = nullptr;
    QFrame* edge_frame_ = nullptr;
};

}  // namespace Quorvane::ui
