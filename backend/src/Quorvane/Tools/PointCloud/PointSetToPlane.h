#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Point Set To Plane: known to the catalogue; its measurement is not built yet.
class PointSetToPlane : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 66;

    PointSetToPlane(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Point Set To Plane");
        SetShowNameIdentify("Point Set To Plane");
    }
};

}  // namespace Quorvane::tools
