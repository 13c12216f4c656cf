#include "Quorvane/route/sdk/ProfinetControl.h"

#include "CommonLib/protocol/ProfinetControlVisitor.h"
#include "Quorvane/command/ProtocolCmds.h"
#include "Quorvane/route/control/RouteMessages.h"

namespace Quorvane {

std::unique_ptr<command::ProtocolControlCmd> SendProfinetControlResultToFrontend::NewReply() const {
    return std::make_unique<command::ProfinetControlCmd>("3EB21C58-18BD-471C-861E-334B08286850");
}

namespace route {

std::shared_ptr<IModuleVisitor> ProfinetControl::MakeProtocolVisitor() {
    const auto request = std::dynamic_pointer_cast<command::ProfinetControlCmd>(command);
    if (!request) {
        return nullptr;
    }
    auto visitor = std::make_shared<ProfinetControlVisitor>();
    visitor->enable = request->enable;
    return visitor;
}

bool ProfinetControl::ExclusivePair(outpro::EProtocolType& type, outpro::EThernetSubType& subType) const {
    type = outpro::EProtocolType_Ethernet;
    subType = outpro::EThernetSubType_Profinet;
    return true;
}

void ProfinetControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendProfinetControlResultToFrontend>(command, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
