#include "Quorvane/route/job_system/RebootForwardControlBase.h"

#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"

namespace Quorvane::route {
namespace {

const char* const kRebootForAssistGuid = "CF59481C-CC9B-4799-B36C-31C27346CF1E";

}  // namespace

void RebootForwardControlBase::ForwardReboot(ForwardGuid guid, const std::string& failure) {
    auto forwarded = MakeCommandAs<command::RebootForAssistCmd>(kRebootForAssistGuid);
    if (!forwarded) {
        FailControl(failure);
        return;
    }
    if (guid == ForwardGuid::New) {
        control_run_time_guid = NewCorrelationGuid();
    }
    forwarded->run_time_guid = control_run_time_guid;
    forward_answers_.Begin(control_run_time_guid, layout, true, true);
    reboot_forwarded_ = true;
    forward_answers_.Send(CommandToText(*forwarded));
    if (forward_answers_.Complete()) {
        forward_answers_.Stop();
        ToFinishControlLogic();
        return;
    }
    StartOwnWait();
}

void RebootForwardControlBase::TakeRebootAnswer(const IStateNotify& notify) {
    if (forward_answers_.Running() && forward_answers_.Take(notify) && forward_answers_.Complete()) {
        forward_answers_.Stop();
        ToFinishControlLogic();
    }
}

std::string RebootForwardControlBase::DescribeRebootWait(const std::string& ownWait) const {
    return forward_answers_.Running() ? forward_answers_.Silent() : ownWait;
}

}  // namespace Quorvane::route
