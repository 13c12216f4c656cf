#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Point To Plane: known to the catalogue; its measurement is not built yet.
class PointToPlane : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 56;

    PointToPlane(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Point To Plane");
        SetShowNameIdentify("Point To Plane");
    }
};

}  // namespace Quorvane::tools
