#include "Quorvane/sdk_server/FramePeriodToggleVisitor.h"

namespace Quorvane {

FramePeriodToggleVisitor::FramePeriodToggleVisitor()
    : SdkVisitor(EModuleTyp_PointCloudGen, CommonNotifyName::frame_period_toggle_vek_finish_notify_) {}

void FramePeriodToggleVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_PointCloudGen) {
        return;
    }
    // The point-cloud generation module that holds the start/stop state is
    // not part of this backend yet: nothing can be started or ended.
    Finish(kRefused);
}

EModuleTyp FramePeriodToggleVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
