#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Surface Edge Distance tool: known to the catalogue; its measurement is not built yet.
class SurfaceEdgeDistance : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 72;

    SurfaceEdgeDistance(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Edge Distance tool");
        SetShowNameIdentify("Surface Edge Distance tool");
    }
};

}  // namespace Quorvane::tools
