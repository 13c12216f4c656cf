#include "Quorvane/route/control/IStateControlForFrontend.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/route/control/FrontendReply.h"

#include <spdlog/spdlog.h>

namespace Quorvane::route {

void IStateControlForFrontend::InitCmd(std::shared_ptr<command::Command> cmd) {
    command = std::move(cmd);
    request_run_time_guid = command ? command->run_time_guid : std::string();
}

void IStateControlForFrontend::SendErrorToTarget(const std::string& reason) {
    if (!command) {
        spdlog::error("control without a request failed: {}", reason);
        return;
    }
    SendFrontendError(*command, request_run_time_guid, reason);
}

}  // namespace Quorvane::route
