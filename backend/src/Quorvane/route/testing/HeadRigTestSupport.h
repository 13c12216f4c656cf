#pragma once

// Test support for the controls on the simulated head: the rig's options for
// a scene, the head recorded as this sensor in the settings, and a rig with
// the desktop program's commands and the run-time controls behind a control
// driver. Each test runs in a process of its own (the camera library stays
// loaded for the life of a process).

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/CoreHeadRigTestSupport.h"
#include "Quorvane/modules/VekCmdLogicAndCoreVisitor.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace Quorvane::testing {

// The rig's options for a scene, without the SDK data server.
inline CoreHeadRig::Options HeadSceneOptions(std::string sceneJson) {
    CoreHeadRig::Options options;
    options.scene_json = std::move(sceneJson);
    options.sdk_server = false;
    return options;
}

// The head is this sensor, "S1", in the camera and application settings, with
// its camera's image size and the factory measuring area as its full and
// measurement areas.
inline void RecordHeadAsOwnSensor() {
    ReConstructionLightLineModule& recon = CoreHeadRig::Recon();
    auto& manager = scan::ReConstructionLightLineManager::Instance();
    // The core settings' lock comes first, as everywhere.
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    auto& camera = setting::CoreSettingManager::Instance();
    auto cameraLock = camera.Lock();
    camera.OwnSensorId = "S1";
    auto& application = APPSettingManager::Instance();
    auto applicationLock = application.Lock();
    application.device_id_ = "S1";
    settings.CurrentImageSizeTable.emplace("S1", recon.GetCameraImageSize());
    settings.FullAreaTable["S1"] = manager.GetFactoryMeasuringArea();
    settings.MeasurementAreaTable["S1"] = manager.GetFactoryMeasuringArea();
}

// The head running a scene as the standalone sensor "S1", with the desktop
// program's commands (the project's too) and the run-time controls
// registered, and a control driver whose tool re-runs and logic-and-core
// steps walk the logic and core modules. The profile tool kinds must be
// known before it is made.
class ControlHeadRig {
public:
    static constexpr std::uint32_t kToolModules = EModuleTyp_Logic | EModuleTyp_Core;

    explicit ControlHeadRig(const char* sceneJson) : rig_(HeadSceneOptions(sceneJson)) {
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        job::RegisterProjectCmds(command::CommandFactory::Instance());
        route::RegisterRunTimeControls();
        driver_.emplace(hub_, SensorLayout(true, "S1", {}), peers_);
        driver_->Handle<VekCmdLogicAndCoreVisitor>(
            [](VekCmdLogicAndCoreVisitor& visitor) { WalkVisitor(visitor, kToolModules); });
        driver_->Handle<ToolReRunVisitor>([this](ToolReRunVisitor& visitor) {
            WalkVisitor(visitor, kToolModules);
            ++re_runs_;
        });
    }
    ~ControlHeadRig() {
        route::UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
    }
    ControlHeadRig(const ControlHeadRig&) = delete;
    ControlHeadRig& operator=(const ControlHeadRig&) = delete;

    CoreHeadRig& Rig() { return rig_; }
    ControlDriver& Driver() { return *driver_; }
    // How many tool re-runs walked so far.
    int ReRuns() const { return re_runs_; }

    // One pass of the core module's frame loop.
    static void CoreFrame() {
        CoreHeadRig::Core().FixedUpdate();
        CoreHeadRig::Core().PostUpdate();
    }
    // Frames of the scene until at least `frames` were measured (60 s at
    // most), then the head stops and what it had sent is measured too. False
    // when too few came.
    bool MeasureFramesThenStop(std::uint64_t frames) {
        CoreModule& core = CoreHeadRig::Core();
        ReConstructionLightLineModule& recon = CoreHeadRig::Recon();
        rig_.Start();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (core.GetFramesMeasured() < frames && std::chrono::steady_clock::now() < deadline) {
            recon.FixedUpdate();
            CoreFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        rig_.Stop();
        if (core.GetFramesMeasured() < frames) {
            return false;
        }
        for (std::uint64_t before = 0; before != core.GetFramesMeasured();) {
            before = core.GetFramesMeasured();
            recon.FixedUpdate();
            CoreFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

private:
    RouteTestHub hub_;
    CoreHeadRig rig_;
    ManualControlClock clock_;
    FakePeers peers_;
    std::optional<ControlDriver> driver_;
    int re_runs_ = 0;
};

}  // namespace Quorvane::testing
