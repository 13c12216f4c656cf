// Entry of the sensor backend: starts the actor system, logging, the working
// folder and the module that owns the hub.

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/BackendLogging.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/DevicePlatform.h"
#include "Quorvane/core/FileSystem.h"
#include "Quorvane/core/StringUtility.h"
#include "Vek/HubWiring.h"

#include <caf/actor_system.hpp>
#include <caf/exec_main.hpp>
#include <spdlog/spdlog.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

void caf_main(caf::actor_system& system, const Quorvane::ActorSystemConfig& constConfig) {
    using namespace Quorvane;
    // The module keeps the configuration for the life of the process; CAF
    // hands it over as const but owns it for as long as the system runs.
    auto& config = const_cast<ActorSystemConfig&>(constConfig);

    utility::Sleep(2000);

    // On a PC the device's absolute paths ("/data/logs/...") live below the
    // data folder, never in the machine's own /data.
    if (!platform::DevicePlatform::IsSensor()) {
        platform::DevicePlatform::SetDeviceRoot(config.root_dir.empty() ? "." : config.root_dir);
    }
    SetUpBackendLogging(platform::DevicePlatform::DevicePath("/data/logs/rotating.txt"));
    spdlog::info("log initialize successfully!");

    std::cout << "Set Working Dir :\t" << config.root_dir << std::endl;
    utility::filesystem::SetWorkingDirectory(config.root_dir);

    if (!config.camera_lib_dir.empty()) {
        CamearManager::SetCameraLibraryFolder(config.camera_lib_dir);
    }
    ActorManagerModule::SetRouteManagerFactory([](caf::actor_system& sys, ActorSystemConfig& cfg) {
        return SpawnRouteManager(sys, cfg, MakeBackendHubWiring());
    });
    utility::Module<ActorManagerModule>::StartUp(system, config);
}

// The actor library reads long options only as "--name=value"; the backend is
// also started as "--root_dir <dir>", so that form is joined first.
std::vector<std::string> JoinOptionValues(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--root_dir" || arguments[i] == "--camera_lib_dir") {
            arguments[i] += "=" + arguments[i + 1];
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments = JoinOptionValues(argc, argv);
    std::vector<char*> pointers;
    for (auto& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    return caf::exec_main<>(caf_main, static_cast<int>(arguments.size()), pointers.data(), "caf-application.conf");
}
