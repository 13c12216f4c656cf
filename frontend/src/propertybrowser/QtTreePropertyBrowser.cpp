/*
 * Shows the browser items of the base class as rows of a two-column QTreeWidget. itemInserted,
 * itemChanged and itemRemoved make, refresh or delete a row, finding it through itemToTree and
 * treeToItem, two maps that must change together. UpdateItem copies a property's texts, icons and
 * enabled state onto its row, and the enabled state spreads down the subtree. The current item is
 * passed both ways between tree and browser, with a flag and blocked signals to stop the echo.
 * Init must run first, since it makes the view and delegate that the rest relies on.
 */
#include "propertybrowser/QtTreePropertyBrowser.h"

#include "propertybrowser/QtPropertyEditorDelegate.h"
#include "propertybrowser/QtPropertyEditorView.h"
#include "propertybrowser/QtTreePropertyBrowserPrivate.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace Quorvane::ui {

namespace {

// Draws the style's branch indicator twice, closed for QIcon::Off and open for QIcon::On. The
// Selected mode gets the same pixmaps, so Qt does not derive a tinted one for selected rows.
QIcon DrawExpandIcon(QWidget* view) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QStyleOption option;
    option.initFrom(view);
    option.rect = QRect(2, 2, 9, 9);
    option.state |= QStyle::State_Children;
    QIcon icon;
    {
        // The inner block ends the painter before the pixmap is copied into the icon and filled
        // again.
        QPainter painter(&pixmap);
        view->style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, view);
    }
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    icon.addPixmap(pixmap, QIcon::Selected, QIcon::Off);
    // Reuses the pixmap for the open form; the icon keeps its own copy, so clearing this one does
    // not touch it.
    pixmap.fill(Qt::transparent);
    option.state |= QStyle::State_Open;
    {
        QPainter painter(&pixmap);
        view->style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, view);
    }
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::On);
    icon.addPixmap(pixmap, QIcon::Selected, QIcon::On);
    return icon;
}

// Counts the rows below an item that is taken to be expanded, without the item itself. Three
// children, one of them expanded with two leaves, give 3 + 2 = 5; a collapsed child counts as one
// row.
int RowCount(const QTreeWidgetItem* item) {
    int count = item->childCount();
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->isExpanded()) {
            count += RowCount(item->child(i));
        }
    }
    return count;
}

}  // namespace

void QtTreePropertyBrowserPrivate::Init(QtTreePropertyBrowser* owner) {
    browser = owner;
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new QtPropertyEditorView(owner);
    view->SetBrowserPrivate(this);
    QObject::connect(view->header(), &QHeaderView::sectionDoubleClicked, view,
                     &QTreeView::resizeColumnToContents);
    view->setMouseTracking(true);
    view->setFont(QFont("Microsoft YaHei", 10));
    layout->addWidget(view);
    view->setStyleSheet("background:#61656A;");
    view->setColumnCount(2);
    view->setHeaderLabels({QCoreApplication::translate("QtTreePropertyBrowser", "Property"),
                           QCoreApplication::translate("QtTreePropertyBrowser", "Value")});
    view->setAlternatingRowColors(true);
    // Of Qt's own triggers only the platform's edit key stays active, so a plain click does not
    // start an edit through them.
    view->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Stops the user from expanding and collapsing rows; setExpanded in code still works.
    view->setItemsExpandable(false);
    view->expandAll();
    delegate = new QtPropertyEditorDelegate(owner);
    delegate->SetBrowserPrivate(this);
    view->setItemDelegate(delegate);
    // This differs from the stored resizeMode, which starts as Stretch. Column 0 therefore fits
    // its contents until setResizeMode gets a mode other than the stored one.
    view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view->header()->setStretchLastSection(true);
    // Needs the finished view, because its style and palette draw the icon.
    expandIcon = DrawExpandIcon(view);
    QObject::connect(view, &QTreeView::collapsed, owner, &QtTreePropertyBrowser::slotCollapsed);
    QObject::connect(view, &QTreeView::expanded, owner, &QtTreePropertyBrowser::slotExpanded);
    QObject::connect(view, &QTreeWidget::currentItemChanged, owner,
                     &QtTreePropertyBrowser::slotCurrentTreeItemChanged);
}

// An invalid index gives null: IndexToItem returns null, which is never a key in the map.
QtBrowserItem* QtTreePropertyBrowserPrivate::IndexToBrowserItem(const QModelIndex& index) const {
    return treeToItem.value(IndexToItem(index), nullptr);
}

QTreeWidgetItem* QtTreePropertyBrowserPrivate::IndexToItem(const QModelIndex& index) const {
    return index.isValid() ? view->ItemFromIndex(index) : nullptr;
}

