#include "Quorvane/sdk_server/ScanModelControlVisitor.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <tuple>

namespace Quorvane {

ScanModelControlVisitor::ScanModelControlVisitor()
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::sdk_scan_model_vek_finish_notify_) {}

void ScanModelControlVisitor::Step(EModuleTyp module) {
    switch (module) {
        case EModuleTyp_Core: {
            if (scan_model_ < 0 || scan_model_ > 2) {
                Finish(kRefused);
                return;
            }
            auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
            {
                const auto lock = settings.Lock();
                settings.ScanModel = scan_model_;
            }
            sdk_visitor::RefreshSettings(scan::ScanCommonGuid::ScanModeGuid_);
            // Taken before the clamping, as the point-cloud generation expects it.
            trigger_source_info_ = CameraUtility::GetTriSourceSettingInfo();
            std::tie(frame_rate_in_use_, trigger_space_) = CameraUtility::FixTriggerSettingsByScanMode();
            break;
        }
        case EModuleTyp_ReConstruction: {
            NotifyModulesFrameRate(frame_rate_in_use_);
            auto& reconstruction = ReConstructionLightLineModule::Instance();
            reconstruction.SetTriggerSpace(trigger_space_);
            reconstruction.SetScanMode(scan_model_);
            reconstruction.SetImageMode(scan_model_ == 0);
            CamearManager::Instance().image_collect_.store(scan_model_ == 0, std::memory_order_seq_cst);
            reconstruction.ImgLightLineParseThreadControlLogic();
            reconstruction.ChangeCameraCaptureModel();
            break;
        }
        case EModuleTyp_MultiSensorSync:
            MultiSensorSyncModule::Instance().SetScanMode(scan_model_);
            break;
        case EModuleTyp_PointCloudGen: {
            auto& generation = PointCloudGenModule::Instance();
            // Switched on, it runs at the acquisition's last notified rate.
            const std::uint32_t rate =
                generation.frame_rate_ != 0 ? generation.frame_rate_ : PointCloudGenModule::kIdleFrameRate;
            generation.SwitchGeneration(scan_model_ == 2, rate);
            generation.SetTriggerSrc(trigger_source_info_);
            generation.DirtyUpdate();
            break;
        }
        case EModuleTyp_BatchCmd:
            if (!apply_in_batch_) {
                Finish(kRefused);
                return;
            }
            apply_in_batch_(scan_model_);
            Finish(kDone);
            break;
        default:
            break;
    }
}

EModuleTyp ScanModelControlVisitor::NextModule(EModuleTyp module) const {
    switch (module) {
        case EModuleTyp_Core:
            return EModuleTyp_ReConstruction;
        case EModuleTyp_ReConstruction:
            return EModuleTyp_MultiSensorSync;
        case EModuleTyp_MultiSensorSync:
            return EModuleTyp_PointCloudGen;
        case EModuleTyp_PointCloudGen:
            return EModuleTyp_BatchCmd;
        default:
            return EModuleTyp_None;
    }
}

}  // namespace Quorvane
