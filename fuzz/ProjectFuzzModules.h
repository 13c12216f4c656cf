#pragma once

// The modules the project store runs with, as the core module starts them:
// localised texts, the event manager's queries, the core and application
// settings, the device's tool default values, the profile tool kinds and
// the application project (which starts
// the job, tool, scan and history managers). Started once; Renew starts the
// project again now and then, so scan settings of jobs read from earlier
// inputs do not pile up.

#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/Tools/profile/ProfileToolKinds.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/StringTableManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/StoreFiles.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <fstream>

#include <filesystem>
#include <string>
#include <utility>

namespace fuzzing {

class ProjectFuzzModules {
public:
    ProjectFuzzModules() {
        using namespace Quorvane;
        std::filesystem::create_directories(folder_.Path() + "/Data/Vek");
        // Identifiers come from the in-process generator: opening the kernel's
        // source for each of the parameters an input makes took a fifth of the run.
        platform::DevicePlatform::SetUuidSourcePath("");
        utility::filesystem::SetWorkingDirectory(folder_.Path());
        localization::StringTableManager::StartUp();
        event::EventManager::StartUp();
        auto& events = event::EventManager::Instance();
        events.func_screen_query = [](const event::EventManager::FuncScreenIndex&) { return false; };
        events.potentiometer_query = [] { return std::make_pair(128u, 100u); };
        setting::CoreSettingManager::StartUp();
        APPSettingManager::StartUp();
        tools::ToolDefaultValueManager::InitDeviceSerNumAndFilePath("RX4700", folder_.Path() + "/ToolsDefaultValue.json");
        tools::ToolDefaultValueManager::StartUp();
        tools::AddProfileToolKinds();
        project::AppProject::StartUp();
        // Plain writes: syncing every save to the disk would only slow the run.
        project::StoreFiles::SetWriter([](const std::string& path, const std::string& content, std::string*) {
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file << content;
            return static_cast<bool>(file);
        });
    }

    void Renew() {
        if (++inputs_ % kInputsPerStart == 0) {
            Quorvane::project::AppProject::ShutDown();
            Quorvane::project::AppProject::StartUp();
        }
    }

    std::string Vek(const std::string& name) const { return folder_.Path() + "/Data/Vek/" + name; }

private:
    static constexpr unsigned kInputsPerStart = 200;
    Quorvane::testing::TestFolder folder_;
    unsigned inputs_ = 0;
};

}  // namespace fuzzing
