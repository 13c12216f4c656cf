#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface Edge tool: known to the catalogue; its measurement is not built yet.
class SurfaceEdge : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 37;

    SurfaceEdge(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Edge tool");
        SetShowNameIdentify("Surface Edge tool");
    }
};

}  // namespace Quorvane::tools
