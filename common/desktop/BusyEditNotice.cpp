#include "common/desktop/BusyEditNotice.h"

#include <QCoreApplication>
#include <QPoint>
#include <QToolTip>
#include <QWidget>

namespace Quorvane::ui {

QString BusyEditNoticeText() {
    return QCoreApplication::translate(
        "BusyEditNotice", "Not sent: another command is still in progress. Please try again when it has finished.");
}

void ShowBusyEditNotice(QWidget* control) {
    if (control == nullptr) {
        return;
    }
    QToolTip::showText(control->mapToGlobal(QPoint(0, control->height())), BusyEditNoticeText(), control);
}

}  // namespace Quorvane::ui
