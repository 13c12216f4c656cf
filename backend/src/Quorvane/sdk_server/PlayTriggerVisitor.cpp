#include "Quorvane/sdk_server/PlayTriggerVisitor.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"

namespace Quorvane {

PlayTriggerVisitor::PlayTriggerVisitor(std::uint32_t requestedState)
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::play_trigger_vistor_vek_finish_notify_),
      requested_state_(requestedState) {}

namespace {

// The core module's side: the play-back machine decides whether the capture
// loop takes live frames, so it follows the requested state.
void SwitchLivePlay(bool start) {
    using PlayBack = utility::Module<RecordPlayBackStateManager>;
    if (!PlayBack::IsStartedUp() || PlayBack::IsDestroyed()) {
        return;
    }
    auto& playBack = PlayBack::Instance();
    if (std::get<0>(playBack.GetFrameVekState()).first == start) {
        return;
    }
    playBack.SetAndProcessEvent(RecordPlayBackStateManager::Event{6});
    using Settings = utility::Module<setting::CoreSettingManager>;
    if (!Settings::IsStartedUp() || Settings::IsDestroyed()) {
        return;
    }
    const PlayData& data = playBack.GetPlayData();
    auto& settings = Settings::Instance();
    const auto lock = settings.Lock();
    setting::PlayStateSetting& play = settings.PlayState;
    play.record_count_enable = data.record_count_enable;
    play.record_count = static_cast<std::int32_t>(data.record_count);
    play.slider_enable = data.slider_enable;
    play.frame_index = static_cast<std::int32_t>(data.frame_index);
    play.play_enable = data.play_enable;
    play.play_state = data.play_state;
    play.next_enable = data.next_enable;
    play.next_state = data.next_state;
    play.back_enable = data.back_enable;
    play.back_state = data.back_state;
    play.playback_enable = data.playback_enable;
    play.playback_state = data.playback_state;
    play.play_command = data.play_command;
}

}  // namespace

void PlayTriggerVisitor::Step(EModuleTyp module) {
    if (module == EModuleTyp_Core) {
        SwitchLivePlay(requested_state_ == 1);
        return;
    }
    if (module != EModuleTyp_ReConstruction) {
        return;
    }
    auto& recon = ReConstructionLightLineModule::Instance();
    const bool running = recon.GetCameraGlobalControlState() != 0;
    const bool start = requested_state_ == 1;
    if (start == running) {
        Finish(kDone);
        return;
    }
    if (start) {
        recon.RestTriggerLost();
        recon.ResetStripReleaseNum();
        recon.ResetProfileCallbackDrop();
        if (TrackStatisManager::IsStartedUp() && !TrackStatisManager::IsDestroyed()) {
            TrackStatisManager::Instance().ResetAll();
        }
        Finish(recon.EnableCameraGlobalControl() ? kDone : kRefused);
        return;
    }
    recon.DisableCameraGlobalControl();
    recon.ClearCacheBuffer();
    recon.EnableDataCapture();
    Finish(kDone);
}

EModuleTyp PlayTriggerVisitor::NextModule(EModuleTyp module) const {
    return module == EModuleTyp_Core ? EModuleTyp_ReConstruction : EModuleTyp_None;
}

FullImageModelVekVisitor::FullImageModelVekVisitor(bool fullImage)
    : SdkVisitor(EModuleTyp_ReConstruction, CommonNotifyName::full_image_model_change_finish_notify_),
      full_image_(fullImage) {}

void FullImageModelVekVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_ReConstruction) {
        return;
    }
    auto& recon = ReConstructionLightLineModule::Instance();
    const bool done = full_image_ ? recon.SetCameraFullImageMode() : recon.ResetCameraFullImageMode(false);
    Finish(done ? kDone : kRefused);
}

EModuleTyp FullImageModelVekVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
