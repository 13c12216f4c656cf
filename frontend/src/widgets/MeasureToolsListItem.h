#pragma once

// One measurement tool in the tool panel's list: result-state icon,
// execution order, name (renamed in place), up/down, delete and copy. The
// row only reports; its owner sends the commands.

#include <QString>
#include <QWidget>

#include <cstdint>

class QLineEdit;
class QStackedWidget;

namespace Quorvane::ui {

class InPlaceRename;
class RibbonButton;
class RibbonLabel;

class MeasureToolsListItem : public QWidget {
    Q_OBJECT

public:
    MeasureToolsListItem(QWidget* parent, QString name);

    void SetName(const QString& name);
    // Back to how a new row with name looks: no rename open, the "ok" icon
    // without a tip. What the owner sets on every row stays as it was.
    void ShowAsMade(const QString& name);
    bool IsRenaming() const;
    QString Name() const { return name_; }
    void SetNameToolTip(const QString& text);
    void SetExecutionOrder(std::uint64_t order);
    void SetToolState(int state);
    int ToolState() const { return tool_state_; }
    void UpdateToolResultState(std::uint64_t state);

    QString run_time_guid;
    RibbonButton* up_button = nullptr;
    RibbonButton* down_button = nullptr;
    RibbonButton* delete_button = nullptr;
    RibbonButton* copy_button = nullptr;

    // Read by tests and the panel's checks.
    QString OrderText() const;
    QString StateToolTip() const;
    bool HasStateIcon() const;
    QString ShownName() const;

signals:
    void signalItemUp(MeasureToolsListItem* listItemWidget);
    void signalItemDown(MeasureToolsListItem* listItemWidget);
    void signalItemDelete(MeasureToolsListItem* listItemWidget);
    void signalItemCopy(MeasureToolsListItem* listItemWidget);
    void signalNameChanged(MeasureToolsListItem* listItemWidget, QString name, QString old_name = QString());

private:
    void InitUi();
    void InitLayout();

    QString name_;
    QStackedWidget* name_stack_ = nullptr;
    RibbonLabel* name_label_ = nullptr;
    QLineEdit* name_editor_ = nullptr;
    InPlaceRename* rename_ = nullptr;
    int tool_state_ = 0;
    RibbonLabel* order_label_ = nullptr;
    RibbonLabel* state_icon_ = nullptr;
};

}  // namespace Quorvane::ui
