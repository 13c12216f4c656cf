/*
 * Declares a plain QObject that fills a page handed to it instead of being a widget itself.
 * Creating it is enough to connect it: the constructor enters the refresh in the table, and edits
 * leave through the private send method.
 */
#pragma once

// The sensor box's "Available point" tab: material and spot detection of the
// advanced sensor model. GUI thread only.

#include "panels/scansettings/ScanSettingPanel.h"

#include <QObject>

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QSpinBox;

namespace Quorvane::ui {

class ScanAvailablePointTab : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kAdvancedGuid = "B560EC8C-AF00-45E2-8252-79E89FBADFAC";

    ScanAvailablePointTab(ScanRefreshTable& refresh, QWidget* page, QObject* parent);

    void UpdateSensorAdvancedToUI();

    QComboBox* GetMaterial() const { return material_; }
    QSpinBox* GetSpotThreshold() const { return spot_threshold_; }
    QSpinBox* GetSpotWidthMax() const { return width_max_; }
    QSpinBox* GetSpotWidthMin() const { return width_min_; }
    QComboBox* GetSpotSelection() const { return spot_selection_; }
    QFrame* GetSpotFrame() const { return spot_frame_; }

private:
    void SendSensorAdvanced();

    // The controls are children of the page or of the spot frame, so Qt deletes them with the
    // page. These pointers do not own them and must not be used after the page is gone.
    QComboBox* material_ = nullptr;
    QSpinBox* spot_threshold_ = nullptr;
    QSpinBox* width_max_ = nullptr;
    QSpinBox* width_min_ = nullptr;
    QComboBox* spot_selection_ = nullptr;
    QSpinBox* analog_ = nullptr;
    QDoubleSpinBox* digital_ = nullptr;
    QSpinBox* sensitivity_ = nullptr;
    QSpinBox* threshold_ = nullptr;
    QFrame* spot_frame_ = nullptr;
};

}  // namespace Quorvane::ui
