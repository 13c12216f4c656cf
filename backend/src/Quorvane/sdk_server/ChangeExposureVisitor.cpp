#include "Quorvane/sdk_server/ChangeExposureVisitor.h"

#include "Quorvane/camera/CamearManager.h"

namespace Quorvane {

namespace {

constexpr std::uint32_t kMinExposure = 5;
constexpr std::uint32_t kMaxExposure = 300000;

}  // namespace

ChangeExposureVisitor::ChangeExposureVisitor()
    : SdkVisitor(EModuleTyp_ReConstruction, CommonNotifyName::exposure_change_finish_notify_) {}

void ChangeExposureVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_ReConstruction) {
        return;
    }
    if (exposure_time_ < kMinExposure || exposure_time_ > kMaxExposure) {
        Finish(kRefused);
        return;
    }
    CamearManager::Instance().SetExposureTime({static_cast<std::uint64_t>(exposure_time_)});
    Finish(kDone);
}

EModuleTyp ChangeExposureVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
