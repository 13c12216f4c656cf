#include "Quorvane/sdk_server/ChangeExposureVisitor.h"

#include "Quorvane/camera/CamearManager.h"

namespace Quorvane {

ChangeExposureVisitor::ChangeExposureVisitor()
    : SdkVisitor(EModuleTyp_ReConstruction, CommonNotifyName::exposure_change_finish_notify_) {}

void ChangeExposureVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_ReConstruction) {
        return;
    }
    CamearManager::Instance().SetExposureTime({static_cast<std::uint64_t>(exposure_time_)});
    Finish(kDone);
}

EModuleTyp ChangeExposureVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
