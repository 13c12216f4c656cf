#include "Quorvane/route/job_system/InternalCmdControl.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <iterator>

namespace Quorvane {
namespace {

// The commands whose work is meant for the internal road: the export of the
// profile recording. Any other executable command would run a hook its
// sender never meant to reach this way.
const char* const kInternalCommandGuids[] = {"3574B565-0ED1-4EC8-BFBA-5EF62170257E"};

}  // namespace

InternalCmdVekFinishNotify::InternalCmdVekFinishNotify(std::string controlId, bool hookRan)
    : ControlStepNotify(route::InternalCmdControl::internal_cmd_vek_finish_notify, std::move(controlId)),
      ran(hookRan) {}

InternalCmdVekVisitor::InternalCmdVekVisitor(std::shared_ptr<command::VekCommand> command,
                                             std::string controlId)
    : IModuleVisitor(EModuleTyp_Core), command_(std::move(command)), control_id_(std::move(controlId)) {}

void InternalCmdVekVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core || reported_) {
        return;
    }
    bool ran = false;
    if (command_ && command_->core_work_pending) {
        try {
            command_->VekInCoreModulePost();
            ran = true;
        } catch (const std::exception& error) {
            spdlog::error("internal command {} failed in the core module: {}", command_->name, error.what());
        }
    }
    Report(ran);
}

void InternalCmdVekVisitor::OnDropped() {
    Report(false);
}

void InternalCmdVekVisitor::Report(bool ran) {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<InternalCmdVekFinishNotify>(control_id_, ran));
}

namespace route {

const std::string InternalCmdControl::internal_cmd_vek_finish_notify = "1DA6F43C-D9F2-4691-B377-71B4C400CAB6";

InternalCmdControl::InternalCmdControl(SensorLayoutInfoType layoutRecord,
                                       std::shared_ptr<command::Command> cmd)
    : IStateControlForFrontend(std::move(layoutRecord), true) {
    InitCmd(std::move(cmd));
}

bool InternalCmdControl::IsInternalCommand(const std::string& guid) {
    return std::find(std::begin(kInternalCommandGuids), std::end(kInternalCommandGuids), guid) !=
           std::end(kInternalCommandGuids);
}

void InternalCmdControl::VekControlLogic() {
    auto vek = std::dynamic_pointer_cast<command::VekCommand>(command);
    if (!vek || !IsInternalCommand(vek->guid)) {
        FailControl("the command does not run on the internal road");
        return;
    }
    if (!vek->core_work_pending) {
        FailControl("the command has no work in the core module");
        return;
    }
    StartOwnWait(ModuleWaitTimeout());
    PostVisitor(std::make_shared<InternalCmdVekVisitor>(std::move(vek), control_run_time_guid));
}

void InternalCmdControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* done = dynamic_cast<const InternalCmdVekFinishNotify*>(notify.get());
    if (notify->GetNotifyName() != internal_cmd_vek_finish_notify || done == nullptr ||
        done->control_id != control_run_time_guid) {
        return;
    }
    if (done->ran) {
        ToFinishControlLogic();
    } else {
        FailControl("the internal command did not run in the core module");
    }
}

}  // namespace route
}  // namespace Quorvane
