/*
 * Carries a reboot request through its steps: a visitor stops the scan, its report leads either to
 * forwarding the reboot to the assist sensors or straight to the finish, and the reply visitor
 * then answers and posts this sensor's own reboot. The control's run-time GUID ties the stop
 * report to this request, while the reply carries the GUID of the desktop request.
 */
#include "Quorvane/route/job_system/RebootControl.h"

#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"

namespace Quorvane {
namespace {

const char* const kRebootCmdGuid = "7D4B8F02-6C7D-4C8E-A3AF-FFBD4B5A39EE";

}  // namespace

SendRebootResultToFrontend::SendRebootResultToFrontend(std::string requestRunTimeGuid)
    : IModuleVisitor(EModuleTyp_Logic), request_run_time_guid_(std::move(requestRunTimeGuid)) {}

// Acts in the logic module alone. An empty text means that the reply could not be written; an
// error goes out instead, and the reboot is posted in both cases.
void SendRebootResultToFrontend::PostUpdate() {
    if (cur_module_ != EModuleTyp_Logic) {
        return;
    }
    command::RebootCmd reply(kRebootCmdGuid);
    reply.run_time_guid = request_run_time_guid_;
    const std::string text = route::CommandToText(reply);
    if (text.empty()) {
        route::SendFrontendError(reply, request_run_time_guid_, "the reboot reply cannot be written");
    } else {
        route::SendToFrontend(text);
    }
    // The answer is on its way; the restart follows it.
    route::PostVisitor(std::make_shared<RebootVekVisitor>(EModuleTyp_Logic));
}

namespace route {

RebootControl::RebootControl(SensorLayoutInfoType layout) : RebootForwardControlBase(std::move(layout)) {}

void RebootControl::VekControlLogic() {
    // The sensor goes down: the master is not resumed after the work.
    LeaveMasterStopped();
    // The visitor carries the control's GUID so that UpdateControlLogic can tell its report from
    // those of other controls.
    PostVisitor(std::make_shared<SystemStopScanVisitor>(control_run_time_guid));
    AwaitOwnReport();
}

void RebootControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    if (step != nullptr) {
        // scan_stopped_ lets the first matching report through and no second one, so the reboot is
        // not forwarded twice.
        if (!scan_stopped_ && step->control_id == control_run_time_guid &&
            step->GetNotifyName() == CommonNotifyName::play_trigger_vistor_vek_finish_notify_) {
            scan_stopped_ = true;
            if (has_assist_sensors) {
                // Answers to anything sent before under the old GUID do not count.
                ForwardReboot(ForwardGuid::New,
                              "the reboot cannot be forwarded to the assist sensors; nothing reboots");
            } else {
                ToFinishControlLogic();
            }
        }
        // A step report ends here even if it did not match; other notifications are taken as
        // possible answers to the forwarded reboot.
        return;
    }
    TakeRebootAnswer(*notify);
}

std::string RebootControl::DescribeOwnWait() const {
    return DescribeRebootWait("stopping the scan before the reboot");
}

void RebootControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendRebootResultToFrontend>(request_run_time_guid));
}

void RebootControl::SendErrorToTarget(const std::string& reason) {
    RebootForwardControlBase::SendErrorToTarget(reason);
    // The assist sensors are restarting: this sensor follows them.
    if (RebootForwarded()) {
        PostVisitor(std::make_shared<RebootVekVisitor>(EModuleTyp_Logic));
    }
}

}  // namespace route
}  // namespace Quorvane
