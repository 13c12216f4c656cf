#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Surface Easy flatness tool: known to the catalogue; its measurement is not built yet.
class SurfaceEasyFlatness : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 84;

    SurfaceEasyFlatness(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Easy flatness tool");
        SetShowNameIdentify("Surface Easy flatness tool");
    }
};

}  // namespace Quorvane::tools
