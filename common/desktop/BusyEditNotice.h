#pragma once

// The word a refused edit gets: while another command is still in flight an
// edit is not sent and its control shows the stored value again; a tool tip
// at the control tells the user why, so the change is not lost without one.

#include <QString>

class QWidget;

namespace Quorvane::ui {

QString BusyEditNoticeText();
// Shows the notice at control (nothing without one). GUI thread only.
void ShowBusyEditNotice(QWidget* control);

}  // namespace Quorvane::ui
