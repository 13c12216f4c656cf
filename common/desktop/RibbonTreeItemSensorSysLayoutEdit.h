#pragma once

// A row of the sensor layout editor with an add or a remove button in its
// last column; clicks on them come out as signalGroupChanged.

#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class QTreeWidget;

namespace Quorvane::ui {

class RibbonButton;

class RibbonTreeItemSensorSysLayoutEdit : public QObject, public QTreeWidgetItem {
    Q_OBJECT

public:
    static constexpr int kButtonColumn = 5;

    RibbonTreeItemSensorSysLayoutEdit(QTreeWidget* tree, const QStringList& texts);
    RibbonTreeItemSensorSysLayoutEdit(QTreeWidget* tree, RibbonTreeItemSensorSysLayoutEdit* parentItem,
                                      const QStringList& texts);

    // Shows the add button (true) or the remove button; makes both on the
    // first call. Does nothing on an item that knows no tree.
    void SetAddRemoveMode(bool add);
    QStringList ColumnTexts() const { return texts_; }
    QStackedWidget* GetButtonStack() const { return button_stack_.data(); }
    RibbonButton* GetAddButton() const { return add_button_; }
    RibbonButton* GetRemoveButton() const { return remove_button_; }

signals:
    // 0 add, 1 remove.
    void signalGroupChanged(Quorvane::ui::RibbonTreeItemSensorSysLayoutEdit* item, int group);

private:
    QStringList texts_;
    RibbonButton* add_button_ = nullptr;
    RibbonButton* remove_button_ = nullptr;
    QPointer<QTreeWidget> tree_;
    // Owned by the tree once installed; null after the tree deleted it.
    QPointer<QStackedWidget> button_stack_;
};

}  // namespace Quorvane::ui
