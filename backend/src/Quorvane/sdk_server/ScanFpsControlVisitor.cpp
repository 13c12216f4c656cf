#include "Quorvane/sdk_server/ScanFpsControlVisitor.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <cmath>
#include <tuple>

namespace Quorvane {

ScanFpsControlVisitor::ScanFpsControlVisitor()
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::sdk_scan_fps_vek_finish_notify_) {}

void ScanFpsControlVisitor::Step(EModuleTyp module) {
    if (module == EModuleTyp_Core) {
        // A rate that is no number would pass every clamp below.
        if (!std::isfinite(frame_rate_)) {
            Finish(kRefused);
            return;
        }
        auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
        {
            const auto lock = settings.Lock();
            settings.TriggerSource.time.frameRate.value = frame_rate_;
        }
        std::tie(frame_rate_in_use_, trigger_space_) = CameraUtility::FixTriggerSettingsByScanMode();
        sdk_visitor::RefreshSettings(scan::ScanCommonGuid::TriggleSourceGuid_);
    } else if (module == EModuleTyp_ReConstruction) {
        NotifyModulesFrameRate(frame_rate_in_use_);
        ReConstructionLightLineModule::Instance().SetTriggerSpace(trigger_space_);
        Finish(kDone);
    }
}

EModuleTyp ScanFpsControlVisitor::NextModule(EModuleTyp module) const {
    return module == EModuleTyp_Core ? EModuleTyp_ReConstruction : EModuleTyp_None;
}

}  // namespace Quorvane
