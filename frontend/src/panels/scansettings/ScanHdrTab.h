#pragma once

// The sensor box's "HDR" tab, offered on the sensor series that have HDR:
// the switch, the K position and value, and the three exposure shares T1,
// T2, T3 (always 100 together) on a two-handle slider. GUI thread only.

#include "panels/scansettings/ScanSettingPanel.h"

#include <QObject>

#include <array>

class QComboBox;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace Quorvane::ui {

class RangeSlider;
class RibbonCheckBox;

class ScanHdrTab : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kHdrGuid = "27BD64CD-647D-447B-8A45-B2A33B3181AC";

    ScanHdrTab(ScanRefreshTable& refresh, QTabWidget* tabs, QWidget* page, QObject* parent);

    void UpdateHDRToUI();
    // The tab for a sensor family (21 to 25): 25 at once, 24 once the full
    // image settings are offered; added once however often this comes.
    void ApplySeries(int family, bool fullImageSettings);

    RibbonCheckBox* GetEnable() const { return enable_; }
    QWidget* GetKBlock() const { return k_block_; }
    QWidget* GetTBlock() const { return t_block_; }
    QComboBox* GetKPosition() const { return k_position_; }
    QSlider* GetKSlider() const { return k_slider_; }
    QSpinBox* GetKValue() const { return k_value_; }
    QSpinBox* GetT(int i) const { return t_[static_cast<std::size_t>(i)]; }
    RangeSlider* GetRange() const { return range_; }
    QWidget* GetPage() const { return page_; }

private:
    void SendHDR();
    void AddTab();

    QTabWidget* tabs_;
    QWidget* page_;
    RibbonCheckBox* enable_ = nullptr;
    QWidget* k_block_ = nullptr;
    QWidget* t_block_ = nullptr;
    QComboBox* k_position_ = nullptr;
    QSlider* k_slider_ = nullptr;
    QSpinBox* k_value_ = nullptr;
    std::array<QSpinBox*, 3> t_{};
    RangeSlider* range_ = nullptr;
};

}  // namespace Quorvane::ui
