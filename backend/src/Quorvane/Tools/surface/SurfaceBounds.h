#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface Bounds 1 tool: known to the catalogue; its measurement is not built yet.
class SurfaceBounds : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 75;

    SurfaceBounds(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Bounds 1 tool");
        SetShowNameIdentify("Surface Bounds 1 tool");
    }
};

}  // namespace Quorvane::tools
