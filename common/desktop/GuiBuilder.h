#pragma once

// Base of the main windows' builders: each adds its part (docks, ribbon) to
// the main window it is given.

#include <QObject>

class QMainWindow;

namespace Quorvane::ui {

class GuiBuilder : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void Build(QMainWindow* window) = 0;
};

}  // namespace Quorvane::ui