QtProperty* QtTreePropertyBrowserPrivate::IndexToProperty(const QModelIndex& index) const {
    QtBrowserItem* item = IndexToBrowserItem(index);
    return item != nullptr ? item->property() : nullptr;
}

// Compares the position on screen, not the logical number, so the answer stays right when columns
// are moved.
bool QtTreePropertyBrowserPrivate::LastColumn(int column) const {
    return view->header()->visualIndex(column) == view->columnCount() - 1;
}

// A tree item with no browser item counts as having a value.
bool QtTreePropertyBrowserPrivate::HasValue(QTreeWidgetItem* item) const {
    QtBrowserItem* browserItem = treeToItem.value(item, nullptr);
    return browserItem == nullptr || browserItem->property()->hasValue();
}

QColor QtTreePropertyBrowserPrivate::GridLineColor() const {
    QStyleOptionViewItem option;
    option.initFrom(view);
    // The style returns the colour packed in an int; the cast lets QColor read it as a QRgb value.
    return QColor(
        static_cast<QRgb>(QApplication::style()->styleHint(QStyle::SH_Table_GridLineColor, &option, view)));
}

// Goes down only through children whose own property is enabled. A child that is switched off
// stays disabled with everything below it, so no enabled row ends up under a disabled one.
void QtTreePropertyBrowserPrivate::EnableItem(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        QtBrowserItem* browserItem = treeToItem.value(child, nullptr);
        if (browserItem != nullptr && browserItem->property()->isEnabled()) {
            child->setFlags(child->flags() | Qt::ItemIsEnabled);
            EnableItem(child);
        }
    }
}

// Disables children whatever their own property says. One that is already disabled is skipped with
// its subtree, which relies on the rule that all rows below a disabled row are disabled too.
void QtTreePropertyBrowserPrivate::DisableItem(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if ((child->flags() & Qt::ItemIsEnabled) != 0) {
            child->setFlags(child->flags() & ~Qt::ItemIsEnabled);
            if (QtBrowserItem* browserItem = treeToItem.value(child, nullptr)) {
                // Otherwise the row would be disabled while its editor still took input.
                delegate->closeEditor(browserItem->property());
            }
            DisableItem(child);
        }
    }
}

void QtTreePropertyBrowserPrivate::UpdateItem(QTreeWidgetItem* item) {
    QtBrowserItem* browserItem = treeToItem.value(item, nullptr);
    if (browserItem == nullptr) {
        return;
    }
    QtProperty* property = browserItem->property();
    QIcon expand;
    if (property->hasValue()) {
        item->setIcon(1, property->valueIcon());
        item->setText(1, property->valueText());
    } else if (markPropertiesWithoutValue && !view->rootIsDecorated()) {
        expand = expandIcon;
    }
    // Set even when empty, which clears an icon left from an earlier marking.
    item->setIcon(0, expand);
    item->setFirstColumnSpanned(!property->hasValue());
    item->setStatusTip(0, property->statusTip());
    item->setWhatsThis(0, property->whatsThis());
    item->setText(0, property->propertyName());
    bool wasEnabled = (item->flags() & Qt::ItemIsEnabled) != 0;
    bool isEnabled = property->isEnabled();
    // Uses the parent row's flag instead of the parent's property, so a disabled ancestor further
    // up counts as well.
    if (QTreeWidgetItem* parent = item->parent()) {
        isEnabled = isEnabled && (parent->flags() & Qt::ItemIsEnabled) != 0;
    }
    // The subtree is walked only when the state of this row really changes.
    if (wasEnabled != isEnabled) {
        if (isEnabled) {
            item->setFlags(item->flags() | Qt::ItemIsEnabled);
            EnableItem(item);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            delegate->closeEditor(property);
            DisableItem(item);
        }
    }
    view->viewport()->update();
}

// Drops the map entries of the item and everything below it, so no entry
// outlives the tree item that deleting the parent takes with it.
void QtTreePropertyBrowserPrivate::ForgetSubtree(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) {
        ForgetSubtree(item->child(i));
    }
    // take and remove drop both directions of the pair together; an unmapped item is passed over.
    if (QtBrowserItem* browserItem = treeToItem.take(item)) {
        itemToTree.remove(browserItem);
    }
}

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget* parent)
    : QtAbstractPropertyBrowser(parent), d_(std::make_unique<QtTreePropertyBrowserPrivate>()) {
    d_->Init(this);
    // The browser-to-tree half of the link between current items; Init connects the other half.
    connect(this, &QtAbstractPropertyBrowser::currentItemChanged, this,
            &QtTreePropertyBrowser::slotCurrentBrowserItemChanged);
}

