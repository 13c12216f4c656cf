#include "Quorvane/route/job_system/RemoveRecordDataStateControl.h"

#include "Quorvane/command/PlayStateCmds.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/job_system/PlayStateRecordFields.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {
namespace {

constexpr const char* kRemoveRecordCmdGuid = "C316FB25-BE01-4D27-8211-7785E58B2C48";

}  // namespace

RemoveRecordDataVekVisitor::RemoveRecordDataVekVisitor(std::string controlId)
    : IModuleVisitor(EModuleTyp_Core), control_id_(std::move(controlId)) {}

void RemoveRecordDataVekVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_Core) {
        // The core actor's run-time state drops the recording; the reply
        // visitor reaches the core actor after this notice.
        route::NotifyWorkers(EModuleTyp_Core,
                             std::make_shared<IStateNotify>(CommonNotifyName::clear_record_data_notify_));
    } else if (cur_module_ == EModuleTyp_BatchCmd) {
        Report();
    }
}

EModuleTyp RemoveRecordDataVekVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Core ? EModuleTyp_BatchCmd : EModuleTyp_None;
}

void RemoveRecordDataVekVisitor::OnDropped() {
    if (cur_module_ == EModuleTyp_Core) {
        Report();
    }
}

void RemoveRecordDataVekVisitor::Report() {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<ControlStepNotify>(
        route::RemoveRecordDataStateControl::reset_status_statics_vek_notify_, control_id_));
}

SendRemoveRecordDataStateVekResultToFrontend::SendRemoveRecordDataStateVekResultToFrontend(
    std::string requestRunTimeGuid)
    : IModuleVisitor(EModuleTyp_ReConstruction), request_run_time_guid_(std::move(requestRunTimeGuid)) {}

void SendRemoveRecordDataStateVekResultToFrontend::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core || answered_) {
        return;
    }
    try {
        std::string failure;
        std::string modelText = route::PublishedPlayStateModelText(failure);
        if (modelText.empty()) {
            Answer(failure);
            return;
        }
        command::RemovePlayRecordDataCmd reply(kRemoveRecordCmdGuid);
        reply.run_time_guid = request_run_time_guid_;
        *reply.play_state_str = std::move(modelText);
        const std::string text = route::CommandToText(reply);
        if (text.empty()) {
            Answer("the reply cannot be written");
            return;
        }
        answered_ = true;
        route::SendToFrontend(text);
    } catch (const std::exception& error) {
        Answer(error.what());
    }
}

EModuleTyp SendRemoveRecordDataStateVekResultToFrontend::GetNexVekModule() {
    return cur_module_ == EModuleTyp_ReConstruction ? EModuleTyp_Core : EModuleTyp_None;
}

void SendRemoveRecordDataStateVekResultToFrontend::OnDropped() {
    if (cur_module_ != EModuleTyp_Core && !answered_ && init_module_ == EModuleTyp_ReConstruction) {
        auto rest = std::make_shared<SendRemoveRecordDataStateVekResultToFrontend>(*this);
        rest->init_module_ = EModuleTyp_Core;
        route::PostVisitor(std::move(rest));
        return;
    }
    Answer("the play state could not be read back");
}

void SendRemoveRecordDataStateVekResultToFrontend::Answer(const std::string& failure) {
    if (answered_) {
        return;
    }
    answered_ = true;
    spdlog::error("record removal reply: {}", failure);
    command::RemovePlayRecordDataCmd request(kRemoveRecordCmdGuid);
    route::SendFrontendError(request, request_run_time_guid_, failure);
}

namespace route {

const std::string RemoveRecordDataStateControl::reset_status_statics_vek_notify_ =
    "465B3733-EE4C-471D-BFA4-8414459E885C";

RemoveRecordDataStateControl::RemoveRecordDataStateControl(SensorLayoutInfoType layout,
                                                           std::shared_ptr<command::Command> cmd)
    : IStateControlForFrontend(std::move(layout), true) {
    InitCmd(std::move(cmd));
}

void RemoveRecordDataStateControl::VekControlLogic() {
    control_run_time_guid = NewCorrelationGuid();
    if (!std::dynamic_pointer_cast<command::RemovePlayRecordDataCmd>(command)) {
        FailControl("not a record removal; nothing was removed");
        return;
    }
    StartOwnWait(ModuleWaitTimeout());
    PostVisitor(std::make_shared<RemoveRecordDataVekVisitor>(control_run_time_guid));
}

void RemoveRecordDataStateControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    if (step != nullptr && step->GetNotifyName() == reset_status_statics_vek_notify_ &&
        step->control_id == control_run_time_guid) {
        ToFinishControlLogic();
    }
}

void RemoveRecordDataStateControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendRemoveRecordDataStateVekResultToFrontend>(request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
