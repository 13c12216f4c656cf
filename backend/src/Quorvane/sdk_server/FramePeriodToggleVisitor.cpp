/*
 * Hands the requested start or end to the point-cloud generator, but only in variable-length mode
 * with software start and stop; the single step either refuses or finishes as done.
 */
#include "Quorvane/sdk_server/FramePeriodToggleVisitor.h"

#include "Quorvane/scan/generation/PointCloudGenModule.h"

namespace Quorvane {

FramePeriodToggleVisitor::FramePeriodToggleVisitor()
    : SdkVisitor(EModuleTyp_PointCloudGen, CommonNotifyName::frame_period_toggle_vek_finish_notify_) {}

void FramePeriodToggleVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_PointCloudGen) {
        return;
    }
    auto& generation = PointCloudGenModule::Instance();
    const setting::SurfaceGenSetting& surface = generation.GetSurfaceGenType();
    // Fixed-length clouds and those the external input starts are not the
    // client's to start or end.
    if (surface.mode != PointCloudGenModule::kVariableLengthMode ||
        surface.startStopControl != PointCloudGenModule::kSoftwareStartStop) {
        // Refused before the generator's soft-control status is written, so a cloud in progress is
        // not affected by the request.
        Finish(kRefused);
        return;
    }
    generation.SetSoftCtrlStatusInVariableLengthMode(frame_period_state_);
    Finish(kDone);
}

EModuleTyp FramePeriodToggleVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
