/*
 * Changes the scan length and carries what follows from it through three modules. The core step
 * checks the length, stores it, and fills the frame rate, trigger space, trigger source and
 * surface settings kept in the visitor. The reconstruction and point-cloud steps work from these
 * copies, so they depend on the core step having run first. Finish is called in the core step for
 * a refusal and in the point-cloud step for success.
 */
#include "Quorvane/sdk_server/PointCloudLengthVisitor.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <cmath>
#include <tuple>

namespace Quorvane {
namespace {

template <class M>
bool Started() {
    return utility::Module<M>::IsStartedUp() && !utility::Module<M>::IsDestroyed();
}

// False when a current job lacks its point-cloud-generation model: its
// settings would change without the job knowing.
bool JobHoldsGenerationModel() {
    // With a manager not running or no current job there is no model that could fall out of step,
    // so the change is allowed.
    if (!Started<job::JobManager>() || !Started<scan::ScanParameterManager>()) {
        return true;
    }
    const auto job = job::JobManager::Instance().GetDefaultJob();
    if (!job) {
        return true;
    }
    return scan::ScanParameterManager::Instance().GetParameterModelByGuid(
               job->GetGuid(), scan::ScanCommonGuid::PointCloudGenGuid_, "") != nullptr;
}

}  // namespace

PointCloudLengthVisitor::PointCloudLengthVisitor()
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::point_cloud_length_vek_finish_notify_) {}

bool PointCloudLengthVisitor::LengthUsable() const {
    // The finite test stops infinities, the comparison zero and negative lengths; NaN fails both.
    if (!std::isfinite(length_) || !(length_ > 0.0)) {
        return false;
    }
    const setting::MotionCalibrationSetting motion = CameraUtility::GetCurUsedMotionCalibrationParam();
    // Works out how many rows the new length would give with the current trigger source and motion
    // calibration. With a positive resolution, zero rows are refused, exactly kMaxCloudCells rows
    // still pass and one more does not.
    const auto [space, resolution, rows] = CameraUtility::CalcPointCloudTotalRowAndYResolution(
        CameraUtility::GetTriSourceSettingInfo(), length_, motion.speed.value, motion.resolution.value);
    // A spacing that gives no rows is left to the generator's own refusal.
    return !(resolution > 0.0) || (rows > 0 && rows <= PointCloudGenModule::kMaxCloudCells);
}

void PointCloudLengthVisitor::Step(EModuleTyp module) {
    if (module == EModuleTyp_Core) {
        {
            auto& core = utility::Module<setting::CoreSettingManager>::Instance();
            const auto lock = core.Lock();
            // Copied under the lock for the reconstruction step, which then need not read the core
            // settings.
            multi_sensor_trigger_ = core.MultiSensorMaster;
        }
        // Both checks come before the first write, so a refusal here leaves the stored length as
        // it was.
        if (!LengthUsable() || !JobHoldsGenerationModel()) {
            Finish(kRefused);
            return;
        }
        auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
        {
            const auto lock = settings.Lock();
            // The length goes into the field of the active mode only; the other mode keeps its
            // own. In any other mode there is no length to set, and the request is refused.
            switch (settings.SurfaceGen.mode) {
                case 1:
                    settings.SurfaceGen.fixedLength = length_;
                    break;
                case PointCloudGenModule::kVariableLengthMode:
                    settings.SurfaceGen.maximumLength = length_;
                    break;
                default:
                    Finish(kRefused);
                    return;
            }
        }
        // The trigger follows the new length before the listed models read
        // the settings back.
        sdk_visitor::RefreshSettings(scan::ScanCommonGuid::PointCloudGenGuid_, [this, &settings] {
            std::tie(frame_rate_, trigger_space_) = CameraUtility::FixTriggerSettingsByScanMode();
            trigger_info_ = CameraUtility::GetTriSourceSettingInfo();
            // Taken only after the two CameraUtility calls, so that it covers no more than the
            // copy of the surface settings.
            const auto lock = settings.Lock();
            surface_info_ = settings.SurfaceGen;
        });
    } else if (module == EModuleTyp_ReConstruction) {
        if (!multi_sensor_trigger_) {
            ReConstructionLightLineModule::Instance().SetTriggerSpace(trigger_space_);
        }
        // The frame rate is passed on for a multi-sensor master too; only the trigger space is
        // held back.
        NotifyModulesFrameRate(frame_rate_);
    } else if (module == EModuleTyp_PointCloudGen) {
        auto& generation = PointCloudGenModule::Instance();
        generation.SetSurfaceGenType(surface_info_);
        generation.SetTriggerSrc(trigger_info_);
        // Comes last, so that the update finds the new surface settings and the new trigger source
        // together.
        generation.DirtyUpdate();
        Finish(kDone);
    }
}

EModuleTyp PointCloudLengthVisitor::NextModule(EModuleTyp module) const {
    return NextOnCoreReconstructionPointCloudRoute(module);
}

}  // namespace Quorvane
