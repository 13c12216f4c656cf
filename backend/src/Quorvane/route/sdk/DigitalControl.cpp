#include "Quorvane/route/sdk/DigitalControl.h"

#include "CommonLib/protocol/DigitalControlVisitor.h"
#include "Quorvane/command/ProtocolCmds.h"
#include "Quorvane/route/control/RouteMessages.h"

namespace Quorvane {

std::unique_ptr<command::ProtocolControlCmd> SendDigitalControlResultToFrontend::NewReply() const {
    return std::make_unique<command::DigitalControlCmd>("C1876429-CE69-43AC-A365-B34EDD852B19");
}

std::string SendDigitalControlResultToFrontend::ProtocolState(std::string& text) const {
    return ProtocolText(outpro::EProtocolType_Digital, static_cast<outpro::EThernetSubType>(channel), text);
}

namespace route {

std::shared_ptr<IModuleVisitor> DigitalControl::MakeProtocolVisitor() {
    const auto request = std::dynamic_pointer_cast<command::DigitalControlCmd>(command);
    if (!request) {
        return nullptr;
    }
    channel = request->channel;
    auto visitor = std::make_shared<DigitalControlVisitor>();
    visitor->protocol_enable = request->enable;
    visitor->channel = request->channel;
    outpro::DigitalOutputSettings& settings = visitor->settings;
    settings.enable = request->enable_copy;
    settings.trigger_event = request->trigger_event;
    settings.assert_on = request->assert_on;
    settings.signal = request->signal;
    settings.pulsed_width = request->pulsed_width;
    settings.pulsed_width_min = request->pulsed_width_min;
    settings.pulsed_width_max = request->pulsed_width_max;
    settings.scheduled_type = request->scheduled_type;
    settings.scheduled_enable = request->scheduled_enable;
    settings.scheduled_time_value = request->scheduled_time_value;
    settings.scheduled_encoder_value = request->scheduled_encoder_value;
    settings.invert_output_signal = request->invert_output_signal;
    visitor->send_selection = request->param_enable_send;
    return visitor;
}

void DigitalControl::SendResultMsgToFrontend() {
    PostVisitor(
        std::make_shared<SendDigitalControlResultToFrontend>(command, request_run_time_guid, channel));
}

}  // namespace route
}  // namespace Quorvane
