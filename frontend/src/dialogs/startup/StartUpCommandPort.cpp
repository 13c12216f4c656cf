#include "dialogs/startup/StartUpCommandPort.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandObjectType.h"

namespace Quorvane::ui {

namespace {

template <class M>
bool Alive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

}  // namespace

StartUpCommandPort StartUpCommandPort::Default() {
    StartUpCommandPort port;
    port.channel_idle = [] { return command::IsExclusiveChannelIdle(); };
    port.channel_idle_quiet = [] {
        return Alive<command::CommandManager>() && command::CommandManager::Instance().CheckChannelIdle(
                                                       command::CommandObjectType::NET_WRITE, false, "");
    };
    port.create = [](const std::string& guid) -> CommandPtr {
        if (!Alive<command::CommandFactory>()) {
            return nullptr;
        }
        return command::CommandFactory::Instance().CreateCommandByGuid(guid);
    };
    port.send = [](const CommandPtr& command) {
        return command && Alive<command::CommandManager>() &&
               command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
    };
    return port;
}

}  // namespace Quorvane::ui
