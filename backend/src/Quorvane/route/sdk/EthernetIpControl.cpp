/*
 * Builds the visitor that applies an EtherNet/IP request, switching on or off alike, and posts the
 * reply visitor for it. The output is named as the Ethernet / EthernetIp pair.
 */
#include "Quorvane/route/sdk/EthernetIpControl.h"

#include "CommonLib/protocol/EthernetIpControlVisitor.h"
#include "Quorvane/command/ProtocolCmds.h"
#include "Quorvane/route/control/RouteMessages.h"

namespace Quorvane {

std::unique_ptr<command::ProtocolControlCmd> SendEthernetIpControlResultToFrontend::NewReply() const {
    return std::make_unique<command::EthernetIpControlCmd>("FFBFBF12-E5A8-4224-B9C6-61339B73BF7C");
}

namespace route {

std::shared_ptr<IModuleVisitor> EthernetIpControl::MakeProtocolVisitor() {
    // A command of another class casts to null, and the caller gets no visitor.
    const auto request = std::dynamic_pointer_cast<command::EthernetIpControlCmd>(command);
    if (!request) {
        return nullptr;
    }
    // The same byte order on the starting and the stopping path.
    auto visitor = std::make_shared<EthernetIpControlVisitor>();
    visitor->enable = request->enable;
    visitor->byte_order = request->byte_order;
    // Taken from its own request field, so it can differ from enable.
    visitor->protocol_enable_copy = request->enable_copy;
    return visitor;
}

bool EthernetIpControl::ExclusivePair(outpro::EProtocolType& type, outpro::EThernetSubType& subType) const {
    type = outpro::EProtocolType_Ethernet;
    subType = outpro::EThernetSubType_EthernetIp;
    return true;
}

// The request's run-time guid goes along and comes back in the reply, which ties the two together.
void EthernetIpControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendEthernetIpControlResultToFrontend>(command, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
