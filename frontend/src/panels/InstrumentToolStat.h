#pragma once

// The statistics dock's tabs: per-tool measurement statistics with pin
// buttons, per-tool run times, and the system page; "Reset Stats" asks the
// sensor to start counting anew. It never polls: the sensor's statistics come
// through the hub.

#include "command/StatusStaticsObject.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

class QPushButton;
class QTreeWidget;

namespace Quorvane::ui {

class InstrumentSys;
class QuorvaMeterApp;
class RibbonTreeWidget;
class TabWidgetOverrideScroll;
class ToolStateTreeWidgetItem;

class InstrumentToolStat : public QWidget {
    Q_OBJECT

public:
    InstrumentToolStat(QWidget* parent, QuorvaMeterApp* mainWindow);

    void ResetStatistics();

    TabWidgetOverrideScroll* GetTabs() const { return tabs_; }
    QTreeWidget* GetMeasurementTree() const;
    QTreeWidget* GetPerformanceTree() const;
    InstrumentSys* GetSystemPage() const { return system_page_; }
    QPushButton* GetResetButton() const { return reset_button_; }
    bool IsRebuildPending() const { return rebuild_pending_; }
    ToolStateTreeWidgetItem* RowOfParameter(const std::string& guid) const;

public slots:
    void UpdateToolStatusSatics(Quorvane::staticstics::StatusStaticsObject status_object);
    void UpdateScanSetting(QString guid);

private:
    void RebuildMeasurements(const staticstics::ToolsStatusInfo& info);
    void UpdateMeasurementsInPlace(const staticstics::ToolsStatusInfo& info);
    void RebuildPerformance(const staticstics::ToolsStatusInfo& info);
    // The in-place update only fits a tree built from the same tools and parameters.
    bool MatchesTree(const staticstics::ToolsStatusInfo& info) const;

    std::unordered_map<std::string, std::function<void()>> update_callbacks_;
    QStringList measurement_headers_;
    QStringList performance_headers_;
    std::map<ToolStateTreeWidgetItem*, int> row_numbers_;
    std::map<std::string, ToolStateTreeWidgetItem*> rows_by_guid_;
    // The tool GUIDs of the tree's tool rows, in order.
    std::vector<std::string> tree_tools_;
    int row_height_ = 25;
    bool rebuild_pending_ = true;

    TabWidgetOverrideScroll* tabs_ = nullptr;
    QPushButton* reset_button_ = nullptr;
    QWidget* measurement_page_ = nullptr;
    QWidget* performance_page_ = nullptr;
    InstrumentSys* system_page_ = nullptr;
    RibbonTreeWidget* measurement_tree_ = nullptr;
    RibbonTreeWidget* performance_tree_ = nullptr;
};

}  // namespace Quorvane::ui
