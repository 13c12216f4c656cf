#include "Quorvane/route/WorkerStates.h"

#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/modules/LogicModule.h"

namespace Quorvane {
namespace logic {

void JobSyncState::VekState() {
    utility::Module<ActorManagerModule>::Instance().RouteMsg(
        std::make_shared<IStateNotify>(CommonNotifyName::switch_to_run_time_state_notify_));
}

void RunTimeState::InitState() { utility::Module<LogicModule>::Instance().job_sync_finished_ = true; }

}  // namespace logic
}  // namespace Quorvane
