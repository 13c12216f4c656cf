#include "common/desktop/QSexyToolTip.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

namespace Quorvane::ui {

QSexyToolTip::QSexyToolTip(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_StyledBackground, true);
}

void QSexyToolTip::SetContentWidget(QWidget* widget) {
    content_ = widget;
}

void QSexyToolTip::AttachToButton(QAbstractButton* button) {
    button_ = button;
    connect(button, &QAbstractButton::clicked, this, &QSexyToolTip::ShowBelowButton);
}

void QSexyToolTip::ShowBelowButton() {
    adjustSize();
    QPoint position = button_ != nullptr ? button_->mapToGlobal(QPoint(0, button_->height())) : QPoint();
    // Keep the popup on the screen of the button.
    if (const QScreen* screen = QGuiApplication::screenAt(position)) {
        const QRect area = screen->availableGeometry();
        position.setX(std::max(area.left(), std::min(position.x(), area.right() - width())));
        position.setY(std::max(area.top(), std::min(position.y(), area.bottom() - height())));
    }
    move(position);
    show();
}

}  // namespace Quorvane::ui
