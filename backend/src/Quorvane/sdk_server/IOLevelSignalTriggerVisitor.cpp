/*
 * Passes the requested output value to the camera in a single step of the reconstruction module
 * and then finishes the request.
 */
#include "Quorvane/sdk_server/IOLevelSignalTriggerVisitor.h"

#include "Quorvane/camera/CamearManager.h"

namespace Quorvane {

IOLevelSignalTriggerVisitor::IOLevelSignalTriggerVisitor()
    : SdkVisitor(EModuleTyp_ReConstruction, CommonNotifyName::io_level_signal_state_change_finish_notify_) {}

void IOLevelSignalTriggerVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_ReConstruction) {
        return;
    }
    // The camera refuses a channel it does not have.
    auto& camera = CamearManager::Instance();
    // Both calls take the same value, and the finish follows only after both have returned.
    camera.WRFifo(io_level_);
    camera.OutputSWTrigger(io_level_);
    Finish(kDone);
}

EModuleTyp IOLevelSignalTriggerVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
