/*
 * Sets the project's start-up running flag for a desktop request and answers with the flag the
 * project then holds. The control posts one visitor that writes the flag in the core module and
 * reports through the hub; that report ends the wait, and a second visitor reads the flag back for
 * the answer. The control's run-time GUID links the report to the control, while the request's
 * GUID links the answer to the request.
 */
#include "Quorvane/route/job_system/StartupRuningControl.h"

#include "Quorvane/command/JobCmds.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"

namespace Quorvane {
namespace {

const char* const kStartupRuningCmdGuid = "6CE5F38D-8A94-409E-8502-0AEF54FEDB9A";
const char* const kNoProject = "no project is open to hold the start-up flag";

}  // namespace

StartupRuningControlVekVisitor::StartupRuningControlVekVisitor(bool runingStartUp, std::string controlId)
    : IModuleVisitor(EModuleTyp_Core), runing_start_up_(runingStartUp), control_id_(std::move(controlId)) {}

void StartupRuningControlVekVisitor::PreUpdate() {
    // In another module the visitor neither writes nor reports, so the report stays open for the
    // core module or for a drop.
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    auto* project = route::RunningModule<project::AppProject>();
    if (project == nullptr) {
        Report(kNoProject);
        return;
    }
    project->runing_when_start_up = runing_start_up_;
    Report({});
}

void StartupRuningControlVekVisitor::OnDropped() {
    Report("the start-up flag did not reach the core module");
}

void StartupRuningControlVekVisitor::Report(std::string failure) {
    // Only the first report goes out, so a drop after a finished PreUpdate cannot send a second
    // notice.
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<ControlWorkNotify>(
        route::StartupRuningControl::startup_runing_vek_notify_, control_id_, std::move(failure)));
}

StartupRuningResultToFrontend::StartupRuningResultToFrontend(
    std::shared_ptr<command::StartupRuningCmd> request, std::string requestRunTimeGuid)
    : FrontendReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

// An empty return means the answer has been sent; any other text is the reason it was not.
std::string StartupRuningResultToFrontend::Answer() {
    auto* project = route::RunningModule<project::AppProject>();
    if (project == nullptr) {
        return kNoProject;
    }
    command::StartupRuningCmd reply(kStartupRuningCmdGuid);
    reply.run_time_guid = RequestRunTimeGuid();
    // Taken from the project and not from the request, so the answer shows what was really stored.
    reply.runing_start_up = project->runing_when_start_up;
    const std::string text = route::CommandToText(reply);
    // Leaving here keeps is_save_job unchanged when nothing was sent.
    if (text.empty()) {
        return "the start-up flag could not be written";
    }
    route::SendToFrontend(text);
    project->is_save_job = false;
    return {};
}

namespace route {

const std::string StartupRuningControl::startup_runing_vek_notify_ = "956CCF2E-1EE4-41B5-8DC3-683E1308831E";

StartupRuningControl::StartupRuningControl(SensorLayoutInfoType layout)
    : RunTimeControlBase(std::move(layout)) {}

void StartupRuningControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::StartupRuningCmd>(command);
    if (!request_) {
        FailControl("the request is not a start-up running command");
        return;
    }
    request_run_time_guid = request_->run_time_guid;
    // The visitor gets its own copy of the flag, plus the GUID its report must carry to be taken
    // as this control's.
    PostVisitor(
        std::make_shared<StartupRuningControlVekVisitor>(request_->runing_start_up, control_run_time_guid));
    AwaitOwnReport();
}

void StartupRuningControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    EndOnOwnWorkReport(*notify, startup_runing_vek_notify_);
}

void StartupRuningControl::SendResultMsgToFrontend() {
    // request_ is null when the cast in VekControlLogic failed, and there is then no command to
    // build a reply visitor from.
    if (!request_) {
        SendErrorToTarget("the request is not a start-up running command");
        return;
    }
    PostVisitor(std::make_shared<StartupRuningResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
