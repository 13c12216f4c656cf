#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Feature Plane Intersec: known to the catalogue; its measurement is not built yet.
class FeaturePlaneIntersec : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 83;

    FeaturePlaneIntersec(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature Plane Intersec");
        SetShowNameIdentify("Feature Plane Intersec");
    }
};

}  // namespace Quorvane::tools
