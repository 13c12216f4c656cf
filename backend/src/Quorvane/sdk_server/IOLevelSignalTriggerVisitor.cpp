#include "Quorvane/sdk_server/IOLevelSignalTriggerVisitor.h"

#include "Quorvane/camera/CamearManager.h"

namespace Quorvane {

namespace {

// The sensor head has two digital outputs.
constexpr std::uint8_t kLastOutputChannel = 1;

}  // namespace

IOLevelSignalTriggerVisitor::IOLevelSignalTriggerVisitor()
    : SdkVisitor(EModuleTyp_ReConstruction, CommonNotifyName::io_level_signal_state_change_finish_notify_) {}

void IOLevelSignalTriggerVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_ReConstruction) {
        return;
    }
    if (io_level_ > kLastOutputChannel) {
        Finish(kRefused);
        return;
    }
    auto& camera = CamearManager::Instance();
    camera.WRFifo(io_level_);
    camera.OutputSWTrigger(io_level_);
    Finish(kDone);
}

EModuleTyp IOLevelSignalTriggerVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
