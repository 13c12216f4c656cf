/*
 * Opens value editors for the second column of the property tree, keeps track of them and paints
 * the cells around them. createEditor records each editor in two maps, one per direction, and
 * remembers the latest one with its item. The records are cleared when the editor's destroyed()
 * signal arrives, not when closing is requested. Painting reads the same state: the cell of the
 * edited item is drawn without text and icon.
 */
#include "propertybrowser/QtPropertyEditorDelegate.h"

#include "propertybrowser/QtPropertyEditorView.h"
#include "propertybrowser/QtTreePropertyBrowserPrivate.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>

namespace Quorvane::ui {

QtPropertyEditorDelegate::QtPropertyEditorDelegate(QObject* parent) : QItemDelegate(parent) {}

QWidget* QtPropertyEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                const QModelIndex& index) const {
    // Column 0 holds the name and is not editable; returning null means that no editor opens.
    if (browser_ == nullptr || index.column() != 1) {
        return nullptr;
    }
    QtProperty* property = browser_->IndexToProperty(index);
    QTreeWidgetItem* item = browser_->IndexToItem(index);
    if (property == nullptr || item == nullptr || (item->flags() & Qt::ItemIsEnabled) == 0) {
        return nullptr;
    }
    QWidget* editor = browser_->browser->createEditor(property, parent);
    if (editor == nullptr) {
        return nullptr;
    }
    editor->setAutoFillBackground(true);
    // This method is const in Qt's interface, but the event filter needs a mutable object. The
    // tracking members are mutable for the same reason.
    editor->installEventFilter(const_cast<QtPropertyEditorDelegate*>(this));
    connect(editor, &QObject::destroyed, this, &QtPropertyEditorDelegate::slotEditorDestroyed);
    propertyToEditor_[property] = editor;
    editorToProperty_[editor] = property;
    editedWidget_ = editor;
    editedItem_ = item;
    return editor;
}

void QtPropertyEditorDelegate::slotEditorDestroyed(QObject* object) {
    auto it = editorToProperty_.find(object);
    if (it == editorToProperty_.end()) {
        return;
    }
    // A newer editor may have taken over the property in the meantime, so the forward entry is
    // erased only if it still points to the dying one.
    auto back = propertyToEditor_.find(it.value());
    if (back != propertyToEditor_.end() && back.value() == object) {
        propertyToEditor_.erase(back);
    }
    editorToProperty_.erase(it);
    if (editedWidget_ == object) {
        editedWidget_ = nullptr;
        editedItem_ = nullptr;
    }
}

// The maps keep the editor until it is really destroyed, so editor() still returns it right after
// this call.
void QtPropertyEditorDelegate::closeEditor(QtProperty* property) {
    if (QWidget* editor = propertyToEditor_.value(property, nullptr)) {
        editor->deleteLater();
    }
}

void QtPropertyEditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                    const QModelIndex&) const {
    // One pixel shorter at the bottom, so that the view's horizontal grid line stays visible: a
    // cell 20 high gets an editor 19 high.
    editor->setGeometry(option.rect.adjusted(0, 0, 0, -1));
}

void QtPropertyEditorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    bool hasValue = true;
    QtProperty* property = browser_ != nullptr ? browser_->IndexToProperty(index) : nullptr;
    if (property != nullptr) {
        hasValue = property->hasValue();
    }
    QStyleOptionViewItem opt = option;
    if ((index.column() == 0 || !hasValue) && property != nullptr && property->isModified()) {
        opt.font.setWeight(75);
        opt.fontMetrics = QFontMetrics(opt.font);
    }
    QColor background;
    // hasValue turns false only through a property found by browser_, so browser_ can't be null
    // behind this test.
    if (!hasValue && browser_->markPropertiesWithoutValue) {
        background = opt.palette.color(QPalette::Dark);
        opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::BrightText));
    }
    if (background.isValid()) {
        painter->fillRect(option.rect, background);
    }
    opt.state &= ~QStyle::State_HasFocus;
    if (index.column() == 1 && editedItem_ != nullptr && browser_->IndexToItem(index) == editedItem_) {
        // Read by drawDecoration and drawDisplay during the base call, so the cell content doesn't
        // show through a transparent editor. It must be reset afterwards, or the following cells
        // would stay blank.
        disablePainting_ = true;
    }
    QItemDelegate::paint(painter, opt, index);
    disablePainting_ = false;
    if (browser_ != nullptr && hasValue && !browser_->LastColumn(index.column())) {
        painter->save();
        painter->setPen(QPen(browser_->GridLineColor()));
        // The divider sits on the trailing edge, which is the left one in right-to-left layouts.
        const int x = opt.direction == Qt::LeftToRight ? opt.rect.right() : opt.rect.left();
        painter->drawLine(x, opt.rect.y(), x, opt.rect.bottom());
        painter->restore();
    }
}

void QtPropertyEditorDelegate::drawDecoration(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QRect& rect, const QPixmap& pixmap) const {
    if (disablePainting_) {
        return;
    }
    QItemDelegate::drawDecoration(painter, option, rect, pixmap);
}

void QtPropertyEditorDelegate::drawDisplay(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QRect& rect, const QString& text) const {
    if (disablePainting_) {
        return;
    }
    QItemDelegate::drawDisplay(painter, option, rect, text);
}

QSize QtPropertyEditorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return QItemDelegate::sizeHint(option, index) + QSize(3, 4);
}

bool QtPropertyEditorDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* focusEvent = static_cast<QFocusEvent*>(event);
        // The base filter would commit and close the editor on focus loss. Skipping it here keeps
        // the editor open when the user merely switches windows.
        if (focusEvent->reason() == Qt::ActiveWindowFocusReason) {
            return false;
        }
    }
    return QItemDelegate::eventFilter(object, event);
}

}  // namespace Quorvane::ui
