#pragma once

// How the binding makes and sends its commands: both need their module
// running, otherwise nothing is made or sent.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"

#include <memory>

namespace Quorvane::parameter2ui {

template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

// On route 0, without a completion handler.
inline bool SendToSensor(const std::shared_ptr<command::VekCommand>& made) {
    return made && IsAlive<command::CommandManager>() &&
           command::CommandManager::Instance().SendCommand(made, command::CommandManager::kLogicRoute);
}

template <class T>
std::shared_ptr<T> CreateCommand(const char* guid) {
    if (!IsAlive<command::CommandFactory>()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<T>(command::CommandFactory::Instance().CreateCommandByGuid(guid));
}

}  // namespace Quorvane::parameter2ui
