/*
 * Holds the two maps that tie browser items to tree rows, along with the view, the delegate and
 * the display settings. Each pair must be entered and removed in both maps.
 */
#pragma once

// Shared state of the tree property browser, its view and its delegate;
// only their own sources include it.

#include "propertybrowser/QtTreePropertyBrowser.h"

#include <QIcon>
#include <QMap>

class QTreeWidgetItem;

namespace Quorvane::ui {

class QtPropertyEditorView;
class QtPropertyEditorDelegate;

struct QtTreePropertyBrowserPrivate {
    QtTreePropertyBrowser* browser = nullptr;
    QMap<QtBrowserItem*, QTreeWidgetItem*> itemToTree;
    QMap<QTreeWidgetItem*, QtBrowserItem*> treeToItem;
    QtPropertyEditorView* view = nullptr;
    // The last state asked for; setHeaderVisible compares against it.
    bool headerVisible = true;
    QtTreePropertyBrowser::ResizeMode resizeMode = QtTreePropertyBrowser::Stretch;
    QtPropertyEditorDelegate* delegate = nullptr;
    bool markPropertiesWithoutValue = false;
    // True while a tree change is being passed to the browser, so it is not sent back.
    bool browserChangeBlocked = false;
    QIcon expandIcon;
    // Read when a row is inserted; below 20 it sets no row height.
    int rowHeight = 0;

    void Init(QtTreePropertyBrowser* owner);
    QtProperty* IndexToProperty(const QModelIndex& index) const;
    QTreeWidgetItem* IndexToItem(const QModelIndex& index) const;
    QtBrowserItem* IndexToBrowserItem(const QModelIndex& index) const;
    bool LastColumn(int column) const;
    void UpdateItem(QTreeWidgetItem* item);
    void EnableItem(QTreeWidgetItem* item);
    void DisableItem(QTreeWidgetItem* item);
    bool HasValue(QTreeWidgetItem* item) const;
    void ForgetSubtree(QTreeWidgetItem* item);
    QColor GridLineColor() const;
};

}  // namespace Quorvane::ui
