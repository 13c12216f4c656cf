/*
 * Picks the first cloud, lets the base class anchor it and returns both cloud and status.
 */
#include "Quorvane/Tools/surface/SurfaceToolRun.h"

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

SurfaceToolRun SurfaceToolRun::Start(CommonPointCloudTool& tool, const Tool::MeshGroup& top,
                                     const Tool::MeshGroup& bottom) {
    tool.SetResult(kPointCloudStatusOk);
    const auto clouds = tool.GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        tool.SetResult(kPointCloudStatusNoInput);
        return {nullptr, kPointCloudStatusNoInput};
    }
    // Named with its class on purpose: a virtual call would land in the tool's own Vek, which
    // leads here, and recurse without end.
    const std::int32_t status = tool.CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        return {nullptr, status};
    }
    return {clouds.front(), status};
}

}  // namespace Quorvane::tools
