#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Resection Edge: known to the catalogue; its measurement is not built yet.
class ResectionEdge : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 82;

    ResectionEdge(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Resection Edge");
        SetShowNameIdentify("Resection Edge");
    }
};

}  // namespace Quorvane::tools
