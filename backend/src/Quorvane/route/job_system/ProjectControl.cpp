#include "Quorvane/route/job_system/ProjectControl.h"

#include "Quorvane/command/JobCmds.h"
#include "Quorvane/modules/VekCmdLogicAndCoreVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

namespace Quorvane {

LanguageSwitchVisitor::LanguageSwitchVisitor(std::int32_t languageValue, std::string controlId)
    : IModuleVisitor(EModuleTyp_Core), language(languageValue), control_id_(std::move(controlId)) {}

void LanguageSwitchVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_Core) {
        Report();
    }
}

EModuleTyp LanguageSwitchVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Core ? EModuleTyp_BatchCmd : EModuleTyp_None;
}

// Nothing waits on the batch step; the fetch goes on either way.
void LanguageSwitchVisitor::OnDropped() {
    Report();
}

void LanguageSwitchVisitor::Report() {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(
        std::make_shared<ControlStepNotify>(CommonNotifyName::language_switch_finish_notify_, control_id_));
}

namespace route {

ProjectControl::ProjectControl(SensorLayoutInfoType layoutRecord, std::shared_ptr<command::Command> cmd)
    : IStateControlForFrontend(std::move(layoutRecord), true) {
    InitCmd(std::move(cmd));
}

void ProjectControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::ProjectGetCmd>(command);
    if (!request_) {
        FailControl("the request is not a project request");
        return;
    }
    phase_ = Phase::Settling;
    AwaitOwnReport();
    PostVisitor(std::make_shared<LanguageSwitchVisitor>(request_->language_info, control_run_time_guid));
}

void ProjectControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const std::string& name = notify->GetNotifyName();
    if (name == CommonNotifyName::language_switch_finish_notify_ && phase_ == Phase::Settling) {
        const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
        if (step == nullptr || step->control_id != control_run_time_guid) {
            return;  // a replaced request's step
        }
        phase_ = Phase::Fetching;
        AwaitOwnReport();
        auto visitor = std::make_shared<VekCmdLogicAndCoreVisitor>(request_);
        visitor->SetFinishTag(control_run_time_guid);
        PostVisitor(std::move(visitor));
    } else if (name == CommonNotifyName::vek_cmd_logic_and_core_visitor_finish_notify_ &&
               phase_ == Phase::Fetching) {
        // A replaced request's fetch ends too; taking it would answer before
        // this request's project text is made.
        const auto* finished = dynamic_cast<const VekCmdFinishedNotify*>(notify.get());
        if (finished == nullptr || finished->finish_tag != control_run_time_guid) {
            return;
        }
        phase_ = Phase::Done;
        ToFinishControlLogic();
    }
}

void ProjectControl::SendResultMsgToFrontend() {
    if (request_ && request_->IsNeedToSend()) {
        Json::Value reply;
        if (request_->ConvertToJsonValue(reply)) {
            SendToFrontend(utility::JsonToStdString(reply));
        } else {
            spdlog::error("project request {}: the answer could not be written", request_run_time_guid);
        }
    }
    NotifyBatchOfFetch();
}

void ProjectControl::SendErrorToTarget(const std::string& reason) {
    IStateControlForFrontend::SendErrorToTarget(reason);
    NotifyBatchOfFetch();
}

void ProjectControl::NotifyBatchOfFetch() {
    if (!request_) {
        return;  // not a project request: nothing was asked for
    }
    NotifyWorkers(EModuleTyp_BatchCmd,
                  std::make_shared<IStateNotify>(CommonNotifyName::frontend_get_project_notify_));
}

std::string ProjectControl::DescribeOwnWait() const {
    return phase_ == Phase::Settling ? "the modules settling before the project request"
                                     : "the project request in the logic and core modules";
}

}  // namespace route
}  // namespace Quorvane
