#include "Quorvane/route/job_system/ToolModifyControl.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/modules/VekCmdLogicAndCoreVisitor.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"

#include <spdlog/spdlog.h>

namespace Quorvane {
namespace route {

ToolModifyControl::ToolModifyControl(SensorLayoutInfoType layout, std::shared_ptr<command::Command> cmd)
    : IStateControlForFrontend(std::move(layout), true) {
    InitCmd(std::move(cmd));
}

void ToolModifyControl::VekControlLogic() {
    control_run_time_guid = NewCorrelationGuid();
    // Any command of the group runs; one that is not executable runs nothing
    // and is not answered.
    edit_ = std::dynamic_pointer_cast<command::VekCommand>(command);
    auto visitor = std::make_shared<VekCmdLogicAndCoreVisitor>(edit_);
    visitor->SetFinishTag(control_run_time_guid);
    running_ = true;
    AwaitOwnReport();
    PostVisitor(std::move(visitor));
}

void ToolModifyControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* finished = dynamic_cast<const VekCmdFinishedNotify*>(notify.get());
    if (!running_ || finished == nullptr || finished->finish_tag != control_run_time_guid) {
        return;
    }
    running_ = false;
    ToFinishControlLogic();
}

void ToolModifyControl::SendResultMsgToFrontend() {
    if (edit_) {
        ReplyWithCommand(*edit_);
    }
    PostVisitor(std::make_shared<ToolReRunVisitor>());
}

void ToolModifyControl::AbandonControl() {
    if (!running_ || !GetFailure().empty()) {
        IStateControlForFrontend::AbandonControl();
        return;
    }
    running_ = false;
    StopOwnWait();
    PostVisitor(std::make_shared<ToolReRunVisitor>(edit_));
}

}  // namespace route
}  // namespace Quorvane
