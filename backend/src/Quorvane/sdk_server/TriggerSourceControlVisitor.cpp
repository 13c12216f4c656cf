#include "Quorvane/sdk_server/TriggerSourceControlVisitor.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <tuple>

namespace Quorvane {

TriggerSourceControlVisitor::TriggerSourceControlVisitor()
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::sdk_trigger_source_vek_finish_notify_) {}

void TriggerSourceControlVisitor::Step(EModuleTyp module) {
    if (module == EModuleTyp_Core) {
        if (trigger_source_ < 0 || trigger_source_ > 3) {
            Finish(kRefused);
            return;
        }
        auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
        {
            const auto lock = settings.Lock();
            settings.TriggerSource.source.triggerSource = trigger_source_;
        }
        sdk_visitor::RefreshSettings(scan::ScanCommonGuid::TriggleSourceGuid_);
        std::tie(frame_rate_in_use_, trigger_space_) = CameraUtility::FixTriggerSettingsByScanMode();
        trigger_source_info_ = CameraUtility::GetTriSourceSettingInfo();
    } else if (module == EModuleTyp_ReConstruction) {
        NotifyModulesFrameRate(frame_rate_in_use_);
        auto& reconstruction = ReConstructionLightLineModule::Instance();
        reconstruction.SetTriggerDistance(trigger_source_info_.encoder.spacing.value);
        reconstruction.SetTriggerSource(trigger_source_info_.source.triggerSource);
        reconstruction.SetTriggerSpace(trigger_space_);
        reconstruction.SetTriSource(trigger_source_info_.source.triggerSource);
    } else if (module == EModuleTyp_PointCloudGen) {
        // The cloud's row spacing follows the trigger.
        auto& generation = PointCloudGenModule::Instance();
        generation.SetTriggerSrc(trigger_source_info_);
        generation.DirtyUpdate();
        Finish(kDone);
    }
}

EModuleTyp TriggerSourceControlVisitor::NextModule(EModuleTyp module) const {
    return NextOnCoreReconstructionPointCloudRoute(module);
}

}  // namespace Quorvane
