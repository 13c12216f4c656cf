/*
 * Draws the property rows and starts editing from the keyboard or, if editOnHover_ is set, from
 * mouse movement. Editing goes through the tree's own edit calls, with the delegate's editedItem()
 * telling whether an editor is already open. Row painting and the delegate's cell painting
 * complement each other: the horizontal lines come from here, the vertical ones from there.
 * Without a browser_ the view falls back to plain tree behaviour.
 */
#include "propertybrowser/QtPropertyEditorView.h"

#include "propertybrowser/QtPropertyEditorDelegate.h"
#include "propertybrowser/QtTreePropertyBrowserPrivate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Quorvane::ui {

QtPropertyEditorView::QtPropertyEditorView(QWidget* parent) : RibbonTreeWidget(parent) {}

void QtPropertyEditorView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    if (browser_ != nullptr && browser_->markPropertiesWithoutValue) {
        QtProperty* property = browser_->IndexToProperty(index);
        if (property != nullptr && !property->hasValue()) {
            const QColor dark = opt.palette.color(QPalette::Dark);
            painter->fillRect(option.rect, dark);
            // Alternating rows are filled by the base class with this colour, which would
            // otherwise cover the dark fill just drawn.
            opt.palette.setColor(QPalette::AlternateBase, dark);
        }
    }
    // The grid line follows the base call, because the row content would paint over it.
    QTreeWidget::drawRow(painter, opt, index);
    if (browser_ != nullptr) {
        painter->save();
        painter->setPen(QPen(browser_->GridLineColor()));
        painter->drawLine(opt.rect.x(), opt.rect.bottom(), opt.rect.right(), opt.rect.bottom());
        painter->restore();
    }
}

void QtPropertyEditorView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // While an editor is open, these keys go on to the base class instead of starting a
            // second edit.
            if (browser_ != nullptr && browser_->delegate->editedItem() == nullptr) {
                if (QTreeWidgetItem* item = currentItem()) {
                    if (item->columnCount() >= 2 && (item->flags() & Qt::ItemIsEditable) != 0 &&
                        (item->flags() & Qt::ItemIsEnabled) != 0) {
                        event->accept();
                        QModelIndex index = currentIndex();
                        // The name column can't be edited, so the edit moves to the value cell of
                        // the same row.
                        if (index.column() == 0) {
                            index = index.sibling(index.row(), 1);
                            setCurrentIndex(index);
                        }
                        edit(index);
                        return;
                    }
                }
            }
            break;
        default:
            break;
    }
    QTreeWidget::keyPressEvent(event);
}

void QtPropertyEditorView::mousePressEvent(QMouseEvent* event) {
    // The base class goes first, so that the selection is up to date when currentItem() is
    // compared below.
    QTreeWidget::mousePressEvent(event);
    if (!editOnHover_ || browser_ == nullptr) {
        return;
    }
    QTreeWidgetItem* item = itemAt(event->pos());
    if (item == nullptr) {
        return;
    }
    const bool usable = (item->flags() & Qt::ItemIsEditable) != 0 && (item->flags() & Qt::ItemIsEnabled) != 0;
    if (event->button() == Qt::LeftButton && usable) {
        if (item != currentItem()) {
            setCurrentItem(item);
        }
        browser_->browser->HighlightCurrentEditor();
    } else if (browser_->markPropertiesWithoutValue && !rootIsDecorated()) {
        QtBrowserItem* browserItem = browser_->treeToItem.value(item, nullptr);
        // Without root decoration there is no expand arrow to click, so the leftmost 20 pixels of
        // a row without value act as one. The header offset turns the position into content
        // coordinates: x 10 toggles when unscrolled, but scrolled by 15 it counts as 25 and
        // doesn't.
        if (browserItem != nullptr && !browserItem->property()->hasValue() &&
            event->pos().x() + header()->offset() < 20) {
            item->setExpanded(!item->isExpanded());
        }
    }
}

void QtPropertyEditorView::mouseMoveEvent(QMouseEvent* event) {
    QTreeWidgetItem* item = itemAt(event->pos());
    // Leave the editing state but keep the editor, so another one may open.
    setState(NoState);
    if (editOnHover_ && browser_ != nullptr && item != nullptr && (item->flags() & Qt::ItemIsEditable) != 0 &&
        (item->flags() & Qt::ItemIsEnabled) != 0 && header()->logicalIndexAt(event->pos().x()) == 1) {
        editItem(item, 1);
        if (QWidget* editor = itemWidget(item, 1)) {
            // Lets the row background show through; the delegate leaves out the text beneath.
            editor->setStyleSheet("background:transparent;");
        }
        if (item == currentItem()) {
            browser_->browser->HighlightCurrentEditor();
        }
    }
    QTreeWidget::mouseMoveEvent(event);
}

}  // namespace Quorvane::ui
