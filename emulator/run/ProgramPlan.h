#pragma once

// What a scene run starts, in start order: one backend per assist sensor
// (the launcher's own backend on the sensor's folder), the scene's master
// program, the main backend and the desktop program.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace Quorvane::emulator {

struct ProgramPaths {
    // The folder holding "Data" and "EmulatorScene".
    QString base;
    QString backend;
    QString frontend;
    // Passed to every backend when set (the build tree's simulated head).
    QString camera_lib_dir;
    // Each program's output goes to <log_dir>/<name>.log.
    QString log_dir;
};

struct ProgramSpec {
    enum class Role { Assist, Master, Backend, Frontend };
    Role role = Role::Backend;
    QString name;
    QString program;
    QStringList arguments;
    QString working_dir;
    QString log_file;
};

std::vector<ProgramSpec> PlanRun(const ProgramPaths& paths, const std::vector<std::string>& assistIds);

}  // namespace Quorvane::emulator
