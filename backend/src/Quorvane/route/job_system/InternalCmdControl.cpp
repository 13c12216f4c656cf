#include "Quorvane/route/job_system/InternalCmdControl.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {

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

void InternalCmdControl::VekControlLogic() {
    // Any executable command takes this road; one of another kind, or one
    // without core work, runs nothing. There is no reply either way.
    PostVisitor(std::make_shared<InternalCmdVekVisitor>(
        std::dynamic_pointer_cast<command::VekCommand>(command), control_run_time_guid));
}

void InternalCmdControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* done = dynamic_cast<const InternalCmdVekFinishNotify*>(notify.get());
    if (notify->GetNotifyName() != internal_cmd_vek_finish_notify || done == nullptr ||
        done->control_id != control_run_time_guid) {
        return;
    }
    ToFinishControlLogic();
}

}  // namespace route
}  // namespace Quorvane
