#include "Quorvane/route/sdk/AnalogControl.h"

#include "CommonLib/protocol/AnalogControlVisitor.h"
#include "Quorvane/command/ProtocolCmds.h"
#include "Quorvane/route/control/RouteMessages.h"

namespace Quorvane {

std::unique_ptr<command::ProtocolControlCmd> SendAnalogControlResultToFrontend::NewReply() const {
    return std::make_unique<command::AnalogControlCmd>("C4B72140-7F4C-428E-81AE-58C480591B97");
}

std::string SendAnalogControlResultToFrontend::ProtocolState(std::string& text) const {
    return ProtocolText(outpro::EProtocolType_Analog, outpro::EThernetSubType_Analog, text);
}

namespace route {

std::shared_ptr<IModuleVisitor> AnalogControl::MakeProtocolVisitor() {
    const auto request = std::dynamic_pointer_cast<command::AnalogControlCmd>(command);
    if (!request) {
        return nullptr;
    }
    auto visitor = std::make_shared<AnalogControlVisitor>();
    visitor->protocol_enable = request->enable;
    outpro::AnalogOutputSettings& settings = visitor->settings;
    settings.enable = request->enable_copy;
    settings.trigger_event = request->trigger_event;
    settings.scheduled_type = request->scheduled_type;
    settings.scheduled_time_value = request->scheduled_time_value;
    settings.scheduled_encoder_value = request->scheduled_encoder_value;
    settings.data_scale_min = request->data_scale_min;
    settings.data_scale_max = request->data_scale_max;
    settings.current_range_min = request->current_range_min;
    settings.current_range_max = request->current_range_max;
    settings.invalid_value = request->invalid_value;
    settings.invalid = request->invalid;
    settings.scheduled_enable = request->scheduled_enable;
    settings.is_none = request->is_none;
    settings.enable_da = request->enable_da;
    settings.ad_min = request->ad_min;
    settings.ad_max = request->ad_max;
    settings.da_val = request->da_val;
    visitor->send_selection = request->param_enable_send;
    return visitor;
}

void AnalogControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendAnalogControlResultToFrontend>(command, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
