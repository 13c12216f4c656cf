// The project store's files as the backend finds them in its data folder:
// the bytes as the project file (opened whole or refused and kept aside; a
// project that opened must save and open again), as the tool-data history
// and as a record snapshot (restored only when it is a project object).

#include "ProjectFuzzModules.h"

#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/ModificationManager.h"
#include "Quorvane/project/ProjectRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace Quorvane;

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void ProjectFile(const fuzzing::ProjectFuzzModules& modules, const std::string& text) {
    auto& project = project::AppProject::Instance();
    Put(project.default_project_path, text);
    if (!project.OpenProjectWithDefaultPath()) {
        if (std::filesystem::exists(project.default_project_path)) {
            std::abort();  // a refused file is moved aside, never left to be written over
        }
        std::filesystem::remove(project.default_project_path + ".refused");
        return;
    }
    project.UpdateProject();
    const std::string saved = modules.Vek("Saved.json");
    if (!project.SaveProject(saved) || !project.OpenProject(saved)) {
        std::abort();  // what the store saved it must open again
    }
}

void HistoryFile(const fuzzing::ProjectFuzzModules& modules, const std::string& text) {
    const std::string path = modules.Vek("HistoryVersion.json");
    Put(path, text);
    auto& history = project::ModificationManager::Instance();
    history.Init();
    history.SetProjectVersion("1.0");
    history.SearchFileContent("0.0.0.0");
    history.GetToolModifiedState(0, 0);
    project::VersionModification::Instance().MoveModificationToJson();
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".refused");
}

void RecordFile(const fuzzing::ProjectFuzzModules& modules, const std::string& text) {
    Put(modules.Vek("Project.json"), "{}");
    Put(modules.Vek("Project_1.json"), text);
    ProjectRecord::StartUp();
    if (ProjectRecord::Instance().Load(1)) {
        std::ifstream file(modules.Vek("Project.json"), std::ios::binary);
        const std::string restored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (restored != text) {
            std::abort();
        }
    }
    ProjectRecord::ShutDown();
    std::filesystem::remove(modules.Vek("Project_1.json"));
    std::filesystem::remove(modules.Vek("Project.json"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::ProjectFuzzModules modules;
    modules.Renew();
    const std::string text(reinterpret_cast<const char*>(data), size);
    ProjectFile(modules, text);
    HistoryFile(modules, text);
    RecordFile(modules, text);
    return 0;
}
