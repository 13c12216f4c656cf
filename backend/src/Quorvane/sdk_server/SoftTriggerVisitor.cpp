#include "Quorvane/sdk_server/SoftTriggerVisitor.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"

namespace Quorvane {

SoftTriggerVisitor::SoftTriggerVisitor()
    : SdkVisitor(EModuleTyp_ReConstruction, CommonNotifyName::soft_trigger_visitor_vek_finish_notify_) {}

void SoftTriggerVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_ReConstruction) {
        return;
    }
    auto& camera = CamearManager::Instance();
    if (camera.tri_source_ != CameraSDK::SoftwareTrigger) {
        Finish(kRefused);
        return;
    }
    ReConstructionLightLineModule::Instance().IsSingleFrame() = true;
    camera.VekSoftTrigger();
    Finish(kDone);
}

EModuleTyp SoftTriggerVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
