#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface Edge Dimension tool: known to the catalogue; its measurement is not built yet.
class SurfaceEdgeDimension : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 53;

    SurfaceEdgeDimension(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Edge Dimension tool");
        SetShowNameIdentify("Surface Edge Dimension tool");
    }
};

}  // namespace Quorvane::tools
