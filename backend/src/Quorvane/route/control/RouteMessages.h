#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/core/IStateNotify.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

// What route states, controls and their visitors send through the hub. Each
// throws the module template's error while the actor manager is not running.
namespace Quorvane::route {

// To the hub's current state.
void NotifyHub(std::shared_ptr<IStateNotify> notify);
// To the hub's current state once the delay has passed.
void NotifyHubAfter(std::chrono::milliseconds delay, std::shared_ptr<IStateNotify> notify);
// To every worker whose module kind lies inside the mask.
void NotifyWorkers(std::uint32_t mask, std::shared_ptr<IStateNotify> notify);
// To the workers of the mask once the delay has passed.
void NotifyWorkersAfter(std::chrono::milliseconds delay, std::uint32_t mask, std::shared_ptr<IStateNotify> notify);
// Into the main loop of the visitor's first module.
void PostVisitor(std::shared_ptr<IModuleVisitor> visitor);
// Published by the logic module to every other backend of the system.
void SendToOtherBackends(std::string jsonText);
// Sent by the logic module to the desktop program as a request.
void SendToFrontend(std::string jsonText);
// Sent by the logic module to the main sensor.
void SendToMainBackend(std::string jsonText);

}  // namespace Quorvane::route
