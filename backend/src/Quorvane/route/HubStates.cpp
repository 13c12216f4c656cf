/*
 * Both methods only route a message through the actor manager; the state switches themselves
 * happen elsewhere.
 */
#include "Quorvane/route/HubStates.h"

#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"

namespace Quorvane::route {

void JobSyncState::VekState() {
    utility::Module<ActorManagerModule>::Instance().RouteMsg(switch_to_job_sync_state_v);
}

void JobSyncState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    // A null notification and other names are ignored, so the state keeps waiting for this one.
    if (notify && notify->GetNotifyName() == CommonNotifyName::switch_to_run_time_state_notify_) {
        utility::Module<ActorManagerModule>::Instance().RouteMsg(switch_run_time_state_v);
    }
}

}  // namespace Quorvane::route
