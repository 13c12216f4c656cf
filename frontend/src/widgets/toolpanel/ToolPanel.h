#pragma once

// The dock in which the user builds the current job's measurement tools:
// the tool catalogue with "Add", the job's tool list, the pages into which
// the binding layer puts the selected tool's editors, and the pages of what
// the tool produces. Every change goes out as a command; the panel redraws
// from the hub's answers.

#include "command/CommandObjectType.h"
#include "common/desktop/ScrollAreaWidget.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVector>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class OutputListWidget;
class QListWidgetItem;

namespace Quorvane::ui {

class DisableScrollComboBox;
class MeasureToolsListItem;
class QToolListWidget;
class QtAbstractPropertyBrowser;
class QtBoolPropertyManager;
class QtBrowserItem;
class QtButtonPropertyBrowser;
class QtProperty;
class QtTreePropertyBrowser;
class ScriptToolInputWidget;
class ScriptToolOutputWidget;
class TabWidgetOverrideScroll;
struct ToolPanelParts;

class ToolPanel : public ScrollAreaWidget {
    Q_OBJECT

public:
    static constexpr const char* kScriptToolGuid = "A3F60957-8ADB-4E36-BE57-C44FF6A9FAD6";

    explicit ToolPanel(QWidget* parent);
    ~ToolPanel() override;

    void RegisterUIContainers();
    void ClearToolPages();
    void AdjustOutputTabHeight();
    void SaveScrollState();

    // Read by tests and the window's checks.
    QToolListWidget* ToolList() const;
    QToolListWidget* MeasurementList() const;
    QToolListWidget* DataList() const;
    DisableScrollComboBox* CatalogueBox() const;
    QWidget* AddButton() const;
    TabWidgetOverrideScroll* OutputTabs() const;
    TabWidgetOverrideScroll* ParameterTabs() const;
    QtTreePropertyBrowser* FeatureBrowser() const;
    QtBoolPropertyManager* BoolManager() const;
    MeasureToolsListItem* Row(int index) const;
    QString ActiveToolGuid() const { return active_tool_guid_; }
    int ScriptCatalogueIndex() const { return script_catalogue_index_; }
    // The catalogue entry at the box's row is hidden in its list view.
    bool CatalogueRowHidden(int row) const;

public slots:
    void SlotAddToolToCurrentToolList();
    void SlotFlushAllToolList(QVector<Quorvane::command::CommandObjectType::ToolInfo> tool_list);
    void SlotPanelScrollRangeChanged(int minimum, int maximum);
    void SlotFlushCurrentToolList(std::map<size_t, Quorvane::command::CommandObjectType::ToolInfo> tool_list);
    void SlotCurrentToolListIndexChanged(int index);
    void SlotCopyToolListItem(Quorvane::ui::MeasureToolsListItem* listItem_widget);
    void SlotRemoveToolListItem(Quorvane::ui::MeasureToolsListItem* listItem_widget);
    void SlotRemoveToolFinished();
    void SlotUpToolListItem(Quorvane::ui::MeasureToolsListItem* listItem_widget);
    void SlotDownToolListItem(Quorvane::ui::MeasureToolsListItem* listItem_widget);
    void SlotNameChanged(Quorvane::ui::MeasureToolsListItem* listItem_widget, QString name);
    void SlotUpdateToolsResultState(std::vector<std::pair<std::string, size_t>> tools_result_state);
    void SlotUpdateFeatureList();
    void SlotUpdateBlockDataList();
    void SlotMeasureListIndexChanged(int index);
    // What selecting a measurement row shows, with the output group and the
    // recorded selection left as they are.
    void ShowFilterValue(int index);
    void SlotDataListIndexChanged(int index);
    void SlotBlockDataItemNameChanged(::OutputListWidget* listItem, QString name);
    void SlotBlockDataItemChecked(::OutputListWidget* listItem, bool checked);

private:
    struct ScrollMemory {
        bool visible = false;
        int position = 0;
    };
    struct FeatureEntry {
        QtProperty* check_row = nullptr;
        std::vector<QtProperty*> value_rows;  // by position: two values may share a name
    };

    void InitPropertyBrowsers();
    void InitWidgets();
    void InitLayout();
    void InitConnections();
    // Trims the list to count rows, true when the rows left may show new entries.
    bool KeepRowsFor(std::size_t count);
    void AddToolListItem(const command::CommandObjectType::ToolInfo& entry, std::size_t total,
                         std::uint64_t order);
    void ShowToolListItem(QListWidgetItem* item, MeasureToolsListItem* row,
                          const command::CommandObjectType::ToolInfo& entry, std::size_t total,
                          std::uint64_t order);
    void ShowEntryOnRow(QListWidgetItem* item, MeasureToolsListItem* row,
                        const command::CommandObjectType::ToolInfo& entry, std::size_t total);
    void SetSyncEnabled(command::CommandObjectType::CommandSyncInfo type);
    void UnSelectCurrentTool();
    void JobNotRemoved();
    void UpdateFeatureListToUI();
    void UpdateFeatureValuesToUI();
    void FeatureChecked(QtProperty* property, bool checked);
    void FeatureSelected(QtBrowserItem* item);
    void ShowOutputPagePrimitives(int index);
    void OutputPageChanged(int index);
    void ExpandGroups();
    void DropSelection();
    static QString FormatFeatureValue(double value, std::uint8_t state);
    static void SetPanelUpdates(QWidget* panel, bool enabled);

    std::unique_ptr<ToolPanelParts> parts_;
    QWidget* row_parent_ = nullptr;
    QVector<command::CommandObjectType::ToolInfo> catalogue_;
    QMap<QString, QString> kind_names_;
    bool script_output_shown_ = false;
    int pending_row_index_ = -1;
    QString active_tool_guid_;
    QString shown_job_guid_;
    int selected_measurement_row_ = -1;
    int selected_data_row_ = -1;
    int selected_feature_row_ = -1;
    int saved_tool_list_position_ = 0;
    ScrollMemory panel_scroll_;
    ScrollMemory tool_list_scroll_;
    bool panel_scroll_restored_ = false;
    // A rebuild forgets it: the list then holds other rows, and a
    // confirmation finds none.
    QPointer<MeasureToolsListItem> row_pending_removal_;
    int script_catalogue_index_ = -1;
    std::map<std::string, FeatureEntry> feature_entries_;
    std::map<QtProperty*, std::string> feature_of_row_;
    std::map<QtProperty*, QtBrowserItem*> item_of_row_;
    std::map<QtBrowserItem*, std::string> feature_of_item_;
    std::string current_feature_guid_;
};

}  // namespace Quorvane::ui
