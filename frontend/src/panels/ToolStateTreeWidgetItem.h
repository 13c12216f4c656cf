#pragma once

// One row of the statistics dock's measurement tree: a tool row, or a
// parameter row with its pin button, which sends the parameter's pin flag.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

class QTreeWidget;

namespace Quorvane::ui {

class RibbonButton;

class ToolStateTreeWidgetItem : public QObject, public QTreeWidgetItem {
    Q_OBJECT

public:
    // A parameter row under its tool row.
    ToolStateTreeWidgetItem(QTreeWidget* tree, ToolStateTreeWidgetItem* toolRow, const QStringList& texts);
    // A tool row at the top of the tree.
    ToolStateTreeWidgetItem(QTreeWidget* tree, const QStringList& texts);

    void SetPinState(bool pinned);
    void SendPinState(bool pinned);

    RibbonButton* GetPinButton() const { return pin_button_; }
    QString parameter_guid;
    QString tool_runtime_guid;

signals:
    void signalItemPin(Quorvane::ui::ToolStateTreeWidgetItem* listWidget, bool checked);

private:
    RibbonButton* pin_button_ = nullptr;
    QTreeWidget* tree_ = nullptr;
};

}  // namespace Quorvane::ui
