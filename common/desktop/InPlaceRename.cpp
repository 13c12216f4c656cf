/*
 * Filters the events of a label and its editor and switches their stack between the two pages. A
 * double click on the label opens the edit, while keys and focus loss in the editor go through
 * Commit. The editor's own editingFinished only closes the edit and stores nothing.
 */
#include "common/desktop/InPlaceRename.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

namespace Quorvane::ui {

InPlaceRename::InPlaceRename(QLabel* label, QLineEdit* editor, QStackedWidget* stack, QObject* parent)
    : QObject(parent), label_(label), editor_(editor), stack_(stack) {
    label_->installEventFilter(this);
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::editingFinished, this, &InPlaceRename::Finish);
}

void InPlaceRename::Start() {
    if (can_start && !can_start()) {
        return;
    }
    editor_->setText(start_text ? start_text() : label_->text());
    editing_ = true;
    stack_->setCurrentIndex(1);
    editor_->setFocus(Qt::OtherFocusReason);
}

void InPlaceRename::Commit() {
    if (!editing_) {
        return;
    }
    const QString text = editor_->text().trimmed();
    if (text.isEmpty()) {
        // Nothing to store; editingFinished brings the old name back.
        return;
    }
    // Cleared before the page switch: hiding the focused editor sends a FocusOut back into Commit,
    // which then returns at its first check.
    editing_ = false;
    stack_->setCurrentIndex(0);
    emit Committed(text);
}

void InPlaceRename::Finish() {
    editing_ = false;
    stack_->setCurrentIndex(0);
}

bool InPlaceRename::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::MouseButtonDblClick) {
        Start();
    } else if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                Commit();
            }
        } else if (event->type() == QEvent::FocusOut) {
            Commit();
        }
    }
    // The watched widget still gets the event, so Return with empty text raises editingFinished
    // there.
    return QObject::eventFilter(watched, event);
}

}  // namespace Quorvane::ui
