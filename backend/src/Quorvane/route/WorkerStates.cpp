/*
 * Gives the worker actors their reactions to state changes. In the logic module, job
 * synchronisation opens an assist sensor's frame channel and then routes the notification that
 * asks for the run-time state, whose start sets the finished flag. The synchronisation module's
 * run-time state turns frame-rate notifications into its pacing limit.
 */
#include "Quorvane/route/WorkerStates.h"

#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/modules/LogicModule.h"

namespace Quorvane {
namespace logic {

void JobSyncState::InitState() {
    // An assist sensor starts sending its frames and temperatures to the main
    // sensor when job synchronisation begins.
    auto& logicModule = utility::Module<LogicModule>::Instance();
    if (!logicModule.is_main_sensor_) {
        logicModule.InitAssistSensorFrameMsgNet();
    }
}

void JobSyncState::VekState() {
    utility::Module<ActorManagerModule>::Instance().RouteMsg(
        std::make_shared<IStateNotify>(CommonNotifyName::switch_to_run_time_state_notify_));
}

void RunTimeState::InitState() { utility::Module<LogicModule>::Instance().job_sync_finished_ = true; }

}  // namespace logic

namespace sync {

void RunTimeState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify || notify->GetNotifyName() != CommonNotifyName::frame_rate_notify_) {
        return;
    }
    // The name alone does not prove the type, so a notification of another class under this name
    // is ignored and the limit stays as it was.
    const auto* rate = dynamic_cast<const FrameRateNotify*>(notify.get());
    if (rate == nullptr) {
        return;
    }
    auto& module = utility::Module<MultiSensorSyncModule>::Instance();
    module.SetFPSLimit(module.HasAssistSensor() ? rate->frame_rate : MultiSensorSyncModule::kSingleSensorFrameRate);
}

}  // namespace sync
}  // namespace Quorvane
