#include "Quorvane/route/control/ForwardedSettingControl.h"

#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <set>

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
        const std::string failure = ReportedFailure(*applied);
        if (!failure.empty()) {
            FailControl(failure);
        } else if (ForwardsSetting(*applied)) {
            Forward(*applied);
        } else {
            ToFinishControlLogic();
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        const std::optional<ControlAnswer> answer = forward_answers_.Take(*notify);
        if (!answer) {
            return;
        }
        // What an answer says beyond its identity is not looked at.
        if (forward_answers_.Complete()) {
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

void ForwardedSettingControl::ForwardToAssistsAndMaster(const std::string& assistText,
                                                        const std::string& masterText) {
    forward_answers_.Begin(control_run_time_guid, layout, true, true);
    forward_answers_.Send(assistText);
    forward_answers_.Send(masterText);
    AwaitForward();
}

void ForwardedSettingControl::ForwardToAssistsAndMasterByCommand(const std::string& assistText,
                                                                 const std::string& masterText) {
    forward_answers_.Begin(control_run_time_guid, layout, true, true);
    std::set<std::string> sent;
    Json::Value commands;
    if (utility::ParseJsonText(masterText, commands) && commands.isArray()) {
        for (const Json::Value& command : commands) {
            if (command["guid"].isString()) {
                sent.insert(command["guid"].asString());
            }
        }
    }
    forward_answers_.ExpectMasterCommands(std::move(sent));
    forward_answers_.Send(assistText);
    if (ControlAnswerCollector::LayoutHasMaster()) {
        forward_answers_.Send(masterText);
    }
    AwaitForward();
}

std::string ForwardedSettingControl::DescribeOwnWait() const {
    return forward_answers_.Running() ? forward_answers_.Silent() : "the modules applying the setting";
}

}  // namespace Quorvane::route
