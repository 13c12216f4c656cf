#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Feature Intersec 3D: known to the catalogue; its measurement is not built yet.
class FeatureIntersec3D : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 60;

    FeatureIntersec3D(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature Intersec 3D");
        SetShowNameIdentify("Feature Intersec 3D");
    }
};

}  // namespace Quorvane::tools
