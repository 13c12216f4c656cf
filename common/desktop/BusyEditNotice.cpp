#include "common/desktop/BusyEditNotice.h"

#include <QCoreApplication>
#include <QPoint>
#include <QToolTip>
#include <QWidget>

namespace Quorvane::ui {

QString BusyEditNoticeText() {
    return QCoreApplication::translate(
        "BusyEditNotice",
        "Not sent: another command is still in progress. Please try again when it has finished.");
}

namespace {

void ShowNotice(QWidget* control, const QString& text) {
    if (control == nullptr) {
        return;
    }
    QToolTip::showText(control->mapToGlobal(QPoint(0, control->height())), text, control);
}

}  // namespace

void ShowBusyEditNotice(QWidget* control) {
    ShowNotice(control, BusyEditNoticeText());
}

QString RefusedEditNoticeText(const QString& reason) {
    return QCoreApplication::translate("BusyEditNotice", "The sensor refused: %1").arg(reason);
}

void ShowRefusedEditNotice(QWidget* control, const QString& reason) {
    ShowNotice(control, RefusedEditNoticeText(reason));
}

}  // namespace Quorvane::ui