QtTreePropertyBrowser::~QtTreePropertyBrowser() {
    // The view goes before the maps its delegate and paint code read.
    d_->view->blockSignals(true);
    delete d_->view;
    // slotCurrentBrowserItemChanged tests for this null and returns.
    d_->view = nullptr;
    d_->itemToTree.clear();
    d_->treeToItem.clear();
}

int QtTreePropertyBrowser::indentation() const {
    return d_->view->indentation();
}
void QtTreePropertyBrowser::setIndentation(int indentation) {
    d_->view->setIndentation(indentation);
}
bool QtTreePropertyBrowser::rootIsDecorated() const {
    return d_->view->rootIsDecorated();
}

// UpdateItem's choice of icon depends on this setting, so rows without a value are refreshed. The
// loop may call it while iterating because it changes neither map.
void QtTreePropertyBrowser::setRootIsDecorated(bool show) {
    d_->view->setRootIsDecorated(show);
    for (auto it = d_->itemToTree.cbegin(); it != d_->itemToTree.cend(); ++it) {
        if (!it.key()->property()->hasValue()) {
            d_->UpdateItem(it.value());
        }
    }
}

bool QtTreePropertyBrowser::alternatingRowColors() const {
    return d_->view->alternatingRowColors();
}
void QtTreePropertyBrowser::setAlternatingRowColors(bool enable) {
    d_->view->setAlternatingRowColors(enable);
}
bool QtTreePropertyBrowser::isHeaderVisible() const {
    return d_->headerVisible;
}

void QtTreePropertyBrowser::setHeaderVisible(bool visible) {
    if (d_->headerVisible == visible) {
        return;
    }
    d_->headerVisible = visible;
    d_->view->header()->setVisible(visible);
}

QtTreePropertyBrowser::ResizeMode QtTreePropertyBrowser::resizeMode() const {
    return d_->resizeMode;
}

void QtTreePropertyBrowser::setResizeMode(ResizeMode mode) {
    if (d_->resizeMode == mode) {
        return;
    }
    d_->resizeMode = mode;
    // Also serves Stretch, which has no case of its own below.
    QHeaderView::ResizeMode headerMode = QHeaderView::Stretch;
    switch (mode) {
        case Interactive:
            headerMode = QHeaderView::Interactive;
            break;
        case Fixed:
            headerMode = QHeaderView::Fixed;
            break;
        case ResizeToContents:
            headerMode = QHeaderView::ResizeToContents;
            break;
        default:
            break;
    }
    // Applies to both columns, so it replaces the ResizeToContents that Init gave column 0.
    d_->view->header()->setSectionResizeMode(headerMode);
}

int QtTreePropertyBrowser::splitterPosition() const {
    return d_->view->header()->sectionSize(0);
}
// Holds in the Interactive and Fixed modes; in the other two Qt works out the widths itself.
void QtTreePropertyBrowser::setSplitterPosition(int position) {
    d_->view->header()->resizeSection(0, position);
}
bool QtTreePropertyBrowser::propertiesWithoutValueMarked() const {
    return d_->markPropertiesWithoutValue;
}

void QtTreePropertyBrowser::setPropertiesWithoutValueMarked(bool mark) {
    if (d_->markPropertiesWithoutValue == mark) {
        return;
    }
    // Stored before the loop, because UpdateItem reads it.
    d_->markPropertiesWithoutValue = mark;
    for (auto it = d_->itemToTree.cbegin(); it != d_->itemToTree.cend(); ++it) {
        if (!it.key()->property()->hasValue()) {
            d_->UpdateItem(it.value());
        }
    }
    d_->view->viewport()->update();
}

void QtTreePropertyBrowser::editItem(QtBrowserItem* item) {
    QTreeWidgetItem* treeItem = d_->itemToTree.value(item, nullptr);
    if (treeItem == nullptr) {
        return;
    }
    // Makes the value cell current first, which also moves the browser's current item through the
    // tree's signal.
    d_->view->setCurrentItem(treeItem, 1);
    d_->view->editItem(treeItem, 1);
}

void QtTreePropertyBrowser::HighlightCurrentEditor() {
    QTreeWidgetItem* current = d_->view->currentItem();
    if (current == nullptr) {
        return;
    }
    // Null when no editor is open on the current value cell; nothing is coloured then.
    if (QWidget* editor = d_->view->itemWidget(current, 1)) {
        editor->setStyleSheet("background:#2A82DA;");
    }
}

void QtTreePropertyBrowser::setHeaderHidden(bool hidden) {
    if (hidden) {
        d_->view->header()->setVisible(false);
        // Kept in step with the header, so that a later setHeaderVisible(true) sees a change and
        // is not dropped by its early return.
        d_->headerVisible = false;
    }
}

