#include "Quorvane/route/sdk/AsciiControl.h"

#include "CommonLib/protocol/SerialPortAsciiControlVisitor.h"
#include "Quorvane/command/ProtocolCmds.h"
#include "Quorvane/route/control/RouteMessages.h"

namespace Quorvane {

std::unique_ptr<command::ProtocolControlCmd> SendAsciiControlResultToFrontend::NewReply() const {
    return std::make_unique<command::SerialPortAsciiControlCmd>("21E553B5-4A50-4170-8092-A195E9A43D79");
}

namespace route {

outpro::AsciiOutputSettings AsciiSettingsOf(const command::AsciiControlCmd& request,
                                            std::uint32_t modeOrRate) {
    outpro::AsciiOutputSettings settings;
    settings.enable = request.enable_copy;
    settings.operate_or_rate = modeOrRate;
    settings.format = request.format;
    settings.format_strings = request.format_string;
    settings.delimiter = request.delimiter_string;
    settings.termination = request.termination_string;
    settings.invalid_value_string = request.invalid_value_string;
    settings.send_list = request.param_enable_send;
    return settings;
}

std::shared_ptr<IModuleVisitor> AsciiControl::MakeProtocolVisitor() {
    const auto request = std::dynamic_pointer_cast<command::SerialPortAsciiControlCmd>(command);
    if (!request) {
        return nullptr;
    }
    auto visitor = std::make_shared<SerialPortAsciiControlVisitor>();
    visitor->enable = request->enable;
    visitor->settings = AsciiSettingsOf(*request, request->rate);
    return visitor;
}

bool AsciiControl::ExclusivePair(outpro::EProtocolType& type, outpro::EThernetSubType& subType) const {
    type = outpro::EProtocolType_SerialPort;
    subType = outpro::EThernetSubType_SerialPortAscii;
    return true;
}

void AsciiControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendAsciiControlResultToFrontend>(command, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
