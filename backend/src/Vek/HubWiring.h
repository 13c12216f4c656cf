#pragma once

#include "Vek/ActorRouteManager.h"

namespace Quorvane {

// The hub's real states and workers.
HubWiring MakeBackendHubWiring();

// Spawns the hub so that it only starts once its handle is stored (see
// ActorManagerModule::OnStartUp).
caf::actor SpawnRouteManager(caf::actor_system& system, ActorSystemConfig& config, HubWiring wiring);

}  // namespace Quorvane
