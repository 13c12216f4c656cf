#pragma once

// The manager's signal hub, started and shut down with the main window.
// Nothing connects to it yet; it carries the connection-state signal the
// other desktop programs share.

#include "common/utility/Module.h"

#include <QObject>
#include <QString>

namespace Quorvane::ui {

class UISignalsAndSlots : public QObject, public utility::Module<UISignalsAndSlots> {
    Q_OBJECT

signals:
    void ConnectionStatusChanged(uint order, int connect_state, QString log_msg);

private:
    friend class utility::Module<UISignalsAndSlots>;
    UISignalsAndSlots() = default;
};

}  // namespace Quorvane::ui
