#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Feature PointToPlane: known to the catalogue; its measurement is not built yet.
class FeaturePointToPlane : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 52;

    FeaturePointToPlane(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature PointToPlane");
        SetShowNameIdentify("Feature PointToPlane");
    }
};

}  // namespace Quorvane::tools
