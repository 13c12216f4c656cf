/*
 * Puts a check box inside a wider widget and makes the whole area act as the box: a left press
 * beside it becomes a click on it, and its toggled signal is passed on as the widget's own. The
 * checked state lives in the box alone, so reading, setting and blocking all go to it.
 */
#include "propertybrowser/QtBoolEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace Quorvane::ui {

QtBoolEdit::QtBoolEdit(QWidget* parent) : QWidget(parent), checkBox_(new QCheckBox(this)) {
    auto* layout = new QHBoxLayout;
    if (QApplication::layoutDirection() == Qt::LeftToRight) {
        layout->setContentsMargins(4, 0, 0, 0);
    } else {
        layout->setContentsMargins(0, 0, 4, 0);
    }
    layout->addWidget(checkBox_);
    setLayout(layout);
    const bool connected =
        static_cast<bool>(connect(checkBox_, SIGNAL(toggled(bool)), this, SIGNAL(toggled(bool))));
    Q_ASSERT(connected);
    (void)connected;
    setFocusProxy(checkBox_);
    checkBox_->setText(tr(""));
    checkBox_->setStyleSheet(QStringLiteral("background:#1A1A1A;"));
}

bool QtBoolEdit::isChecked() const {
    return checkBox_->isChecked();
}

void QtBoolEdit::setChecked(bool checked) {
    checkBox_->setChecked(checked);
    if (textVisible_) {
        checkBox_->setText(tr(""));
    }
}

bool QtBoolEdit::blockCheckBoxSignals(bool block) {
    // Returns the earlier block state for a caller to restore; while blocked, the relayed toggled
    // signal stays silent too.
    return checkBox_->blockSignals(block);
}

void QtBoolEdit::mousePressEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::LeftButton) {
        checkBox_->click();
        event->accept();
    } else {
        QWidget::mousePressEvent(event);
    }
}

// A QWidget subclass has to draw PE_Widget itself for a style sheet background to show.
void QtBoolEdit::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

}  // namespace Quorvane::ui
