#include "dialogs/system/ProgressBar.h"

#include <QMouseEvent>

namespace Quorvane::ui {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {}

void ProgressBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
    QProgressBar::mousePressEvent(event);
}

}  // namespace Quorvane::ui
