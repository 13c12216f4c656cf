/*
 * Carries a station name from the PROFINET request record to a visitor and ends the control once
 * that visitor reports back. A missing record, or one of another class, fails the control before
 * anything is posted or awaited.
 */
#include "Quorvane/route/sdk/ProtocolPnetSetNameControl.h"

#include "CommonLib/protocol/ProfinetControlVisitor.h"
#include "CommonLib/protocol/ProtocolControlInfo.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"

namespace Quorvane::route {

ProtocolPnetSetNameControl::ProtocolPnetSetNameControl(SensorLayoutInfoType layout)
    : IStateControlForProtocol(std::move(layout), true) {}

void ProtocolPnetSetNameControl::VekControlLogic() {
    const auto* request = dynamic_cast<const ProtocolPnetSetNameControlInfo*>(protocol_control_info.get());
    if (request == nullptr) {
        FailControl("the station-name request started without its record");
        return;
    }
    control_id = request->control_id;
    PostVisitor(std::make_shared<PnetSetNameVisitor>(request->station_name));
    StartOwnWait(ModuleWaitTimeout());
}

// Notifications with other names leave the wait running. Without a running AppProject just the
// unsaved mark is skipped; the control still ends.
void ProtocolPnetSetNameControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    if (notify && notify->GetNotifyName() == CommonNotifyName::pnet_set_name_vistor_vek_finish_notify_) {
        StopOwnWait();
        // The new name lives in the current job's protocols until it is saved.
        if (auto* project = RunningModule<project::AppProject>()) {
            project->is_save_job = false;
        }
        ToFinishControlLogic();
    }
}

}  // namespace Quorvane::route
