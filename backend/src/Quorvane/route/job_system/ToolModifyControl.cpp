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

#include <algorithm>
#include <iterator>

namespace Quorvane {
namespace {

const char* const kToolEditGuids[] = {
    "6124235B-1777-46D0-8B3C-7158A8E48926",  // AddToolCmd
    "78F9F7FE-ACF7-42C0-BE87-6A218103D850",  // DuplicationToolCmd
    "71277508-391A-4B99-B524-7DB3E1FE4915",  // RenameToolCmd
    "86F28DD3-6D49-4840-A074-0C97DCFEDDC0",  // UpOrDownToolOrderCmd
    "9114511D-7FB2-4076-9519-3284229B8499",  // UpdateToolParameter
    "FA4101AE-957F-49E2-9E04-9C9016EE1D50",  // UpdateToolOutputFeature
    "BBB236D3-A38F-4D69-8E9F-898DE003C2FB",  // UpdateToolOutputBlockData
};

}  // namespace

namespace route {

ToolModifyControl::ToolModifyControl(SensorLayoutInfoType layout, std::shared_ptr<command::Command> cmd)
    : IStateControlForFrontend(std::move(layout), true) {
    InitCmd(std::move(cmd));
}

bool ToolModifyControl::IsToolEdit(const command::Command& cmd) {
    const bool listed =
        std::find(std::begin(kToolEditGuids), std::end(kToolEditGuids), cmd.guid) != std::end(kToolEditGuids);
    return listed && dynamic_cast<const job::ToolEditCmd*>(&cmd) != nullptr;
}

void ToolModifyControl::VekControlLogic() {
    control_run_time_guid = NewCorrelationGuid();
    if (!command || !IsToolEdit(*command)) {
        FailControl("not a tool edit; nothing was run");
        return;
    }
    edit_ = std::dynamic_pointer_cast<command::VekCommand>(command);
    auto visitor = std::make_shared<VekCmdLogicAndCoreVisitor>(edit_);
    visitor->SetFinishTag(control_run_time_guid);
    running_ = true;
    StartOwnWait(ModuleWaitTimeout());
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
