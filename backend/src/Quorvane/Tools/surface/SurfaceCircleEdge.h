#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Surface Circle Edge tool: known to the catalogue; its measurement is not built yet.
class SurfaceCircleEdge : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 39;

    SurfaceCircleEdge(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Circle Edge tool");
        SetShowNameIdentify("Surface Circle Edge tool");
    }
};

}  // namespace Quorvane::tools
