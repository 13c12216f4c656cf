#pragma once

// The word a refused edit gets: while another command is still in flight an
// edit is not sent, and an edit the sensor refuses changes nothing; either
// way its control shows the stored value again and a tool tip at the control
// tells the user why, so the change is not lost without one.

#include <QString>

class QWidget;

namespace Quorvane::ui {

QString BusyEditNoticeText();
// Shows the notice at control (nothing without one). GUI thread only.
void ShowBusyEditNotice(QWidget* control);
// The same for an edit the sensor refused: the control shows the stored
// value again and the tool tip gives the sensor's reason.
QString RefusedEditNoticeText(const QString& reason);
void ShowRefusedEditNotice(QWidget* control, const QString& reason);

}  // namespace Quorvane::ui
