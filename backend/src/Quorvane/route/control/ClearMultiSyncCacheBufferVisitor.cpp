/*
 * Empties the frame caches and hands out the master's time stamp, first in the reconstruction and
 * then, if it runs, in the synchronisation module. PostUpdate does the work of the module it is
 * in, and GetNexVekModule names the next one. Both ask whether the synchronisation module runs, so
 * the last stop is the one that reports the end to the hub.
 */
#include "Quorvane/route/control/ClearMultiSyncCacheBufferVisitor.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/recon/ImgLightLineParseThread.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"

#include <memory>

namespace Quorvane {

ClearMultiSyncCacheBufferVisitor::ClearMultiSyncCacheBufferVisitor(std::string controlRunTimeGuid,
                                                                   std::uint64_t masterTimeStamp)
    : IModuleVisitor(EModuleTyp_ReConstruction),
      master_time_stamp(masterTimeStamp),
      control_run_time_guid_(std::move(controlRunTimeGuid)) {}

void ClearMultiSyncCacheBufferVisitor::PostUpdate() {
    if (cur_module_ == EModuleTyp_ReConstruction) {
        utility::Module<ReConstructionLightLineModule>::Instance().ClearCacheBuffer();
        // The camera's stamp is written here, on the reconstruction's thread,
        // which is where the camera settings change.
        if (auto* camera = route::RunningModule<CamearManager>()) {
            camera->session_time_stamp_ = master_time_stamp;
        }
        if (auto* parser = ImgLightLineParseThread::GetIns()) {
            parser->min_time_stamp_ = master_time_stamp;
        }
        // Without a synchronisation module this is the last stop, so the end is reported here.
        // Otherwise the report waits for the branch below.
        if (route::RunningModule<MultiSensorSyncModule>() == nullptr) {
            ReportEnd();
        }
    } else if (cur_module_ == EModuleTyp_MultiSensorSync) {
        utility::Module<MultiSensorSyncModule>::Instance().ClearCacheBuffer();
        ReportEnd();
    }
}

EModuleTyp ClearMultiSyncCacheBufferVisitor::GetNexVekModule() {
    if (cur_module_ == EModuleTyp_ReConstruction && route::RunningModule<MultiSensorSyncModule>() != nullptr) {
        return EModuleTyp_MultiSensorSync;
    }
    return EModuleTyp_None;
}

// Both PostUpdate and OnDropped can get here. The flag keeps the waiting control from receiving a
// second end report for one visitor.
void ClearMultiSyncCacheBufferVisitor::ReportEnd() {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<ControlStepNotify>(
        CommonNotifyName::multi_syn_module_clear_cache_buffer_finish_notify_, control_run_time_guid_));
}

}  // namespace Quorvane
