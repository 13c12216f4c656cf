#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Feature PointToPoint3D: known to the catalogue; its measurement is not built yet.
class PointToPoint3D : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 61;

    PointToPoint3D(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature PointToPoint3D");
        SetShowNameIdentify("Feature PointToPoint3D");
    }
};

}  // namespace Quorvane::tools