void QtTreePropertyBrowser::SetEditOnHover(bool enable) {
    d_->view->SetEditOnHover(enable);
}
void QtTreePropertyBrowser::SetRowOption(int rowHeight) {
    d_->rowHeight = rowHeight;
}

// Counts rows by expansion alone, including those scrolled out of sight.
int QtTreePropertyBrowser::VisibleRowCount() const {
    int count = d_->view->topLevelItemCount();
    for (int i = 0; i < d_->view->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = d_->view->topLevelItem(i);
        if (item->isExpanded()) {
            count += RowCount(item);
        }
    }
    return count;
}

QTreeWidgetItem* QtTreePropertyBrowser::treeItem(QtBrowserItem* item) const {
    return d_->itemToTree.value(item, nullptr);
}

QTreeWidget* QtTreePropertyBrowser::treeWidget() const {
    return d_->view;
}

// A missing parent makes a top-level row, and a missing predecessor puts the row first among its
// siblings.
void QtTreePropertyBrowser::itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) {
    QTreeWidgetItem* afterTreeItem = d_->itemToTree.value(afterItem, nullptr);
    QTreeWidgetItem* parentTreeItem = d_->itemToTree.value(item->parent(), nullptr);
    QTreeWidgetItem* newItem = nullptr;
    if (parentTreeItem != nullptr) {
        newItem = new QTreeWidgetItem(parentTreeItem, afterTreeItem);
    } else {
        newItem = new QTreeWidgetItem(d_->view, afterTreeItem);
    }
    d_->view->header()->setMinimumHeight(d_->rowHeight);
    // Below 20 the row keeps its natural height, while the header minimum above is set for any
    // value.
    if (d_->rowHeight >= 20) {
        newItem->setSizeHint(1, QSize(d_->rowHeight, d_->rowHeight));
    }
    // Both entries must exist before setExpanded and UpdateItem, since slotExpanded and UpdateItem
    // look the row up in treeToItem; UpdateItem would return without filling it in.
    d_->itemToTree[item] = newItem;
    d_->treeToItem[newItem] = item;
    newItem->setFlags(newItem->flags() | Qt::ItemIsEditable);
    newItem->setExpanded(true);
    d_->UpdateItem(newItem);
}

void QtTreePropertyBrowser::itemRemoved(QtBrowserItem* item) {
    QTreeWidgetItem* treeItem = d_->itemToTree.value(item, nullptr);
    if (treeItem == nullptr) {
        return;
    }
    // Clears the current row while the maps are still whole, so the browser's current item becomes
    // null before the row goes.
    if (d_->view->currentItem() == treeItem) {
        d_->view->setCurrentItem(nullptr);
    }
    // Has to come before the delete, which destroys the children that this walk visits.
    d_->ForgetSubtree(treeItem);
    delete treeItem;
}

void QtTreePropertyBrowser::itemChanged(QtBrowserItem* item) {
    if (QTreeWidgetItem* treeItem = d_->itemToTree.value(item, nullptr)) {
        d_->UpdateItem(treeItem);
    }
}

void QtTreePropertyBrowser::slotCollapsed(const QModelIndex& index) {
    if (QtBrowserItem* item = d_->IndexToBrowserItem(index)) {
        emit collapsed(item);
    }
}

void QtTreePropertyBrowser::slotExpanded(const QModelIndex& index) {
    if (QtBrowserItem* item = d_->IndexToBrowserItem(index)) {
        emit expanded(item);
    }
}

void QtTreePropertyBrowser::slotCurrentBrowserItemChanged(QtBrowserItem* item) {
    if (d_->browserChangeBlocked || d_->view == nullptr) {
        return;
    }
    // Null is left out of this shortcut, so clearing the browser's current item always reaches the
    // tree.
    if (item != nullptr && d_->treeToItem.value(d_->view->currentItem(), nullptr) == item) {
        return;
    }
    // Keeps the tree from reporting this change back. The earlier state is restored afterwards, so
    // a block set by a caller stays in force.
    const bool blocked = d_->view->blockSignals(true);
    d_->view->setCurrentItem(d_->itemToTree.value(item, nullptr));
    d_->view->blockSignals(blocked);
}

void QtTreePropertyBrowser::slotCurrentTreeItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*) {
    // Makes slotCurrentBrowserItemChanged ignore the signal that setCurrentItem sends. Blocking
    // the browser's signals instead would hide the change from other listeners.
    d_->browserChangeBlocked = true;
    setCurrentItem(d_->treeToItem.value(current, nullptr));
    d_->browserChangeBlocked = false;
}

}  // namespace Quorvane::ui
