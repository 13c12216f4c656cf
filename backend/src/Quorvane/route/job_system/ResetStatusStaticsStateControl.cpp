/*
 * Resets the statistics in two trips through the modules and answers the desktop program after the
 * second. VekControlLogic posts the first visitor, which clears the core module's counters, then
 * the reconstruction module's, and reports to the hub. UpdateControlLogic accepts that report only
 * if it carries this run's id, and finishing leads to SendResultMsgToFrontend, which posts the
 * second visitor to write the acknowledgement. A reset that never reports is ended by the wait
 * started at the beginning.
 */
#include "Quorvane/route/job_system/ResetStatusStaticsStateControl.h"

#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/project/StatusStaticsCmds.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/job_system/PlayStateRecordFields.h"

namespace Quorvane {
namespace {

constexpr const char* kResetStatisticsCmdGuid = "801F3603-D655-4ED9-A141-3EFD71B75B0B";

}  // namespace

ResetStatusStaticsStateVekVisitor::ResetStatusStaticsStateVekVisitor(std::string controlId)
    : IModuleVisitor(EModuleTyp_Core), control_id_(std::move(controlId)) {}

void ResetStatusStaticsStateVekVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_Core) {
        if (auto* track = route::RunningModule<TrackStatisManager>()) {
            track->ResetAll();
        }
        // Inside the core frame, where the per-frame statistics update runs too.
        if (auto* statistics = route::RunningModule<staticstics::StatusStaticsManager>()) {
            // Clearing comes first so that the update rebuilds the statistics from the emptied
            // state; in the other order they would be left blank.
            statistics->ClearStatusStatics();
            statistics->UpdateStatusStatics();
        }
    } else if (cur_module_ == EModuleTyp_ReConstruction) {
        if (auto* recon = route::RunningModule<ReConstructionLightLineModule>()) {
            recon->RestTriggerLost();
            recon->ResetStripReleaseNum();
            recon->ResetProfileCallbackDrop();
        }
        // Sent even when no reconstruction module is running, since otherwise the control would
        // wait until its time-out. It belongs to the last stop of the route, so the core counters
        // are already reset by then.
        route::NotifyHub(std::make_shared<ControlStepNotify>(
            route::ResetStatusStaticsStateControl::reset_status_statics_vek_notify_, control_id_));
    }
}

EModuleTyp ResetStatusStaticsStateVekVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Core ? EModuleTyp_ReConstruction : EModuleTyp_None;
}

// Starts in the reconstruction module, where PreUpdate does nothing, and moves on to the core
// module to send the reply.
SendResetStatusStaticsStateVekResultToFrontend::SendResetStatusStaticsStateVekResultToFrontend(
    std::string requestRunTimeGuid)
    : IModuleVisitor(EModuleTyp_ReConstruction), request_run_time_guid_(std::move(requestRunTimeGuid)) {}

void SendResetStatusStaticsStateVekResultToFrontend::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    // The desktop program reads the play state from the settings after a reset.
    route::CopyPublishedPlayRecordToSettings();
    // Built afresh and not copied from the request, so a parameter named in the request is not
    // echoed.
    staticstics::ResetParameterStatusStaticsCmd reply(kResetStatisticsCmdGuid);
    reply.run_time_guid = request_run_time_guid_;
    const std::string text = route::CommandToText(reply);
    // Empty text means the command could not be written; the error reply keeps the request from
    // going unanswered.
    if (text.empty()) {
        route::SendFrontendError(reply, request_run_time_guid_, "the acknowledgement cannot be written");
        return;
    }
    route::SendToFrontend(text);
}

EModuleTyp SendResetStatusStaticsStateVekResultToFrontend::GetNexVekModule() {
    return cur_module_ == EModuleTyp_ReConstruction ? EModuleTyp_Core : EModuleTyp_None;
}

namespace route {

const std::string ResetStatusStaticsStateControl::reset_status_statics_vek_notify_ =
    "D38EC749-6A17-4658-8417-85871FCB3205";

ResetStatusStaticsStateControl::ResetStatusStaticsStateControl(SensorLayoutInfoType layout,
                                                               std::shared_ptr<command::Command> cmd)
    : IStateControlForFrontend(std::move(layout), true) {
    InitCmd(std::move(cmd));
}

void ResetStatusStaticsStateControl::VekControlLogic() {
    // Must be set before the visitor is built, because the visitor carries a copy of it and the
    // report is matched against it.
    control_run_time_guid = NewCorrelationGuid();
    if (!std::dynamic_pointer_cast<staticstics::ResetParameterStatusStaticsCmd>(command)) {
        FailControl("not a statistics reset; nothing was reset");
        return;
    }
    // The wait starts before the visitor is posted, so a quick report cannot come ahead of it.
    StartOwnWait(ModuleWaitTimeout());
    PostVisitor(std::make_shared<ResetStatusStaticsStateVekVisitor>(control_run_time_guid));
}

void ResetStatusStaticsStateControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    // A null notify or one of another type gives a null pointer here and is ignored.
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    if (step != nullptr && step->GetNotifyName() == reset_status_statics_vek_notify_ &&
        step->control_id == control_run_time_guid) {
        ToFinishControlLogic();
    }
}

void ResetStatusStaticsStateControl::SendResultMsgToFrontend() {
    // Uses the id the desktop program sent, not control_run_time_guid, which only ties the module
    // report to this run.
    PostVisitor(std::make_shared<SendResetStatusStaticsStateVekResultToFrontend>(request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
