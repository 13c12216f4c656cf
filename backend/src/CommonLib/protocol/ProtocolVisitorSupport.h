#pragma once

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "common/utility/Module.h"

#include <spdlog/spdlog.h>

#include <exception>
#include <memory>

// What the output protocols' control visitors and hand-overs share.
namespace Quorvane::outpro {

// The module while it runs, else null; never raises the module errors.
template <class ModuleT>
ModuleT* RunningModule() {
    using M = utility::Module<ModuleT>;
    return M::IsStartedUp() && !M::IsDestroyed() ? &M::Instance() : nullptr;
}

// The current job's protocol of the pair as T; empty, logged with `what`,
// when the current job has no protocol set or the manager does not run.
template <class T>
std::shared_ptr<T> CurrentProtocolAs(EProtocolType type, EThernetSubType subType, const char* what) {
    auto* manager = RunningModule<ProtocolManager>();
    if (manager == nullptr) {
        spdlog::error("{} settings not applied: no output protocols", what);
        return nullptr;
    }
    try {
        return std::dynamic_pointer_cast<T>(manager->GetProtocol(type, subType));
    } catch (const std::exception& error) {
        spdlog::error("{} settings not applied: the current job has no output protocols ({})", what,
                      error.what());
    }
    return nullptr;
}

// Counts a hand-over to a worker's queue as done or dropped.
inline void CountHandOver(bool queued, TrackStatisManager::Counter TrackStatisManager::*done,
                          TrackStatisManager::Counter TrackStatisManager::*dropped) {
    if (auto* track = RunningModule<TrackStatisManager>()) {
        (track->*(queued ? done : dropped)).fetch_add(1);
    }
}

}  // namespace Quorvane::outpro
