#pragma once

// The launcher's signal hub: started and shut down with the main window.
// The launcher's panels talk to the scene manager directly, so it carries
// no signals yet.

#include "common/utility/Module.h"

#include <QObject>

namespace Quorvane::ui {

class UISignalsAndSlots : public QObject, public utility::Module<UISignalsAndSlots> {
    Q_OBJECT

private:
    friend class utility::Module<UISignalsAndSlots>;
    UISignalsAndSlots() = default;
};

}  // namespace Quorvane::ui
