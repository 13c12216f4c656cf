#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface pointcloud cut tool: known to the catalogue; its measurement is not built yet.
class CloudCut : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 50;

    CloudCut(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface pointcloud cut tool");
        SetShowNameIdentify("Surface pointcloud cut tool");
    }
};

}  // namespace Quorvane::tools
