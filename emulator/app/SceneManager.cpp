#include "emulator/app/SceneManager.h"

#include "emulator/run/ProgramPlan.h"
#include "emulator/run/SceneRunner.h"
#include "emulator/scene/SceneImport.h"

namespace Quorvane::ui {

SceneManager::SceneManager() : options_(ResolvedLauncherOptions()) {}

SceneManager::~SceneManager() = default;

std::string SceneManager::SceneRoot() const {
    return options_.base_folder.toStdString() + "/EmulatorScene";
}

void SceneManager::OnStartUp() {
    runner_ = std::make_unique<emulator::SceneRunner>(options_.base_folder + "/Logs/running.txt");
}

void SceneManager::OnShutDown() {
    if (runner_) {
        runner_->StopNow();
    }
}

void SceneManager::ScanScenes() {
    emulator::ScanScenes(SceneRoot(), table_);
}

bool SceneManager::RemoveScene(const std::string& name) const {
    return emulator::RemoveSceneFolder(SceneRoot(), name);
}

std::string SceneManager::ArchivePath(const std::string& name, const std::string& model) const {
    return SceneRoot() + "/" + name + "/" + name + "_" + model + ".zip";
}

emulator::AssistSensorIds SceneManager::ReadAssistSensorIds() const {
    return emulator::ReadAssistSensorIds(options_.base_folder.toStdString() + "/Data/Vek/Settings.json");
}

void SceneManager::StartPrograms(const std::vector<std::string>& assistIds) {
    assist_ids_ = assistIds;
    emulator::ProgramPaths paths{options_.base_folder, options_.backend, options_.frontend,
                                 options_.camera_lib_dir, options_.base_folder + "/Logs"};
    runner_->Start(emulator::PlanRun(paths, assistIds));
}

}  // namespace Quorvane::ui
