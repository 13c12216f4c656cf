#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface Cone tool: known to the catalogue; its measurement is not built yet.
class SurfaceCone : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 58;

    SurfaceCone(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Cone tool");
        SetShowNameIdentify("Surface Cone tool");
    }
};

}  // namespace Quorvane::tools
