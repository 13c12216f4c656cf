#include "emulator/run/ProgramPlan.h"

#include <QFileInfo>

namespace Quorvane::emulator {

namespace {

QStringList BackendArguments(const ProgramPaths& paths, const QString& root) {
    QStringList arguments{"--root_dir", root};
    if (!paths.camera_lib_dir.isEmpty()) {
        arguments << "--camera_lib_dir" << paths.camera_lib_dir;
    }
    return arguments;
}

}  // namespace

std::vector<ProgramSpec> PlanRun(const ProgramPaths& paths, const std::vector<std::string>& assistIds) {
    std::vector<ProgramSpec> plan;
    const QString data = paths.base + "/Data";
    auto log = [&](const QString& name) { return paths.log_dir + "/" + name + ".log"; };
    for (const std::string& id : assistIds) {
        const QString name = QString::fromStdString(id);
        const QString root = data + "/" + name;
        plan.push_back(
            {ProgramSpec::Role::Assist, name, paths.backend, BackendArguments(paths, root), root, log(name)});
    }
    if (!assistIds.empty()) {
        const QString folder = data + "/master";
        plan.push_back(
            {ProgramSpec::Role::Master, "Master", folder + "/Master", {"Master"}, folder, log("Master")});
    }
    const QString backendName = QFileInfo(paths.backend).fileName();
    plan.push_back({ProgramSpec::Role::Backend, backendName, paths.backend,
                    BackendArguments(paths, paths.base), QFileInfo(paths.backend).absolutePath(),
                    log(backendName)});
    const QString frontendName = QFileInfo(paths.frontend).fileName();
    plan.push_back({ProgramSpec::Role::Frontend,
                    frontendName,
                    paths.frontend,
                    {"127.0.0.1", "emulator"},
                    paths.base,
                    log(frontendName)});
    return plan;
}

}  // namespace Quorvane::emulator
