#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface position tool: known to the catalogue; its measurement is not built yet.
class SurfacePosition : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 35;

    SurfacePosition(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface position tool");
        SetShowNameIdentify("Surface position tool");
    }
};

}  // namespace Quorvane::tools
