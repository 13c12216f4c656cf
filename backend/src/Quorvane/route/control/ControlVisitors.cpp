#include "Quorvane/route/control/ControlVisitors.h"

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"

#include <memory>

namespace Quorvane {

PreControlVisitor::PreControlVisitor(std::string controlRunTimeGuid)
    : IModuleVisitor(EModuleTyp_ReConstruction), control_run_time_guid_(std::move(controlRunTimeGuid)) {}

void PreControlVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_ReConstruction) {
        utility::Module<ReConstructionLightLineModule>::Instance().BeginCameraBatchSetting();
        if (auto* frames = route::RunningModule<FrameMemoryManager>()) {
            frames->ClearCacheBuffer();
        }
    } else if (cur_module_ == EModuleTyp_Core) {
        Report();
    }
}

EModuleTyp PreControlVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_ReConstruction ? EModuleTyp_Core : EModuleTyp_None;
}

void PreControlVisitor::OnDropped() { Report(); }

void PreControlVisitor::Report() {
    if (reported_) {
        return;
    }
    reported_ = true;
    bool liveRunning = false;
    bool playingBack = false;
    if (auto* settings = route::RunningModule<setting::CoreSettingManager>()) {
        auto lock = settings->Lock();
        liveRunning = settings->PlayState.play_state == 1;
        playingBack = settings->PlayState.playback_state == 1;
    }
    route::NotifyHub(std::make_shared<PreVekFinishStateNotify>(control_run_time_guid_, liveRunning, playingBack));
}

PostControlVisitor::PostControlVisitor(std::string controlRunTimeGuid, EModuleTyp initialModule)
    : IModuleVisitor(initialModule), control_run_time_guid_(std::move(controlRunTimeGuid)) {}

void PostControlVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_ReConstruction) {
        utility::Module<ReConstructionLightLineModule>::Instance().EndCameraBatchSetting(true);
        Report();
    } else if (cur_module_ == EModuleTyp_PointCloudGen) {
        // The settings changed under the cloud being built: its buffers are
        // rebuilt for whatever the control left behind.
        if (auto* generator = route::RunningModule<PointCloudGenModule>()) {
            generator->dirty_ = true;
            generator->DirtyUpdate();
        }
    }
}

EModuleTyp PostControlVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_PointCloudGen ? EModuleTyp_ReConstruction : EModuleTyp_None;
}

void PostControlVisitor::OnDropped() {
    const bool droppedBeforeReconstruction =
        cur_module_ == EModuleTyp_PointCloudGen ||
        (cur_module_ == EModuleTyp_None && init_module_ == EModuleTyp_PointCloudGen);
    if (droppedBeforeReconstruction) {
        route::PostVisitor(std::make_shared<PostControlVisitor>(control_run_time_guid_, EModuleTyp_ReConstruction));
        return;
    }
    Report();
}

void PostControlVisitor::Report() {
    route::NotifyHub(
        std::make_shared<ControlStepNotify>(ControlNotifyName::post_control_vek_finish_notify_, control_run_time_guid_));
}

}  // namespace Quorvane
