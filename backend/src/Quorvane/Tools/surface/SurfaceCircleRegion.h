#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Surface Circle Region: known to the catalogue; its measurement is not built yet.
class SurfaceCircleRegion : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 92;

    SurfaceCircleRegion(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Circle Region");
        SetShowNameIdentify("Surface Circle Region");
    }
};

}  // namespace Quorvane::tools
