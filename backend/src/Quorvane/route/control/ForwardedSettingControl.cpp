#include "Quorvane/route/control/ForwardedSettingControl.h"

#include "Quorvane/modules/LogicNotifies.h"

namespace Quorvane::route {

void ForwardedSettingControl::HandleSettingNotify(const std::shared_ptr<IStateNotify>& notify,
                                                  const std::string& reportName) {
    const std::string& name = notify->GetNotifyName();
    if (name == reportName) {
        const auto* applied = dynamic_cast<const SettingStepNotify*>(notify.get());
        if (applied == nullptr || applied->control_id != control_run_time_guid ||
            forward_answers_.Running() || GetStage() != Stage::Working) {
            return;
        }
        StopOwnWait();
        if (!applied->failure.empty()) {
            FailControl(applied->failure);
        } else if (ForwardsSetting(*applied)) {
            Forward(*applied);
        } else {
            ToFinishControlLogic();
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        if (forward_answers_.Running() && forward_answers_.Take(*notify) && forward_answers_.Complete()) {
            forward_answers_.Stop();
            StopOwnWait();
            ToFinishControlLogic();
        }
    }
}

void ForwardedSettingControl::AwaitForward() {
    if (forward_answers_.Complete()) {
        forward_answers_.Stop();
        ToFinishControlLogic();
        return;
    }
    StartOwnWait();
}

std::string ForwardedSettingControl::DescribeOwnWait() const {
    return forward_answers_.Running() ? forward_answers_.Silent() : "the modules applying the setting";
}

}  // namespace Quorvane::route
