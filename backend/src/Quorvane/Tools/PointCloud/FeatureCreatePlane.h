#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Feature CreatePlane: known to the catalogue; its measurement is not built yet.
class FeatureCreatePlane : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 64;

    FeatureCreatePlane(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature CreatePlane");
        SetShowNameIdentify("Feature CreatePlane");
    }
};

}  // namespace Quorvane::tools
