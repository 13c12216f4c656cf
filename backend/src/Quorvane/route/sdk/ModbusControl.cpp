#include "Quorvane/route/sdk/ModbusControl.h"

#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "Quorvane/command/ProtocolCmds.h"
#include "Quorvane/route/control/RouteMessages.h"

namespace Quorvane {

std::unique_ptr<command::ProtocolControlCmd> SendModbusControlResultToFrontend::NewReply() const {
    return std::make_unique<command::ModbusControlCmd>("7AF991F9-B004-4104-AA5A-5130E3E431ED");
}

namespace route {

std::shared_ptr<IModuleVisitor> ModbusControl::MakeProtocolVisitor() {
    const auto request = std::dynamic_pointer_cast<command::ModbusControlCmd>(command);
    if (!request) {
        return nullptr;
    }
    auto visitor = std::make_shared<ModbusControlVisitor>();
    visitor->enable = request->enable;
    visitor->enable_cache = request->enable_cache;
    visitor->server_port = static_cast<std::int32_t>(request->server_port);
    visitor->little_endian = request->little_endian;
    return visitor;
}

bool ModbusControl::ExclusivePair(outpro::EProtocolType& type, outpro::EThernetSubType& subType) const {
    type = outpro::EProtocolType_Ethernet;
    subType = outpro::EThernetSubType_Modbus;
    return true;
}

void ModbusControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendModbusControlResultToFrontend>(command, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
