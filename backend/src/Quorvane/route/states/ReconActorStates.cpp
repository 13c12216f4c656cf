/*
 * Passes two kinds of notification on to the reconstruction module, the frame rate as a speed
 * limit and the play state as its requested state, and ignores the rest.
 */
#include "Quorvane/route/states/ReconActorStates.h"

#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/camera/FrameVekStateNotify.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"

namespace Quorvane::recon {

void RunTimeState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    ReConstructionLightLineModule& module = utility::Module<ReConstructionLightLineModule>::Instance();
    const std::string& name = notify->GetNotifyName();
    if (name == CommonNotifyName::frame_rate_notify_) {
        if (const auto* rate = dynamic_cast<const FrameRateNotify*>(notify.get())) {
            // The limit lies 8 above the reported rate: a frame_rate of 30 sets 38.
            module.SetFPSLimit(rate->frame_rate + 8);
        }
    } else if (name == CommonNotifyName::frame_vek_state_notify_) {
        if (const auto* state = dynamic_cast<const FrameVekStateNotify*>(notify.get())) {
            module.SetRequestedPlayState(state->live_running, state->recording, state->replay_frame,
                                         state->replay_index);
            // IsSingleFrame() gives access to the module's own flag, so this assignment changes
            // the module.
            module.IsSingleFrame() = state->single_frame;
        }
    }
}

}  // namespace Quorvane::recon
