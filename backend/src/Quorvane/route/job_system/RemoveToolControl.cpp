#include "Quorvane/route/job_system/RemoveToolControl.h"

#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {
namespace {

constexpr const char* kRemoveToolCmdGuid = "8F9911BC-1BA5-49A6-98CA-E48F9E298E8A";

}  // namespace

RemoveToolToGlobalVekVisitor::RemoveToolToGlobalVekVisitor(std::shared_ptr<job::RemoveToolCmd> command,
                                                           std::string controlId)
    : IModuleVisitor(EModuleTyp_BatchCmd), command_(std::move(command)), control_id_(std::move(controlId)) {}

void RemoveToolToGlobalVekVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_BatchCmd) {
        if (first_batch_pass_) {
            if (auto* batch = route::RunningModule<BatchCmdModule>()) {
                active_tool_guid_ = batch->ActiveTool();
                batch_read_ = true;
            }
        } else {
            ClearInBatch();
        }
    } else if (cur_module_ == EModuleTyp_Core) {
        try {
            RemoveInCore();
        } catch (const std::exception& error) {
            spdlog::error("tool removal failed: {}", error.what());
        }
        // Answered also when nothing was removed: the reply shows the job as it is.
        route::NotifyHub(std::make_shared<ControlStepNotify>(
            route::RemoveToolControl::remove_tool_notify_name_, control_id_));
    }
}

void RemoveToolToGlobalVekVisitor::RemoveInCore() {
    if (!command_) {
        return;
    }
    removed_tool_guid_ = command_->tool_run_time_guid;
    if (!batch_read_) {
        // No batch module on this device: the core settings' record of the active tool.
        if (auto* settings = route::RunningModule<setting::CoreSettingManager>()) {
            const auto lock = settings->Lock();
            active_tool_guid_ = settings->ActiveTool;
        }
    }
    auto* jobs = route::RunningModule<job::JobManager>();
    const auto job = jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
    if (!job || removed_tool_guid_.empty() || !job->RemoveTool(removed_tool_guid_)) {
        return;
    }
    job->UpdateToolsConfluence();
    job->UpdateToolVekOrder();
    if (auto* core = route::RunningModule<CoreModule>()) {
        core->re_run_flag = true;
    }
    job::JobUtility::UpdateJobOutputId(job.get());
    if (auto* statistics = route::RunningModule<staticstics::StatusStaticsManager>()) {
        statistics->UpdateStatusStatics();
    }
    const job::ToolEditHooks& hooks = job::ToolEditHooks::Current();
    if (hooks.update_protocols) {
        hooks.update_protocols();
    }
    if (hooks.update_block_data_collect) {
        hooks.update_block_data_collect();
    }
    if (removed_tool_guid_ == active_tool_guid_) {
        if (auto* settings = route::RunningModule<setting::CoreSettingManager>()) {
            {
                const auto lock = settings->Lock();
                settings->ActiveTool.clear();
            }
            settings->UpdateSettings(scan::ScanCommonGuid::ActiveToolGuid_);
        }
    }
}

void RemoveToolToGlobalVekVisitor::ClearInBatch() {
    if (removed_tool_guid_.empty() || removed_tool_guid_ != active_tool_guid_) {
        return;
    }
    if (auto* batch = route::RunningModule<BatchCmdModule>()) {
        batch->SetActiveTool("");
        batch->UpdateRealtimeCmdGuard(0);
    }
}

EModuleTyp RemoveToolToGlobalVekVisitor::GetNexVekModule() {
    if (cur_module_ == EModuleTyp_BatchCmd) {
        return first_batch_pass_ ? EModuleTyp_Core : EModuleTyp_None;
    }
    if (cur_module_ == EModuleTyp_Core) {
        first_batch_pass_ = false;
        return EModuleTyp_BatchCmd;
    }
    return EModuleTyp_None;
}

SendRemoveToolVekResultToFrontend::SendRemoveToolVekResultToFrontend(std::string requestRunTimeGuid)
    : IModuleVisitor(EModuleTyp_Core), request_run_time_guid_(std::move(requestRunTimeGuid)) {}

void SendRemoveToolVekResultToFrontend::PreUpdate() {
    job::RemoveToolCmd reply(kRemoveToolCmdGuid);
    reply.run_time_guid = request_run_time_guid_;
    std::shared_ptr<std::string> info;
    if (auto* frontend = route::RunningModule<FrontendProject>()) {
        info = frontend->MakeJobUpdateInfo();
    } else if (const auto& make = job::ToolEditHooks::Current().make_job_update_info) {
        info = std::make_shared<std::string>(make());
    } else if (auto* jobs = route::RunningModule<job::JobManager>()) {
        Json::Value value;
        const auto job = jobs->GetDefaultJob();
        if (job && job->ConvertToJsonValue(value)) {
            info = std::make_shared<std::string>(utility::JsonToStdString(value));
        }
    }
    reply.job_serialize_string = info ? info : std::make_shared<std::string>();
    const std::string text = route::CommandToText(reply);
    if (text.empty()) {
        route::SendFrontendError(reply, request_run_time_guid_,
                                 "the job after the removal cannot be written");
        return;
    }
    route::SendToFrontend(text);
}

namespace route {

const std::string RemoveToolControl::remove_tool_notify_name_ = "9CDECFFE-92AB-4FB7-98D8-97AD136E38A4";

RemoveToolControl::RemoveToolControl(SensorLayoutInfoType layout) : RunTimeControlBase(std::move(layout)) {}

void RemoveToolControl::VekControlLogic() {
    auto request = std::dynamic_pointer_cast<job::RemoveToolCmd>(command);
    if (!request) {
        FailControl("not a tool removal; nothing was removed");
        return;
    }
    StartOwnWait(ModuleWaitTimeout());
    PostVisitor(std::make_shared<RemoveToolToGlobalVekVisitor>(std::move(request), control_run_time_guid));
}

void RemoveToolControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    if (step != nullptr && step->GetNotifyName() == remove_tool_notify_name_ &&
        step->control_id == control_run_time_guid) {
        ToFinishControlLogic();
    }
}

void RemoveToolControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendRemoveToolVekResultToFrontend>(request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
