#include "Vek/WorkerActors.h"

#include "Quorvane/camera/MultiSensorStatisticsSyncModule.h"
#include "Quorvane/route/states/LayoutInitStates.h"
#include "Quorvane/route/states/ReconActorStates.h"
#include "Quorvane/route/states/WorkerStates.h"
#include "common/runtime/BackendLogging.h"

namespace Quorvane {
namespace {

template <class... Modules>
void ShutDownIfRunning() {
    ((utility::Module<Modules>::IsStartedUp() ? utility::Module<Modules>::ShutDown() : void()), ...);
}

}  // namespace

CoreActor::CoreActor(caf::actor_config& config, ActorSystemConfig&, SensorLayoutInfoType layout)
    : ModuleWorkerActor<CoreModule>(config) {
    utility::Module<CoreModule>::StartUp(layout);
    sensor_layout_ = std::move(layout);
}

CoreActor::~CoreActor() { ShutDownIfRunning<CoreModule>(); }

void CoreActor::on_exit() { ShutDownIfRunning<CoreModule>(); }

caf::message_handler CoreActor::PhaseHandlers() {
    return {
        [this](try_init_state) { MakeCurrent(std::make_shared<core::ActorInitState>()); },
        [this](switch_to_job_sync_state) { MakeCurrent(std::make_shared<core::JobSyncState>()); },
        [this](switch_run_time_state) { MakeCurrent(std::make_shared<core::RunTimeState>(sensor_layout_)); },
    };
}

LogicActor::LogicActor(caf::actor_config& config, ActorSystemConfig&) : ModuleWorkerActor<LogicModule>(config) {
    utility::Module<LogicModule>::StartUp();
}

LogicActor::~LogicActor() { ShutDownIfRunning<LogicModule>(); }

void LogicActor::on_exit() { ShutDownIfRunning<LogicModule>(); }

caf::message_handler LogicActor::PhaseHandlers() {
    return {
        [this](try_init_state) { MakeCurrent(std::make_shared<logic::ActorInitState>()); },
        [this](switch_to_hand_shake_state) { MakeCurrent(std::make_shared<logic::HandShakeState>()); },
        [this](switch_to_job_sync_state) { MakeCurrent(std::make_shared<logic::JobSyncState>()); },
        [this](switch_run_time_state) { MakeCurrent(std::make_shared<logic::RunTimeState>()); },
        [](main_backend_to_other_backend_json, CommonNetMsgPtr text) {
            if (text) RunModule().BackendPublicMsg(*text);
        },
        [](assist_request_to_main_backend, CommonNetMsgPtr text) {
            if (text) RunModule().BackendRequestMsg(*text);
        },
        [](main_request_to_frontend, CommonNetMsgPtr text) {
            if (text && !RunModule().FrontendRequestMsg(*text)) {
                WriteConsoleLine("0" + *text);
            }
        },
        [](backend_pub_to_frontend_pack, CommonNetMsgPtr text) { RunModule().FrontendPublicPackMsg(text); },
        [](backend_pub_to_frontend_json, CommonNetMsgPtr text) { RunModule().FrontendPublicJsonMsg(text); },
    };
}

BatchCmdActor::BatchCmdActor(caf::actor_config& config, ActorSystemConfig&, SensorLayoutInfoType layout)
    : ModuleWorkerActor<BatchCmdModule>(config) {
    utility::Module<BatchCmdModule>::StartUp(std::move(layout));
}

BatchCmdActor::~BatchCmdActor() { ShutDownIfRunning<BatchCmdModule>(); }

void BatchCmdActor::on_exit() { ShutDownIfRunning<BatchCmdModule>(); }

caf::message_handler BatchCmdActor::PhaseHandlers() {
    return {
        [this](try_init_state) { MakeCurrent(std::make_shared<batch::ActorInitState>()); },
        [this](switch_to_job_sync_state) { MakeCurrent(std::make_shared<batch::RunTimeState>()); },
        [this](switch_run_time_state) { MakeCurrent(std::make_shared<batch::RunTimeState>()); },
    };
}

MultiSensorSyncActor::MultiSensorSyncActor(caf::actor_config& config, ActorSystemConfig&,
                                           SensorLayoutInfoType layout)
    : ModuleWorkerActor<MultiSensorSyncModule>(config) {
    utility::Module<MultiSensorSyncModule>::StartUp(layout);
    utility::Module<MultiSensorStatisticsSyncModule>::StartUp(std::move(layout));
}

// The statistics module goes down with the actor too, so that a later actor
// of a new layout can start it again.
MultiSensorSyncActor::~MultiSensorSyncActor() {
    ShutDownIfRunning<MultiSensorSyncModule, MultiSensorStatisticsSyncModule>();
}

void MultiSensorSyncActor::on_exit() {
    ShutDownIfRunning<MultiSensorSyncModule, MultiSensorStatisticsSyncModule>();
}

caf::message_handler MultiSensorSyncActor::PhaseHandlers() {
    return {
        [this](try_init_state) { MakeCurrent(std::make_shared<sync::ActorInitState>()); },
        [this](switch_to_job_sync_state) { MakeCurrent(std::make_shared<sync::RunTimeState>()); },
        [this](switch_run_time_state) { MakeCurrent(std::make_shared<sync::RunTimeState>()); },
    };
}

ReConstructionLightLineActor::ReConstructionLightLineActor(caf::actor_config& config, ActorSystemConfig&,
                                                           SensorLayoutInfoType layout)
    : ModuleWorkerActor<ReConstructionLightLineModule>(config) {
    utility::Module<ReConstructionLightLineModule>::StartUp(std::move(layout));
}

ReConstructionLightLineActor::~ReConstructionLightLineActor() {
    ShutDownIfRunning<ReConstructionLightLineModule>();
}

void ReConstructionLightLineActor::on_exit() { ShutDownIfRunning<ReConstructionLightLineModule>(); }

caf::message_handler ReConstructionLightLineActor::PhaseHandlers() {
    return {
        [this](try_init_state) { MakeCurrent(std::make_shared<recon::ActorInitState>()); },
        [this](switch_to_job_sync_state) { MakeCurrent(std::make_shared<recon::RunTimeState>()); },
        [this](switch_run_time_state) { MakeCurrent(std::make_shared<recon::RunTimeState>()); },
    };
}

PlotCloudGenActor::PlotCloudGenActor(caf::actor_config& config, ActorSystemConfig&, SensorLayoutInfoType layout)
    : ModuleWorkerActor<PointCloudGenModule>(config) {
    utility::Module<PointCloudGenModule>::StartUp(std::move(layout));
}

PlotCloudGenActor::~PlotCloudGenActor() { ShutDownIfRunning<PointCloudGenModule>(); }

void PlotCloudGenActor::on_exit() { ShutDownIfRunning<PointCloudGenModule>(); }

caf::message_handler PlotCloudGenActor::PhaseHandlers() {
    return {
        [this](try_init_state) { MakeCurrent(std::make_shared<pcg::ActorInitState>()); },
        [this](switch_to_job_sync_state) { MakeCurrent(std::make_shared<pcg::RunTimeState>()); },
        [this](switch_run_time_state) { MakeCurrent(std::make_shared<pcg::RunTimeState>()); },
    };
}

}  // namespace Quorvane
