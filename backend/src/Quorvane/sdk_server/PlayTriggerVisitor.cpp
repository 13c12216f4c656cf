#include "Quorvane/sdk_server/PlayTriggerVisitor.h"

#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"

namespace Quorvane {

PlayTriggerVisitor::PlayTriggerVisitor(std::uint32_t requestedState)
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::play_trigger_vistor_vek_finish_notify_),
      requested_state_(requestedState) {}

void PlayTriggerVisitor::Step(EModuleTyp module) {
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
