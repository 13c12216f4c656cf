#pragma once

#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/RunningModule.h"

#include <stdexcept>
#include <string>

namespace Quorvane {
namespace route {

// A module a forwarded step works in; one that does not run fails the step,
// and the main sensor reads why.
template <class ModuleT>
ModuleT& RequireRunningModule(const char* what) {
    auto* module = RunningModule<ModuleT>();
    if (module == nullptr) {
        throw std::runtime_error(std::string("the ") + what + " module of this sensor does not run");
    }
    return *module;
}

}  // namespace route

// The part every target over this sensor's running modules shares: the
// camera calls of AssistCameraTarget go to the reconstruction module.
template <class TargetT>
class RunningReconstructionCamera : public TargetT {
public:
    bool SensorEnabled() override { return Recon().GetPublishEnabled(); }
    void DisableDataCapture() override { Recon().DisableDataCapture(); }
    void EnableDataCapture() override { Recon().EnableDataCapture(); }
    void BeginCameraBatchSetting() override { Recon().BeginCameraBatchSetting(); }
    void EndCameraBatchSetting(bool resetSession) override { Recon().EndCameraBatchSetting(resetSession); }
    void ClearCacheBuffer() override { Recon().ClearCacheBuffer(); }

protected:
    static ReConstructionLightLineModule& Recon() {
        return route::RequireRunningModule<ReConstructionLightLineModule>("reconstruction");
    }
    static scan::ReConstructionLightLineManager& Manager() {
        return route::RequireRunningModule<scan::ReConstructionLightLineManager>("reconstruction manager");
    }
};

}  // namespace Quorvane
