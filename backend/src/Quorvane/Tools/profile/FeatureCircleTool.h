#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Feature Circle: known to the catalogue; its measurement is not built yet.
class FeatureCircleTool : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 32;

    FeatureCircleTool(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature Circle");
        SetShowNameIdentify("Feature Circle");
    }
};

}  // namespace Quorvane::tools
