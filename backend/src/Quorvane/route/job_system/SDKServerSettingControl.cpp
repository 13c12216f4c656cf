/*
 * Hands the requested SDK server settings to a visitor for the modules and answers with the values
 * that are really in effect. The control posts the visitor, waits for the report bearing its own
 * id, and stores the reported values before it finishes or fails. Success is answered by a second
 * visitor in the logic module; a failure is answered by SendErrorToTarget. Both build their reply
 * with ReplyOf, so the two kinds of answer show the settings in the same form.
 */
#include "Quorvane/route/job_system/SDKServerSettingControl.h"

#include "Quorvane/command/SystemStatusCmds.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {
namespace {

constexpr const char* kSdkServerSettingCmdGuid = "48BD4DD7-A7A2-4466-9F58-E8947E5DF96F";

// The reply command carrying the values in effect.
command::SdkServerSettingCmd ReplyOf(const std::string& requestRunTimeGuid,
                                     const SdkServerSettingValues& values) {
    // The enable flags go into the reported_ fields, which are separate from the requested_ fields
    // read from a request; the ports use one field for both directions.
    command::SdkServerSettingCmd reply(kSdkServerSettingCmdGuid);
    reply.run_time_guid = requestRunTimeGuid;
    reply.reported_server_enable = values.server_enable;
    reply.reported_measure_data_enable = values.measure_data_enable;
    reply.reported_scan_data_enable = values.scan_data_enable;
    reply.control_port = values.control_port;
    reply.data_port = values.data_port;
    reply.notify_port = values.notify_port;
    return reply;
}

}  // namespace

SendSdkServerSettingVekResultToFrontend::SendSdkServerSettingVekResultToFrontend(
    std::string requestRunTimeGuid, const SdkServerSettingValues& applied)
    : IModuleVisitor(EModuleTyp_Logic),
      request_run_time_guid_(std::move(requestRunTimeGuid)),
      applied_(applied) {}

void SendSdkServerSettingVekResultToFrontend::PreUpdate() {
    // The answered_ check keeps a repeated call from sending a second reply.
    if (cur_module_ != EModuleTyp_Logic || answered_) {
        return;
    }
    try {
        const std::string text = route::CommandToText(ReplyOf(request_run_time_guid_, applied_));
        if (text.empty()) {
            Answer("the reply cannot be written");
            return;
        }
        // Set before sending, so that if SendToFrontend throws, the catch block's call to Answer
        // returns at once and no second reply follows. If CommandToText throws instead, the flag
        // is still false and the error reply goes out.
        answered_ = true;
        route::SendToFrontend(text);
    } catch (const std::exception& error) {
        Answer(error.what());
    }
}

void SendSdkServerSettingVekResultToFrontend::Answer(const std::string& failure) {
    if (answered_) {
        return;
    }
    answered_ = true;
    spdlog::error("SDK server settings reply: {}", failure);
    route::SendFrontendError(ReplyOf(request_run_time_guid_, applied_), request_run_time_guid_, failure);
}

namespace route {

void SDKServerSettingControl::VekControlLogic() {
    const auto request = std::dynamic_pointer_cast<command::SdkServerSettingCmd>(command);
    if (!request) {
        FailControl("not an SDK server settings request; nothing changed");
        return;
    }
    // No port is checked here; a refusal by the modules comes back as the failure_ text of the
    // report.
    SdkServerSettingValues requested;
    requested.server_enable = request->requested_server_enable;
    requested.measure_data_enable = request->requested_measure_data_enable;
    requested.scan_data_enable = request->requested_scan_data_enable;
    requested.notify_port = request->notify_port;
    requested.data_port = request->data_port;
    requested.control_port = request->control_port;
    // Waiting begins before the visitor is posted, so its report cannot arrive unexpected.
    AwaitOwnReport();
    PostVisitor(std::make_shared<SdkServerSettingGlobalVekVisitor>(requested, control_run_time_guid));
}

void SDKServerSettingControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* report = dynamic_cast<const SdkServerSettingVekNoteify*>(notify.get());
    // A report of an earlier request is not this one's answer.
    if (report == nullptr ||
        report->GetNotifyName() != SdkServerSettingVekNoteify::sdk_server_setting_notify_name_ ||
        report->control_id_ != control_run_time_guid) {
        return;
    }
    StopOwnWait();
    // Stored before the failure check, because SendErrorToTarget needs applied_ and applied_known_
    // to show the values still in effect.
    applied_ = report->values_;
    applied_known_ = true;
    if (!report->failure_.empty()) {
        FailControl(report->failure_);
        return;
    }
    ToFinishControlLogic();
}

void SDKServerSettingControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendSdkServerSettingVekResultToFrontend>(request_run_time_guid, applied_));
}

void SDKServerSettingControl::SendErrorToTarget(const std::string& reason) {
    // Without a report, applied_ holds only its initial values, which must not be shown as the
    // current settings, so the base class answers.
    if (!applied_known_) {
        RunTimeControlBase::SendErrorToTarget(reason);
        return;
    }
    SendFrontendError(ReplyOf(request_run_time_guid, applied_), request_run_time_guid, reason);
}

}  // namespace route
}  // namespace Quorvane
