#pragma once

// The Filters box of the scan panel: gap filling, median, smoothing and
// decimation, each along X and Y, one model per filter. GUI thread only.

#include "panels/scansettings/ScanSettingPanel.h"

#include <QVBoxLayout>

#include <array>

class QTabWidget;

namespace Quorvane::ui {

class FilterCtrl;

class ScanFiltersLayout : public QVBoxLayout {
    Q_OBJECT

public:
    // Model GUIDs in the order gap filling X, Y, median X, Y, smoothing X, Y, decimation X, Y.
    static const std::array<const char*, 8> kFilterGuids;

    ScanFiltersLayout(ScanRefreshTable& refresh, ScanSettingPanel* panel);
    ~ScanFiltersLayout() override;

    void UpdateParametersToUI();

    FilterCtrl* GetControl(std::size_t filter) const { return controls_.at(filter); }
    QTabWidget* GetTabs() const { return tabs_; }

private:
    void CheckChanged(std::size_t filter, bool checked);
    void ValueChanged(std::size_t filter, float value);
    void Refresh(std::size_t filter);
    void SizePages(int current);

    ScanRefreshTable& refresh_;
    ScanSettingPanel* panel_;
    QTabWidget* tabs_ = nullptr;
    std::array<FilterCtrl*, 8> controls_{};
};

}  // namespace Quorvane::ui
