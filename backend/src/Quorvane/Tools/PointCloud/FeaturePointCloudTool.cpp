#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

void FeaturePointCloudTool::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    slots_.Observe(*this);
}

void FeaturePointCloudTool::PreToolDestory() {
    CommonPointCloudTool::PreToolDestory();
    FeatureReferenceSlots::StopObserving(*this);
}

}  // namespace Quorvane::tools
