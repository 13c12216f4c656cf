/*
 * Builds the visitor that applies an Ethernet ASCII request and posts the reply visitor for the
 * same request. A command of another class yields no visitor. The output is named as the Ethernet
 * / EthernetAscii pair, and the tests show that switching it on stops the other Ethernet outputs
 * first.
 */
#include "Quorvane/route/sdk/EthernetAsciiControl.h"

#include "CommonLib/protocol/EthernetAsciiControlVisitor.h"
#include "Quorvane/command/ProtocolCmds.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/sdk/AsciiControl.h"

namespace Quorvane {

std::unique_ptr<command::ProtocolControlCmd> SendEAsciiControlResultToFrontend::NewReply() const {
    // The same id as in the request; the tests compare it with the reply's guid.
    return std::make_unique<command::EthernetAsciiControlCmd>("4E5CA6EA-0592-481C-8B74-B2CBED96BC9C");
}

namespace route {

std::shared_ptr<IModuleVisitor> EthernetAsciiControl::MakeProtocolVisitor() {
    const auto request = std::dynamic_pointer_cast<command::EthernetAsciiControlCmd>(command);
    if (!request) {
        return nullptr;
    }
    auto visitor = std::make_shared<EthernetAsciiControlVisitor>();
    visitor->enable = request->enable;
    // The request's operate ends up in settings.operate_or_rate, so operate 1 is stored there as
    // 1.
    visitor->settings = AsciiSettingsOf(*request, request->operate);
    visitor->control_port = request->control_port;
    visitor->data_port = request->data_port;
    visitor->health_port = request->health_port;
    return visitor;
}

bool EthernetAsciiControl::ExclusivePair(outpro::EProtocolType& type,
                                         outpro::EThernetSubType& subType) const {
    type = outpro::EProtocolType_Ethernet;
    subType = outpro::EThernetSubType_EthernetAscii;
    return true;
}

void EthernetAsciiControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendEAsciiControlResultToFrontend>(command, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
