#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface Cylinder tool: known to the catalogue; its measurement is not built yet.
class SurfaceCylinder : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 57;

    SurfaceCylinder(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Cylinder tool");
        SetShowNameIdentify("Surface Cylinder tool");
    }
};

}  // namespace Quorvane::tools
