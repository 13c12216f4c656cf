#include "Quorvane/route/control/ToolReRunVisitor.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"

#include <spdlog/spdlog.h>

namespace Quorvane {
namespace route {

void ReplyWithCommand(const command::VekCommand& edit) {
    if (!edit.IsNeedToSend()) {
        return;
    }
    std::string text = route::CommandToText(edit);
    if (text.empty()) {
        spdlog::error("the reply to {} {} cannot be written", edit.name, edit.run_time_guid);
        return;
    }
    route::SendToFrontend(std::move(text));
}

}  // namespace route

ToolReRunVisitor::ToolReRunVisitor(std::shared_ptr<command::VekCommand> owedReply)
    : IModuleVisitor(owedReply ? EModuleTyp_Logic : EModuleTyp_Core), owed_reply_(std::move(owedReply)) {}

void ToolReRunVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    // Queued behind the edit's own visitor in every module, so its core step
    // has run by now.
    if (owed_reply_) {
        route::ReplyWithCommand(*owed_reply_);
        owed_reply_.reset();
    }
    if (auto* core = route::RunningModule<CoreModule>()) {
        core->re_run_flag = true;
    }
    // The project's other writers run in this module too.
    if (auto* project = route::RunningModule<project::AppProject>()) {
        project->is_save_job = false;
    }
}

EModuleTyp ToolReRunVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Logic ? EModuleTyp_Core : EModuleTyp_None;
}

}  // namespace Quorvane
