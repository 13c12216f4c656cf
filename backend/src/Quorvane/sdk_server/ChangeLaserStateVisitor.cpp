#include "Quorvane/sdk_server/ChangeLaserStateVisitor.h"

#include "Quorvane/camera/CamearManager.h"

namespace Quorvane {

ChangeLaserStateVisitor::ChangeLaserStateVisitor()
    : SdkVisitor(EModuleTyp_ReConstruction, CommonNotifyName::laser_state_change_finish_notify_) {}

void ChangeLaserStateVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_ReConstruction) {
        return;
    }
    auto& camera = CamearManager::Instance();
    if (laser_state_ == 0 || laser_state_ == 1) {
        camera.OpenLaser();
        camera.SetLaserMode(laser_state_ ^ 1u);
    } else if (laser_state_ == 2) {
        camera.CloseLaser();
    }
    // Any other state changes nothing and is answered all the same.
    Finish(kDone);
}

EModuleTyp ChangeLaserStateVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
