/*
 * Selects the whole text when focus arrives and keeps it selected through the next mouse press,
 * using select_all_ to carry that fact from focusInEvent to mousePressEvent.
 */
#include "common/desktop/SearchLineEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

SearchLineEdit::SearchLineEdit() {
    setContextMenuPolicy(Qt::NoContextMenu);
}

void SearchLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    selectAll();
    // Qt gives the focus before it delivers the press that caused it, so mousePressEvent finds
    // this flag already set.
    select_all_ = true;
}

void SearchLineEdit::mousePressEvent(QMouseEvent* event) {
    if (hasFocus() && !select_all_) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    // The press that brought the focus keeps the whole text selected.
    event->accept();
    selectAll();
    // Cleared here, so the next press goes to QLineEdit and places the cursor as usual.
    select_all_ = false;
}

void SearchLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (hasFocus()) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

void SearchLineEdit::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit SearchPerformed();
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}
