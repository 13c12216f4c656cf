/*
 * Starts the slots' observation of this tool when parameters are updated, and unregisters the
 * observer under the tool's run-time guid before it is destroyed.
 */
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

#include "Quorvane/Tools/framework/ToolFeatureShareManager.h"

namespace Quorvane::tools {

void FeaturePointCloudTool::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    slots_.Observe(*this);
}

void FeaturePointCloudTool::PreToolDestory() {
    CommonPointCloudTool::PreToolDestory();
    ToolFeatureShareManager::Instance().UnRegisterObserver(GetRunTimeGuid());
}

}  // namespace Quorvane::tools
