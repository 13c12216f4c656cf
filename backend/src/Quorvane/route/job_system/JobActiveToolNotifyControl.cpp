#include "Quorvane/route/job_system/JobActiveToolNotifyControl.h"

#include "Quorvane/command/JobCmds.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {
namespace {

const char* const kActiveToolCmdGuid = "7F52E98D-9CDF-4998-BF8A-2205D744BFC9";

}  // namespace

JobActiveToolVekNotify::JobActiveToolVekNotify(std::string controlId, std::string failureText)
    : ControlStepNotify(route::JobActiveToolNotifyControl::job_active_tool_notify_name_,
                        std::move(controlId)),
      failure(std::move(failureText)) {}

JobActiveToolGlobalVekVisitor::JobActiveToolGlobalVekVisitor(std::string activeToolGuid,
                                                             std::string controlId)
    : IModuleVisitor(EModuleTyp_Core),
      active_tool_guid(std::move(activeToolGuid)),
      control_id_(std::move(controlId)) {}

void JobActiveToolGlobalVekVisitor::PreUpdate() {
    try {
        if (cur_module_ == EModuleTyp_Core) {
            if (auto* settings = route::RunningModule<setting::CoreSettingManager>()) {
                {
                    const auto lock = settings->Lock();
                    settings->ActiveTool = active_tool_guid;
                }
                settings->UpdateSettings(scan::ScanCommonGuid::ActiveToolGuid_);
            }
            core_done_ = true;
        } else if (cur_module_ == EModuleTyp_BatchCmd) {
            auto* batch = route::RunningModule<BatchCmdModule>();
            if (batch == nullptr) {
                Report("no batch module to take the active tool");
                return;
            }
            batch->SetActiveTool(active_tool_guid);
            batch->UpdateRealtimeCmdGuard(0);
            Report({});
        }
    } catch (const std::exception& error) {
        Report(std::string("the active tool could not be applied: ") + error.what());
    }
}

EModuleTyp JobActiveToolGlobalVekVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Core && !reported_ ? EModuleTyp_BatchCmd : EModuleTyp_None;
}

void JobActiveToolGlobalVekVisitor::OnDropped() {
    Report(core_done_ ? "the batch module did not take the active tool"
                      : "the active tool did not reach the core module");
}

void JobActiveToolGlobalVekVisitor::Report(const std::string& failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<JobActiveToolVekNotify>(control_id_, failure));
}

namespace route {

const std::string JobActiveToolNotifyControl::job_active_tool_notify_name_ =
    "B08E72EC-2CF1-4CBF-966F-A28F1CF07EE9";

JobActiveToolNotifyControl::JobActiveToolNotifyControl(SensorLayoutInfoType layoutRecord,
                                                       std::shared_ptr<command::Command> cmd)
    : IStateControlForFrontend(std::move(layoutRecord), true) {
    InitCmd(std::move(cmd));
}

void JobActiveToolNotifyControl::VekControlLogic() {
    const auto request = std::dynamic_pointer_cast<command::NotifyJobActiveToolRunTimeGuidCmd>(command);
    if (!request) {
        FailControl("the request is not an active tool notice");
        return;
    }
    active_tool_guid_ = request->active_tool_run_time_guid;
    AwaitOwnReport();
    PostVisitor(std::make_shared<JobActiveToolGlobalVekVisitor>(active_tool_guid_, control_run_time_guid));
}

void JobActiveToolNotifyControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* applied = dynamic_cast<const JobActiveToolVekNotify*>(notify.get());
    if (notify->GetNotifyName() != job_active_tool_notify_name_ || applied == nullptr ||
        applied->control_id != control_run_time_guid) {
        return;
    }
    StopOwnWait();
    if (applied->failure.empty()) {
        ToFinishControlLogic();
    } else {
        FailControl(applied->failure);
    }
}

void JobActiveToolNotifyControl::SendResultMsgToFrontend() {
    command::NotifyJobActiveToolRunTimeGuidCmd reply(kActiveToolCmdGuid);
    reply.run_time_guid = request_run_time_guid;
    reply.active_tool_run_time_guid = active_tool_guid_;
    Json::Value value;
    if (!reply.ConvertToJsonValue(value)) {
        spdlog::error("active tool reply {} could not be written", request_run_time_guid);
        return;
    }
    SendToFrontend(utility::JsonToStdString(value));
}

}  // namespace route
}  // namespace Quorvane
