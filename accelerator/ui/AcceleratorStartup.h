#pragma once

// What main does, for the program and its tests: one instance per user,
// the look and translation, the administrator check, the frame with the
// main window, the controller, the event loop and the ordered shut-down.

#include "accelerator/logic/ATimerAndControler.h"

#include <QString>

#include <functional>
#include <string>

class QApplication;
class QObject;
class QTranslator;
class WidgetFrame;

namespace Quorvane::ui {

struct StartupHooks {
    // Null: the effective user is root.
    std::function<bool()> is_administrator;
    // Null: the critical message box.
    std::function<void()> refuse;
    std::string instance_key = "quorvane_accelerator";
    // Runs the event loop with the frame shown; null: QApplication::exec.
    std::function<int(WidgetFrame& frame)> run;
    ALogic::ControllerSettings controller;
};

// The images and translations compiled into the program.
void InitAcceleratorResources();
QString AcceleratorWindowTitle();
// Resources, style, palette, font, frame and dock options of this program.
void ApplyAcceleratorLook();
// The compiled-in translation for a locale name ("zh_CN"), owned by owner;
// null when there is none (the texts stay English).
QTranslator* LoadAcceleratorTranslation(const QString& localeName, QObject* owner);

// Starts the version table with this program's versions and the idle task
// executor (both shut down again at the end), then runs the window.
int RunAccelerator(QApplication& application, StartupHooks hooks = {});

}  // namespace Quorvane::ui
