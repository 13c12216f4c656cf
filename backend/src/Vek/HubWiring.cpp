#include "Vek/HubWiring.h"

#include "Quorvane/route/states/HubStates.h"
#include "Quorvane/route/states/LayoutInitStates.h"
#include "Vek/WorkerActors.h"

#include <caf/actor_system.hpp>
#include <caf/spawn_options.hpp>

namespace Quorvane {

HubWiring MakeBackendHubWiring() {
    HubWiring wiring;
    wiring.make_state = [](HubPhase phase, const SensorLayoutInfoType& layout) -> std::unique_ptr<IActorState> {
        switch (phase) {
            case HubPhase::LayoutInit: return std::make_unique<route::ActorLayoutInitState>();
            case HubPhase::HandShake: return std::make_unique<route::HandShakeState>(layout);
            case HubPhase::JobSync: return std::make_unique<route::JobSyncState>(layout);
            case HubPhase::RunTime:
                if (std::get<0>(layout)) {
                    return std::make_unique<route::MixtureSupportState>(layout);
                }
                return std::make_unique<route::RunTimeState>(layout);
        }
        return nullptr;
    };
    wiring.spawn_worker = [](caf::actor_system& system, ActorSystemConfig& config, EModuleTyp type,
                             const SensorLayoutInfoType& layout) -> caf::actor {
        switch (type) {
            case EModuleTyp_Logic: return system.spawn<LogicActor, caf::detached>(config);
            case EModuleTyp_Core: return system.spawn<CoreActor, caf::detached>(config, layout);
            case EModuleTyp_BatchCmd: return system.spawn<BatchCmdActor, caf::detached>(config, layout);
            case EModuleTyp_ReConstruction:
                return system.spawn<ReConstructionLightLineActor, caf::detached>(config, layout);
            case EModuleTyp_MultiSensorSync:
                return system.spawn<MultiSensorSyncActor, caf::detached>(config, layout);
            case EModuleTyp_PointCloudGen: return system.spawn<PlotCloudGenActor, caf::detached>(config, layout);
            default: return caf::actor();  // no worker of that kind
        }
    };
    return wiring;
}

caf::actor SpawnRouteManager(caf::actor_system& system, ActorSystemConfig& config, HubWiring wiring) {
    return system.spawn<ActorRouteManager, caf::lazy_init>(config, system, std::move(wiring));
}

}  // namespace Quorvane
