#include "CommonLib/protocol/PlcControl.h"

#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "Quorvane/recon/InteractiveStateManager.h"

namespace Quorvane::outpro {

PlcHooks PlcHooks::Backend() {
    PlcHooks hooks;
    hooks.playing = [] {
        auto* state = RunningModule<InteractiveStateManager>();
        return state != nullptr && state->live_acquisition.load() != 0;
    };
    hooks.job_index = []() -> std::uint32_t {
        auto* state = RunningModule<InteractiveStateManager>();
        return state != nullptr ? state->default_job_index.load() : 0;
    };
    hooks.request_in_progress = [] {
        auto* state = RunningModule<InteractiveStateManager>();
        return state != nullptr && state->request_in_progress.load();
    };
    hooks.request_play = [](bool play) { ProtocolUtility::MakeProtocolPlayStateControlInfo(play); };
    hooks.request_switch_job = [](std::uint32_t index) {
        ProtocolUtility::MakeProtocolSwitchJobControlInfo(index);
    };
    return hooks;
}

void ApplyPlcControl(const PlcHooks& hooks, std::uint8_t code, std::uint8_t job) {
    if (code > 2 || (hooks.request_in_progress && hooks.request_in_progress())) {
        return;
    }
    if (code == 2) {
        const std::uint32_t current = hooks.job_index ? hooks.job_index() : 0;
        if (current != job && hooks.request_switch_job) {
            hooks.request_switch_job(job);
        }
        return;
    }
    const bool play = code == 1;
    const bool playing = hooks.playing && hooks.playing();
    if (playing != play && hooks.request_play) {
        hooks.request_play(play);
    }
}

}  // namespace Quorvane::outpro
