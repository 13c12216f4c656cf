#include "Quorvane/route/sdk/ProtocolPlayStateControl.h"

#include "CommonLib/protocol/ProtocolControlInfo.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/sdk_server/PlayTriggerVisitor.h"

#include <spdlog/spdlog.h>

namespace Quorvane::route {

ProtocolPlayStateControl::ProtocolPlayStateControl(SensorLayoutInfoType layout)
    : IStateControlForProtocol(std::move(layout), true) {}

void ProtocolPlayStateControl::VekControlLogic() {
    // Its own GUID: only the master's answer to this control's command ends it.
    control_run_time_guid = NewCorrelationGuid();
    const auto* request = dynamic_cast<const ProtocolPlayStateControlInfo*>(protocol_control_info.get());
    if (request == nullptr) {
        FailControl("the play request started without its record");
        return;
    }
    PostVisitor(std::make_shared<PlayTriggerVisitor>(request->play ? 1U : 0U, true));
    AwaitOwnReport();
}

void ProtocolPlayStateControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    if (name == CommonNotifyName::protocol_multi_system_play_trigger_notify_) {
        if (const auto* follow = dynamic_cast<const ProtocalPlayStateVekNotify*>(notify.get())) {
            DriveMaster(follow->play_);
        }
    } else if (name == CommonNotifyName::play_trigger_vistor_vek_finish_notify_) {
        if (const auto* finished = dynamic_cast<const SdkVisitorFinishNotify*>(notify.get());
            finished != nullptr && finished->result_code_ != SdkVisitor::kDone) {
            spdlog::error("output-protocol play request: the camera did not follow");
        }
        if (!answers.Running()) {
            ToFinishControlLogic();
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        if (answers.Running() && answers.Take(*notify) && answers.Complete()) {
            answers.Stop();
            ToFinishControlLogic();
        }
    }
}

void ProtocolPlayStateControl::DriveMaster(bool play) {
    answers.Begin(control_run_time_guid, layout, false, true);
    answers.Send(PlayTriggerVisitor::MasterStateText(control_run_time_guid, play));
    // A layout without a master has nobody to answer.
    if (answers.Complete()) {
        answers.Stop();
        ToFinishControlLogic();
        return;
    }
    StartOwnWait();
}

std::string ProtocolPlayStateControl::DescribeOwnWait() const {
    return answers.Running() ? answers.Silent() : "the play change in the modules";
}

}  // namespace Quorvane::route
