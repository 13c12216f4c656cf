#pragma once

// Where the launcher finds its folders and programs: all below the base
// folder (the launcher's own folder unless told otherwise), the backend and
// the desktop program beside the launcher. The build tree and the tests set
// them; the working folder never decides.

#include <QString>

namespace Quorvane::ui {

struct EmulatorOptions {
    // Holds "EmulatorScene", "Data" and "Logs".
    QString base_folder;
    QString backend;
    QString frontend;
    // Handed to every backend when set.
    QString camera_lib_dir;
};

// Empty fields take the launcher's folder and its programs there; relative
// paths are read from the launcher's folder.
EmulatorOptions& LauncherOptions();
EmulatorOptions ResolvedLauncherOptions();

}  // namespace Quorvane::ui
