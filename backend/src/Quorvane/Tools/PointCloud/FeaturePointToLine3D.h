#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Feature PointToLine3D: known to the catalogue; its measurement is not built yet.
class FeaturePointToLine3D : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 69;

    FeaturePointToLine3D(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature PointToLine3D");
        SetShowNameIdentify("Feature PointToLine3D");
    }
};

}  // namespace Quorvane::tools
