/*
 * Takes one command through its pending steps, first in the logic module and then in the core
 * module, and announces the end of the trip with a notification. PreUpdate and PostUpdate pick the
 * hooks by cur_module_ and the command's pending flags, RunStep turns an exception into an error
 * stored in the command, and GetNexVekModule names the next module or ends the trip. failed_ stops
 * further steps, while finished_ keeps Finish from posting twice.
 */
#include "Quorvane/modules/VekCmdLogicAndCoreVisitor.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/IStateNotify.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {
namespace {

constexpr std::uint8_t kErrorLevel = 2;
constexpr std::int32_t kFailedCode = -1;

void MarkFailed(command::VekCommand& command, const std::string& reason) {
    command.error.error_level = kErrorLevel;
    command.error.error_code = kFailedCode;
    command.error.error_msg = command.name + ": " + reason;
}

}  // namespace

VekCmdFinishedNotify::VekCmdFinishedNotify(std::string finishTag)
    : IStateNotify(CommonNotifyName::vek_cmd_logic_and_core_visitor_finish_notify_),
      finish_tag(std::move(finishTag)) {}

VekCmdLogicAndCoreVisitor::VekCmdLogicAndCoreVisitor(std::shared_ptr<command::VekCommand> command)
    : IModuleVisitor(EModuleTyp_Logic), command_(std::move(command)) {}

template <class Step>
void VekCmdLogicAndCoreVisitor::RunStep(const char* stage, Step step) {
    if (!command_ || failed_) {
        return;
    }
    try {
        step(*command_);
    } catch (const std::exception& e) {
        // A failing command ends its own request, not the module's worker.
        failed_ = true;
        spdlog::error("command {} failed in its {} step: {}", command_->name, stage, e.what());
        MarkFailed(*command_, std::string(stage) + " step failed: " + e.what());
    }
}

void VekCmdLogicAndCoreVisitor::PreUpdate() {
    if (!command_ || failed_) {
        return;
    }
    if (cur_module_ == EModuleTyp_Logic && command_->logic_work_pending) {
        // Both calls form one step, so FinishLogicVek is not reached when VekInLogicMoule throws.
        RunStep("logic", [](command::VekCommand& c) {
            c.VekInLogicMoule();
            c.FinishLogicVek();
        });
    } else if (cur_module_ == EModuleTyp_Core && command_->core_work_pending) {
        RunStep("core", [](command::VekCommand& c) { c.VekInCoreModulePre(); });
    }
}

void VekCmdLogicAndCoreVisitor::PostUpdate() {
    if (cur_module_ == EModuleTyp_Core && command_ && !failed_ && command_->core_work_pending) {
        RunStep("core", [](command::VekCommand& c) {
            c.VekInCoreModulePost();
            c.FinishCoreVek();
        });
    }
}

// Core hands back to logic, where core_work_pending is read again, so a command whose flag
// survives a core pass makes another round. A missing or failed command, or a module other than
// these two, ends the trip here.
EModuleTyp VekCmdLogicAndCoreVisitor::GetNexVekModule() {
    if (command_ && !failed_) {
        if (cur_module_ == EModuleTyp_Logic && command_->core_work_pending) {
            return EModuleTyp_Core;
        }
        if (cur_module_ == EModuleTyp_Core) {
            return EModuleTyp_Logic;
        }
    }
    Finish();
    return EModuleTyp_None;
}

void VekCmdLogicAndCoreVisitor::OnDropped() {
    if (finished_) {
        return;
    }
    if (command_) {
        MarkFailed(*command_, "its steps did not reach every module");
    }
    Finish();
}

void VekCmdLogicAndCoreVisitor::Finish() {
    if (finished_) {
        return;
    }
    // Set before the hub is checked: when the hub is not running, the visitor still counts as
    // finished and no notification goes out.
    finished_ = true;
    if (utility::Module<ActorManagerModule>::IsStartedUp() &&
        !utility::Module<ActorManagerModule>::IsDestroyed()) {
        ActorManagerModule::Instance().RouteMsg(
            StateNotifySharePtr(std::make_shared<VekCmdFinishedNotify>(finish_tag_)));
    }
}

}  // namespace Quorvane
