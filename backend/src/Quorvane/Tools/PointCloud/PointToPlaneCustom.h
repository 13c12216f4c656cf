#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Point To Plane Custom: known to the catalogue; its measurement is not built yet.
class PointToPlaneCustom : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 73;

    PointToPlaneCustom(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Point To Plane Custom");
        SetShowNameIdentify("Point To Plane Custom");
    }
};

}  // namespace Quorvane::tools
