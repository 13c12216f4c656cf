/*
 * Runs one output-protocol request in one or two steps and builds the reply to it. The control
 * posts the protocol's visitor at once or, when an exclusive output is being enabled, first posts
 * a visitor that switches off the others and waits for its report. visitor_posted_ tells the two
 * steps apart, so each notification counts in its own step alone. The reply side reads the
 * protocol state back as JSON text, and an empty string returned from its helpers means success.
 */
#include "Quorvane/route/sdk/ProtocolSettingControl.h"

#include "CommonLib/protocol/DisableAllOutputProtocolControlVisitor.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/command/ProtocolCmds.h"
#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

namespace Quorvane::route {

// By default no family is named and both arguments stay untouched, so even an enabling request
// goes straight to PostProtocolVisitor.
bool ProtocolSettingControl::ExclusivePair(outpro::EProtocolType&, outpro::EThernetSubType&) const {
    return false;
}

// A command that is absent or of another class reads as not enabling.
bool ProtocolSettingControl::RequestedEnable() const {
    const auto request = std::dynamic_pointer_cast<command::ProtocolControlCmd>(command);
    return request && request->enable;
}

void ProtocolSettingControl::VekControlLogic() {
    // A request of another class (its group and GUID disagree) ends at once.
    if (!MakeProtocolVisitor()) {
        FailControl("the request is not of its control's command class; nothing changed");
        return;
    }
    request_run_time_guid = command->run_time_guid;
    outpro::EProtocolType type{};
    outpro::EThernetSubType subType{};
    StartOwnWait(ModuleWaitTimeout());
    // Switching off never needs the family stopped, so a request with enable false skips this step
    // even for an exclusive output.
    if (RequestedEnable() && ExclusivePair(type, subType)) {
        PostVisitor(std::make_shared<DisableAllOutputProtocolControlVisitor>(true, type, subType));
        return;
    }
    PostProtocolVisitor();
}

void ProtocolSettingControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const std::string& name = notify->GetNotifyName();
    // A configuration report that comes before our own visitor is posted is ignored. With two
    // outputs switched off, the first stop report sets visitor_posted_ and the second matches
    // neither branch.
    if (name == CommonNotifyName::output_protocol_config_finish_notify_ && visitor_posted_) {
        StopOwnWait();
        ToFinishControlLogic();
    } else if (name == CommonNotifyName::all_output_protocol_stop_notify_ && !visitor_posted_) {
        // Several switched-off outputs each report; the first one starts ours.
        PostProtocolVisitor();
    }
}

void ProtocolSettingControl::PostProtocolVisitor() {
    visitor_posted_ = true;
    StartOwnWait(ModuleWaitTimeout());
    PostVisitor(MakeProtocolVisitor());
}

std::string ProtocolSettingReply::Answer() {
    std::string state;
    // A failure text is returned before a reply is made, so no half-filled command is sent.
    const std::string failure = ProtocolState(state);
    if (!failure.empty()) {
        return failure;
    }
    const std::unique_ptr<command::ProtocolControlCmd> reply = NewReply();
    reply->run_time_guid = RequestRunTimeGuid();
    reply->protocol_serialize_string = state;
    // Whether the output started shows in the state read back alone.
    const std::string text = CommandToText(*reply);
    if (text.empty()) {
        return "the output protocol reply could not be written";
    }
    SendToFrontend(text);
    return {};
}

void ProtocolSettingReply::AfterAnswer() {
    if (auto* project = RunningModule<project::AppProject>()) {
        project->is_save_job = false;
    }
}

std::string ProtocolSettingReply::ExportCurrentJob(std::string& text) {
    auto* jobs = RunningModule<job::JobManager>();
    auto* protocols = RunningModule<outpro::ProtocolManager>();
    // The manager is tested before the job is asked for, so either one missing ends in the same
    // failure text.
    const auto job = jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
    if (!job || protocols == nullptr) {
        return "no current job holds output protocols";
    }
    Json::Value exported(Json::arrayValue);
    if (!protocols->ExportProtoclos(job->GetGuid(), exported)) {
        return "the current job's output protocols could not be written";
    }
    text = utility::JsonToStdString(exported);
    return {};
}

// Each failure returns its own text and leaves the text argument unchanged. GetProtocol may throw
// as well as return null; the exception becomes part of the returned failure and does not leave
// this method.
std::string ProtocolSettingReply::ProtocolText(outpro::EProtocolType type, outpro::EThernetSubType subType,
                                               std::string& text) {
    auto* protocols = RunningModule<outpro::ProtocolManager>();
    std::shared_ptr<outpro::IProtocol> protocol;
    try {
        protocol = protocols != nullptr ? protocols->GetProtocol(type, subType) : nullptr;
    } catch (const std::exception& error) {
        return std::string("the current job has no output protocols: ") + error.what();
    }
    Json::Value value(Json::objectValue);
    if (!protocol) {
        return "the current job has no such output protocol";
    }
    if (!protocol->ConvertToJsonValue(value)) {
        return "the output protocol could not be written";
    }
    text = utility::JsonToStdString(value);
    return {};
}

}  // namespace Quorvane::route
