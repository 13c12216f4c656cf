#include "emulator/app/EmulatorOptions.h"

#include <QCoreApplication>
#include <QDir>

namespace Quorvane::ui {

EmulatorOptions& LauncherOptions() {
    static EmulatorOptions options;
    return options;
}

namespace {

// A relative path is taken from the launcher's own folder, as the folder the
// launcher is started from may be any.
QString FromProgramFolder(const QString& path, const QString& programFolder) {
    return path.isEmpty() ? path : QDir::cleanPath(QDir(programFolder).absoluteFilePath(path));
}

}  // namespace

EmulatorOptions ResolvedLauncherOptions() {
    EmulatorOptions options = LauncherOptions();
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (options.base_folder.isEmpty()) {
        options.base_folder = programFolder;
    }
    if (options.backend.isEmpty()) {
        options.backend = programFolder + "/Vek";
    }
    if (options.frontend.isEmpty()) {
        options.frontend = programFolder + "/quorvane_frontend";
    }
    for (QString* path :
         {&options.base_folder, &options.backend, &options.frontend, &options.camera_lib_dir}) {
        *path = FromProgramFolder(*path, programFolder);
    }
    return options;
}

}  // namespace Quorvane::ui
