// Entry of the sensor backend: starts the actor system, logging, the working
// folder and the module that owns the hub, then runs until SIGINT, SIGTERM or
// the hub's own stop and stops the hub and its workers in order.

#include "Quorvane/accelerator/RpcHandleManager.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/command/ExportRecordProfileCmd.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/route/job_system/AcceleratorJoinVisitors.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Vek/HubWiring.h"
#include "Vek/StopSequence.h"
#include "Vek/StopSignals.h"
#include "Vek/ToolKinds.h"
#include "common/runtime/BackendLogging.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/runtime/StringUtility.h"

#include <caf/actor_system.hpp>
#include <caf/exec_main.hpp>
#include <caf/exit_reason.hpp>
#include <caf/send.hpp>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Written by caf_main, read once the actor system has ended.
int g_exit_status = EXIT_SUCCESS;

// A stop that hangs (a worker stuck in its frame, an actor that never ends)
// still ends the process, with a line saying so.
#ifndef QUORVANE_DEADLINE_SCALE
#define QUORVANE_DEADLINE_SCALE 1
#endif
constexpr auto kStopLimit = std::chrono::seconds(10) * QUORVANE_DEADLINE_SCALE;

void ArmStopDeadline(const std::string& reason) {
    std::thread([reason] {
        std::this_thread::sleep_for(kStopLimit);
        spdlog::critical("shut down incomplete ({}): still running after {} s", reason, kStopLimit.count());
        spdlog::default_logger()->flush();
        std::_Exit(EXIT_FAILURE);
    }).detach();
}

// Waits for a stop signal or the hub's own stop; returns the reason once the
// hub has ended. The hub stops its workers in order (the logic worker, with
// the camera and the transport, last) before it ends.
std::string RunUntilStopped(const caf::actor& hub) {
    hub->attach_functor([](const caf::error& reason) { Quorvane::NotifyHubEnded(to_string(reason)); });
    Quorvane::StopSequence::Steps steps;
    steps.wait_for_cause = &Quorvane::WaitForStopCause;
    steps.arm_deadline = [](const std::string& reason) {
        // A record export holds the core worker for up to a minute: it ends
        // after its current message, so the workers stop in order.
        Quorvane::command::ExportRecordProfileCmd::CancelExports();
        ArmStopDeadline(reason);
    };
    steps.stop_hub = [&hub] {
        // An accelerator still waiting for its sensor head gives up, so that
        // its logic worker can stop.
        Quorvane::RpcHandleManager::AbortStartUp();
        caf::anon_send_exit(hub, caf::exit_reason::user_shutdown);
    };
    const auto outcome = Quorvane::StopSequence::Run(steps);
    if (outcome.failed) {
        g_exit_status = EXIT_FAILURE;
    }
    return outcome.reason;
}

void caf_main(caf::actor_system& system, const Quorvane::ActorSystemConfig& constConfig) {
    using namespace Quorvane;
    // The module keeps the configuration for the life of the process; CAF
    // hands it over as const but owns it for as long as the system runs.
    auto& config = const_cast<ActorSystemConfig&>(constConfig);

    utility::Sleep(2000);

    // On a PC the device's absolute paths ("/data/logs/...") live below the
    // data folder, never in the machine's own /data. A data folder named as
    // an install folder ("app1", "app2") stands where a sensor keeps it, so
    // the device root is its parent and an upgrade lands beside it.
    if (!platform::DevicePlatform::IsSensor()) {
        const std::filesystem::path data =
            std::filesystem::path(config.root_dir.empty() ? "." : config.root_dir).lexically_normal();
        const std::filesystem::path folder = data.filename().empty() ? data.parent_path() : data;
        const bool installFolder = folder.filename() == "app1" || folder.filename() == "app2";
        platform::DevicePlatform::SetDeviceRoot(installFolder ? folder.parent_path().string()
                                                              : data.string());
    }
    SetUpBackendLogging(platform::DevicePlatform::DevicePath("/data/logs/rotating.txt"));
    spdlog::info("log initialize successfully!");

    WriteConsoleLine("Set Working Dir :\t" + config.root_dir);
    utility::filesystem::SetWorkingDirectory(config.root_dir);

    if (!config.camera_lib_dir.empty()) {
        CamearManager::SetCameraLibraryFolder(config.camera_lib_dir);
    }
    ActorManagerModule::SetRouteManagerFactory([](caf::actor_system& sys, ActorSystemConfig& cfg) {
        HubWiring wiring = MakeBackendHubWiring();
        // A stop the hub begins itself runs under the same deadline.
        wiring.on_stop_begun = &NotifyHubStopping;
        return SpawnRouteManager(sys, cfg, std::move(wiring));
    });
    utility::Module<ActorManagerModule>::StartUp(system, config);

    const std::string reason = RunUntilStopped(utility::Module<ActorManagerModule>::Instance().RouteManager());
    // The workers that used the accelerator link have stopped; its heartbeat
    // thread (which may have ended the backend itself) is joined before the
    // hub's module goes, since that thread reaches the hub.
    if (utility::Module<RpcHandleManager>::IsStartedUp() && !utility::Module<RpcHandleManager>::IsDestroyed()) {
        utility::Module<RpcHandleManager>::ShutDown();
    }
    utility::Module<ActorManagerModule>::ShutDown();
    spdlog::info("shut down ({})", reason);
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
    // Before any thread starts and before the camera library is loaded.
    if (!Quorvane::InstallStopSignals()) {
        std::cerr << "Vek: cannot catch SIGINT and SIGTERM" << std::endl;
        return EXIT_FAILURE;
    }
    Quorvane::AddProgramToolKinds();
    Quorvane::route::RegisterRunTimeControls();
    Quorvane::InstallAcceleratorJoinRequests();
    std::vector<std::string> arguments = JoinOptionValues(argc, argv);
    std::vector<char*> pointers;
    for (auto& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    const int status =
        caf::exec_main<>(caf_main, static_cast<int>(arguments.size()), pointers.data(), "caf-application.conf");
    return status != EXIT_SUCCESS ? status : g_exit_status;
}
