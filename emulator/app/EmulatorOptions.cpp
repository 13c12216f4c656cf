#include "emulator/app/EmulatorOptions.h"

#include <QCoreApplication>
#include <QDir>

namespace Quorvane::ui {

EmulatorOptions& LauncherOptions() {
    static EmulatorOptions options;
    return options;
}

EmulatorOptions ResolvedLauncherOptions() {
    EmulatorOptions options = LauncherOptions();
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (options.base_folder.isEmpty()) {
        options.base_folder = programFolder;
    }
    options.base_folder = QDir(options.base_folder).absolutePath();
    if (options.backend.isEmpty()) {
        options.backend = programFolder + "/Vek";
    }
    if (options.frontend.isEmpty()) {
        options.frontend = programFolder + "/quorvane_frontend";
    }
    return options;
}

}  // namespace Quorvane::ui
