/*
 * Sets the gate flag of the configured trigger source in the core settings, then gives the same
 * flag to the reconstruction module. NextModule routes the request from core to reconstruction,
 * and Finish is called only in the reconstruction step.
 */
#include "Quorvane/sdk_server/ExtTriggerControlVisitor.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane {

ExtTriggerControlVisitor::ExtTriggerControlVisitor()
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::sdk_ext_trigger_vek_finish_notify_) {}

void ExtTriggerControlVisitor::Step(EModuleTyp module) {
    if (module == EModuleTyp_Core) {
        auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
        {
            // The inner block ends the lock before RefreshSettings, so the refresh runs without it
            // held.
            const auto lock = settings.Lock();
            auto& trigger = settings.TriggerSource;
            switch (trigger.source.triggerSource) {
                case 0:
                    trigger.time.gate = gate_enable_;
                    break;
                case 1:
                    trigger.encoder.gate = gate_enable_;
                    break;
                case 3:
                    trigger.software.gate = gate_enable_;
                    break;
                // Any other source, 2 for example, leaves the settings as they are; the refresh
                // and the reconstruction step still follow.
                default:
                    break;
            }
        }
        sdk_visitor::RefreshSettings(scan::ScanCommonGuid::TriggleSourceGuid_);
    } else if (module == EModuleTyp_ReConstruction) {
        ReConstructionLightLineModule::Instance().SetTriDoorControlEn(gate_enable_);
        Finish(kDone);
    }
}

EModuleTyp ExtTriggerControlVisitor::NextModule(EModuleTyp module) const {
    return module == EModuleTyp_Core ? EModuleTyp_ReConstruction : EModuleTyp_None;
}

}  // namespace Quorvane
